// The passage grid's corrections, drawing and context-menu tools; the
// grid's construction and the queue flush are with the pane.
#include <algorithm>
#include <memory>
#include <vector>

#include <wx/menu.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advGridTableBase.h"
#include "advMenu.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTools.h"
#include "chronoAuiFrame.h"
#include "chronoCommandRules.h"
#include "chronoDialogDepartTheorique.h"
#include "chronoNotify.h"
#include "chronoPanelPassage.h"
#include "luaTable.h"
#include "sqlTable.h"

namespace
{
using N = chronoNotify;

// Loads the picture anew at each call; CancelPicture keeps its own because it is needed while
// cells are painted.
advBitmap GridPng(const char* name)
{
    return advBitmap(name, wxBITMAP_TYPE_PNG);
}

// The cancel picture of rejected rows, loaded once.
const wxBitmap& CancelPicture()
{
    // A local static is loaded at the first call rather than during program start, when the image
    // handlers may not be registered yet.
    static const advBitmap picture = GridPng("16x16_cancel.png");
    return picture;
}

// The column names every painted cell is compared with, made once.
struct CellColumnNames
{
    const wxString device = "Device";
    const wxString bib = "Dossard";
    const wxString oldBib = "Dossard_anc";
    const wxString state = "State";
};

const CellColumnNames& CellNames()
{
    static const CellColumnNames names;
    return names;
}
} // namespace

// These ids are reserved from wxWidgets at start-up, so their values are not compile-time
// constants: they cannot be case labels, and OnMenu compares them one after the other. Use them by
// name and never store the numbers.
const int chronoGridPassage::ID_SEARCH_BIB = wxWindow::NewControlId();
const int chronoGridPassage::ID_SEARCH_OLD_BIB = wxWindow::NewControlId();
const int chronoGridPassage::ID_RERUN = wxWindow::NewControlId();
const int chronoGridPassage::ID_RELOAD = wxWindow::NewControlId();
const int chronoGridPassage::ID_DUPLICATE_SIMPLE = wxWindow::NewControlId();
const int chronoGridPassage::ID_DUPLICATE_RACE = wxWindow::NewControlId();
const int chronoGridPassage::ID_DUPLICATE_MULTIPLE = wxWindow::NewControlId();
const int chronoGridPassage::ID_START_THEORY = wxWindow::NewControlId();
const int chronoGridPassage::ID_ERASE_PASSAGE = wxWindow::NewControlId();
const int chronoGridPassage::ID_IMPORT = wxWindow::NewControlId();

wxString chronoGridPassage::ColumnName(int col) const
{
    // GetColName is called on a non-const grid; the cast lets the const checks below ask for a
    // name.
    return const_cast<chronoGridPassage*>(this)->GetColName(col);
}

// =================================================================== edits

bool chronoGridPassage::CanEditCell(int row, int col) const
{
    // The bounds are checked before any cell is read. The decision itself rests on the column name
    // together with the row's State and Device.
    sqlTable* table = GetTable();
    if (!table || row < 0 || col < 0 || row >= table->GetNbRows())
        return false;
    return chronoCommandRules::IsEditableCell(ColumnName(col), table->GetCellByName("State", row),
                                              table->GetCellByName("Device", row));
}

bool chronoGridPassage::BeginCellEdit(int row, int col)
{
    if (!CanEditCell(row, col))
        return false;
    // The time is remembered as a number before the editor can change it. ApplyCellEdit later
    // hands it to EditTime beside the previous text, so this must run before each edit of a time;
    // -1 is the fallback value.
    m_editTime = GetTable()->GetCellIntByName("Heure", row, -1);
    return true;
}

void chronoGridPassage::OnEditorShown(wxGridEvent& event)
{
    if (!BeginCellEdit(event.GetRow(), event.GetCol()))
    {
        // The veto keeps the editor from opening on a cell that may not be edited.
        event.Veto();
        return;
    }
    event.Skip();
}

bool chronoGridPassage::AcceptCellText(int row, int col, const wxString& typed) const
{
    // Only times have a format to check here; other columns pass and are judged in ApplyCellEdit.
    // The parsed value is dropped, since just the success of the parse counts.
    if (ColumnName(col) != "Heure")
        return true;
    int32_t time = -1;
    (void)row;
    return chronoCommandRules::ParsePassageTime(typed, time);
}

bool chronoGridPassage::ApplyCellEdit(int row, int col, const wxString& previous, const wxString& typed)
{
    sqlTable* table = GetTable();
    if (!m_owner || !table || row < 0 || col < 0 || row >= table->GetNbRows())
        return false;
    // The row number in the event belongs to the table the grid shows, while the owner edits by
    // index in its passage table. The row object is therefore looked up there: row 3 on screen may
    // be row 8 in that table. A row not found there is refused.
    sqlTable* rows = m_owner->GetTablePassage();
    const int at = rows ? rows->GetRowIndex(table->GetRow(row)) : -1;
    if (at < 0)
        return false;
    const wxString column = ColumnName(col);
    // Blanks around a typed bib are removed first, so " 12 " is handed over as "12". The time text
    // goes on as typed.
    if (column == "Dossard")
        return m_owner->EditBib(at, wxString(typed).Strip(wxString::both), previous);
    if (column == "Heure")
        return m_owner->EditTime(at, typed, previous, m_editTime);
    // Other columns have no edit rule; false makes OnCellChanged veto the change.
    return false;
}

void chronoGridPassage::OnCellChanging(wxGridEvent& event)
{
    // The typed text, before the table reads it in its own format: a time
    // that does not read is refused here and never reaches the table.
    m_typed = event.GetString();
    // m_typed must be set even when the text is accepted, because OnCellChanged takes the new text
    // from it.
    if (!AcceptCellText(event.GetRow(), event.GetCol(), m_typed))
    {
        event.Veto();
        return;
    }
    event.Skip();
}

void chronoGridPassage::OnCellChanged(wxGridEvent& event)
{
    // A change raised while one is handled (the grid putting a text back) is
    // neither applied nor refused.
    if (m_changing > 0)
        return;
    // Counted up around the edit alone, so that a nested change event raised by it returns at the
    // test above.
    ++m_changing;
    // Once a cell has changed, the wxGrid event carries the old value as its string. The event
    // thus supplies `previous` and m_typed the new text.
    const bool applied = ApplyCellEdit(event.GetRow(), event.GetCol(), event.GetString(), m_typed);
    --m_changing;
    if (!applied)
        event.Veto();
}

// =================================================================== drawing

void chronoGridPassage::OnCellContext(wxGridEvent& event)
{
    // The event carries the drawing context itself, and what is set through this pointer alters
    // how the cell is painted. An event without one, or for a row outside the table, passes on
    // untouched.
    auto* context = dynamic_cast<advGridCellContext*>(event.GetClientObject());
    sqlTable* table = GetTable();
    const int row = event.GetRow();
    if (!context || !table || row < 0 || row >= table->GetNbRows())
    {
        event.Skip();
        return;
    }
    const CellColumnNames& names = CellNames();
    const wxString column = ColumnName(event.GetCol());
    // Any text in State marks the row as rejected; the text's meaning plays no part in the
    // drawing.
    const bool rejected = !table->GetCellByName(names.state, row).empty();
    if (column == names.device)
    {
        context->alignHorz = wxALIGN_CENTRE_HORIZONTAL;
        context->alignVert = wxALIGN_CENTRE_VERTICAL;
    }
    else if (column == names.bib || column == names.oldBib)
    {
        context->alignHorz = wxALIGN_CENTRE_HORIZONTAL;
        context->alignVert = wxALIGN_CENTRE_VERTICAL;
        // BoldOf hands back its kept font while the cell font stays the same, so painting many bib
        // cells does not build a bold font for each.
        context->font = BoldOf(context->font);
    }
    else if (column == names.state && rejected)
    {
        // The State text is replaced by the picture, not shown beside it.
        context->text.clear();
        context->bitmaps.Clear();
        context->bitmaps.Add(CancelPicture());
    }
    // Outside the column chain, so the colours cover every column of the row. Rejection is tested
    // first: a row that is both rejected and in state 5 is grey, not black and yellow.
    if (rejected)
    {
        context->bkColorStart = context->bkColorEnd = wxColour(128, 128, 128);
        context->textColor = wxColour(230, 230, 230);
    }
    else if (table->GetRowState(row) == 5)
    {
        context->bkColorStart = context->bkColorEnd = *wxBLACK;
        context->textColor = *wxYELLOW;
    }
    // Skipped after the context is filled, so later handlers still see the event with these
    // settings in place.
    event.Skip();
}

// =================================================================== menu

wxMenu* chronoGridPassage::BuildContextMenu()
{
    // The caller owns the returned menu and must delete it; OnContextMenu does so through a
    // unique_ptr.
    auto* menu = new advMenu();
    // Entries that work on one row are greyed without a current row. The tools test the row again
    // themselves, as they can also be called without this menu.
    const bool current = GetCurrentRow() >= 0;
    const auto item = [menu](int id, const wchar_t* label, const wchar_t* help, const char* picture, bool enabled) {
        menu->AppendBitmap(id, label, help, GridPng(picture))->Enable(enabled);
    };
    item(ID_SEARCH_BIB, L"Recherche Dossard", L"Recherche Dossard", "16x16_find.png", true);
    item(ID_SEARCH_OLD_BIB, L"Recherche Dossard Ancien", L"Recherche Dossard Ancien", "16x16_find.png", true);
    menu->AppendSeparator();
    item(ID_RERUN, L"Re-Run Dossard", L"Re-Run Dossard", "16x16_restart.png", current);
    menu->AppendSeparator();
    item(ID_RELOAD, L"Rechargement", L"Rechargement", "16x16_refresh.png", true);
    menu->AppendSeparator();
    item(ID_DUPLICATE_SIMPLE, L"Duplication Simple", L"Duplication Simple de la ligne électionnée", "16x16_copy.png",
         current);
    item(ID_DUPLICATE_RACE, L"Duplication Multiple par Epreuve",
         L"Duplication Multiple par Epreuve (Départ en Masse - Epreuve)", "16x16_copy.png", current);
    item(ID_DUPLICATE_MULTIPLE, L"Duplication Multiple", L"Duplication Multiple", "16x16_copy.png", current);
    // The entry exists only at the start passage; GenerateStarts checks the same condition.
    if (m_owner && m_owner->GetPassage() == N::PASSAGE_START)
        item(ID_START_THEORY, L"Génération Théorique des Départs", L"Génération Théorique des Départs", "16x16_add.png",
             true);
    menu->AppendSeparator();
    item(ID_ERASE_PASSAGE, L"Effacement du Point de Passage", L"Effacement du Point de Passage", "16x16_delete.png",
         true);
    item(ID_IMPORT, L"Importation Point de Passage", L"Importation du Point de Passage", "16x16_import.png", true);
    menu->AppendSeparator();
    AppendContextMenu(menu);
    return menu;
}

void chronoGridPassage::OnContextMenu(wxGridEvent&)
{
    // The menu has to live until Popup returns, and goes at the end of this function.
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    advMenu::Popup(*this, *menu, advMenu::MouseIn(*this));
}

void chronoGridPassage::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_SEARCH_BIB)
        SearchBib();
    else if (id == ID_SEARCH_OLD_BIB)
        SearchOldBib();
    else if (id == ID_RERUN)
        ReRun();
    else if (id == ID_RELOAD)
        Reload();
    else if (id == ID_DUPLICATE_SIMPLE)
        DuplicateSimple();
    else if (id == ID_DUPLICATE_RACE)
        DuplicateByRace();
    else if (id == ID_DUPLICATE_MULTIPLE)
        DuplicateMultiple();
    else if (id == ID_ERASE_PASSAGE)
        ErasePassage();
    else if (id == ID_IMPORT)
        Import();
    else if (id == ID_START_THEORY)
        GenerateStarts();
}

// =================================================================== tools

void chronoGridPassage::Search(const wxString& column, const wxString& message, const wxString& caption,
                               const wxString& what, bool atMouse)
{
    // Asks for a bib and puts the cursor on the first row, in table order, whose `column` holds
    // exactly that text. The comparison is between strings, so "7" does not find "07". A cancelled
    // or empty answer ends the search without a message.
    wxString bib;
    bool answered = false;
    if (atMouse)
    {
        // The question opens with its corner at the mouse, by the grid the
        // timekeeper is working in.
        advEntryPlace place;
        place.centre = false;
        answered = advPrompt::Get().TextEntryAt(this, message, caption, bib, place);
    }
    else
        answered = advPrompt::Get().TextEntry(this, message, caption, bib);
    if (!answered)
        return;
    sqlTable* table = GetTable();
    if (bib.empty() || !table)
        return;
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        if (table->GetCellByName(column, row) != bib)
            continue;
        const int col = GetColIndex(column);
        // The value can be in the table while the grid has no such column; the search then ends
        // without moving the cursor and without the message for a missing bib.
        if (col >= 0)
        {
            SetGridCursor(row, col);
            MakeCellVisible(row, col);
        }
        return;
    }
    advPrompt::Box(what + bib + wxString::FromUTF8(" non présent "), "Information", wxOK);
}

void chronoGridPassage::SearchBib()
{
    Search("Dossard", "Dossard", "Recherche Dossard", "Dossard ", true);
}

void chronoGridPassage::SearchOldBib()
{
    Search("Dossard_anc", "Dossard Ancien", "Recherche Dossard Ancien", "Dossard Ancien ", false);
}

void chronoGridPassage::ReRun()
{
    sqlTable* table = GetTable();
    const int row = GetCurrentRow();
    chronoAuiFrame* frame = m_owner ? chronoAuiFrame::GetChronoFrame(m_owner) : nullptr;
    if (!table || row < 0 || row >= table->GetNbRows())
        return;
    // Copied as text before the question is asked, so the bib confirmed is the bib run again even
    // if the rows move while the box is open.
    const wxString bib = table->GetCellByName("Dossard", row);
    if (bib.empty())
    {
        advPrompt::Box(wxString::FromUTF8("Aucun Dossard associé à cette ligne ..."), "Erreur", wxOK | wxICON_ERROR);
        return;
    }
    if (advPrompt::Box("Confirmation Re-Run Dossard " + bib + " ?", "Information", wxYES_NO | wxICON_WARNING) != wxYES)
        return;
    if (frame)
        frame->ReRunBib(bib);
}

void chronoGridPassage::Reload()
{
    if (m_owner)
        m_owner->LoadPassages();
}

void chronoGridPassage::DuplicateSimple()
{
    sqlTable* table = GetTable();
    const int row = GetCurrentRow();
    // The empty text means that no bib is given for the copy.
    if (m_owner && table && row >= 0 && row < table->GetNbRows())
        m_owner->DuplicatePassage(table->GetRow(row), wxString());
}

void chronoGridPassage::DuplicateByRace()
{
    sqlTable* table = GetTable();
    const int row = GetCurrentRow();
    if (!m_owner || !table || row < 0 || row >= table->GetNbRows())
        return;
    // Kept as a row pointer, not an index: added copies can be sorted in among the rows and shift
    // the numbers.
    sqlRow* source = table->GetRow(row);
    // Proposes race 1 and accepts 1 to 99. The lower bound also matters below, where 0 stands for
    // a ranking row without a race.
    long race = 1;
    if (!advPrompt::Get().NumberEntry(this, wxString::FromUTF8("Numéro de l'Epreuve"),
                                      wxString::FromUTF8("Saisir le Numéro de l'Epreuve"), race, 1, 99) ||
        race < 1)
        return;
    luaTable request, reply;
    // The competitors come from the ranking in the reply, not from the rows in this grid. A failed
    // request or a reply without that table copies nothing.
    if (!m_owner->Request(N::RANKING_LOAD, request, reply))
        return;
    sqlTable* answered = reply.GetSqlTable("ranking");
    if (!answered)
        return;
    // Bib order, as numbers where they are.
    std::vector<std::pair<wxString, long>> bibs;
    for (int r = 0; r < answered->GetNbRows(); ++r)
    {
        // A missing race code reads as 0 and cannot match, since `race` is at least 1.
        if (answered->GetCellIntByName("Code_epreuve", r, 0) != race)
            continue;
        const wxString bib = answered->GetCellByName("Dossard", r);
        // A bib that is not a whole number counts as 0 and is kept with its text.
        long number = 0;
        if (!bib.empty())
            bibs.emplace_back(bib, bib.ToLong(&number) ? number : 0);
    }
    // Equal numbers are ordered by text. "10", "9" and "A" have the keys 10, 9 and 0 and come out
    // as "A", "9", "10"; sorting by text alone would put "10" before "9".
    std::stable_sort(bibs.begin(), bibs.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    // One copy of the selected row for each bib found, added in the sorted order.
    for (const auto& bib : bibs)
        m_owner->DuplicatePassage(source, bib.first);
}

void chronoGridPassage::DuplicateMultiple()
{
    sqlTable* table = GetTable();
    const int row = GetCurrentRow();
    if (!m_owner || !table || row < 0 || row >= table->GetNbRows())
        return;
    sqlRow* source = table->GetRow(row);
    const int n =
        chronoCommandRules::DuplicationCount(advPrompt::GetText(this, "Nombre de Duplication", "Duplication", "1"));
    // A count below 1 ends here, before anything is requested.
    if (n < 1)
        return;
    // More copies than competitors is most likely a typo: asked first.
    luaTable request, reply;
    // The question is a precaution, not a condition: if the request fails or brings no ranking,
    // the copies are made without it. With 40 ranking rows, 41 copies are asked about and 40 are
    // not.
    if (m_owner->Request(N::RANKING_LOAD, request, reply))
        if (sqlTable* ranking = reply.GetSqlTable("ranking"); ranking && n > ranking->GetNbRows())
            if (advPrompt::Box(wxString::Format(wxString::FromUTF8("Confirmation de la duplication de %d lignes ?"), n),
                               "Confirmation", wxYES_NO | wxICON_WARNING) != wxYES)
                return;
    int number = 0;
    // Read before the loop, because `row` is an index and may point at another row once copies
    // have been added.
    const bool numbered = chronoPassageRules::BibNumber(table->GetCellByName("Dossard", row), number);
    for (int i = 0; i < n; ++i)
    {
        wxString bib;
        // The bib mode is read again for each copy. Automatic mode takes the owner's current bib
        // text each time, and multi mode takes a bib from the owner for each copy. Otherwise the
        // bibs count up from the source: bib 12 with three copies gives 12, 13 and 14, and a
        // source without a numeric bib gives copies without one.
        switch (m_owner->GetBibMode())
        {
        case chronoPassageRules::BIB_AUTOMATIC: bib = m_owner->GetBibText(); break;
        case chronoPassageRules::BIB_MULTI: bib = m_owner->TakeMultiBib(); break;
        default:
            if (numbered)
                bib = advString::FromInt(number + i);
            break;
        }
        m_owner->DuplicatePassage(source, bib);
    }
}

void chronoGridPassage::GenerateStarts()
{
    sqlTable* table = GetTable();
    if (!m_owner || !table || m_owner->GetPassage() != N::PASSAGE_START || table->GetNbRows() == 0)
        return;
    // The reference proposed: the current row, else the newest one.
    int current = GetCurrentRow();
    // The newest row is first in descending order and last otherwise: with 20 rows, index 0 or 19.
    if (current < 0 || current >= table->GetNbRows())
        current = m_owner->IsOrderDesc() ? 0 : table->GetNbRows() - 1;
    int sequence = 0;
    int bibMin = 0;
    int bibMax = 0;
    {
        // The dialog only proposes this row's sequence number. The block destroys it before a
        // later message box opens, so its answers are copied out first.
        chronoDialogDepartTheorique dialog(advContext().SetParent(this), table->GetCellIntByName("Seq", current, 0));
        if (dialog.ShowModal() != chronoDialogDepartTheorique::ID_VALIDATE)
            return;
        sequence = dialog.GetSequenceRef();
        bibMin = dialog.GetBibMin();
        bibMax = dialog.GetBibMax();
    }
    sqlTable* rows = m_owner->GetTablePassage();
    // The sequence may have been changed in the dialog, so the reference is looked up anew, in the
    // owner's table and not the grid's. It must exist, not be rejected and have a time of 0 or
    // more.
    const int reference = m_owner->FindRowBySeq(sequence);
    if (!rows || reference < 0 || !rows->GetCellByName("State", reference).empty() ||
        rows->GetCellIntByName("Heure", reference, -1) < 0)
    {
        advPrompt::Box(
            wxString::Format(wxString::FromUTF8("Séquence %d non présente ou sans heure de départ"), sequence),
            "Information", wxOK | wxICON_WARNING);
        return;
    }
    wxString error;
    // On failure `error` holds the text to show.
    if (!chronoCommandRules::CheckStartRange(bibMin, bibMax, error))
    {
        advPrompt::Box(error, "Information", wxOK | wxICON_WARNING);
        return;
    }
    // The bibs still expected at the start, taken before any copy changes the list.
    const std::vector<wxString> bibs = chronoCommandRules::StartRangeBibs(
        bibMin, bibMax, [this](const wxString& bib) { return m_owner->IsBibListed(bib); });
    // Taken as a pointer before the loop, since each copy can change the row indices, `reference`
    // included.
    sqlRow* source = rows->GetRow(reference);
    for (const wxString& bib : bibs)
        m_owner->DuplicatePassage(source, bib);
}

void chronoGridPassage::ErasePassage()
{
    if (!m_owner)
        return;
    const int passage = m_owner->GetPassage();
    if (advPrompt::Box(
            wxString::Format(wxString::FromUTF8("Confirmation de la suppression des heures de ce passage ? (%d)"),
                             passage),
            "Information", wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    // Nothing is removed from the grid here: the confirmed erase is written into a record and
    // sent, and the shown rows stay as they are until something else updates them.
    chronoPassageErase erase;
    erase.passage = passage;
    luaTable record;
    erase.Write(record);
    m_owner->Send(N::PASSAGE_ERASE, record);
}

void chronoGridPassage::Import()
{
    if (m_owner)
        m_owner->ImportPassages();
}
