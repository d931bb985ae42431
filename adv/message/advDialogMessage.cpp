/*
 * Splits one context in two: the dialog is built from it as given, while the panel gets a copy
 * with the window fields reset and fills the whole client area through the sizer.
 */
#include "advDialogMessage.h"

#include <wx/sizer.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPanelMessage.h"

advDialogMessage::advDialogMessage(const advContext& context) : advDialog(context)
{
    const wxString icon = context.GetIcon();
    SetIcon(advIcon(icon.empty() ? wxString("32x32_message.png") : icon, wxBITMAP_TYPE_PNG));

    // The dialog's own place, size, style and name are not the panel's.
    advContext panel(context);
    panel.SetParent(this)
        .SetId(wxID_ANY)
        .SetPosition(wxDefaultPosition)
        .SetSize(wxDefaultSize)
        .SetStyle(-1)
        .SetName(wxString())
        .SetStyleEx(advPanelMessage::STYLE_SMALL_TOOLS);
    m_panel = new advPanelMessage(panel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_MENU, &advDialogMessage::OnClose, this, wxID_CLOSE);
}

// Nothing to delete here: the panel is a child window, which wxWidgets destroys with its parent.
advDialogMessage::~advDialogMessage() = default;

void advDialogMessage::OnClose(wxCommandEvent& event)
{
    // Hiding keeps the rows already in the panel for the next showing.
    if (event.GetId() == wxID_CLOSE)
        Hide();
}
