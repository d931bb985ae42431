// A message sink that writes each line to a text file, after a prefix naming
// its type ("[info]", "[success]", "[warning]", "[error]"; none for a plain
// line). It keeps no lines, has no progression and cannot be cancelled.
#pragma once

#include <memory>

#include <wx/fontenc.h>

#include "advMessage.h"

class wxFileOutputStream;
class wxTextOutputStream;

class advFileMessage : public advMessage
{
public:
    // Replaces the file's contents. A file that does not open raises an
    // assertion and leaves a sink that ignores every line.
    advFileMessage(const wxString& fileName, wxFontEncoding encoding);
    advFileMessage(const advFileMessage&) = delete;
    advFileMessage& operator=(const advFileMessage&) = delete;
    ~advFileMessage() override;

    bool IsOpened() const { return m_text != nullptr; }

    void AddLine(const wxString& text, int type) override;
    // Every element as a plain line.
    void AddLines(const wxArrayString& lines) override;
    wxString GetProgression() const override { return wxString(); }
    void SetProgression(const wxString&) override {}
    void Clear() override {}
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return true; }
    // Always false: a file keeps no lines.
    bool GetLastLine(wxString& text, int& type) const;

    static wxString Prefix(int type);

private:
    std::unique_ptr<wxFileOutputStream> m_file;
    std::unique_ptr<wxTextOutputStream> m_text;
};
