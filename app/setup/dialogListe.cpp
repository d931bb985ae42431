/*
 * Runs two dialogs around the same base. The choice dialog loads the lists that suit the event and
 * race, and writes the code of the picked row back through the base. Its download tool ends it and
 * opens the import dialog on the frame instead. That second dialog keeps the fetched listing whole
 * in one table and the filtered rows in another, which its grid shows; leaving either combo
 * filters again. In both, the tables are filled before a grid is put over them.
 */
#include "dialogListe.h"

#include <lua.hpp>
#include <wx/utils.h>

#include "advAuiFrame.h"
#include "advBitmap.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advPrompt.h"
#include "advTemplate.h"
#include "advTools.h"
#include "dialogParamKVB.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myBase.h"
#include "myListeRules.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Used for accented literals: a wxString built straight from a `char*` is read in the current
// locale's encoding, which need not be UTF-8.
wxString ListeText(const char* text)
{
    return wxString::FromUTF8(text);
}

advBitmap ListePng(const char* name)
{
    return advBitmap(name, wxBITMAP_TYPE_PNG);
}

// The layout's Lua "driver": the dialog's base, not owned by the script.
void SetListeDriver(advDialog& dialog, myBase* base)
{
    // Called before LoadTemplate, so that the global already exists when the layout is loaded.
    advTemplateConsole* layout = dialog.GetTemplate(true);
    luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr;
    if (!console || !base)
        return;
    // The pushed value is on top of the Lua stack; `lua_setglobal` pops it and binds it to the
    // name, leaving the stack balanced.
    luaTools::PushSqlBaseEngine(console->GetState(), 0, base, base->GetEngine());
    lua_setglobal(console->GetState(), "driver");
}

// A read-only, sortable grid of whole rows over the table.
void ShowListeTable(advGrid* grid, sqlTable* table, const wxString& visible)
{
    // The model only refers to the table, so the table has to outlive the grid.
    auto* model = new advGridTableBase(advContext());
    model->SetTable(table, visible);
    grid->SetGridTable(model, true, wxGrid::wxGridSelectRows);
    grid->EnableEditing(false);
    grid->sortable = true;
}

// 0 means not reserved yet. The value is shared by all instances, so the tool and its handler
// agree at each opening.
int idTelecharger = 0;
} // namespace

// ---------------------------------------------------------------- import

dialogImportationListe::dialogImportationListe(const advContext& context, myBase* base, const wxString& entity,
                                               advMessage* sink)
    : m_base(base), m_sink(sink), m_activities(std::make_unique<sqlTable>()), m_full(std::make_unique<sqlTable>()),
      m_shown(std::make_unique<sqlTable>())
{
    // The caller's context is const; label, style and size go into a copy.
    advContext own(context);
    own.SetLabel("Importation Liste")
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSizeWH(800, 600);
    CreateFromContext(own);
    // Stays in force until the constructor returns, and so covers the blocking fetch made by
    // LoadListes.
    wxBusyCursor wait;
    SetIcon(advIcon("32x32_list.png", wxBITMAP_TYPE_PNG));
    LoadListes();
    SetListeDriver(*this, m_base);
    LoadTemplate("./res/res.xml", "root/panel", "name", "importation_liste");
    if (auto* combo = GetTemplateObject<advComboTable>("combo_entite"))
    {
        sqlTable* entities = m_base ? m_base->GetTable("Entite") : nullptr;
        // The base's entity table is reused when it already has rows, and loaded only when it is
        // absent or empty.
        if (m_base && (!entities || entities->GetNbRows() == 0))
            entities = m_base->LoadEntite(true);
        combo->SetTable(entities, "Code", "Code, Libelle");
        combo->Bind(wxEVT_KILL_FOCUS, &dialogImportationListe::OnEntiteKillFocus, this);
        combo->SetValue(entity);
    }
    if (auto* combo = GetTemplateObject<advComboTable>("combo_activite"))
    {
        myListeRules::InitTableActivites(*m_activities);
        combo->SetTable(m_activities.get(), "Activite", wxString());
        combo->Bind(wxEVT_KILL_FOCUS, &dialogImportationListe::OnActiviteKillFocus, this);
        combo->SetSelection(0);
    }
    if (auto* grid = GetTemplateObject<advGrid>("grid"))
    {
        // The first filling takes the entity passed in and no activity, without reading the
        // combos; later ones go through RefreshGrid, which reads both.
        FilterListes(entity, wxString());
        ShowListeTable(grid, m_shown.get(), wxString());
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Importer", ListePng("32x32_ok.png"), "Importer (F2)");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Quitter", ListePng("vpe32x32_close.png"), "Quitter (Esc)");
        bar->Realize();
    }
    // Toolbar tools send menu events, hence wxEVT_MENU rather than a button event.
    Bind(wxEVT_MENU, &dialogImportationListe::OnImporter, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogImportationListe::OnQuitter, this, wxID_CANCEL);
    Fit();
    Centre(wxBOTH);
}

// Members are destroyed before the base class part, which would otherwise delete the child windows
// only after the tables were gone.
dialogImportationListe::~dialogImportationListe()
{
    // The grid and its model go before the tables they show.
    DestroyChildren();
}

void dialogImportationListe::InitTableListe(sqlTable* table)
{
    if (table)
        myListeRules::InitTableListe(*table);
}

// Only the full listing changes here; the shown table keeps its rows until FilterListes runs. Old
// rows are removed first so that a second call does not add the listing twice, and without a base
// or after a failed fetch the listing stays empty.
void dialogImportationListe::LoadListes()
{
    InitTableListe(m_full.get());
    m_full->RemoveAllRows();
    wxString text;
    if (m_base && myListeRules::FetchListing(m_base->GetBaseTelechargement(), text, m_sink))
        myListeRules::ParseListing(text, *m_full);
}

// Starts from the full listing at each call, so widening a filter brings back rows that a narrower
// one had left out.
int dialogImportationListe::FilterListes(const wxString& entity, const wxString& activity)
{
    return myListeRules::FilterListes(*m_full, *m_shown, entity, activity);
}

void dialogImportationListe::RefreshGrid()
{
    auto* entities = GetTemplateObject<advComboTable>("combo_entite");
    auto* activities = GetTemplateObject<advComboTable>("combo_activite");
    auto* grid = GetTemplateObject<advGrid>("grid");
    if (!entities || !activities || !grid)
        return;
    // The order matters: the rows change first, then the selection is dropped because its indexes
    // refer to the old rows, and only then does the grid realign its rows with the table and
    // repaint.
    FilterListes(entities->GetValue(), activities->GetValue());
    grid->ClearSelection();
    grid->SynchronizeRowsSrc(false);
    grid->ForceRefreshAll();
}

void dialogImportationListe::OnImporter(wxCommandEvent&)
{
    auto* grid = GetTemplateObject<advGrid>("grid");
    // The message panel is only tested here: an import opened without one shows the listing but
    // starts no download.
    if (!grid || !m_base || !m_sink)
        return;
    const wxArrayInt rows = grid->GetSelectedRowArray();
    // Only the first selected row is imported. Its index is checked against the shown table, which
    // is the one the grid displays.
    if (rows.empty() || rows[0] < 0 || rows[0] >= m_shown->GetNbRows())
        return;
    const wxString file = m_shown->GetCellByName("Fichier", rows[0]);
    if (advPrompt::Box("Confirmation Importation fichier " + file + " ?", "Information",
                       wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
        return;
    // The name comes from the fetched listing, so it has to pass the rule before it reaches the
    // download; a refused name ends here with a message.
    if (!myListeRules::IsSafeListFile(file))
    {
        advPrompt::Box(ListeText("Nom de fichier refusé : ") + file, "Erreur", wxOK | wxICON_ERROR);
        return;
    }
    // The dialog stays open afterwards, so another list can be imported.
    m_base->StartDownloadListe(file, true);
}

void dialogImportationListe::OnQuitter(wxCommandEvent&)
{
    // The dialog is modeless, so it is closed with Close; EndModal is for a dialog run by
    // ShowModal.
    Close(false);
}

// Skip lets the control's own focus handling run after ours; wxWidgets needs it for focus events.
void dialogImportationListe::OnEntiteKillFocus(wxFocusEvent& event)
{
    RefreshGrid();
    event.Skip();
}

void dialogImportationListe::OnActiviteKillFocus(wxFocusEvent& event)
{
    RefreshGrid();
    event.Skip();
}

// ---------------------------------------------------------------- choice

int dialogChoixListe::IdTelecharger()
{
    if (idTelecharger == 0)
        idTelecharger = advTools::ReserveIds(1);
    return idTelecharger;
}

void dialogChoixListe::Install()
{
    // The hook returns ShowModal's result: wxID_OK once a list is chosen, wxID_CANCEL after
    // "Quitter" and also after "Télécharger". The dialog lives on the stack and is gone when the
    // hook returns.
    dialogParamKVB::ListHook::Set([](wxWindow* parent, myBase* base) {
        dialogChoixListe choice(advContext().SetParent(parent), base);
        return choice.ShowModal();
    });
}

dialogChoixListe::dialogChoixListe(const advContext& context, myBase* base) : m_base(base)
{
    advContext own(context);
    own.SetLabel("Choix des Listes")
        .SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
        .SetSizeWH(400, 400);
    CreateFromContext(own);
    SetIcon(advIcon("32x32_kvb.png", wxBITMAP_TYPE_PNG));
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    const sqlRecord* race = m_base ? m_base->GetRecord("Epreuve") : nullptr;
    // Without a loaded event there is nothing to choose from.
    if (event && race)
        myListeRules::LoadListes(*m_base, myListeRules::ChoiceType(*event, *race));
    LoadTemplate("./res/res.xml", "root/panel", "name", "choix_liste");
    sqlTable* lists = m_base ? m_base->GetTable("Liste") : nullptr;
    if (auto* grid = GetTemplateObject<advGrid>("grid"); grid && lists)
    {
        ShowListeTable(grid, lists, "Code_liste, Commentaire");
        // The event's present list is preselected, so validating at once keeps it. -1 stands for
        // no row to select, as when the event or race is not loaded.
        const int current = event && race ? myListeRules::FindListe(*lists, event->GetStringByName("Code_liste")) : -1;
        if (current >= 0)
            grid->SelectRowOnce(current, false, true);
        grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &dialogChoixListe::OnGridCellLeftDClick, this);
        grid->Bind(wxEVT_GRID_RANGE_SELECTED, &dialogChoixListe::OnGridRangeSelect, this);
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Valider", ListePng("32x32_ok.png"), "Valider (F2)");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(IdTelecharger(), ListeText("Télécharger"), ListePng("32x32_download.png"),
                           ListeText("Télécharger (F3)"));
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Quitter", ListePng("vpe32x32_close.png"), "Quitter (Esc)");
        bar->Realize();
    }
    // The preselection was made before the range handler was bound and before the toolbar had its
    // tools, so the state of "Valider" is set once by hand.
    RefreshToolBar();
    Bind(wxEVT_MENU, &dialogChoixListe::OnValider, this, wxID_OK);
    Bind(wxEVT_MENU, &dialogChoixListe::OnTelecharger, this, IdTelecharger());
    Bind(wxEVT_MENU, &dialogChoixListe::OnQuitter, this, wxID_CANCEL);
    Fit();
    Centre(wxBOTH);
}

void dialogChoixListe::SetCodeListe(const wxString& code)
{
    if (m_base && !code.empty())
        myListeRules::SetCodeListe(*m_base, code);
}

void dialogChoixListe::RefreshToolBar()
{
    auto* grid = GetTemplateObject<advGrid>("grid");
    auto* bar = GetTemplateObject<advToolBar>("tb");
    if (grid && bar)
        bar->EnableTool(wxID_OK, !grid->GetSelectedRowArray().empty());
}

void dialogChoixListe::OnValider(wxCommandEvent&)
{
    auto* grid = GetTemplateObject<advGrid>("grid");
    // A missing grid gives an empty array, so the first half of the next test also keeps the null
    // pointer from being used in the second half.
    const wxArrayInt rows = grid ? grid->GetSelectedRowArray() : wxArrayInt();
    if (rows.empty() || !grid->GetTable())
        return;
    SetCodeListe(grid->GetTable()->GetCellByName("Code_liste", rows[0]));
    EndModal(wxID_OK);
}

// Takes the row under the mouse from the event, not from the selection, then ends like "Valider".
void dialogChoixListe::OnGridCellLeftDClick(wxGridEvent& event)
{
    auto* grid = GetTemplateObject<advGrid>("grid");
    if (event.GetRow() < 0 || !grid || !grid->GetTable())
        return;
    SetCodeListe(grid->GetTable()->GetCellByName("Code_liste", event.GetRow()));
    EndModal(wxID_OK);
}

void dialogChoixListe::OnGridRangeSelect(wxGridRangeSelectEvent& event)
{
    RefreshToolBar();
    event.Skip();
}

void dialogChoixListe::OnTelecharger(wxCommandEvent&)
{
    wxString entity = m_base && m_base->GetRecord("Evenement")
                          ? m_base->GetRecord("Evenement")->GetStringByName("Code_entite")
                          : wxString();
    // An event of entity "QRX" opens the import on "KVB"; other codes pass unchanged.
    if (entity == "QRX")
        entity = "KVB";
    // The import hangs on the frame and not on this dialog, which ends below and would take a
    // child window with it.
    advAuiFrame* frame = advAuiFrame::FindAuiFrame(this);
    advPanelMessage* panel = frame ? advAuiFrame::FindAuiMessageFocus(frame, false) : nullptr;
    // Allocated with `new` because it is modeless and has to outlive this function.
    auto* import = new dialogImportationListe(advContext().SetParent(frame), m_base, entity, panel);
    import->Show();
    // No list was chosen, so the caller gets the same code as for "Quitter".
    EndModal(wxID_CANCEL);
}

void dialogChoixListe::OnQuitter(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
