/*
 * Carries the timing frame's life cycle, its lookups among windows and application frames, and the
 * path of notifications and keys to the passage panes. The constructor binds three bus
 * notifications to handlers that hand them to the router, while the two Forward methods take a row
 * straight to the pane of its timing point. Keys enter through the char hook, are resolved into a
 * command and end as calls on one or two panes. The storing methods are defaults that refuse, so a
 * derived frame must override them for rows to be written.
 */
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
    // A failed check only skips the binding: the frame still comes up and its keys still work, but
    // these three notifications do not reach it.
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
    // A docking frame of another class nearer than the timing frame makes the cast fail and gives
    // null, where FindChronoFrame would walk on past it.
    return dynamic_cast<chronoAuiFrame*>(advAuiFrame::FindAuiFrame(window));
}

int chronoAuiFrame::CountFrames()
{
    advApp* app = advApp::GetApp();
    int count = 0;
    // Without an application the condition fails at once and the count stays 0; null entries and
    // frames of other classes are passed over.
    for (int i = 0; app && i < app->GetNbFrames(); ++i)
        if (advAppFrame* frame = app->GetFrame(i); frame && dynamic_cast<chronoAuiFrame*>(frame->GetFrameWindow()))
            ++count;
    return count;
}

chronoAuiFrame* chronoAuiFrame::GetFirstFrame()
{
    advApp* app = advApp::GetApp();
    for (int i = 0; app && i < app->GetNbFrames(); ++i)
        if (advAppFrame* frame = app->GetFrame(i))
            if (auto* chrono = dynamic_cast<chronoAuiFrame*>(frame->GetFrameWindow()))
                return chrono;
    return nullptr;
}

int chronoAuiFrame::CloseAll()
{
    advApp* app = advApp::GetApp();
    if (!app)
        return 0;
    int count = 0;
    // Counts down because each removal shortens the list: going up would skip the entry that moves
    // into the freed index.
    for (int i = app->GetNbFrames() - 1; i >= 0; --i)
    {
        advAppFrame* entry = app->GetFrame(i);
        auto* frame = entry ? dynamic_cast<chronoAuiFrame*>(entry->GetFrameWindow()) : nullptr;
        if (!frame)
            continue;
        app->RemoveFrame(entry);
        // A handler may veto this close. One that accepts it may already have scheduled the
        // destruction, which the test below detects so that Destroy is not called a second time.
        frame->Close(false);
        // Destroyed even when a handler vetoed the close: the caller asked to
        // leave every timing window.
        if (!wxTheApp->IsScheduledForDestruction(frame))
            frame->Destroy();
        ++count;
    }
    return count;
}

// ================================================================ settings

int chronoAuiFrame::GetBibCountMax(int passage) const
{
    advConfig* config = advConfig::Get();
    // No configuration counts like a missing key: one bib, which HasMultiBibPassage takes as not
    // multiple.
    if (!config)
        return 1;
    return config->ReadInt(PassageSettingsGroup(passage, m_mode), L"bib_count_max", 1);
}

bool chronoAuiFrame::HasMultiBibPassage()
{
    // A limit configured for a timing point that has no pane does not count.
    const auto multi = [this](int passage) { return GetPanelPassage(passage) && GetBibCountMax(passage) > 1; };
    if (multi(chronoNotify::PASSAGE_FINISH) || multi(chronoNotify::PASSAGE_START))
        return true;
    // While m_nbInter is still -1, or 0, the loop has no turn and only the finish and the start
    // decide.
    for (int i = 1; i <= m_nbInter; ++i)
        if (multi(i))
            return true;
    return false;
}

// ================================================================ clock

int chronoAuiFrame::GetClockOffsetOf(wxWindow* window)
{
    chronoAuiFrame* frame = FindChronoFrame(window);
    // A result of 0 does not tell a missing frame from an offset that really is 0.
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
    // The payload itself names its timing point; false covers both a point without a pane and a
    // row the pane did not take.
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
    // Assert hands back its condition, so this reports the failed check and returns false.
    return advTools::Assert(false);
}

bool chronoAuiFrame::UpdatePassageReleasing(sqlTable* table, int row, int releasedRow)
{
    // Only a timing window writes two rows together.
    if (releasedRow >= 0)
        return advTools::Assert(false);
    // The call is virtual, so a subclass that overrides only UpdatePassage also serves the case
    // without a released row.
    return UpdatePassage(table, row);
}

int32_t chronoAuiFrame::StorePassageReleasing(sqlTable* table, int row, sqlTable* released, int /*releasedRow*/)
{
    // Only a timing window writes a release together with its new row.
    if (released)
    {
        advTools::Assert(false);
        return -1;
    }
    return StorePassage(table, row);
}

bool chronoAuiFrame::ImportPassages(int /*sourceEvent*/, int /*sourcePassage*/, int /*passage*/)
{
    return false;
}

// ================================================================ timing keys

void chronoAuiFrame::OnCharHook(wxKeyEvent& event)
{
    // An event that is not skipped ends here; Skip lets wxWidgets carry on, so an unused key still
    // reaches the focused control.
    if (!ProcessKeyChrono(event))
        event.Skip();
}

bool chronoAuiFrame::ProcessKeyChrono(wxKeyEvent& event)
{
    const KeyCommand command = ResolveKey(event.GetKeyCode(), event.ControlDown(), event.ShiftDown());
    if (command.action == KeyAction::ToggleLight)
    {
        ToggleTrafficLight();
        return true;
    }
    if (command.action == KeyAction::ImpulseTogether)
    {
        // One time for both panes, taken once; nothing when either is missing.
        chronoPassagePane* first = GetPanelPassage(command.passage);
        chronoPassagePane* second = GetPanelPassage(command.second);
        if (first && second)
        {
            const int32_t time = GetDeviceTimeOfDay();
            first->AddPassageKeyboard(time);
            second->AddPassageKeyboard(time);
        }
        // The key counts as used even when a pane was missing, so it does not end up as text in a
        // focused field.
        return true;
    }
    if (!command.IsUsed())
        return false;
    // A used key is used even when its pane is missing.
    chronoPassagePane* pane = GetPanelPassage(command.passage);
    if (!pane)
        return true;
    switch (command.action)
    {
    // No time is read here, unlike in the paired impulse: -1 is passed in its place.
    case KeyAction::Impulse: pane->AddPassageKeyboard(-1); break;
    case KeyAction::FocusBib: pane->FocusBib(); break;
    case KeyAction::CancelLast: pane->CancelLastPassage(); break;
    case KeyAction::FocusLastRow: pane->FocusLastRow(); break;
    case KeyAction::Duplicate: pane->DuplicatePassage(); break;
    case KeyAction::Dns: pane->SendDns(); break;
    case KeyAction::Dnf: pane->SendDnf(); break;
    default: break;
    }
    return true;
}
