// The application's INI file: the workstation's memory of window sizes and
// positions, pane sizes, grid layouts, timing-pane options and similar user
// choices. Typed accessors take a group path and a key; rectangles are kept
// as "x;y;width;height".
#pragma once

#include <wx/fileconf.h>
#include <wx/gdicmn.h>

class advConfig : public wxFileConfig
{
public:
    // Reads the INI file (a local file only, no global one). Its bytes are
    // taken as UTF-8 when they are valid UTF-8 (with or without a byte order
    // mark), else as Windows-1252. A missing file is an empty configuration;
    // a missing, unreadable or malformed file is reported by one warning
    // line and gives the defaults for everything it could not hold. An
    // unreadable existing file is never written over. A relative name
    // resolves against the working folder (the program's data folder).
    explicit advConfig(const wxString& localFilename, long style = wxCONFIG_USE_LOCAL_FILE);
    // Writes the file when something changed.
    ~advConfig() override;

    // The process-wide configuration when it is an advConfig, else null
    // (no default configuration is created here).
    static advConfig* Get();

    // Writes the file when something changed since it was read or last
    // written: UTF-8, replaced atomically (a crash while writing leaves the
    // previous file). The window library's own writing removes the old file
    // before putting the new one in place, and is not used.
    bool Flush(bool currentOnly = false) override;

    // ---------------------------------------------------------------- Values under a group path
    // The path becomes the current group and stays so afterwards.
    bool ReadBool(const wxString& path, const wxString& key, bool defaultValue);
    int ReadInt(const wxString& path, const wxString& key, int defaultValue);
    wxString ReadString(const wxString& path, const wxString& key, const wxString& defaultValue);
    bool WriteBool(const wxString& path, const wxString& key, bool value);
    bool WriteInt(const wxString& path, const wxString& key, int value);
    bool WriteString(const wxString& path, const wxString& key, const wxString& value);

    // ---------------------------------------------------------------- Values in the current group
    using wxFileConfig::ReadBool;
    // The stored integer; the default when absent, not a number or out of range.
    int ReadInt(const wxString& key, int defaultValue) const;

    // The rectangle stored under the key: four integers separated by ';'
    // (blanks around them allowed). All zeros when missing or malformed.
    wxRect ReadRect(const wxString& key) const;
    // Fills the four values; false, leaving them untouched, when the key is
    // missing or its text does not hold exactly four parts.
    bool ReadRect(const wxString& key, int& x, int& y, int& width, int& height) const;
    // Stores "x;y;width;height".
    bool WriteRect(const wxString& key, const wxRect& rect);
    bool WriteRect(const wxString& key, int x, int y, int width, int height);

protected:
    // Every change passes here, so that Flush knows whether to write.
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) override;

public:
    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;
    bool DeleteEntry(const wxString& key, bool deleteGroupIfEmpty = true) override;
    bool DeleteGroup(const wxString& key) override;

private:
    struct LoadCapture;
    advConfig(const wxString& localFilename, long style, LoadCapture* capture);

    bool Changed(bool done)
    {
        m_changed = m_changed || done;
        return done;
    }

    wxString m_path; // empty when the file must not be written
    bool m_changed = false;
};
