// The one-shot TCP sender: one text sent to a peer on a thread of its own
// (the main thread never waits for the network), the peer's reply optionally
// read and handed to an event handler as an event.
#pragma once

#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

// Queued on the destination, on the main thread: id the creator's event id,
// integer the bytes written (the text and its zero byte), text the reply
// (each byte one 8-bit character; empty when none was read). A thread event:
// the network layer has no window library (script hosts hand it on to
// scripts as a command event).
wxDECLARE_EVENT(advEVT_TCP_REPLY, wxThreadEvent);

// A detached thread that frees itself once its send is done. The text goes
// as a socket message (UTF-8 and one zero byte). Failures (no connection,
// a short write, no reply in time) end it without any event.
class tcpThread : public wxThread
{
public:
    // Built on the main thread; the creator then calls Run(). The
    // destination may go away meanwhile: the event is then dropped.
    tcpThread(wxEvtHandler* destination, int eventId, const wxString& hostName, unsigned short port,
              const wxString& text, bool readReply, bool postWithoutReply);

    // How long the connection, each write and the reply are waited for
    // (1000 ms; tests lower it).
    static long GetWaitMs();
    static void SetWaitMs(long milliseconds);

    // The destination, read on the main thread only.
    struct Target;

protected:
    ExitCode Entry() override;

private:
    std::shared_ptr<Target> m_target;
    int m_eventId;
    std::string m_host;
    unsigned short m_port;
    std::string m_bytes; // the message as sent
    bool m_readReply;
    bool m_postWithoutReply;
    bool m_hasDestination;
};
