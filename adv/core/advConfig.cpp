#include "advConfig.h"

#include <climits>
#include <cstring>
#include <memory>
#include <set>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "advAppServices.h"
#include "advAtomicFile.h"
#include "advMessage.h"
#include "advCharset.h"
#include "advString.h"
#include "advTools.h"

namespace
{
// A name as the window library's reader takes it: a backslash keeps the
// next character.
wxString UnescapedName(const wxString& text)
{
    wxString name;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        if (*it == '\\' && ++it == text.end())
            break;
        name += *it;
    }
    return name;
}

// The first `c` of the line from `from` that no backslash escapes.
size_t FindUnescaped(const wxString& line, size_t from, wxUniChar c)
{
    for (size_t i = from; i < line.length(); ++i)
    {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == c)
            return i;
    }
    return wxString::npos;
}

// What the window library's reader would stop on with an assertion, taken
// out as bad input with a warning line (kept by the reading's log capture):
// a zero character (it would cut the line, and merge the next one into it,
// on the next save), a key line without a key ("=v") and a group written a
// second time (in any case), which goes with its keys. Line ends stay as they were.
wxString WithoutBadLines(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    // The reader finds a group whatever the case of its name.
    const auto caseless = [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; };
    std::set<wxString, decltype(caseless)> groups(caseless);
    bool skipping = false; // inside a group met before
    size_t number = 0;
    for (size_t start = 0; start < text.length();)
    {
        size_t end = text.find_first_of(wxS("\r\n"), start);
        if (end == wxString::npos)
            end = text.length();
        size_t next = end;
        if (next < text.length())
            next += text[end] == '\r' && end + 1 < text.length() && text[end + 1] == '\n' ? 2 : 1;
        ++number;
        wxString line = text.Mid(start, end - start);
        const wxString ending = text.Mid(end, next - end);
        start = next;

        if (line.find(wxUniChar(0)) != wxString::npos)
        {
            wxLogWarning(L"ligne %zu : caractère nul retiré", number);
            line.Replace(wxString(wxUniChar(0)), wxString());
        }
        size_t first = 0;
        while (first < line.length() && wxIsspace(static_cast<wxChar>(line[first].GetValue())))
            ++first;
        const wxUniChar lead = first < line.length() ? line[first] : wxUniChar(0);
        if (lead == '[')
        {
            const size_t close = FindUnescaped(line, first + 1, ']');
            if (close != wxString::npos) // else the reader reports the line and skips it
            {
                wxArrayString parts;
                wxSplitPath(parts, "/" + UnescapedName(line.Mid(first + 1, close - first - 1)));
                const wxString path = "/" + advString::Join(parts, "/");
                skipping = path != "/" && !groups.insert(path).second;
                if (skipping)
                    wxLogWarning(L"ligne %zu : groupe [%s] déjà lu, ignoré avec ses clés", number, path.Mid(1));
            }
        }
        else if (lead != 0 && lead != ';' && lead != '#' && !skipping)
        {
            const size_t equal = FindUnescaped(line, first, '=');
            if (equal != wxString::npos && UnescapedName(line.Mid(first, equal - first).Trim(true)).empty())
            {
                wxLogWarning(L"ligne %zu : clé vide, ignorée", number);
                continue;
            }
        }
        if (!skipping)
            out << line << ending;
    }
    return out;
}

// How the INI file's bytes become text: valid UTF-8 (a byte order mark is
// skipped) is read as such, anything else as Windows-1252, the program's
// 8-bit set, which accepts every byte, so reading never fails. Text is
// written as UTF-8.
class IniTextConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const override
    {
        // A zero-terminated source keeps its terminator in the result.
        const bool terminated = srcLen == wxNO_LEN;
        if (terminated)
            srcLen = std::strlen(src);
        if (srcLen >= 3 && std::memcmp(src, "\xEF\xBB\xBF", 3) == 0)
        {
            src += 3;
            srcLen -= 3;
        }
        const wxString text = WithoutBadLines(advCharset::IsUTF8(src, srcLen) ? advCharset::FromUTF8(src, srcLen)
                                                                               : advCharset::FromCP1252(src, srcLen));
        const size_t length = text.length() + (terminated ? 1 : 0);
        if (dst)
        {
            if (dstLen < length)
                return wxCONV_FAILED;
            size_t i = 0;
            for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
                dst[i++] = static_cast<wchar_t>((*it).GetValue());
            if (terminated)
                dst[i] = 0;
        }
        return length;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const override
    {
        return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
    }

    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new IniTextConv; }
};

const IniTextConv& TextConv()
{
    static const IniTextConv conv;
    return conv;
}

wxString AbsolutePath(const wxString& name)
{
    if (name.empty())
        return name;
    wxFileName file(name);
    file.MakeAbsolute(); // against the working folder, the program's data folder
    return file.GetFullPath();
}

// An optional sign and the leading decimal digits; 0 when there are none.
// Values beyond int are held at its limits.
int LeadingDigits(const wxString& text)
{
    wxString::const_iterator it = text.begin();
    bool negative = false;
    if (it != text.end() && (*it == '-' || *it == '+'))
    {
        negative = *it == '-';
        ++it;
    }
    long long value = 0;
    for (; it != text.end() && *it >= '0' && *it <= '9'; ++it)
    {
        value = value * 10 + ((*it).GetValue() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}
} // namespace

// Holds what the window library's parser says while the file is read, so
// that a malformed file comes out as one warning line instead of one error
// per bad line.
struct advConfig::LoadCapture : wxLog
{
    wxLog* previous = nullptr;
    size_t count = 0;
    wxString first;

    static LoadCapture* Start()
    {
        auto* capture = new LoadCapture;
        capture->previous = wxLog::SetActiveTarget(capture);
        return capture;
    }
    void Stop() { wxLog::SetActiveTarget(previous); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level > wxLOG_Warning)
            return;
        if (count++ == 0)
            first = msg;
    }
};

advConfig::advConfig(const wxString& localFilename, long style)
    : advConfig(AbsolutePath(localFilename), style, LoadCapture::Start())
{
}

advConfig::advConfig(const wxString& localFilename, long style, LoadCapture* capture)
    : wxFileConfig(wxEmptyString, wxEmptyString, localFilename, wxEmptyString,
                   (style | wxCONFIG_USE_LOCAL_FILE) & ~wxCONFIG_USE_GLOBAL_FILE, TextConv()),
      m_path(localFilename)
{
    const std::unique_ptr<LoadCapture> log(capture);
    log->Stop();
    // The destructor writes through Flush; the base class must not write
    // again its own way afterwards.
    DisableAutoSave();

    if (!advTools::Assert(!m_path.empty()))
        return; // no file named: nothing to read or write
    if (!wxFileName::FileExists(m_path))
        advAppServices::ReportLine(
            wxString::Format(L"advConfig::advConfig : fichier %s absent, valeurs par défaut", m_path),
            advMESSAGE_WARNING);
    else if (!wxFile::Access(m_path, wxFile::read))
    {
        advAppServices::ReportLine(
            wxString::Format(L"advConfig::advConfig : fichier %s illisible, valeurs par défaut ; il ne sera pas modifié",
                             m_path),
            advMESSAGE_WARNING);
        m_path.clear();
    }
    else if (log->count > 0)
        advAppServices::ReportLine(wxString::Format(L"advConfig::advConfig : fichier %s mal formé, valeurs par "
                                                    L"défaut pour ce qui n'a pu être lu (%s)",
                                                    m_path, log->first),
                                   advMESSAGE_WARNING);
}

advConfig::~advConfig()
{
    Flush();
}

advConfig* advConfig::Get()
{
    return dynamic_cast<advConfig*>(wxConfigBase::Get(false));
}

bool advConfig::Flush(bool)
{
    if (!m_changed)
        return true;
    if (m_path.empty())
        return false; // the file could not be read: writing would lose it
    wxString error;
    if (!advAtomicFile::Write(
            m_path, [this](wxOutputStream& out) { return Save(out, TextConv()); }, &error))
    {
        advAppServices::ReportLine(error, advMESSAGE_ERROR);
        return false;
    }
    m_changed = false;
    return true;
}

// ---------------------------------------------------------------- Values under a group path

bool advConfig::ReadBool(const wxString& path, const wxString& key, bool defaultValue)
{
    SetPath(path);
    return ReadBool(key, defaultValue);
}

int advConfig::ReadInt(const wxString& path, const wxString& key, int defaultValue)
{
    SetPath(path);
    return ReadInt(key, defaultValue);
}

wxString advConfig::ReadString(const wxString& path, const wxString& key, const wxString& defaultValue)
{
    SetPath(path);
    return Read(key, defaultValue);
}

bool advConfig::WriteBool(const wxString& path, const wxString& key, bool value)
{
    SetPath(path);
    return Write(key, value);
}

bool advConfig::WriteInt(const wxString& path, const wxString& key, int value)
{
    SetPath(path);
    return Write(key, static_cast<long>(value));
}

bool advConfig::WriteString(const wxString& path, const wxString& key, const wxString& value)
{
    SetPath(path);
    return Write(key, value);
}

// ---------------------------------------------------------------- Values in the current group

int advConfig::ReadInt(const wxString& key, int defaultValue) const
{
    long value = 0;
    if (!Read(key, &value) || value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

wxRect advConfig::ReadRect(const wxString& key) const
{
    wxRect rect(0, 0, 0, 0);
    ReadRect(key, rect.x, rect.y, rect.width, rect.height);
    return rect;
}

bool advConfig::ReadRect(const wxString& key, int& x, int& y, int& width, int& height) const
{
    wxArrayString parts;
    advString::Split(parts, Read(key, wxEmptyString), ';', advString::TRIM_BOTH);
    if (parts.size() != 4)
        return false;
    x = LeadingDigits(parts[0]);
    y = LeadingDigits(parts[1]);
    width = LeadingDigits(parts[2]);
    height = LeadingDigits(parts[3]);
    return true;
}

bool advConfig::WriteRect(const wxString& key, const wxRect& rect)
{
    return WriteRect(key, rect.x, rect.y, rect.width, rect.height);
}

bool advConfig::WriteRect(const wxString& key, int x, int y, int width, int height)
{
    return Write(key, wxString::Format("%-d;%-d;%-d;%-d", x, y, width, height));
}

// ---------------------------------------------------------------- Change tracking

bool advConfig::DoWriteString(const wxString& key, const wxString& value)
{
    return Changed(wxFileConfig::DoWriteString(key, value));
}

bool advConfig::DoWriteLong(const wxString& key, long value)
{
    return Changed(wxFileConfig::DoWriteLong(key, value));
}

bool advConfig::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf)
{
    return Changed(wxFileConfig::DoWriteBinary(key, buf));
}

bool advConfig::RenameEntry(const wxString& oldName, const wxString& newName)
{
    return Changed(wxFileConfig::RenameEntry(oldName, newName));
}

bool advConfig::RenameGroup(const wxString& oldName, const wxString& newName)
{
    return Changed(wxFileConfig::RenameGroup(oldName, newName));
}

bool advConfig::DeleteEntry(const wxString& key, bool deleteGroupIfEmpty)
{
    return Changed(wxFileConfig::DeleteEntry(key, deleteGroupIfEmpty));
}

bool advConfig::DeleteGroup(const wxString& key)
{
    return Changed(wxFileConfig::DeleteGroup(key));
}
