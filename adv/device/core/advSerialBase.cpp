#include "advSerialBase.h"

#include <cstdint>

#include "advCircularBuffer.h"
#include "advHandleTokens.h"
#include "advTools.h"

wxDEFINE_EVENT(advEVT_SERIAL, wxThreadEvent);
wxDEFINE_EVENT(advEVT_SERIAL_PULSE, wxThreadEvent);

namespace
{
// An event of a port: the handlers see a thread event; the relay also
// finds which port sent it and whether that port still lives.
class SerialEvent : public wxThreadEvent
{
public:
    SerialEvent(wxEventType type, int id, advSerialBase* port, uint64_t token, unsigned generation)
        : wxThreadEvent(type, id), port(port), token(token), generation(generation)
    {
    }
    wxEvent* Clone() const override { return new SerialEvent(*this); }

    advSerialBase* port;
    uint64_t token;
    unsigned generation;
};
} // namespace

// The one relay of the program: it lives to the end, so that a port deleted
// while one of its events is handled leaves nothing behind that runs.
class advSerialRelay : public wxEvtHandler
{
public:
    advSerialRelay()
    {
        Bind(advEVT_SERIAL, &advSerialRelay::Forward, this);
        Bind(advEVT_SERIAL_PULSE, &advSerialRelay::Forward, this);
    }
    static advSerialRelay& Get()
    {
        static auto* relay = new advSerialRelay;
        return *relay;
    }

private:
    void Forward(wxThreadEvent& event)
    {
        auto* serial = dynamic_cast<SerialEvent*>(&event);
        if (!serial || !advHandleTokens::IsCurrent(serial->port, serial->token) ||
            serial->port->m_generation.load() != serial->generation)
            return;
        if (wxEvtHandler* owner = serial->port->m_owner.get())
            owner->ProcessEvent(event);
    }
};

advSerialBase::advSerialBase(wxEvtHandler* owner)
    : m_hasOwner(owner != nullptr), m_owner(owner), m_id(advTools::ReserveIds(1))
{
    advSerialRelay::Get();
}

advSerialBase::~advSerialBase()
{
    advHandleTokens::Retire(this);
}

void advSerialBase::SetCircularBuffer(advCircularBuffer* buffer)
{
    if (buffer != m_buffer.get())
        m_buffer.reset(buffer);
}

void advSerialBase::QueueEvent(wxEventType type, int value, const wxString& text, long extra)
{
    if (!m_hasOwner)
        return;
    auto* event = new SerialEvent(type, m_id, this, advHandleTokens::Acquire(this), m_generation.load());
    event->SetInt(value);
    // A copy of its own: the text crosses threads.
    event->SetString(text.Clone());
    event->SetPayload(static_cast<void*>(this));
    event->SetExtraLong(extra);
    wxQueueEvent(&advSerialRelay::Get(), event);
}
