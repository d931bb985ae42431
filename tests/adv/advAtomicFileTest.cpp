/*
 * Checks advAtomicFile::Write against the real file system: content, permissions, symbolic links,
 * error reports and a writer killed part way. Each test works in its own TempFolder, so none
 * depends on another. Counting the files left in that folder shows whether a write, successful or
 * failed, left a temporary file behind.
 */
#include <string>

#include <sys/stat.h>

#include "advAtomicFile.h"
#include "advFileTestSupport.h"
#include "testSupport.h"

namespace
{
// GetAllFiles descends into subfolders, so a stray file at any depth is counted.
size_t FileCount(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files);
    return files.size();
}
} // namespace

TEST(advAtomicFile, CreatesAndReplaces)
{
    TempFolder dir;
    const wxString path = dir.File("f.txt");
    ASSERT_TRUE(advAtomicFile::Write(path, std::string("first")));
    EXPECT_EQ(ReadBytes(path), "first");
    ASSERT_TRUE(advAtomicFile::Write(path, std::string("")));
    EXPECT_EQ(ReadBytes(path), "");
    // The length is given because a plain literal would end at the zero byte: 6 + 1 + 5 = 12.
    ASSERT_TRUE(advAtomicFile::Write(path, std::string("second\0bytes", 12)));
    EXPECT_EQ(ReadBytes(path), std::string("second\0bytes", 12));
    EXPECT_EQ(FileCount(dir.path), 1u);

    struct stat st{};
    ASSERT_EQ(::stat(path.fn_str(), &st), 0);
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask); // a new file gets the usual permissions
}

TEST(advAtomicFile, KeepsPermissionsAndFollowsLinks)
{
    TempFolder dir;
    const wxString real = dir.File("real.ini");
    const wxString link = dir.File("link.ini");
    ASSERT_TRUE(advAtomicFile::Write(real, std::string("old")));
    ASSERT_EQ(::chmod(real.fn_str(), 0600), 0);
    // The target is relative, so it resolves from the link's own folder.
    ASSERT_EQ(::symlink("real.ini", link.fn_str()), 0);
    ASSERT_TRUE(advAtomicFile::Write(link, std::string("new")));
    struct stat st{};
    // lstat looks at the link itself; stat would follow it and miss a link replaced by a plain
    // file.
    ASSERT_EQ(::lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(real), "new");
    ASSERT_EQ(::stat(real.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(advAtomicFile, FailureLeavesTheFileAndReportsWhy)
{
    TempFolder dir;
    wxString error;
    EXPECT_FALSE(advAtomicFile::Write(dir.File("no/such/folder/f.txt"), std::string("x"), &error));
    EXPECT_TRUE(error.StartsWith("advAtomicFile::Write : ")) << error;
    EXPECT_FALSE(advAtomicFile::Write("", std::string("x"), &error));

    // A folder in the way: the rename fails, nothing is left behind.
    const wxString folder = dir.File("taken");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    ASSERT_TRUE(advAtomicFile::Write(folder + "/inner", std::string("keep")));
    EXPECT_FALSE(advAtomicFile::Write(folder, std::string("x"), &error));
    EXPECT_EQ(ReadBytes(folder + "/inner"), "keep");
    // The one file is "inner", inside the folder; a leftover temporary file would make two.
    EXPECT_EQ(FileCount(dir.path), 1u);
}

// A writer killed at random moments, many of them in the middle of writing
// its large block: the file always holds one whole block.
TEST(advAtomicFile, KillDuringWriteLeavesOldOrNewContent)
{
    TempFolder dir;
    const wxString path = dir.File("big.bin");
    constexpr size_t kSize = 4 << 20;
    std::mt19937 random(20240601);
    // This timed write also gives the file a whole block before the first kill.
    const auto window = 2 * TimeOf([&] { return advAtomicFile::Write(path, std::string(kSize, '0')); });

    size_t interrupted = 0;
    for (int round = 0; round < 16; ++round)
    {
        char fill = 'a';
        ASSERT_TRUE(KillWriterMidSave(
            [&] {
                // Successive writes use different letters, so a file mixing two blocks can be told
                // from a whole one.
                fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
                return advAtomicFile::Write(path, std::string(kSize, fill));
            },
            window, random));
        const std::string bytes = ReadBytes(path);
        // The size catches a truncated file, the next check a block made of more than one letter.
        ASSERT_EQ(bytes.size(), kSize) << "round " << round;
        ASSERT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << "round " << round;
        interrupted += dir.RemoveFiles("big.bin.tmp*"); // left by a kill during a write
    }
    RecordProperty("interrupted_writes", static_cast<int>(interrupted));
    EXPECT_GT(interrupted, 0u) << "no kill landed during a write: the test proved nothing";
}
