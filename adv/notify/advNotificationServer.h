// The in-process publish-and-subscribe bus of one docking main window:
// windows subscribe a member operation to a notification key ("<bib_time>",
// or "<*>" for every key), the open timing devices take part through their
// scripts, and a send delivers a payload record synchronously, windows first
// in binding order, then the device scripts, stopping after a given number
// of consumers.
//
// The bus needs no window: what it asks of the frame that owns it (where
// its lines go, which windows lie inside a frame) comes through
// advNotificationOwner, which the docking frame implements.
//
// Sends belong to the main thread; the bus holds no lock. A handler may
// bind, unbind and send again during a send: nested sends are delivered
// completely before the outer one goes on, a removed subscription is never
// called afterwards, no other one is skipped or called twice, and
// subscriptions made during a send are not called in it.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>

#include "advDevice.h"

class advMessage;
class luaAppConsole;
class luaTable;

// What the bus asks of the frame it belongs to.
class advNotificationOwner
{
public:
    virtual ~advNotificationOwner() = default;
    // The sink of the frame's main message panel, null when it has none.
    virtual advMessage* GetNotificationMessage() = 0;
    // Whether the object is a window whose nearest docking frame is this one.
    virtual bool HoldsWindow(wxObject* object) = 0;
};

class advNotificationServer : public wxObject
{
public:
    // A subscriber's operation: (key, payload, reply), either record may be
    // null; true when it consumed the notification.
    using Handler = std::function<bool(const wxString&, luaTable*, luaTable*)>;

    // The owner is not owned; null: the bus writes no lines.
    explicit advNotificationServer(advNotificationOwner* owner);
    advNotificationServer(const advNotificationServer&) = delete;
    advNotificationServer& operator=(const advNotificationServer&) = delete;
    // Deletes every subscription, then the devices (the last first).
    ~advNotificationServer() override;

    // Subscribes object->operation to the key. A key without its angle
    // brackets is reported as an error line on the owner's panel; the
    // subscription is made all the same. Nothing prevents duplicates.
    template <typename T>
    void BindNotify(const wxString& key, T* object, bool (T::*operation)(const wxString&, luaTable*, luaTable*))
    {
        Handler handler;
        if (object && operation)
            handler = [object, operation](const wxString& k, luaTable* p, luaTable* r) {
                return (object->*operation)(k, p, r);
            };
        wxObject* window = nullptr;
        if constexpr (std::is_base_of_v<wxObject, T>)
            window = object;
        AddClient(key, object, window, std::move(handler));
    }
    // The same with any callable; `object` identifies the subscriber for
    // UnbindObject and, when it is a window, for UnbindNotify.
    void BindNotifyHandler(const wxString& key, const void* object, wxObject* window, Handler handler)
    {
        AddClient(key, object, window, std::move(handler));
    }
    // Removes every subscription of a window inside that frame.
    void UnbindNotify(advNotificationOwner* frame);
    // Removes every subscription of the object (the pointer it was bound with).
    void UnbindObject(const void* object);
    void ClearClients();
    // Number of live subscriptions.
    int GetClientCount() const;

    // Delivers the notification: relays it first when asked (and a payload is
    // given), then the window subscribers of the key in binding order, then,
    // with `devices`, the device scripts bound to it. `limit` -1 takes the
    // payload's "key_count"; a limit of 0 or below never stops the send.
    // Returns 0 when nobody consumed it, 1 when the limit ended it, else the
    // number of consumers.
    int SendNotify(const wxString& key, luaTable* payload = nullptr, luaTable* reply = nullptr, bool relay = true,
                   int limit = -1, bool devices = true);

    // "sig:" and the address of the instance.
    static wxString MakeSignature(const void* instance);
    // True when the payload is null, unsigned or signed by the instance.
    static bool CheckSignature(luaTable* payload, const void* instance);

    // ---- Open timing devices ----
    advDeviceContainer& GetDevices() { return m_devices; }
    // Adds an opened device (the bus owns it from now on).
    bool AddDevice(advDevice* device) { return m_devices.AddDevice(device); }
    // Removes and deletes the device; a null device: assertion, false.
    bool RemoveDevice(advDevice* device);
    bool RemoveDeviceOfConsole(luaAppConsole* host);
    // Replaces the device run by the host by a fresh one opened from the
    // same settings node; false (nothing changed) without device, owner or node.
    bool ReloadDevice(luaAppConsole* host);

    advNotificationOwner* GetOwner() const { return m_owner; }

private:
    struct Client
    {
        wxString key;
        bool anyKey = false;
        bool removed = false;
        const void* object = nullptr;
        wxObject* window = nullptr;
        Handler handler;
    };

    void AddClient(const wxString& key, const void* object, wxObject* window, Handler handler);
    // The device scripts bound to the key, in list order, counted in
    // `consumed`; true when the limit ended the send.
    bool SendDevices(const wxString& key, luaTable* payload, luaTable* reply, int limit, int& consumed);
    template <typename Match>
    void RemoveClients(Match match);
    // Drops the records removed during sends, once no send runs.
    void Compact();
    advMessage* OwnerSink() const;

    advNotificationOwner* m_owner;
    std::vector<std::unique_ptr<Client>> m_clients;
    advDeviceContainer m_devices;
    int m_sendDepth = 0;
    bool m_removedPending = false;
};
