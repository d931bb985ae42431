// Message sinks: the interface through which every layer reports to the user
// while it works (typed lines, a progression text rewritten in place, a
// cancelled flag that long work polls), with null-safe wrappers, posting to
// an event handler, and the forwarding of worker-thread calls to the main
// thread that every window sink applies.
#pragma once

#include <cstddef>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

class wxInputStream;
class wxOutputStream;

// Line types. Any other value is shown like a plain line.
enum advMessageType
{
    advMESSAGE_PLAIN = 0,
    advMESSAGE_INFO = 1,
    advMESSAGE_SUCCESS = 2,
    advMESSAGE_WARNING = 3,
    advMESSAGE_ERROR = 4
};

// The event that carries a line, a progression text or a show request to the
// main thread. Like a command event it travels up the window chain when its
// target does not handle it. Text: GetString; line type or show flag
// (1 show, 0 hide): GetInt; target sink window: GetClientData.
class advMessageEvent : public wxEvent
{
public:
    explicit advMessageEvent(wxEventType type = wxEVT_NULL, int id = 0);
    advMessageEvent(const advMessageEvent& other);
    advMessageEvent& operator=(const advMessageEvent&) = delete;

    wxEvent* Clone() const override { return new advMessageEvent(*this); }

    const wxString& GetString() const { return m_text; }
    // Keeps a copy of its own, so that the event may cross threads.
    void SetString(const wxString& text) { m_text = text.Clone(); }
    int GetInt() const { return m_value; }
    void SetInt(int value) { m_value = value; }
    void* GetClientData() const { return m_clientData; }
    void SetClientData(void* data) { m_clientData = data; }

private:
    wxString m_text;
    int m_value = 0;
    void* m_clientData = nullptr;
};

// A line (string = text, integer = line type).
wxDECLARE_EVENT(advEVT_MESSAGE_LINE, advMessageEvent);
// A new progression text (string).
wxDECLARE_EVENT(advEVT_MESSAGE_PROGRESSION, advMessageEvent);
// Show (integer 1) or hide (integer 0) the sink.
wxDECLARE_EVENT(advEVT_MESSAGE_SHOW, advMessageEvent);

class advMessage
{
public:
    advMessage() = default;
    advMessage(const advMessage&) = default;
    advMessage& operator=(const advMessage&) = default;
    virtual ~advMessage() = default;

    // ---------------------------------------------------------------- The interface, in slot order

    virtual void AddLine(const wxString& text, int type) = 0;
    // Every element as a plain line.
    virtual void AddLines(const wxArrayString& lines) = 0;
    virtual void AddLineInfo(const wxString& text) { AddLine(text, advMESSAGE_INFO); }
    virtual void AddLineSuccess(const wxString& text) { AddLine(text, advMESSAGE_SUCCESS); }
    virtual void AddLineWarning(const wxString& text) { AddLine(text, advMESSAGE_WARNING); }
    virtual void AddLineError(const wxString& text) { AddLine(text, advMESSAGE_ERROR); }
    // The text of the last line.
    virtual wxString GetProgression() const = 0;
    // Rewrites the text of the last line.
    virtual void SetProgression(const wxString& text) = 0;
    // Removes every line and clears the cancelled flag.
    virtual void Clear() = 0;
    virtual void SetCancelled(bool cancelled) = 0;
    // True while the cancelled flag is clear; worker loops poll it.
    virtual bool IsRunning() const = 0;
    // Shows or hides the sink. Returns bool so that a window sink's one
    // override serves both this and the window's own Show.
    virtual bool Show(bool show)
    {
        (void)show;
        return false;
    }
    virtual bool IsReserved() const { return false; }
    virtual void SetReserved(int value) { (void)value; }

    // ---------------------------------------------------------------- Null-safe wrappers
    // Without a sink nothing happens.

    static void SafeAddLine(advMessage* sink, const wxString& text, int type);
    static void SafeAddLines(advMessage* sink, const wxArrayString& lines);
    static void SafeAddLineInfo(advMessage* sink, const wxString& text);
    static void SafeAddLineSuccess(advMessage* sink, const wxString& text);
    static void SafeAddLineWarning(advMessage* sink, const wxString& text);
    static void SafeAddLineError(advMessage* sink, const wxString& text);
    // Empty without a sink.
    static wxString SafeGetProgression(const advMessage* sink);
    static void SafeSetProgression(advMessage* sink, const wxString& text);
    static void SafeClear(advMessage* sink);
    // True without a sink: work that nobody can cancel runs to its end.
    static bool SafeIsRunning(const advMessage* sink);
    static void SafeShow(advMessage* sink, bool show);
    static void SafeCancel(advMessage* sink);

    // ---------------------------------------------------------------- Reporting a runtime failure

    // A line on the caller's sink, through the typed operation of its type;
    // without a sink, the same text to the log (an error, a warning, or a
    // plain message for the other types). Unlike the wrappers above, the
    // text is never lost.
    static void Report(advMessage* sink, const wxString& text, int type = advMESSAGE_ERROR);

    // ---------------------------------------------------------------- Posting a line without a sink (from any thread)

    // Queues an advEVT_MESSAGE_LINE event (identifier 0, client data = the
    // handler) on the handler; nothing with a null handler.
    static void PostLine(wxEvtHandler* handler, const wxString& text, int type);
    static void PostLineInfo(wxEvtHandler* handler, const wxString& text);
    static void PostLineSuccess(wxEvtHandler* handler, const wxString& text);
    static void PostLineWarning(wxEvtHandler* handler, const wxString& text);
    static void PostLineError(wxEvtHandler* handler, const wxString& text);

    // Copies the input to the output in blocks, showing the running total
    // as the progression ("Lecture n Octets", then "Lecture n K Octets").
    // False when a block could not be written whole or the input failed.
    bool CopyStream(wxInputStream& input, wxOutputStream& output, const wxString& prefix, size_t blockSize);

    // True on a thread other than the main one (once the main one is known).
    static bool IsWorkerThread();

protected:
    // The thread rule of window sinks. Called first by AddLine, AddLines,
    // SetProgression and Show: on a worker thread, queue the matching
    // event(s) on `handler` (the sink window's event handler) with the
    // window's identifier and the window as client data, and return true;
    // on the main thread return false so that the sink acts at once.
    static bool ForwardLine(wxEvtHandler* handler, int id, void* window, const wxString& text, int type);
    static bool ForwardLines(wxEvtHandler* handler, int id, void* window, const wxArrayString& lines);
    static bool ForwardProgression(wxEvtHandler* handler, int id, void* window, const wxString& text);
    static bool ForwardShow(wxEvtHandler* handler, int id, void* window, bool show);
};
