/*
 * Joins a text field and a button in one control, where a press runs a callback, opens a pick list
 * over a table, or goes on to the owner. CreateFromContext builds the children and binds the
 * handlers, so it has to succeed before a press or a focus change has an effect. The field's text
 * is the value itself: the pick list, the image file choice and the multiple choice start from
 * GetValue and finish with SetValue. The last two take over the button by installing a click
 * callback.
 */
#include "advTextCtrlButton.h"

#include <wx/choicdlg.h>
#include <wx/filename.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advDialogGridSelection.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTextCtrl.h"
#include "advTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(advTextCtrlButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(advTextCtrlButtonMultiChoice, advTextCtrlButton);

namespace
{
// With queue false the handlers have run when this returns. With queue true they run later from
// the event loop, which needs a heap copy because QueueEvent takes ownership and the local event
// dies here.
void SendComboEvent(advTextCtrlButton* control, wxEventType type, bool queue)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (queue)
        control->GetEventHandler()->QueueEvent(event.Clone());
    else
        control->GetEventHandler()->ProcessEvent(event);
}
} // namespace

advTextCtrlButton::advTextCtrlButton(const advContext& context)
{
    CreateFromContext(context);
}

advTextCtrlButton::~advTextCtrlButton() = default;

wxTextCtrl* advTextCtrlButton::GetHeldText() const
{
    return m_text;
}

void advTextCtrlButton::RegisterConstruction()
{
    advContext::RegisterWrapper<advTextCtrlButton>("textctrlbutton", 10);
}

bool advTextCtrlButton::CreateFromContext(const advContext& context)
{
    if (!wxControl::Create(context.GetParent(), context.GetId(), context.GetPosition(), context.GetSize(),
                           wxBORDER_NONE, context.GetValidator(), "advTextCtrlButton"))
        return false;

    // The text takes the record's id, so its events reach the owner as the
    // control's; the validator stays on the outer control.
    advContext textRecord(context);
    // Position and size were consumed by the outer control; PlaceChildren lays the text out inside
    // it.
    textRecord.SetParent(this).SetValidator(nullptr).SetPosition(wxDefaultPosition).SetSize(wxDefaultSize);
    m_text = new advTextCtrl();
    if (!m_text->CreateFromContext(textRecord))
    {
        // The other methods test m_text for null to know whether there is a field, so a failed one
        // must not remain.
        delete m_text;
        m_text = nullptr;
        return false;
    }

    const wxBitmap* given = context.GetBitmap();
    // A valid bitmap in the record wins over the default picture; if neither is usable the button
    // is created with a null bitmap.
    advBitmap picture =
        given && given->IsOk() ? advBitmap(*given) : advBitmap("16x16_view_columns.png", wxBITMAP_TYPE_PNG);
    advContext buttonRecord;
    buttonRecord.SetParent(this).SetSizeWH(BUTTON_WIDTH, -1).SetBitmap(picture.IsOk() ? &picture : nullptr);
    m_button = new advButton();
    if (!m_button->CreateFromContext(buttonRecord))
    {
        delete m_button;
        m_button = nullptr;
        return false;
    }

    Bind(wxEVT_SIZE, &advTextCtrlButton::OnSize, this);
    Bind(wxEVT_BUTTON, &advTextCtrlButton::OnButton, this, m_button->GetId());
    Bind(wxEVT_SET_FOCUS, &advTextCtrlButton::OnSetFocus, this);
    // Bound on the text because that is the window holding the focus, while the handler still runs
    // on this control.
    m_text->Bind(wxEVT_KILL_FOCUS, &advTextCtrlButton::OnTextKillFocus, this);
    // The first size event may come only when the window is shown.
    PlaceChildren(GetSize());
    return true;
}

void advTextCtrlButton::SetSelection(sqlTable* table, const wxString& column, const wxString& visibleColumns,
                                     const wxString& title)
{
    m_source.Set(table, column, visibleColumns, title);
}

wxString advTextCtrlButton::GetValue() const
{
    return m_text ? m_text->GetValue() : wxString();
}

void advTextCtrlButton::SetValue(const wxString& value)
{
    if (m_text)
        m_text->SetValue(value);
}

void advTextCtrlButton::OnSize(wxSizeEvent& event)
{
    PlaceChildren(event.GetSize());
    event.Skip();
}

void advTextCtrlButton::PlaceChildren(const wxSize& size)
{
    // With a width of 150 the text gets 118 and the button starts at x = 118. A size without room
    // for both leaves the children untouched.
    if (m_text && m_button && BUTTON_WIDTH < size.x && size.y > 0)
    {
        m_text->SetSize(0, 0, size.x - BUTTON_WIDTH, size.y);
        m_button->SetSize(size.x - BUTTON_WIDTH, 0, BUTTON_WIDTH, size.y);
    }
}

void advTextCtrlButton::OnSetFocus(wxFocusEvent& event)
{
    // The outer control passes the focus on, so giving it the focus puts the caret in the text.
    if (m_text)
        m_text->SetFocus();
    event.Skip();
}

void advTextCtrlButton::OnTextKillFocus(wxFocusEvent& event)
{
    // The event's window is the one receiving the focus. It is null when that window is unknown,
    // for example in another program, and then the leave callback is not run.
    if (m_leaveCallback && event.GetWindow())
    {
        const advTextCtrlButton* owner = nullptr;
        // Climbs from the new focus window to the nearest control of this class. Moving from the
        // text to this control's own button ends at this and is no leave; moving to a neighbour's
        // text ends at the neighbour and is one.
        for (wxWindow* w = event.GetWindow(); w && !owner; w = w->GetParent())
            owner = dynamic_cast<advTextCtrlButton*>(w);
        if (owner != this)
            m_leaveCallback(this);
    }
    // The native text control needs to see the focus loss too, so the event is passed on.
    event.Skip();
}

void advTextCtrlButton::OnButton(wxCommandEvent& event)
{
    // A click callback has priority over the selection mode: once one is set, OpenSelection is no
    // longer reached from the button.
    if (m_clickCallback)
        m_clickCallback(this);
    else if (m_selectionMode != SELECTION_NONE)
        OpenSelection();
    else
        event.Skip();
}

bool advTextCtrlButton::OpenSelection()
{
    // Handlers run before Pick reads the source, so the owner can still set or change the table
    // here.
    SendComboEvent(this, wxEVT_COMBOBOX_DROPDOWN, false);
    wxString chosen;
    int firstRow = -1;
    if (!m_source.Pick(this, m_selectionMode == SELECTION_SINGLE, GetValue(), nullptr, chosen, firstRow))
        return false;
    SendComboEvent(this, wxEVT_COMBOBOX_CLOSEUP, false);
    SetValue(chosen);
    return true;
}

void advTextCtrlButton::SetImageFileMode()
{
    if (m_button)
    {
        const advBitmap picture("16x16_file.png", wxBITMAP_TYPE_PNG);
        // If the file picture cannot be loaded, the button keeps the picture it had.
        if (picture.IsOk())
            m_button->SetBitmap(picture, wxLEFT);
    }
    // Replaces whatever click callback was set before. Capturing this is sound because the
    // callback is stored in the same control.
    SetClickCallback([this](advTextCtrlButton* control) { ChooseImageFile(control); });
}

void advTextCtrlButton::ChooseImageFile(advTextCtrlButton* control)
{
    if (!advTools::Assert(control == this))
        return;
    // The path goes in as the starting choice and comes back as the result; when FileChoice
    // returns false the field is not touched.
    wxString path = wxFileName(GetValue()).GetFullPath();
    if (advPrompt::Get().FileChoice(
            this, "Fichier Image",
            "Fichier Image (*.png;*.jpg;*.gif;*.bmp)|*.png;*.jpg;*.gif;*.bmp;|Tous les fichiers (*.*)|*.*", path))
        SetValue(path);
}

bool advTextCtrlButton::SetBackgroundColour(const wxColour& colour)
{
    if (m_text)
        m_text->SetOwnBackgroundColour(colour);
    return wxControl::SetBackgroundColour(colour);
}

bool advTextCtrlButton::SetForegroundColour(const wxColour& colour)
{
    if (m_text)
        m_text->SetOwnForegroundColour(colour);
    return wxControl::SetForegroundColour(colour);
}

bool advTextCtrlButton::SetFont(const wxFont& font)
{
    if (m_text)
        m_text->SetOwnFont(font);
    return wxControl::SetFont(font);
}

wxSize advTextCtrlButton::DoGetBestSize() const
{
    // The text's best size alone counts; before creation there is no text and the base class
    // answers.
    return m_text ? m_text->GetBestSize() : wxControl::DoGetBestSize();
}

// ---------------------------------------------------------------- multiple choice

advTextCtrlButtonMultiChoice::advTextCtrlButtonMultiChoice(const advContext& context, const wxArrayString& choices,
                                                           const wxArrayInt& selected)
{
    CreateFromContext(context, choices, selected);
}

bool advTextCtrlButtonMultiChoice::CreateFromContext(const advContext& context, const wxArrayString& choices,
                                                     const wxArrayInt& selected)
{
    // The base must come first: it creates the text that SetValue writes to, and without it the
    // choices are not stored.
    if (!advTextCtrlButton::CreateFromContext(context))
        return false;
    m_choices = choices;
    // Overwrites a value given by the record: the initial text comes from the selected indexes
    // alone.
    SetValue(JoinChoices(m_choices, selected));
    m_caption = wxString::FromUTF8("Sélection");
    m_message = wxString::FromUTF8("Sélectionner dans la liste");
    SetClickCallback([this](advTextCtrlButton* control) { OnChoose(control); });
    return true;
}

void advTextCtrlButtonMultiChoice::OnChoose(advTextCtrlButton* control)
{
    if (!advTools::Assert(control == this))
        return;
    // The selection is read back from the text on every press, so typed changes count. Names that
    // match no choice are not preselected and disappear once the dialog is confirmed.
    const wxArrayInt preselected = ParseChoices(m_choices, GetValue());
    const wxRect text = GetTextCtrl()->GetScreenRect();
    wxMultiChoiceDialog dialog(this, m_message, m_caption, m_choices,
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxOK | wxCANCEL,
                               wxPoint(text.GetLeft(), text.GetBottom() - 1));
    const int width = GetScreenRect().width;
    // The control's width serves as both width and height, making the dialog a square as wide as
    // the control.
    dialog.SetSize(width, width);
    dialog.SetSelections(preselected);
    // Queued because ShowModal blocks: the event is delivered by the dialog's own event loop. On
    // cancel no close-up event follows it.
    SendComboEvent(this, wxEVT_COMBOBOX_DROPDOWN, true);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SetValue(JoinChoices(m_choices, dialog.GetSelections()));
    SendComboEvent(this, wxEVT_COMBOBOX_CLOSEUP, true);
}

// Keeps the order of the indexes and skips those out of range: with Red, Green, Blue the indexes
// 2, 0, 7 give "Blue, Red".
wxString advTextCtrlButtonMultiChoice::JoinChoices(const wxArrayString& choices, const wxArrayInt& indexes)
{
    wxArrayString parts;
    for (int i : indexes)
        if (i >= 0 && static_cast<size_t>(i) < choices.size())
            parts.push_back(choices[static_cast<size_t>(i)]);
    return advString::Join(parts, ", ");
}

// The reverse of JoinChoices for choices holding no comma and no outer blanks. With Red, Green,
// Blue the text "Green, Violet, Red" gives 1, 0. The comparison is case-sensitive, so "red" is
// dropped, and of two equal choices the first is taken.
wxArrayInt advTextCtrlButtonMultiChoice::ParseChoices(const wxArrayString& choices, const wxString& text)
{
    wxArrayString parts;
    advString::Split(parts, text, ',', advString::TRIM_BOTH);
    wxArrayInt indexes;
    for (const wxString& part : parts)
    {
        const int found = choices.Index(part, true);
        if (found != wxNOT_FOUND)
            indexes.push_back(found);
    }
    return indexes;
}
