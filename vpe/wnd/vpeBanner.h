// A control whose whole surface is an embedded page editor on a window
// canvas (document mode 0, pixels): its owners fill the editor with text,
// image and other objects, and the banner highlights the object under the
// mouse and keeps a tooltip per object, keyed by the object's id in
// decimal. The live-timing banners derive from it; scripts make one with
// the window library's CreateBanner, templates with the kind "banner".
//
// The tooltips show through the banner's tooltip window (vpeToolTip), made
// with the banner as parent at the first registration; the banner also
// keeps what each registration was and which key was last asked to show.
#pragma once

#include <map>

#include <wx/control.h>
#include <wx/weakref.h>

#include "advKeptAttributes.h"
#include "vpeEditor.h"
#include "vpeToolTip.h"

class vpeBanner : public advKeptAttributes<wxControl>
{
public:
    // A tooltip registration: plain text and picture, or a template node.
    struct ToolTip
    {
        wxString text;
        wxString image;
        wxString file;
        wxString path;
        wxString attribute;
        wxString value;
        bool fromTemplate = false;
    };

    // Without window (class factory, subclasses that create later).
    vpeBanner();
    explicit vpeBanner(const advContext& context);
    ~vpeBanner() override;

    // The kind "banner" and the creation of banners from records.
    static void RegisterConstruction();

    // Creates the control (name "vpeBanner", style 0x200002 by default),
    // then the editor covering it; false when either fails.
    bool Create(const advContext& context);

    vpeEditor* GetEditor() { return m_editor; }
    // The editor given the client rectangle, then its own FitInside.
    void FitInside() override;
    void UpdateVirtualSize() { m_editor->UpdateVirtualSize(true); }

    // The tooltip window, made on the first request with create (null
    // before, or when it cannot be made).
    vpeToolTip* GetToolTip(bool create);
    // False without object, or when the tooltip window refuses the content.
    bool AddToolTipText(vpeObject* object, const wxString& text, const wxString& image);
    bool AddToolTipTemplate(vpeObject* object, const wxString& file, const wxString& path,
                            const wxString& attribute, const wxString& value);
    // The registration under the key, null when none.
    const ToolTip* GetToolTipEntry(const wxString& key) const;
    // Asks the tooltip window to show the content under the key after
    // 500 ms; nothing before the first registration.
    void PopupToolTip(const wxString& key);
    void DismissToolTip();
    // The key asked to show, empty when none, and the delay it was asked
    // to show after (ms).
    const wxString& GetToolTipShown() const { return m_toolTipShown; }
    int GetToolTipDelay() const { return m_toolTipDelay; }

protected:
    // A child window once created (deleted with the banner by the toolkit),
    // deleted by the banner while it has no window.
    vpeEditor* m_editor;

private:
    void Init();
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnObjectEnter(wxCommandEvent& event);
    void OnObjectLeave(wxCommandEvent& event);

    std::map<wxString, ToolTip> m_toolTips;
    // A child top-level window: the toolkit deletes it with the banner.
    wxWeakRef<vpeToolTip> m_toolTip;
    bool m_hasToolTip = false;
    wxString m_toolTipShown;
    int m_toolTipDelay = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeBanner);
};
