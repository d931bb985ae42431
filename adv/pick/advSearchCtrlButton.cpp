/*
 * Builds a panel from a search field and a button, and turns a press into a pick list whose result
 * lands in the field. The field's text is the one store of the current value, read by both the
 * pick list and GetSelection. A press runs from OnButton through the source's Pick to SetValue,
 * then to the owner as a close-up event. CreateFromContext has to succeed first; on a
 * default-constructed panel the child pointers are null, and the value and layout methods do
 * nothing.
 */
#include "advSearchCtrlButton.h"

#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advDialogGridSelection.h"
#include "advSearchCtrl.h"
#include "advTools.h"
#include "sqlTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(advSearchCtrlButton, wxPanel);

namespace advSearchCtrlButtonDetail
{
const char* const kListPicture = "16x16_view_columns.png";
} // namespace advSearchCtrlButtonDetail

advSearchCtrlButton::advSearchCtrlButton(const advContext& context)
{
    // The result is dropped; after a failure GetButton returns null.
    CreateFromContext(context);
}

advSearchCtrlButton::~advSearchCtrlButton() = default;

void advSearchCtrlButton::RegisterConstruction()
{
    advContext::RegisterWrapper<advSearchCtrlButton>("searchctrlbutton", 6);
}

bool advSearchCtrlButton::CreateFromContext(const advContext& context)
{
    if (!advTools::Assert(Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                                 wxBORDER_NONE, "advSearchCtrlButton")))
        return false;

    // The field keeps the record's id, validator, value, style and name, so
    // its events and transfers are the owner's.
    advContext searchRecord(context);
    // The panel has already used the record's geometry; PlaceChildren decides where the field
    // goes.
    searchRecord.SetParent(this).SetPosition(wxDefaultPosition).SetSize(wxDefaultSize);
    m_search = new advSearchCtrl();
    if (!advTools::Assert(m_search->CreateFromContext(searchRecord)))
    {
        delete m_search;
        m_search = nullptr;
        return false;
    }
    // Read before PlaceChildren stretches the field, so the best size does not follow later
    // resizing of the panel.
    m_bestSize = m_search->GetSize();

    advBitmap picture(advSearchCtrlButtonDetail::kListPicture, wxBITMAP_TYPE_PNG);
    advContext buttonRecord;
    buttonRecord.SetParent(this).SetSizeWH(BUTTON_WIDTH, -1).SetBitmap(picture.IsOk() ? &picture : nullptr);
    m_button = new advButton();
    if (!advTools::Assert(m_button->CreateFromContext(buttonRecord)))
    {
        delete m_button;
        m_button = nullptr;
        return false;
    }
    m_button->SetAcceptsFocus(false);

    Bind(wxEVT_SIZE, &advSearchCtrlButton::OnSize, this);
    // Bound once: in mode 0 the handler lets the press go on to the owner.
    Bind(wxEVT_BUTTON, &advSearchCtrlButton::OnButton, this, m_button->GetId());
    // The first size event may come only when the window is shown.
    PlaceChildren(GetSize());
    return true;
}

void advSearchCtrlButton::SetSelection(sqlTable* table, const wxString& column, const wxString& visibleColumns,
                                       const wxString& title)
{
    m_source.Set(table, column, visibleColumns, title);
}

int advSearchCtrlButton::GetSelection() const
{
    const wxString text = GetValue();
    if (text.empty() || !m_source.table)
        return -1;
    return m_source.table->GetIndexRowByName(m_source.column, text);
}

void advSearchCtrlButton::SetValue(const wxString& value)
{
    if (m_search)
        m_search->SetValue(value);
}

wxString advSearchCtrlButton::GetValue() const
{
    return m_search ? m_search->GetValue() : wxString();
}

void advSearchCtrlButton::OnSize(wxSizeEvent& event)
{
    PlaceChildren(event.GetSize());
    event.Skip();
}

void advSearchCtrlButton::PlaceChildren(const wxSize& size)
{
    // A panel 200 wide gives the field 168 and puts the button at x = 168. At 32 or less both
    // children keep their last place, which avoids a zero or negative width.
    if (m_search && m_button && BUTTON_WIDTH < size.x && size.y > 0)
    {
        m_search->SetSize(0, 0, size.x - BUTTON_WIDTH, size.y);
        m_button->SetSize(size.x - BUTTON_WIDTH, 0, BUTTON_WIDTH, size.y);
    }
}

void advSearchCtrlButton::OnButton(wxCommandEvent& event)
{
    if (m_buttonMode == BUTTON_NONE)
    {
        event.Skip();
        return;
    }
    // Processed at once, before the source is read, so a handler may still call SetSelection for
    // this very press.
    wxCommandEvent dropDown(wxEVT_COMBOBOX_DROPDOWN, GetId());
    dropDown.SetEventObject(this);
    GetEventHandler()->ProcessEvent(dropDown);

    const advBitmap icon(advSearchCtrlButtonDetail::kListPicture, wxBITMAP_TYPE_PNG);
    wxString chosen;
    int firstRow = -1;
    // Without a confirmed choice the text stays and no close-up follows the drop-down event.
    if (!m_source.Pick(this, m_buttonMode == BUTTON_SINGLE, GetValue(), &icon, chosen, firstRow))
        return;
    // Written before the close-up event, so that a handler calling GetValue or GetSelection meets
    // the new text.
    SetValue(chosen);
    wxCommandEvent closeUp(wxEVT_COMBOBOX_CLOSEUP, GetId());
    closeUp.SetEventObject(this);
    closeUp.SetInt(firstRow);
    closeUp.SetString(chosen);
    GetEventHandler()->ProcessEvent(closeUp);
}

bool advSearchCtrlButton::SetBackgroundColour(const wxColour& colour)
{
    // The field is a separate window and gets the colour explicitly; the returned result is the
    // panel's alone.
    if (m_search)
        m_search->SetOwnBackgroundColour(colour);
    return wxPanel::SetBackgroundColour(colour);
}

bool advSearchCtrlButton::SetForegroundColour(const wxColour& colour)
{
    if (m_search)
        m_search->SetOwnForegroundColour(colour);
    return wxPanel::SetForegroundColour(colour);
}

bool advSearchCtrlButton::SetFont(const wxFont& font)
{
    if (m_search)
        m_search->SetOwnFont(font);
    return wxPanel::SetFont(font);
}
