#include "advConfig.h"

#include <climits>
#include <cstring>
#include <memory>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "advAtomicFile.h"
#include "advCharset.h"
#include "advString.h"
#include "advTools.h"

namespace
{
// How the INI file's bytes become text: valid UTF-8 (a byte order mark is
// skipped) is read as such, anything else as Windows-1252, the program's
// 8-bit set, which accepts every byte, so reading never fails. Text is
// written as UTF-8.
class IniTextConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1; // the terminating NUL is converted too
        if (srcLen >= 3 && std::memcmp(src, "\xEF\xBB\xBF", 3) == 0)
        {
            src += 3;
            srcLen -= 3;
        }
        if (wxConvUTF8.ToWChar(nullptr, 0, src, srcLen) != wxCONV_FAILED)
            return wxConvUTF8.ToWChar(dst, dstLen, src, srcLen);
        const wxString text = advCharset::FromCP1252(src, srcLen); // one character per byte
        if (dst)
        {
            if (dstLen < srcLen)
                return wxCONV_FAILED;
            size_t i = 0;
            for (wxString::const_iterator it = text.begin(); it != text.end() && i < srcLen; ++it)
                dst[i++] = static_cast<wchar_t>((*it).GetValue());
        }
        return srcLen;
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
int LeadingInt(const wxString& text)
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
        wxLogWarning(L"advConfig::advConfig : fichier %s absent, valeurs par défaut", m_path);
    else if (!wxFile::Access(m_path, wxFile::read))
    {
        wxLogWarning(L"advConfig::advConfig : fichier %s illisible, valeurs par défaut ; il ne sera pas modifié",
                     m_path);
        m_path.clear();
    }
    else if (log->count > 0)
        wxLogWarning(L"advConfig::advConfig : fichier %s mal formé, valeurs par défaut pour ce qui n'a pu être lu "
                     L"(%s)",
                     m_path, log->first);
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
        wxLogError("%s", error);
        return false;
    }
    m_changed = false;
    return true;
}

// ---- Values under a group path ----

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

// ---- Values in the current group ----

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
    x = LeadingInt(parts[0]);
    y = LeadingInt(parts[1]);
    width = LeadingInt(parts[2]);
    height = LeadingInt(parts[3]);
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

// ---- Change tracking ----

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
