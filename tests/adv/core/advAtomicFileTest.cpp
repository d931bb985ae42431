/*
 * Runs atomic file replacement against a real temporary folder and checks contents, permissions,
 * links, streamed writes, failures and kills in mid-write. The two __wrap_ functions rely on the
 * linker's --wrap option for fsync and rename: they record a call while g_trace points at a
 * vector, and forward it either way. Only the ordering test sets that pointer, and it reads the
 * trace after setting it back to null. Several tests also count the files in the folder, so a
 * temporary one left behind shows up as an extra.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "advAtomicFile.h"
#include "advFileTestSupport.h"
#include "testSupport.h"

namespace
{
// The traced calls, while a test collects them: ("fsync", path of the
// descriptor) and ("rename", "from -> to").
std::vector<std::pair<std::string, std::string>>* g_trace = nullptr;

// Linux's /proc gives the path behind an open descriptor. readlink adds no terminating null, so
// the string is built from the returned length; a failure gives an empty string.
std::string PathOf(int fd)
{
    char target[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}
} // namespace

// With --wrap=fsync the linker sends calls of fsync to __wrap_fsync and binds __real_fsync to the
// C library's function. C linkage keeps these names unmangled, as the linker needs to match them.
extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

extern "C" int __wrap_fsync(int fd)
{
    // Recorded before the real call, so the trace keeps the order of attempts, whether or not they
    // succeed.
    if (g_trace)
        g_trace->emplace_back("fsync", PathOf(fd));
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to)
{
    if (g_trace)
        g_trace->emplace_back("rename", std::string(from) + " -> " + to);
    return __real_rename(from, to);
}

namespace
{
// GetAllFiles goes down into subfolders and by default takes hidden files too; folders themselves
// are not counted.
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
    // The length is passed because the embedded null would otherwise end the string at "second": 6
    // + 1 + 5 = 12 bytes.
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

// The new content is on the disk before it takes the file's name, and the
// name change is made durable after: a power loss never leaves the name on
// an empty file.
TEST(advAtomicFile, SyncsTheNewFileBeforeTheRename)
{
    TempFolder dir;
    // /proc reports resolved paths; without canonical, a temporary folder reached through a link
    // would not compare equal.
    const std::string folder = std::filesystem::canonical(std::string(dir.path.utf8_str())).string();
    const wxString path = dir.File("f.txt");
    ASSERT_TRUE(advAtomicFile::Write(path, std::string("old")));
    std::vector<std::pair<std::string, std::string>> trace;
    // Set after the first write, so that only the replacement is traced.
    g_trace = &trace;
    const bool written = advAtomicFile::Write(path, std::string("new"));
    // Cleared before the assertions: a failing ASSERT returns from the test, and g_trace would
    // then point at a destroyed vector.
    g_trace = nullptr;
    ASSERT_TRUE(written);
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].first, "fsync");
    EXPECT_EQ(trace[1].first, "rename");
    // The temporary name is not known beforehand, so it is taken from the rename entry and then
    // matched with the file synced first.
    const std::string temp = trace[1].second.substr(0, trace[1].second.find(" -> "));
    EXPECT_EQ(trace[1].second, temp + " -> " + std::string(path.utf8_str()));
    EXPECT_EQ(std::filesystem::path(trace[0].second).filename(), std::filesystem::path(temp).filename());
    EXPECT_EQ(trace[2], std::make_pair(std::string("fsync"), folder));
    EXPECT_EQ(ReadBytes(path), "new");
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
    // lstat looks at the link itself: a rename onto the link's name would have left a regular file
    // here.
    ASSERT_EQ(::lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(real), "new");
    ASSERT_EQ(::stat(real.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(advAtomicFile, StreamedContentReplacesOnlyWhenCommitted)
{
    TempFolder dir;
    const wxString path = dir.File("download.bin");
    ASSERT_TRUE(advAtomicFile::Write(path, std::string("previous")));
    {
        advAtomicFile file(path);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Append("par", 3));
        EXPECT_TRUE(file.Append("tial", 4));
        EXPECT_EQ(ReadBytes(path), "previous");
    } // dropped: the previous content stays, nothing is left beside it
    EXPECT_EQ(ReadBytes(path), "previous");
    EXPECT_EQ(FileCount(dir.path), 1u);

    advAtomicFile file(path);
    EXPECT_TRUE(file.Append("whole", 5));
    EXPECT_TRUE(file.Append(" file", 5));
    wxString error;
    EXPECT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(ReadBytes(path), "whole file");
    EXPECT_EQ(FileCount(dir.path), 1u);

    advAtomicFile nowhere(dir.File("no/such/folder/f.bin"));
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Append("x", 1));
    // The failure to open is kept in the object and reported by Commit, which fills the error
    // text.
    EXPECT_FALSE(nowhere.Commit(&error));
    EXPECT_TRUE(error.StartsWith(L"advAtomicFile::Write : impossible de créer")) << error;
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
    // The one file is taken/inner, found through the recursive count.
    EXPECT_EQ(FileCount(dir.path), 1u);
}

// A writer killed at random moments, many of them in the middle of writing
// its large block: the file always holds one whole block.
TEST(advAtomicFile, KillDuringWriteLeavesOldOrNewContent)
{
    TempFolder dir;
    const wxString path = dir.File("big.bin");
    constexpr size_t kSize = 512 << 10;
    std::mt19937 random(20240601);
    // Twice the time of one full write, so the window follows the machine's speed. This write also
    // puts a whole block in place before the first kill.
    const auto window = 2 * TimeOf([&] { return advAtomicFile::Write(path, std::string(kSize, '0')); });

    size_t interrupted = 0;
    for (int round = 0; round < 16; ++round)
    {
        char fill = 'a';
        ASSERT_TRUE(KillWriterMidSave(
            [&] {
                // Each call moves to the next letter, so two successive calls in a round write
                // different blocks and a mixture of them would show.
                fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
                return advAtomicFile::Write(path, std::string(kSize, fill));
            },
            window, random));
        const std::string bytes = ReadBytes(path);
        // Checked first, as bytes[0] below needs a file that is not empty.
        ASSERT_EQ(bytes.size(), kSize) << "round " << round;
        ASSERT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << "round " << round;
        // A killed process cannot delete its temporary file, so a leftover proves that the kill
        // hit a write. Removing it keeps it out of the next round's count.
        interrupted += dir.RemoveFiles("big.bin.tmp*"); // left by a kill during a write
    }
    RecordProperty("interrupted_writes", static_cast<int>(interrupted));
    EXPECT_GT(interrupted, 0u) << "no kill landed during a write: the test proved nothing";
}
