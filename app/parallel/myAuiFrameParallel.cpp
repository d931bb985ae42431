/*
 * Runs the window of parallel races, with a board per race, a tool bar holding a left and a right
 * banner, and one timing window shared by the boards. Install registers the maker that the
 * competitions list calls; Init then builds the menus and the bar and starts the boards. Menu
 * commands act on the current board. OpenChrono leads from a heat to its timing: it keeps the open
 * timing window if that serves the same board and mode, or else replaces it, then sets the banners
 * and loads the heat into the timing engine.
 */
#include "myAuiFrameParallel.h"

#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/menu.h>

#include "advApp.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advTemplateConsole.h"
#include "advTemplateMatrix.h"
#include "advTools.h"
#include "chronoRunEngine.h"
#include "dialogParallelConfig.h"
#include "myApp.h"
#include "myAuiFrameChrono.h"
#include "myBase.h"
#include "myTimingLaunch.h"
#include "panelGridCompetition.h"
#include "panelParallel.h"
#include "sqlEngine.h"
#include "vpeBanner.h"
#include "vpeObject.h"

namespace
{
// The commands, by name, and their identifiers reserved once.
const char* const kParallelCommands[] = {"exit", "configuration", "print_list", "print_bracket",
                                         "fix",  "refresh",       "backup"};
// Taken from the array, so a command added there also widens the range of identifiers reserved
// below.
constexpr int kParallelCommandCount = static_cast<int>(std::size(kParallelCommands));
const wxColour kLeftColour(32, 54, 114);
const wxColour kRightColour(236, 0, 122);

int ParallelFirstId()
{
    // The static is initialised on the first call only, so every window uses the same range and
    // the menus, tools and handler agree on the identifiers.
    static const int first = advTools::ReserveIds(kParallelCommandCount);
    return first;
}

vpeColor ToVpe(const wxColour& colour)
{
    return vpeColor(colour.Red(), colour.Green(), colour.Blue());
}
} // namespace

myAuiFrameParallel::myAuiFrameParallel(const advContext& context, const myBase& source)
    : myAuiFrameDiscipline(context), m_source(source)
{
}

myAuiFrameParallel::~myAuiFrameParallel()
{
    // The timing window holds the board: it goes first.
    if (wxWindow* window = m_chrono.get())
    {
        // Closing through the application is tried first; Destroy serves when there is no
        // application, the window is not one of its frames, or CloseFrame returns false.
        auto* frame = dynamic_cast<advAppFrame*>(window);
        advApp* app = advApp::GetApp();
        if (!app || !frame || !app->CloseFrame(frame))
            window->Destroy();
    }
}

int myAuiFrameParallel::GetCommandId(const char* command) const
{
    // Menus, tool bar and OnMenuCommand all ask here, so a command name stands for the same
    // identifier in each of them.
    return FindCommandId(kParallelCommands, kParallelCommandCount, ParallelFirstId(), command);
}

myAuiFrameChrono* myAuiFrameParallel::GetTimingWindow() const
{
    // Null when there is no timing window, which OpenChrono takes as the signal to make one.
    return dynamic_cast<myAuiFrameChrono*>(m_chrono.get());
}

void myAuiFrameParallel::Init(const Races& races)
{
    CreateMenu();
    CreateToolBar();
    Plan plan;
    plan.paneBoard = kPaneBoard;
    plan.paneNotebook = kPaneNotebook;
    plan.caption = wxString::FromUTF8("Parallèle");
    plan.notebookCaption = wxString::FromUTF8("Parallèle");
    plan.icon = "16x16_parallel.png";
    plan.titleDefault = wxString::FromUTF8("Gestion Parallèle");
    // Bound without an identifier, so every menu event that reaches the window arrives there; the
    // ones it does not know are skipped.
    Bind(wxEVT_MENU, &myAuiFrameParallel::OnMenuCommand, this);
    Start(races, plan);
}

void myAuiFrameParallel::CreateMenu()
{
    auto* bar = new wxMenuBar;
    auto* configuration = new wxMenu;
    AppendCommand(configuration, "configuration", "Configuration globale", "Configuration globale", "16x16_edit.png");
    bar->Append(configuration, "&Configuration");
    auto* tools = new wxMenu;
    AppendCommand(tools, "refresh", "Rafraichissement", "Rafraichissement des Duels", "16x16_synchro.png");
    tools->AppendSeparator();
    AppendCommand(tools, "backup", "Sauvegarde de la Course", "Sauvegarde de la Course", "16x16_sos.png");
    tools->AppendSeparator();
    AppendCommand(tools, "fix", "Fixation", "Fixation", "16x16_edit.png");
    bar->Append(tools, "&Outils");
    auto* edition = new wxMenu;
    AppendCommand(edition, "print_bracket", "Edition du Tableau", "Edition du Tableau", "16x16_printer.png");
    AppendCommand(edition, "print_list", "Edition Liste", "Edition Liste", "16x16_printer.png");
    bar->Append(edition, "&Edition");
    auto* exit = new wxMenu;
    AppendCommand(exit, "exit", "Sortie du Mode Duel", "Sortie du Mode Duel", "16x16_exit.png");
    bar->Append(exit, "&Sortie");
    advMenu::ReplaceMenuBar(*this, bar);
}

vpeBanner* myAuiFrameParallel::CreateBanner(wxWindow* parent, const wxColour& colour, const wxString& text)
{
    auto* banner = new vpeBanner(advContext().SetParent(parent).SetSize(wxSize(-1, 32)));
    vpeEditor* editor = banner->GetEditor();
    // Without a layout the banner is returned without a title, so the tool bar still has a control
    // to place.
    advTemplateConsole* layout = editor ? editor->GetTemplate(true) : nullptr;
    if (!layout)
        return banner;
    advTemplateMatrix* matrix = layout->AddMatrix("1", "1", wxString(), wxString());
    // A copy of the editor's context, so the settings below apply to this title and leave the
    // editor's own unchanged.
    vpeContext style = *editor->GetContext();
    // GetFromWindow gives -1 when the window lies on no display; max turns that into 0, the first
    // display. The width then picks the font size: 1920 gives 24, 1919 gives 18.
    const int display =
        wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(this)))).GetGeometry().width;
    // Both ends of the gradient have the same colour, so the ground comes out plain.
    style.SetBackgroundMode(vpeBACKGROUND_GRADIENT_VERT)
        .SetBackgroundColorStart(ToVpe(colour))
        .SetBackgroundColorEnd(ToVpe(colour))
        .SetTransparentColor(vpeColor(255, 255, 255))
        .SetSpacing(0)
        .SetFontName("Calibri")
        .SetFontSize(display >= 1920 ? 24 : 18)
        .SetFontWeight(92)
        .SetAlign(0x900)
        .SetFontColor(vpeColor(255, 255, 255))
        .SetTextObject(text);
    vpeObject* title = editor->CreateObject(style);
    if (title && matrix)
    {
        layout->AddCell(title, "a1", wxString(), wxString(), matrix);
        // GetBannerText and SetBannerText find the text object by this name; without it the banner
        // could be neither read nor changed.
        layout->SetObjectName(title, "title");
    }
    banner->FitInside();
    return banner;
}

void myAuiFrameParallel::CreateToolBar()
{
    advAuiToolBar* bar = NewToolBar(kPaneToolBar);
    if (!bar)
        return;
    bar->AddToolBitmap(GetCommandId("exit"), "", Icon("32x32_close.png"),
                       wxString::FromUTF8("Sortie du Mode Parallèle"));
    // The banners are children of the bar. Their pointers are kept because OpenChrono rewrites the
    // texts for each heat.
    m_left = CreateBanner(bar, kLeftColour, "Gauche");
    m_right = CreateBanner(bar, kRightColour, "Droit");
    // Both banners have proportion 1, so they share the free width equally between the two exit
    // tools.
    if (wxAuiToolBarItem* left = bar->AddControl(m_left))
        left->SetProportion(1);
    if (wxAuiToolBarItem* right = bar->AddControl(m_right))
        right->SetProportion(1);
    bar->AddToolBitmap(GetCommandId("exit"), "", Icon("32x32_close.png"), wxString::FromUTF8("Sortie Mode Parallèle"));
    AddToolBarPane(bar, wxString::FromUTF8("Gestion Parallèle"));
}

wxString myAuiFrameParallel::GetBannerText(bool left) const
{
    vpeBanner* banner = left ? m_left : m_right;
    advTemplateConsole* layout = banner && banner->GetEditor() ? banner->GetEditor()->GetTemplate(false) : nullptr;
    // The cast accepts only a text object; if the banner, its layout or the title is absent, the
    // result is an empty string.
    auto* title = layout ? dynamic_cast<vpeObjectText*>(layout->GetObjText("title")) : nullptr;
    return title ? title->GetText() : wxString();
}

void myAuiFrameParallel::SetBannerText(vpeBanner* banner, const wxString& text)
{
    advTemplateConsole* layout = banner && banner->GetEditor() ? banner->GetEditor()->GetTemplate(false) : nullptr;
    // The text is replaced in place and the banner redrawn; when no title is found nothing
    // happens.
    if (auto* title = layout ? dynamic_cast<vpeObjectText*>(layout->GetObjText("title")) : nullptr)
    {
        title->SetText(text);
        banner->Refresh();
    }
}

// ================================================================ boards

wxWindow* myAuiFrameParallel::CreateBoard(wxWindow* parent, int event, int race)
{
    return new panelParallel(advContext().SetParent(parent), m_source, event, race);
}

wxString myAuiFrameParallel::GetBoardTitle(wxWindow* board) const
{
    auto* parallel = dynamic_cast<panelParallel*>(board);
    // A window that is not a parallel board gets the general title.
    return parallel ? parallel->GetTitle() : wxString::FromUTF8("Gestion Parallèle");
}

wxString myAuiFrameParallel::GetPageTitle(wxWindow* board) const
{
    // The event's live comment, else its number.
    auto* parallel = dynamic_cast<panelParallel*>(board);
    return parallel ? myParallelTiming::PageTitle(*parallel->GetBase(), parallel->GetCodeEvenement(),
                                                  parallel->GetCodeEpreuve())
                    : wxString();
}

int myAuiFrameParallel::GetBoardEvent(wxWindow* board) const
{
    auto* parallel = dynamic_cast<panelParallel*>(board);
    // -1 stands for a window that is not a parallel board.
    return parallel ? parallel->GetCodeEvenement() : -1;
}

panelParallel* myAuiFrameParallel::GetCurrentBoard() const
{
    wxWindow* window = GetCurrentBoardWindow();
    auto* board = dynamic_cast<panelParallel*>(window);
    // A missing board is reported here, but null is still returned, so the commands test the
    // result before using it.
    advTools::Assert(board != nullptr);
    return board;
}

myAuiFrameParallel* myAuiFrameParallel::FindFrame(wxWindow* window)
{
    // The search begins with the window itself, so a frame passed in is its own answer; null means
    // that no parent is of this type.
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* frame = dynamic_cast<myAuiFrameParallel*>(w))
            return frame;
    return nullptr;
}

// ================================================================ commands

void myAuiFrameParallel::OnMenuCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The identifiers are reserved at run time, so they are compared one by one; a switch would
    // need constants.
    if (id == GetCommandId("configuration"))
        Configure();
    else if (id == GetCommandId("refresh"))
        RefreshBoard(false);
    else if (id == GetCommandId("fix"))
        RefreshBoard(true);
    else if (id == GetCommandId("backup"))
        SaveBackup();
    else if (id == GetCommandId("print_list"))
        PrintList();
    else if (id == GetCommandId("print_bracket"))
        PrintBracket();
    else if (id == GetCommandId("exit"))
        QueryExit();
    else
        event.Skip();
}

bool myAuiFrameParallel::Configure()
{
    panelParallel* board = GetCurrentBoard();
    if (!board)
        return false;
    dialogParallelConfig dialog(advContext().SetParent(this), board);
    // With OK, the dialog has already saved the settings and rebuilt the board. Any other ending
    // leaves the board's mode and tours as they are.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The mode may have changed in the dialog, so it is read again before all the tours are
    // refreshed, here without storing.
    board->LoadMode();
    board->RefreshTours(1, board->GetNbTour(), false);
    return true;
}

bool myAuiFrameParallel::RefreshBoard(bool store)
{
    panelParallel* board = GetCurrentBoard();
    if (!board)
        return false;
    // Covers every tour from 1 to the last. The result of the method speaks only for the ranking:
    // a plain refresh returns true.
    board->RefreshTours(1, board->GetNbTour(), store);
    // "Fixation" also stores the LNT ranking; a print never does.
    return !store || board->GetModel().StoreRankingLNT();
}

bool myAuiFrameParallel::PrintList()
{
    panelParallel* board = GetCurrentBoard();
    return board && board->PrintList();
}

bool myAuiFrameParallel::PrintBracket()
{
    panelParallel* board = GetCurrentBoard();
    return board && board->PrintBracket();
}

// ================================================================ timing

myAuiFrameChrono* myAuiFrameParallel::MakeTimingWindow(panelParallel* board)
{
    // Read once and used for the window, its layout and m_chronoMode, so the three cannot differ.
    const int mode = board->GetMode();
    auto* frame = new myAuiFrameChrono(advContext().SetLabel(wxString::FromUTF8("Chronométrage")),
                                       board->GetCodeEvenement(), 1, mode, false, false, nullptr, nullptr);
    frame->SetSize(advTools::GetDisplaySizeRatio(this, 2, 3, 400, 300));
    if (advApp* app = advApp::GetApp())
        app->AddFrame(frame);
    // The board is attached before the layout for its mode is set up.
    frame->AttachParallelBoard(board);
    // A refused layout destroys the window before anything is recorded, so m_chrono never receives
    // a failed window.
    if (!frame->SetLayoutParallelMode(mode))
    {
        frame->Destroy();
        return nullptr;
    }
    AddOwnTimingWindow(frame);
    // These three are set together and describe one window; OpenChrono compares the board and the
    // mode to decide whether it can be used again.
    m_chrono = frame;
    m_chronoBoard = board;
    m_chronoMode = mode;
    return frame;
}

bool myAuiFrameParallel::OpenChrono(panelParallel* board, int tour, int heat, int run, const wxString& leftBib,
                                    const wxString& rightBib, const wxString& leftName, const wxString& rightName)
{
    if (!advTools::Assert(board != nullptr))
        return false;
    myAuiFrameChrono* frame = GetTimingWindow();
    // The open timing window serves its own board and mode only.
    if (frame && (m_chronoBoard != board || m_chronoMode != board->GetMode()))
    {
        // No is the default answer; it leaves the open window as it is and loads nothing.
        if (advPrompt::Box(wxString::FromUTF8("La fenêtre de chronométrage ouverte sert une autre épreuve ou un "
                                              "autre mode : la fermer et en ouvrir une nouvelle ?"),
                           "Confirmation", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
            return false;
        advApp* app = advApp::GetApp();
        if (!app || !app->CloseFrame(frame))
            frame->Destroy();
        // Forgotten before a new one is made, so a failure in MakeTimingWindow does not leave the
        // closed window recorded.
        m_chrono = nullptr;
        frame = nullptr;
    }
    if (!frame)
        frame = MakeTimingWindow(board);
    if (!frame)
        return false;

    myParallelBoard& model = board->GetModel();
    // Only in this discipline is the competitor for the lane and run looked up; otherwise an empty
    // name goes to BannerText.
    const bool team = model.GetCodeDiscipline() == "TE";
    SetBannerText(m_left, myParallelTiming::BannerText(
                              leftBib, leftName, team, run,
                              team ? model.GetEquipier(tour, heat, myParallelBoard::kLaneLeft, run) : wxString()));
    SetBannerText(m_right, myParallelTiming::BannerText(
                               rightBib, rightName, team, run,
                               team ? model.GetEquipier(tour, heat, myParallelBoard::kLaneRight, run) : wxString()));
    // The board's base is a copy of the application's, on its connection.
    myParallelTiming::WriteLntDuel(*board->GetBase(), board->GetCodeEvenement(), tour, heat, run, board->GetNbTour());

    chronoRunEngine& engine = frame->GetRun().GetEngine();
    bool done = false;
    // By now m_chronoMode equals the board's mode: either the check above found them equal or
    // MakeTimingWindow has just set it. The gap modes share one loader, the total modes and LNT
    // another, and the KO system has its own.
    switch (m_chronoMode)
    {
    case myParallelBoard::kModeEcart:
    case myParallelBoard::kModeTeamEcart:
        done = engine.ReloadParallelStandard(board, tour, heat, run, leftBib, rightBib);
        break;
    case myParallelBoard::kModeTotal:
    case myParallelBoard::kModeLNT:
    case myParallelBoard::kModeTeamTotal:
        done = engine.ReloadParallelTotal(board, tour, heat, run, leftBib, rightBib);
        break;
    case myParallelBoard::kModeKoSystem:
        // The board's ranking filter is set to the two bibs of this heat before the engine loads
        // it.
        board->SetRankingFilter(leftBib, rightBib);
        done = engine.ReloadKoSystem(board, tour, heat, run, leftBib, rightBib);
        break;
    default: advTools::Assert(false); break;
    }
    // The window comes to the front even when loading failed; only the returned value tells the
    // caller.
    frame->Show();
    frame->Raise();
    frame->SetFocus();
    return done;
}

void myAuiFrameParallel::Install()
{
    // The board type does its own registration first, before a window that creates such boards can
    // be opened.
    panelParallel::Install();
    panelGridCompetition::WindowMakerHook::Set(myTimingLaunch::kMakerParallel,
                                               [](panelGridCompetition& list, const myTimingLaunch::Choice& choice) {
        // The base is fetched each time a window is asked for, not when the maker is registered;
        // without one the maker returns false and creates nothing.
        myBase* base = myApp::GetAppBase();
        if (!base)
            return false;
        advContext context;
        context.SetLabel(wxString::FromUTF8("Gestion Parallèle")).SetStyle(panelGridCompetition::FrameStyle());
        auto* frame = new myAuiFrameParallel(context, *base);
        frame->Init(choice.races);
        // With the application present, the window opens on the display that shows the
        // competitions list; otherwise it is simply shown.
        if (advApp* app = advApp::GetApp())
            app->ShowFrame(frame, wxDisplay::GetFromWindow(&list));
        else
            frame->Show();
        return true;
    });
}
