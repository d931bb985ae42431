// The hook template: a scope puts back what it replaced however it ends,
// nested scopes unwind in order, a moved scope restores once, and a keyed
// hook forgets a key set to an empty value.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "advHook.h"

namespace
{
int One() { return 1; }
int Two() { return 2; }

using PointerHook = advHook<struct advHookTestPointerTag, int (*)()>;
using FunctionHook = advHook<struct advHookTestFunctionTag, std::function<std::string()>>;
using KeyedHook = advHookMap<struct advHookTestKeyedTag, std::string, std::function<int()>>;

TEST(advHook, ScopesRestoreInOrderAndSetAnswersThePrevious)
{
    EXPECT_EQ(PointerHook::Get(), nullptr);
    {
        PointerHook::Scope outer(&One);
        EXPECT_EQ(PointerHook::Get(), &One);
        {
            PointerHook::Scope inner(&Two);
            EXPECT_EQ(inner.Previous(), &One);
            EXPECT_EQ(PointerHook::Get(), &Two);
        }
        EXPECT_EQ(PointerHook::Get(), &One);
        EXPECT_EQ(PointerHook::Set(&Two), &One);
    }
    // The outer scope puts back what it found, whatever was set inside it.
    EXPECT_EQ(PointerHook::Get(), nullptr);
}

TEST(advHook, AMovedScopeRestoresOnce)
{
    std::optional<FunctionHook::Scope> held;
    {
        FunctionHook::Scope first([] { return std::string("a"); });
        held.emplace(std::move(first));
    }
    // The moved-from scope ended without restoring.
    ASSERT_TRUE(FunctionHook::Get());
    EXPECT_EQ(FunctionHook::Get()(), "a");
    held.reset();
    EXPECT_FALSE(FunctionHook::Get());
}

TEST(advHook, AKeyedHookForgetsAnEmptyValue)
{
    EXPECT_FALSE(KeyedHook::Get("x"));
    {
        KeyedHook::Scope x("x", [] { return 7; });
        EXPECT_EQ(KeyedHook::Get("x")(), 7);
        EXPECT_FALSE(KeyedHook::Get("y"));
        {
            KeyedHook::Scope none("x", {});
            EXPECT_FALSE(KeyedHook::Get("x"));
        }
        EXPECT_EQ(KeyedHook::Get("x")(), 7);
    }
    EXPECT_FALSE(KeyedHook::Get("x"));
}
} // namespace
