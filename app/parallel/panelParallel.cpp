/*
 * Draws the model's heats into named objects of a template layout and turns clicks on its buttons
 * back into heats. The object names join the two directions: they are put together from a prefix
 * and the tour, heat, lane or run, and OnButton splits one to recover the numbers. LoadLayout sets
 * the Lua globals, loads the panel and has RefreshTours fill it; RefreshTime can then repaint one
 * cell. The ground colour of a text object is the only record of its state on screen. Reports do
 * not read the board's objects: SetReportGlobals hands a separate copy of the data to the
 * preview's Lua state.
 */
#include "panelParallel.h"

#include <lua.hpp>
#include <wx/button.h>
#include <wx/tokenzr.h>

#include "advContext.h"
#include "advHandleTokens.h"
#include "advString.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaTools.h"
#include "myAuiFrameParallel.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeObject.h"

namespace
{
// The grounds of the cell states (start and end of the vertical gradient)
// and their text colours.
struct Ground
{
    vpeColor start, end;
    wxColour text;
};
// GetCellState tells these grounds apart by the red and green of their start colour, so behind and
// ahead must keep pairs that no other ground uses.
const Ground kGroundBehind{{192, 0, 0}, {128, 0, 0}, *wxWHITE};
const Ground kGroundAhead{{0, 192, 0}, {0, 128, 0}, *wxWHITE};
const Ground kGroundNone{{230, 230, 230}, {230, 230, 230}, *wxBLACK};
const Ground kGroundCurrent{{255, 255, 0}, {242, 242, 0}, *wxBLACK};

// Takes either a course code or a lane letter. Whatever is not one of the two left values counts
// as the right lane, so a wrong value is not reported here.
char LaneOf(int lane)
{
    return lane == myBase::kCourseLeft || lane == myParallelBoard::kLaneLeft ? myParallelBoard::kLaneLeft
                                                                           : myParallelBoard::kLaneRight;
}

wxString HeatName(int tour, int heat)
{
    return "heat_" + advString::FromInt(tour) + "_" + advString::FromInt(heat);
}

// For tour 2, heat 3 and the prefix "bib" the name is "bib_2_3_" followed by the lane letter. The
// names must match those of the layout, or the object is not found and stays unfilled.
wxString LaneName(const char* what, int tour, int heat, char lane)
{
    return wxString(what) + "_" + advString::FromInt(tour) + "_" + advString::FromInt(heat) + "_" + wxString(lane);
}

// The runs of a round of the board the state's "parent" names.
int BoardRuns(lua_State* L, int round)
{
    if (!lua_checkstack(L, 1))
        return -1;
    // The handle gives back a bare pointer, which has to return to wxObject before dynamic_cast
    // can test that the global is really a board. The value is popped at once, so the stack is
    // left as it was found; -1 means that no board answered.
    lua_getglobal(L, "parent");
    void* object = luaTools::TestHandle(L, -1, luaTools::kMetaWnd);
    lua_pop(L, 1);
    auto* board = object ? dynamic_cast<panelParallel*>(static_cast<wxObject*>(object)) : nullptr;
    return board ? board->GetNbRun(round) : -1;
}
} // namespace

// The model has to exist before LoadLayout, which asks it for tours, heats and mode. Button events
// travel up from the layout's children, so one handler on the panel serves them all.
panelParallel::panelParallel(const advContext& context, const myBase& source, int event, int race)
    : advScrolledWindow(context), m_model(std::make_unique<myParallelBoard>(source, event, race))
{
    LoadLayout();
    Bind(wxEVT_BUTTON, &panelParallel::OnButton, this);
}

panelParallel::~panelParallel()
{
    // Scripts that kept the board find nothing from now on.
    advHandleTokens::Retire(static_cast<const wxObject*>(this));
}

void panelParallel::Install()
{
    myBase::ParallelBoardRunsHook::Set(&BoardRuns);
}

wxString panelParallel::CellName(int tour, int heat, char lane, int run)
{
    return LaneName("cell", tour, heat, lane) + "_" + advString::FromInt(run);
}

void panelParallel::LoadLayout()
{
    advTemplateConsole* layout = GetTemplate(true);
    luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr;
    if (!console)
        return;
    // The globals and functions must be in place before LoadTemplate, because the layout uses them
    // while it is being built. Set later, they would not change the number of columns and heats
    // already made.
    console->SetGlobalInt("nb_tour", m_model->GetNbTour());
    console->SetGlobalInt("nb_heat_final", m_model->GetNbHeat(m_model->GetNbTour()));
    console->SetGlobalWnd("parent", this);
    myBase::RegisterLuaParalleleRuns(console->GetState());
    if (GetMode() == myParallelBoard::kModeTeamTotal)
        console->SetGlobalInt("width_bloc", 140);
    LoadTemplate(kLayoutFile, "root/panel", "name", kLayoutPanel);
    // The first filling does not store, so opening a board does not write pairings from here.
    RefreshTours(1, m_model->GetNbTour(), false);
    lua_State* L = console->GetState();
    int width = 0, height = 0;
    if (L)
    {
        // The layout's total size is read back from two globals once it is loaded. Both values
        // stay on the stack until the single pop of two; unless both are above zero, no virtual
        // size is set from them.
        lua_getglobal(L, "width_total");
        width = luaTools::GetArgInt(L, -1, 0);
        lua_getglobal(L, "height_total");
        height = luaTools::GetArgInt(L, -1, 0);
        lua_pop(L, 2);
    }
    if (width > 0 && height > 0)
        SetVirtualSize(width, height);
    FitInside();
}

// ---------------------------------------------------------------- texts

vpeObjectText* panelParallel::GetText(const wxString& name) const
{
    // GetTemplate is not const, hence the cast; the template is asked for with false here and with
    // true in LoadLayout. The text is object 0 of the named editor, and a failure at any step
    // gives null, which the callers take as a missing object.
    auto* self = const_cast<panelParallel*>(this);
    advTemplateConsole* layout = self->GetTemplate(false);
    auto* editor = layout ? dynamic_cast<vpeEditor*>(layout->GetWindow(name)) : nullptr;
    return editor ? dynamic_cast<vpeObjectText*>(editor->GetObject(0)) : nullptr;
}

wxString panelParallel::GetObjectText(const wxString& name) const
{
    const vpeObjectText* text = GetText(name);
    return text ? text->GetText() : wxString();
}

int panelParallel::GetCellState(const wxString& name) const
{
    const vpeObjectText* text = GetText(name);
    if (!text)
        return -2;
    // The state is worked out from the colour: red 192 with green 0 is behind, red 0 with green
    // 192 is ahead. Everything else gives none, including the yellow of the current heat.
    const vpeColor& start = text->GetBackgroundColorStart();
    if (start.red == kGroundBehind.start.red && start.green == kGroundBehind.start.green)
        return myParallelBoard::kStateBehind;
    if (start.red == kGroundAhead.start.red && start.green == kGroundAhead.start.green)
        return myParallelBoard::kStateAhead;
    return myParallelBoard::kStateNone;
}

void panelParallel::SetText(const wxString& name, const wxString& text)
{
    // A missing layout object is skipped.
    if (vpeObjectText* object = GetText(name))
    {
        object->SetText(text);
        // GetText has just succeeded through the same template, so GetTemplate(false) is not null
        // here. The object is only drawn content, and its window must be told to repaint.
        if (wxWindow* window = dynamic_cast<wxWindow*>(GetTemplate(false)->GetWindow(name)))
            window->Refresh();
    }
}

// Changes the colours without repainting, so the caller has to refresh the window. State 2 is the
// current-heat marker set by SetCurrentHeat; a state not listed gets the neutral ground.
void panelParallel::SetCellState(const wxString& name, int state)
{
    vpeObjectText* object = GetText(name);
    if (!object)
        return;
    const Ground& ground = state == myParallelBoard::kStateBehind  ? kGroundBehind
                           : state == myParallelBoard::kStateAhead ? kGroundAhead
                           : state == 2                            ? kGroundCurrent
                                                                   : kGroundNone;
    object->SetBkMode(vpeBACKGROUND_GRADIENT_VERT);
    object->SetBkColorStart(ground.start);
    object->SetBkColorEnd(ground.end);
    object->SetFontColor(ground.text);
}

// ---------------------------------------------------------------- refresh

void panelParallel::RefreshTours(int first, int last, int store)
{
    // The range is clamped to the existing tours: with 4 tours, (0, -1) redraws 1 to 4 and (3, 9)
    // redraws 3 and 4. A range that ends before it starts draws nothing, but the cache is still
    // cleared.
    const int tours = m_model->GetNbTour();
    const int bound = last < 0 ? tours : std::min(last, tours);
    // Another station may have written: the heats are read again.
    m_model->GetBase()->ClearCacheParallele(m_model->GetCodeEvenement());
    for (int t = std::max(first, 1); t <= bound; ++t)
        RefreshTour(t, store != 0);
}

void panelParallel::RefreshTour(int tour, bool store)
{
    for (int h = 1; h <= m_model->GetNbHeat(tour); ++h)
    {
        for (const char lane : {myParallelBoard::kLaneLeft, myParallelBoard::kLaneRight})
        {
            SetText(LaneName("ident", tour, h, lane), m_model->GetLaneIdentity(tour, h, lane));
            SetText(LaneName("bib", tour, h, lane), m_model->GetLaneBib(tour, h, lane));
        }
        // Storing is done once per heat, before its run cells are read.
        if (store)
            m_model->StoreHeat(tour, h);
        for (int r = 1; r <= m_model->GetNbRun(tour); ++r)
        {
            RefreshTime(tour, h, myParallelBoard::kLaneLeft, r);
            RefreshTime(tour, h, myParallelBoard::kLaneRight, r);
        }
    }
}

void panelParallel::RefreshTime(int tour, int heat, int lane, int run)
{
    const char letter = LaneOf(lane);
    bool ok = true;
    const myParallelBoard::Cell cell = m_model->GetCell(tour, heat, letter, run, &ok);
    // When the model reports no valid cell, the text and ground already shown are kept.
    if (!ok)
        return;
    const wxString name = CellName(tour, heat, letter, run);
    // The state goes first because SetText does the repaint, which then shows the new colours and
    // text together.
    SetCellState(name, cell.state);
    SetText(name, cell.text);
}

bool panelParallel::DeleteTour(int tour)
{
    // The tour is redrawn even if the deletion failed, so the board shows what the model now
    // holds; the result is that of the deletion alone.
    const bool done = m_model->DeleteTour(tour);
    RefreshTours(tour, tour, false);
    return done;
}

void panelParallel::Rebuild()
{
    DestroyChildren();
    if (advTemplateConsole* layout = GetTemplate(false))
        layout->Reset();
    // The settings are read again before LoadLayout, which sizes the new layout from the tour
    // count, heats and mode. The old windows and template content are gone by then, so names
    // cannot find objects of the former layout.
    m_model->LoadMode();
    if (myAuiFrameParallel* frame = myAuiFrameParallel::FindFrame(this))
        frame->UpdateTitle();
    LoadLayout();
}

// ---------------------------------------------------------------- heats

void panelParallel::SetCurrentHeat(int code)
{
    // Splits a heat code: 200031 gives tour 200031 / 100000 = 2 and heat 31 / 10 = 3, hence
    // "heat_2_3". The last digit, the run, is dropped, so the runs of a heat share one marker.
    const auto marker = [](int heatCode) {
        return HeatName(heatCode / 100000, (heatCode % 100000) / 10);
    };
    // The old marker is cleared before the new one is set; in the other order, choosing another
    // run of the same heat would wipe its highlight. The initial -1 means there is nothing to
    // clear.
    if (m_currentHeat > 0)
        SetCellState(marker(m_currentHeat), myParallelBoard::kStateNone);
    m_currentHeat = code;
    SetCellState(marker(code), 2);
    if (wxWindow* window = dynamic_cast<wxWindow*>(GetTemplate(true)->GetWindow(marker(code))))
        window->Refresh();
}

bool panelParallel::OpenHeat(int tour, int heat, int run)
{
    if (!advTools::Assert(tour >= 1 && heat >= 1 && run >= 1))
        return false;
    myAuiFrameParallel* frame = myAuiFrameParallel::FindFrame(this);
    if (!frame)
        return false;
    const wxString left = m_model->GetRunBib(tour, heat, myParallelBoard::kLaneLeft, run);
    const wxString right = m_model->GetRunBib(tour, heat, myParallelBoard::kLaneRight, run);
    // The heat becomes current before the frame answers, so it stays marked even when OpenChrono
    // returns false.
    SetCurrentHeat(myParallelBoard::MakeCodeHeat(tour, heat, run));
    return frame->OpenChrono(this, tour, heat, run, left, right, m_model->GetNameOfBib(left),
                             m_model->GetNameOfBib(right));
}

void panelParallel::OnButton(wxCommandEvent& event)
{
    // The click is consumed whatever the button.
    advTemplateConsole* layout = GetTemplate(false);
    const wxString name = layout ? layout->GetNameById(event.GetId()) : wxString();
    // Empty fields are kept so that the count of four is strict: "chrono_2_3_1" opens tour 2, heat
    // 3, run 1, while a trailing underscore makes five parts and a missing number fails ToLong.
    const wxArrayString parts = wxStringTokenize(name, "_", wxTOKEN_RET_EMPTY_ALL);
    long tour = 0, heat = 0, run = 0;
    if (name.StartsWith("chrono_") && parts.size() == 4 && parts[1].ToLong(&tour) && parts[2].ToLong(&heat) &&
        parts[3].ToLong(&run))
        OpenHeat(static_cast<int>(tour), static_cast<int>(heat), static_cast<int>(run));
}

// ---------------------------------------------------------------- reports

wxString panelParallel::GetListReport() const
{
    switch (GetMode())
    {
    case myParallelBoard::kModeKoSystem: return "kosystem_liste";
    case myParallelBoard::kModeTeamTotal: return "team_event_total_liste";
    default: return "parallele_liste";
    }
}

bool panelParallel::PrintList()
{
    return Print(GetListReport());
}

bool panelParallel::PrintBracket()
{
    return Print("parallele_tableau");
}

void panelParallel::SetReportGlobals(lua_State* state)
{
    if (!advTools::Assert(state != nullptr))
        return;
    myBase* copy = m_model->NewReportBase();
    sqlTable* body = copy->GetTable("body");
    // The Lua state receives the copy as its owner, so it is not deleted here. "body" is a table
    // inside that copy and is usable only as long as the copy lives.
    luaTools::PushSqlBaseEngine(state, sqlBaseEngine::kOwnsBase, copy, copy->GetEngine());
    lua_setglobal(state, "base");
    luaTools::SetGlobalSqlTable(state, "body", body);
    luaTools::SetGlobalInt(state, "nb_tour", advTools::GetNbRounds(body ? body->GetNbRows() : 0, 2));
    luaTools::SetGlobalString(state, "format_time", m_model->GetFormatChrono());
    luaTools::SetGlobalString(state, "format_diff", m_model->GetFormatDiff());
    luaTools::SetGlobalInt(state, "chrono_mode", GetMode());
    luaTools::SetGlobalInt(state, "type_parallel", m_model->GetTypeParallel());
    myBase::RegisterLuaParallele(state);
}

bool panelParallel::Print(const wxString& report)
{
    const wxString label = wxString(kReportFile) + " : Report " + report;
    vpeFrame* frame = vpeFrame::NewMaximized(advContext().SetParent(this).SetLabel(label));
    vpeEditor* editor = frame ? frame->GetEditor(false) : nullptr;
    advTemplateConsole* layout = editor ? editor->GetTemplate(true) : nullptr;
    luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr;
    // A null at any step above is passed down to the console, so this one test also proves that
    // frame and layout exist.
    if (!console)
        return false;
    frame->OpenProgressBar(wxString::FromUTF8("Préparation Edition ") + label + " ...", 100);
    // The globals must be set before the report is loaded, because its script reads them. The
    // progress bar is closed and the preview stays open whether or not loading succeeds.
    SetReportGlobals(console->GetState());
    const bool done = layout->LoadTemplateReportXML(kReportFile, "edition/report", "id", report);
    frame->CloseProgressBar(wxString::FromUTF8("Prêt"));
    frame->Refresh();
    return done;
}
