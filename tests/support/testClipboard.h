// The clipboard of window tests. X keeps one clipboard per display, and the
// shards of the window tests run at once on one display: a case that fills
// or reads the clipboard holds a ClipboardLease, a lock on a file named after
// the display, so that no case of another process writes the clipboard in
// between. The lease ends with the clipboard empty, whoever filled it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

class ClipboardLease
{
public:
    ClipboardLease()
    {
        std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        for (char& c : display)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("rt-clipboard" + display + ".lock");
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // Released by the system if the process dies holding it.
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~ClipboardLease()
    {
        Empty();
        if (m_fd >= 0)
            close(m_fd);
    }
    ClipboardLease(const ClipboardLease&) = delete;
    ClipboardLease& operator=(const ClipboardLease&) = delete;

    // Takes the clipboard, then lets it go empty: a text another process
    // left there goes too.
    static void Empty()
    {
        wxClipboardLocker lock;
        if (!lock)
            return;
        wxTheClipboard->SetData(new wxTextDataObject(" "));
        wxTheClipboard->Clear();
    }

    static void Fill(const wxString& text)
    {
        wxClipboardLocker lock;
        wxTheClipboard->SetData(new wxTextDataObject(text));
    }

private:
    int m_fd = -1;
};
