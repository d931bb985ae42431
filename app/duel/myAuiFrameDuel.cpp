/*
 * Carries the commands of the duel window to the board in front and manages the timing windows of
 * single duels. Menu bar, tool bar and drop-down menu share one block of identifiers, so their
 * choices meet in OnMenuCommand, which hands each to a method. The board commands ask
 * GetCurrentBoard first and do nothing without one. Timing windows are found by walking the
 * application's frames and comparing event and run code. The competitions list reaches this window
 * through the maker set by Install, which constructs it and then calls Init.
 */
#include "myAuiFrameDuel.h"

#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/menu.h>

#include "advApp.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advMenu.h"
#include "advTools.h"
#include "chronoDialogTourDuel.h"
#include "chronoFrameRules.h"
#include "dialogDuelConfig.h"
#include "myApp.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "myTimingLaunch.h"
#include "panelDuel.h"
#include "panelGridCompetition.h"

namespace
{
// The commands, by name, and their identifiers reserved once.
const char* const kDuelCommands[] = {"configuration", "refresh",    "tile_vertical", "tile_horizontal",
                                     "backup",        "calculator", "edition",       "print_bracket",
                                     "print_range",   "print_list", "print_total",   "exit"};
// Taken from the array, 12 names at present, so a command added above is counted in both the
// reservation and the lookup.
constexpr int kDuelCommandCount = static_cast<int>(std::size(kDuelCommands));

int DuelFirstId()
{
    // A function static is set at the first call, not while the program's globals are being built;
    // later calls, from whatever duel window, get the same first identifier.
    static const int first = advTools::ReserveIds(kDuelCommandCount);
    return first;
}

// The timing windows among the application's frames, in their order.
std::vector<myAuiFrameChrono*> ChronoFrames()
{
    // Made afresh at each call, since frames come and go. The pointers are for immediate use and
    // are not to be kept or deleted by the caller.
    std::vector<myAuiFrameChrono*> frames;
    if (advApp* app = advApp::GetApp())
        for (int i = 0; i < app->GetNbFrames(); ++i)
            if (auto* chrono = dynamic_cast<myAuiFrameChrono*>(app->GetFrame(i)))
                frames.push_back(chrono);
    return frames;
}
} // namespace

// Only a reference to the database is held, so it must outlive the window: CreateBoard reads it
// whenever a board is made.
myAuiFrameDuel::myAuiFrameDuel(const advContext& context, const myBase& source)
    : myAuiFrameDiscipline(context), m_source(source)
{
}

myAuiFrameDuel::~myAuiFrameDuel() = default;

int myAuiFrameDuel::GetCommandId(const char* command) const
{
    return FindCommandId(kDuelCommands, kDuelCommandCount, DuelFirstId(), command);
}

void myAuiFrameDuel::Init(const Races& races)
{
    CreateMenu();
    CreateToolBar();
    Plan plan;
    plan.paneBoard = kPaneBoard;
    plan.paneNotebook = kPaneNotebook;
    plan.caption = "Duel";
    plan.notebookCaption = "Duel";
    plan.icon = "16x16_parallel.png";
    plan.titleDefault = kTitleDefault;
    // Bound without an identifier, so the frame's menu events all come here, tool clicks included,
    // as wxWidgets sends both under one event type. OnMenuCommand must therefore skip what it does
    // not know.
    Bind(wxEVT_MENU, &myAuiFrameDuel::OnMenuCommand, this);
    Start(races, plan);
}

void myAuiFrameDuel::CreateMenu()
{
    auto* bar = new wxMenuBar;
    auto* configuration = new wxMenu;
    AppendCommand(configuration, "configuration", "Configuration globale", "Configuration globale", "16x16_edit.png");
    bar->Append(configuration, "&Configuration");
    auto* tools = new wxMenu;
    AppendCommand(tools, "refresh", "Rafraichissement", "Rafraichissement des Duels", "16x16_synchro.png");
    AppendCommand(tools, "tile_vertical", "Mosaique Verticale Chrono", "Mosaique Verticale Chrono",
                  "16x16_vertical_tile.png");
    AppendCommand(tools, "tile_horizontal", "Mosaique Horizontale Chrono", "Mosaique Horizontale Chrono",
                  "16x16_horizontal_tile.png");
    tools->AppendSeparator();
    AppendCommand(tools, "backup", "Sauvegarde de la Course", "Sauvegarde de la Course", "16x16_sos.png");
    AppendCommand(tools, "calculator", "Calculatrice", "Calculatrice", "16x16_compute.png");
    bar->Append(tools, "&Outils");
    auto* edition = new wxMenu;
    AppendCommand(edition, "print_bracket", "Edition Tableau Complet", "Edition Tableau Complet", "16x16_printer.png");
    AppendCommand(edition, "print_range", "Edition Tableau Partiel", "Edtiion Tableau Partiel", "16x16_printer.png");
    AppendCommand(edition, "print_list", "Edition Liste", "Edition Liste", "16x16_printer.png");
    AppendCommand(edition, "print_total", "Edition Finale avec Temps de Qualif.",
                  "Edition Finale avec Temps de Qualiification", "16x16_printer.png");
    bar->Append(edition, "&Edition");
    auto* exit = new wxMenu;
    AppendCommand(exit, "exit", "Sortie du Mode Duel", "Sortie du Mode Duel", "16x16_exit.png");
    bar->Append(exit, "&Sortie");
    advMenu::ReplaceMenuBar(*this, bar);
}

void myAuiFrameDuel::CreateToolBar()
{
    advAuiToolBar* bar = NewToolBar(kPaneToolBar);
    // Without a bar the window still works from its menus, which carry the same commands.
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
    bar->AddToolBitmap(GetCommandId("tile_vertical"), "", Icon("32x32_vertical_tile.png"), "Mosaique Verticale Chrono");
    bar->AddToolBitmap(GetCommandId("tile_horizontal"), "", Icon("32x32_horizontal_tile.png"),
                       "Mosaique Horizontale Chrono");
    bar->AddStretchSpacer();
    bar->AddToolBitmap(GetCommandId("exit"), "", Icon("32x32_close.png"), "Sortie");
    // Tied to the one identifier, so a drop-down of another tool would not open the edition menu.
    bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &myAuiFrameDuel::OnEditionMenu, this, GetCommandId("edition"));
    AddToolBarPane(bar, "Gestion Mode Duel");
}

void myAuiFrameDuel::OnEditionMenu(wxAuiToolBarEvent& event)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    if (!bar)
        return;
    // The menu lives on the stack and goes when the method returns. Its entries carry the
    // identifiers of the menu bar's Edition entries, so a choice needs no handler of its own.
    wxMenu menu;
    AppendCommand(&menu, "print_bracket", "Edition Tableau Total", "Edition Tableau Total", "16x16_printer.png");
    AppendCommand(&menu, "print_range", "Edition Tableau Partiel", "Edition Tableau Partiel", "16x16_printer.png");
    AppendCommand(&menu, "print_list", "Edition Liste", "Edition Liste", "16x16_printer.png");
    AppendCommand(&menu, "print_total", "Edition Finale avec Temps de Qualif.",
                  "Edition Finale avec Temps de Qualiification", "16x16_printer.png");
    advMenu::PopupBelowTool(*this, bar, event.GetId(), menu);
}

void myAuiFrameDuel::OnMenuCommand(wxCommandEvent& event)
{
    // The identifiers are reserved at run time and cannot be the cases of a switch, hence the
    // chain of comparisons. "edition" has no branch: OnEditionMenu answers its tool, and a plain
    // command with that identifier goes on through Skip.
    const int id = event.GetId();
    if (id == GetCommandId("configuration"))
        Configure();
    else if (id == GetCommandId("refresh"))
        Refresh();
    else if (id == GetCommandId("tile_vertical"))
        TileChronoFrames(false);
    else if (id == GetCommandId("tile_horizontal"))
        TileChronoFrames(true);
    else if (id == GetCommandId("backup"))
        SaveBackup();
    else if (id == GetCommandId("calculator"))
        ShowCalculator();
    else if (id == GetCommandId("print_bracket"))
        PrintBracket();
    else if (id == GetCommandId("print_range"))
        PrintBracketRange();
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

wxWindow* myAuiFrameDuel::CreateBoard(wxWindow* parent, int event, int race)
{
    // The board copies m_source into a database object of its own, so two boards of one window do
    // not see each other's loaded tables.
    return new panelDuel(advContext().SetParent(parent), m_source, event, race);
}

wxString myAuiFrameDuel::GetBoardTitle(wxWindow* board) const
{
    auto* duel = dynamic_cast<panelDuel*>(board);
    // A null window and a window of another kind both fail the cast and get the default title.
    return duel ? duel->GetTitle() : wxString(kTitleDefault);
}

int myAuiFrameDuel::GetBoardEvent(wxWindow* board) const
{
    auto* duel = dynamic_cast<panelDuel*>(board);
    return duel ? duel->GetCodeEvenement() : -1;
}

panelDuel* myAuiFrameDuel::GetCurrentBoard() const
{
    return dynamic_cast<panelDuel*>(GetCurrentBoardWindow());
}

myAuiFrameDuel* myAuiFrameDuel::FindFrame(wxWindow* window)
{
    // A nearest docking frame of another kind gives null, so callers must test the result.
    return dynamic_cast<myAuiFrameDuel*>(advAuiFrame::FindAuiFrame(window));
}

bool myAuiFrameDuel::Configure()
{
    panelDuel* board = GetCurrentBoard();
    if (!board)
        return false;
    dialogDuelConfig dialog(advContext().SetParent(this), board);
    // The result is not looked at, because the dialog stores and rebuilds by itself when
    // validated. True says that there was a board to configure, not that anything was saved.
    dialog.ShowModal();
    return true;
}

// Hides wxWindow::Refresh in this class: called on the duel frame it recomputes the current board
// instead of asking for a repaint.
bool myAuiFrameDuel::Refresh()
{
    panelDuel* board = GetCurrentBoard();
    if (board)
        board->Rebuild();
    return board != nullptr;
}

bool myAuiFrameDuel::PrintList()
{
    panelDuel* board = GetCurrentBoard();
    return board && board->PrintList();
}

bool myAuiFrameDuel::PrintTotal()
{
    panelDuel* board = GetCurrentBoard();
    return board && board->PrintTotal();
}

bool myAuiFrameDuel::PrintBracket()
{
    panelDuel* board = GetCurrentBoard();
    // 1 and -1 are the bounds the board leaves out when it fills the report's globals, so this
    // call sets no limit at all.
    return board && board->PrintBracket(1, -1, 1, -1, false);
}

bool myAuiFrameDuel::PrintBracketRange()
{
    panelDuel* board = GetCurrentBoard();
    if (!board)
        return false;
    // The highest duel offered is the first round's count. A ladder of 8, 4, 2 and 1 duels offers
    // rounds 1 to 4 and duels 1 to 8.
    chronoDialogTourDuel dialog(advContext().SetParent(this), 1, board->GetNbTour(), 1, board->GetNbDuel(1));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    return board->PrintBracket(dialog.GetTourMin(), dialog.GetTourMax(), dialog.GetDuelMin(), dialog.GetDuelMax(),
                               dialog.IsPortrait());
}

// ================================================================ timing windows

myAuiFrameChrono* myAuiFrameDuel::FindChronoFrame(int event, int race, int tour, int duel)
{
    // Race 2, round 3, duel 4 gives 203004. The code does not hold the event, which is why the
    // loop compares the event as well.
    const int run = chronoFrameRules::MakeCodeDuel(race, tour, duel);
    for (myAuiFrameChrono* chrono : ChronoFrames())
        if (chrono->GetCodeEvenement() == event && chrono->GetCodeManche() == run)
            return chrono;
    return nullptr;
}

myAuiFrameChrono* myAuiFrameDuel::CreateChrono(panelDuel* board, int tour, int duel)
{
    if (!advTools::Assert(board != nullptr))
        return nullptr;
    const int event = board->GetCodeEvenement();
    const int race = board->GetCodeEpreuve();
    // A window already open for this duel comes back as it is, so one duel does not get two
    // windows. The steps below are for a new window only.
    if (myAuiFrameChrono* found = FindChronoFrame(event, race, tour, duel))
        return found;
    SetFocus();
    // No parent is set here, so the timing window is not tied to the duel frame by wxWidgets;
    // AddOwnTimingWindow below makes that link.
    advContext context;
    context.SetLabel(wxString::FromUTF8("Chronométrage"))
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER |
                  wxCLIP_CHILDREN | wxSUNKEN_BORDER);
    // Made with this window's notification server, which puts both on the same bus. The window is
    // a top-level one and is ended with Destroy, not delete.
    auto* chrono = new myAuiFrameChrono(context, event, chronoFrameRules::MakeCodeDuel(race, tour, duel), kTimingMode,
                                        false, false, GetNotificationServer());
    SetFocus();
    chrono->SetSize(advTools::GetDisplaySizeRatio(this, 2, 3, 0, 0));
    chrono->Centre(wxBOTH);
    if (advApp* app = advApp::GetApp())
        app->AddFrame(chrono);
    AddOwnTimingWindow(chrono);
    // The board's destructor recognises its timing windows by this link and destroys them before
    // its database goes.
    chrono->AttachDuelBoard(board);
    chrono->SetLayoutTourDuel();
    return chrono;
}

bool myAuiFrameDuel::OpenChrono(panelDuel* board, int tour, int duel)
{
    // CreateChrono does not show a new window; showing is left to this method, which treats a
    // found window and a new one alike.
    myAuiFrameChrono* chrono = CreateChrono(board, tour, duel);
    if (!advTools::Assert(chrono != nullptr))
        return false;
    chrono->SetFocus();
    chrono->Show();
    return true;
}

std::vector<wxRect> myAuiFrameDuel::TileRects(int count, int width, int height, bool horizontal)
{
    std::vector<wxRect> rects;
    for (int k = 0; k < count; ++k)
    {
        if (horizontal)
        {
            // 32 pixels are kept for the side margins. Three windows on 1232 × 896 get 1200 / 3 =
            // 400 in width and 800 in height, at x = 16, 416 and 816. The division is reached only
            // when count is at least 1.
            const int w = (width - 32) / count;
            rects.emplace_back(16 + k * w, 80, w, height - 96);
        }
        else
        {
            // On the same 1232 × 896 area, three windows get 800 / 3 = 266 in height, at y = 80,
            // 346 and 612; the two pixels lost in the integer division stay free at the bottom.
            const int h = (height - 96) / count;
            rects.emplace_back(16, 80 + k * h, width - 32, h);
        }
    }
    return rects;
}

bool myAuiFrameDuel::TileChronoFrames(bool horizontal)
{
    std::vector<myAuiFrameChrono*> frames = ChronoFrames();
    if (frames.empty())
        return false;
    const wxSize area = advTools::GetDisplaySizeRatio(this, 1, 1, 0, 0);
    const std::vector<wxRect> rects =
        TileRects(static_cast<int>(frames.size()), area.GetWidth(), area.GetHeight(), horizontal);
    // The last frame first.
    for (size_t k = 0; k < frames.size(); ++k)
    {
        // Of three windows the third takes the first place and the first takes the last. Being
        // handled last, the first window ends up with the focus.
        myAuiFrameChrono* chrono = frames[frames.size() - 1 - k];
        chrono->SetSize(rects[k]);
        chrono->SetFocus();
    }
    return true;
}

void myAuiFrameDuel::Install()
{
    // The maker captures nothing: it takes the races from the choice and the database from the
    // application at the moment of opening, so it can be registered before a database exists.
    panelGridCompetition::WindowMakerHook::Set(myTimingLaunch::kMakerDuel,
                                               [](panelGridCompetition& list, const myTimingLaunch::Choice& choice) {
        myBase* base = myApp::GetAppBase();
        if (!base)
            return false;
        advContext context;
        context.SetLabel("Gestion Duel").SetStyle(panelGridCompetition::FrameStyle());
        // Created on the heap and left to wxWidgets, as a top-level window deletes itself once
        // destroyed. Init must follow, since the constructor makes no menus and no boards.
        auto* frame = new myAuiFrameDuel(context, *base);
        frame->Init(choice.races);
        // The list is used just to find its display, so the duel window opens on the same screen.
        if (advApp* app = advApp::GetApp())
            app->ShowFrame(frame, wxDisplay::GetFromWindow(&list));
        else
            frame->Show();
        return true;
    });
}
