// The competitor window's bib tools, list filter and bib scenarios.
#include <memory>

#include <wx/menu.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advTools.h"
#include "dialogDossard.h"
#include "dialogFilterConcurrent.h"
#include "luaApp.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "myAuiFrameConcurrent.h"
#include "myBase.h"
#include "myConcurrentRules.h"
#include "panelConcurrent.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

#include <lua.hpp>

// Null when the list page or its grid is missing. The bib operations below pass the result to Bibs
// with the base and the event code, so that they see the rows on screen.
sqlTable* myAuiFrameConcurrent::ShownTable() const
{
    panelConcurrentGrid* page = GetPanelGrid();
    return page && page->GetGrid() ? page->GetGrid()->GetTable() : nullptr;
}

// Common last step of the bib tools: repaints the grid and the page's banner once the rows have
// changed. It does nothing without a grid, so callers need no test of their own.
void myAuiFrameConcurrent::AfterBibChange()
{
    panelConcurrentGrid* page = GetPanelGrid();
    if (!page || !page->GetGrid())
        return;
    page->GetGrid()->ForceRefreshAll();
    page->RefreshBanner();
}

bool myAuiFrameConcurrent::OnClearDossardRange()
{
    // The dialog starts from bib 1 and the highest bib of the event, that is 1 and 57 when 57 is
    // the highest.
    dialogDossardPlage dialog(advContext().SetParent(this), 1, GetMaxDossard());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    return ClearDossardRange(dialog.GetDossardDebut(), dialog.GetDossardFin());
}

bool myAuiFrameConcurrent::ClearDossardRange(int start, int end)
{
    if (!m_base)
        return false;
    wxBusyCursor busy;
    myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
    if (!bibs.ClearRange(start, end))
        return false;
    AfterBibChange();
    return true;
}

bool myAuiFrameConcurrent::ShiftDossards(int delta)
{
    panelConcurrentGrid* page = GetPanelGrid();
    if (!page || !m_base)
        return false;
    myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
    using R = myConcurrentRules::Bibs::ShiftResult;
    R result;
    {
        // The inner block ends the busy cursor before a message box opens, which is why the result
        // is declared outside it.
        wxBusyCursor busy;
        result = bibs.Shift(page->GetCurrentRow(), delta);
    }
    if (result == R::NoSelection)
        advPrompt::Box(wxString::FromUTF8("Aucune ligne sélectionnée !"), "Information Dossard", wxOK | wxICON_ERROR);
    else if (result == R::EmptyBib)
        advPrompt::Box(wxString::FromUTF8("La Ligne sélectionnée a un dossard Vide !"), "Information Dossard",
                       wxOK | wxICON_ERROR);
    // A result other than Done leaves without a repaint, including one that has no message above.
    if (result != R::Done)
        return false;
    AfterBibChange();
    return true;
}

bool myAuiFrameConcurrent::RemoveDossardShifts()
{
    if (!GetPanelGrid() || !m_base)
        return false;
    if (advPrompt::Box(wxString::FromUTF8("Confirmation de la Suppression de tous les décalages de dossards ?"),
                       "Information Dossard", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    wxBusyCursor busy;
    myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
    // Lets Bibs have the competitors read again during its work. Capturing this is sound because
    // bibs lives no longer than this call.
    bibs.SetReload([this] { ReloadResultat(); });
    const bool done = bibs.RemoveShifts();
    // The grid's rows are matched with the source table before the repaint, whether or not the
    // removal succeeded, since a reload may have changed their number.
    if (panelConcurrentGrid* page = GetPanelGrid())
        page->GetGrid()->SynchronizeRowsSrc(false);
    AfterBibChange();
    return done;
}

bool myAuiFrameConcurrent::SaveDossards()
{
    if (!GetPanelGrid() || !m_base)
        return false;
    if (advPrompt::Box("Confirmation Enregistrement ?", "Information Dossard",
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    wxBusyCursor busy;
    myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
    bibs.SetReload([this] { ReloadResultat(); });
    // The repaint below follows a failed save too; the caller learns of the failure from the
    // returned value alone.
    const bool done = bibs.Save();
    AfterBibChange();
    return done;
}

bool myAuiFrameConcurrent::OnTirage()
{
    // The first bib proposed follows the highest one in use: 58 when the highest is 57.
    dialogDossardTirage dialog(advContext().SetParent(this), GetMaxDossard() + 1);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Modes 1 and 2 are both ordered draws and differ by the byPoints flag; another value gives
    // the random draw.
    switch (dialog.GetModeTirage())
    {
    case 1: TirageOrdonne(dialog.GetDossardDebut(), true); break;
    case 2: TirageOrdonne(dialog.GetDossardDebut(), false); break;
    default: TirageAleatoire(dialog.GetDossardDebut()); break;
    }
    AfterBibChange();
    // True means that the dialog was accepted; the result of the draw itself is not passed on.
    return true;
}

bool myAuiFrameConcurrent::TirageAleatoire(int first)
{
    if (!GetPanelGrid() || !m_base)
        return false;
    wxBusyCursor busy;
    myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
    bibs.SetReload([this] { ReloadResultat(); });
    // The random numbers come from m_pick, so a caller that sets a predictable source gets a draw
    // it can repeat.
    const bool done = bibs.DrawRandom(first, m_pick);
    AfterBibChange();
    return done;
}

bool myAuiFrameConcurrent::TirageOrdonne(int first, bool byPoints)
{
    panelConcurrentGrid* page = GetPanelGrid();
    if (!page || !m_base)
        return false;
    std::vector<wxString> ties;
    bool done = false;
    {
        wxBusyCursor busy;
        myConcurrentRules::Bibs bibs(*m_base, EventCode(), ShownTable());
        bibs.SetReload([this] { ReloadResultat(); });
        // DrawOrdered fills ties with ready-made messages. They are kept until the block has ended
        // the busy cursor, then shown one box at a time.
        done = bibs.DrawOrdered(first, byPoints, &ties);
    }
    // Done before the tie messages so that the grid behind the boxes already has the right number
    // of rows.
    page->GetGrid()->SynchronizeRowsView(false);
    for (const wxString& tie : ties)
        advPrompt::Box(tie, "Information Tirage par Ordre de Point", wxOK | wxICON_INFORMATION);
    AfterBibChange();
    return done;
}

bool myAuiFrameConcurrent::FilterConcurrents()
{
    panelConcurrentGrid* page = GetPanelGrid();
    sqlTable* resultat = m_base ? m_base->GetTable("Resultat") : nullptr;
    if (!page || !resultat || !page->GetGrid())
        return false;
    std::vector<int> shown;
    bool filtered = false;
    // Cancelling leaves the current filter and selection as they were, because nothing has been
    // changed yet.
    if (dialogFilterConcurrent::FilterConcurrents(this, *resultat, shown, filtered) != wxID_OK)
        return false;
    advGridConcurrent* grid = page->GetGrid();
    advGridTableBase* model = grid->GetTableBase();
    // -1 stands for "no filter" in the event sent below, which keeps it apart from a filter that
    // matches nobody.
    int count = -1;
    if (filtered)
    {
        // The filter is a second table over the rows of Resultat, which itself keeps all its rows.
        // With shown = {0, 4, 7}, rows 0, 4 and 7 are added in that order. The table is handed to
        // the model and not deleted here.
        auto* view = new sqlTable(*resultat, false, true, false, false);
        for (const int row : shown)
            view->GetMatrix()->Add(resultat->GetRow(row));
        count = view->GetNbRows();
        model->SetViewTable(view);
        grid->SynchronizeRowsView(false);
    }
    else
    {
        // Without a view the grid shows the source table again, so its rows are matched with the
        // source and not with the view.
        model->ClearView();
        grid->SynchronizeRowsSrc(false);
    }
    grid->ForceRefreshAll();
    wxCommandEvent changed(GRID_FILTER_CHANGED, grid->GetId());
    changed.SetEventObject(grid);
    changed.SetInt(count);
    // The page handles the event before this call returns, so its handlers run before the
    // selection is reset.
    page->ProcessWindowEvent(changed);
    // Row numbers no longer mean the same competitors after a filter change, so the former
    // selection cannot be kept.
    page->SelectRow(-1);
    return true;
}

// ---------------------------------------------------------------- scenarios

wxString myAuiFrameConcurrent::GetScenarioMenuName(const wxString& file)
{
    // The script runs in a host of its own, just to be asked for its name. Its top-level code is
    // therefore executed each time the menu is built, and again before a run.
    luaApp host(this, -1, 10);
    if (!host.DoFile(GetScenarioFolder() + "/" + file, 33))
        return wxString();
    luaTable arguments;
    return luaAppConsole::CallFunctionString(host.GetState(), "GetMenuName", arguments);
}

wxMenu* myAuiFrameConcurrent::BuildScenarioMenu()
{
    const std::vector<wxString> files = myConcurrentRules::ListScenarios(GetScenarioFolder());
    if (files.empty())
        return nullptr;
    auto* menu = new advMenu;
    const int base = GetIds().scenario;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const wxString label = GetScenarioMenuName(files[i]);
        if (label.empty())
            continue;
        // The identifier follows the place in the file list, counting the files skipped for want
        // of a label. With three files and no label for the second, the entries are base + 1 and
        // base + 3, and RunScenario gets 0 and 2.
        menu->AppendBitmap(base + 1 + static_cast<int>(i), label, label + " (" + files[i] + ")",
                           advBitmap::Icon("16x16_tools.png"));
    }
    return menu;
}

bool myAuiFrameConcurrent::ShowScenarioMenu()
{
    // PopupMenu does not take the menu over and returns once it is dismissed, so the menu is freed
    // here.
    std::unique_ptr<wxMenu> menu(BuildScenarioMenu());
    if (!menu)
        return false;
    PopupMenu(menu.get());
    return true;
}

void myAuiFrameConcurrent::OnScenarioMenu(wxCommandEvent& event)
{
    const int base = GetIds().scenario;
    // Identifiers base + 1 to base + 100 give indexes 0 to 99; base itself is the "Scénario" tool
    // and goes on to the other handlers.
    if (event.GetId() > base && event.GetId() <= base + kScenarioBlock)
        RunScenario(event.GetId() - base - 1);
    else
        event.Skip();
}

bool myAuiFrameConcurrent::RunScenario(int index)
{
    if (!m_base || !GetPanelGrid())
        return false;
    // The folder is listed again, so the index relies on the order the menu was built with. The
    // confirmation shows the label read from the very file about to run.
    const std::vector<wxString> files = myConcurrentRules::ListScenarios(GetScenarioFolder());
    if (index < 0 || index >= static_cast<int>(files.size()))
        return false;
    const wxString label = GetScenarioMenuName(files[static_cast<size_t>(index)]);
    if (advPrompt::Box(wxString::FromUTF8("Lancement du scénario ") + label + " ?", wxString::FromUTF8("Scénario"),
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    bool done = false;
    {
        wxBusyCursor busy;
        luaApp host(this, -1, 10);
        if (host.DoFile(GetScenarioFolder() + "/" + files[static_cast<size_t>(index)], 33))
        {
            // The script's copy of the base: its handle owns it, and it goes
            // with the host at the end of the run.
            auto* copy = new myBase(*m_base);
            luaTools::PushSqlBaseEngine(host.GetState(), sqlBaseEngine::kOwnsBase, copy, copy->GetEngine());
            // The global is set after DoFile, so the script's top-level code runs without it and
            // main is the place to use it.
            lua_setglobal(host.GetState(), "base");
            luaTable arguments;
            arguments.SetInt("code_evenement", EventCode());
            done = luaAppConsole::CallFunctionArgs(host.GetState(), "main", arguments, false);
        }
    }
    // The script worked on its own copy of the base, so the window must read the competitors again
    // to show what it stored. This is done after a failure too, as a script may stop halfway.
    if (panelConcurrentGrid* page = GetPanelGrid())
        page->ReloadConcurrents();
    return done;
}
