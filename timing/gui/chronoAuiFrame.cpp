#include "chronoAuiFrame.h"

#include "advApp.h"
#include "advConfig.h"
#include "advTools.h"
#include "chronoNotify.h"
#include "luaTable.h"

wxIMPLEMENT_DYNAMIC_CLASS(chronoAuiFrame, advAuiFrame);

chronoAuiFrame::chronoAuiFrame() = default;

chronoAuiFrame::chronoAuiFrame(const advContext& context, int mode, advNotificationServer* server) : m_mode(mode)
{
    CreateFromContext(context);
    if (server)
        ShareNotificationServer(server);
    else
        InitNotificationServer();
    if (advNotificationServer* bus = GetNotificationServer(); advTools::Assert(bus != nullptr))
    {
        bus->BindNotify(chronoNotify::PASSAGE_ADD, this, &chronoAuiFrame::OnPassageAdd);
        bus->BindNotify(chronoNotify::OFFSET_TIME_LOAD, this, &chronoAuiFrame::OnOffsetTimeLoad);
        bus->BindNotify(chronoNotify::OFFSET_TIME_RESET, this, &chronoAuiFrame::OnOffsetTimeReset);
    }
    // The timing keys come before the focused control (a text field included).
    Bind(wxEVT_CHAR_HOOK, &chronoAuiFrame::OnCharHook, this);
}

chronoAuiFrame::~chronoAuiFrame()
{
    // The handlers go with the router, before the base lets the bus go.
    if (advNotificationServer* bus = GetNotificationServer())
        bus->UnbindObject(this);
}

// ================================================================ identity

chronoAuiFrame* chronoAuiFrame::FindChronoFrame(wxWindow* window)
{
    for (wxWindow* w = window ? window->GetParent() : nullptr; w; w = w->GetParent())
        if (auto* frame = dynamic_cast<chronoAuiFrame*>(w))
            return frame;
    return nullptr;
}

chronoAuiFrame* chronoAuiFrame::GetChronoFrame(wxWindow* window)
{
    return dynamic_cast<chronoAuiFrame*>(advAuiFrame::FindAuiFrame(window));
}

int chronoAuiFrame::CountFrames()
{
    advApp* app = advApp::GetApp();
    int count = 0;
    for (int i = 0; app && i < app->GetNbFrames(); ++i)
        if (advAppFrame* frame = app->GetFrame(i); frame && dynamic_cast<chronoAuiFrame*>(frame->GetFrameWindow()))
            ++count;
    return count;
}

int chronoAuiFrame::CloseAll()
{
    advApp* app = advApp::GetApp();
    if (!app)
        return 0;
    int count = 0;
    for (int i = app->GetNbFrames() - 1; i >= 0; --i)
    {
        advAppFrame* entry = app->GetFrame(i);
        auto* frame = entry ? dynamic_cast<chronoAuiFrame*>(entry->GetFrameWindow()) : nullptr;
        if (!frame)
            continue;
        app->RemoveFrame(entry);
        frame->Close(false);
        // Destroyed even when a handler vetoed the close: the caller asked to
        // leave every timing window.
        if (!wxTheApp->IsScheduledForDestruction(frame))
            frame->Destroy();
        ++count;
    }
    return count;
}

// ================================================================ mode and settings

wxString chronoAuiFrame::GetTimingModeWord(int mode)
{
    static const char* const words[] = {"std",          "net_time", "parallel_diff",   "parallel_total",
                                        "parallel_lnt", "kosystem", "team_event_diff", "team_event_total",
                                        "duel"};
    if (!advTools::Assert(mode >= 0 && mode <= MODE_DUEL))
        return wxString();
    return words[mode];
}

bool chronoAuiFrame::IsModeParallel(int mode)
{
    if (!advTools::Assert(mode >= 0 && mode <= MODE_DUEL))
        return false;
    return mode >= 2 && mode <= 7;
}

int chronoAuiFrame::GetBibCountMax(int passage) const
{
    advConfig* config = advConfig::Get();
    if (!config)
        return 1;
    return config->ReadInt(wxString::Format("/chrono_passage_%d_mode_", passage) + GetTimingModeWord(), "bib_count_max",
                           1);
}

bool chronoAuiFrame::HasMultiBibPassage()
{
    const auto multi = [this](int passage) { return GetPanelPassage(passage) && GetBibCountMax(passage) > 1; };
    if (multi(chronoNotify::PASSAGE_FINISH) || multi(chronoNotify::PASSAGE_START))
        return true;
    for (int i = 1; i <= m_nbInter; ++i)
        if (multi(i))
            return true;
    return false;
}

// ================================================================ heat keys

int chronoAuiFrame::MakeCodeDuel(int first, int tour, int duel)
{
    return first * 100000 + tour * 1000 + duel;
}

void chronoAuiFrame::SplitCodeDuel(int key, int& first, int& tour, int& duel)
{
    first = key / 100000;
    tour = (key - first * 100000) / 1000;
    duel = key - first * 100000 - tour * 1000;
}

int chronoAuiFrame::GetTourDuel(int key)
{
    int first = 0, tour = 0, duel = 0;
    SplitCodeDuel(key, first, tour, duel);
    return tour;
}

int chronoAuiFrame::GetDuelDuel(int key)
{
    int first = 0, tour = 0, duel = 0;
    SplitCodeDuel(key, first, tour, duel);
    return duel;
}

int chronoAuiFrame::MakeCodeParallel(int tour, int duel, int run)
{
    return tour * 100000 + duel * 10 + run;
}

void chronoAuiFrame::SplitCodeParallel(int key, int& tour, int& duel, int& run)
{
    tour = key / 100000;
    duel = (key - tour * 100000) / 10;
    run = key - duel * 10 - tour * 100000;
}

int chronoAuiFrame::GetTourParallel(int key)
{
    int tour = 0, duel = 0, run = 0;
    SplitCodeParallel(key, tour, duel, run);
    return tour;
}

int chronoAuiFrame::GetDuelParallel(int key)
{
    int tour = 0, duel = 0, run = 0;
    SplitCodeParallel(key, tour, duel, run);
    return duel;
}

int chronoAuiFrame::GetRunParallel(int key)
{
    int tour = 0, duel = 0, run = 0;
    SplitCodeParallel(key, tour, duel, run);
    return run;
}

// ================================================================ clock

int chronoAuiFrame::GetClockOffsetOf(wxWindow* window)
{
    chronoAuiFrame* frame = FindChronoFrame(window);
    return frame ? frame->GetClockOffset() : 0;
}

bool chronoAuiFrame::SynchroniseClockOf(wxWindow* window, int32_t time)
{
    chronoAuiFrame* frame = FindChronoFrame(window);
    return frame && frame->SynchroniseClock(time);
}

// ================================================================ notifications

bool chronoAuiFrame::OnPassageAdd(const wxString& key, luaTable* payload, luaTable* reply)
{
    return m_router.OnPassageAdd(key, payload, reply);
}

bool chronoAuiFrame::OnOffsetTimeLoad(const wxString& key, luaTable* payload, luaTable* reply)
{
    return m_router.OnOffsetTimeLoad(key, payload, reply);
}

bool chronoAuiFrame::OnOffsetTimeReset(const wxString& key, luaTable* payload, luaTable* reply)
{
    return m_router.OnOffsetTimeReset(key, payload, reply);
}

bool chronoAuiFrame::ForwardPassageInsert(luaTable* payload)
{
    if (!advTools::Assert(payload != nullptr))
        return false;
    chronoPassagePane* pane = GetPanelPassage(chronoNotify::ReadPassage(*payload));
    return pane && pane->AddPassageRow(*payload);
}

bool chronoAuiFrame::ForwardPassageUpdate(luaTable* payload)
{
    if (!advTools::Assert(payload != nullptr))
        return false;
    chronoPassagePane* pane = GetPanelPassage(chronoNotify::ReadPassage(*payload));
    return pane && pane->UpdatePassageRow(*payload);
}

// ================================================================ storing

int32_t chronoAuiFrame::StorePassage(sqlTable* /*table*/, int /*row*/)
{
    // Only a timing window stores rows.
    advTools::Assert(false);
    return -1;
}

bool chronoAuiFrame::UpdatePassage(sqlTable* /*table*/, int /*row*/)
{
    return advTools::Assert(false);
}

// ================================================================ timing keys

void chronoAuiFrame::OnCharHook(wxKeyEvent& event)
{
    if (!ProcessKeyChrono(event))
        event.Skip();
}

bool chronoAuiFrame::ProcessKeyChrono(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool ctrl = event.ControlDown();
    const bool shift = !ctrl && event.ShiftDown();
    // The pane an action applies to: the start or finish pane, with Ctrl
    // intermediate 1 or 2.
    const auto pane = [this, ctrl](int plain, int withCtrl) { return GetPanelPassage(ctrl ? withCtrl : plain); };
    // Shift: one time for two panes, both present or none.
    const auto both = [this](int first, int second) {
        chronoPassagePane* a = GetPanelPassage(first);
        chronoPassagePane* b = GetPanelPassage(second);
        if (!a || !b)
            return;
        const int32_t time = GetDeviceTimeOfDay();
        a->AddPassageKeyboard(time);
        b->AddPassageKeyboard(time);
    };
    const int start = chronoNotify::PASSAGE_START;
    const int finish = chronoNotify::PASSAGE_FINISH;
    switch (key)
    {
    case WXK_SPACE:
        if (chronoPassagePane* p = GetPanelPassage(finish))
            p->AddPassageKeyboard(-1);
        return true;
    case WXK_F1:
        if (chronoPassagePane* p = pane(start, 1))
            p->FocusBib();
        return true;
    case WXK_F2:
        if (shift)
            both(start, 1);
        else if (chronoPassagePane* p = pane(start, 1))
            p->AddPassageKeyboard(-1);
        return true;
    case WXK_F3:
        if (chronoPassagePane* p = pane(start, 1))
            p->CancelLastPassage();
        return true;
    case WXK_F4:
        if (chronoPassagePane* p = pane(start, 1))
            p->FocusLastRow();
        return true;
    case WXK_F5:
        if (chronoPassagePane* p = pane(start, 1))
            p->DuplicatePassage();
        return true;
    case WXK_F6:
        if (chronoPassagePane* p = pane(finish, 2))
            p->FocusBib();
        return true;
    case WXK_F7:
        if (shift)
            both(finish, 2);
        else if (chronoPassagePane* p = pane(finish, 2))
            p->AddPassageKeyboard(-1);
        return true;
    case WXK_F8:
        if (chronoPassagePane* p = pane(finish, 2))
            p->CancelLastPassage();
        return true;
    case WXK_F9:
        if (chronoPassagePane* p = pane(finish, 2))
            p->FocusLastRow();
        return true;
    case WXK_F10:
        if (chronoPassagePane* p = pane(finish, 2))
            p->DuplicatePassage();
        return true;
    case WXK_F11:
        if (ctrl)
            return false;
        if (chronoPassagePane* p = GetPanelPassage(start))
            p->SendDns();
        return true;
    case WXK_F12:
        if (ctrl)
            return false;
        if (chronoPassagePane* p = GetPanelPassage(finish))
            p->SendDnf();
        return true;
    case 'F':
    case 'f':
    case WXK_CONTROL_F:
        if (!ctrl)
            return false;
        ToggleTrafficLight();
        return true;
    default: return false;
    }
}
