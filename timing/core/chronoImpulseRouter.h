// The routing of timing impulses and the timing clock of one timing window.
//
// Every impulse of a timing device reaches the window as "<passage_add>".
// Only impulses that can be trusted count: the signature must be exactly
// that of a device of the window's bus (its script instance), or the record
// must have come from an authenticated workstation of the relay ("socket"
// true), which routes it as it came. Anything else (no signature, an unknown
// one) is dropped with one line and changes nothing, the clock included.
//
// A device impulse (the caller's record comes back unchanged: the fields the
// routing changes are put back once the impulse is handed on, so a pane
// reads the impulse and never writes it):
// 1. synchronises the clock when it is not synchronised and the impulse has a
//    time of day (0 and above; below 0 is no time): the offset is the device
//    time minus the PC time of day, the nearest one across midnight, and
//    "<offset_time>" goes out once;
// 2. loses its "bib" unless the device keeps bibs (bib="1");
// 3. follows the first row of the device's redirection table whose "Input" is
//    its timing point: the DNS status sends a DNS for the start pane, the DNF
//    status a DNF for the finish pane (the impulse keeps its point), any other
//    output becomes its point;
// 4. goes to the passage pane of its point; only when there is none, the
//    device's duplication table maps the point on, row after row, to a point
//    that has a pane. An impulse that meets no pane is dropped with one line.
//
// Main thread only; an impulse may arrive while another is being handed to a
// pane (a pane's notification reaching a device script that answers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "luaTable.h"

class advDevice;
class advMessage;
class advNotificationServer;
class chronoPassagePane;
class luaAppConsole;
class sqlTable;

// What the routing asks of the timing frame it works for.
class chronoImpulseTarget
{
public:
    virtual ~chronoImpulseTarget() = default;
    // The window's bus: its devices, and where "<offset_time>" is sent.
    virtual advNotificationServer* GetImpulseBus() = 0;
    // The passage pane of a timing point (floated ones included), null when none.
    virtual chronoPassagePane* FindPassagePane(int passage) = 0;
    // Where the lines of dropped impulses go (null: the application's).
    virtual advMessage* GetImpulseSink() = 0;
};

class chronoImpulseRouter
{
public:
    explicit chronoImpulseRouter(chronoImpulseTarget& target);
    chronoImpulseRouter(const chronoImpulseRouter&) = delete;
    chronoImpulseRouter& operator=(const chronoImpulseRouter&) = delete;

    // The "<passage_add>" handler. False (with an assertion) without payload
    // or for another key; otherwise true, the impulse taken or dropped.
    bool OnPassageAdd(const wxString& key, luaTable* payload, luaTable* reply);
    // "<offset_time_load>", answered in the payload: the offset (0 before the
    // first synchronisation) and the device clock now. False (asserted)
    // without payload or for another key.
    bool OnOffsetTimeLoad(const wxString& key, luaTable* payload, luaTable* reply);
    // "<offset_time_reset>": writes "reset" true into the payload (when there
    // is one) and lets the next impulse synchronise. A reset relayed from
    // another workstation is ignored (false); another key asserts (false).
    bool OnOffsetTimeReset(const wxString& key, luaTable* payload, luaTable* reply);

    // ---- The timing clock ----
    // Takes the offset from a device time when the clock is not synchronised
    // and the time is a time of day (0 and above), and sends "<offset_time>";
    // false (nothing changed) otherwise.
    bool SynchroniseClock(int32_t deviceTime);
    // The next device impulse synchronises again; the offset stays until then.
    void ResetClock() { m_synchronised = false; }
    bool IsClockSynchronised() const { return m_synchronised; }
    int32_t GetClockOffset() const { return m_offset; }
    // The device clock now: the PC time of day plus the offset, wrapped.
    int32_t GetDeviceTimeOfDay() const;

private:
    // A device as the routing knows it: its script's signature.
    struct Device
    {
        advDevice* device = nullptr;
        const luaAppConsole* host = nullptr;
        std::string signature;
        uint64_t tail = 0; // SignatureTail(signature)
    };
    class ImpulseFields;
    // The device whose signature is exactly the text, null when none.
    advDevice* FindDevice(std::string_view signature);
    // Makes the signatures of the devices of the list.
    void IndexDevices(const std::vector<advDevice*>& devices);
    // The last bytes of a signature in one word (0 when shorter), compared first.
    static uint64_t SignatureTail(std::string_view signature);
    // Routes the impulse of the device; `inPlace`: the caller's record,
    // whose changed fields are put back afterwards.
    bool RouteDevice(advDevice& device, luaTable& impulse, bool inPlace);
    // Hands the impulse to the pane of its point or, without one, along the
    // duplication table; false when no pane took delivery of it, else true
    // with the pane's answer in `result`.
    bool Deliver(luaTable& impulse, ImpulseFields& fields, int32_t passage, sqlTable& duplication, bool& result);
    void Drop(const wxString& why, luaTable& impulse);

    chronoImpulseTarget& m_target;
    int32_t m_offset = 0;
    bool m_synchronised = false;
    std::vector<Device> m_devices;
    // The records being routed now, innermost last.
    std::vector<const void*> m_underWay;
};
