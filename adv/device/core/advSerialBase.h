// A serial port as device scripts and the serial dialog see it: the line
// settings, reads and writes, the ring that collects what arrived, and the
// events that tell the owner that the port opened, that bytes arrived, that
// something failed, or (pulse mode) that a modem control line changed.
//
// Events: advEVT_SERIAL and advEVT_SERIAL_PULSE, thread events (an integer,
// a text and an extra value; scripts read them as command events) with the
// port's identifier as id and the port as payload:
//   SERIAL 0: bytes have arrived (at most one outstanding, see ReStartEvent);
//   SERIAL 1: the port is open, the text "SERIAL COM<n> <speed> OK ...";
//   SERIAL 2: a failure, the text its message, a line feed and the system's
//             description of the error;
//   SERIAL_PULSE: the line bits (advSerialLines) as the integer, the time of
//             day of the change in milliseconds as the extra value.
// The reader thread never touches the owner: it queues on one relay of the
// program, which hands each event to the owner on the main thread while the
// port and its owner live. An owner that is gone gets nothing, and nothing
// queued before Close arrives after it; a handler may close or delete the
// port it is told about.
#pragma once

#include <atomic>
#include <memory>

#include <wx/event.h>
#include <wx/weakref.h>

class advCircularBuffer;

wxDECLARE_EVENT(advEVT_SERIAL, wxThreadEvent);
wxDECLARE_EVENT(advEVT_SERIAL_PULSE, wxThreadEvent);

class advSerialBase
{
public:
    // The owner (null: no event is sent) must be used from the main thread.
    explicit advSerialBase(wxEvtHandler* owner);
    advSerialBase(const advSerialBase&) = delete;
    advSerialBase& operator=(const advSerialBase&) = delete;
    virtual ~advSerialBase();

    virtual void Close() = 0;
    virtual bool IsOpened() const = 0;
    // Appends "COM" and the number of every port of the system.
    virtual bool List(wxArrayString& names) = 0;
    // Queues SERIAL 2 with the message and the description of the last
    // error, when there is one; returns the message.
    virtual wxString Error(const wxString& message) = 0;
    virtual int ReadBuffer(void* buffer, int size) = 0;
    virtual int WriteBuffer(const void* bytes, int count) = 0;
    virtual int WriteString(const wxString& text, bool utf8) = 0;
    virtual bool FlushPort() = 0;
    virtual bool ReadToCircularBuffer() = 0;
    // Starts pulse mode.
    virtual bool SetEventMask() = 0;
    // Ends pulse mode.
    virtual bool RestorePriorityClass() = 0;
    virtual int ThreadProc() = 0;

    // Replaces the ring (owned; the previous one is deleted).
    void SetCircularBuffer(advCircularBuffer* buffer);
    advCircularBuffer* GetCircularBuffer() const { return m_buffer.get(); }
    int GetId() const { return m_id; }
    // The owner while it lives (main thread).
    wxEvtHandler* GetOwner() const { return m_owner.get(); }

protected:
    // Any thread: queues a SERIAL or SERIAL_PULSE event for the owner.
    void QueueEvent(wxEventType type, int value, const wxString& text = wxString(), long extra = 0);
    // Main thread: the events queued so far are dropped (the port closed).
    void DropQueuedEvents() { ++m_generation; }

    std::unique_ptr<advCircularBuffer> m_buffer;

private:
    friend class advSerialRelay;

    const bool m_hasOwner;
    wxWeakRef<wxEvtHandler> m_owner;
    const int m_id;
    // Events carry it: those of an earlier generation are dropped.
    std::atomic<unsigned> m_generation{0};
};
