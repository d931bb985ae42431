/*
 * Carries lines, progression texts and show requests to a message sink, for callers that may have
 * no sink or may run on a worker thread. The Safe wrappers do nothing or give a neutral answer on
 * a null sink, while Report falls back on the window library's log. The Post and Forward functions
 * pack their arguments into an advMessageEvent and queue it on an event handler, which receives it
 * later from its pending events; Forward does so only off the main thread. CopyStream copies block
 * by block and shows the running total through the object's own SetProgression.
 */
#include "advMessage.h"

#include <vector>

#include <wx/log.h>
#include <wx/stream.h>
#include <wx/thread.h>

#include "advString.h"
#include "advTools.h"

wxDEFINE_EVENT(advEVT_MESSAGE_LINE, advMessageEvent);
wxDEFINE_EVENT(advEVT_MESSAGE_PROGRESSION, advMessageEvent);
wxDEFINE_EVENT(advEVT_MESSAGE_SHOW, advMessageEvent);

namespace
{
void Queue(wxEvtHandler* handler, wxEventType type, int id, void* window, const wxString& text, int value)
{
    // Must be on the heap: QueueEvent takes ownership and the event is deleted once processed, so
    // it must not be touched after that call.
    auto* event = new advMessageEvent(type, id);
    event->SetString(text);
    event->SetInt(value);
    event->SetClientData(window);
    handler->QueueEvent(event);
}
} // namespace

advMessageEvent::advMessageEvent(wxEventType type, int id) : wxEvent(id, type)
{
    // A plain wxEvent stays with the handler that gets it; this level lets an unhandled event
    // climb to the parent windows, as command events do.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

// Clone gives the copy its own text buffer, so that two events used on different threads share no
// string data. The client data pointer is copied as it is.
advMessageEvent::advMessageEvent(const advMessageEvent& other)
    : wxEvent(other), m_text(other.m_text.Clone()), m_value(other.m_value), m_clientData(other.m_clientData)
{
}

// ---------------------------------------------------------------- Null-safe wrappers

void advMessage::SafeAddLine(advMessage* sink, const wxString& text, int type)
{
    if (sink)
        sink->AddLine(text, type);
}

void advMessage::SafeAddLines(advMessage* sink, const wxArrayString& lines)
{
    if (sink)
        sink->AddLines(lines);
}

void advMessage::SafeAddLineInfo(advMessage* sink, const wxString& text)
{
    if (sink)
        sink->AddLineInfo(text);
}

void advMessage::SafeAddLineSuccess(advMessage* sink, const wxString& text)
{
    if (sink)
        sink->AddLineSuccess(text);
}

void advMessage::SafeAddLineWarning(advMessage* sink, const wxString& text)
{
    if (sink)
        sink->AddLineWarning(text);
}

void advMessage::SafeAddLineError(advMessage* sink, const wxString& text)
{
    if (sink)
        sink->AddLineError(text);
}

void advMessage::Report(advMessage* sink, const wxString& text, int type)
{
    if (sink)
    {
        switch (type)
        {
        case advMESSAGE_INFO: sink->AddLineInfo(text); break;
        case advMESSAGE_SUCCESS: sink->AddLineSuccess(text); break;
        case advMESSAGE_WARNING: sink->AddLineWarning(text); break;
        case advMESSAGE_ERROR: sink->AddLineError(text); break;
        default: sink->AddLine(text, type); break;
        }
        return;
    }
    // The text goes through "%s" because a percent sign in it would otherwise be taken as a
    // format. Info, success and plain lines all come out as ordinary log messages.
    switch (type)
    {
    case advMESSAGE_ERROR: wxLogError("%s", text); break;
    case advMESSAGE_WARNING: wxLogWarning("%s", text); break;
    default: wxLogMessage("%s", text); break;
    }
}

wxString advMessage::SafeGetProgression(const advMessage* sink) { return sink ? sink->GetProgression() : wxString(); }

void advMessage::SafeSetProgression(advMessage* sink, const wxString& text)
{
    if (sink)
        sink->SetProgression(text);
}

void advMessage::SafeClear(advMessage* sink)
{
    if (sink)
        sink->Clear();
}

// Without a sink nobody can cancel, so the work counts as running.
bool advMessage::SafeIsRunning(const advMessage* sink) { return sink ? sink->IsRunning() : true; }

void advMessage::SafeShow(advMessage* sink, bool show)
{
    if (sink)
        sink->Show(show);
}

void advMessage::SafeCancel(advMessage* sink)
{
    if (sink)
        sink->SetCancelled(true);
}

// ---------------------------------------------------------------- Posting

void advMessage::PostLine(wxEvtHandler* handler, const wxString& text, int type)
{
    // Queues even from the main thread, so the line is not yet handled on return. The event has id
    // 0 and names the handler itself as its window.
    if (handler)
        Queue(handler, advEVT_MESSAGE_LINE, 0, handler, text, type);
}

void advMessage::PostLineInfo(wxEvtHandler* handler, const wxString& text) { PostLine(handler, text, advMESSAGE_INFO); }

void advMessage::PostLineSuccess(wxEvtHandler* handler, const wxString& text)
{
    PostLine(handler, text, advMESSAGE_SUCCESS);
}

void advMessage::PostLineWarning(wxEvtHandler* handler, const wxString& text)
{
    PostLine(handler, text, advMESSAGE_WARNING);
}

void advMessage::PostLineError(wxEvtHandler* handler, const wxString& text) { PostLine(handler, text, advMESSAGE_ERROR); }

// ---------------------------------------------------------------- Copy with progression

bool advMessage::CopyStream(wxInputStream& input, wxOutputStream& output, const wxString& prefix, size_t blockSize)
{
    if (!advTools::Assert(blockSize > 0))
        return false;
    std::vector<char> buffer(blockSize + 1);
    unsigned long total = 0;
    bool result = true;
    // Until the input has nothing more: a short read (a pipe, a socket) is
    // not the end of the stream.
    while (true)
    {
        input.Read(buffer.data(), blockSize);
        const size_t n = input.LastRead();
        if (n == 0)
            break;
        output.Write(buffer.data(), n);
        // A short write ends the copy with false; what was written before stays in the output.
        if (!advTools::Assert(output.LastWrite() == n))
        {
            result = false;
            break;
        }
        total += n;
        // Up to 1024 the total is shown in bytes, then in whole K rounded down: 1024 gives "1024
        // Octets", 1025 and 2047 both give "1K Octets".
        if (total <= 1024)
            SetProgression(prefix + "Lecture " + advString::FromLong(static_cast<long>(total)) + " Octets");
        else
            SetProgression(prefix + "Lecture " + advString::FromLong(static_cast<long>(total / 1024)) + "K Octets");
    }
    // A failed read also gives zero bytes and leaves the loop like a normal end; only the stream's
    // last error tells them apart.
    if (input.GetLastError() == wxSTREAM_READ_ERROR)
        result = false;
    return result;
}

// ---------------------------------------------------------------- Thread rule

bool advMessage::IsWorkerThread() { return !wxThread::IsMain(); }

// True means the line is queued and the caller has nothing left to do; false, on the main thread
// or without a handler, leaves the line to the caller.
bool advMessage::ForwardLine(wxEvtHandler* handler, int id, void* window, const wxString& text, int type)
{
    if (!handler || !IsWorkerThread())
        return false;
    Queue(handler, advEVT_MESSAGE_LINE, id, window, text, type);
    return true;
}

bool advMessage::ForwardLines(wxEvtHandler* handler, int id, void* window, const wxArrayString& lines)
{
    if (!handler || !IsWorkerThread())
        return false;
    // One event per line, queued in array order. An empty array queues nothing, yet still counts
    // as forwarded.
    for (const wxString& line : lines)
        Queue(handler, advEVT_MESSAGE_LINE, id, window, line, advMESSAGE_PLAIN);
    return true;
}

bool advMessage::ForwardProgression(wxEvtHandler* handler, int id, void* window, const wxString& text)
{
    if (!handler || !IsWorkerThread())
        return false;
    Queue(handler, advEVT_MESSAGE_PROGRESSION, id, window, text, 0);
    return true;
}

bool advMessage::ForwardShow(wxEvtHandler* handler, int id, void* window, bool show)
{
    if (!handler || !IsWorkerThread())
        return false;
    // The flag travels as the event's integer, 1 or 0, with an empty text.
    Queue(handler, advEVT_MESSAGE_SHOW, id, window, wxString(), show ? 1 : 0);
    return true;
}
