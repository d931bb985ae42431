// Framework tools: the consistency check used by every layer, the program's
// folders, whole-file access, zlib and zip archives, temporary folders,
// opening files with other programs, processes, machine identity, base64,
// line reading, a text cipher and digests. All static, without state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/arrstr.h>
#include <wx/fontenc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "advHook.h"

class wxColour;
class wxTextInputStream;
class wxWindow;

class advTools
{
public:
    // ---------------------------------------------------------------- Consistency check

    // Called with the name of the reporting operation when a check fails.
    using AssertHandler = void (*)(const char* where);

    // Returns the condition. A false condition is reported through the
    // installed handler (by default the window library's assertion handler,
    // when one is installed); the program never stops here. Inline, so that
    // a caller (and a static analyser) sees the condition come back.
    static bool Assert(bool condition)
    {
        if (!condition)
            Failed();
        return condition;
    }

    // The installed handler (nullptr: the default). Set replaces it and
    // returns the previous one; tests install theirs with a Scope.
    using AssertHook = advHook<struct advToolsAssertTag, AssertHandler>;
    static AssertHandler SetAssertHandler(AssertHandler handler) { return AssertHook::Set(handler); }

    // Number of failed checks since start, whatever the handler.
    static long GetAssertCount();

    // ---------------------------------------------------------------- Folders and names

    // The program's data folder: the folder of the executable, unless
    // another was set. Relative paths of the program resolve against it.
    static wxString GetDataPath();
    // Makes `folder` the data folder (an empty text: the executable's folder
    // again), for an installation that keeps its data elsewhere and for tests.
    static void SetDataPath(const wxString& folder);
    // The folder the program writes its own files to (temporary folders,
    // extracted archives): the data folder when it can be written, otherwise
    // the per-user data folder ($XDG_DATA_HOME/<application>), created when
    // missing.
    static wxString GetUserDataPath();
    // The installation's edition folder ("./edition/"): "edition" in the
    // data folder. Report and template files live there.
    static wxString GetEditionPath();
    // A file that a template or a report names ("./edition/options.xml"),
    // read against the data folder, allowed only inside the edition folder:
    // false for an empty or absolute name, a ".." step, a name outside
    // "edition/", or a file whose real path (links followed) leaves the
    // edition folder. True otherwise, with the real path of the file, or,
    // when there is no such file, the path it would have.
    static bool ResolveEditionFile(const wxString& name, wxString& path);
    // The path with links and "." and ".." steps resolved; empty when it
    // does not exist.
    static wxString GetRealPath(const wxString& path);
    // Whether a resolved path (GetRealPath) lies inside the folder, whose
    // links are resolved too.
    static bool IsInsideFolder(const wxString& realPath, const wxString& folder);
    static wxString GetExecutablePath();
    // The platform name sent with update requests.
    static wxString GetPlatformName();
    // The part after the last '\' or '/'; the whole text when there is no
    // separator after the first character or the separator is the last one.
    static wxString GetFileName(const wxString& path);
    // Current UTC time in milliseconds modulo 268435455.
    static unsigned long GetTickMs();
    // Creates and returns a new folder under the writable folder's "tmp".
    static wxString GetTempFolder();
    // Removes a folder with everything in it (links are removed, never
    // followed). A path that is no folder is reported and gives true.
    static bool RemoveFolder(const wxString& path);

    // ---------------------------------------------------------------- Whole files
    // Encodings: wxFONTENCODING_SYSTEM and wxFONTENCODING_DEFAULT stand for
    // the program's local 8-bit set (Windows-1252).

    // Reads the whole file; false (reported) when it cannot be opened.
    static bool ReadFile(const wxString& path, wxString& text, wxFontEncoding encoding = wxFONTENCODING_SYSTEM);
    // Creates or replaces the file; false (reported) when it cannot be
    // opened, false also when the text could not be written whole.
    static bool WriteFile(const wxString& path, const wxString& text,
                          wxFontEncoding encoding = wxFONTENCODING_SYSTEM);
    // Up to `size` bytes; the count read, 0 when the file cannot be opened.
    static size_t ReadBytes(const wxString& path, void* buffer, size_t size);
    // Creates or replaces the file; the count written, 0 when it cannot be opened.
    static size_t WriteBytes(const wxString& path, const void* data, size_t size);

    // ---------------------------------------------------------------- Compression (zlib format, default level)

    using Bytes = std::unique_ptr<unsigned char[]>;
    // Largest output Uncompress accepts unless told otherwise.
    static constexpr size_t UNCOMPRESS_LIMIT = size_t(512) << 20;

    // Null and length 0 on failure.
    static Bytes Compress(const void* data, size_t length, size_t& outLength);
    // The text in the encoding, with its terminating zero byte, compressed.
    static Bytes CompressText(const wxString& text, wxFontEncoding encoding, size_t& outLength);
    // zlib or gzip input (detected); null and 0 when the data is corrupt,
    // truncated or would exceed `limit` bytes. The input is inflated twice,
    // once to size the result and once into it, so that no more than the
    // result is ever held.
    static Bytes Uncompress(const void* data, size_t length, size_t& outLength, size_t limit = UNCOMPRESS_LIMIT);
    // Uncompress, then the bytes up to the first zero byte as text in the
    // encoding; false and an empty text when nothing came out.
    static bool UncompressText(const void* data, size_t length, wxString& text, wxFontEncoding encoding);

    // ---------------------------------------------------------------- Zip archives of competition backups

    // The comment of every backup archive.
    static const char* const BACKUP_ARCHIVE_COMMENT;

    // Creates (replaces) the archive with one entry per file, named after the
    // path as passed. False when the archive cannot be written or a file
    // cannot be read; no partial archive is left then.
    static bool ZipFiles(const wxString& archive, const wxArrayString& paths);
    // The same for archives of other uses: the archive comment (none when
    // empty) and, with fullPath false, entries named after each file's name
    // alone (two files of the same name then give two entries of that name).
    static bool ZipFiles(const wxString& archive, const wxArrayString& paths, const wxString& comment,
                         bool fullPath);
    // Extracts every entry under `target` (empty: "tmp" of the writable
    // folder) and appends the written paths to `files`; entries whose names
    // would leave the target (absolute, or with a ".." step) are skipped with
    // a warning. An archive that passes one of the unzip limits is refused:
    // a warning line, and what it had extracted is removed and not listed.
    // Returns the number of paths in `files`.
    static int Unzip(wxArrayString& files, const wxString& archive, const wxString& target, bool lowerCase,
                     bool flatten);
    // What one archive may unpack to (settings): the bytes of all its
    // entries, the number of entries, and the ratio of those bytes to the
    // archive's size (checked once they pass ratioFloor bytes, so that small
    // archives of repetitive text pass).
    struct UnzipLimits
    {
        unsigned long long maxBytes = 1ULL << 30;
        size_t maxEntries = 10000;
        double maxRatio = 200;
        unsigned long long ratioFloor = 10ULL << 20;
    };
    static void SetUnzipLimits(const UnzipLimits& limits);
    static UnzipLimits GetUnzipLimits();

    // ---------------------------------------------------------------- Other programs and processes

    // Starts a program on an argument vector (the program first), never
    // through a shell; true when it started.
    using Launcher = std::function<bool(const std::vector<wxString>& argv)>;
    // Installs the launcher every outside program (the desktop's opener of
    // a file or an address, a configured tool) starts through (an empty one
    // puts the real one back) and returns the previous one. Tests install a
    // recorder.
    using LauncherHook = advHook<struct advToolsLauncherTag, Launcher>;
    static Launcher SetOpenFileLauncher(Launcher launcher) { return LauncherHook::Set(std::move(launcher)); }
    // Starts the program of the argument vector through the launcher,
    // asynchronously and without console; false for an empty vector or
    // program, or when it could not be started.
    static bool StartProgram(const std::vector<wxString>& argv);
    // Opens the file or the address with the desktop's program for it
    // ("xdg-open" and the target as its one argument, through the
    // launcher); false for an empty target or when nothing could be started.
    static bool OpenFileCommand(const wxString& path, const wxString& extension);
    static bool OpenFile(const wxString& path);
    // An http:// or https:// address (scheme in any case) with something
    // after the scheme and no control character: what may be handed to a
    // browser from a setting or a reply.
    static bool IsWebAddress(const wxString& url);
    // Opens the address with the desktop's default browser. Only web
    // addresses and file:// addresses without control characters are taken
    // (another scheme could start any program); false when refused or when
    // nothing could be started.
    static bool OpenURL(const wxString& url);
    // A running process whose executable has this name (case ignored; a
    // trailing ".exe" ignored).
    static bool IsProcessRunning(const wxString& name);
    // The process exists and has not ended: a child that ended and is not
    // yet reaped by its parent is not alive.
    static bool IsProcessAlive(long pid);
    // The installation's local database bundle: its launcher's executable
    // name and its default folder under the data folder (none by default).
    static void SetLocalDatabaseBundle(const wxString& launcher, const wxString& folder);
    // True when the local database server runs, or was started from the
    // bundle (given folder, else the default one) and came up within 35 s.
    static bool StartLocalDatabaseServer(const wxString& bundleFolder);

    // ---------------------------------------------------------------- Machine identity

    // "<type> <serial>": "%ld %x" of a kind code (3: fixed) and a 32-bit
    // value derived from the machine's identity.
    static wxString GetDriveIdText();
    // The same 32-bit value, read as signed and made positive.
    static long GetDriveSerial();

    // ---------------------------------------------------------------- Identifiers

    // Adds `count` to the program-wide counter of window and socket
    // identifiers (16000 upwards) and returns the new value, the last of the
    // reserved block. Safe from any thread.
    static int ReserveIds(int count);

    // ---------------------------------------------------------------- Base64 (RFC 4648, padded)

    static std::string Base64Encode(const void* data, size_t length);
    // A line feed after every 72 characters, and one after a last, shorter line.
    static std::string Base64EncodeLines(const void* data, size_t length);
    // Characters outside the alphabet are skipped; null when the rest is not
    // whole groups of four or the padding is malformed.
    static Bytes Base64Decode(const char* text, size_t length, size_t& outLength);

    // ---------------------------------------------------------------- Network addresses

    // A dotted IPv4 address: exactly four parts of one to three digits, each
    // at most 255 (blanks around a part allowed); no host name, no final point.
    static bool IsIPv4Address(const wxString& text);
    // An IPv4 address of this machine's loopback network (127.0.0.0/8).
    static bool IsLoopbackIPv4(const wxString& text);
    // A port typed as text: 1 to 65535 in digits only (blanks around
    // allowed); 0 for anything else.
    static int ReadPort(const wxString& text);

    // ---------------------------------------------------------------- Numbers

    // Every ',' read as '.', parsed in the C locale; `defaultValue` when the
    // text is not a number.
    static double ToDouble(const wxString& text, double defaultValue);
    // The value formatted with the pattern (one real conversion, else "%g"),
    // every ',' then replaced by '.'.
    static wxString FormatDouble(const wxString& format, double value);
    // The other text when one is empty; otherwise the one whose ToDouble
    // (default 0) is smaller, the first on a tie.
    static wxString MinNumericText(const wxString& first, const wxString& second);

    // ---- Rounding (points, times in seconds) ----
    // Each works on the magnitude, so that a negative value rounds like its
    // opposite: half away from zero (-5.037 gives -5.04).

    // Two decimals from the value truncated to thousandths; a value just
    // below a half (12.3449999999) rounds like the half.
    static double RoundHundredths(double value);
    // The nearest whole number from the value truncated to thousandths.
    static double RoundUnits(double value);
    // floor(value x 100) / 100.
    static double FloorHundredths(double value);

    // ---- Integer arithmetic ----

    // a to the power n by repeated multiplication; 1 when n <= 0.
    static long Power(long a, int n);
    static long Gcd(long a, long b);
    // a x 254 / b and a x b / 254 (tenths of millimetres and pixels),
    // rounded away from zero: Scale254 when the remainder is at least b / 2
    // in integer division (2 x 254 / 3 gives 170), MulDiv254 when it is
    // above 126; an exact quotient is never raised. Scale254 gives 0 with an
    // assertion for b = 0.
    static long Scale254(long a, long b);
    static long MulDiv254(long a, long b);

    // ---- Knock-out tables ----

    // b doubled until it is at least a (b must be positive).
    static int NextPowerTimes(int a, int b);
    // 1 + the number of halvings of NextPowerTimes(a, b) until it is no
    // longer above b.
    static int GetNbRounds(int a, int b);
    // 1-based position of a seed in a table of 2^rounds positions: seed 1 at
    // the top, seed 2 at the bottom, first-round pairs adding up to 2^rounds + 1.
    static int GetSeedPosition(int seed, int rounds);
    // "Finale" for the last round, else "1/<2^(last - round)> Finale".
    static wxString GetRoundName(int round, int lastRound);
    // The same, with a round beyond the last labelled "1/1 Finale".
    static wxString GetFinaleLabel(int round, int lastRound);

    // ---- Column letters and cell references ----

    // Upper-case letters of the 1-based column ("A" 1, "Z" 26, "AA" 27);
    // empty when n <= 0.
    static wxString GetColumnLetters(int n);
    // The same into `letters`; false with an assertion when n <= 0.
    static bool ToColumnLetters(int n, wxString& letters);
    // The 1-based index of upper-case letters; other characters of the local
    // 8-bit set add nothing but still count a place. False with an assertion
    // for a character outside that set.
    static bool ColumnLettersToIndex(const wxString& letters, int& index);
    // Leading digits give the number (at least 1), the rest the column
    // (ColumnLettersToIndex); false for a text not starting with a digit.
    static bool ParseNumberLetters(const wxString& text, int& number, int& column);
    // Lower-case letters of the 0-based column then row + 1 ("b12" is row
    // 11, column 1).
    static wxString GetCellReference(int row, int column);
    // The corners joined by ".." ("a1..c3"); one reference when they are equal.
    static wxString GetCellRangeReference(int row1, int column1, int row2, int column2);
    // False with an assertion, and both outputs 0, when the text is not a
    // reference.
    static bool ParseCellReference(const wxString& text, int& row, int& column);
    // One reference or two joined by ".."; false with an assertion, and all
    // four outputs 0, when a part does not parse.
    static bool ParseCellRange(const wxString& text, int& row1, int& column1, int& row2, int& column2);

    // ---- Compact number codes in base64 digits ----

    // Two digits of the value's remainder by 4096.
    static wxString EncodeNumber2(int value);
    // `out` receives the two digits and a zero byte.
    static void EncodeNumber2(int value, char* out);
    static int DecodeNumber2(const wxString& text);
    // Six digits holding all 32 bits.
    static wxString EncodeNumber6(int value);
    // `out` receives the six digits and a zero byte.
    static void EncodeNumber6(int value, char* out);
    static int DecodeNumber6(const wxString& text);

    // ---- Colours and alignment ----

    // Each of red, green, blue of two 0xRRGGBB values: from + (to - from) x
    // step / steps in integer arithmetic. steps <= 0 gives `to` with an
    // assertion. The one blend: BlendColour is this on window colours.
    static uint32_t BlendRGB(uint32_t from, uint32_t to, int step, int steps);
    // The same on window colours, alpha 255 (window layer).
    static void BlendColour(const wxColour& from, const wxColour& to, int step, int steps, wxColour& out);
    // The blends at step and step + 1: one band of a gradient.
    static void BlendColourPair(const wxColour& from, const wxColour& to, int step, int steps, wxColour& first,
                                wxColour& second);
    // A colour from the four bytes of a Lua color value: red, green, blue,
    // alpha (defined in the window layer).
    static wxColour ColourFromRGBA(const unsigned char rgba[4]);
    // wxALIGN_RIGHT, else wxALIGN_CENTER for a horizontal centre, else 0.
    static int HorizontalAlignment(int flags);
    // wxALIGN_BOTTOM, else wxALIGN_CENTER for a vertical centre, else 0.
    static int VerticalAlignment(int flags);

    // ---------------------------------------------------------------- Display sizes
    // Window layer; the window may be null.

    // Client area of the display showing the window.
    static wxRect GetDisplayClientArea(const wxWindow* window);
    static wxSize GetDisplaySizeRatio(const wxWindow* window, int multiplier, int divisor, int minWidth,
                                      int minHeight);
    static wxSize GetDisplaySizeTwoThirds(const wxWindow* window, int minWidth, int minHeight);
    static int GetDisplayWidthRatio(const wxWindow* window, int multiplier, int divisor, int minWidth);
    static int GetDisplayHeightRatio(const wxWindow* window, int multiplier, int divisor, int minHeight);
    static int GetDisplayClass(const wxWindow* window);
    static wxRect GetPopupRect(const wxWindow* window, int width, int height);
    // The arithmetic of the operations above, on a known client area and
    // window rectangle (screen coordinates).
    static wxSize GetDisplaySizeRatio(const wxRect& area, int multiplier, int divisor, int minWidth,
                                      int minHeight);
    static int GetDisplayClass(int clientWidth);
    static wxRect GetPopupRect(const wxRect& window, const wxRect& area, int width, int height);

    // ---------------------------------------------------------------- Line reading

    // One line: up to LF, CR LF or CR (consumed, not returned), or to the
    // end of the stream.
    static wxString ReadLine(wxTextInputStream& stream);
    // The same into `line`; true when a line end ended it, false when the
    // end of the stream did.
    static bool ReadLineInto(wxTextInputStream& stream, wxString& line);

    // ---------------------------------------------------------------- Text cipher (AES-GCM, authenticated)

    // The text's local 8-bit bytes enciphered under the 16-byte key, as
    // base64 text; DecryptText gives the text back, or an empty text
    // (reported) when the input was not made with that key.
    static wxString EncryptText(const wxString& text, const unsigned char (&key)[16]);
    static wxString DecryptText(const wxString& text, const unsigned char (&key)[16]);
    // Secrets (stored passwords): the text's UTF-8 bytes under AES-256-GCM,
    // nothing lost. DecryptSecret is false (reported) for a text not made
    // with that key.
    static wxString EncryptSecret(const wxString& text, const unsigned char (&key)[32]);
    static bool DecryptSecret(const wxString& text, const unsigned char (&key)[32], wxString& secret);

    // ---------------------------------------------------------------- Keyed digests and random texts

    // HMAC-SHA256 of the UTF-8 bytes of `data` under the UTF-8 bytes of
    // `key`, lower-case hex.
    static wxString GetHmacSHA256(const wxString& key, const wxString& data);
    // Whether `mac` is that digest, compared in constant time.
    static bool CheckHmacSHA256(const wxString& key, const wxString& data, const wxString& mac);
    // The same over bytes taken as they are (no conversion).
    static std::string GetHmacSHA256Bytes(std::string_view key, std::string_view data);
    static bool CheckHmacSHA256Bytes(std::string_view key, std::string_view data, std::string_view mac);
    // `count` bytes of the system's random generator as lower-case hex;
    // empty (reported) when the generator fails.
    static wxString GetRandomHex(size_t count);

    // ---------------------------------------------------------------- Digests
    // Of the text's local 8-bit bytes, in lower-case hex.

    static wxString GetMD5(const wxString& text);
    static wxString GetSHA1(const wxString& text);
    static wxString GetSHA256(const wxString& text);
    static wxString GetSHA512(const wxString& text);

    // ---- Protected secrets (access and administrator codes) ----
    // A stored secret is a salted slow hash, never the secret itself:
    // "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".

    static constexpr int SECRET_ITERATIONS = 200000;
    // A new hash of the secret with a fresh random salt; empty on failure.
    static wxString MakeSecretHash(const wxString& secret, int iterations = SECRET_ITERATIONS);
    // Whether the secret matches the stored hash (compared in constant time);
    // false for anything that is not such a hash.
    static bool CheckSecretHash(const wxString& secret, const wxString& stored);
    // Whether the text carries the hash's scheme prefix.
    static bool IsSecretHash(const wxString& stored);
    // Equality of two texts whose time does not depend on where they differ.
    static bool EqualConstantTime(const wxString& first, const wxString& second);

private:
    // Counts and reports one failed check.
    static void Failed();

    static std::atomic<long> s_count;
    static std::atomic<int> s_lastId;
};
