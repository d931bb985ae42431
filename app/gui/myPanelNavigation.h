// The program's navigation panel, the main window's left pane: a calendar
// tree ("Calendrier") and an accordion of competition folders
// ("Compétition") read from the navigation files the settings name
// ("main/navigation": "calend", "competition", "competition_perso"). It
// remembers which folders and items were collapsed and which item was
// current in the INI file, under a group named after the competition file,
// and writes its width whenever the user widens it past 200 pixels.
#pragma once

#include <wx/colour.h>

#include "advPanelNavigation.h"

class advPanelNavigationPageAccordion;
class advPanelNavigationPageTree;
class wxXmlNode;

class myPanelNavigation : public advPanelNavigation
{
public:
    static constexpr const char* DEFAULT_CALENDAR = "./navigation/calendrier.xml";
    static constexpr const char* DEFAULT_COMPETITION = "./navigation/competition.xml";

    explicit myPanelNavigation(const advContext& context);

    // The INI group of the saved context: "/navigation_" and the competition
    // file's name in lower case with every ".xml" removed.
    static wxString ContextGroup(const wxString& competitionFile);
    wxString GetContextGroup() const;

    advPanelNavigationPageTree* GetCalendarPage() const;
    advPanelNavigationPageAccordion* GetCompetitionPage() const;

    // How the main window's banner and status strip show a node.
    struct NodeStyle
    {
        wxString banner;  // the labels (else names) of the node and its ancestors
        wxString icon;    // left picture: the page's
        wxString picture; // right picture: the style band's, else the edition's logo
        wxColour text;
        wxColour start;
        wxColour end;
    };
    // The theme's colours and the edition's logo, replaced by what the
    // node's inherited style band sets.
    NodeStyle GetNodeStyle(wxXmlNode* node) const;

    wxXmlNode* GetCurrentNode() const { return m_currentNode; }
    // On the competition page, the item of the first tree holding a selection.
    wxXmlNode* GetSelectedNode() const;
    static wxXmlNode* GetSelectedNode(const advPanelNavigationPageAccordion* page);
    void RefreshCurrentNode();
    void SetCurrentNode(wxXmlNode* node);

    // ---- advPanelNavigation ----
    // The calendar and competition pages, then the saved context.
    bool Load() override;
    // The competition page's context into the INI file.
    bool Save() override;
    bool SetPersonalNavigation(const wxString& path) override;
    void OnPageChanged(advPanel* page) override;
    void OnItemFocused(advTreeItemData* data) override;
    void OnItemSelected(advTreeItemData* data) override;

private:
    // The node's style on the main window's banner and status strip.
    void ShowNodeStyle(wxXmlNode* node);
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    wxXmlNode* m_currentNode = nullptr;
};

// The competitions tree of the competition navigation file in creation
// mode, held by the floating pane "panel_navigation_competitition_creation"
// that the courses tool bar opens: choosing an item (or "Ajouter" on the
// selected one) makes a new ski-school competition of it on the courses
// page "panel_cours_qrx", then the pane closes, whatever came of it.
class myPanelNavigationCreation : public advPanelNavigation
{
public:
    static const char* const PANE; // "panel_navigation_competitition_creation"

    explicit myPanelNavigationCreation(const advContext& context);

    advPanelNavigationPageAccordion* GetCompetitionPage() const;
    // The node to the courses page's CreateCompetition, then the pane
    // hidden; the new code, -1 when none was made (or no courses page).
    int Choose(wxXmlNode* node);

    // ---- advPanelNavigation ----
    bool Load() override;
    // Nothing is shown for a page change or a focused item.
    void OnPageChanged(advPanel* page) override;
    void OnItemFocused(advTreeItemData* data) override;
    void OnItemSelected(advTreeItemData* data) override;
    void OnAdd() override;
};
