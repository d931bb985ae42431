// advSearchCtrl: creation, the search-text event, steering the pop-up.
#include "advSearchCtrl.h"

#include "advAutoCompleteFrame.h"
#include "advGrid.h"
#include "advTextCtrl.h"

wxDEFINE_EVENT(advEVT_SEARCH_TEXT, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(advSearchCtrl, wxSearchCtrl);

advSearchCtrl::advSearchCtrl(const advContext& context)
{
    CreateFromContext(context);
}

bool advSearchCtrl::CreateFromContext(const advContext& context)
{
    if (!Create(context.GetParent(), context.GetId(), context.GetValue(), context.GetPosition(), context.GetSize(),
                context.GetStyle(0), context.GetValidator(), context.GetName("advSearchCtrl")))
        return false;
    // The handlers are bound after creation, so the initial text starts no search. A maximum
    // length of 0 or less sets no limit.
    SetCharFilter(context.GetCharFilter());
    if (context.GetMaxLength() > 0)
        SetMaxLength(static_cast<unsigned long>(context.GetMaxLength()));
    Bind(wxEVT_TEXT, &advSearchCtrl::OnText, this);
    Bind(wxEVT_CHAR, &advSearchCtrl::OnChar, this);
    Bind(wxEVT_CHAR_HOOK, &advSearchCtrl::OnCharHook, this);
    Bind(wxEVT_KILL_FOCUS, &advSearchCtrl::OnKillFocus, this);
    return true;
}

void advSearchCtrl::RegisterConstruction()
{
    advContext::RegisterWrapper<advSearchCtrl>("searchctrl", 5);
}

void advSearchCtrl::SetAutoComplete(advAutoCompleteFrame* frame, const wxString& column)
{
    m_frame = frame;
    if (!column.empty())
        m_column = column;
}

void advSearchCtrl::SetAutoCompleteActive(bool active)
{
    if (m_frame)
        m_frame->SetActive(active);
}

bool advSearchCtrl::IsAutoCompleteActive() const
{
    return m_frame && m_frame->IsActive();
}

void advSearchCtrl::SetValue(const wxString& text)
{
    if (m_frame && m_frame->IsActive())
    {
        // Setting the text raises a text event at once, and OnText does nothing while the attached
        // pop-up is inactive. With no pop-up attached the parent is still told of the new text.
        m_frame->SetActive(false);
        wxSearchCtrl::SetValue(text);
        m_frame->SetActive(true);
    }
    else
        wxSearchCtrl::SetValue(text);
}

advAutoCompleteFrame* advSearchCtrl::ShownFrame() const
{
    return m_frame && m_frame->IsActive() && m_frame->IsShown() ? m_frame : nullptr;
}

void advSearchCtrl::OnText(wxCommandEvent& event)
{
    event.Skip();
    // Three cases: without a pop-up the parent gets the text, an active pop-up is opened with it,
    // and an inactive one leaves the change unanswered. SetValue and the pop-up's SelectRow rely
    // on the last case.
    if (!m_frame)
    {
        if (wxWindow* parent = GetParent())
        {
            wxCommandEvent search(advEVT_SEARCH_TEXT, GetId());
            search.SetClientData(this);
            search.SetString(GetValue());
            parent->GetEventHandler()->ProcessEvent(search);
        }
    }
    else if (m_frame->IsActive())
        m_frame->Open(this, GetValue());
}

void advSearchCtrl::OnChar(wxKeyEvent& event)
{
    advApplyCharFilter(m_charFilter, event, *this);
}

void advSearchCtrl::OnCharHook(wxKeyEvent& event)
{
    // Skipped first, so the key also takes its normal course after steering the pop-up.
    event.Skip();
    advAutoCompleteFrame* frame = ShownFrame();
    if (!frame)
        return;
    switch (event.GetKeyCode())
    {
    case WXK_TAB:
    case WXK_ESCAPE:
        frame->Hide();
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // With no row selected this does nothing and the pop-up stays open.
        frame->ValidateSelection();
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // The selection moves in the grid while the focus stays in this field, so the user can go
        // on typing.
        if (advGrid* grid = frame->GetGrid())
            grid->SelectPreviousRow();
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        if (advGrid* grid = frame->GetGrid())
            grid->SelectNextRow();
        break;
    default:
        break;
    }
}

void advSearchCtrl::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    // The event's window is the one receiving the focus. When it lies in the pop-up itself, as
    // after a click in the grid, the pop-up must stay or the click could pick nothing. An inactive
    // pop-up is hidden too.
    if (m_frame && advFrame::FindFrame(event.GetWindow()) != m_frame && m_frame->IsShown())
        m_frame->Hide();
}
