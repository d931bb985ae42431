// Folders, whole files, zlib, the zip archives of backups, processes and
// opening files, with real files, programs and the zip/unzip command-line
// tools as independent readers.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "advString.h"
#include "advTools.h"
#include "testMessageLines.h"
#include "testSupport.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child gets
// the test's environment.
extern char** environ;

namespace
{
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes can be read back at once by the code under test or
// another program.
void Spit(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteScript(const fs::path& path, const std::string& body)
{
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// Polls up to 200 times with 25 ms between tries, about five seconds, then gives up with false.
// This lets a test wait for another process without a fixed delay.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Runs a program with its arguments (no shell); its exit code.
int RunProgram(const std::vector<wxString>& args)
{
    // These pointers refer to the strings in args, which outlive the call. wxExecute finds the end
    // of the list by the null pointer added last.
    std::vector<const wchar_t*> argv;
    for (const wxString& a : args)
        argv.push_back(a.wc_str());
    argv.push_back(nullptr);
    return static_cast<int>(wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NODISABLE));
}

// A zip archive written by hand (stored entries), to hold names no sane
// writer produces: "../x", "/x", "C:\x".
std::string RawZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Zip numbers are stored low byte first: 0x04034b50 is written as the bytes 50 4b 03 04. u32
    // relies on the same order and writes its low half first.
    auto u16 = [](std::string& s, unsigned v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8 & 0xff);
    };
    auto u32 = [&](std::string& s, unsigned long v) {
        u16(s, static_cast<unsigned>(v & 0xffff));
        u16(s, static_cast<unsigned>(v >> 16 & 0xffff));
    };
    // body collects the local headers with their data while central collects the directory
    // records. They are joined at the end, the directory right after the body.
    std::string body, central;
    for (const auto& [name, data] : entries)
    {
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before this entry is appended, so it is where its local header starts. An entry
        // "a" holding "1" takes 30 + 1 + 1 bytes, which puts the next one at 32.
        const unsigned long offset = body.size();
        std::string local;
        u32(local, 0x04034b50);
        u16(local, 20), u16(local, 0), u16(local, 0), u16(local, 0), u16(local, 0x21);
        // The size is written twice, as compressed and as clear size, which are equal for stored
        // data. The CRC must match the data or a reader rejects the entry.
        u32(local, crc), u32(local, data.size()), u32(local, data.size());
        u16(local, static_cast<unsigned>(name.size())), u16(local, 0);
        body += local + name + data;
        u32(central, 0x02014b50);
        u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
        u32(central, crc), u32(central, data.size()), u32(central, data.size());
        u16(central, static_cast<unsigned>(name.size())), u16(central, 0), u16(central, 0), u16(central, 0),
            u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    std::string end;
    u32(end, 0x06054b50);
    u16(end, 0), u16(end, 0), u16(end, static_cast<unsigned>(entries.size())),
        u16(end, static_cast<unsigned>(entries.size()));
    // The directory starts where the body ends, so body.size() is also its offset.
    u32(end, central.size()), u32(end, body.size());
    u16(end, 0);
    return body + central + end;
}
} // namespace

TEST(advToolsFolders, DataFolderIsTheExecutablesFolderUnlessSet)
{
    EXPECT_EQ(advTools::GetDataPath(), wxFileName(advTools::GetExecutablePath()).GetPath());
    EXPECT_TRUE(wxFileName::DirExists(advTools::GetDataPath()));
    // The build folder is writable, so the program writes beside itself.
    EXPECT_EQ(advTools::GetUserDataPath(), advTools::GetDataPath());
    EXPECT_EQ(advTools::GetPlatformName(), "linux");
    // Another data folder, then the executable's again.
    TempFolder other;
    // One call moves both the data folder and the user data folder.
    advTools::SetDataPath(other.path);
    EXPECT_EQ(advTools::GetDataPath(), other.path);
    EXPECT_EQ(advTools::GetUserDataPath(), other.path);
    // The path is shared by the whole process, and later tests look for their temporary files
    // below it, so the default is put back.
    advTools::SetDataPath(wxString());
    EXPECT_EQ(advTools::GetDataPath(), wxFileName(advTools::GetExecutablePath()).GetPath());
}

TEST(advToolsFolders, FileNames)
{
    // Both kinds of slash separate, and the last one counts. The path comes back whole when
    // nothing follows that slash ("dir/") or when it is the first character ("/root").
    struct Case
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"c:/dir\\sub/x.txt", "x.txt"}, {"dir/sub\\name", "name"}, {"dir/", "dir/"}, {"plain", "plain"},
        {"/root", "/root"},             {"a/b", "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(advTools::GetFileName(c.path), c.expected) << c.path;
    EXPECT_LT(advTools::GetTickMs(), 268435455UL);
}

TEST(advToolsFolders, TempFoldersAreNewAndRemovable)
{
    const wxString a = advTools::GetTempFolder();
    const wxString b = advTools::GetTempFolder();
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.StartsWith(advTools::GetUserDataPath() + "/tmp/tmp_"));
    EXPECT_TRUE(wxFileName::DirExists(a));

    // A tree with hidden entries and a link that must not be followed.
    TempFolder outside;
    Spit(outside / "keep.txt", "keep");
    const fs::path root(std::string(a.utf8_str()));
    // An enumeration that skipped dot names would leave these entries behind, and the folder could
    // then not be removed.
    fs::create_directories(root / "sub" / ".hidden");
    Spit(root / "sub" / ".hidden" / "f", "x");
    Spit(root / ".dot", "y");
    // The link itself must be deleted and not what it points to; keep.txt in the other folder
    // shows the difference.
    fs::create_directory_symlink(fs::path(outside.Native()), root / "link");
    EXPECT_TRUE(advTools::RemoveFolder(a));
    EXPECT_FALSE(wxFileName::DirExists(a));
    EXPECT_EQ(Slurp(outside / "keep.txt"), "keep");
    EXPECT_TRUE(advTools::RemoveFolder(b));

    // A folder that is already gone still counts as removed, but the call raises an assertion.
    AssertCounter asserts;
    EXPECT_TRUE(advTools::RemoveFolder(a)); // no longer a folder
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(advToolsFiles, TextInEncodings)
{
    TempFolder dir;
    // The euro sign tells the encodings apart: it is the single byte 0x80 in CP1252 and three
    // bytes in UTF-8. The first two rows expect the same bytes, so SYSTEM is written as CP1252
    // here.
    const wxString text = L"\u00C9t\u00E9 \u20AC\n2e ligne";
    struct Case
    {
        wxFontEncoding encoding;
        std::string bytes;
    } cases[] = {
        {wxFONTENCODING_SYSTEM, "\xC9t\xE9 \x80\n2e ligne"},
        {wxFONTENCODING_CP1252, "\xC9t\xE9 \x80\n2e ligne"},
        {wxFONTENCODING_UTF8, "\xC3\x89t\xC3\xA9 \xE2\x82\xAC\n2e ligne"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(advTools::WriteFile(dir.File("t.txt"), text, c.encoding));
        // The bytes on disk are checked before reading back, since a round trip alone would also
        // pass if writing and reading shared the same wrong encoding.
        EXPECT_EQ(Slurp(dir / "t.txt"), c.bytes);
        wxString back;
        ASSERT_TRUE(advTools::ReadFile(dir.File("t.txt"), back, c.encoding));
        EXPECT_EQ(back, text);
    }

    AssertCounter asserts;
    wxString none = "unchanged";
    EXPECT_FALSE(advTools::ReadFile(dir.File("missing.txt"), none));
    EXPECT_FALSE(advTools::WriteFile(dir.File("no/such/folder.txt"), "x"));
    EXPECT_EQ(asserts.Count(), 2);
}

TEST(advToolsFiles, Bytes)
{
    TempFolder dir;
    // The NUL and the 0xff byte show that the data is not handled as text.
    const char data[] = {'a', '\0', 'b', '\xff'};
    EXPECT_EQ(advTools::WriteBytes(dir.File("b.bin"), data, sizeof data), sizeof data);
    char back[16] = {};
    // The result is the number of bytes really read, 4 into a buffer of 16. The size passed is an
    // upper bound, and a failure gives 0.
    EXPECT_EQ(advTools::ReadBytes(dir.File("b.bin"), back, sizeof back), sizeof data);
    EXPECT_EQ(std::string(back, 4), std::string(data, 4));
    EXPECT_EQ(advTools::ReadBytes(dir.File("b.bin"), back, 2), 2u);
    EXPECT_EQ(advTools::ReadBytes(dir.File("missing"), back, 2), 0u);
    EXPECT_EQ(advTools::WriteBytes(dir.File("no/such/b.bin"), data, 2), 0u);
}

TEST(advToolsCompression, RoundTripsAndRefusals)
{
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "ligne " + std::to_string(i % 97) + "|DUPONT|Jean|\n";
    // The length 3 is needed because the literal begins with a NUL.
    const std::string samples[] = {"", "a", std::string("\0\1\2", 3), big};
    for (const std::string& s : samples)
    {
        size_t zlen = 0, len = 0;
        const advTools::Bytes z = advTools::Compress(s.data(), s.size(), zlen);
        ASSERT_TRUE(z);
        EXPECT_GT(zlen, 0u);
        const advTools::Bytes back = advTools::Uncompress(z.get(), zlen, len);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.get()), len), s);
    }

    // len starts at 99 so that the 0 expected after a refusal must have been written by
    // Uncompress.
    size_t zlen = 0, len = 99;
    const advTools::Bytes z = advTools::Compress(big.data(), big.size(), zlen);
    // Corrupt, truncated and oversized inputs give null.
    std::string corrupt(reinterpret_cast<const char*>(z.get()), zlen);
    corrupt[zlen / 2] = static_cast<char>(corrupt[zlen / 2] ^ 0x55);
    EXPECT_FALSE(advTools::Uncompress(corrupt.data(), corrupt.size(), len));
    EXPECT_EQ(len, 0u);
    // The missing ten bytes include the checksum that closes a zlib stream, so the stream never
    // reaches its end.
    EXPECT_FALSE(advTools::Uncompress(z.get(), zlen - 10, len));
    EXPECT_FALSE(advTools::Uncompress("not zlib at all", 15, len));
    // The last argument limits the clear size, inclusively: one byte less than the result is
    // refused, the exact size passes.
    EXPECT_FALSE(advTools::Uncompress(z.get(), zlen, len, big.size() - 1));
    EXPECT_TRUE(advTools::Uncompress(z.get(), zlen, len, big.size()));

    // gzip input is recognised too.
    std::string gz(compressBound(static_cast<uLong>(big.size())) + 32, '\0');
    // The braces zero the allocator fields, which zlib requires to be set before the init call;
    // null selects its own allocator.
    z_stream zs{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip wrapper. That wrapper is larger
    // than the zlib one, hence the 32 bytes added to the bound above.
    ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(big.data());
    zs.avail_in = static_cast<uInt>(big.size());
    zs.next_out = reinterpret_cast<Bytef*>(gz.data());
    zs.avail_out = static_cast<uInt>(gz.size());
    // The buffer holds the worst case, so a single call with Z_FINISH must reach the end of the
    // stream.
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    const advTools::Bytes fromGz = advTools::Uncompress(gz.data(), gz.size(), len);
    ASSERT_TRUE(fromGz);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromGz.get()), len), big);
}

// The result is the only large block held: the input is inflated once to
// size it and once into it (growing a buffer held the result up to twice,
// and a copy of it once more).
TEST(advToolsCompression, HoldsNoMoreThanTheResult)
{
    // Finds the line that begins with the field name and reads the number after it; atol skips the
    // blanks and stops before "kB". A missing field gives 0.
    auto kilobytes = [](const char* field) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(field, 0) == 0)
                return std::atol(line.c_str() + std::strlen(field));
        return 0L;
    };
    constexpr size_t kSize = size_t(48) << 20;
    size_t zlen = 0;
    advTools::Bytes z;
    {
        // The inner block releases the clear input before the baseline is taken, so that its
        // memory is not part of the measurement.
        const std::string zeros(kSize, '\0');
        z = advTools::Compress(zeros.data(), zeros.size(), zlen);
    }
    ASSERT_TRUE(z);
    {
        // Writing 5 here makes Linux reset the recorded peak (VmHWM) to the present resident size.
        // Without it, the peak would still include the clear input and the compression. The flush
        // forces the write at once, so a refusal shows up in the stream state and skips the test.
        std::ofstream clear("/proc/self/clear_refs");
        if (!(clear << "5" << std::flush))
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    }
    const long before = kilobytes("VmRSS:");
    size_t len = 0;
    advTools::Bytes back = advTools::Uncompress(z.get(), zlen, len);
    ASSERT_TRUE(back);
    EXPECT_EQ(len, kSize);
    const long peak = kilobytes("VmHWM:") - before;
    // The result takes 49152 kB and the limit is 73728 kB. A second block of the same size would
    // bring the peak to about 98304 kB and fail.
    EXPECT_LT(peak, static_cast<long>(kSize / 1024 * 3 / 2)) << peak << " kB";
}

TEST(advToolsCompression, Texts)
{
    const wxString text = L"Caf\u00E9 cr\u00E8me \u20AC";
    for (wxFontEncoding enc : {wxFONTENCODING_SYSTEM, wxFONTENCODING_UTF8})
    {
        size_t zlen = 0;
        const advTools::Bytes z = advTools::CompressText(text, enc, zlen);
        ASSERT_TRUE(z);
        wxString back;
        EXPECT_TRUE(advTools::UncompressText(z.get(), zlen, back, enc));
        EXPECT_EQ(back, text);
    }
    // The earlier content must be gone after a failure, so a caller cannot mistake it for a
    // result.
    wxString back = "x";
    EXPECT_FALSE(advTools::UncompressText("junk", 4, back, wxFONTENCODING_UTF8));
    EXPECT_TRUE(back.empty());
}

TEST(advToolsZip, BackupReadByTheUnzipTool)
{
    TempFolder dir;
    // The ending "fin" shows that the long file was not cut short.
    Spit(dir / "evenement.txt", std::string(100000, 'e') + "fin");
    Spit(dir / "vide.txt", "");
    const wxArrayString files = [&] {
        wxArrayString a;
        a.Add(dir.File("evenement.txt"));
        a.Add(dir.File("vide.txt"));
        return a;
    }();
    const wxString archive = dir.File("sauvegarde.zip");
    ASSERT_TRUE(advTools::ZipFiles(archive, files));

    // The archive comment and the entries, as an independent reader sees them.
    wxArrayString listing;
    wxExecute(wxString("unzip -z ") + archive, listing, wxEXEC_SYNC | wxEXEC_NODISABLE);
    EXPECT_NE(advString::Join(listing, "\n").Find("SAV NEVAR"), wxNOT_FOUND) << advString::Join(listing, "\n");
    fs::create_directory(dir / "ref");
    // With -o unzip overwrites without asking, so it cannot block waiting for an answer.
    ASSERT_EQ(RunProgram({"unzip", "-qq", "-o", archive, "-d", dir.File("ref")}), 0);
    // The archive keeps the folders of the path without the leading slash. relative_path() drops
    // it here as well; joining an absolute path with / would discard dir / "ref" altogether.
    const fs::path inside = dir / "ref" / fs::path(dir.Native()).relative_path();
    EXPECT_EQ(Slurp(inside / "evenement.txt"), Slurp(dir / "evenement.txt"));
    EXPECT_TRUE(fs::exists(inside / "vide.txt"));

    // And our own extraction, flattened, twice into the same list.
    wxArrayString out;
    // The last argument drops the folders of the entries. The result is the size of the list and
    // not the number just extracted, and the list is not cleared: a second run into it returns 4.
    EXPECT_EQ(advTools::Unzip(out, archive, dir.File("mine"), false, true), 2);
    EXPECT_EQ(Slurp(dir / "mine" / "evenement.txt"), Slurp(dir / "evenement.txt"));
    EXPECT_EQ(advTools::Unzip(out, archive, dir.File("mine2"), false, true), 4);
}

TEST(advToolsZip, UnreadableFileFailsTheBackup)
{
    TempFolder dir;
    Spit(dir / "a.txt", "a");
    wxArrayString files;
    files.Add(dir.File("a.txt"));
    files.Add(dir.File("absent.txt"));
    wxLogNull quiet;
    EXPECT_FALSE(advTools::ZipFiles(dir.File("s.zip"), files));
    // An archive with just a.txt would look like a complete backup, so nothing may be left under
    // its name.
    EXPECT_FALSE(fs::exists(dir / "s.zip"));

    AssertCounter asserts;
    EXPECT_FALSE(advTools::ZipFiles(dir.File("no/folder/s.zip"), wxArrayString()));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(advToolsZip, ExtractionStaysInsideTheTarget)
{
    TempFolder dir;
    // Five of the eight names would leave the target. "a/../../up.txt" begins inside it, but its
    // second ".." climbs above. Two files remain to be extracted, and "dir/" creates a folder that
    // is not counted.
    Spit(dir / "evil.zip", RawZip({{"../evil.txt", "E"},
                                   {"/abs.txt", "A"},
                                   {"a/../../up.txt", "U"},
                                   {"C:\\win.txt", "W"},
                                   {"..\\back.txt", "B"},
                                   {"Ok/Sub.TXT", "S"},
                                   {"dir/", ""},
                                   {"./plain.txt", "P"}}));
    fs::create_directory(dir / "target");
    wxArrayString out;
    {
        RecordingLog log;
        EXPECT_EQ(advTools::Unzip(out, dir.File("evil.zip"), dir.File("target"), true, false), 2);
        // Pending messages have to be delivered to the log before its lines are counted.
        wxLog::FlushActive();
        ASSERT_EQ(log.lines.size(), 5u);
        // The lines follow the order of the archive, one for each refused name, so index 1 belongs
        // to "/abs.txt".
        EXPECT_NE(log.lines[1].first.Find("/abs.txt"), wxNOT_FOUND) << log.lines[1].first;
    }
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir / "up.txt"));
    EXPECT_FALSE(fs::exists(dir / "back.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    // The fourth argument of Unzip was true, so "Ok/Sub.TXT" is written, and listed in out, in
    // lower case.
    EXPECT_EQ(Slurp(dir / "target" / "ok" / "sub.txt"), "S");
    EXPECT_EQ(Slurp(dir / "target" / "plain.txt"), "P");
    EXPECT_TRUE(fs::is_directory(dir / "target" / "dir"));
    EXPECT_EQ(out[0], dir.File("target") + "/ok/sub.txt");
}

TEST(advToolsZip, DefaultTargetIsTheTmpFolder)
{
    TempFolder dir;
    Spit(dir / "x.zip", RawZip({{"advToolsZipDefault.txt", "D"}}));
    wxArrayString out;
    EXPECT_EQ(advTools::Unzip(out, dir.File("x.zip"), "", false, false), 1);
    EXPECT_EQ(out[0], advTools::GetUserDataPath() + "/tmp/advToolsZipDefault.txt");
    // This file lies in the program's own tmp folder, which TempFolder does not clean up, so the
    // test deletes it.
    EXPECT_TRUE(wxRemoveFile(out[0]));
}

TEST(advToolsZip, DamagedEntryIsNotListed)
{
    TempFolder dir;
    std::string zip = RawZip({{"good.txt", "good"}, {"bad.txt", "damaged data"}});
    // The replacement has the same length, so sizes and offsets still hold and only the checksum
    // fails. The text can be found because entries are stored uncompressed.
    zip[zip.find("damaged")] = 'D'; // the stored CRC no longer matches
    Spit(dir / "d.zip", zip);
    wxArrayString out;
    wxLogNull quiet;
    // The undamaged entry is still extracted and counted; one bad entry does not refuse the
    // archive.
    EXPECT_EQ(advTools::Unzip(out, dir.File("d.zip"), dir.File("t"), false, false), 1);
    EXPECT_FALSE(fs::exists(dir / "t" / "bad.txt"));
}

namespace
{
// The unzip limits for a test's length.
struct UnzipLimits
{
    // The member initialiser runs before the constructor body, so the old limits are read before
    // the new ones replace them. The destructor puts them back even when an ASSERT leaves the test
    // early.
    advTools::UnzipLimits saved = advTools::GetUnzipLimits();
    explicit UnzipLimits(const advTools::UnzipLimits& limits) { advTools::SetUnzipLimits(limits); }
    ~UnzipLimits() { advTools::SetUnzipLimits(saved); }
};

// Text that does not compress (the ratio stays near 1).
std::string Noise(size_t size, unsigned seed)
{
    // The standard fixes the output of mt19937 for a given seed, so the archives are the same on
    // each run.
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}
} // namespace

TEST(advToolsZip, ArchivesPastTheLimitsAreRefused)
{
    const advTools::UnzipLimits defaults = advTools::GetUnzipLimits();
    EXPECT_EQ(defaults.maxBytes, 1ULL << 30);
    EXPECT_EQ(defaults.maxEntries, 10000u);
    EXPECT_EQ(defaults.maxRatio, 200.0);
    TempFolder dir;
    // Writes a file of zeros, packs it with ZipFiles and returns the bytes of the archive. Zeros
    // shrink by far more than the ratio of 50 set below.
    auto zeros = [&](const std::string& name, size_t size) {
        Spit(dir / name, std::string(size, '\0'));
        wxArrayString paths;
        paths.Add(dir.File(name));
        EXPECT_TRUE(advTools::ZipFiles(dir.File(name + ".zip"), paths));
        return Slurp(dir / (name + ".zip"));
    };
    struct Case
    {
        const char* label;
        std::string archive;
        int files; // extracted and listed; 0 when refused
    } cases[] = {
        {"as many entries as allowed", RawZip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), 3},
        {"one entry more", RawZip({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}), 0},
        {"as many bytes as allowed", RawZip({{"a", Noise(150000, 1)}, {"b", Noise(150000, 2)}}), 2},
        {"one byte more", RawZip({{"a", Noise(150000, 1)}, {"b", Noise(150001, 2)}}), 0},
        {"compressed past the ratio", zeros("z200k", 200000), 0},
        {"small enough to pass any ratio", zeros("z90k", 90000), 1},
    };
    // The cases sit on either side of these numbers: 300000 bytes, 3 entries, a ratio of 50, and a
    // size of 100000 up to which the ratio does not matter. The 200000 zeros stay below the byte
    // limit, so the ratio alone refuses them, while 90000 pass.
    UnzipLimits limits({300000, 3, 50, 100000});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path target = dir / (std::string("t_") + c.label);
        Spit(dir / "case.zip", c.archive);
        wxArrayString out;
        // An item already in the list must survive a refusal, hence the 1 + c.files below.
        out.Add("before");
        RecordingLog log;
        EXPECT_EQ(advTools::Unzip(out, dir.File("case.zip"), wxString::FromUTF8(target.string()), false, true),
                  1 + c.files);
        wxLog::FlushActive();
        size_t left = 0;
        // The iterator throws if the folder is missing, so the target has to exist even after a
        // refusal.
        for (const auto& entry : fs::recursive_directory_iterator(target))
            left += entry.is_regular_file();
        EXPECT_EQ(left, static_cast<size_t>(c.files)); // nothing of a refused archive stays
        const bool refused = !log.lines.empty() && log.lines.back().first.Contains(L"refusée");
        EXPECT_EQ(refused, c.files == 0);
    }
}

TEST(advToolsProcesses, FindsProcessesByNameIgnoringCase)
{
    TempFolder dir;
    for (const char* name : {"RtProbeShort", "RtProbeAVeryLongProgramName"})
    {
        const fs::path program = dir / name;
        // The process takes the name of the link it was started by, so sleep runs under the
        // probe's name. Linux keeps 15 characters of a process name, and the second probe is
        // longer than that.
        fs::create_symlink("/bin/sleep", program);
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
        // The search has to ignore both the case and the ".exe" ending.
        wxString upper = wxString(name).Upper() + ".exe";
        EXPECT_TRUE(WaitFor([&] { return advTools::IsProcessRunning(upper); })) << name;
        kill(pid, SIGKILL);
        // Until it is waited for, a killed child remains in the process table as a zombie and
        // could still be found by name.
        waitpid(pid, nullptr, 0);
        EXPECT_FALSE(advTools::IsProcessRunning(name));
    }
    EXPECT_FALSE(advTools::IsProcessRunning(""));
}

TEST(advToolsProcesses, StartsTheLocalDatabaseBundle)
{
    TempFolder dir;
    fs::create_directory(dir / "bundle");
    fs::create_symlink("/bin/sleep", dir / "bundle" / "mariadbd");
    // The launcher names ./mariadbd and pid relatively, so it works only if it is started inside
    // the bundle folder. It records the background process's id for the clean-up below.
    WriteScript(dir / "bundle" / "lanceur", "./mariadbd 30 &\necho $! > pid\n");
    advTools::SetLocalDatabaseBundle("lanceur", "");
    EXPECT_TRUE(advTools::StartLocalDatabaseServer(dir.path + "/bundle"));
    advTools::SetLocalDatabaseBundle("", "");
    // When a server already ran, the launcher was never started.
    if (fs::exists(dir / "bundle" / "pid"))
    {
        long pid = 0;
        std::ifstream(dir / "bundle" / "pid") >> pid;
        // kill with 0 or a negative number signals whole process groups, and 0 means the test's
        // own, so a failed read must stop here.
        ASSERT_GT(pid, 0);
        kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

TEST(advToolsOpen, OpensWithTheDesktopOpenerAsOneArgument)
{
    TempFolder dir;
    WriteScript(dir / "xdg-open", "printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/seen.tmp\"\n"
                                  "mv \"$(dirname \"$0\")/seen.tmp\" \"$(dirname \"$0\")/seen\"\n");
    wxString previous;
    wxGetEnv("PATH", &previous);
    // The folder goes first so that this script is found before an installed xdg-open.
    wxSetEnv("PATH", dir.path + ":" + previous);
    // A shell on the way would split this name at the blanks or run the touch command. Receiving
    // exactly one unchanged argument, with no file "pwned" created, shows that none was involved.
    const wxString tricky = "/tmp/a b; touch $(echo pwned) 'q\".pdf";
    EXPECT_TRUE(advTools::OpenFile(tricky));
    // Restored ahead of the ASSERT, which leaves the test on failure and would pass the changed
    // PATH on to later tests.
    wxSetEnv("PATH", previous);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "seen"); }));
    std::ifstream seen(dir / "seen");
    std::string count, arg;
    std::getline(seen, count);
    std::getline(seen, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(wxString::FromUTF8(arg), tricky);
    EXPECT_FALSE(fs::exists("pwned"));
}
