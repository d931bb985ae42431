// The program's table of libraries: names once each, an unknown name
// installs nothing, and every installer may run again without registering
// anything twice (the window tests' application has run them all already).
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "advContext.h"
#include "advTools.h"
#include "myLibraries.h"

namespace
{
TEST(myLibrariesTest, EachLibraryIsNamedOnce)
{
    std::set<std::string> names;
    for (const myLibrary& library : myLibraries::All())
    {
        EXPECT_TRUE(names.insert(library.name).second) << library.name;
        EXPECT_NE(library.install, nullptr) << library.name;
    }
    EXPECT_FALSE(names.empty());
}

TEST(myLibrariesTest, AnUnknownNameInstallsNothing)
{
    const long before = advTools::GetAssertCount();
    {
        advTools::AssertHook::Scope quiet([](const char*) {});
        EXPECT_FALSE(myLibraries::Install({"adv_gui", "adv_nothing"}));
    }
    EXPECT_EQ(advTools::GetAssertCount(), before + 1);
}

TEST(myLibrariesTest, InstallingAgainRegistersNothingTwice)
{
    myLibraries::InstallAll();
    const advContext::Registrations before = advContext::SaveRegistrations();
    myLibraries::InstallAll();
    const advContext::Registrations after = advContext::SaveRegistrations();
    EXPECT_EQ(after.creators, before.creators);
    EXPECT_EQ(after.kinds.size(), before.kinds.size());
}
} // namespace
