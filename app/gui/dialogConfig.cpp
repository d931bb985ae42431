// The configuration dialog: construction, the change handler over the rows
// of myConfigRules, and closing with the restarts of the marked links.
#include "dialogConfig.h"

#include <wx/accel.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myApp.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myConfigRules.h"

namespace
{
const char* const kCaption = "Configuration";

// Copies the caller's record, key included, since the constructor later reads the key from the
// original to choose the page.
advContext ConfigRecord(const advContext& context)
{
    advContext copy(context);
    const wxSize twoThirds = advTools::GetDisplaySizeTwoThirds(nullptr, 0, 0);
    // The height is nine tenths of the two-thirds size, multiplied before dividing to keep the
    // integer precision: 720 gives 6480 / 10 = 648.
    copy.SetStyle(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER).SetLabel(kCaption).SetSizeWH(700, twoThirds.y * 9 / 10);
    return copy;
}

wxString ConfigText(const char* text)
{
    return wxString::FromUTF8(text);
}
} // namespace

// Handlers are bound before the pages are built, and the first page is selected last, once all the
// pages exist. Without a "pg" object in the layout no page is built, but the dialog can still be
// closed.
dialogConfig::dialogConfig(const advContext& context, myBase* base) : advDialog(ConfigRecord(context)), m_base(base)
{
    SetIcon(advIcon("32x32_tools.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", "config_global");
    // Escape is the "Fermer" command (5101), restarts included.
    SetEscapeCloses(false);
    m_restart = 0;
    m_manager = GetTemplateObject<wxPropertyGridManager>("pg");
    if (m_manager)
    {
        m_manager->Bind(wxEVT_PG_CHANGED, &dialogConfig::OnPropertyChanged, this);
        m_manager->Bind(wxEVT_PG_PAGE_CHANGED, &dialogConfig::OnPageChanged, this);
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_UP, ConfigText("Réduire"), advBitmap("32x32_contract.png", wxBITMAP_TYPE_PNG),
                           ConfigText("Tout Réduire"));
        bar->AddToolBitmap(wxID_DOWN, "Etendre", advBitmap("32x32_expand.png", wxBITMAP_TYPE_PNG), "Tout Etendre");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Fermer", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer (Esc)");
        bar->Realize();
        Bind(wxEVT_MENU, &dialogConfig::OnClose, this, wxID_CANCEL);
        Bind(wxEVT_MENU, &dialogConfig::OnCollapseAll, this, wxID_UP);
        Bind(wxEVT_MENU, &dialogConfig::OnExpandAll, this, wxID_DOWN);
        wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
        SetAcceleratorTable(wxAcceleratorTable(1, &escape));
        // The key also reaches the dialog when a grid editor holds the focus.
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            // Any other key, or Escape with a modifier, is skipped so that it goes on to the grid
            // and its editors.
            if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers())
            {
                event.Skip();
                return;
            }
            wxCommandEvent close(wxEVT_MENU, wxID_CANCEL);
            OnClose(close);
        });
    }
    // However the window is closed, the marked links restart.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // The event is not skipped, so OnClose alone decides how the window goes: it ends the
        // modal run or hides the dialog, and does not destroy it.
        wxCommandEvent close(wxEVT_MENU, wxID_CANCEL);
        OnClose(close);
    });
    if (m_manager)
    {
        BuildPageZDPL(m_manager);
        BuildPageGlobal(m_manager);
        BuildPageReseau(m_manager);
        BuildPageImpression(m_manager);
        BuildPageAPropos(m_manager, m_base);
        // An empty key and a name no page bears both give wxNOT_FOUND, and the first page is
        // shown.
        const int page = context.GetKey().empty() ? wxNOT_FOUND : m_manager->GetPageByName(context.GetKey());
        if (page != wxNOT_FOUND)
            m_manager->SelectPage(page);
        else if (m_manager->GetPageCount() > 0)
            m_manager->SelectPage(0);
    }
    Fit();
    Centre(wxBOTH);
}

dialogConfig::~dialogConfig() = default;

myBase* dialogConfig::Base() const
{
    // Asked at each use, so without a base of its own the dialog follows the application's current
    // one.
    return m_base ? m_base : myApp::GetAppBase();
}

bool dialogConfig::SaveSettings()
{
    advApp* app = advApp::GetApp();
    if (!advTools::Assert(app != nullptr))
        return false;
    // Writes the whole settings document, so earlier changes whose save failed are written as well
    // once a save succeeds.
    if (app->SaveXmlSettings())
        return true;
    // The change stays in memory only: say so, it would be lost at restart.
    advPrompt::Box(ConfigText("Enregistrement de la configuration impossible : ") +
                       advXmlDocument::GetAppSettingsPath(),
                   "Erreur", wxOK | wxICON_ERROR);
    return false;
}

void dialogConfig::EnablePropertyByName(wxPropertyGridManager* grid, const wxString& name, bool enable)
{
    if (!grid)
        return;
    if (wxPGProperty* property = grid->GetPropertyByName(name))
        grid->EnableProperty(property, enable);
}

// Null when the settings are not loaded, or when ScenarioNode yields none; callers must test it.
wxXmlNode* dialogConfig::GetScenarioNode(int number, bool create)
{
    advXmlDocument* settings = advApp::GetXmlSettings();
    return settings ? myConfigRules::ScenarioNode(*settings, number, create) : nullptr;
}

bool dialogConfig::SetScenarioAttribute(int number, const wxString& attribute, const wxString& value)
{
    wxXmlNode* node = GetScenarioNode(number, true);
    if (!node)
        return false;
    advXmlDocument::SetAttribute(node, attribute, value);
    return SaveSettings();
}

// Called after each entry in the administrator field, so the rows follow the mode whether the code
// was accepted, refused or cleared.
void dialogConfig::ShowAdminMode()
{
    advApp* app = advApp::GetApp();
    const bool admin = app && app->IsAdminMode();
    if (!m_manager)
        return;
    // Read-only still lets the season be seen and selected, whereas the new-code row below is
    // disabled outright. Without an application object both are locked.
    if (wxPGProperty* season = m_manager->GetPropertyByName("soft_saison"))
        season->ChangeFlag(wxPG_PROP_READONLY, !admin);
    EnablePropertyByName(m_manager, "env_admin_new", admin);
}

void dialogConfig::OnPropertyChanged(wxPropertyGridEvent& event)
{
    // Handled here: the grid has nothing more to do with it.
    if (wxPGProperty* property = event.GetProperty())
        Store(property);
}

// The property's name selects a rule row, and the row's target selects the path. Special targets
// do their own storing and return inside the switch; plain settings leave it and share the check,
// the write, the group update and the restart mark below.
void dialogConfig::Store(wxPGProperty* property)
{
    using namespace myConfigRules;
    const Row row = FindRow(property->GetName());
    // The grid gives check boxes and texts in different forms, so ValueText must be told which one
    // it is reading.
    const bool isBoolean = dynamic_cast<wxBoolProperty*>(property) != nullptr;
    // The full value: "true"/"false" for a check box (never the translated
    // label), the clear text of a masked one.
    const wxString value = ValueText(property->GetValueAsString(wxPG_FULL_VALUE), isBoolean);
    advXmlDocument* settings = advApp::GetXmlSettings();
    advApp* app = advApp::GetApp();
    if (!advTools::Assert(settings != nullptr && app != nullptr))
        return;
    switch (row.target)
    {
    case Target::None:
        // Reference entries and unknown names store nothing.
        advTools::Assert(false);
        return;
    case Target::LessonsMode:
    {
        // The node is not created here: without an existing lessons node the mode is not stored.
        // The attribute case below does create it.
        wxXmlNode* node = LessonsNode(*settings, false);
        if (!advTools::Assert(node != nullptr))
            return;
        // Everything but "0" and "false", in any letter case, counts as the web mode. So "False"
        // stores qrx_std and disables the properties of the group, while "1" stores qrx_Zelk and
        // enables them.
        const bool web = !(value == "0" || value.IsSameAs("false", false));
        advXmlDocument::SetAttribute(node, row.attribute, web ? "qrx_Zelk" : "qrx_std");
        for (const wxString& name : row.group)
            EnablePropertyByName(m_manager, name, web);
        SaveSettings();
        return;
    }
    case Target::LessonsAttribute:
    {
        wxXmlNode* node = LessonsNode(*settings, true);
        if (!advTools::Assert(node != nullptr))
            return;
        advXmlDocument::SetAttribute(node, row.attribute, value);
        SaveSettings();
        return;
    }
    // Saves by itself, so no SaveSettings follows.
    case Target::Scenario: SetScenarioAttribute(row.scenario, row.attribute, value); return;
    // Goes to the competition database and not to the settings document, so there is nothing to
    // save here.
    case Target::School: StoreParametreEcole(property, Base()); return;
    case Target::Season:
    {
        // Without a database the season is not written to the settings either, which keeps the two
        // from differing.
        myBase* base = Base();
        if (!advTools::Assert(base != nullptr))
            return;
        // Held for the next start too: every workstation of a race agrees.
        base->SetActiveSaison(value);
        if (wxXmlNode* option = settings->GetMainNode(row.section, true))
            advXmlDocument::SetAttribute(option, row.attribute, value);
        SaveSettings();
        // The title is made again after the new season is in place.
        if (myAuiFrameMain* frame = myApp::GetFrameMain())
            frame->SetLabel(myAuiFrameMain::MakeTitle());
        return;
    }
    case Target::Trace:
        if (wxXmlNode* option = settings->GetMainNode(row.section, true))
            advXmlDocument::SetAttribute(option, row.attribute, value);
        // The document keeps the full text of the choice, while the running application gets the
        // number LeadingInt takes from it, effective at once.
        app->SetTrace(LeadingInt(value));
        SaveSettings();
        return;
    case Target::DisplayGesture:
        app->SetDisplayGesture(value == "1");
        SaveSettings();
        return;
    case Target::DisplayClass:
        // Passes the index of the choice and not its text, so the order of the choices matters.
        app->SetDisplayClass(property->GetChoiceSelection());
        SaveSettings();
        return;
    case Target::Admin:
        // The code typed turns administrator mode on when it is the stored
        // one; an empty text turns it off. Nothing typed is ever stored here.
        if (value.empty())
            app->LeaveAdminMode();
        else
            app->SetAdminMode(value);
        // Clears the typed code from the grid, whether it was accepted or not. Setting a value
        // from code sends no change event, so Store is not entered again.
        property->SetValueFromString(wxString());
        ShowAdminMode();
        return;
    case Target::AdminCode:
        // A new code needs the current one first (administrator mode).
        if (advTools::Assert(app->IsAdminMode()) && !value.empty())
        {
            app->SetAdmin(value);
            SaveSettings();
        }
        // Cleared even when nothing was stored, so the new code does not stay in the grid.
        property->SetValueFromString(wxString());
        return;
    case Target::CipherPassword:
        // Handed to the current context alone; this path does not write the settings document.
        if (myBaseContext* context = myApp::GetContext())
            context->SetCipherPassword(value);
        return;
    case Target::Setting: break;
    }
    // Checked before the section node is fetched, so a refused value leaves the document
    // untouched. For a port, 70000 brings up the message, and the property goes back to what
    // ShownAfterRefusal gives.
    if (!IsAccepted(row, value))
    {
        advPrompt::Box(row.check == Check::Port ? ConfigText("Port invalide : une valeur de 1 à 65535 est attendue.")
                                                : ConfigText("Marge invalide : une valeur positive est attendue."),
                       "Erreur", wxOK | wxICON_ERROR);
        property->SetValueFromString(ShownAfterRefusal(*settings, row));
        return;
    }
    // The section is created when missing, so a first change works on a document that lacks it.
    wxXmlNode* node = settings->GetMainNode(row.section, true);
    if (!advTools::Assert(node != nullptr))
        return;
    // Both the text and the choice index are passed, as the rule row decides which form is stored.
    advXmlDocument::SetAttribute(node, row.attribute, StoredValue(row, value, property->GetChoiceSelection()));
    // The dependent properties are usable just while this one is "1".
    for (const wxString& name : row.group)
        EnablePropertyByName(m_manager, name, value == "1");
    SaveSettings();
    // Marks add up until OnClose: two changes to the same link set the same bit and lead to one
    // restart. The mark is set even when the save failed, because the new value is already in
    // memory.
    m_restart |= row.restart;
}

void dialogConfig::OnPageChanged(wxPropertyGridEvent& event)
{
    // GetPageName needs a valid index, and the selected page is negative while there is none.
    if (m_manager && m_manager->GetSelectedPage() >= 0)
        SetTitle(ConfigText("Configuration : ") + m_manager->GetPageName(m_manager->GetSelectedPage()));
    event.Skip();
}

// The button, Escape and the window's close event all end here. Links restart now and not at each
// change, so that several edits to one link are taken up together.
void dialogConfig::OnClose(wxCommandEvent&)
{
    using namespace myConfigRules;
    if (advApp* app = advApp::GetApp())
    {
        // Each marked link once, whatever the number of its changes.
        if (m_restart & RESTART_WEBSOCKET_SERVER)
            app->StartWebSocketServer();
        if (m_restart & RESTART_WEBSOCKET_CLIENT)
            app->StartWebSocketClient();
        if (m_restart & RESTART_NOTIFICATION_SERVER)
            app->GetNotificationRelay().StartNotificationServer();
        if (m_restart & RESTART_NOTIFICATION_CLIENT)
            app->GetNotificationRelay().StartNotificationClient();
    }
    // Cleared so that a second close, or a later showing of the same dialog, does not restart the
    // links again.
    m_restart = 0;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
    {
        // A dialog shown without a modal loop is hidden and stays alive; its creator can still
        // read the return code and the marks.
        SetReturnCode(wxID_CANCEL);
        Hide();
    }
}

void dialogConfig::OnCollapseAll(wxCommandEvent&)
{
    // Works on the page in view; the other pages keep their state. Iterating over categories
    // leaves out ordinary properties, and without a manager the page is null and nothing happens.
    if (wxPropertyGridPage* page = m_manager ? m_manager->GetCurrentPage() : nullptr)
        for (wxPropertyGridIterator it = page->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it)
            page->Collapse(*it);
}

void dialogConfig::OnExpandAll(wxCommandEvent&)
{
    // The same walk as OnCollapseAll, in the other direction, and also limited to the current
    // page.
    if (wxPropertyGridPage* page = m_manager ? m_manager->GetCurrentPage() : nullptr)
        for (wxPropertyGridIterator it = page->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it)
            page->Expand(*it);
}
