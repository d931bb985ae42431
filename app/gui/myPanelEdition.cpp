/*
 * Launches the reports of an event from the pages of an edition panel. OnLaunchReport receives the
 * record of the chosen leaf, stamps the event on it and sends it to the branch that its action or
 * script asks for. The report branches work on a private copy of the database, complete it with
 * tables, hand it to the Lua state of a template as the global "base" and then run the template.
 * Ownership of that copy is the rule to keep in mind: the branch holds it until the hand-over, the
 * Lua state afterwards.
 */
#include "myPanelEdition.h"

#include <lua.hpp>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fontenc.h>
#include <wx/utils.h>

#include "advAccordion.h"
#include "advAppServices.h"
#include "advAuiFrame.h"
#include "advContext.h"
#include "advMessage.h"
#include "advPrompt.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "dialogFilterEpreuve.h"
#include "dialogPenaParam.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "myApp.h"
#include "myArtProvider.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myEditionRules.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "vpeContext.h"
#include "vpeEditor.h"
#include "vpeEditorEngine.h"
#include "vpeFrame.h"

namespace
{
// The trace level that lays the default report out off screen.
constexpr int kTraceConsole = 1234;

wxWindow* ParentOf(luaTable& record)
{
    if (auto* parent = dynamic_cast<wxWindow*>(record.GetWnd("parent")))
        return parent;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString ReportTitle(luaTable& record)
{
    return record.GetString("xml") + " : Report " + record.GetString("id");
}

// The template's "base": the copy, deleted with the Lua state when `owned`.
void SetGlobalBase(luaAppConsole& console, myBase* copy, bool owned)
{
    lua_State* state = console.GetState();
    luaTools::PushSqlBaseEngine(state, owned ? sqlBaseEngine::kOwnsBase : 0, copy, copy->GetEngine());
    lua_setglobal(state, "base");
}

// The globals every report gets: "base" (owned by the state), "body",
// "params" and "title_filter" when the record has one.
void SetCommonGlobals(luaAppConsole& console, myBase* copy, sqlTable* body, luaTable& record)
{
    // From this call on the Lua state deletes the copy, so no caller may delete it afterwards.
    SetGlobalBase(console, copy, true);
    console.SetGlobalSqlTable("body", body);
    console.SetGlobalTable("params", record);
    const wxString title = record.GetString("title_filter");
    if (!title.empty())
        console.SetGlobalString("title_filter", title);
}

void SetReportGlobals(luaAppConsole& console, const myEditionRules::ReportGlobals& globals)
{
    console.SetGlobalInt("nb_manche", globals.nbManche);
    // With a run of 0 or less, "manche" and "nb_inter" are not set here, so a template must not
    // count on them.
    if (globals.manche > 0)
    {
        console.SetGlobalInt("manche", globals.manche);
        console.SetGlobalInt("nb_inter", globals.nbInter);
    }
    for (const auto& [name, laps] : globals.laps)
        console.SetGlobalInt(name, laps);
    if (!globals.tpsBase.empty())
        console.SetGlobalString("tps_base", globals.tpsBase);
}

bool RunTemplate(advTemplateConsole& layout, luaTable& record)
{
    return layout.LoadTemplateReportXML(record.GetString("xml"), record.GetString("report_name", "edition/report"),
                                        record.GetString("report_attr", "id"), record.GetString("id"));
}

// A preview frame for a report: paged document, page set-up from the
// record, shown maximised; null (nothing left open) when it cannot be made.
vpeFrame* OpenReportFrame(luaTable& record, const wxString& title, bool focus)
{
    auto* frame = new vpeFrame();
    vpeEditor* editor = frame->GetEditor(true);
    editor->SetDocumentMode(1);
    editor->GetContext()->LoadPageSetup(record);
    if (!frame->Create(advContext().SetParent(ParentOf(record)).SetLabel(title)))
    {
        // A failed Create can still have made the native window. Then Destroy has to take it down;
        // without a handle no such window exists and a plain delete is enough.
        if (frame->GetHandle())
            frame->Destroy();
        else
            delete frame;
        return nullptr;
    }
    frame->Show();
    frame->Maximize();
    if (focus)
        frame->SetFocus();
    return frame;
}

// Gives null as soon as one link is missing, so callers test once. They must call this before
// GetTemplate(false), whose result they use without a test.
luaAppConsole* ConsoleOf(vpeFrame* frame)
{
    vpeEditor* editor = frame ? frame->GetEditor(false) : nullptr;
    advTemplateConsole* layout = editor ? editor->GetTemplate(true) : nullptr;
    return layout ? layout->GetLuaConsole(true) : nullptr;
}

// The run asked when the race has two runs or more and the leaf asks for
// it: `run` keeps 1 otherwise; false when cancelled.
bool AskRun(luaTable& record, wxWindow* parent, int runs, int& run)
{
    // `run` is untouched here, so the caller's initial 1 stands. With runs = 3 and "choix_manche"
    // = 1 the prompt below accepts 1 to 3.
    if (runs < 2 || record.GetInt("choix_manche", 0) != 1)
        return true;
    long value = 1;
    if (!advPrompt::Get().NumberEntry(parent, "Choix de la Manche\n" + wxString::FromUTF8("Manche n°"),
                                      wxString::FromUTF8("Sélection de la Manche"), value, 1, runs))
        return false;
    run = static_cast<int>(value);
    return true;
}
} // namespace

myPanelEdition::myPanelEdition(const advContext& context, const wxString& reportFile, int event, myBase* source)
    : vpePanelEdition(context), m_reportFile(reportFile), m_event(event), m_source(source)
{
    CreatePages();
}

myPanelEdition::~myPanelEdition() = default;

myBase* myPanelEdition::Source() const
{
    return m_source ? m_source : myApp::GetAppBase();
}

// The caller owns the result. Null means there is no source database, which has already been
// reported.
myBase* myPanelEdition::NewCopy(int run) const
{
    const myBase* source = Source();
    if (!source)
    {
        advAppServices::ReportLine(wxString::FromUTF8("Edition : pas de base de données."), advMESSAGE_ERROR);
        return nullptr;
    }
    auto* copy = new myBase(*source);
    copy->LoadEvenementData(m_event, -1, run);
    return copy;
}

void myPanelEdition::CreatePages()
{
    const auto add = [this](const wxString& file, const wxString& caption) {
        auto* page = new vpePanelEditionPage(advContext().SetParent(this));
        SetPageTheme(page);
        page->Load(file, wxString());
        AddPage(page, caption);
    };
    add(m_reportFile, "Officielle");
    const wxString supplement = myEditionRules::SupplementFile(m_reportFile);
    if (wxFileExists(supplement))
        add(supplement, wxString::FromUTF8("Supplément"));
    const wxString folder = wxFileName(m_reportFile).GetPath();
    // A report file given without a folder would otherwise produce "/name", a path from the root;
    // "." keeps it in the current directory.
    for (const wxString& name : myEditionRules::PersonalFiles(m_reportFile))
        add((folder.empty() ? wxString(".") : folder) + "/" + name, name);
    // The official page is the one shown.
    if (GetNotebook()->GetPageCount() > 0)
        GetNotebook()->SetSelection(0);
}

// The expanded style takes the gradient of the collapsed one upside down, and the border colour
// has alpha 0 so that it does not show. Without art provider or accordion the page keeps its own
// look.
void myPanelEdition::SetPageTheme(vpePanelEditionPage* page)
{
    myArtProvider* art = myApp::GetArtProvider();
    advAccordion* accordion = page ? page->GetAccordion() : nullptr;
    if (!art || !accordion)
        return;
    const wxColour start = art->GetColourGradientStart();
    const wxColour end = art->GetColourGradientEnd();
    const wxColour text = art->GetColourText();
    const wxColour clear(0, 0, 0, 0);
    wxAccordionStyle& collapsed = accordion->GetCollapsedStyle();
    collapsed.SetStartColour(start);
    collapsed.SetEndColour(end);
    collapsed.SetBorderColour(clear);
    collapsed.SetTextColour(text);
    wxAccordionStyle& expanded = accordion->GetExpandedStyle();
    expanded.SetStartColour(end);
    expanded.SetEndColour(start);
    expanded.SetBorderColour(clear);
    expanded.SetTextColour(text);
}

bool myPanelEdition::OnLaunchReport(luaTable* record)
{
    if (!advTools::Assert(record != nullptr))
        return false;
    // Resets the race and run as well as setting the event: RunReport and RunChronoSeq write the
    // chosen run back into the record, and a second launch of the same record must not start from
    // it.
    record->SetInt("code_evenement", m_event);
    record->SetInt("code_epreuve", -1);
    record->SetInt("code_manche", -1);
    const wxString action = record->GetString("action");
    switch (myEditionRules::ParseAction(action))
    {
    case myEditionRules::Action::Open: return myEditionRules::OpenDocument(action);
    case myEditionRules::Action::Penalite: return RunPenalty();
    case myEditionRules::Action::SautEquipe: return RunTeamJumping(*record);
    case myEditionRules::Action::StatQRX:
    {
        // This copy is passed on without LoadEvenementData, unlike those of NewCopy, and
        // RunStatQRX takes ownership of it.
        const myBase* source = Source();
        return source && RunStatQRX(*record, new myBase(*source));
    }
    case myEditionRules::Action::ChronoSeq: return RunChronoSeq(*record);
    case myEditionRules::Action::Report: break;
    }
    // A script wins over the XML report when the record names both.
    if (!record->GetString("lua").empty())
        return RunScript(*record);
    const myBase* source = Source();
    return source && RunReport(*record, *source);
}

// Questions and filters come first and the frame last, so a cancelled prompt leaves no empty
// window behind.
bool myPanelEdition::RunReport(luaTable& record, const myBase& database)
{
    if (advAppServices::Trace() == kTraceConsole)
        return RunReportConsole(record, database);
    const int askedRun = record.GetInt("code_manche", -1);
    wxWindow* parent = ParentOf(record);
    auto* copy = new myBase(database);
    copy->LoadEvenementData(m_event, -1, -1);
    // One race answers the run question and "nb_manche": the first (the
    // filter comes later).
    const int runs = myEditionRules::RunCount(copy->GetTable("Epreuve"), -1);
    int chosen = 1;
    if (!AskRun(record, parent, runs, chosen))
    {
        delete copy;
        return false;
    }
    if (runs >= 2 && record.GetInt("choix_manche", 0) == 1)
    {
        record.SetInt("code_manche", chosen);
        // Loads the copy again for the chosen run. The first load, with run -1, had to come before
        // the question because RunCount reads its "Epreuve" table.
        copy->LoadEvenementData(m_event, -1, chosen);
    }
    if (record.GetInt("choix_clt_max", 0) > 0)
    {
        long value = 9999;
        if (!advPrompt::Get().NumberEntry(parent, "Classement Maximal\nValeur",
                                          wxString::FromUTF8("Saisie du Classement Maximal"), value, 1, 9999))
        {
            delete copy;
            return false;
        }
        record.SetInt("clt_max", static_cast<int>(value));
    }
    // A race with one run counts as run 1. With two runs, an answer of 2 arrives here through the
    // record; without "choix_manche" the record still holds the -1 from OnLaunchReport, and `run`
    // is -1.
    const int run = runs == 1 ? 1 : record.GetInt("code_manche", askedRun);
    myEditionRules::AddRankingTable(*copy, run);
    // The filter runs before the body is prepared by default, and after it when the record says
    // "after"; another value skips filtering. FilterReport gets the pointer by reference, so table
    // pointers taken from the copy earlier must not be used past it.
    const wxString filter = record.GetString("filter", "before");
    if (filter == "before" && !FilterReport(record, copy, true))
        return false;
    // Set by Install; while the hook is empty the body stays as it was loaded.
    if (const BodyPreparer prepare = BodyPreparerHook::Get())
        prepare(*copy, record);
    if (filter == "after" && !FilterReport(record, copy, false))
        return false;

    vpeFrame* frame = OpenReportFrame(record, ReportTitle(record), true);
    luaAppConsole* console = ConsoleOf(frame);
    if (!console)
    {
        delete copy;
        return false;
    }
    wxBusyCursor busy;
    const myEditionRules::ReportGlobals globals = myEditionRules::ComputeReportGlobals(
        *copy, m_event, run, record.GetInt("code_epreuve", -1), record.GetInt("mode_lap", 0));
    SetCommonGlobals(*console, copy, copy->GetTable("body"), record);
    SetReportGlobals(*console, globals);
    const bool done = RunTemplate(*frame->GetEditor(false)->GetTemplate(false), record);
    frame->Refresh();
    return done;
}

// Lays the report out in an engine without a preview frame, times it and opens the result as a
// PDF. It has no prompt for the run or the ranking limit and no filter: the run is what the record
// holds, -1 when the call comes from OnLaunchReport.
bool myPanelEdition::RunReportConsole(luaTable& record, const myBase& database)
{
    auto* copy = new myBase(database);
    copy->LoadEvenementData(m_event, -1, -1);
    const int run = record.GetInt("code_manche", -1);
    myEditionRules::AddRankingTable(*copy, run);
    if (const BodyPreparer prepare = BodyPreparerHook::Get())
        prepare(*copy, record);

    vpeEditorEngine engine(3, 1);
    engine.GetBaseContext().LoadPageSetup(record);
    auto* layout = new advTemplateConsole(&engine);
    engine.SetTemplateConsole(layout);
    engine.RemoveAllPages();
    luaAppConsole* console = layout->GetLuaConsole(true);
    if (!console)
    {
        delete copy;
        return false;
    }
    const myEditionRules::ReportGlobals globals =
        myEditionRules::ComputeReportGlobals(*copy, m_event, run, record.GetInt("code_epreuve", -1), 0);
    SetCommonGlobals(*console, copy, copy->GetTable("body"), record);
    SetReportGlobals(*console, globals);
    // The measured time covers the template run alone, not the copying of the database or the PDF
    // export.
    const unsigned long start = advTools::GetTickMs();
    const bool done = RunTemplate(*layout, record);
    advPrompt::Box(wxString::Format("ReportRanking Console LoadReportXML = %lu", advTools::GetTickMs() - start),
                   "Information", wxOK | wxICON_INFORMATION);
    // Written where the program may write, not beside the program.
    const wxString pdf = advTools::GetDataPath() + "/vpePDF.pdf";
    const bool written = engine.ExportPdf(pdf);
    // Comes after the export. The copy must not be used from here on, since the console's Lua
    // state owns it and goes with the template.
    engine.DeleteTemplateConsole();
    if (!written)
    {
        advAppServices::ReportLine(wxString::FromUTF8("Edition : PDF impossible ") + pdf, advMESSAGE_ERROR);
        return false;
    }
    advTools::OpenFileCommand(pdf, "pdf");
    return done;
}

bool myPanelEdition::FilterReport(luaTable& record, myBase*& copy, bool recompute)
{
    return dialogFilterEpreuve::ApplyReportFilter(record, copy, recompute);
}

bool myPanelEdition::RunPenalty()
{
    myBase* base = Source();
    if (!base)
        return false;
    // Works on the source itself, not on a copy, so this load and the ranking table change the
    // database object that its other users see.
    base->LoadEvenementData(m_event, -1, -1);
    myEditionRules::AddRankingTable(*base, 1);
    dialogPenaAlpineParam dialog(advContext().SetParent(this), base);
    dialog.ShowModal();
    return true;
}

bool myPanelEdition::RunTeamJumping(luaTable& record)
{
    myBase* copy = NewCopy(-1);
    if (!copy)
        return false;
    // The old "body" leaves before the new table takes its name, so the base does not hold two
    // under it. When no team table comes back, the loaded body is printed.
    if (sqlTable* teams = copy->CreateTableRankingSautEquipe(m_event))
    {
        copy->RemoveTable("body");
        teams->SetName("body");
        copy->AddTable(teams);
    }
    myEditionRules::AddRankingTable(*copy, 1, "ranking");
    vpeFrame* frame = OpenReportFrame(record, ReportTitle(record), true);
    luaAppConsole* console = ConsoleOf(frame);
    if (!console)
    {
        delete copy;
        return false;
    }
    wxBusyCursor busy;
    SetCommonGlobals(*console, copy, copy->GetTable("body"), record);
    const bool done = RunTemplate(*frame->GetEditor(false)->GetTemplate(false), record);
    frame->Refresh();
    return done;
}

bool myPanelEdition::RunChronoSeq(luaTable& record)
{
    wxWindow* parent = ParentOf(record);
    myBase* copy = NewCopy(-1);
    if (!copy)
        return false;
    const int runs = myEditionRules::RunCount(copy->GetTable("Epreuve"), -1);
    int run = 1;
    if (!AskRun(record, parent, runs, run))
    {
        delete copy;
        return false;
    }
    // Written even when no question was asked, so "params" carries run 1 for a race with a single
    // run instead of the -1 set at launch.
    record.SetInt("code_manche", run);
    if (sqlTable* records = copy->GetTableChronoRun(m_event, run))
    {
        copy->RemoveTable("body");
        records->SetName("body");
        copy->AddTable(records);
    }
    const wxString title = ReportTitle(record);
    vpeFrame* frame = OpenReportFrame(record, title, false);
    luaAppConsole* console = ConsoleOf(frame);
    if (!console)
    {
        delete copy;
        return false;
    }
    frame->OpenProgressBar(wxString::FromUTF8("Préparation Edition ") + title + " ...", 100);
    SetCommonGlobals(*console, copy, copy->GetTable("body"), record);
    // This branch does not go through SetReportGlobals, so "manche" is set on its own and
    // "nb_manche" is not set here.
    console->SetGlobalInt("manche", run);
    const bool done = RunTemplate(*frame->GetEditor(false)->GetTemplate(false), record);
    frame->CloseProgressBar(wxString::FromUTF8("Prêt"));
    frame->Refresh();
    return done;
}

// Takes ownership of `copy` and prints the same report twice into one frame, with a page break
// between the passes.
bool myPanelEdition::RunStatQRX(luaTable& record, myBase* copy)
{
    if (!advTools::Assert(copy != nullptr))
        return false;
    wxBusyCursor busy;
    if (!myEditionRules::BuildStatQRX(*copy))
    {
        delete copy;
        return false;
    }
    vpeFrame* frame = OpenReportFrame(record, ReportTitle(record), false);
    vpeEditor* editor = frame ? frame->GetEditor(false) : nullptr;
    luaAppConsole* console = ConsoleOf(frame);
    if (!console)
    {
        delete copy;
        return false;
    }
    sqlTable* stats = copy->GetTable("statTestQRX");
    // First pass: the copy stays the application's until the second.
    SetGlobalBase(*console, copy, false);
    console->SetGlobalSqlTable("body", stats);
    console->SetGlobalTable("params", record);
    bool done = RunTemplate(*editor->GetTemplate(false), record);
    frame->Refresh();
    // Deleting the template ends its Lua state, which is why the first pass did not own the copy
    // and why the console has to be fetched again below.
    editor->DeleteTemplate();
    editor->PageBreak();
    console = ConsoleOf(frame);
    if (!console)
    {
        delete copy;
        return false;
    }
    SetGlobalBase(*console, copy, true);
    console->SetGlobalSqlTable("body", stats);
    console->SetGlobalTable("params", record);
    // RunTemplate stands left of && so that the second pass runs even when the first failed; the
    // answer is true when both succeeded.
    done = RunTemplate(*editor->GetTemplate(false), record) && done;
    frame->Refresh();
    return done;
}

bool myPanelEdition::RunScript(luaTable& record)
{
    const wxString script = record.GetString("lua");
    if (!wxFileExists(script))
    {
        advAppServices::ReportLine(wxString::FromUTF8("Edition : script introuvable ") + script, advMESSAGE_ERROR);
        return false;
    }
    auto host = std::make_unique<luaApp>(advAuiFrame::FindAuiFrame(this), -1, 10);
    myBase* copy = NewCopy(-1);
    if (!copy)
        return false;
    // With a "filter" other than "before" the script gets the copy unfiltered and without the
    // ranking table added here.
    if (record.GetString("filter", "before") == "before")
    {
        myEditionRules::AddRankingTable(*copy, -1);
        if (!FilterReport(record, copy, true))
            return false;
    }
    // From here the host's state owns the copy.
    SetGlobalBase(*host, copy, true);
    wxBusyCursor busy;
    // The script file is read as Windows-1252, so accented text saved in UTF-8 would come out
    // wrong.
    const bool done = host->RunFile(script, &record, wxFONTENCODING_CP1252);
    // Without this the unique_ptr would destroy the host on return, and with it the Lua state and
    // the copy it owns.
    m_scripts.push_back(std::move(host));
    return done;
}

void myPanelEdition::Install()
{
    BodyPreparerHook::Set([](myBase& copy, luaTable& record) { myBase::PrepareReportBody(record, &copy); });
    myAuiFrameConcurrent::EditionHook::Set(
        [](myAuiFrameConcurrent& frame, const wxString& file, int event, const wxString& caption) {
        auto* panel = new myPanelEdition(advContext().SetParent(&frame), file, event, frame.GetBase());
        if (panel->AddPaneFloating(frame.GetAuiManager(), caption))
            return true;
        // The manager did not take the panel, so it would stay behind as a stray child of the
        // frame; it is destroyed here and false tells the hook's caller.
        panel->Destroy();
        return false;
    });
}
