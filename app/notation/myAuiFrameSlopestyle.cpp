/*
 * Gives slopestyle races their window: a menu bar, a tool bar and one panelSlopestyle per race, on
 * top of the common discipline window. Menu items, tools and the print popup share one set of
 * command ids, so a command is handled in OnMenuCommand wherever it was chosen. Refreshing and
 * printing go to the current board, while backup, calculator and exit are left to the base class.
 * Install registers the function that builds the window, and Init must follow the constructor
 * before the window is shown.
 */
#include "myAuiFrameSlopestyle.h"

#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/menu.h>

#include "advApp.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advMenu.h"
#include "advTools.h"
#include "myApp.h"
#include "myBase.h"
#include "myTimingLaunch.h"
#include "panelGridCompetition.h"
#include "panelSlopestyle.h"

namespace
{
// The commands, by name, and their identifiers reserved once.
const char* const kSlopestyleCommands[] = {"configuration", "refresh",    "backup",      "calculator",
                                           "edition",       "print_list", "print_total", "exit"};
// Taken from the array, so the reserved id range grows with it. A command's id is its position
// here: "backup", at index 2, is the first id plus 2.
constexpr int kSlopestyleCommandCount = static_cast<int>(std::size(kSlopestyleCommands));

int SlopestyleFirstId()
{
    // The static local reserves the range at the first call and not during static initialisation;
    // later calls, from any window of this kind, get the same ids.
    static const int first = advTools::ReserveIds(kSlopestyleCommandCount);
    return first;
}

} // namespace

myAuiFrameSlopestyle::myAuiFrameSlopestyle(const advContext& context, const myBase& source)
    : myAuiFrameDiscipline(context), m_source(source)
{
}

myAuiFrameSlopestyle::~myAuiFrameSlopestyle() = default;

int myAuiFrameSlopestyle::GetCommandId(const char* command) const
{
    return FindCommandId(kSlopestyleCommands, kSlopestyleCommandCount, SlopestyleFirstId(), command);
}

void myAuiFrameSlopestyle::Init(const Races& races)
{
    // Menu and tool bar come before Start, whose manager update then lays out the tool bar pane
    // together with the boards.
    CreateMenu();
    CreateToolBar();
    Plan plan;
    plan.paneBoard = kPaneBoard;
    plan.paneNotebook = kPaneNotebook;
    plan.caption = "Mode Slopestyle";
    plan.notebookCaption = "Slopestyle";
    plan.icon = "16x16_freestyle.png";
    plan.titleDefault = kTitleDefault;
    // Bound without an id, so this one handler receives the menu commands and the tool clicks
    // alike: in wxWidgets wxEVT_TOOL and wxEVT_MENU are the same event type.
    Bind(wxEVT_MENU, &myAuiFrameSlopestyle::OnMenuCommand, this);
    Start(races, plan);
}

void myAuiFrameSlopestyle::CreateMenu()
{
    auto* bar = new wxMenuBar;
    auto* configuration = new wxMenu;
    AppendCommand(configuration, "configuration", "Configuration globale", "Configuration globale", "16x16_edit.png");
    bar->Append(configuration, "&Configuration");
    auto* tools = new wxMenu;
    AppendCommand(tools, "refresh", "Rafraichissement", "Rafraichissement", "16x16_synchro.png");
    tools->AppendSeparator();
    AppendCommand(tools, "backup", "Sauvegarde de la Course", "Sauvegarde de la Course", "16x16_sos.png");
    AppendCommand(tools, "calculator", "Calculatrice", "Calculatrice", "16x16_compute.png");
    bar->Append(tools, "&Outils");
    auto* edition = new wxMenu;
    AppendPrintCommands(edition);
    bar->Append(edition, "&Edition");
    auto* exit = new wxMenu;
    AppendCommand(exit, "exit", "Sortie du Mode Slopestyle", "Sortie du Mode Slopestyle", "16x16_exit.png");
    bar->Append(exit, "&Sortie");
    advMenu::ReplaceMenuBar(*this, bar);
    // No configuration dialog exists for a judged race.
    bar->Enable(GetCommandId("configuration"), false);
}

void myAuiFrameSlopestyle::CreateToolBar()
{
    advAuiToolBar* bar = NewToolBar(kPaneToolBar);
    // Without a pane manager NewToolBar returns null; the window then works from its menu bar
    // alone.
    if (!bar)
        return;
    bar->AddToolBitmap(GetCommandId("configuration"), "", Icon("32x32_config.png"), "Configuration");
    bar->AddToolBitmap(GetCommandId("refresh"), "", Icon("32x32_refresh.png"), "Rafraichissement");
    bar->AddSeparator();
    bar->AddToolBitmap(GetCommandId("edition"), "Edition", Icon("32x32_printer.png"), "Edition");
    bar->SetToolDropDown(GetCommandId("edition"), true);
    bar->AddSeparator();
    bar->AddToolBitmap(GetCommandId("backup"), "", Icon("32x32_sos.png"), "Sauvegarde");
    bar->AddToolBitmap(GetCommandId("calculator"), "Calculatrice", Icon("32x32_calc.png"), "Calculatrice");
    bar->AddStretchSpacer();
    bar->AddToolBitmap(GetCommandId("exit"), "", Icon("32x32_close.png"), "Sortie");
    // Disabled here as well as in the menu bar, since the two keep separate states for the same
    // id.
    bar->EnableTool(GetCommandId("configuration"), false);
    // Filtered by the tool's id, so drop-down events of other tools do not reach OnEditionMenu.
    bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &myAuiFrameSlopestyle::OnEditionMenu, this, GetCommandId("edition"));
    AddToolBarPane(bar, "Gestion Mode Slopestyle");
}

void myAuiFrameSlopestyle::OnEditionMenu(wxAuiToolBarEvent& event)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    if (!bar)
        return;
    wxMenu menu;
    // Filled with the same ids as the menu bar's Edition menu, so a choice made here needs no
    // handler of its own.
    AppendPrintCommands(&menu);
    advMenu::PopupBelowTool(*this, bar, event.GetId(), menu);
}

// Shared by the menu bar and the tool bar popup; a print command added here appears in both, and
// needs its name in kSlopestyleCommands and a branch in OnMenuCommand.
void myAuiFrameSlopestyle::AppendPrintCommands(wxMenu* menu)
{
    AppendCommand(menu, "print_list", "Edition Liste", "Edition Liste", "16x16_printer.png");
    AppendCommand(menu, "print_total", "Edition Finale avec Temps de Qualif.",
                  "Edition Finale avec Temps de Qualiification", "16x16_printer.png");
}

void myAuiFrameSlopestyle::OnMenuCommand(wxCommandEvent& event)
{
    // The ids are known only at run time, which rules out a switch. Ids without a branch,
    // "edition" and "configuration" among them, are skipped on to other handlers.
    const int id = event.GetId();
    if (id == GetCommandId("refresh"))
        Refresh();
    else if (id == GetCommandId("backup"))
        SaveBackup();
    else if (id == GetCommandId("calculator"))
        ShowCalculator();
    else if (id == GetCommandId("print_list"))
        PrintList();
    else if (id == GetCommandId("print_total"))
        PrintTotal();
    else if (id == GetCommandId("exit"))
        QueryExit();
    else
        event.Skip();
}

// ================================================================ boards

wxWindow* myAuiFrameSlopestyle::CreateBoard(wxWindow* parent, int event, int race)
{
    // The parent is the notebook or the frame itself, depending on the number of races; as a child
    // window, the board is deleted with it.
    return new panelSlopestyle(advContext().SetParent(parent), m_source, event, race);
}

wxString myAuiFrameSlopestyle::GetBoardTitle(wxWindow* board) const
{
    auto* slopestyle = dynamic_cast<panelSlopestyle*>(board);
    return slopestyle ? slopestyle->GetTitle() : wxString(kTitleDefault);
}

int myAuiFrameSlopestyle::GetBoardEvent(wxWindow* board) const
{
    auto* slopestyle = dynamic_cast<panelSlopestyle*>(board);
    // The value -1 means that the window is not a slopestyle board.
    return slopestyle ? slopestyle->GetCodeEvenement() : -1;
}

panelSlopestyle* myAuiFrameSlopestyle::GetCurrentBoard() const
{
    // A dynamic_cast of null gives null, so having no board and having a window of another type
    // look the same to the callers, which then answer false.
    return dynamic_cast<panelSlopestyle*>(GetCurrentBoardWindow());
}

// Hides wxWindow::Refresh within this class: a call without arguments rebuilds the current board
// and does not merely repaint the window.
bool myAuiFrameSlopestyle::Refresh()
{
    panelSlopestyle* board = GetCurrentBoard();
    return board && board->Rebuild();
}

bool myAuiFrameSlopestyle::PrintList()
{
    panelSlopestyle* board = GetCurrentBoard();
    return board && board->PrintList();
}

bool myAuiFrameSlopestyle::PrintTotal()
{
    panelSlopestyle* board = GetCurrentBoard();
    return board && board->PrintTotal();
}

void myAuiFrameSlopestyle::Install()
{
    // Only the function is stored here; it runs later, when the competitions list asks for a
    // window of this kind with the chosen races.
    panelGridCompetition::WindowMakerHook::Set(myTimingLaunch::kMakerJudged,
                                               [](panelGridCompetition& list, const myTimingLaunch::Choice& choice) {
        myBase* base = myApp::GetAppBase();
        // Answers false before anything is created, so there is no frame to undo.
        if (!base)
            return false;
        advContext context;
        context.SetLabel("Gestion Duel").SetStyle(panelGridCompetition::FrameStyle());
        auto* frame = new myAuiFrameSlopestyle(context, *base);
        // The boards are made and laid out before the frame is shown.
        frame->Init(choice.races);
        // The application opens the frame on the display that holds the competitions list; without
        // an application object it is simply shown where it is.
        if (advApp* app = advApp::GetApp())
            app->ShowFrame(frame, wxDisplay::GetFromWindow(&list));
        else
            frame->Show();
        return true;
    });
}
