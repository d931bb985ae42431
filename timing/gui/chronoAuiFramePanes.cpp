// The timing frame's panes: builders, finders, detaching, floating and
// docking, the arrangement of the passage panes and the traffic light.
#include "chronoAuiFrame.h"

#include "advBitmap.h"
#include "advConfig.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advTools.h"
#include "chronoNotify.h"

const char* const chronoAuiFrame::PANE_PASSAGE_PREFIX = "chrono_panel_passage_";
const char* const chronoAuiFrame::PANE_START = "chrono_panel_start";
const char* const chronoAuiFrame::PANE_INRACE = "chrono_panel_inrace";
const char* const chronoAuiFrame::PANE_FINISH = "chrono_panel_finish";
const char* const chronoAuiFrame::PANE_RANKING = "chrono_panel_ranking";

namespace
{
chronoPaneMaker& InstalledPaneMaker()
{
    static chronoPaneMaker maker;
    return maker;
}

// The place of a passage pane: its timing point, the finish after every
// intermediate point.
int PassagePosition(int passage)
{
    return passage < 0 ? 999 : passage;
}

// Its layer: one for all when stacked, its own when side by side.
int PassageLayer(int passage, bool vertical)
{
    return vertical ? 0 : passage < 0 ? 9999 : passage;
}

const chronoPane* PaneOf(wxWindow* window)
{
    return dynamic_cast<const chronoPane*>(window);
}
} // namespace

// ================================================================ builders

chronoPaneMaker chronoAuiFrame::SetPaneMaker(chronoPaneMaker maker)
{
    chronoPaneMaker previous = std::move(InstalledPaneMaker());
    InstalledPaneMaker() = std::move(maker);
    return previous;
}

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
    wxWindow* window = CreatePanelPassage(L"Départ", chronoNotify::PASSAGE_START, m_newestFirst);
    if (auto* pane = dynamic_cast<chronoPassagePane*>(window))
        pane->SetBannerColours(0x00C000, 0x008000, 0xFFFFFF);
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelPassageFinish()
{
    wxWindow* window = CreatePanelPassage(L"Arrivée", chronoNotify::PASSAGE_FINISH, m_newestFirst);
    if (auto* pane = dynamic_cast<chronoPassagePane*>(window))
        pane->SetBannerColours(0xC00000, 0x800000, 0xFFFFFF);
    return window;
}

bool chronoAuiFrame::AddPanePassage(wxWindow* window, const wxString& caption)
{
    auto* pane = dynamic_cast<chronoPassagePane*>(window);
    if (!pane || !GetManager())
        return false;
    const int passage = pane->GetPassage();
    wxAuiPaneInfo info;
    info.CenterPane()
        .Name(PANE_PASSAGE_PREFIX + wxString::Format("%d", passage))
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

wxWindow* chronoAuiFrame::CreatePanelStart(const wxString& caption, int minWidth, int minHeight)
{
    chronoPaneRequest request;
    request.kind = chronoPaneKind::Start;
    request.caption = caption;
    wxWindow* window = MakePane(request);
    if (window && GetManager())
        GetManager()->AddPane(window, SidePaneInfo(PANE_START, caption, 0).MinSize(minWidth, minHeight));
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelInRace(const wxString& caption, int minHeight)
{
    chronoPaneRequest request;
    request.kind = chronoPaneKind::InRace;
    request.caption = caption;
    wxWindow* window = MakePane(request);
    if (window && GetManager())
        GetManager()->AddPane(window, SidePaneInfo(PANE_INRACE, caption, 1).MinSize(-1, minHeight));
    return window;
}

wxWindow* chronoAuiFrame::CreatePanelFinish(const wxString& caption, int minHeight)
{
    chronoPaneRequest request;
    request.kind = chronoPaneKind::Finish;
    request.caption = caption;
    wxWindow* window = MakePane(request);
    if (window && GetManager())
        GetManager()->AddPane(window, SidePaneInfo(PANE_FINISH, caption, 2).MinSize(-1, minHeight));
    return window;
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
    const auto place = [](wxAuiPaneInfo& info) -> wxAuiPaneInfo& {
        return info.Caption("Information")
            .CaptionVisible(true)
            .Show()
            .Icon(advBitmap("16x16_message.png", wxBITMAP_TYPE_PNG))
            .PinButton(true)
            .Right()
            .Position(9999);
    };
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

void chronoAuiFrame::CreatePanesPassage()
{
    CreatePanelPassageStart();
    for (int i = 1; i <= m_nbInter; ++i)
        CreatePanelPassage(wxString::Format("Inter %d", i), i, m_newestFirst);
    CreatePanelPassageFinish();
}

void chronoAuiFrame::CreatePanesStandard()
{
    advConfig* config = advConfig::Get();
    const auto read = [config](const char* key, int def) {
        return config ? config->ReadInt("/chrono", key, def) : def;
    };
    const int width = read("width_panel_start", advTools::GetDisplaySizeRatio(nullptr, 1, 1, 0, 0).GetWidth() / 2);
    const int startHeight = read("height_panel_start", -1);
    const int inRaceHeight = read("height_panel_inrace", -1);
    const int finishHeight = read("height_panel_finish", -1);
    const int rankingHeight = read("height_panel_ranking", -1);
    if (m_mode == MODE_NET_TIME)
    {
        // Net times come from outside: no passage pane.
        CreatePanelRanking("Classement", rankingHeight, wxString(), true, false);
        CreatePanelRanking(L"Rang de Départ", rankingHeight, "Dossard", false, true);
        CreatePanelStart(L"Départ", width, startHeight);
        CreatePanelInRace("En Course", inRaceHeight);
        CreatePanelFinish(L"Ordre d'Arrivée", finishHeight);
        return;
    }
    CreatePanesPassage();
    CreatePanelStart(L"Départ", width, startHeight);
    CreatePanelInRace("En Course", inRaceHeight);
    CreatePanelFinish(L"Ordre d'Arrivée", finishHeight);
    CreatePanelRanking("Classement", rankingHeight, wxString(), true, false);
}

void chronoAuiFrame::CreatePanesDuel()
{
    advConfig* config = advConfig::Get();
    const auto read = [config](const char* key, int def) {
        return config ? config->ReadInt("/chrono_duel", key, def) : def;
    };
    const int width = read("width_panel_start", advTools::GetDisplaySizeRatio(nullptr, 1, 1, 0, 0).GetWidth() / 3);
    const int startHeight = read("height_panel_start", -1);
    const int inRaceHeight = read("height_panel_inrace", -1);
    const int finishHeight = read("height_panel_finish", -1);
    CreatePanesPassage();
    CreatePanelStart(L"Départ", width, startHeight);
    CreatePanelInRace("En Course", inRaceHeight);
    CreatePanelFinish(L"Ordre d'Arrivée", finishHeight);
}

// ================================================================ finders

chronoPassagePane* chronoAuiFrame::GetPanelPassage(int passage)
{
    return dynamic_cast<chronoPassagePane*>(GetPanelPassageWindow(passage));
}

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
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (const chronoPane* pane = PaneOf(panes[i].window); pane && pane->GetChronoPaneKind() == kind && index-- == 0)
            return panes[i].window;
    return nullptr;
}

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

bool chronoAuiFrame::DetachWindow(wxWindow* window)
{
    return window && GetManager() && GetManager()->GetPane(window).IsOk() && GetManager()->DetachWindow(window, true);
}

bool chronoAuiFrame::DetachPanelPassage(int passage)
{
    return DetachWindow(GetPanelPassageWindow(passage));
}

void chronoAuiFrame::DetachAllPanes()
{
    DetachPanelPassageStart();
    for (int i = 1; i <= m_nbInter; ++i)
        DetachPanelPassage(i);
    DetachPanelPassageFinish();
    DetachPanelStart();
    DetachPanelInRace();
    DetachPanelFinish();
    DetachPanelRanking();
    if (GetManager())
        GetManager()->Update();
}

void chronoAuiFrame::FloatPanesPassage()
{
    int offset = 0;
    const auto floatPane = [this, &offset](int passage) {
        if (wxWindow* window = GetPanelPassageWindow(passage); window && GetManager()->GetPane(window).IsOk())
            FloatPane(window, offset);
        offset += 64;
    };
    if (!GetManager())
        return;
    floatPane(chronoNotify::PASSAGE_START);
    for (int i = 1; GetPanelPassageWindow(i); ++i)
        floatPane(i);
    floatPane(chronoNotify::PASSAGE_FINISH);
    for (wxWindow* window : {GetPanelStart(), GetPanelInRace(), GetPanelFinish(), GetPanelRanking(0)})
        if (window)
            GetManager()->GetPane(window).Center();
    GetManager()->Update();
}

void chronoAuiFrame::DockPanesPassage()
{
    if (!GetManager())
        return;
    const auto dock = [this](int passage, const wxString& caption) {
        wxWindow* window = GetPanelPassageWindow(passage);
        if (window && DockFloatingPane(window))
            AddPanePassage(window, caption);
    };
    dock(chronoNotify::PASSAGE_START, L"Départ");
    for (int i = 1; GetPanelPassageWindow(i); ++i)
        dock(i, wxString::Format("Inter %d", i));
    dock(chronoNotify::PASSAGE_FINISH, L"Arrivée");
    for (wxWindow* window : {GetPanelStart(), GetPanelInRace(), GetPanelFinish(), GetPanelRanking(0)})
        if (window)
            GetManager()->GetPane(window).Right();
    GetManager()->Update();
}

void chronoAuiFrame::SetPassageVertical(bool vertical)
{
    m_vertical = vertical;
    advAuiManager* manager = GetManager();
    if (!manager)
        return;
    wxAuiPaneInfoArray& panes = manager->GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (auto* pane = dynamic_cast<chronoPassagePane*>(panes[i].window))
            panes[i].Layer(PassageLayer(pane->GetPassage(), vertical));
    manager->Update();
}

// ================================================================ traffic light

void chronoAuiFrame::SetTrafficLight(int state)
{
    // Floated panes too: a light the timekeeper sets holds at every point.
    for (chronoPassagePane* pane : GetPanelsPassage())
        pane->SetTrafficLight(state);
}

void chronoAuiFrame::ToggleTrafficLight()
{
    chronoPassagePane* reference = GetPanelPassage(chronoNotify::PASSAGE_START);
    if (!reference)
    {
        const std::vector<chronoPassagePane*> panes = GetPanelsPassage();
        if (panes.empty())
            return;
        reference = panes.front();
    }
    SetTrafficLight(reference->GetTrafficLight() == chronoPassagePane::LIGHT_GREEN ? chronoPassagePane::LIGHT_ORANGE
                                                                                   : chronoPassagePane::LIGHT_GREEN);
}
