// The timing frame's panes: builders, finders, detaching, floating and
// docking, the arrangement of the passage panes and the traffic light.
#include "chronoAuiFrame.h"

#include "advBitmap.h"
#include "advConfig.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advTools.h"
#include "chronoNotify.h"

const char* const chronoAuiFrame::PANE_START = "chrono_panel_start";
const char* const chronoAuiFrame::PANE_INRACE = "chrono_panel_inrace";
const char* const chronoAuiFrame::PANE_FINISH = "chrono_panel_finish";
const char* const chronoAuiFrame::PANE_RANKING = "chrono_panel_ranking";

namespace
{
// Holds the one maker shared by all timing frames. As a function-local static it is built on first
// use, so another library can install its maker during static initialisation, whatever the order
// in which globals are set up.
chronoPaneMaker& InstalledPaneMaker()
{
    static chronoPaneMaker maker;
    return maker;
}

// The cast gives null both for a null window and for one that is no pane, so callers can pass the
// window of a pane info unchecked.
const chronoPane* PaneOf(wxWindow* window)
{
    return dynamic_cast<const chronoPane*>(window);
}
} // namespace

// ================================================================ builders

chronoPaneMaker chronoAuiFrame::SetPaneMaker(chronoPaneMaker maker)
{
    // The old maker is moved out before the new one goes in, so a caller can restore it later by
    // passing the result back. Installing an empty maker is allowed: MakePane then reports an
    // error for each pane asked for.
    chronoPaneMaker previous = std::move(InstalledPaneMaker());
    InstalledPaneMaker() = std::move(maker);
    return previous;
}

// Turns a request into a window through the installed maker and checks what came back. Nothing is
// docked here: each builder adds the window to the manager itself, with the placement its kind
// needs.
wxWindow* chronoAuiFrame::MakePane(const chronoPaneRequest& request)
{
    const chronoPaneMaker& maker = InstalledPaneMaker();
    if (!maker)
    {
        advMessage::Report(GetNotificationMessage(),
                           L"Fenêtre de chronométrage : aucun panneau disponible pour « " + request.caption + L" »",
                           advMESSAGE_ERROR);
        return nullptr;
    }
    wxWindow* window = maker(*this, request);
    const chronoPane* pane = PaneOf(window);
    // A null window is an accepted answer and passes the check. A window of another kind fails it,
    // and the builder then gets null, as if none had been made.
    if (!advTools::Assert(window == nullptr || (pane && pane->GetChronoPaneKind() == request.kind)))
        return nullptr;
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelPassage(const wxString& caption, int passage, bool newestFirst)
{
    chronoPaneRequest request;
    request.kind = chronoPaneKind::Passage;
    request.caption = caption;
    request.passage = passage;
    request.newestFirst = newestFirst;
    wxWindow* window = MakePane(request);
    if (window)
        AddPanePassage(window, caption);
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelPassageStart()
{
    wxWindow* window =
        CreatePanelPassage(PassageCaption(chronoNotify::PASSAGE_START), chronoNotify::PASSAGE_START, m_newestFirst);
    // The cast also covers a null window: when the creation failed, the banner is skipped and null
    // is returned.
    if (auto* pane = dynamic_cast<chronoPassagePane*>(window))
        pane->SetBannerColours(0x00C000, 0x008000, 0xFFFFFF);
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelPassageFinish()
{
    wxWindow* window =
        CreatePanelPassage(PassageCaption(chronoNotify::PASSAGE_FINISH), chronoNotify::PASSAGE_FINISH, m_newestFirst);
    if (auto* pane = dynamic_cast<chronoPassagePane*>(window))
        pane->SetBannerColours(0xC00000, 0x800000, 0xFFFFFF);
    return window;
}

bool chronoAuiFrame::AddPanePassage(wxWindow* window, const wxString& caption)
{
    auto* pane = dynamic_cast<chronoPassagePane*>(window);
    if (!pane || !GetManager())
        return false;
    // The timing point is read from the pane, not passed in, so DockPanesPassage can use this
    // method for a window that already exists. Name, position and layer all follow from it. The
    // layer also depends on the current m_vertical: intermediate 2 gets layer 0 when the panes are
    // stacked and 2 when they are side by side.
    const int passage = pane->GetPassage();
    wxAuiPaneInfo info;
    info.CenterPane()
        .Name(PassagePaneName(passage))
        .Caption(caption)
        .CaptionVisible(false)
        .Show()
        .Icon(advBitmap("16x16_passage.png", wxBITMAP_TYPE_PNG))
        .PinButton(true)
        .Position(PassagePosition(passage))
        .Layer(PassageLayer(passage, m_vertical))
        .Floatable(true);
    return GetManager()->AddPane(window, info);
}

// The position orders the panes along the right dock. The callers pass 0, 1, 2 and 999 and the
// message pane takes 9999, so the ranking comes after the first three, and the messages last,
// whichever of them are present.
wxAuiPaneInfo chronoAuiFrame::SidePaneInfo(const wxString& name, const wxString& caption, int position) const
{
    wxAuiPaneInfo info;
    info.Name(name)
        .Caption(caption)
        .CaptionVisible(false)
        .Show()
        .Icon(advBitmap("16x16_chronometer.png", wxBITMAP_TYPE_PNG))
        .PinButton(true)
        .Right()
        .Position(position);
    return info;
}

wxWindow* chronoAuiFrame::CreateSidePane(chronoPaneKind kind, const wxString& name, const wxString& caption,
                                         int position, const wxSize& minSize)
{
    chronoPaneRequest request;
    request.kind = kind;
    request.caption = caption;
    wxWindow* window = MakePane(request);
    // Without a docking manager the window is still returned, only not placed; null means that no
    // window was made.
    if (window && GetManager())
        GetManager()->AddPane(window, SidePaneInfo(name, caption, position).MinSize(minSize));
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelStart(const wxString& caption, int minWidth, int minHeight)
{
    return CreateSidePane(chronoPaneKind::Start, PANE_START, caption, 0, wxSize(minWidth, minHeight));
}

wxWindow* chronoAuiFrame::CreatePanelInRace(const wxString& caption, int minHeight)
{
    // A width of -1 sets no minimum in wxWidgets; of the three panes made by CreateSidePane, only
    // the start-order pane asks for one.
    return CreateSidePane(chronoPaneKind::InRace, PANE_INRACE, caption, 1, wxSize(-1, minHeight));
}

wxWindow* chronoAuiFrame::CreatePanelFinish(const wxString& caption, int minHeight)
{
    return CreateSidePane(chronoPaneKind::Finish, PANE_FINISH, caption, 2, wxSize(-1, minHeight));
}

wxWindow* chronoAuiFrame::CreatePanelRanking(const wxString& caption, int minHeight, const wxString& sortColumn,
                                             bool firstFlag, bool secondFlag)
{
    chronoPaneRequest request;
    request.kind = chronoPaneKind::Ranking;
    request.caption = caption;
    request.sortColumn = sortColumn;
    request.firstFlag = firstFlag;
    request.secondFlag = secondFlag;
    wxWindow* window = MakePane(request);
    if (!window || !GetManager())
        return window;
    if (m_mode == MODE_NET_TIME)
    {
        // Two ranking panes share the centre in net time.
        wxAuiPaneInfo info;
        // wxAUI tells panes apart by name, so the second ranking pane needs a name of its own. The
        // other modes use PANE_RANKING as it stands.
        info.CenterPane()
            .Name(GetManager()->UniquePaneName(PANE_RANKING, 0))
            .Caption(caption)
            .CaptionVisible(false)
            .Show()
            .Icon(advBitmap("16x16_chronometer.png", wxBITMAP_TYPE_PNG))
            .PinButton(true);
        GetManager()->AddPane(window, info);
    }
    else
        GetManager()->AddPane(window, SidePaneInfo(PANE_RANKING, caption, 999).MinSize(-1, minHeight));
    return window;
}

advPanelMessage* chronoAuiFrame::CreatePanelMessage()
{
    advAuiManager* manager = GetManager();
    if (!manager)
        return nullptr;
    // Shared by both paths below: it changes the info of an existing pane in place or fills a new
    // one, and returns the same reference so that the result can be passed straight on.
    const auto place = [](wxAuiPaneInfo& info) -> wxAuiPaneInfo& {
        return info.Caption("Information")
            .CaptionVisible(true)
            .Show()
            .Icon(advBitmap("16x16_message.png", wxBITMAP_TYPE_PNG))
            .PinButton(true)
            .Right()
            .Position(9999);
    };
    // A message pane already there is placed again and returned, so a second call makes no second
    // one. GetPane returns a reference into the manager's list, so the placement changes the live
    // pane; for an unknown name it refers to an invalid info, hence IsOk.
    wxAuiPaneInfo& existing = manager->GetPane(advAuiManager::MESSAGE_PANE);
    if (existing.IsOk() && existing.window)
    {
        place(existing);
        return dynamic_cast<advPanelMessage*>(existing.window);
    }
    wxAuiPaneInfo info;
    return manager->CreateMainMessagePane(place(info));
}

// ================================================================ layouts

chronoFrameRules::LayoutSizes chronoAuiFrame::ReadLayoutSizes(const char* group, int widthDivisor) const
{
    // A missing configuration gives the same sizes as an empty group, since the same default is
    // used for both.
    advConfig* config = advConfig::Get();
    const auto read = [config, group](const char* key, int def) {
        return config ? config->ReadInt(group, key, def) : def;
    };
    LayoutSizes sizes;
    // On a display 1920 wide the default is 960 with the standard layout's divisor of 2, and 640
    // with the duel's 3. The heights default to -1, which sets no minimum.
    sizes.startWidth =
        read("width_panel_start", advTools::GetDisplaySizeRatio(nullptr, 1, 1, 0, 0).GetWidth() / widthDivisor);
    sizes.startHeight = read("height_panel_start", -1);
    sizes.inRaceHeight = read("height_panel_inrace", -1);
    sizes.finishHeight = read("height_panel_finish", -1);
    sizes.rankingHeight = read("height_panel_ranking", -1);
    return sizes;
}

void chronoAuiFrame::CreateLayout(const std::vector<chronoPaneRequest>& panes)
{
    for (const chronoPaneRequest& pane : panes)
        switch (pane.kind)
        {
        // The start and finish points go to their own builders, which choose the caption, the
        // banner colours and the row order themselves. The caption and newestFirst of the request
        // therefore count only for the other points.
        case chronoPaneKind::Passage:
            if (pane.passage == chronoNotify::PASSAGE_START)
                CreatePanelPassageStart();
            else if (pane.passage == chronoNotify::PASSAGE_FINISH)
                CreatePanelPassageFinish();
            else
                CreatePanelPassage(pane.caption, pane.passage, pane.newestFirst);
            break;
        case chronoPaneKind::Start: CreatePanelStart(pane.caption, pane.minWidth, pane.minHeight); break;
        case chronoPaneKind::InRace: CreatePanelInRace(pane.caption, pane.minHeight); break;
        case chronoPaneKind::Finish: CreatePanelFinish(pane.caption, pane.minHeight); break;
        case chronoPaneKind::Ranking:
            CreatePanelRanking(pane.caption, pane.minHeight, pane.sortColumn, pane.firstFlag, pane.secondFlag);
            break;
        }
}

void chronoAuiFrame::CreatePanesStandard()
{
    // SetNbInter has to come before this call: the count goes into the layout as it stands, and it
    // is -1 until set.
    CreateLayout(StandardLayout(m_mode, m_nbInter, m_newestFirst, ReadLayoutSizes("/chrono", 2)));
}

void chronoAuiFrame::CreatePanesDuel()
{
    CreateLayout(DuelLayout(m_nbInter, m_newestFirst, ReadLayoutSizes("/chrono_duel", 3)));
}

// ================================================================ finders

chronoPassagePane* chronoAuiFrame::GetPanelPassage(int passage)
{
    return dynamic_cast<chronoPassagePane*>(GetPanelPassageWindow(passage));
}

// The docked panes are searched first, so a docked pane wins over a floated one of the same point.
// The window found may therefore be one the manager does not hold: before using its pane info,
// check IsOk as FloatPanesPassage does.
wxWindow* chronoAuiFrame::GetPanelPassageWindow(int passage)
{
    if (advAuiManager* manager = GetManager())
    {
        wxAuiPaneInfoArray& panes = manager->GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i)
            if (auto* pane = dynamic_cast<chronoPassagePane*>(panes[i].window); pane && pane->GetPassage() == passage)
                return panes[i].window;
    }
    for (advFramePanel* floating : GetFloatingFrames())
        if (auto* pane = dynamic_cast<chronoPassagePane*>(floating->GetPanel()); pane && pane->GetPassage() == passage)
            return floating->GetPanel();
    return nullptr;
}

wxWindow* chronoAuiFrame::FindDockedPane(chronoPaneKind kind, int index)
{
    advAuiManager* manager = GetManager();
    if (!manager)
        return nullptr;
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    // The index is tested last, so it counts down only on panes of the right kind. With index 1,
    // the first match compares 1 and leaves 0, and the second compares 0 and is returned. An index
    // beyond the matches gives null.
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (const chronoPane* pane = PaneOf(panes[i].window); pane && pane->GetChronoPaneKind() == kind && index-- == 0)
            return panes[i].window;
    return nullptr;
}

// Looks only at the manager's panes, so the result can be smaller than the size of
// GetPanelsPassage, which adds the floated ones.
int chronoAuiFrame::CountPanelsPassage()
{
    advAuiManager* manager = GetManager();
    if (!manager)
        return 0;
    int count = 0;
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        count += dynamic_cast<chronoPassagePane*>(panes[i].window) ? 1 : 0;
    return count;
}

std::vector<chronoPassagePane*> chronoAuiFrame::GetPanelsPassage()
{
    // The order counts: ToggleTrafficLight takes the first entry as its reference when there is no
    // start pane.
    std::vector<chronoPassagePane*> found;
    if (advAuiManager* manager = GetManager())
    {
        wxAuiPaneInfoArray& panes = manager->GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i)
            if (auto* pane = dynamic_cast<chronoPassagePane*>(panes[i].window))
                found.push_back(pane);
    }
    for (advFramePanel* floating : GetFloatingFrames())
        if (auto* pane = dynamic_cast<chronoPassagePane*>(floating->GetPanel()))
            found.push_back(pane);
    return found;
}

// ================================================================ removal and arrangement

bool chronoAuiFrame::DetachWindow(wxWindow* window, bool update)
{
    // The tests go from left to right, so a null window or a missing manager ends them before
    // GetPane is called. A passage pane found in a floating frame but not held by the manager also
    // gives false and stays where it is.
    return window && GetManager() && GetManager()->GetPane(window).IsOk() &&
           GetManager()->DetachWindow(window, update);
}

bool chronoAuiFrame::DetachPanelPassage(int passage, bool update)
{
    return DetachWindow(GetPanelPassageWindow(passage), update);
}

void chronoAuiFrame::DetachAllPanes()
{
    // One layout for them all, once the last pane is off: laying the frame
    // out after each would resize every pane left, pane after pane.
    DetachPanelPassageStart(false);
    // A point without a pane merely returns false, so the loop goes on to the next one.
    for (int i = 1; i <= m_nbInter; ++i)
        DetachPanelPassage(i, false);
    DetachPanelPassageFinish(false);
    DetachPanelStart(false);
    DetachPanelInRace(false);
    DetachPanelFinish(false);
    DetachPanelRanking(false);
    if (GetManager())
        GetManager()->Update();
}

void chronoAuiFrame::FloatPanesPassage()
{
    int offset = 0;
    const auto floatPane = [this, &offset](int passage) {
        if (wxWindow* window = GetPanelPassageWindow(passage); window && GetManager()->GetPane(window).IsOk())
            FloatPane(window, offset);
        // The step is added even when nothing was floated, so a place depends on the timing point
        // and not on which panes exist: the start gets 0, intermediate 1 gets 64, intermediate 2
        // gets 128 and, after these two, the finish gets 192.
        offset += kFloatStep;
    };
    // The lambda above uses the manager unchecked, so this test must stay ahead of its first call.
    if (!GetManager())
        return;
    floatPane(chronoNotify::PASSAGE_START);
    // The loop ends at the first number without a pane, so the intermediates have to be numbered
    // from 1 without a gap. The finder also sees floated windows, so an intermediate that already
    // floats does not end it early.
    for (int i = 1; GetPanelPassageWindow(i); ++i)
        floatPane(i);
    floatPane(chronoNotify::PASSAGE_FINISH);
    // With the passage panes gone from the centre, the side panes take it over; DockPanesPassage
    // sends them back to the right.
    for (wxWindow* window : {GetPanelStart(), GetPanelInRace(), GetPanelFinish(), GetPanelRanking(0)})
        if (window)
            GetManager()->GetPane(window).Center();
    GetManager()->Update();
}

void chronoAuiFrame::DockPanesPassage()
{
    if (!GetManager())
        return;
    const auto dock = [this](int passage) {
        wxWindow* window = GetPanelPassageWindow(passage);
        // Only a window that DockFloatingPane reports as taken back is added again. It needs a
        // full pane info, and AddPanePassage builds one from the pane's timing point and the
        // present arrangement.
        if (window && DockFloatingPane(window))
            AddPanePassage(window, PassageCaption(passage));
    };
    dock(chronoNotify::PASSAGE_START);
    for (int i = 1; GetPanelPassageWindow(i); ++i)
        dock(i);
    dock(chronoNotify::PASSAGE_FINISH);
    for (wxWindow* window : {GetPanelStart(), GetPanelInRace(), GetPanelFinish(), GetPanelRanking(0)})
        if (window)
            GetManager()->GetPane(window).Right();
    GetManager()->Update();
}

void chronoAuiFrame::SetPassageVertical(bool vertical)
{
    // Stored before the manager is tested, so the choice holds even without one. Panes that are
    // floating now are not in the loop below and pick up their layer from this field when
    // AddPanePassage docks them again.
    m_vertical = vertical;
    advAuiManager* manager = GetManager();
    if (!manager)
        return;
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (auto* pane = dynamic_cast<chronoPassagePane*>(panes[i].window))
            panes[i].Layer(PassageLayer(pane->GetPassage(), vertical));
    // One update after the loop lays the frame out once, with every new layer in place.
    manager->Update();
}

// ================================================================ traffic light

void chronoAuiFrame::SetTrafficLight(int state)
{
    // The frame's own panes: a pane floated into a window of its own keeps
    // its light.
    advAuiManager* manager = GetManager();
    if (!manager)
        return;
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (auto* pane = dynamic_cast<chronoPassagePane*>(panes[i].window))
            pane->SetTrafficLight(state);
}

void chronoAuiFrame::ToggleTrafficLight()
{
    // The start pane is looked for among the floated windows too, so it can serve as the reference
    // from there.
    chronoPassagePane* reference = GetPanelPassage(chronoNotify::PASSAGE_START);
    if (!reference)
    {
        const std::vector<chronoPassagePane*> panes = GetPanelsPassage();
        if (panes.empty())
            return;
        reference = panes.front();
    }
    // One pane decides for all: when the reference shows orange (1) or red (2), the docked panes
    // all turn green (0), whatever each of them showed before.
    SetTrafficLight(ToggledLight(reference->GetTrafficLight()));
}
