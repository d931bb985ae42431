/*
 * Runs the window in which one ski-jumping run is judged, with pages for start order, judging and
 * ranking docked around a mySautRun that holds the data. The constructor opens the run and binds
 * it to the notification server; Init must follow, as it builds the bars and pages and opens the
 * devices. The run reaches back to the window through a host object for messages, relay state and
 * broadcasts. Commands and keys go to the run, to the judging page or to other windows. QueryExit
 * saves the docking layout that CreatePanes restores the next time.
 */
#include "myAuiFrameSaut.h"

#include <wx/display.h>
#include <wx/stattext.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advAuiWidgets.h"
#include "advBitmap.h"
#include "advConfig.h"
#include "advContext.h"
#include "advLiveSession.h"
#include "advLiveSessionClient.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advTools.h"
#include "dialogSautManche.h"
#include "luaTable.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myPanelEdition.h"
#include "mySautRun.h"
#include "myStatusPanel.h"
#include "myTimingLaunch.h"
#include "panelGridCompetition.h"
#include "panelSautPages.h"
#include "vpeAuiToolBar.h"

namespace
{
const char* const kSautToolBar = "toolbar_saut";
const char* const kSautBanner = "toolbar_saut_banner";
const char* const kSautPaneStartOrder = "panel_saut_rang_depart";
const char* const kSautPaneJudging = "panel_saut_notation";
const char* const kSautPaneRanking = "panel_saut_classement";
const char* const kSautIniGroup = "/saut";

// What the run asks of the window: the application's relay client, the
// window's live-results links, the question boxes and the message panel.
class SautFrameHost : public mySautRunHost
{
public:
    // Keeps a plain reference to the frame that owns it, so it must not be used after the frame is
    // gone.
    explicit SautFrameHost(myAuiFrameSaut& frame) : m_frame(frame) {}

    // Tells only that a client exists; IsRelayClientProven asks the relay whether that client is
    // proven. Without an application object both answer false.
    bool HasRelayClient() override
    {
        advApp* app = advApp::GetApp();
        return app && app->GetNotificationRelay().GetNotificationClient() != nullptr;
    }
    bool IsRelayClientProven() override
    {
        advApp* app = advApp::GetApp();
        return app && app->GetNotificationRelay().IsClientProven();
    }
    bool HasBroadcast() override { return m_frame.HasBroadcast(); }
    bool SendBroadcast(luaTable& record) override { return m_frame.SendBroadcast(record); }
    void ShowError(const wxString& text, const wxString& caption) override
    {
        advPrompt::Box(text, caption, wxOK | wxICON_ERROR);
    }
    void ShowStatus(const wxString& text) override
    {
        // The message panel is looked up at each call and not stored, because this host is made in
        // the frame's constructor, before Init builds the panes.
        advMessage::Report(advAuiFrame::FindAuiMessage(&m_frame), text, advMESSAGE_WARNING);
    }
    advMessage* GetSink() override { return advAuiFrame::FindAuiMessage(&m_frame); }

private:
    myAuiFrameSaut& m_frame;
};

advBitmap SautIcon(const char* name)
{
    return advBitmap(name, wxBITMAP_TYPE_PNG);
}
// The banner's content: the text on the program's colours.
vpeToolBarContent SautBannerContent(const wxString& text)
{
    vpeToolBarContent content;
    content.text = text;
    content.image = "./res/32x32_kvb.png";
    // Without an art provider the content keeps its own default colours.
    if (myArtProvider* art = myApp::GetArtProvider())
    {
        content.textColour = art->GetColourText();
        content.backgroundStart = art->GetColourGradientStart();
        content.backgroundEnd = art->GetColourGradientEnd();
    }
    return content;
}
} // namespace

myAuiFrameSaut::myAuiFrameSaut(const advContext& context, const myBase& source, int event, int run, int choice,
                               int limit)
    : advAuiFrame(context)
{
    advBitmap::SetWindowIcon(this, SautIcon("./res/32x32_kvb.png"));
    // The host comes first because the run is given its raw pointer. It has to stay alive for as
    // long as the run may call it.
    m_host = std::make_unique<SautFrameHost>(*this);
    m_run = std::make_unique<mySautRun>(source, event, run, choice, limit, m_host.get());
    m_run->Open();
    // The run is already open when notifications are bound, so a message does not meet an unopened
    // run. Without a server the window goes on without notifications.
    if (advNotificationServer* bus = InitNotificationServer())
        m_run->BindNotifications(*bus, this, this);
    // The live links are set before the mode is broadcast, since the run sends through this frame;
    // in the other order the first broadcast would not find them.
    SetLiveSession(advLiveSession::GetFirstSession());
    SetLiveSessionClient(advLiveSessionClient::GetFirstSession());
    m_run->BroadcastModeChrono();
}

myAuiFrameSaut::~myAuiFrameSaut()
{
    // The run's handlers were bound with this window as their object. They must be removed here,
    // or the server could call into a destroyed window.
    if (advNotificationServer* bus = GetNotificationServer())
        bus->UnbindObject(this);
}

myAuiFrameSaut* myAuiFrameSaut::FindFrameSaut(wxWindow* window)
{
    return dynamic_cast<myAuiFrameSaut*>(advAuiFrame::FindAuiFrame(window));
}

// This getter and those after it forward to the run without a null test, because the constructor
// makes it before anyone can call them.
myBase* myAuiFrameSaut::GetBase() const
{
    return m_run->GetBase();
}
sqlTable* myAuiFrameSaut::GetRanking() const
{
    return m_run->GetRanking();
}
int myAuiFrameSaut::GetCodeEvenement() const
{
    return m_run->GetCodeEvenement();
}
int myAuiFrameSaut::GetCodeManche() const
{
    return m_run->GetCodeManche();
}
wxString myAuiFrameSaut::GetBib() const
{
    return m_run->GetBib();
}

// The order matters: the pages are bound on the notification server before the devices open, so
// early input finds its receivers, and the banner exists before its text is set. The char hook
// sees keys before the focused control handles them, so F2 works from each page.
void myAuiFrameSaut::Init()
{
    CreateToolBars();
    CreatePanes();
    Bind(wxEVT_CHAR_HOOK, &myAuiFrameSaut::OnCharHook, this);
    Bind(wxEVT_MENU, &myAuiFrameSaut::OnMenuCommand, this);
    if (advNotificationServer* bus = GetNotificationServer())
        bus->GetDevices().OpenDevices(this);
    const wxString title = m_run->GetTitle();
    SetTitle(title);
    SetBannerText(title);
}

void myAuiFrameSaut::CreateToolBars()
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    auto* bar = new advAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_HORIZONTAL).SetName(kSautToolBar));
    bar->SetToolBitmapSize(wxSize(32, 32));
    bar->AddToolBitmap(ID_EDITION, "", SautIcon("vpe32x32_print.png"), wxString::FromUTF8("Edition Saut à Ski"));
    bar->AddSeparator();
    bar->AddToolBitmap(ID_RESET_RUN, "", SautIcon("32x32_clear.png"), wxString::FromUTF8("Remise à zéro Manche"));
    bar->AddSeparator();
    bar->AddToolBitmap(ID_EXIT, "", SautIcon("32x32_close.png"),
                       wxString::FromUTF8("Sortie de la Gestion du Saut à Ski"));
    bar->Realize();
    manager->AddPane(bar, wxAuiPaneInfo()
                              .Name(kSautToolBar)
                              .Caption("Barre d'Outils")
                              .ToolbarPane()
                              .Top()
                              .Layer(1)
                              .Resizable(false)
                              .Gripper(false));

    // The wide best size together with Resizable lets the banner take the width left beside the
    // buttons.
    m_banner = new vpeAuiToolBar(advContext().SetParent(this).SetStyle(wxAUI_TB_HORIZONTAL).SetName(kSautBanner));
    m_banner->SetContent(SautBannerContent(wxString()));
    manager->AddPane(m_banner, wxAuiPaneInfo()
                                   .Name(kSautBanner)
                                   .Caption("Bandeau")
                                   .ToolbarPane()
                                   .Top()
                                   .Layer(1)
                                   .Resizable(true)
                                   .Gripper(false)
                                   .BestSize(5120, 32));
}

void myAuiFrameSaut::CreatePanes()
{
    advAuiManager* manager = GetManager();
    if (!advTools::Assert(manager != nullptr))
        return;
    const auto page = [this](const char* name) { return advContext().SetParent(this).SetName(name); };
    const auto info = [](const char* name, const char* caption, const char* icon) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(wxString::FromUTF8(caption))
            .Icon(SautIcon(icon))
            .CloseButton(false)
            .MaximizeButton(true)
            .PinButton(true);
    };
    // Each page binds its keys on the bus while it is built, in this order.
    m_startOrder = new panelSautRangDepart(page(kSautPaneStartOrder));
    // The judging page comes from a registered maker. If none is registered, or it returns null, a
    // plain panel with a notice takes its place, so m_judging is set in either case and the
    // docking code below needs no test.
    if (const JudgingPageMaker maker = JudgingPageHook::Get())
        m_judging = maker(*this);
    if (!m_judging)
    {
        auto* plain = new advPanel(page(kSautPaneJudging));
        new wxStaticText(plain, wxID_ANY, wxString::FromUTF8("Notation : non disponible dans cette version"));
        m_judging = plain;
    }
    m_ranking = new panelSautClassement(page(kSautPaneRanking));

    // Half the display width is only a starting size for the judging pane, applied as its minimum
    // during the first Update.
    const int half = advTools::GetDisplaySizeRatio(this, 1, 2, 0, 0).GetWidth();
    manager->AddPane(m_startOrder, info(kSautPaneStartOrder, "Saut Rang de Départ", "./res/16x16_bib.png").Left());
    manager->AddPane(m_judging,
                     info(kSautPaneJudging, "Saut Notation", "./res/16x16_keyboard.png").Left().MinSize(half, -1));
    manager->AddPane(m_ranking, info(kSautPaneRanking, "Saut Classement", "./res/16x16_ranking.png").CentrePane());
    manager->AddStatusPane(new myStatusPanel(advContext().SetParent(this)), -1);
    manager->Update();
    // The minimum sizes are lifted after that first layout. Left in place, the judging pane could
    // not be made narrower than half the display.
    for (const char* name : {kSautPaneStartOrder, kSautPaneJudging, kSautPaneRanking})
        manager->GetPane(name).MinSize(wxDefaultSize);
    manager->Update();
    if (advConfig* config = advConfig::Get())
    {
        // The saved layout is applied last, because a perspective is matched by name against panes
        // already added. Renaming a pane constant would therefore lose its saved place. When
        // nothing is saved, the default arrangement stands.
        const wxString perspective = config->ReadString(kSautIniGroup, "perspective", "");
        if (!perspective.empty())
        {
            manager->LoadPerspective(perspective);
            manager->Update();
        }
    }
}

void myAuiFrameSaut::SetBannerText(const wxString& text)
{
    if (!m_banner)
        return;
    // The whole content is replaced, so the image and colours are set again with each text. Before
    // CreateToolBars there is no banner and the call does nothing.
    m_banner->SetContent(SautBannerContent(text));
}

void myAuiFrameSaut::OnMenuCommand(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_EXIT: QueryExit(); break;
    case ID_COMPETITORS: OnCompetitors(); break;
    case ID_EDITION: OpenEdition(); break;
    case ID_RESET_RUN: ResetRun(); break;
    // Commands not handled here must be skipped, or other handlers would not receive them.
    default: event.Skip(); break;
    }
}

bool myAuiFrameSaut::ResetRun()
{
    const wxString question =
        wxString::Format(wxString::FromUTF8("Etes vous sûr de vouloir Effacer la manche %d ?"), GetCodeManche());
    // No is the default button, and an answer other than Yes leaves the run untouched.
    if (advPrompt::Box(question, "Question", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) != wxYES)
        return false;
    return m_run->ResetRun(GetNotificationServer());
}

bool myAuiFrameSaut::OpenEdition()
{
    wxBusyCursor busy;
    const wxString file = m_run->GetReportFile(".");
    if (file.empty())
        return false;
    // A panel that cannot be added as a floating pane would remain a stray child of the frame, so
    // it is destroyed and false is returned. An empty report file name ends the command before a
    // panel is made.
    auto* panel = new myPanelEdition(advContext().SetParent(this), file, GetCodeEvenement(), GetBase());
    if (panel->AddPaneFloating(GetManager(), "Edition Ski"))
        return true;
    panel->Destroy();
    return false;
}

bool myAuiFrameSaut::QueryExit()
{
    if (advPrompt::Box(wxString::FromUTF8("Etes vous sûr de vouloir sortir de la fenêtre de Notations ?"), "Question",
                       wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) != wxYES)
        return false;
    // The layout is saved while the manager and its panes still exist; declining the question
    // above changes nothing.
    if (advConfig* config = advConfig::Get(); config && GetManager())
        config->WriteString(kSautIniGroup, "perspective", GetManager()->SavePerspective());
    if (advNotificationServer* bus = GetNotificationServer())
        bus->GetDevices().DeleteAll();
    // The application is asked to close the frame first. Destroy is the fallback when there is no
    // application object or it declines.
    advApp* app = advApp::GetApp();
    if (!app || !app->CloseFrame(this))
        Destroy();
    return true;
}

void myAuiFrameSaut::OnCompetitors()
{
    if (myAuiFrameConcurrent* competitors = myAuiFrameConcurrent::OpenFromList(this, GetCodeEvenement(), GetBase()))
        competitors->SetParentFrame(this);
}

bool myAuiFrameSaut::ProcessKey(int code, bool control)
{
    if (code != WXK_F2 || control || !m_judging)
        return false;
    // The judging page's "Enregistrer".
    wxCommandEvent save(wxEVT_MENU, wxID_OK);
    save.SetEventObject(m_judging);
    m_judging->GetEventHandler()->ProcessEvent(save);
    return true;
}

void myAuiFrameSaut::OnCharHook(wxKeyEvent& event)
{
    // Keys not used must be skipped, otherwise the hook would swallow them and typing would not
    // reach the controls.
    if (!ProcessKey(event.GetKeyCode(), event.ControlDown()))
        event.Skip();
}

void myAuiFrameSaut::Install()
{
    panelGridCompetition::WindowMakerHook::Set(myTimingLaunch::kMakerJumping,
                                               [](panelGridCompetition& list, const myTimingLaunch::Choice& choice) {
        // These values stand when the choice does not ask for a run: run 1, in bib order, without
        // limit.
        int run = 1;
        int order = mySautRun::kOrderBib;
        int limit = mySautRun::kNoLimit;
        if (choice.askJumpRun)
        {
            dialogSautManche dialog(advContext().SetParent(&list), choice.runs);
            // Cancelling returns false before a frame is made. The answers are read inside this
            // block because they live in the dialog's controls, which go with it.
            if (dialog.ShowModal() != wxID_OK)
                return false;
            run = dialog.GetManche();
            order = dialog.GetRang();
            limit = dialog.GetLimitation();
        }
        myBase* base = myApp::GetAppBase();
        if (!base)
            return false;
        advContext context;
        context.SetLabel(choice.title).SetStyle(panelGridCompetition::FrameStyle());
        // The frame is made on the heap and later removed by QueryExit. Init follows construction
        // at once, before the frame is shown, so it appears with its pages in place.
        auto* frame = new myAuiFrameSaut(context, *base, choice.code, run, order, limit);
        frame->Init();
        // The application shows the frame on the display that holds the competitions list; without
        // an application object it is simply shown where it is.
        if (advApp* app = advApp::GetApp())
            app->ShowFrame(frame, wxDisplay::GetFromWindow(&list));
        else
            frame->Show();
        return true;
    });
}
