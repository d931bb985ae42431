#include "advFileMessage.h"

#include <wx/strconv.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include "advTools.h"

advFileMessage::advFileMessage(const wxString& fileName, wxFontEncoding encoding)
{
    auto file = std::make_unique<wxFileOutputStream>(fileName);
    if (!advTools::Assert(file->IsOk()))
        return;
    m_file = std::move(file);
    // Lines end with CR LF whatever the platform, as the files are read on
    // the timing workstations.
    m_text = std::make_unique<wxTextOutputStream>(*m_file, wxEOL_DOS, wxCSConv(encoding));
}

advFileMessage::~advFileMessage()
{
    // The text stream writes through the file stream: it goes first.
    m_text.reset();
    m_file.reset();
}

wxString advFileMessage::Prefix(int type)
{
    switch (type)
    {
    case advMESSAGE_INFO: return "[info]";
    case advMESSAGE_SUCCESS: return "[success]";
    case advMESSAGE_WARNING: return "[warning]";
    case advMESSAGE_ERROR: return "[error]";
    default: return wxString();
    }
}

void advFileMessage::AddLine(const wxString& text, int type)
{
    if (!m_text)
        return;
    m_text->WriteString(Prefix(type) + text + "\n");
}

void advFileMessage::AddLines(const wxArrayString& lines)
{
    for (const wxString& line : lines)
        AddLine(line, advMESSAGE_PLAIN);
}

bool advFileMessage::GetLastLine(wxString& text, int& type) const
{
    text.clear();
    type = 0;
    return false;
}
