/*
 * Fills a two-page navigation panel from XML files and turns the choices made in it into what the
 * main window shows. Load builds the pages in a fixed order, and the page getters rely on it,
 * finding each page by index and type. A selected item brings its page's lists forward, then its
 * own list, and becomes the current node, whose inherited style colours the banner and the status
 * strip. A second, one-page panel hands the chosen competition node to the courses page, then
 * closes.
 */
#include "myPanelNavigation.h"

#include <wx/menu.h>
#include <wx/tokenzr.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advPanelNavigationPage.h"
#include "advTools.h"
#include "advTreeCtrl.h"
#include "advXmlDocument.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myAuiFrameMain.h"
#include "myStatusPanel.h"
#include "panelCoursQRX.h"
#include "panelGridCompetition.h"

myPanelNavigation::myPanelNavigation(const advContext& context) : advPanelNavigation(context, false)
{
    Reload();
    Bind(wxEVT_SIZE, &myPanelNavigation::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &myPanelNavigation::OnContextMenu, this);
}

namespace
{
wxString Navigation(const wxString& attribute, const wxString& defaultValue)
{
    advApp* app = advApp::GetApp();
    return app ? app->GetNavigation(attribute, defaultValue) : defaultValue;
}
} // namespace

wxString myPanelNavigation::ContextGroup(const wxString& competitionFile)
{
    // Lowering comes first so that ".XML" is removed too: "Ski.XML" gives "/navigation_ski".
    // Folders in the setting stay in the group: "./navigation/ski.xml" gives
    // "/navigation_./navigation/ski".
    wxString name = competitionFile.Lower();
    name.Replace(".xml", wxString());
    return "/navigation_" + name;
}

wxString myPanelNavigation::GetContextGroup() const
{
    // The fallback is the bare file name, not DEFAULT_COMPETITION: without the setting the group
    // is "/navigation_competition" although Load reads "./navigation/competition.xml". Another
    // fallback would no longer find the contexts already saved.
    return ContextGroup(Navigation("competition", "competition.xml"));
}

advPanelNavigationPageTree* myPanelNavigation::GetCalendarPage() const
{
    return GetPageCount() > 0 ? dynamic_cast<advPanelNavigationPageTree*>(GetPage(0)) : nullptr;
}

advPanelNavigationPageAccordion* myPanelNavigation::GetCompetitionPage() const
{
    return GetPageCount() > 1 ? dynamic_cast<advPanelNavigationPageAccordion*>(GetPage(1)) : nullptr;
}

bool myPanelNavigation::Load()
{
    m_currentNode = nullptr;
    // Folders and items are numbered across the whole panel: the saved
    // context refers to these numbers.
    advTreeItemData::ResetCounter(0);

    // A file that cannot be read leaves its page empty; the panel still
    // comes up.
    auto* calendar = new advPanelNavigationPageTree(advContext().SetParent(this));
    calendar->Load(Navigation("calend", DEFAULT_CALENDAR));
    AddPage(calendar, "Calendrier", false, "./res/32x32_calendar.png");
    calendar->ApplyExpand();

    // Added second, which is the index GetCompetitionPage looks at. Loading it after the calendar
    // also matters to the saved context, because its items take their numbers after the
    // calendar's.
    auto* competition = new advPanelNavigationPageAccordion(advContext().SetParent(this));
    competition->Load(Navigation("competition", DEFAULT_COMPETITION));
    AddPage(competition, wxString::FromUTF8("Compétition"), true, "./res/32x32_competition.png");
    // Personal files join the same accordion, after the main file. The setting is a
    // comma-separated list whose blank entries are skipped: "a.xml, ,b.xml" loads a.xml and b.xml.
    wxStringTokenizer perso(Navigation("competition_perso", wxString()), ",");
    while (perso.HasMoreTokens())
    {
        const wxString file = perso.GetNextToken().Trim(true).Trim(false);
        if (!file.empty())
            competition->Load(file);
    }

    // Restored only once every file is loaded, since the saved numbers can refer to an item of the
    // last one. Without a configuration the pages keep the state they were loaded with.
    if (advConfig* config = advConfig::Get())
        competition->RestoreContext(*config, GetContextGroup());
    competition->Layout();
    return true;
}

bool myPanelNavigation::Save()
{
    advPanelNavigationPageAccordion* competition = GetCompetitionPage();
    advConfig* config = advConfig::Get();
    if (!advTools::Assert(competition != nullptr && config != nullptr))
        return false;
    return competition->SaveContext(*config, GetContextGroup());
}

bool myPanelNavigation::SetPersonalNavigation(const wxString& path)
{
    advApp* app = advApp::GetApp();
    advXmlDocument* settings = app ? app->GetXmlDocument() : nullptr;
    wxXmlNode* root = settings ? settings->GetRoot() : nullptr;
    if (!advTools::Assert(root != nullptr))
        return false;
    wxXmlNode* navigation = settings->GetMainNode("navigation");
    if (!navigation)
    {
        navigation = new wxXmlNode(wxXML_ELEMENT_NODE, "navigation");
        root->AddChild(navigation);
    }
    // AddAttribute appends without looking for an existing name, so the old value is removed
    // first. With an empty path, or one containing "(Vide)", nothing is added back and the next
    // Load reads no personal file.
    navigation->DeleteAttribute("competition_perso");
    if (!path.empty() && !path.Contains("(Vide)"))
        navigation->AddAttribute("competition_perso", path);
    app->SaveXmlSettings();
    return Reload();
}

void myPanelNavigation::OnPageChanged(advPanel* page)
{
    auto* frame = dynamic_cast<myAuiFrameMain*>(wxGetTopLevelParent(this));
    if (!page || !IsLoaded())
        return;
    // The lists of the page's kind come forward, the others step back.
    if (page == GetCalendarPage())
    {
        if (frame)
            frame->ShowCalendarLists();
    }
    else if (page == GetCompetitionPage())
    {
        if (frame)
            frame->ShowCompetitionLists();
        RefreshCurrentNode();
    }
}

void myPanelNavigation::OnItemFocused(advTreeItemData* data)
{
    if (data && data->GetNode() && IsLoaded())
        SetCurrentNode(data->GetNode());
}

void myPanelNavigation::OnItemSelected(advTreeItemData* data)
{
    if (!data || !data->GetNode())
        return;
    wxXmlNode* node = data->GetNode();
    advPanelNavigationPageAccordion* competition = GetCompetitionPage();
    advPanelNavigationPageTree* calendar = GetCalendarPage();
    // The node itself tells which page it came from, not the page on show. The competition page is
    // asked first, and a node found on neither changes no list but is still passed to
    // SetCurrentNode.
    const bool onCompetition = competition && competition->ContainsNode(node);
    const bool onCalendar = !onCompetition && calendar && calendar->ContainsNode(node);
    auto* frame = dynamic_cast<myAuiFrameMain*>(wxGetTopLevelParent(this));
    if (frame && (onCompetition || onCalendar))
    {
        // The lists of the node's page first, so that the node's own list,
        // brought forward and loaded next, stays shown whatever its "db".
        if (onCompetition)
            frame->ShowCompetitionLists();
        else
            frame->ShowCalendarLists();
        frame->ShowNodeList(node, data->GetNumber());
    }
    SetCurrentNode(node);
}

wxXmlNode* myPanelNavigation::GetSelectedNode() const
{
    return GetSelectedNode(GetCompetitionPage());
}

wxXmlNode* myPanelNavigation::GetSelectedNode(const advPanelNavigationPageAccordion* competition)
{
    if (!competition)
        return nullptr;
    // Each fold has its own tree and so its own selection. The first in fold order wins: with
    // items selected in folds 1 and 3, the one in fold 1 is returned. A selected item without
    // payload passes the search on.
    for (size_t n = 0; n < competition->GetFoldCount(); ++n)
        if (advTreeCtrl* tree = competition->GetFoldTree(n))
        {
            const wxTreeItemId item = tree->GetSelection();
            if (item.IsOk())
                if (advTreeItemData* data = tree->GetItemPayload(item))
                    return data->GetNode();
        }
    return nullptr;
}

void myPanelNavigation::RefreshCurrentNode()
{
    if (wxXmlNode* node = GetSelectedNode())
        SetCurrentNode(node);
}

void myPanelNavigation::SetCurrentNode(wxXmlNode* node)
{
    // Both pages must exist, which turns away calls made while Load has added only one.
    if (!node || GetPageCount() < 2)
        return;
    m_currentNode = node;
    ShowNodeStyle(node);
}

myPanelNavigation::NodeStyle myPanelNavigation::GetNodeStyle(wxXmlNode* node) const
{
    // The style is built in layers: theme colours and logo, then the node's labels and page icon,
    // then whatever the style band sets. Each early return leaves a usable style, so a null node
    // gets the theme with an empty banner.
    NodeStyle style;
    const myArtProvider* art = myApp::GetArtProvider();
    style.text = art ? art->GetColourText() : *wxBLACK;
    style.start = art ? art->GetColourGradientStart() : *wxWHITE;
    style.end = art ? art->GetColourGradientEnd() : *wxLIGHT_GREY;
    style.picture = myArtProvider::GetLogoSoft32();
    style.icon = "./res/32x32_competition.png";
    if (!node)
        return style;
    style.banner = advXmlDocument::GetAttributeChain(node, "label", "name");

    advPanelNavigationPageTree* calendar = GetCalendarPage();
    advPanelNavigationPageAccordion* competition = GetCompetitionPage();
    const bool onCompetition = competition && competition->ContainsNode(node);
    if (calendar && !onCompetition && calendar->ContainsNode(node))
        style.icon = calendar->GetImage("./res/32x32_competition.png");

    wxXmlNode* found = advPanelNavigationPage::FindInheritedStyleBand(node);
    if (!found)
        return style;
    // An attribute the band lacks leaves the target alone, so a band with just "bk_color_end"
    // keeps the theme's text and start colours.
    const auto colour = [found](const char* attribute, wxColour& target)
    {
        const wxString value = advXmlDocument::GetAttribute(found, attribute);
        if (value.empty())
            return;
        target = advPanelNavigationPage::BandColour(value);
    };
    colour("txt_color", style.text);
    colour("bk_color_start", style.start);
    colour("bk_color_end", style.end);
    const wxString image = advXmlDocument::GetAttribute(found, "image");
    if (!image.empty())
        style.picture = image;
    return style;
}

void myPanelNavigation::ShowNodeStyle(wxXmlNode* node)
{
    auto* frame = dynamic_cast<myAuiFrameMain*>(wxGetTopLevelParent(this));
    if (!frame)
        return;
    const NodeStyle style = GetNodeStyle(node);
    frame->SetBanner(style.banner, style.icon, style.picture, style.text, style.start, style.end);
    if (auto* status = dynamic_cast<myStatusPanel*>(frame->GetManager()->GetStatusPanel()))
        status->SetColours(style.text, style.start, style.end);
}

void myPanelNavigation::OnSize(wxSizeEvent& event)
{
    // A width of 200 is not stored, 201 is, so squeezing the pane to 200 or less keeps the last
    // wider value.
    if (event.GetSize().x > 200)
        if (advConfig* config = advConfig::Get())
            config->WriteInt("/navigation", "width_panel", event.GetSize().x);
    event.Skip();
}

void myPanelNavigation::OnContextMenu(wxContextMenuEvent& /*event*/)
{
    wxMenu menu;
    AppendContextMenu(&menu);
    PopupMenu(&menu);
}

// ---------------------------------------------------------------- creation

const char* const myPanelNavigationCreation::PANE = "panel_navigation_competitition_creation";

myPanelNavigationCreation::myPanelNavigationCreation(const advContext& context) : advPanelNavigation(context, true)
{
    Reload();
}

advPanelNavigationPageAccordion* myPanelNavigationCreation::GetCompetitionPage() const
{
    // The competition page is the only one here, so its index is 0 and not 1 as in
    // myPanelNavigation.
    return GetPageCount() > 0 ? dynamic_cast<advPanelNavigationPageAccordion*>(GetPage(0)) : nullptr;
}

bool myPanelNavigationCreation::Load()
{
    // Unlike myPanelNavigation::Load, this reads no personal files, restores no context and does
    // not reset the item counter.
    auto* competition = new advPanelNavigationPageAccordion(advContext().SetParent(this));
    competition->Load(Navigation("competition", myPanelNavigation::DEFAULT_COMPETITION));
    AddPage(competition, wxString::FromUTF8("Compétition"), true, "./res/32x32_competition.png");
    competition->Layout();
    return true;
}

int myPanelNavigationCreation::Choose(wxXmlNode* node)
{
    advAuiManager* manager = advAuiFrame::FindAuiManager(this);
    // A missing manager and an unknown pane both end in a pane whose IsOk is false, which leads to
    // -1 below.
    const wxAuiPaneInfo& pane = manager ? manager->GetPane(panelCoursQRX::PANE) : wxAuiNullPaneInfo;
    auto* courses = pane.IsOk() ? dynamic_cast<panelCoursQRX*>(pane.window) : nullptr;
    const int code = courses && node ? courses->CreateCompetition(node) : -1;
    wxCommandEvent close;
    // The result is already kept in code, so the pane closes in the same way when it is -1.
    OnClose(close);
    return code;
}

void myPanelNavigationCreation::OnPageChanged(advPanel* /*page*/)
{
}

void myPanelNavigationCreation::OnItemFocused(advTreeItemData* /*data*/)
{
}

void myPanelNavigationCreation::OnItemSelected(advTreeItemData* data)
{
    if (data && data->GetNode())
        Choose(data->GetNode());
}

void myPanelNavigationCreation::OnAdd()
{
    // This class does not derive from myPanelNavigation, so it passes its own page to the static
    // search. With nothing selected, nothing is made and Choose does not close the pane.
    if (wxXmlNode* node = myPanelNavigation::GetSelectedNode(GetCompetitionPage()))
        Choose(node);
}
