// The status page: a page editor on a window canvas that shows the number of
// screens, the web identification, the network state and the last line of
// the message panel, each as a group of objects laid out by the owner's
// template (objects "text_display", "text_identification", "text_network",
// "text_info" and the icon "image_info"). It keeps three of them up to date
// (each update changes the page only when its text changes, as it runs at
// every idle event), lights up the group under the pointer and shows the
// group's tooltip after 500 ms, offers a menu that moves the most recent
// frame to another screen, and opens the message panel. The displays are
// read through advDisplayList (tests describe several), the command server
// by its registered name. Main thread only.
#pragma once

#include <vector>

#include <wx/weakref.h>

#include "vpeEditor.h"
#include "vpeStatusRules.h"
#include "vpeToolTip.h"

class vpeStatusEditor : public vpeEditor
{
public:
    vpeStatusEditor();

    // The page editor on a canvas sized by the window, then the hover and
    // screen-menu bindings; false when the window cannot be made.
    bool Create(const advContext& context);

    // The tooltip window, made on the first request with create.
    vpeToolTip* GetToolTip(bool create);
    // The key of the group holding the named object: its matrix's identity
    // ("%p"); empty when the object or its matrix does not exist.
    wxString GetToolTipKey(const wxString& name);
    // Registers the four items' tooltips (vpeStatusRules::ToolTips) under
    // their groups' keys; the number registered.
    int AddToolTips();
    void PopupToolTip(const wxString& key);
    void DismissToolTip();

    // The screens menu at the pointer; its lines (the same as the menu's).
    void ShowDisplayMenu();
    static std::vector<wxString> DisplayMenuLines();
    // Puts the most recent frame on the client area of the screen at the
    // index; false (nothing done) for an index past the screens.
    bool MoveToDisplay(int index);
    static int GetFirstDisplayId();

    // True when the page changed.
    bool UpdateDisplayCount();
    bool UpdateNetwork();
    bool UpdateInfo();
    // The message panel of the frame holding the editor, shown and focused,
    // then every frame of the application shown.
    void ShowMessages();

    // The named text object's label; false when there is none.
    bool SetObjectLabel(const wxString& name, const wxString& text);

    // The network as the sockets say: the command server found by its
    // registered name, the application's notification relay server and
    // client.
    static vpeStatusRules::Network ReadNetwork();

private:
    vpeObjectText* Text(const wxString& name);
    // Sets the label when it differs; true when it did.
    bool SetWhenChanged(const wxString& name, const wxString& text);
    void OnObjectEnter(wxCommandEvent& event);
    void OnObjectLeave(wxCommandEvent& event);
    // Lights (or restores) the object's group, or the object alone when it
    // sits in the template's first matrix; the group's matrix or null.
    wxObject* Highlight(int objectId);

    // What the network text was last made from: an idle update that finds
    // the same sockets in the same state builds no text.
    struct NetworkState
    {
        const void* command = nullptr;
        int commandPort = 0;
        const void* relay = nullptr;
        int relayPort = 0;
        int relayClients = 0;
        const void* client = nullptr;
        int clientPort = 0;
        bool operator==(const NetworkState&) const = default;
    };
    static NetworkState ReadNetworkState();

    wxWeakRef<vpeToolTip> m_toolTip;
    NetworkState m_network;
    bool m_networkKnown = false;
};
