// The window of judged races (slopestyle, halfpipe, big air): one board
// (panelSlopestyle) per race, on the plan of the discipline windows, with
// its menus and tool bar: refresh (the boards rebuilt from the database),
// the two reports of the current board, the competition backup, the time
// calculator and leaving. It opens no timing window. The competitions list
// opens it through the maker Install registers ("slopestyle").
#pragma once

#include "myAuiFrameDiscipline.h"

class myBase;
class panelSlopestyle;

class myAuiFrameSlopestyle : public myAuiFrameDiscipline
{
public:
    static constexpr const char* kPaneBoard = "slopestyle_panel";
    static constexpr const char* kPaneNotebook = "slopestyle_auinotebook";
    static constexpr const char* kPaneToolBar = "slopestyle_toolbar";
    static constexpr const char* kTitleDefault = "Mode Slopestyle";

    // The boards copy `source` (the application's database).
    myAuiFrameSlopestyle(const advContext& context, const myBase& source);
    ~myAuiFrameSlopestyle() override;

    // Menus, tool bar, one board per race, title.
    void Init(const Races& races);

    panelSlopestyle* GetCurrentBoard() const;
    // Identifiers of the commands.
    int GetCommandId(const char* command) const override;

    // The board rebuilt from the database; false without board.
    bool Refresh();
    bool PrintList();
    bool PrintTotal();

    static void Install();

protected:
    wxWindow* CreateBoard(wxWindow* parent, int event, int race) override;
    wxString GetBoardTitle(wxWindow* board) const override;
    int GetBoardEvent(wxWindow* board) const override;

private:
    void CreateMenu();
    void CreateToolBar();
    void OnMenuCommand(wxCommandEvent& event);
    void OnEditionMenu(wxAuiToolBarEvent& event);
    // The two prints, as the "Edition" menu and the tool's drop-down list them.
    void AppendPrintCommands(wxMenu* menu);

    const myBase& m_source;
};
