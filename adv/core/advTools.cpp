/*
 * Gives the program its system services: folder locations, whole-file input and output, zlib and
 * zip packing, starting and finding processes, Base64 and id blocks. Text becomes bytes and back
 * through EncodeText and DecodeText, which the file and compression functions share, and
 * Cp1252Conv does the same for entry names in both archive directions. The folder functions build
 * on one another: the data folder decides the user data folder, which in turn holds the temporary
 * folders and the default extraction folder. Process-wide settings sit behind mutexes and are
 * copied out under the lock, so long operations work on their own copy; the counters are atomic.
 */
#include "advTools.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/strconv.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "advCharset.h"
#include "advString.h"

std::atomic<long> advTools::s_count{0};
// The last id handed out, not the next free one: from this start ReserveIds(1) gives 16000.
std::atomic<int> advTools::s_lastId{15999};

const char* const advTools::BACKUP_ARCHIVE_COMMENT = "SAV NEVAR";

namespace
{
namespace fs = std::filesystem;

// Copies go through blocks of this size (archives of tens of megabytes).
constexpr size_t kCopyBlock = size_t(256) << 10;

// Going through UTF-8 bytes keeps the path independent of the C locale.
fs::path ToPath(const wxString& path) { return fs::path(std::string(path.utf8_str())); }

// The system and default encodings are taken as code page 1252 whatever the machine's locale is,
// so files read the same on every machine.
bool IsLocal8Bit(wxFontEncoding encoding)
{
    return encoding == wxFONTENCODING_SYSTEM || encoding == wxFONTENCODING_DEFAULT ||
           encoding == wxFONTENCODING_CP1252;
}

// Text to the bytes of an encoding; false when a character does not fit.
bool EncodeText(const wxString& text, wxFontEncoding encoding, std::string& bytes)
{
    if (IsLocal8Bit(encoding))
    {
        bool ok = true;
        // The bytes are assigned even when ok comes back false; the result only tells the caller
        // that the text did not fit.
        bytes = advCharset::ToCP1252(text, '?', &ok);
        return ok;
    }
    if (encoding == wxFONTENCODING_UTF8)
    {
        bytes = advCharset::ToUTF8(text);
        return true;
    }
    if (encoding == wxFONTENCODING_ISO8859_1)
        return advCharset::ToLatin1(text, bytes);
    wxCSConv conv(encoding);
    const wxCharBuffer buf = text.mb_str(conv);
    // A failed conversion shows only as an empty buffer, so it has to be told apart from an empty
    // text, which is valid.
    if (!text.empty() && buf.length() == 0)
        return false;
    bytes.assign(buf.data(), buf.length());
    return true;
}

// Bytes of an encoding to text; false when they are not valid in it.
bool DecodeText(const char* data, size_t length, wxFontEncoding encoding, wxString& text)
{
    if (IsLocal8Bit(encoding))
        text = advCharset::FromCP1252(data, length);
    else if (encoding == wxFONTENCODING_UTF8)
        text = advCharset::FromUTF8(data, length);
    else if (encoding == wxFONTENCODING_ISO8859_1)
        text = advCharset::FromLatin1(data, length);
    else
    {
        wxCSConv conv(encoding);
        text = wxString(data, conv, length);
        // As in EncodeText, bytes that yield no text mean that the conversion failed; zero bytes
        // give a valid empty text.
        if (length > 0 && text.empty())
            return false;
    }
    return true;
}

// The local 8-bit set as a window-library conversion, for archive entry names.
class Cp1252Conv : public wxMBConv
{
public:
    // Follows the wxMBConv contract: a null dst asks for the size needed, a dst that is too small
    // gives wxCONV_FAILED, and otherwise the number of characters written is returned.
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        // Without a length the source ends at its nul, which is converted and counted too: "abc"
        // gives 4.
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;
        const wxString text = advCharset::FromCP1252(src, srcLen);
        const std::wstring wide = text.ToStdWstring();
        if (dst)
        {
            if (dstLen < wide.size())
                return wxCONV_FAILED;
            std::copy(wide.begin(), wide.end(), dst);
        }
        return wide.size();
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        // A character outside the set is replaced by '_' rather than failing the conversion, so
        // the entry still gets a name.
        const std::string bytes = advCharset::ToCP1252(wxString(src, srcLen), '_');
        if (dst)
        {
            if (dstLen < bytes.size())
                return wxCONV_FAILED;
            std::memcpy(dst, bytes.data(), bytes.size());
        }
        return bytes.size();
    }
    // The caller owns the copy. The class has no state, so a new object is equal to this one.
    wxMBConv* Clone() const override { return new Cp1252Conv; }
};

// An entry name of an archive, as '/'-separated steps, when it stays inside
// the folder it is extracted to: not absolute, no drive, no ".." step.
bool SafeEntryName(wxString name, wxString& relative)
{
    // Done before any test, so that "..\x" is cut into the same steps as "../x".
    name.Replace("\\", "/");
    if (name.StartsWith("/") || (name.length() >= 2 && name[1] == ':'))
        return false;
    wxArrayString steps;
    advString::Split(steps, name, '/');
    // Filled step by step, so it means something only when the function returns true.
    relative.clear();
    for (const wxString& step : steps)
    {
        // Refused wherever it stands, even in "a/../b", which would end up inside the folder.
        if (step == "..")
            return false;
        // Doubled slashes and "." steps vanish: "a/./b//c" becomes "a/b/c". A name made only of
        // such steps returns true with an empty result, which callers must test for.
        if (step.empty() || step == ".")
            continue;
        if (!relative.empty())
            relative += '/';
        relative += step;
    }
    return true;
}

// The entry names of an archive as stored, by local header offset. The zip
// reader hands names on with a leading '/' removed, which would hide an
// absolute name; this reads them from the central directory. Empty when the
// directory cannot be read (the reader's names are then checked alone).
std::map<wxFileOffset, std::string> StoredEntryNames(const wxString& archive)
{
    std::map<wxFileOffset, std::string> names;
    std::ifstream in(std::string(archive.utf8_str()), std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The record that ends a zip archive takes at least 22 bytes, so a shorter file cannot be one.
    if (!in || size < 22)
        return names;
    // A comment of up to 65535 bytes may follow the end record, so the record is looked for in
    // that much of the tail only.
    const std::streamoff tailSize = std::min<std::streamoff>(size, 22 + 65535);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    in.seekg(size - tailSize);
    in.read(tail.data(), tailSize);
    // Zip numbers are stored low byte first: bytes 34 12 (hex) read as 0x1234. The casts to
    // unsigned char keep bytes from 0x80 up from turning negative.
    auto u16 = [](const std::string& s, size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(s[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 8;
    };
    auto u32 = [&](const std::string& s, size_t at) {
        return static_cast<unsigned long>(u16(s, at)) | static_cast<unsigned long>(u16(s, at + 2)) << 16;
    };
    size_t eocd = std::string::npos;
    // Searches backwards from the last place where a whole record fits: with a tail of 100 bytes
    // the first index tried is 78.
    for (size_t i = tail.size() - 22 + 1; i-- > 0;)
        if (u32(tail, i) == 0x06054b50)
        {
            eocd = i;
            break;
        }
    if (eocd == std::string::npos)
        return names;
    const unsigned long dirSize = u32(tail, eocd + 12);
    const unsigned long dirOffset = u32(tail, eocd + 16);
    // Both numbers come from the archive itself, so they are checked against the file size and a
    // 64 MB ceiling before memory is reserved for them.
    if (static_cast<std::streamoff>(dirOffset + dirSize) > size || dirSize > (64UL << 20))
        return names;
    std::string dir(dirSize, '\0');
    in.seekg(static_cast<std::streamoff>(dirOffset));
    in.read(dir.data(), static_cast<std::streamsize>(dirSize));
    if (!in)
        return names;
    for (size_t at = 0; at + 46 <= dir.size() && u32(dir, at) == 0x02014b50;)
    {
        // A directory entry is 46 fixed bytes followed by the name, the extra field and the
        // comment. With lengths 5, 4 and 0 the next entry starts 55 bytes further on.
        const size_t nameLength = u16(dir, at + 28);
        const size_t next = at + 46 + nameLength + u16(dir, at + 30) + u16(dir, at + 32);
        // An entry that runs past the directory ends the reading; the names found so far are kept.
        if (next > dir.size())
            break;
        // The key is the offset of the entry's local header, the value Unzip looks up through
        // GetOffset().
        names[static_cast<wxFileOffset>(u32(dir, at + 42))] = dir.substr(at + 46, nameLength);
        at = next;
    }
    return names;
}

bool MakeFolders(const wxString& path)
{
    std::error_code ec;
    fs::create_directories(ToPath(path), ec);
    // The result of the creation is not used: a folder that already existed is a success too, so
    // what counts is whether one is there now.
    return fs::is_directory(ToPath(path), ec);
}

// The installation's local database bundle.
std::mutex g_bundleLock;
// Both strings are guarded by g_bundleLock. The folder is relative to the data folder, see
// StartLocalDatabaseServer.
wxString g_bundleLauncher;
wxString g_bundleFolder;

std::string ReadSmallFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string s;
    // Reads up to the first nul or the end of the file. For /proc/<pid>/cmdline, whose arguments
    // are separated by nuls, this gives just the program's own name. A file that cannot be opened
    // gives an empty text.
    std::getline(in, s, '\0');
    return s;
}

// The server process names a local database may run under here.
bool IsDatabaseServerRunning()
{
    return advTools::IsProcessRunning("mysqld") || advTools::IsProcessRunning("mariadbd");
}

// A 32-bit value tied to this machine: the first four bytes of a digest of
// the machine identity (never the identity itself, which is confidential),
// 0 when the machine has none.
bool MachineValue(uint32_t& value)
{
    std::string id = ReadSmallFile("/etc/machine-id");
    if (id.empty())
        id = ReadSmallFile("/var/lib/dbus/machine-id");
    // The line end must not enter the digest, or the same identity stored with and without one
    // would give two values.
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    if (id.empty())
        return false;
    // The prefix is part of what is digested: changing it changes the value of every machine.
    const std::string material = "adv-drive-id:" + id;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    if (!EVP_Digest(material.data(), material.size(), md, &mdLength, EVP_sha256(), nullptr) || mdLength < 4)
        return false;
    // Put together by shifts, first byte highest, so the result does not depend on the processor's
    // byte order.
    value = uint32_t(md[0]) << 24 | uint32_t(md[1]) << 16 | uint32_t(md[2]) << 8 | uint32_t(md[3]);
    return true;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kBase64Alphabet; -1 for any other character. That includes '=', which Base64Decode
// has to handle before calling this.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

// ---------------------------------------------------------------- Consistency check

void advTools::Failed()
{
    // Relaxed order is enough, since the count guards no other data.
    s_count.fetch_add(1, std::memory_order_relaxed);
    // The program's own handler takes precedence over the window library's. With neither set, the
    // failure is only counted.
    if (AssertHandler handler = AssertHook::Get())
        handler("advTools::Assert");
    else if (wxTheAssertHandler)
        wxTheAssertHandler(wxString(__FILE__), __LINE__, wxString("advTools::Assert"), wxString("false"), wxString());
}

long advTools::GetAssertCount()
{
    return s_count.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- Folders and names

wxString advTools::GetExecutablePath() { return wxStandardPaths::Get().GetExecutablePath(); }

namespace
{
std::mutex g_dataPathMutex;
wxString g_dataPath;
} // namespace

wxString advTools::GetDataPath()
{
    {
        std::lock_guard<std::mutex> lock(g_dataPathMutex);
        // Clone makes a deep copy while the lock is held, so the caller's string shares no buffer
        // with the global one. An empty global means that no folder was set, and the executable's
        // folder serves instead.
        if (!g_dataPath.empty())
            return g_dataPath.Clone();
    }
    return wxFileName(GetExecutablePath()).GetPath();
}

void advTools::SetDataPath(const wxString& folder)
{
    std::lock_guard<std::mutex> lock(g_dataPathMutex);
    // Cloned for the same reason as in GetDataPath: the global must not share its buffer with the
    // caller's string.
    g_dataPath = folder.Clone();
}

wxString advTools::GetUserDataPath()
{
    const wxString data = GetDataPath();
    // A writable data folder doubles as the user data folder; only a read-only installation goes
    // on to the per-user place below.
    if (!data.empty() && access(data.utf8_str(), W_OK) == 0)
        return data;
    wxString base;
    // A relative XDG_DATA_HOME is ignored, as it would depend on the current folder.
    if (!wxGetEnv("XDG_DATA_HOME", &base) || base.empty() || !wxIsAbsolutePath(base))
        base = wxGetHomeDir() + "/.local/share";
    // There may be no application object yet, or one without a name; the executable's name is used
    // then.
    wxAppConsole* app = wxAppConsole::GetInstance();
    wxString name = app ? app->GetAppName() : wxString();
    if (name.empty())
        name = wxFileName(GetExecutablePath()).GetName();
    const wxString path = base + "/" + name;
    MakeFolders(path);
    return path;
}

wxString advTools::GetEditionPath()
{
    return GetDataPath() + "/edition";
}

// Accepts only names under "edition/", in two stages: the text of the name is checked first, then
// the real place it leads to. The path stays empty when false is returned.
bool advTools::ResolveEditionFile(const wxString& name, wxString& path)
{
    path.clear();
    wxString relative;
    if (!SafeEntryName(name, relative) || !relative.StartsWith("edition/"))
        return false;
    const wxString candidate = GetDataPath() + "/" + relative;
    // Resolving links is what catches a link inside the edition folder that points out of it; the
    // name alone would pass.
    const wxString real = GetRealPath(candidate);
    if (real.empty())
    {
        // Nothing there (or a link to nothing): nothing will be read.
        path = candidate;
        return true;
    }
    if (!IsInsideFolder(real, GetEditionPath()))
        return false;
    path = real;
    return true;
}

wxString advTools::GetRealPath(const wxString& path)
{
    // With a null buffer realpath allocates the result, which must go back through free. It fails
    // for a path that does not exist, and the caller then gets an empty text.
    char* resolved = realpath(path.fn_str(), nullptr);
    if (!resolved)
        return wxString();
    wxString out(resolved, *wxConvFileName);
    std::free(resolved);
    return out;
}

// Only the folder is resolved here; realPath must already come from GetRealPath, or links and ".."
// steps in it would make the prefix test meaningless.
bool advTools::IsInsideFolder(const wxString& realPath, const wxString& folder)
{
    wxString root = GetRealPath(folder);
    if (root.empty() || realPath.empty())
        return false;
    // The final slash keeps "/a/edition2/x" from counting as inside "/a/edition". It also means
    // that the folder is not inside itself.
    if (!root.EndsWith("/"))
        root += "/";
    return realPath.StartsWith(root);
}

wxString advTools::GetPlatformName() { return "linux"; }

wxString advTools::GetFileName(const wxString& path)
{
    // Either kind of slash separates: "a\b.txt" gives "b.txt". The path comes back whole when the
    // last slash is its first or last character, so "/abc" and "dir/" are unchanged.
    const size_t pos = path.find_last_of("\\/");
    if (pos == wxString::npos || pos == 0 || pos + 1 == path.length())
        return path;
    return path.Mid(pos + 1);
}

unsigned long advTools::GetTickMs()
{
    // The value starts again from 0 about every three days, so a difference of two ticks may come
    // out wrong when a restart lies between them.
    return static_cast<unsigned long>(wxGetUTCTimeMillis().GetValue() % 268435455);
}

wxString advTools::GetTempFolder()
{
    // One generator for the process, so that two calls within the same
    // millisecond still get different names.
    static std::mutex lock;
    static std::mt19937 random(static_cast<uint32_t>(wxGetUTCTimeMillis().GetValue()) ^ std::random_device{}());
    const wxString parent = GetUserDataPath() + wxFileName::GetPathSeparator() + "tmp";
    MakeFolders(parent);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        unsigned long r;
        {
            // Each draw changes the generator's state, so threads must take turns.
            std::lock_guard<std::mutex> guard(lock);
            r = random() & 0x7fffffffUL;
        }
        const wxString path = parent + wxFileName::GetPathSeparator() + "tmp_" + advString::FromULong(GetTickMs()) +
                              "_" + advString::FromULong(r);
        std::error_code ec;
        // create_directory returns true only when this call made the folder. That makes the
        // creation itself the uniqueness test, with no gap between checking and creating; a name
        // already taken leads to another attempt.
        if (fs::create_directory(ToPath(path), ec))
            return path;
    }
    Assert(false);
    return wxString();
}

bool advTools::RemoveFolder(const wxString& path)
{
    std::error_code ec;
    const fs::path p = ToPath(path);
    // symlink_status does not follow links, so a link to a folder is not taken for a folder and
    // the contents behind it stay untouched.
    if (!fs::is_directory(fs::symlink_status(p, ec)))
    {
        Assert(false);
        // No folder at this path is the state the caller wants, so it counts as success although
        // it is reported.
        return true;
    }
    fs::remove_all(p, ec);
    // Success needs both: no error during the removal and nothing left at the path.
    return !ec && !fs::exists(fs::symlink_status(p, ec));
}

// ---------------------------------------------------------------- Whole files

bool advTools::ReadFile(const wxString& path, wxString& text, wxFontEncoding encoding)
{
    wxFFile file;
    {
        // Silences the window library's own message for a failed opening; the block ends the
        // silence before the reading starts.
        wxLogNull quiet;
        if (!file.Open(path, "rb"))
            return Assert(false);
    }
    std::string bytes;
    char block[64 * 1024];
    size_t n;
    while ((n = file.Read(block, sizeof block)) > 0)
        bytes.append(block, n);
    // Read returns 0 at the end of the file and on an error alike; only this test tells them
    // apart.
    if (file.Error())
        return false;
    return DecodeText(bytes.data(), bytes.size(), encoding, text);
}

bool advTools::WriteFile(const wxString& path, const wxString& text, wxFontEncoding encoding)
{
    wxFFile file;
    {
        wxLogNull quiet;
        // Opening with "wb" empties an existing file at once, so its old content is gone even if
        // the writing fails.
        if (!file.Open(path, "wb"))
            return Assert(false);
    }
    std::string bytes;
    EncodeText(text, encoding, bytes);
    const bool written = file.Write(bytes.data(), bytes.size()) == bytes.size();
    // Close comes first so that it runs even after a short write. It flushes the last bytes, and
    // its failure, on a full disk for example, fails the whole call.
    return file.Close() && written;
}

// Returns the number of bytes read, at most size. A file that cannot be opened gives 0, the same
// as an empty one.
size_t advTools::ReadBytes(const wxString& path, void* buffer, size_t size)
{
    wxFFile file;
    wxLogNull quiet;
    if (!file.Open(path, "rb"))
        return 0;
    return file.Read(buffer, size);
}

size_t advTools::WriteBytes(const wxString& path, const void* data, size_t size)
{
    wxFFile file;
    wxLogNull quiet;
    if (!file.Open(path, "wb"))
        return 0;
    const size_t n = file.Write(data, size);
    // Bytes still buffered may be lost when closing fails, so the count is reported only after a
    // successful Close.
    return file.Close() ? n : 0;
}

// ---------------------------------------------------------------- Compression

advTools::Bytes advTools::Compress(const void* data, size_t length, size_t& outLength)
{
    outLength = 0;
    // The worst-case size for this length, so compress2 cannot run out of room. The block keeps
    // that size; outLength tells how much of it is used.
    uLongf size = compressBound(static_cast<uLong>(length));
    Bytes out(new unsigned char[size]);
    if (compress2(out.get(), &size, static_cast<const Bytef*>(data), static_cast<uLong>(length),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return nullptr;
    outLength = size;
    return out;
}

advTools::Bytes advTools::CompressText(const wxString& text, wxFontEncoding encoding, size_t& outLength)
{
    std::string bytes;
    EncodeText(text, encoding, bytes);
    // The nul that ends the text is packed with it, and UncompressText cuts at it. An empty text
    // therefore still packs one byte.
    return Compress(bytes.c_str(), bytes.size() + 1, outLength);
}

namespace
{
// Inflates the whole input into `out`, which holds `limit` bytes (null:
// the bytes are only counted). The size of the result, or -1 when the data
// is corrupt, truncated or passes `limit`.
long long Inflate(const void* data, size_t length, unsigned char* out, size_t limit)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) // 32: zlib or gzip header, detected
        return -1;
    unsigned char block[64 * 1024];
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    zs.avail_in = static_cast<uInt>(length);
    size_t total = 0;
    int rc = Z_OK;
    do
    {
        // Z_BUF_ERROR ends the loop: the input ended before the stream did,
        // or the output is full.
        const uInt room = out ? static_cast<uInt>(std::min<size_t>(limit - total, size_t(1) << 30)) : sizeof block;
        // When only counting, each round overwrites the same block, so a large result takes no
        // more memory than a small one.
        zs.next_out = out ? out + total : block;
        zs.avail_out = room;
        rc = inflate(&zs, Z_NO_FLUSH);
        total += room - zs.avail_out;
    } while (rc == Z_OK && total <= limit);
    inflateEnd(&zs);
    // Only Z_STREAM_END proves that the stream was complete, its checksum included; truncated
    // input leaves the loop with another code.
    return rc == Z_STREAM_END && total <= limit ? static_cast<long long>(total) : -1;
}
} // namespace

// Inflates twice: a counting pass that refuses results over the limit before anything is allocated
// for them, then the real one. Null means failure.
advTools::Bytes advTools::Uncompress(const void* data, size_t length, size_t& outLength, size_t limit)
{
    outLength = 0;
    // First the size, then the bytes into a block of exactly that size.
    const long long size = Inflate(data, length, nullptr, limit);
    if (size < 0)
        return nullptr;
    // An empty result still gets one byte, because a null pointer would read as a failure.
    Bytes result(new unsigned char[size ? static_cast<size_t>(size) : 1]);
    if (size > 0 && Inflate(data, length, result.get(), static_cast<size_t>(size)) != size)
        return nullptr;
    outLength = static_cast<size_t>(size);
    return result;
}

bool advTools::UncompressText(const void* data, size_t length, wxString& text, wxFontEncoding encoding)
{
    text.clear();
    size_t n = 0;
    const Bytes bytes = Uncompress(data, length, n);
    if (!bytes || n == 0)
        return false;
    const char* chars = reinterpret_cast<const char*>(bytes.get());
    // Cuts at the nul that CompressText adds; data without one is used to its end.
    const size_t end = static_cast<size_t>(std::find(chars, chars + n, '\0') - chars);
    if (!DecodeText(chars, end, encoding, text))
        text.clear();
    // An empty text and bytes that cannot be decoded both return false.
    return !text.empty();
}

// ---------------------------------------------------------------- Zip archives

bool advTools::ZipFiles(const wxString& archive, const wxArrayString& paths)
{
    return ZipFiles(archive, paths, BACKUP_ARCHIVE_COMMENT, true);
}

// Writes every file or leaves no archive: the first path that cannot be read or stored ends the
// loop, and the unfinished archive is removed. The fullPath flag chooses between the path as given
// and the bare file name for the entries.
bool advTools::ZipFiles(const wxString& archive, const wxArrayString& paths, const wxString& comment,
                        bool fullPath)
{
    std::unique_ptr<wxFFileOutputStream> file;
    {
        wxLogNull quiet;
        file = std::make_unique<wxFFileOutputStream>(archive, "wb");
    }
    if (!file->IsOk())
        return Assert(false);
    bool ok = true;
    {
        // Declared before the zip stream because the stream keeps using it until it is destroyed.
        Cp1252Conv conv;
        wxZipOutputStream zip(*file, -1, conv);
        if (!comment.empty())
            zip.SetComment(comment);
        std::vector<char> block(kCopyBlock);
        for (const wxString& path : paths)
        {
            std::unique_ptr<wxFFileInputStream> in;
            {
                wxLogNull quiet;
                in = std::make_unique<wxFFileInputStream>(path, "rb");
            }
            if (!in->IsOk())
            {
                wxLogWarning(L"Sauvegarde : fichier illisible %s", path);
                ok = false;
                break;
            }
            if (!zip.PutNextEntry(fullPath ? path : wxFileName(path).GetFullName(), wxDateTime::Now()))
            {
                ok = false;
                break;
            }
            while (true)
            {
                in->Read(block.data(), block.size());
                const size_t n = in->LastRead();
                // Leaves the loop at the end of the input and on a failed write alike; the tests
                // after the loop tell which it was.
                if (n == 0 || zip.Write(block.data(), n).LastWrite() != n)
                    break;
            }
            if (in->GetLastError() == wxSTREAM_READ_ERROR)
                wxLogWarning(L"Sauvegarde : fichier illisible %s", path);
            if (in->GetLastError() == wxSTREAM_READ_ERROR || !zip.IsOk())
            {
                ok = false;
                break;
            }
        }
        // Close writes the archive's directory, without which the file cannot be read as a zip. It
        // stands first so that it runs even when ok is already false.
        ok = zip.Close() && ok;
    }
    ok = file->Close() && ok;
    // The stream must let go of the file before the removal below.
    file.reset();
    if (!ok)
    {
        // A backup missing a file is no backup: nothing is left behind.
        std::error_code ec;
        fs::remove(ToPath(archive), ec);
    }
    return ok;
}

// Appends the extracted paths to files and returns the size of the whole array, including what the
// caller had in it. A bad entry is skipped with a warning, while passing a limit refuses the whole
// archive.
int advTools::Unzip(wxArrayString& files, const wxString& archive, const wxString& target, bool lowerCase,
                    bool flatten)
{
    std::unique_ptr<wxFFileInputStream> file;
    {
        wxLogNull quiet;
        file = std::make_unique<wxFFileInputStream>(archive, "rb");
    }
    if (!Assert(file->IsOk()))
        return static_cast<int>(files.size());
    const UnzipLimits limits = GetUnzipLimits();
    // Held at 1 or more, so that the ratio limit has a usable base for an empty file.
    const double archiveSize = static_cast<double>(std::max<wxFileOffset>(file->GetLength(), 1));
    const wxString folder = target.empty() ? GetUserDataPath() + "/tmp" : target;
    MakeFolders(folder);
    Cp1252Conv conv;
    wxZipInputStream zip(*file, conv);
    std::vector<char> block(kCopyBlock);
    const std::map<wxFileOffset, std::string> stored = StoredEntryNames(archive);
    // Marks where this archive's paths begin; a refusal removes only what comes after it.
    const size_t before = files.size();
    unsigned long long total = 0;
    size_t entries = 0;
    wxString refused;
    // Each written block is weighed against the limits before the next one:
    // a refused archive never unpacks more than a block past them.
    auto overLimits = [&]() {
        // The ratio counts only above ratioFloor, so a small, highly compressible archive passes.
        // Above it, with a maxRatio of 100, an archive of 1 MB is refused once it has unpacked
        // more than 100 MB.
        if (entries > limits.maxEntries)
            refused = wxString::Format(L"plus de %zu entrées", limits.maxEntries);
        else if (total > limits.maxBytes)
            refused = wxString::Format(L"plus de %llu octets une fois décompressée", limits.maxBytes);
        else if (total > limits.ratioFloor && static_cast<double>(total) > limits.maxRatio * archiveSize)
            refused = wxString::Format(L"taux de compression supérieur à %g", limits.maxRatio);
        return !refused.empty();
    };
    std::unique_ptr<wxZipEntry> entry;
    // The refusal is tested first, so no further entry is opened after one. The comma expression
    // stores the next entry and then tests it for null, the end of the archive.
    while (refused.empty() && (entry.reset(zip.GetNextEntry()), entry))
    {
        ++entries;
        if (overLimits())
            break;
        const auto raw = stored.find(entry->GetOffset());
        const wxString storedName = raw != stored.end() ? advCharset::FromCP1252(raw->second) : entry->GetInternalName();
        wxString name, unused;
        // Both forms must pass: the stored name shows a leading '/' that the reader has removed,
        // and the reader's name is the one the path is built from. An empty result would mean the
        // target folder itself.
        if (!SafeEntryName(storedName, unused) || !SafeEntryName(entry->GetInternalName(), name) || name.empty())
        {
            wxLogWarning(L"Archive %s : entrée ignorée (hors du dossier cible) : %s", archive, storedName);
            continue;
        }
        // Applies to the whole relative path, folders included.
        if (lowerCase)
            name.MakeLower();
        if (entry->IsDir())
        {
            MakeFolders(folder + "/" + name);
            continue;
        }
        // "a/b.txt" becomes "b.txt". Folder entries were dealt with above, so they are still
        // created.
        if (flatten)
            name = name.AfterLast('/');
        const wxString path = folder + "/" + name;
        // An archive need not hold entries for its folders, so the parent is made for each file.
        MakeFolders(wxFileName(path).GetPath());
        std::unique_ptr<wxFFileOutputStream> out;
        {
            wxLogNull quiet;
            out = std::make_unique<wxFFileOutputStream>(path, "wb");
        }
        if (!out->IsOk())
            continue;
        bool written = true;
        while (true)
        {
            zip.Read(block.data(), block.size());
            const size_t n = zip.LastRead();
            if (n == 0)
                break;
            if (out->Write(block.data(), n).LastWrite() != n)
            {
                written = false;
                break;
            }
            total += n;
            if (overLimits())
                break;
        }
        // A read error also ends the loop with 0 bytes, so it is asked for here. When an earlier
        // test fails, Close is not called and the reset below closes the file.
        written = refused.empty() && zip.GetLastError() != wxSTREAM_READ_ERROR && out->Close() && written;
        out.reset();
        if (written)
            files.Add(path);
        else
        {
            // A damaged entry is not handed on as if it had been extracted.
            std::error_code ec;
            fs::remove(ToPath(path), ec);
            if (refused.empty())
                wxLogWarning(L"Archive %s : entrée illisible : %s", archive, name);
        }
    }
    if (!refused.empty())
    {
        // Nothing of a refused archive is handed on.
        for (size_t i = files.size(); i-- > before;)
        {
            std::error_code ec;
            fs::remove(ToPath(files[i]), ec);
            files.RemoveAt(i);
        }
        wxLogWarning(L"Archive %s refusée : %s", archive, refused);
    }
    return static_cast<int>(files.size());
}

namespace
{
std::mutex g_unzipLock;
advTools::UnzipLimits g_unzipLimits;
} // namespace

void advTools::SetUnzipLimits(const UnzipLimits& limits)
{
    std::lock_guard<std::mutex> guard(g_unzipLock);
    g_unzipLimits = limits;
}

advTools::UnzipLimits advTools::GetUnzipLimits()
{
    std::lock_guard<std::mutex> guard(g_unzipLock);
    // Returns a copy, so an extraction in progress keeps the limits it started with.
    return g_unzipLimits;
}

// ---------------------------------------------------------------- Other programs and processes

namespace
{
// Every argument travels as one, never through a shell.
bool RunProgram(const std::vector<wxString>& argv)
{
    // The pointers lead into the strings of argv and are valid only as long as those are
    // unchanged. The null pointer added at the end marks the end of the list.
    std::vector<const wchar_t*> pointers;
    for (const wxString& arg : argv)
        pointers.push_back(arg.wc_str());
    pointers.push_back(nullptr);
    wxLogNull quiet;
    // An asynchronous start returns the process id when it succeeds. True means that the program
    // was started, not that it did its work.
    return wxExecute(pointers.data(), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE) > 0;
}

bool HasControlCharacter(const wxString& text)
{
    for (const wxUniChar c : text)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7F)
            return true;
    return false;
}
} // namespace

bool advTools::StartProgram(const std::vector<wxString>& argv)
{
    if (argv.empty() || argv.front().empty())
        return false;
    // A launcher set through the hook replaces the real start entirely and receives the same
    // arguments.
    const Launcher launcher = LauncherHook::Get();
    return launcher ? launcher(argv) : RunProgram(argv);
}

bool advTools::OpenFileCommand(const wxString& path, const wxString& /*extension*/)
{
    // The desktop's opener picks the program from the file's type or the
    // address's scheme.
    return !path.empty() && StartProgram({"xdg-open", path});
}

bool advTools::OpenFile(const wxString& path) { return OpenFileCommand(path, wxFileName(path).GetExt()); }

bool advTools::IsWebAddress(const wxString& url)
{
    const wxString lower = url.Lower();
    const size_t scheme = lower.StartsWith("https://") ? 8 : lower.StartsWith("http://") ? 7 : 0;
    return scheme > 0 && url.length() > scheme && !HasControlCharacter(url);
}

bool advTools::OpenURL(const wxString& url)
{
    // Web and file addresses only, and without control characters; any other text is refused
    // before it reaches the desktop's opener.
    if (!IsWebAddress(url) && !(url.Lower().StartsWith("file://") && !HasControlCharacter(url)))
        return false;
    return OpenFileCommand(url, wxString());
}

bool advTools::IsProcessRunning(const wxString& name)
{
    wxString wanted = name.Lower();
    // Lets callers use a Windows program name: "mysqld.exe" is looked for as "mysqld".
    if (wanted.EndsWith(".exe"))
        wanted.RemoveLast(4);
    if (wanted.empty())
        return false;
    // The kernel keeps the first 15 characters of a process's name.
    const wxString shortName = wanted.Left(15);
    std::error_code ec;
    // With an error code given, a /proc that cannot be opened yields an empty loop, and the answer
    // is false.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec))
    {
        const std::string pid = entry.path().filename().string();
        // Only the folders named by a number are processes.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string comm = ReadSmallFile(("/proc/" + pid + "/comm").c_str());
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        // A process may end between the listing and this reading; its name is then empty and does
        // not match.
        if (wxString::FromUTF8(comm).Lower() != shortName)
            continue;
        // Up to 15 characters the kernel's name is complete, so the match is certain. For a longer
        // one it is only a common beginning.
        if (wanted.length() <= 15)
            return true;
        // A longer name: compare the full name of the program started.
        const std::string argv0 = ReadSmallFile(("/proc/" + pid + "/cmdline").c_str());
        if (wxString::FromUTF8(argv0).AfterLast('/').Lower() == wanted)
            return true;
    }
    return false;
}

bool advTools::IsProcessAlive(long pid)
{
    if (pid <= 0)
        return false;
    // "pid (name) state ...": the name may hold anything, the state follows
    // its last parenthesis.
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t close = stat.rfind(')');
    // The state stands two characters after the parenthesis: in "42 (a) b) S 1" the last ')' is
    // followed by a blank and then 'S'. A missing process gives an empty text and ends here.
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char state = stat[close + 2];
    // A zombie (Z) has ended and only waits for its parent to collect it; X and x mark a dead
    // process.
    return state != 'Z' && state != 'X' && state != 'x';
}

void advTools::SetLocalDatabaseBundle(const wxString& launcher, const wxString& folder)
{
    std::lock_guard<std::mutex> guard(g_bundleLock);
    g_bundleLauncher = launcher;
    g_bundleFolder = folder;
}

// Returns true at once when a server or the launcher is already running. Otherwise it starts the
// launcher and blocks the calling thread until a server process appears, for at most about 35
// seconds.
bool advTools::StartLocalDatabaseServer(const wxString& bundleFolder)
{
    if (IsDatabaseServerRunning())
        return true;
    wxString launcher, folder;
    {
        // Copied out so that the lock is not held during the start and the long wait.
        std::lock_guard<std::mutex> guard(g_bundleLock);
        launcher = g_bundleLauncher;
        folder = g_bundleFolder;
    }
    if (launcher.empty())
        return false;
    if (IsProcessRunning(launcher))
        return true;
    // A folder passed by the caller is used as it stands; the registered one is taken below the
    // data folder.
    if (!bundleFolder.empty())
        folder = bundleFolder;
    else if (!folder.empty())
        folder = GetDataPath() + "/" + folder;
    const wxString program = folder + "/" + launcher;
    if (folder.empty() || !wxFileName::IsFileExecutable(program))
        return false;
    const wchar_t* argv[] = {program.wc_str(), nullptr};
    wxExecuteEnv env;
    // The launcher runs with the bundle as its current folder, so relative paths it uses start
    // there.
    env.cwd = folder;
    {
        wxLogNull quiet;
        if (wxExecute(argv, wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE, nullptr, &env) <= 0)
            return false;
    }
    const wxLongLong start = wxGetUTCTimeMillis();
    while ((wxGetUTCTimeMillis() - start).GetValue() < 35000)
    {
        if (IsDatabaseServerRunning())
        {
            // A process that exists does not accept connections yet, so the server gets two more
            // seconds.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// ---------------------------------------------------------------- Machine identity

wxString advTools::GetDriveIdText()
{
    uint32_t value = 0;
    // Without a machine identity the value stays 0 and the text is "0 0". Otherwise it is "3 " and
    // the value in hex without leading zeros, such as "3 abcd".
    const long kind = MachineValue(value) ? 3 : 0;
    return wxString::Format("%ld %x", kind, static_cast<unsigned int>(value));
}

long advTools::GetDriveSerial()
{
    uint32_t value = 0;
    MachineValue(value);
    // Read as a signed 32-bit number and made positive: 0xFFFFFFFF is -1 and gives 1. Widening
    // first lets -2147483648 be negated without overflow.
    const long long v = static_cast<int32_t>(value);
    return static_cast<long>(v < 0 ? -v : v);
}

// ---------------------------------------------------------------- Base64

std::string advTools::Base64Encode(const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    std::string out;
    // Four characters for each group of three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < length because length - 2 would wrap round for an input shorter than two
    // bytes.
    for (; i + 2 < length; i += 3)
    {
        // Three bytes make 24 bits, cut into four values of 6 bits: "Man" is 0x4D616E, giving 19,
        // 22, 5, 46 and so "TWFu".
        const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += kBase64Alphabet[v >> 18 & 63];
        out += kBase64Alphabet[v >> 12 & 63];
        out += kBase64Alphabet[v >> 6 & 63];
        out += kBase64Alphabet[v & 63];
    }
    if (i < length)
    {
        // One or two bytes remain, and the missing ones count as zero bits: "M" gives "TQ==" and
        // "Ma" gives "TWE=".
        const bool two = i + 1 < length;
        const uint32_t v = uint32_t(p[i]) << 16 | (two ? uint32_t(p[i + 1]) << 8 : 0);
        out += kBase64Alphabet[v >> 18 & 63];
        out += kBase64Alphabet[v >> 12 & 63];
        out += two ? kBase64Alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string advTools::Base64EncodeLines(const void* data, size_t length)
{
    const std::string flat = Base64Encode(data, length);
    std::string out;
    out.reserve(flat.size() + flat.size() / 72 + 1);
    for (size_t i = 0; i < flat.size(); i += 72)
    {
        // The last piece is cut to what is left, and it gets a line end too. 100 characters give
        // lines of 72 and 28; no data gives an empty text.
        out.append(flat, i, 72);
        out += '\n';
    }
    return out;
}

// Skips characters outside the alphabet, so the line ends of Base64EncodeLines do no harm. Null
// with a zero outLength means that no complete, well-formed data was found.
advTools::Bytes advTools::Base64Decode(const char* text, size_t length, size_t& outLength)
{
    outLength = 0;
    // The valid characters ("=" counts as one), up to the group holding padding.
    std::string chars;
    chars.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '=' || Base64Value(c) >= 0)
            chars += static_cast<char>(c);
    }
    // Decoding stops after the group that holds the first padding character.
    const size_t firstPad = chars.find('=');
    // Rounds up to the end of the group: padding at index 5 gives (5 / 4 + 1) * 4 = 8. Whatever
    // follows is ignored.
    const size_t end = firstPad == std::string::npos ? chars.size() : std::min(chars.size(), (firstPad / 4 + 1) * 4);
    chars.resize(end);
    if (chars.empty() || chars.size() % 4 != 0)
        return nullptr;
    const size_t groups = chars.size() / 4;
    Bytes out(new unsigned char[groups * 3]);
    size_t n = 0;
    for (size_t g = 0; g < groups; ++g)
    {
        const char* q = chars.data() + g * 4;
        int pad = 0;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (q[k] == '=')
                ++pad;
            else if (pad > 0)
                return nullptr; // data after padding inside a group
            // Padding adds six zero bits, which keeps the real ones in place: "TQ==" gives
            // 0x4D0000, and only its top byte 0x4D is written.
            v = v << 6 | static_cast<uint32_t>(q[k] == '=' ? 0 : Base64Value(static_cast<unsigned char>(q[k])));
        }
        // One character carries only six bits, so a group needs at least two of them to make a
        // byte.
        if (pad > 2)
            return nullptr;
        out[n++] = static_cast<unsigned char>(v >> 16);
        if (pad < 2)
            out[n++] = static_cast<unsigned char>(v >> 8);
        if (pad < 1)
            out[n++] = static_cast<unsigned char>(v);
    }
    outLength = n;
    return out;
}

// ---------------------------------------------------------------- Numbers

double advTools::ToDouble(const wxString& text, double defaultValue)
{
    wxString s(text);
    // Accepts a decimal comma: "1,5" reads as 1.5. Every comma is replaced, so "1,234.5" ends up
    // with two points and gives the default value.
    s.Replace(",", ".");
    double v = 0;
    return s.ToCDouble(&v) ? v : defaultValue;
}

int advTools::ReserveIds(int count)
{
    // fetch_add returns the value before the addition, so the sum is the last id of the new block:
    // from 15999, a count of 3 returns 16002 and reserves 16000 to 16002. Being one atomic step,
    // it gives concurrent callers separate blocks.
    return s_lastId.fetch_add(count, std::memory_order_relaxed) + count;
}
