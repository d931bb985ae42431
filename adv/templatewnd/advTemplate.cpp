/*
 * Extends the console template to real windows: measuring and placing them, finding them by name,
 * and reading or writing their values as text. Install has to run first, since it hands the
 * console layer the window operations and the two functions that create this class. Layout calls
 * sort each object into matrix, window or page object, and leave page objects to the console base.
 * Value calls go from a name to its object and then try the supported control types one after the
 * other.
 */
#include "advTemplate.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/collpane.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/manager.h>
#include <wx/radiobut.h>
#include <wx/srchctrl.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/toolbar.h>

#include "advComboTable.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advGridAdministration.h"
#include "advGridMessage.h"
#include "advLedMatrix.h"
#include "advPanel.h"
#include "advPrompt.h"
#include "advScrolledWindow.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advString.h"
#include "advTemplateWindowsGUI.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "advWindowTables.h"
#include "advWindowTemplate.h"
#include "luaApp.h"

// Registers the class and its base with the wxWidgets run-time type information, which also allows
// creation by class name; the macro needs a constructor callable without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(advTemplate, advTemplateConsole);

namespace
{
// The IsKindOf test makes the static cast valid. Null and objects that are not windows both give
// null, so callers need a single test.
wxWindow* WindowOf(wxObject* object)
{
    return object && object->IsKindOf(wxCLASSINFO(wxWindow)) ? static_cast<wxWindow*>(object) : nullptr;
}

// Handed to the console layer by Install, which then creates window templates through a plain
// function pointer. An object that is not a window leaves the template with a null parent, a case
// Fit and GetOwnerClientRect test for.
advTemplateConsole* MakeWindowTemplate(wxObject* window)
{
    return new advTemplate(WindowOf(window));
}

advTemplateConsole* MakeEditorTemplate(wxObject* window, vpeEditorEngine* engine)
{
    return new advTemplate(WindowOf(window), engine);
}
} // namespace

advTemplate::advTemplate(wxWindow* parent, vpeEditorEngine* editor) : advTemplateConsole(editor), m_parent(parent)
{
}

// Clear is called here and not left to the base destructor because, once this body ends, virtual
// calls no longer reach the overrides of this class.
advTemplate::~advTemplate()
{
    // The console part deletes the Lua state after Clear; nothing of this
    // class outlives it.
    Clear();
}

// Until this has run, advTemplateWindows has no implementation from here and the console layer has
// no makers for window templates.
void advTemplate::Install()
{
    advTemplateWindowsGUI::Install();
    advTemplateConsole::SetWindowTemplateMaker(&MakeWindowTemplate);
    advTemplateConsole::SetEditorTemplateMaker(&MakeEditorTemplate);
}

void advTemplate::InitTables()
{
    // Each part fills its tables once: a part filled earlier by itself
    // (the template vocabulary by a report, say) does not hold the others back.
    advTemplateConsole::InitTables();
    advWindowTables::Init();
}

// Climbs from the window itself through its parents and returns the nearest template. A null
// window skips the loop and gives null.
advTemplate* advTemplate::FindTemplateOfWindow(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
    {
        advTemplateConsole* found = nullptr;
        if (auto* panel = dynamic_cast<advPanel*>(w))
            found = panel->GetTemplate(false);
        else if (auto* dialog = dynamic_cast<advDialog*>(w))
            found = dialog->GetTemplate(false);
        else if (auto* scrolled = dynamic_cast<advScrolledWindow*>(w))
            found = scrolled->GetTemplate(false);
        // The first template found ends the climb, even when it is not an advTemplate: the result
        // is then null and windows further up are not asked.
        if (found)
            return dynamic_cast<advTemplate*>(found);
    }
    return nullptr;
}

// ---------------------------------------------------------------- Lua state

luaAppConsole* advTemplate::NewLuaConsole()
{
    // A luaApp and not a plain console, so that the cast in GetLuaApp succeeds on a state made
    // here.
    return new luaApp(nullptr, -1, 10, luaHostKind::Template);
}

luaAppConsole* advTemplate::GetLuaConsole(bool create)
{
    // Looks without creating first, to learn whether this very call makes the state. The global
    // "parent" is then set once, at creation, and later calls do not overwrite what a script may
    // have stored there.
    const bool made = create && !advTemplateConsole::GetLuaConsole(false);
    luaAppConsole* console = advTemplateConsole::GetLuaConsole(create);
    if (made && console)
        console->SetGlobalWnd("parent", m_parent);
    return console;
}

luaApp* advTemplate::GetLuaApp(bool create)
{
    // Null both when there is no console and when the console is of another type.
    return dynamic_cast<luaApp*>(GetLuaConsole(create));
}

void advTemplate::OnInstructionError(const wxArrayString& lines)
{
    // The text holds an accented letter, so it is converted explicitly from UTF-8 and not through
    // the current locale. No is the default button: confirming without choosing lets the execution
    // go on.
    const int answer = advPrompt::Box(wxString::FromUTF8("Voulez vous stopper l'exécution ?"), "Erreur Instruction",
                                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    // Only Yes passes the error on to the console handling; any other answer drops the lines.
    if (answer == wxYES)
        advTemplateConsole::OnInstructionError(lines);
}

// ---------------------------------------------------------------- layout

advTemplateMatrix* advTemplate::GetContainerMatrix(wxObject* object)
{
    // Only these two containers can hold a matrix of their own. Any other object, null included,
    // fails both casts and gives null, which callers take as a plain window.
    if (auto* box = dynamic_cast<advStaticBox*>(object))
        return box->GetTemplateMatrix(false, nullptr);
    if (auto* scrolled = dynamic_cast<advScrolledWindow*>(object))
        return scrolled->GetTemplateMatrix(false, nullptr);
    return nullptr;
}

bool advTemplate::GetOwnerClientRect(advTemplateMatrix* matrix, wxRect& rect)
{
    // The owner may be a console template without a window; the result is then false and rect
    // stays untouched. The matrix itself must not be null.
    auto* owner = dynamic_cast<advTemplate*>(matrix->GetOwner());
    if (!owner || !owner->GetParent())
        return false;
    rect = owner->GetParent()->GetClientRect();
    return true;
}

wxSize advTemplate::GetBestSize(wxObject* object)
{
    // The matrix test comes first, then windows, then page objects; the order decides which
    // measuring applies.
    if (advTemplateMatrix* matrix = advTemplateMatrix::FromPointer(object))
    {
        wxRect rect;
        // A matrix measured directly needs an owner with a window, so failing here is asserted.
        // The container case below treats the same failure as normal and falls back to the
        // window's own best size.
        if (!advTools::Assert(GetOwnerClientRect(matrix, rect)))
            return wxSize(0, 0);
        // A matrix that is not fitted inside asks for no room of its own.
        if (!matrix->IsFitInside())
            return wxSize(0, 0);
        // The content size is read only after the matrix has received the owner's client area,
        // because the rectangle it is given can affect the result.
        matrix->SetRect(rect, true);
        return matrix->GetContentSize();
    }
    if (wxWindow* window = WindowOf(object))
    {
        if (advTemplateMatrix* inner = GetContainerMatrix(window))
        {
            wxRect rect;
            if (GetOwnerClientRect(inner, rect))
            {
                inner->SetRect(rect, true);
                return inner->GetContentSize();
            }
        }
        return window->GetBestSize();
    }
    // Page objects are measured as the console measures them.
    return advTemplateConsole::GetBestSize(object);
}

int advTemplate::GetBestHeight(wxObject* object)
{
    // A matrix has the same height here as in GetBestSize; containers do not, since they are
    // measured below against another rectangle.
    if (advTemplateMatrix::FromPointer(object))
        return GetBestSize(object).GetHeight();
    wxWindow* window = WindowOf(object);
    if (!window)
        return advTemplateConsole::GetBestHeight(object);
    advTemplateMatrix* inner = GetContainerMatrix(window);
    if (!inner)
        return window->GetBestSize().GetHeight();
    // Automatic sizes are resolved before the rectangle is set. The space offered is the display's
    // client area, not the owner's as in GetBestSize, so the height does not depend on how large
    // the parent is now.
    inner->ResolveAutoSizes();
    inner->SetRect(advTools::GetDisplayClientArea(window), true);
    int height = inner->GetContentSize().GetHeight();
    if (auto* box = dynamic_cast<wxStaticBox*>(window))
    {
        int top = 0;
        int other = 0;
        // The matrix measures the content only, so the frame is added: top is the border holding
        // the title, other the border on each remaining side. Content of 200 with borders 15 and 5
        // gives 220.
        box->GetBordersForSizer(&top, &other);
        height += top + other;
    }
    return height;
}

bool advTemplate::SetObjectRect(wxObject* object, const wxRect& cell)
{
    wxWindow* window = WindowOf(object);
    if (!window)
        return advTemplateConsole::SetObjectRect(object, cell);
    // A cell narrower than its paddings gives a window no room, not a
    // negative size (which the toolkit refuses, and -1 would read as "best").
    const wxRect rect(cell.x, cell.y, std::max(0, cell.width), std::max(0, cell.height));
    if (auto* text = dynamic_cast<wxStaticText*>(window))
    {
        // A label shorter than its cell is centred vertically.
        const int best = text->GetBestSize().GetHeight();
        // In a cell at y 10 with height 30, a label of best height 16 goes to 10 + (30 - 16) / 2 =
        // 17 and keeps height 16. A label as tall as the cell or taller falls through and takes
        // the whole cell.
        if (best < rect.height)
        {
            text->SetSize(wxRect(rect.x, rect.y + (rect.height - best) / 2, rect.width, best), wxSIZE_AUTO);
            return true;
        }
    }
    window->SetSize(rect, wxSIZE_AUTO);
    // Done after SetSize, so that the virtual area of a container with its own matrix is worked
    // out for the new size.
    if (GetContainerMatrix(window))
        window->FitInside();
    return true;
}

void advTemplate::Fit()
{
    if (!m_parent)
        return;
    // A scrolled parent is laid out over its virtual size, since its content may reach beyond the
    // visible part. Other parents are left to advWindowTemplate.
    if (auto* scrolled = dynamic_cast<advScrolledWindow*>(m_parent))
    {
        const wxSize virtualSize = scrolled->GetVirtualSize();
        FitInside(wxRect(0, 0, virtualSize.x, virtualSize.y), wxString(), false);
        return;
    }
    advWindowTemplate::Fit(*this, m_parent);
}

// ---------------------------------------------------------------- controls by name

advBannerWindow* advTemplate::GetBannerWindow(const wxString& name) const
{
    // This getter and the typed ones after it differ only in the type given to GetObjectAs, so the
    // rule for looking up a name stays in one place.
    return GetObjectAs<advBannerWindow>(name);
}
wxButton* advTemplate::GetButton(const wxString& name) const
{
    return GetObjectAs<wxButton>(name);
}
wxCheckBox* advTemplate::GetCheckBox(const wxString& name) const
{
    return GetObjectAs<wxCheckBox>(name);
}
wxCollapsiblePane* advTemplate::GetCollapsiblePane(const wxString& name) const
{
    return GetObjectAs<wxCollapsiblePane>(name);
}
wxColourPickerCtrl* advTemplate::GetColourPickerCtrl(const wxString& name) const
{
    return GetObjectAs<wxColourPickerCtrl>(name);
}
wxComboBox* advTemplate::GetComboBox(const wxString& name) const
{
    return GetObjectAs<wxComboBox>(name);
}
advComboTable* advTemplate::GetComboTable(const wxString& name) const
{
    return GetObjectAs<advComboTable>(name);
}
wxDatePickerCtrl* advTemplate::GetDatePickerCtrl(const wxString& name) const
{
    return GetObjectAs<wxDatePickerCtrl>(name);
}
advGrid* advTemplate::GetGrid(const wxString& name) const
{
    return GetObjectAs<advGrid>(name);
}
advGridAdministration* advTemplate::GetGridAdministration(const wxString& name) const
{
    return GetObjectAs<advGridAdministration>(name);
}
advGridMessage* advTemplate::GetGridMessage(const wxString& name) const
{
    return GetObjectAs<advGridMessage>(name);
}
wxHyperlinkCtrl* advTemplate::GetHyperlinkCtrl(const wxString& name) const
{
    return GetObjectAs<wxHyperlinkCtrl>(name);
}
advLedWnd* advTemplate::GetLedWnd(const wxString& name) const
{
    return GetObjectAs<advLedWnd>(name);
}
wxPropertyGridManager* advTemplate::GetPropertyGridManager(const wxString& name) const
{
    return GetObjectAs<wxPropertyGridManager>(name);
}
wxRadioButton* advTemplate::GetRadioButton(const wxString& name) const
{
    return GetObjectAs<wxRadioButton>(name);
}
advScrolledWindow* advTemplate::GetScrolledWindow(const wxString& name) const
{
    return GetObjectAs<advScrolledWindow>(name);
}
wxSearchCtrl* advTemplate::GetSearchCtrl(const wxString& name) const
{
    return GetObjectAs<wxSearchCtrl>(name);
}
wxSpinCtrl* advTemplate::GetSpinCtrl(const wxString& name) const
{
    return GetObjectAs<wxSpinCtrl>(name);
}
wxStaticBox* advTemplate::GetStaticBox(const wxString& name) const
{
    return GetObjectAs<wxStaticBox>(name);
}
wxStaticText* advTemplate::GetStaticText(const wxString& name) const
{
    return GetObjectAs<wxStaticText>(name);
}
wxTextCtrl* advTemplate::GetTextCtrl(const wxString& name) const
{
    return GetObjectAs<wxTextCtrl>(name);
}
wxTimePickerCtrl* advTemplate::GetTimePickerCtrl(const wxString& name) const
{
    return GetObjectAs<wxTimePickerCtrl>(name);
}
wxToolBar* advTemplate::GetToolBar(const wxString& name) const
{
    return GetObjectAs<wxToolBar>(name);
}

bool advTemplate::EnableWindow(const wxString& name, bool enable)
{
    wxWindow* window = WindowOf(GetWindow(name));
    // An unknown name and an object that is not a window give the same false. True means the
    // window was found, not that its state changed: the result of Enable is dropped.
    if (!window)
        return false;
    window->Enable(enable);
    return true;
}

bool advTemplate::SetFocus(const wxString& name)
{
    wxWindow* window = WindowOf(GetWindow(name));
    if (!window)
        return false;
    // True from here on means the focus was requested; wxWindow::SetFocus reports no outcome.
    window->SetFocus();
    return true;
}

// ---------------------------------------------------------------- values by name

wxString advTemplate::GetValue(const wxString& name)
{
    // The name is expected to exist, so a missing one is asserted and reads as empty. Use
    // GetValueOr where the control is optional.
    if (!advTools::Assert(HasObjectName(name)))
        return wxString();
    return GetValueOfObject(GetObjectByName(name));
}

wxString advTemplate::GetValueOr(const wxString& name, const wxString& def)
{
    // The default stands in for a missing name only. A control that exists but is empty gives the
    // empty string, and so does an object of an unsupported type, after an assertion.
    return HasObjectName(name) ? GetValueOfObject(GetObjectByName(name)) : def;
}

bool advTemplate::SetValue(const wxString& name, const wxString& value)
{
    // Unlike GetValue, a missing name is no assertion here, just false; the object is not looked
    // up in that case.
    return HasObjectName(name) && SetValueOfObject(GetObjectByName(name), value);
}

wxString advTemplate::GetValueOfObject(wxObject* object)
{
    // The types are tried in the same order as in SetValueOfObject, so that a value is read from
    // where it was written; a type added to one list belongs in the other too. The qualified call
    // reads the text of the wxComboCtrl base and bypasses any GetValue of advComboTable itself.
    if (auto* table = dynamic_cast<advComboTable*>(object))
        return table->wxComboCtrl::GetValue();
    if (auto* combo = dynamic_cast<wxComboBox*>(object))
        return combo->GetValue();
    if (auto* text = dynamic_cast<wxTextCtrl*>(object))
        return text->GetValue();
    if (auto* search = dynamic_cast<wxSearchCtrl*>(object))
        return search->GetValue();
    if (auto* searchButton = dynamic_cast<advSearchCtrlButton*>(object))
        return searchButton->GetValue();
    // The number is returned as text, so 12 reads as "12".
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(object))
        return advString::FromInt(spin->GetValue());
    if (auto* label = dynamic_cast<wxStaticText*>(object))
        return label->GetLabel();
    if (auto* textButton = dynamic_cast<advTextCtrlButton*>(object))
        return textButton->GetValue();
    // Reached by any object of another type and by null, which fails each cast above.
    advTools::Assert(false);
    return wxString();
}

bool advTemplate::SetValueOfObject(wxObject* object, const wxString& value)
{
    // Writing has the side effects of each control's own setter: wxTextCtrl::SetValue, for one,
    // sends a text event, so handlers may run during this call. In a static text an ampersand
    // marks a mnemonic, so a literal one must come doubled in the value.
    if (auto* table = dynamic_cast<advComboTable*>(object))
        table->wxComboCtrl::SetValue(value);
    else if (auto* combo = dynamic_cast<wxComboBox*>(object))
        combo->SetValue(value);
    else if (auto* text = dynamic_cast<wxTextCtrl*>(object))
        text->SetValue(value);
    else if (auto* search = dynamic_cast<wxSearchCtrl*>(object))
        search->SetValue(value);
    else if (auto* searchButton = dynamic_cast<advSearchCtrlButton*>(object))
        searchButton->SetValue(value);
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(object))
        spin->SetValue(value);
    else if (auto* label = dynamic_cast<wxStaticText*>(object))
        label->SetLabel(value);
    else if (auto* textButton = dynamic_cast<advTextCtrlButton*>(object))
        textButton->SetValue(value);
    else
        return advTools::Assert(false);
    // Tells that the type is supported, not that the control accepted the text as given.
    return true;
}

int advTemplate::SetSearchTarget(advAutoCompleteFrame* target, const wxString& column)
{
    int count = 0;
    // Goes through the named objects, so a search field without a name is not reached. The count
    // goes by name as well.
    for (const auto& [name, object] : GetObjectNames())
    {
        auto* search = dynamic_cast<advSearchCtrl*>(object);
        // The composite control is not a search field itself; the one inside it is used, and it is
        // skipped and not counted if there is none.
        if (auto* panel = dynamic_cast<advSearchCtrlButton*>(object))
            search = panel->GetSearchCtrl();
        if (search)
        {
            search->SetAutoComplete(target, column);
            ++count;
        }
    }
    return count;
}
