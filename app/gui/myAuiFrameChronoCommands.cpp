// The timing window's commands as the timekeeper uses them: the tools of the
// run (erase, recompute, maximum time, intermediate count, clock
// synchronisation, backup), the drop-down tools' menus, the devices, the
// lane bars of the parallel layouts, the windows it opens and the exit. Each
// is registered on the window's command-maker hook under its identifier.
// Every destructive command asks first; a typed answer that does not read
// changes nothing.
#include <algorithm>
#include <memory>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "advApp.h"
#include "advAuiManager.h"
#include "advBitmap.h"
#include "advConfig.h"
#include "advContext.h"
#include "advDevice.h"
#include "advDialogCalculator.h"
#include "advDialogDevice.h"
#include "advMenu.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "chronoCommandRules.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "dialogConcurrentTempsManuel.h"
#include "luaTable.h"
#include "myApp.h"
#include "myAuiFrameChrono.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"

namespace
{
namespace C = chronoCommandRules;
using N = chronoNotify;
using F = myAuiFrameChrono;

advBitmap CommandPng(const char* name)
{
    return advBitmap(name, wxBITMAP_TYPE_PNG);
}

// The reduction goes through wxImage because wxImage does the smooth rescaling. A picture that
// does not convert gives a null bitmap, and Rescale is not called on it.
wxBitmap SmallPng(const char* name)
{
    wxImage image = CommandPng(name).ConvertToImage();
    if (image.IsOk())
        image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// The result tells that the command was handled, not that the run was erased: it is true after a
// refusal and after a failure too. The other command functions here follow the same rule, and only
// Run answers false, for an identifier it does not know.
bool EraseRun(F& frame)
{
    if (advPrompt::Box("Confirmation de la Suppression ?", "Confirmation", wxYES_NO) != wxYES)
        return true;
    if (!frame.GetRun().EraseRun())
        advPrompt::Box(wxString::FromUTF8("Effacement des passages de la manche impossible : rien n'a été effacé."),
                       "Erreur", wxOK | wxICON_ERROR);
    return true;
}

bool RecomputeNetTimes(F& frame)
{
    if (advPrompt::Box(wxString::FromUTF8("Confirmation du Recalcul des Temps Net à partir des Séquences ?"),
                       "Confirmation", wxYES_NO) == wxYES)
    {
        // The busy cursor lasts as long as this object, so it covers the whole recomputation and
        // goes away at the end of the block.
        wxBusyCursor busy;
        frame.GetRun().GetEngine().RecomputeAllBibs();
    }
    return true;
}

// The current maximum is formatted into the answer, which the prompt shows and then overwrites
// with the typed text. SetMaxTime is reached only when that text parses, so a cancelled or
// unreadable answer leaves the old limit in force.
bool MaxTime(F& frame)
{
    wxString answer = C::FormatMaxTime(frame.GetMaxTime());
    // Cancel keeps the maximum time.
    if (!advPrompt::Get().TextEntry(&frame, "Prise du Temps Maximum en secondes", "Temps Max", answer))
        return true;
    int32_t ms = 0;
    if (!C::ParseMaxTimeSeconds(answer, ms))
    {
        advPrompt::Box("Temps maximum non valide : " + answer + "\nSaisir un nombre entier de secondes.", "Temps Max",
                       wxOK | wxICON_ERROR);
        return true;
    }
    frame.SetMaxTime(ms);
    return true;
}

bool NbInter(F& frame)
{
    // The box opens on the current count. An answer emptied or made only of blanks counts as a
    // cancel, without an error message; it does not mean zero, which has to be typed as 0.
    wxString answer = advString::FromInt(frame.GetNbInter());
    if (!advPrompt::Get().TextEntry(&frame, "Nombre de Temps Inter", "Temps Inter", answer) ||
        answer.Strip(wxString::both).empty())
        return true;
    int count = 0;
    // The parser sets the accepted range, 0 to kMaxNbInter, and the message below quotes the same
    // constant, so both follow when the limit changes.
    if (!C::ParseNbInter(answer, count))
    {
        advPrompt::Box(wxString::Format(wxString::FromUTF8("Nombre de Temps Inter non valide : %s (de 0 à %d)"), answer,
                                        C::kMaxNbInter),
                       "Temps Inter", wxOK | wxICON_ERROR);
        return true;
    }
    // With false the start pane is not made again; only the intermediate panes are rebuilt for the
    // new count.
    frame.SetNbInterRun(count, false);
    return true;
}

bool SaveRace(F& frame)
{
    // Only a proposed name, which the file choice may replace in the same variable: event 125
    // gives "sos125.sav".
    wxString path = wxString::Format("sos%d.sav", frame.GetCodeEvenement());
    if (!advPrompt::Get().SaveFileChoice(&frame, "Fichier SAV", "Fichier SAV (*.sav)|*.sav", path))
        return true;
    // The application's base, not the window's copy: the backup is the
    // competition's.
    if (myBase* base = myApp::GetAppBase())
        base->SaveSauvegardeFile(path, frame.GetCodeEvenement(), false, true, wxString());
    else
        advMessage::Report(frame.GetNotificationMessage(), "Aucune base de la course pour la sauvegarde",
                           advMESSAGE_ERROR);
    return true;
}

// The window is built in two steps: the constructor, then Create, which loads the competition and
// may fail. It is made on the heap and not deleted here, since a wxWidgets frame outlives this
// call and is freed by Destroy.
bool Competitors(F& frame)
{
    // The close box is taken out of the default frame style, so the title bar offers no close
    // button.
    auto* window = new myAuiFrameConcurrent(
        advContext().SetLabel("Gestion des Concurrents").SetStyle(wxDEFAULT_FRAME_STYLE & ~wxCLOSE_BOX));
    window->SetParentFrame(&frame);
    if (!window->Create(frame.GetCodeEvenement()))
    {
        // Without the competition's base nothing can be shown: no empty window.
        window->Destroy();
        advMessage::Report(frame.GetNotificationMessage(),
                           "Gestion des Concurrents impossible : aucune base de la course", advMESSAGE_ERROR);
        return true;
    }
    window->Show();
    window->Maximize();
    return true;
}

bool ManualTime(F& frame)
{
    dialogConcurrentTempsManuel dialog(advContext().SetParent(&frame).SetSqlTable(frame.GetRankingTable()));
    dialog.ShowModal();
    return true;
}

bool Calculator(F& frame)
{
    advDialogCalculator dialog(advContext().SetParent(&frame));
    dialog.ShowModal();
    return true;
}

// Pops a drop-down tool's menu up at the tool's lower-left corner, the tool
// drawn pressed while the menu is open.
bool PopupBelowTool(F& frame, int id, wxMenu* built)
{
    // Takes over the menu handed out by one of the Build methods, whose caller owns it. It is
    // deleted when this function returns, so nothing may keep a pointer to it after the pop-up.
    std::unique_ptr<wxMenu> menu(built);
    advAuiManager* manager = frame.GetManager();
    advMenu::PopupBelowTool(frame, manager ? manager->GetToolBar(F::PANE_TOOLBAR) : nullptr, id, *menu);
    return true;
}

// Serves every identifier from ID_NEW_DEVICE up: 6055 opens the device dialog, and the ones above
// it are the entries of BuildDeviceMenu, each closing the device it stands for. Without a
// notification server there is no device container and nothing happens.
bool Devices(F& frame, int id)
{
    advNotificationServer* bus = frame.GetNotificationServer();
    if (!bus)
        return true;
    advDeviceContainer& devices = bus->GetDevices();
    if (id == F::ID_NEW_DEVICE)
    {
        {
            // The inner block destroys the dialog before the devices are deleted and opened again.
            // The result of ShowModal is not read, so the devices are restarted however the dialog
            // was left.
            advDialogDevice dialog(advContext().SetParent(&frame));
            dialog.ShowModal();
        }
        wxBusyCursor busy;
        devices.DeleteAll();
        devices.OpenDevices(&frame);
        return true;
    }
    // Reverses the numbering of BuildDeviceMenu: 6058 - 6056 gives index 2, the third device. The
    // range is checked against the present count, which may have changed since the menu was built.
    const int index = id - F::ID_FIRST_DEVICE;
    if (index >= 0 && index < devices.GetCount())
        if (advDevice* device = devices.GetDevice(index))
        {
            // The order matters: the device first leaves the container, so it can no longer be
            // reached through it, then it is closed, and only then deleted. The indexes of the
            // remaining devices may change, which is harmless because the menu is built afresh at
            // each opening.
            devices.RemoveDevice(device);
            device->Close();
            delete device;
        }
    return true;
}

bool Lane(F& frame, int id)
{
    // The rules turn one button into a list of steps, each naming a timing point and an action,
    // according to the timing mode. A step whose pane is not in the current layout is skipped and
    // the following ones still run.
    for (const C::LaneStep& step : C::LaneSteps(frame.GetTimingMode(), id))
    {
        chronoPassagePane* pane = frame.GetPanelPassage(step.passage);
        if (!pane)
            continue;
        switch (step.action)
        {
        case C::LaneAction::Dns: pane->SendDns(); break;
        case C::LaneAction::Dnf: pane->SendDnf(); break;
        case C::LaneAction::Dsq:
            // SendDsq is called through chronoPanelPassage, not the general pane type, hence the
            // cast. A pane of another class ignores the disqualification.
            if (auto* program = dynamic_cast<chronoPanelPassage*>(pane))
                program->SendDsq();
            break;
        case C::LaneAction::Cancel: pane->CancelLastPassage(); break;
        }
    }
    return true;
}

bool Exit(F& frame)
{
    frame.SetFocus();
    // "No" is the default button, so an Enter pressed by habit keeps the timing window open.
    if (advPrompt::Box(wxString::FromUTF8("Confirmation Sortie du Chronométrage ?"), "Information",
                       wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return true;
    // The pane sizes are stored after the confirmation but before the close, because closing takes
    // the panes out of the layout and they could no longer be measured.
    advAuiManager* manager = frame.GetManager();
    if (advConfig* config = advConfig::Get(); manager && config)
    {
        const auto size = [manager](const char* name, wxSize& out) {
            // GetPane answers an invalid pane info for an unknown name, so IsOk must be tested
            // before the window is used. On false nothing is written, and the configuration keeps
            // the size stored earlier.
            const wxAuiPaneInfo& pane = manager->GetPane(name);
            if (!pane.IsOk() || !pane.window)
                return false;
            out = pane.window->GetSize();
            return true;
        };
        wxSize s;
        // The start pane is the only one whose width is stored as well; the other three keep their
        // height alone.
        if (size(F::PANE_START, s))
        {
            config->WriteInt("/chrono", "width_panel_start", s.GetWidth());
            config->WriteInt("/chrono", "height_panel_start", s.GetHeight());
        }
        if (size(F::PANE_INRACE, s))
            config->WriteInt("/chrono", "height_panel_inrace", s.GetHeight());
        if (size(F::PANE_FINISH, s))
            config->WriteInt("/chrono", "height_panel_finish", s.GetHeight());
        if (size(F::PANE_RANKING, s))
            config->WriteInt("/chrono", "height_panel_ranking", s.GetHeight());
    }
    // The application closes the frame when there is one. Otherwise Close is called with force, so
    // that a handler cannot veto it.
    if (advApp* app = advApp::GetApp())
        app->CloseFrame(&frame);
    else
        frame.Close(true);
    return true;
}

// The exit is queued, not run at once, so the tool's click handler has returned before the window
// and its tool bar are taken down. wxQueueEvent takes ownership of the new event, which must not
// be deleted here.
bool ExitTool(F& frame)
{
    // As the menu entry, after the current event.
    wxQueueEvent(frame.GetEventHandler(), new wxCommandEvent(wxEVT_MENU, F::ID_EXIT));
    return true;
}

// The single maker behind all the identifiers registered by InstallCommands. A new command needs
// both its case here and its entry there: registered without a case, it would end in the false
// below.
bool Run(F& frame, int id)
{
    switch (id)
    {
    case F::ID_ERASE_RUN: return EraseRun(frame);
    case F::ID_RECOMPUTE_NET: return RecomputeNetTimes(frame);
    case F::ID_MAX_TIME: return MaxTime(frame);
    case F::ID_NB_INTER: return NbInter(frame);
    case F::ID_SAVE_RACE: return SaveRace(frame);
    case F::ID_CLOCK_SYNC: frame.ResetClock(); return true;
    case F::ID_COMPETITORS: return Competitors(frame);
    case F::ID_REFRESH_COMPETITORS: frame.SendNbInter(); return true;
    case F::ID_EDITION: frame.GetRun().GetEngine().ShowEdition(); return true;
    case F::ID_CALCULATOR: return Calculator(frame);
    case F::ID_MANUAL_TIME: return ManualTime(frame);
    case F::ID_TOOLS: return PopupBelowTool(frame, id, frame.BuildToolsMenu());
    case F::ID_TRAFFIC_LIGHT: return PopupBelowTool(frame, id, frame.BuildTrafficLightMenu());
    case F::ID_DEVICE: return PopupBelowTool(frame, id, frame.BuildDeviceMenu());
    case F::ID_EXIT: return Exit(frame);
    case F::ID_EXIT_TOOL: return ExitTool(frame);
    default:
        if (id >= F::ID_NEW_DEVICE)
            return Devices(frame, id);
        // Relies on the eight lane identifiers, 6026 to 6033, being consecutive. An unrelated
        // identifier placed between them would be registered by the loop of InstallCommands and
        // sent to Lane.
        if (id >= F::ID_DNS_LEFT && id <= F::ID_CANCEL_RIGHT)
            return Lane(frame, id);
        return false;
    }
}
} // namespace

void myAuiFrameChrono::InstallCommands()
{
    // ID_NEW_DEVICE stands for the open-ended device range: the identifiers above it have no entry
    // of their own and are run by its maker.
    const int ids[] = {ID_ERASE_RUN,  ID_RECOMPUTE_NET, ID_MAX_TIME,    ID_NB_INTER,
                       ID_SAVE_RACE,  ID_CLOCK_SYNC,    ID_COMPETITORS, ID_REFRESH_COMPETITORS,
                       ID_EDITION,    ID_CALCULATOR,    ID_TOOLS,       ID_TRAFFIC_LIGHT,
                       ID_DEVICE,     ID_EXIT,          ID_EXIT_TOOL,   ID_NEW_DEVICE,
                       ID_MANUAL_TIME};
    for (int id : ids)
        SetCommandMaker(id, &Run);
    for (int id = ID_DNS_LEFT; id <= ID_CANCEL_RIGHT; ++id)
        SetCommandMaker(id, &Run);
}

// ================================================================ menus

wxMenu* myAuiFrameChrono::BuildToolsMenu() const
{
    auto* menu = new advMenu();
    const wchar_t* erase = L"Effacement de tous les Passages";
    const wchar_t* recompute = L"Recalcul des Temps Net à partir des Séquences";
    const wchar_t* sync = L"Synchronisation Horloge de l'ordinateur lors de la prochaine Impulsion";
    menu->AppendBitmap(ID_ERASE_RUN, erase, erase, CommandPng("16x16_clear.png"));
    menu->AppendBitmap(ID_RECOMPUTE_NET, recompute, recompute, CommandPng("16x16_compute.png"));
    menu->AppendSeparator();
    menu->AppendBitmap(ID_CLOCK_SYNC, sync, sync, CommandPng("16x16_synchro.png"));
    return menu;
}

wxMenu* myAuiFrameChrono::BuildTrafficLightMenu() const
{
    auto* menu = new advMenu();
    // These pictures come in a larger size, so they go through SmallPng to fit beside the menu
    // text.
    menu->AppendBitmap(ID_LIGHT_GREEN, L"Vert", L"Mode Feu Vert", SmallPng("chrono32x32_accept.png"));
    menu->AppendBitmap(ID_LIGHT_ORANGE, L"Orange", L"Mode Feu Orange", SmallPng("chrono32x32_orange.png"));
    menu->AppendBitmap(ID_LIGHT_RED, L"Rouge", L"Mode Feu Rouge", SmallPng("chrono32x32_stop.png"));
    return menu;
}

wxMenu* myAuiFrameChrono::BuildDeviceMenu() const
{
    auto* menu = new advMenu();
    // The cast is needed because GetNotificationServer is not const; the method itself changes
    // nothing in the frame.
    advNotificationServer* bus = const_cast<myAuiFrameChrono*>(this)->GetNotificationServer();
    // Without a server the count is zero, and the menu holds only the entry that adds a device.
    const int count = bus ? bus->GetDevices().GetCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        // A null device still gets its entry, labelled from an empty table. Skipping it would not
        // break the numbering, which follows i, but the device would be missing from the list.
        advDevice* device = bus->GetDevices().GetDevice(i);
        luaTable information;
        if (device)
            device->GetInformation(information);
        const wxString label =
            C::DeviceMenuLabel(N::ReadText(information, "name"), N::ReadText(information, "version"));
        // The identifier carries the index: i = 2 gives 6058, which Devices turns back into 2. The
        // tick marks a device present in the container, and choosing the entry removes it. Check
        // comes after the append, once the item belongs to the menu.
        menu->AppendItem(ID_FIRST_DEVICE + i, label, label, wxITEM_CHECK)->Check(true);
    }
    if (count > 0)
        menu->AppendSeparator();
    menu->AppendBitmap(ID_NEW_DEVICE, wxString::FromUTF8("Nouveau Périphérique"),
                       wxString::FromUTF8("Ajout d'un nouveau Nouveau Périphérique"), CommandPng("16x16_link.png"));
    return menu;
}

// ================================================================ run

void myAuiFrameChrono::SetNbInterRun(int count, bool withStart)
{
    // The run and the frame each hold the count, and both are set before the reload so that it
    // works with the new value. The panes are rebuilt next, and the notification goes last, when
    // this window is already up to date.
    m_run->SetNbInter(count);
    SetNbInter(count);
    ReloadRun();
    RebuildPassagePanes(count, withStart);
    luaTable record;
    chronoNbInter nb;
    nb.nb = count;
    nb.Write(record);
    if (advNotificationServer* bus = GetNotificationServer())
        bus->SendNotify(N::NB_INTER, &record, nullptr, true, 0, true);
}

// Unlike SetNbInterRun, this neither changes the count nor rebuilds a pane. It serves the refresh
// of the competitors.
void myAuiFrameChrono::SendNbInter()
{
    wxBusyCursor busy;
    ReloadRun();
    luaTable record;
    chronoNbInter nb;
    // A negative count is sent as zero: -1 becomes 0.
    nb.nb = std::max(0, GetNbInter());
    nb.Write(record);
    if (advNotificationServer* bus = GetNotificationServer())
        bus->SendNotify(N::NB_INTER, &record, nullptr, true, 0, true);
}

int32_t myAuiFrameChrono::GetPassageTime(int passage, const wxString& bib, int32_t def) const
{
    return m_run->GetPassageTime(passage, bib, def);
}

bool myAuiFrameChrono::ImportPassages(int sourceEvent, int sourcePassage, int passage)
{
    myBase* base = GetBase();
    // The copies keep their timing point (the pane asks for its own).
    (void)passage;
    if (!base)
        return false;
    // Filled by the copy, which requires it; the value is not used afterwards.
    int last = 0;
    return base->CopyResultatChrono(sourceEvent, GetCodeMancheRaw(), sourcePassage, GetCodeEvenement(),
                                    GetCodeMancheRaw(), last);
}
