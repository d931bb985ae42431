// The timing window: construction, menus, tool bars, layouts and the event
// table; the run and the answers to the panes are chronoRunWindow's.
#include "myAuiFrameChrono.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advDevice.h"
#include "advLiveSession.h"
#include "advLiveSessionClient.h"
#include "advMenu.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advPanelMessage.h"
#include "advTools.h"
#include "chronoBannerClock.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myStatusPanel.h"

// wxWidgets can create the class by name through this entry, which requires a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(myAuiFrameChrono, chronoAuiFrame);

// These names are the keys of the panes in the manager: a pane is created, found, shown and
// detached by the same constant, so a literal typed elsewhere would miss it.
const char* const myAuiFrameChrono::PANE_TOOLBAR = "toolbar_chrono";
const char* const myAuiFrameChrono::PANE_KEYBOARD = "toolbar_chrono_keyboard_shortcut";
const char* const myAuiFrameChrono::PANE_STAT_RANKING = "chrono_panel_stat_ranking";
const char* const myAuiFrameChrono::PANE_INFO_OUVERTURE = "chrono_panel_info_ouverture";
const char* const myAuiFrameChrono::PANE_FINISH_LEFT = "chrono_panel_passage_finish_left";
const char* const myAuiFrameChrono::PANE_FINISH_RIGHT = "chrono_panel_passage_finish_right";
const char* const myAuiFrameChrono::PANE_START_LEFT = "chrono_panel_passage_start_left";
const char* const myAuiFrameChrono::PANE_START_RIGHT = "chrono_panel_passage_start_right";

namespace
{
using N = chronoNotify;

advBitmap Png(const char* name)
{
    return advBitmap(name, wxBITMAP_TYPE_PNG);
}

// A tool of a bar: 0 is a separator, -1 a stretching spacer.
struct ChronoTool
{
    int id;
    const wchar_t* label;
    const wchar_t* help;
    const char* picture;
    // Adds the arrow to the tool; its clicks then arrive in OnToolDropDown instead of going
    // straight to OnMenuCommand.
    bool dropDown;
};

// The ids are menu commands: a click ends in OnMenuCommand, so a number here needs a case in
// RunOwnCommand or a registered maker, otherwise the user gets the "indisponible" warning. The
// spacer before 6025 pushes the hide tool to the far end of the bar.
const ChronoTool kKeyboardTools[] = {
    {6015, L"Absent", L"Absent (F11)", "32x32_red_f11.png", false},
    {6016, L"Abandon", L"Abandon (F12)", "32x32_red_f12.png", false},
    {0, nullptr, nullptr, nullptr, false},
    {6017, L"Dupli. Départ", L"Duplication Départ (F5)", "32x32_red_f5.png", false},
    {6018, L"Dupli. Arrivée", L"Duplication Arrivée (F10)", "32x32_red_f10.png", false},
    {0, nullptr, nullptr, nullptr, false},
    {6019, L"Annulation Départ", L"Annulation Départ (F3)", "32x32_red_f3.png", false},
    {6020, L"Annulation Arrivée", L"Annulation Arrivée (F8)", "32x32_red_f8.png", false},
    {0, nullptr, nullptr, nullptr, false},
    {6023, L"Dossard Départ", L"Focus Dossard Départ (F1), Focus Grille Impulsions Départ (F4)", "32x32_red_f4.png",
     false},
    {6024, L"Dossard Arrivée", L"Focus Dossard Arrivée (F6), Focus Grille Impulsions Arrivéee (F9)", "32x32_red_f9.png",
     false},
    {0, nullptr, nullptr, nullptr, false},
    {6021, L"Départ Manuel", L"Départ Manuel (F2), Inter 1  Manuel (Ctrl-F2)", "32x32_red_f2.png", false},
    {6022, L"Arrivée Manuelle", L"Arrivée Manuelle (F7), , Inter 2  Manuel (Ctrl-F7)", "32x32_red_f7.png", false},
    {0, nullptr, nullptr, nullptr, false},
    {-1, nullptr, nullptr, nullptr, false},
    {6025, L"Cacher", L"Cacher la barre d'outils", "32x32_decrease.png", false},
};

// Only the tools left of the clock: the clock is a control, not a tool, so CreateToolBar adds it
// and the exit tool after this table. The three entries with an arrow are the ones OnToolDropDown
// accepts.
const ChronoTool kMainToolsBeforeClock[] = {
    {6013, L"", L"Gestion des Concurrents", "32x32_juges.png", false},
    {6034, L"", L"Gestion des Ouvreurs", "32x32_start.png", false},
    {6035, L"Edition", L"Edition", "32x32_printer.png", false},
    {6038, L"", L"Outils", "32x32_config.png", true},
    {6037, L"", L"Calculatrice", "32x32_calc.png", false},
    {6040, L"", L"Positionnement des Feux", "chrono32x32_traffic_light.png", true},
    {6046, L"", L"Gestion des Temps Inter", "32x32_chrono_inter.png", false},
    {6044, L"", L"Mode Vertical ou Horizontal", "chrono32x32_vertical.png", false},
    {6045, L"", L"Périphérique", "32x32_link.png", true},
};

// Appends the entries in table order and does not realize the bar, so a caller can add more
// tables, spacers or controls and must call Realize once at the end.
void AddTools(advAuiToolBar* bar, const ChronoTool* tools, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ChronoTool& tool = tools[i];
        if (tool.id == 0)
            bar->AddSeparator();
        else if (tool.id < 0)
            bar->AddStretchSpacer();
        else
        {
            bar->AddToolBitmap(tool.id, tool.label, Png(tool.picture), tool.help);
            // The arrow is set by id, so the tool has to be on the bar first.
            if (tool.dropDown)
                bar->SetToolDropDown(tool.id, true);
        }
    }
}

// Commands this window takes without doing anything (the layout is fixed by
// the way the window was opened).
bool IsConsumedCommand(int id)
{
    // OnMenuCommand asks this first, so an id listed here reaches neither RunOwnCommand nor a
    // maker and raises no warning. For example 6006 lies in 6004-6009 and is dropped, while 6010
    // goes on.
    return id == 6000 || (id >= 6004 && id <= 6009) || id == myAuiFrameChrono::ID_MODE_STANDARD ||
           id == myAuiFrameChrono::ID_MODE_PARALLEL;
}

// The keyboard bar's place at the bottom of the window, emptied: a new tool
// bar for it (the keyboard tools or the lanes').
advAuiToolBar* NewKeyboardBar(myAuiFrameChrono& frame, advAuiManager& manager)
{
    // One pane at most carries this name: the old bar leaves before the new one is docked, so the
    // keyboard bar and the lane bar replace each other.
    if (manager.GetPane(myAuiFrameChrono::PANE_KEYBOARD).IsOk())
        manager.DetachPaneByName(myAuiFrameChrono::PANE_KEYBOARD, false);
    // The text style draws the labels with the pictures, which is why the tables used for this bar
    // fill in every tool's label.
    auto* bar = new advAuiToolBar(
        advContext().SetParent(&frame).SetStyle(wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL | wxAUI_TB_TEXT));
    bar->SetToolBitmapSize(wxSize(32, 32));
    return bar;
}

// Takes a bar that has all its tools. There is no Update here: the layout functions finish with
// one, and a caller outside them has to do the same.
void DockKeyboardBar(advAuiManager& manager, advAuiToolBar* bar)
{
    // Realize computes the bar's size from its tools, and the fixed pane takes that size, so it
    // comes before AddPane.
    bar->Realize();
    wxAuiPaneInfo info;
    info.Name(myAuiFrameChrono::PANE_KEYBOARD)
        .Caption(L"Touches Clavier Chrono.")
        .ToolbarPane()
        .Bottom()
        .Layer(0)
        .Resizable(true)
        .Fixed()
        .Dockable(false)
        .Floatable(true)
        .Gripper(false);
    manager.AddPane(bar, info);
}
} // namespace

// ================================================================ construction

myAuiFrameChrono::myAuiFrameChrono(const advContext& context, int event, int run, int mode, bool readOnly,
                                   bool ownsData, advNotificationServer* server)
    : myAuiFrameChrono(context, event, run, mode, readOnly, ownsData, server, nullptr)
{
}

// The other constructor delegates here with a null source. The source is the base to copy and
// counts only when ownsData is true; null then means the application's base.
myAuiFrameChrono::myAuiFrameChrono(const advContext& context, int event, int run, int mode, bool readOnly,
                                   bool ownsData, advNotificationServer* server, myBase* source)
    : chronoAuiFrame(context, mode, server)
{
    Construct(event, run, mode, readOnly, ownsData, source);
}

// Shared set-up in a fixed order: the run object, its codes, its data, and only then the
// notification handlers, so that a notification never meets a half-built run. Without ownsData the
// run gets no base here; a board attached later serves it.
void myAuiFrameChrono::Construct(int event, int run, int mode, bool readOnly, bool ownsData, myBase* source)
{
    advBitmap::SetWindowIcon(this, advBitmap(myArtProvider::GetLogoSoft32(), wxBITMAP_TYPE_PNG));
    // The live results of the program: the times go to its screens and
    // browsers, and to the workstation it is a client of.
    SetLiveSession(advLiveSession::GetFirstSession());
    SetLiveSessionClient(advLiveSessionClient::GetFirstSession());
    // The run keeps this frame as its host, so it must not outlive the frame; the destructor
    // resets it explicitly.
    m_run = std::make_unique<chronoRunWindow>(GetNotificationServer(), this, this, mode);
    m_run->SetCodes(event, run);
    if (ownsData)
    {
        myBase* from = source ? source : myApp::GetAppBase();
        if (advTools::Assert(from != nullptr))
        {
            // The window works on its own copy of the base. The read-only flag is set on that
            // copy, so opening a read-only window does not block writing through the source.
            auto base = std::make_unique<myBase>(*from);
            base->SetNoWrite(readOnly);
            m_run->SetOwnBase(std::move(base));
            // Outside the standard mode this returns false without loading, and construction goes
            // on regardless.
            ReloadRun();
            m_run->ReadNbTir();
        }
    }
    if (advNotificationServer* bus = GetNotificationServer())
        m_run->BindNotifications(*bus, this, this);
    Bind(wxEVT_CLOSE_WINDOW, &myAuiFrameChrono::OnClose, this);
}

// With no base the answer is false, so a caller must not take it as proof that there is something
// to write to.
bool myAuiFrameChrono::IsNoWrite() const
{
    myBase* base = GetBase();
    return base && base->IsNoWrite();
}

wxString myAuiFrameChrono::GetFormatChrono() const
{
    myBase* base = GetBase();
    return base ? base->GetFormatChrono() : wxString();
}

// Runs on a normal close, before the destructor. The panes are detached while the window and its
// manager are still whole.
void myAuiFrameChrono::OnClose(wxCloseEvent& event)
{
    // The destructor removes the frame again, so RemoveFrame has to accept a frame that has
    // already left the list.
    if (advApp* app = advApp::GetApp())
        app->RemoveFrame(this);
    // The devices of a bus this window only shares (a duel window's) serve
    // that window's other timing windows: they stay with their owner.
    if (advNotificationServer* bus = GetNotificationServer(); bus && OwnsNotificationServer())
        bus->GetDevices().DeleteAll();
    DetachAllPanes();
    if (advAuiManager* manager = GetManager())
        manager->DetachPaneByName(PANE_TOOLBAR, true);
    // Skipping passes the event to the default handling, which destroys the frame; without it the
    // window would stay open, stripped of its panes.
    event.Skip();
}

// Runs after OnClose or without it, so each step must also hold when the work is already done: the
// bus and the manager are tested before use.
myAuiFrameChrono::~myAuiFrameChrono()
{
    // A window destroyed without being closed leaves the list too.
    if (advApp* app = advApp::GetApp())
        app->RemoveFrame(this);
    if (advAuiManager* manager = GetManager())
    {
        manager->DetachPaneByName(PANE_STAT_RANKING, false);
        manager->DetachPaneByName(PANE_INFO_OUVERTURE, false);
    }
    // The handlers go before the run they answer from.
    if (advNotificationServer* bus = GetNotificationServer())
        bus->UnbindObject(this);
    // Reset here rather than left to member destruction, so the run goes while the frame it points
    // to as host is still a complete object.
    m_run.reset();
}

// ================================================================ run

bool myAuiFrameChrono::ReloadRun()
{
    // Refuses without a run or a base, and outside the standard mode, where the heats are served
    // through the attached boards.
    if (!m_run || !m_run->GetBase() || !IsModeStandard())
        return false;
    return LoadRun();
}

// Expects m_run to be set; ReloadRun checks that before calling.
bool myAuiFrameChrono::LoadRun()
{
    // The number of intermediates goes both ways: the window's count is given to the run before
    // loading, and the run's count is taken back afterwards because loading may change it. When
    // loading fails the window keeps its own count.
    m_run->SetNbInter(GetNbInter());
    if (!m_run->LoadRun())
        return false;
    SetNbInter(m_run->GetNbInter());
    return true;
}

// Call it before SetLayoutTourDuel, which reads the board's title; attached later, the title bar
// would lack that part. The tour and the duel are looked up from the current run code, so the
// codes must be set by then.
void myAuiFrameChrono::AttachDuelBoard(chronoDuelBoard* board)
{
    if (!advTools::Assert(board != nullptr))
        return;
    // Only the pointer is kept, here and in the run: the board must stay alive as long as both use
    // it.
    m_duelBoard = board;
    m_run->AttachDuelBoard(board, GetTourDuel(GetCodeManche()), GetDuelDuel(GetCodeManche()));
}

// Like the duel board, but the run needs no tour or duel number with it.
void myAuiFrameChrono::AttachParallelBoard(chronoParallelBoard* board)
{
    if (!advTools::Assert(board != nullptr))
        return;
    m_parallelBoard = board;
    m_run->AttachParallelBoard(board);
}

// ================================================================ completion

void myAuiFrameChrono::OpenDevices()
{
    // Without a bus there are no devices to open and the call does nothing.
    if (advNotificationServer* bus = GetNotificationServer())
        bus->GetDevices().OpenDevices(this);
}

// Builds the standard window after construction. The menu comes before the bars and panes, so its
// check marks cannot be read from them yet; see the rule for absent panes in CreateMenuBar. The
// title comes last, from the run.
void myAuiFrameChrono::Init()
{
    CreateMenuBar();
    CreateToolBar();
    CreatePanes();
    OpenDevices();
    BindEvents();
    SetTitle(m_run->MakeTitle());
}

void myAuiFrameChrono::CreateMenuBar()
{
    // An absent pane counts as shown. Init builds the menu before the message pane and the
    // keyboard bar exist, so both items start checked, which matches bars that appear visible a
    // moment later.
    const auto shown = [this](const char* name) {
        advAuiManager* manager = GetManager();
        if (!manager)
            return true;
        const wxAuiPaneInfo& pane = manager->GetPane(name);
        return !pane.IsOk() || pane.IsShown();
    };
    // The menu bar owns each menu once it is appended, so none of them is deleted here.
    auto* bar = new wxMenuBar();
    bar->SetName("menu_chrono");

    auto* competitor = new advMenu();
    competitor->AppendBitmap(ID_MANUAL_TIME, L"Gestion Manuelle", L"Gestion Manuelle (Disqualifié, ...)",
                             Png("16x16_clock.png"));
    competitor->AppendSeparator();
    competitor->AppendBitmap(ID_COMPETITORS, L"Accès aux Concurrents", L"Accès aux Concurrents",
                             Png("16x16_juges.png"));
    competitor->AppendBitmap(ID_REFRESH_COMPETITORS, L"Rafraichissement des Concurrents",
                             L"Rafraichissement des Concurrents", Png("16x16_synchro.png"));
    bar->Append(competitor, L"&Concurrent");

    auto* forerunner = new advMenu();
    forerunner->AppendItem(ID_FORERUNNERS, L"Gestion des Ouvreurs", wxString());
    bar->Append(forerunner, L"&Ouvreur");

    auto* tools = new advMenu();
    tools->AppendBitmap(ID_ERASE_RUN, L"Effacement de tous les Passages", L"Effacement de tous les Passages",
                        Png("16x16_clear.png"));
    tools->AppendBitmap(ID_RECOMPUTE_NET, L"Recalcul des Temps Net à partir des Séquences",
                        L"Recalcul des Temps Net à partir des Séquences", Png("16x16_compute.png"));
    tools->AppendSeparator();
    tools->AppendBitmap(ID_SAVE_RACE, L"Sauvegarde de la Course", L"Sauvegarde de la Course", Png("16x16_sos.png"));
    tools->AppendSeparator();
    const wchar_t* sync = L"Synchronisation Horloge de l'ordinateur lors de la prochaine Impulsion";
    tools->AppendBitmap(ID_CLOCK_SYNC, sync, sync, Png("16x16_synchro.png"));
    tools->AppendSeparator();
    tools->AppendBitmap(ID_MAX_TIME, L"Prise Temps Maximum", L"Prise Temps Maximum", Png("16x16_chronometer.png"));
    bar->Append(tools, L"&Outils");

    auto* mode = new advMenu();
    // The first two entries are swallowed by IsConsumedCommand. The other two have no case in
    // RunOwnCommand, so they work through a maker registered for their id, or end in the warning.
    mode->AppendItem(ID_MODE_STANDARD, L"Mode Standard", wxString());
    mode->AppendItem(ID_MODE_PARALLEL, L"Mode Parallèle Standard", wxString());
    mode->AppendItem(ID_MODE_FIS, L"Mode Parallèle F.I.S.", wxString());
    mode->AppendItem(ID_MODE_KO, L"Mode KO-System", wxString());
    bar->Append(mode, L"&Mode");

    auto* calculator = new advMenu();
    calculator->AppendBitmap(ID_CALCULATOR, L"Calculatrice au 1/1000", L"Calculatrice au 1/1000",
                             Png("16x16_compute.png"));
    calculator->AppendBitmap(ID_CALCULATOR, L"Calculatrice au format de temps de la discipline",
                             L"Calculatrice au format de temps de la discipline", Png("16x16_compute.png"));
    bar->Append(calculator, L"&Calculatrice");

    auto* view = new advMenu();
    view->AppendItem(ID_SHOW_MESSAGES, L"Affichage fenêtre de messages", wxString(), wxITEM_CHECK)
        ->Check(shown(advAuiManager::MESSAGE_PANE));
    view->AppendItem(ID_SHOW_KEYBOARD, L"Affichage barre d'outils des raccourcis Clavier Chrono", wxString(),
                     wxITEM_CHECK)
        ->Check(shown(PANE_KEYBOARD));
    bar->Append(view, L"&Affichage");

    auto* exit = new advMenu();
    exit->AppendBitmap(ID_EXIT, L"Sortie du Mode Chronométrage", L"Sortie du Mode Chronométrage",
                       Png("16x16_exit.png"));
    bar->Append(exit, L"&Sortie");

    advMenu::ReplaceMenuBar(*this, bar);
}

void myAuiFrameChrono::CreateToolBar()
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    // Makes the function repeatable: an existing bar is removed before a new pane takes the same
    // name.
    if (manager->GetToolBar(PANE_TOOLBAR))
        manager->DetachPaneByName(PANE_TOOLBAR, true);
    auto* bar = new advAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL));
    bar->SetToolBitmapSize(wxSize(32, 32));
    AddTools(bar, kMainToolsBeforeClock, std::size(kMainToolsBeforeClock));
    bar->AddSeparator();
    // The clock is a child of the bar, as wxAuiToolBar requires of its controls, and not of the
    // frame.
    auto* clock = new chronoBannerClock(advContext().SetParent(bar).SetSizeWH(150, 32));
    // The bar lays a control out by its minimum size, so without this the clock could shrink.
    clock->SetMinSize(wxSize(150, 32));
    bar->AddControl(clock, wxString());
    bar->AddSeparator();
    bar->AddToolBitmap(ID_EXIT_TOOL, wxString(), Png("32x32_close.png"), L"Sortie du Mode de Chronométrage");
    bar->Realize();
    wxAuiPaneInfo info;
    info.Name(PANE_TOOLBAR)
        .Caption(L"Barre d'Outils Chrono")
        .ToolbarPane()
        .Top()
        .Resizable(false)
        .Fixed()
        .Dockable(true)
        .Floatable(true)
        .Gripper(true);
    manager->AddPane(bar, info);
    CreatePanelMessage();
    // The other modes get their bottom bar from their own layout: the lane bar for the parallel
    // ones, this same keyboard bar for the duel and the KO system.
    if (GetTimingMode() == MODE_STD)
        CreateToolBarKeyboard();
}

// Can be called again: NewKeyboardBar first clears the place, whichever bar held it.
void myAuiFrameChrono::CreateToolBarKeyboard()
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    advAuiToolBar* bar = NewKeyboardBar(*this, *manager);
    AddTools(bar, kKeyboardTools, std::size(kKeyboardTools));
    DockKeyboardBar(*manager, bar);
}

// The lane bar is docked under the keyboard bar's name, so ToggleKeyboardBar and the view menu
// show and hide it as well.
void myAuiFrameChrono::CreateLaneBar(bool withCancel)
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    advAuiToolBar* bar = NewKeyboardBar(*this, *manager);
    const ChronoTool left[] = {
        {ID_DNS_LEFT, L"Abs.Gauche", L"Absent Gauche", "32x32_dns.png", false},
        {ID_DNF_LEFT, L"Abd.Gauche", L"Abandon Gauche", "32x32_dnf.png", false},
        {ID_DSQ_LEFT, L"Dsq.Gauche", L"Disqualifié Gauche", "32x32_dsq.png", false},
        {ID_CANCEL_LEFT, L"Annul.Gauche", L"Annulation Arrivée Gauche", "32x32_clear.png", false},
    };
    const ChronoTool right[] = {
        {ID_DNS_RIGHT, L"Abs.Droit", L"Absent Droit", "32x32_dns.png", false},
        {ID_DNF_RIGHT, L"Abd.Droit", L"Abandon Droit", "32x32_dnf.png", false},
        {ID_DSQ_RIGHT, L"Dsq.Droit", L"Disqualifié Droit", "32x32_dsq.png", false},
        {ID_CANCEL_RIGHT, L"Annul.Droit", L"Annulation Arrivée Droit", "32x32_clear.png", false},
    };
    // The cancel tool is the last entry of both arrays, so a count of 3 drops just that one. A new
    // tool has to go before it, and both counts have to grow.
    const size_t count = withCancel ? 4 : 3;
    AddTools(bar, left, count);
    // The spacer sends the left lane's tools to the left edge and the right lane's to the right
    // edge.
    bar->AddStretchSpacer();
    AddTools(bar, right, count);
    DockKeyboardBar(*manager, bar);
}

void myAuiFrameChrono::CreatePanes()
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    CreatePanesStandard();
    advApp* app = advApp::GetApp();
    const bool training = app && app->IsTraining();
    const wxRect area = advTools::GetDisplayClientArea(this);
    // The side panes come from a registered maker, asked by pane name. With no maker, or when it
    // answers null, the pane is left out and the rest of the layout goes on.
    const SidePaneMaker maker = SidePaneMakerHook::Get();
    // The x given is counted from the left edge of the display the window is on: with an area
    // starting at 1920, the ranking statistics float at 1920 + 700 = 2620.
    const auto side = [&](const char* name, const wchar_t* caption, const char* icon, int x, int y, int w, int h) {
        wxWindow* window = maker ? maker(*this, name) : nullptr;
        if (!window)
            return;
        wxAuiPaneInfo info;
        info.Name(name)
            .Caption(caption)
            .CaptionVisible(true)
            .CloseButton(false)
            .Show()
            .Icon(Png(icon))
            .PinButton(true)
            .Float()
            .Dockable(false)
            .FloatingPosition(area.GetLeft() + x, y)
            .FloatingSize(w, h);
        manager->AddPane(window, info);
    };
    if (!training)
        side(PANE_STAT_RANKING, L"Stat. Classement", "32x32_chrono.png", 700, 25, 280, 80);
    // The opening information needs a medals table with at least one row, the entity "QRX" and no
    // training session; a missing base or table simply means no pane.
    const sqlTable* medals = GetBase() ? GetBase()->GetTable("Medaille") : nullptr;
    if (GetBase() && GetCodeEntite() == "QRX" && !training && medals && medals->GetNbRows() > 0)
        side(PANE_INFO_OUVERTURE, L"Information Ouverture", "32x32_qrx.png", 600, 120, 480, 150);
    if (auto* status = new myStatusPanel(advContext().SetParent(this)))
        manager->AddStatusPane(status, -1);
    FinishLayout({PANE_START, PANE_INRACE, PANE_FINISH, PANE_RANKING});
}

// Two updates are needed: the first lays the panes out with the builders' minimum sizes, the
// second applies the removal of those limits, after which the user can make a pane smaller. A name
// the manager does not know is passed over, since writing to the pane info returned for it would
// change wxAUI's shared null pane.
void myAuiFrameChrono::FinishLayout(const std::vector<const char*>& panes)
{
    advAuiManager* manager = GetManager();
    manager->Update();
    // The builders' minimum sizes fix the first layout only.
    for (const char* name : panes)
        if (wxAuiPaneInfo& pane = manager->GetPane(name); pane.IsOk())
            pane.MinSize(-1, -1);
    manager->Update();
}

// ================================================================ heat layouts

void myAuiFrameChrono::AddLanePane(const char* name, const wxString& caption, int passage, uint32_t start, uint32_t end,
                                   uint32_t font, int layer)
{
    // The right finish's pane caption is written "Arrivée droite", its label
    // "Arrivée Droite".
    wxWindow* window = CreatePanelPassage(caption, passage, true);
    // A pane that could not be created is skipped, and the other lanes are still built.
    if (!window)
        return;
    // The window comes back as a plain wxWindow; the colours are set only if it really is a
    // passage pane.
    if (auto* pane = dynamic_cast<chronoPassagePane*>(window))
        pane->SetBannerColours(start, end, font);
    // CreatePanelPassage has already put the window in the manager, so the pane is found by window
    // and renamed in place. It has to be a reference: changes to a copy would not reach the
    // layout.
    wxAuiPaneInfo& info = GetManager()->GetPane(window);
    // Wrapping the name in wxString makes the comparison below one of text and not of pointers.
    info.Name(name)
        .Caption(wxString(name) == PANE_FINISH_RIGHT ? wxString(L"Arrivée droite") : caption)
        .CaptionVisible(false)
        .Layer(layer)
        .Position(0);
}

void myAuiFrameChrono::CreatePanesParallelStandard()
{
    // Two finishes share a window that has one start and one finish point: the left lane takes
    // passage 0, the right lane -1. No intermediate number is used, hence the count of 0 below.
    AddLanePane(PANE_FINISH_LEFT, L"Arrivée Gauche", 0, 0x0000FF, 0x0000C8, 0xFFFFFF, 0);
    AddLanePane(PANE_FINISH_RIGHT, L"Arrivée Droite", -1, 0xFF0000, 0xC80000, 0xFFFFFF, 1);
    CreateLaneBar(true);
    // The window and the run each hold a count of intermediates, and the layouts set both so that
    // they agree.
    SetNbInter(0);
    m_run->SetNbInter(0);
    GetManager()->Update();
}

void myAuiFrameChrono::CreatePanesParallelTotal()
{
    // Four panes need four passages: 0 and -1 for the left lane's start and finish, 1 and 2 for
    // the right lane's. Since 1 and 2 are intermediate numbers, the count below has to be 2.
    AddLanePane(PANE_START_LEFT, L"Départ Gauche", 0, 0x203672, 0x203672, 0xFFFFFF, 0);
    AddLanePane(PANE_START_RIGHT, L"Départ Droit", 1, 0xEC007A, 0xEC007A, 0x000000, 1);
    AddLanePane(PANE_FINISH_LEFT, L"Arrivée Gauche", -1, 0x203672, 0x203672, 0xFFFFFF, 0);
    AddLanePane(PANE_FINISH_RIGHT, L"Arrivée Droite", 2, 0xEC007A, 0xEC007A, 0x000000, 1);
    CreateLaneBar(false);
    SetNbInter(2);
    m_run->SetNbInter(2);
    GetManager()->Update();
}

void myAuiFrameChrono::CreatePanesTourDuel()
{
    SetNbInter(0);
    m_run->SetNbInter(0);
    wxWindow* start = CreatePanelPassageStart();
    wxWindow* finish = CreatePanelPassageFinish();
    // One start impulse should start every competitor of the heat (automatic
    // bibs, one copy per further row): those settings are the passage
    // pane's own and are set by its library once it offers them.
    (void)start;
    (void)finish;
    const int width = GetSize().GetWidth();
    // The start panel gets half the window: 960 for a width of 1920.
    CreatePanelStart(L"Départ", width / 2, -1);
    CreatePanelInRace(L"En Course", -1);
    CreatePanelRanking(L"Classement", -1, wxString(), true, false);
    CreatePanelMessage();
    CreateToolBarKeyboard();
    FinishLayout({PANE_START, PANE_INRACE, PANE_RANKING});
}

void myAuiFrameChrono::CreatePanesKoSystem()
{
    SetNbInter(0);
    m_run->SetNbInter(0);
    CreatePanelPassageStart();
    CreatePanelPassageFinish();
    // Multiplied before the division because these are integers: 1920 * 6 / 10 gives 1152, while 6
    // / 10 alone would be 0.
    CreatePanelStart(L"Départ", GetSize().GetWidth() * 6 / 10, -1);
    CreatePanelInRace(L"En Course", -1);
    CreatePanelRanking(L"Classement", -1, wxString(), true, false);
    CreatePanelMessage();
    CreateToolBarKeyboard();
    // PANE_FINISH is not listed because this layout builds only the start, in-race and ranking
    // panels.
    FinishLayout({PANE_START, PANE_INRACE, PANE_RANKING});
}

// The heat layouts stand in for the pane-building steps of Init. Here the panes are in place
// before the devices open, so an impulse finds its pane.
void myAuiFrameChrono::SetLayoutParallelStandard()
{
    BindEvents();
    CreatePanesParallelStandard();
    OpenDevices();
    SetTitle(L"Mode Parallèle Standard");
}

void myAuiFrameChrono::SetLayoutParallelTotal()
{
    BindEvents();
    CreatePanesParallelTotal();
    OpenDevices();
    SetTitle(L"Mode Parallèle Total");
}

void myAuiFrameChrono::SetLayoutKoSystem()
{
    BindEvents();
    CreatePanesKoSystem();
    OpenDevices();
    SetTitle(L"Mode Ko-System");
}

// Opens no devices, unlike the other heat layouts: the bus must already have them open, or the
// caller opens them through OpenDevices.
void myAuiFrameChrono::SetLayoutTourDuel()
{
    BindEvents();
    CreatePanesTourDuel();
    const int run = GetCodeManche();
    // Without an attached board the title part is empty. With a board named "A", tour 2 and duel 3
    // it reads "Chronométrage : A / Tour 2 / Duel 3".
    SetTitle(L"Chronométrage : " + (m_duelBoard ? m_duelBoard->GetTitle() : wxString()) +
             wxString::Format(" / Tour %d / Duel %d", GetTourDuel(run), GetDuelDuel(run)));
}

// The difference modes need only finishes and share the two-pane layout; the total modes time both
// starts as well and get four panes. A duel is not chosen here, and an unknown mode asserts and
// returns false with nothing built.
bool myAuiFrameChrono::SetLayoutParallelMode(int mode)
{
    switch (mode)
    {
    case chronoRunEngine::MODE_PARALLEL_DIFF:
    case chronoRunEngine::MODE_TEAM_EVENT_DIFF: SetLayoutParallelStandard(); return true;
    case chronoRunEngine::MODE_PARALLEL_TOTAL:
    case chronoRunEngine::MODE_PARALLEL_LNT:
    case chronoRunEngine::MODE_TEAM_EVENT_TOTAL: SetLayoutParallelTotal(); return true;
    case chronoRunEngine::MODE_KOSYSTEM: SetLayoutKoSystem(); return true;
    default: return advTools::Assert(false);
    }
}

// ================================================================ events

void myAuiFrameChrono::BindEvents()
{
    // Init and each heat layout call this, so the flag keeps a second call from binding the same
    // handlers again.
    if (m_eventsBound)
        return;
    m_eventsBound = true;
    // One range covers the menus and the tool bars, since wxWidgets sends a tool click as a menu
    // event. A new command must have an id inside the range or it never arrives.
    Bind(wxEVT_MENU, &myAuiFrameChrono::OnMenuCommand, this, ID_FIRST, ID_SHOW_KEYBOARD);
    // Bound without an id, so drop-down tools of other bars can reach it too; the handler sorts
    // them out.
    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &myAuiFrameChrono::OnToolDropDown, this);
    // Bound last: the devices' pop-up (6055 and up).
    Bind(wxEVT_MENU, &myAuiFrameChrono::OnMenuCommand, this, ID_NEW_DEVICE, ID_FIRST_DEVICE + 999);
}

void myAuiFrameChrono::OnToolDropDown(wxAuiToolBarEvent& event)
{
    const int id = event.GetId();
    // Skipping lets the bar treat the press as an ordinary click.
    if (id != ID_TOOLS && id != ID_TRAFFIC_LIGHT && id != ID_DEVICE)
    {
        event.Skip();
        return;
    }
    // The traffic light tool has two parts: its picture switches the light at once, its arrow goes
    // on to the menu below.
    if (id == ID_TRAFFIC_LIGHT && !event.IsDropDownClicked())
    {
        ToggleTrafficLight();
        return;
    }
    // A registered maker wins, even for the traffic light; the built-in menu is the fallback. The
    // other two tools do nothing without a maker.
    const CommandMaker maker = CommandMakerHook::Get(id);
    if (maker)
        maker(*this, id);
    else if (id == ID_TRAFFIC_LIGHT)
    {
        wxMenu menu;
        menu.Append(ID_LIGHT_GREEN, L"Feu Vert");
        menu.Append(ID_LIGHT_ORANGE, L"Feu Orange");
        menu.Append(ID_LIGHT_RED, L"Feu Rouge");
        // PopupMenu returns only when the menu is closed, so a local menu is enough. The choice
        // comes back as a menu event and ends in RunOwnCommand.
        PopupMenu(&menu);
    }
}

void myAuiFrameChrono::OnMenuCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The window's own commands come before the makers, so a maker registered for an id handled in
    // RunOwnCommand is not called from here.
    if (IsConsumedCommand(id) || RunOwnCommand(id))
        return;
    // All device commands share the maker registered under ID_NEW_DEVICE, yet the maker receives
    // the real id: ID_FIRST_DEVICE + 3 finds the shared maker and is passed on unchanged, which
    // tells it the entry chosen.
    const CommandMaker maker = CommandMakerHook::Get(id >= ID_NEW_DEVICE ? ID_NEW_DEVICE : id);
    if (maker)
    {
        maker(*this, id);
        return;
    }
    // A command nobody handles is reported to the user instead of vanishing.
    advMessage::Report(GetNotificationMessage(),
                       wxString::Format(L"Commande %d indisponible dans cette fenêtre de chronométrage", id),
                       advMESSAGE_WARNING);
}

// Returns true when the id belongs to this window, not when the action succeeded; false sends
// OnMenuCommand on to the makers.
bool myAuiFrameChrono::RunOwnCommand(int id)
{
    const auto pane = [this](int passage) { return GetPanelPassage(passage); };
    // Answers true even when the passage has no pane, so a key or tool for an absent pane is
    // ignored quietly instead of giving the "indisponible" warning.
    const auto on = [&](int passage, auto action) {
        if (chronoPassagePane* p = pane(passage))
            action(*p);
        return true;
    };
    switch (id)
    {
    case ID_FLOAT_PANES: FloatPanesPassage(); return true;
    case ID_DOCK_PANES: DockPanesPassage(); return true;
    case ID_LIGHT_GREEN: SetTrafficLight(chronoPassagePane::LIGHT_GREEN); return true;
    case ID_LIGHT_ORANGE: SetTrafficLight(chronoPassagePane::LIGHT_ORANGE); return true;
    case ID_LIGHT_RED: SetTrafficLight(chronoPassagePane::LIGHT_RED); return true;
    case ID_VERTICAL:
        // Only flips the setting; the Update that follows redraws the layout with it.
        SetPassageVertical(!IsPassageVertical());
        GetManager()->Update();
        return true;
    case ID_SHOW_MESSAGES:
        if (wxAuiPaneInfo& info = GetManager()->GetPane(advAuiManager::MESSAGE_PANE); info.IsOk())
        {
            info.Show(!info.IsShown());
            GetManager()->Update();
        }
        return true;
    // Both ids toggle. The hide tool sits on the bar itself, so it can only be clicked while the
    // bar is shown.
    case ID_SHOW_KEYBOARD:
    case ID_HIDE_KEYBOARD: ToggleKeyboardBar(); return true;
    case ID_DNS_START: return on(N::PASSAGE_START, [](chronoPassagePane& p) { p.SendDns(); });
    case ID_DNF_FINISH: return on(N::PASSAGE_FINISH, [](chronoPassagePane& p) { p.SendDnf(); });
    case ID_DUPLICATE_START: return on(N::PASSAGE_START, [](chronoPassagePane& p) { p.DuplicatePassage(); });
    case ID_DUPLICATE_FINISH: return on(N::PASSAGE_FINISH, [](chronoPassagePane& p) { p.DuplicatePassage(); });
    case ID_CANCEL_START: return on(N::PASSAGE_START, [](chronoPassagePane& p) { p.CancelLastPassage(); });
    case ID_CANCEL_FINISH: return on(N::PASSAGE_FINISH, [](chronoPassagePane& p) { p.CancelLastPassage(); });
    case ID_MANUAL_START: return on(N::PASSAGE_START, [](chronoPassagePane& p) { p.AddPassageKeyboard(-1); });
    case ID_MANUAL_FINISH: return on(N::PASSAGE_FINISH, [](chronoPassagePane& p) { p.AddPassageKeyboard(-1); });
    case ID_FOCUS_BIB_START: return on(N::PASSAGE_START, [](chronoPassagePane& p) { p.FocusBib(); });
    case ID_FOCUS_BIB_FINISH: return on(N::PASSAGE_FINISH, [](chronoPassagePane& p) { p.FocusBib(); });
    default: return false;
    }
}

void myAuiFrameChrono::ToggleKeyboardBar()
{
    advAuiManager* manager = GetManager();
    wxAuiPaneInfo& info = manager->GetPane(PANE_KEYBOARD);
    // No bottom bar has been built yet, so there is nothing to toggle.
    if (!info.IsOk())
        return;
    info.Show(!info.IsShown());
    manager->Update();
    // The bar can also be hidden by its own tool, which leaves the menu item untouched; the check
    // mark is therefore set from the pane's real state each time.
    if (wxMenuBar* bar = GetMenuBar())
        if (wxMenuItem* item = bar->FindItem(ID_SHOW_KEYBOARD))
            item->Check(info.IsShown());
}

// ================================================================ hosts

namespace
{
// The program's passage pane of a timing point, if that is what the window holds.
chronoPanelPassage* ProgramPassagePane(myAuiFrameChrono& frame, int passage)
{
    // Gives null both when the point has no pane and when the pane is of another class, so the
    // callers below need a single test.
    return dynamic_cast<chronoPanelPassage*>(frame.GetPanelPassage(passage));
}
} // namespace

// With no pane the result is false and the three outputs keep their old values. With a pane, seq
// is set even if the bib turns out empty, so use the outputs only after true.
bool myAuiFrameChrono::GetLastBibRow(int passage, wxString& bib, int32_t& time, int32_t& seq)
{
    chronoPanelPassage* pane = ProgramPassagePane(*this, passage);
    if (!pane)
        return false;
    seq = pane->GetLastBibRow(bib, time);
    return !bib.empty();
}

// A lane without a pane is ignored: the run may report a result whatever the layout holds.
void myAuiFrameChrono::SetParallelResult(int passage, const wxString& text, int state)
{
    if (chronoPanelPassage* pane = ProgramPassagePane(*this, passage))
        pane->SetParallelResult(text, state);
}

void myAuiFrameChrono::SetParallelTime(int passage, const wxString& text)
{
    if (chronoPanelPassage* pane = ProgramPassagePane(*this, passage))
        pane->SetParallelTime(text);
}

void myAuiFrameChrono::PutBibInCombo(int passage, const wxString& bib, bool clear)
{
    if (chronoPanelPassage* pane = ProgramPassagePane(*this, passage))
        pane->PutBibInCombo(bib, clear);
}

// False covers both a missing pane and a pane that did not cancel the bib.
bool myAuiFrameChrono::CancelBib(int passage, const wxString& bib)
{
    chronoPanelPassage* pane = ProgramPassagePane(*this, passage);
    return pane && pane->CancelBib(bib);
}

void myAuiFrameChrono::ReloadPanels()
{
}

wxString myAuiFrameChrono::GetOwnSignature()
{
    return advNotificationServer::MakeSignature(this);
}

// Tells whether a notification came from this window or one of its panes, by comparing its
// signature with those of the objects concerned.
bool myAuiFrameChrono::IsOwnSender(const wxString& signature)
{
    // An empty signature names no sender, so it is never taken as the window's own.
    if (signature.empty())
        return false;
    // A signature is made from an object's address, and a null pointer, such as a failed cast,
    // matches nothing.
    const auto is = [&signature](const void* object) {
        return object && advNotificationServer::MakeSignature(object) == signature;
    };
    // With several base classes one object can have several addresses. The sender may have signed
    // through its chronoRunHost part, so that address is compared as well as the frame's; the
    // panes below are tried both ways for the same reason.
    if (is(this) || is(static_cast<chronoRunHost*>(this)))
        return true;
    if (advAuiManager* manager = GetManager())
    {
        wxAuiPaneInfoArray& panes = manager->GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i)
            if (is(panes[i].window) || is(dynamic_cast<chronoPane*>(panes[i].window)))
                return true;
    }
    // The passage panes are also tried from the window's own list, through their interface and as
    // windows.
    for (chronoPassagePane* pane : GetPanelsPassage())
        if (is(pane) || is(dynamic_cast<wxWindow*>(pane)))
            return true;
    return false;
}

void myAuiFrameChrono::ForwardToRankingPanes(const wxString&, luaTable*)
{
    // The ranking panes take no action on a gate penalty.
}

// The count is stored first, then all the passage panes are rebuilt, the start's included, so that
// their order follows the new count.
void myAuiFrameChrono::ApplyNbInter(int count)
{
    SetNbInter(count);
    RebuildPassagePanes(count, true);
}

void myAuiFrameChrono::RebuildPassagePanes(int count, bool withStart)
{
    // Only for the standard mode: in the four-pane parallel layout passages 1 and 2 are the right
    // lane, and rebuilding would replace them with intermediates.
    if (GetTimingMode() != MODE_STD || !GetManager())
        return;
    // The passage panes of the intermediates and the finish anew, the
    // start's when asked.
    for (chronoPassagePane* pane : GetPanelsPassage())
    {
        if (!withStart && pane->GetPassage() == chronoNotify::PASSAGE_START)
            continue;
        // The window pointer is taken before detaching, and the window is destroyed only once it
        // has left the layout; otherwise the manager would keep a pane to a dead window.
        auto* window = dynamic_cast<wxWindow*>(pane);
        if (DetachPanelPassage(pane->GetPassage()) && window)
            window->Destroy();
    }
    // A missing start pane is created even when the caller did not ask for it, so the layout
    // always ends with one requested.
    if (withStart || !GetPanelPassage(chronoNotify::PASSAGE_START))
        CreatePanelPassageStart();
    // Intermediates are numbered from 1: a count of 2 creates passages 1 and 2, a count of 0 none.
    for (int inter = 1; inter <= count; ++inter)
        CreatePanelPassage(PassageCaption(inter), inter, true);
    CreatePanelPassageFinish();
    GetManager()->Update();
}

// True while a command is being delivered or forwarded from elsewhere; either flag is enough.
bool myAuiFrameChrono::IsRemoteCommand()
{
    return advAuiFrame::IsDeliveringCommand() || advLiveSessionClient::IsForwardingCommand();
}

// Without an application context the code is empty, and so is the signature below.
wxString myAuiFrameChrono::GetCodeEcoleQRX()
{
    myBaseContext* context = myApp::GetContext();
    return context ? context->GetCodeEcoleQRX() : wxString();
}

wxString myAuiFrameChrono::GetSignatureEcoleQRX()
{
    myBaseContext* context = myApp::GetContext();
    return context ? context->GetSignatureEcoleQRX() : wxString();
}

// The engine does the storing; -1 is the answer when the window has no run.
int32_t myAuiFrameChrono::StorePassage(sqlTable* table, int row)
{
    return m_run ? m_run->GetEngine().StorePassage(table, row) : -1;
}

int32_t myAuiFrameChrono::StorePassageReleasing(sqlTable* table, int row, sqlTable* released, int releasedRow)
{
    // The new row and the older one giving up its bib: one store, both or neither.
    return m_run ? m_run->GetEngine().StorePassage(table, row, released, releasedRow) : -1;
}

// False when there is no run as well as when the engine's update fails, so the caller cannot tell
// the two apart.
bool myAuiFrameChrono::UpdatePassage(sqlTable* table, int row)
{
    return m_run && m_run->GetEngine().UpdatePassage(table, row);
}

bool myAuiFrameChrono::UpdatePassageReleasing(sqlTable* table, int row, int releasedRow)
{
    // The edited row and the row that gave its bib up: one transaction.
    return m_run && m_run->GetEngine().UpdatePassages(table, row, releasedRow);
}
