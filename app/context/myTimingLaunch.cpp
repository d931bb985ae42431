/*
 * Chooses the timing window for the selected events and checks the database before it opens.
 * ReadRow copies a list row into a plain Row, Choose derives the window, its title and the checks
 * to make from such rows, and Prepare carries out those checks, then the updates and the run count
 * the window needs. Prepare relies on the flags set by Choose, so Choose must run first. A failed
 * check shows an error box and makes Prepare return false.
 */
#include "myTimingLaunch.h"

#include <wx/defs.h>

#include "advPrompt.h"
#include "advString.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace myTimingLaunch
{
const char* const kMakerSelection = "selection";
const char* const kMakerJumping = "saut";
const char* const kMakerParallel = "parallele";
const char* const kMakerDuel = "duel";
const char* const kMakerTiming = "chrono";
const char* const kMakerJudged = "slopestyle";

namespace
{
// A column absent from the list and a null cell both give the default, so callers need no test of
// their own.
int CellInt(const sqlTable& list, const char* column, int row, int def)
{
    const int index = list.GetIndexColumn(column);
    return index < 0 || list.IsCellNull(index, row) ? def : list.GetCellInt(index, row, def);
}

bool OneOf(const wxString& value, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (value == v)
            return true;
    return false;
}

void ErrorBox(const wxString& text)
{
    advPrompt::Box(text, "Erreur", wxOK | wxICON_ERROR | wxCENTRE);
}
} // namespace

Row ReadRow(const sqlTable& list, int row)
{
    Row out;
    // A row outside the list gives a Row with its initial values, not an error.
    if (row < 0 || row >= list.GetNbRows())
        return out;
    out.code = CellInt(list, "Evenement.Code", row, -1);
    out.race = CellInt(list, "Epreuve.Code_epreuve", row, -1);
    out.activity = list.GetCellByName("Evenement.Code_activite", row);
    out.entity = list.GetCellByName("Evenement.Code_entite", row);
    out.discipline = list.GetCellByName("Epreuve.Code_discipline", row);
    out.runs = CellInt(list, "Epreuve.Nombre_de_manche", row, 1);
    return out;
}

Choice Choose(const std::vector<Row>& rows)
{
    Choice choice;
    if (rows.empty())
        return choice;
    // The first row alone decides the window; the others only add to the races.
    const Row& first = rows.front();
    choice.code = first.code;
    choice.activity = first.activity;
    choice.entity = first.entity;
    choice.discipline = first.discipline;
    const wxString& a = first.activity;
    const wxString& d = first.discipline;
    // Adds one pair for each selected row, without merging duplicates. Rows (12, 1) and (12, 2)
    // stay as they are for a duel, but give (12, -1) twice when the whole event is meant.
    const auto table = [&](bool wholeEvent) {
        for (const Row& row : rows)
            choice.races.emplace_back(row.code, wholeEvent ? -1 : row.race);
    };

    // Returns before the check flags are set below, so this window asks for neither the bib nor
    // the ticket check.
    if (a == "CHA-CMB")
    {
        choice.window = Window::Selection;
        choice.maker = kMakerSelection;
        return choice;
    }
    choice.checkBibs = true;
    choice.checkTickets = first.entity == "KVB" || first.entity == "FIS";
    if (a == "SAUT" || (a == "CN" && d == "S"))
    {
        choice.window = Window::Jumping;
        choice.maker = kMakerJumping;
        choice.title = wxString::FromUTF8("Saut à Ski : Notations");
        choice.runs = first.runs;
        // A single-run "SAUT" event opens without the question; "CN" asks even with one run.
        choice.askJumpRun = first.runs > 1 || a == "CN";
    }
    else if (OneOf(d, {"P", "KOSYSTEM", "TE"}))
    {
        choice.window = Window::Parallel;
        choice.maker = kMakerParallel;
        choice.title = wxString::FromUTF8("Gestion Parallèle");
        table(true);
    }
    else if (d == "KO" || (d == "SX" && a != "QRX") || (d == "NSXP" && a == "QRX"))
    {
        choice.window = Window::Duel;
        choice.maker = kMakerDuel;
        choice.title = "Gestion Duel";
        choice.clearDistance = a == "QRX";
        table(false);
    }
    else if (!myBase::IsDisciplineNotation(a, d))
    {
        choice.window = Window::Timing;
        choice.maker = kMakerTiming;
        // The run count is not set here: Prepare reads it from the database for this window.
        choice.title = wxString::FromUTF8("Chronométrage");
    }
    else
    {
        // The judged formats' window is titled as its discipline family.
        choice.window = Window::Judged;
        choice.maker = kMakerJudged;
        choice.title = "Gestion Freestyle";
        table(false);
    }
    return choice;
}

int CountSansDossard(myBase& base, int event)
{
    sqlEngine* engine = base.GetEngine();
    // A null bib and one of zero or less both count as missing.
    return engine ? engine->SelectInt(wxString::Format("Select Count(*) Nb From Resultat Where Code_evenement = %d "
                                                       "And (Dossard is Null or Dossard <= 0 )",
                                                       event),
                                      0)
                  : 0;
}

int CountTicketsNonFixes(myBase& base, int event)
{
    sqlEngine* engine = base.GetEngine();
    // The doubled percent sign is for Format; the engine receives Like 'TMP%', which matches any
    // code starting with TMP.
    return engine ? engine->SelectInt(wxString::Format("Select Count(*) Nb From Resultat Where Code_evenement = %d "
                                                       "And Code_coureur Like 'TMP%%'",
                                                       event),
                                      0)
                  : 0;
}

bool Prepare(myBase& base, Choice& choice, advMessage* sink)
{
    if (choice.window == Window::None)
        return false;
    if (choice.checkBibs)
    {
        const wxString competition = wxString::FromUTF8("Compétition n°") + advString::FromInt(choice.code);
        int count = CountSansDossard(base, choice.code);
        if (count >= 1)
        {
            ErrorBox(competition + wxString::Format(" : Il y a %d Coureur(s) sans Dossard !", count));
            return false;
        }
        // Duplicates are looked for only once every competitor has a bib.
        count = base.CheckDossardDoublon(choice.code, sink);
        if (count >= 1)
        {
            ErrorBox(competition + wxString::Format(" : Il y a %d Dossard(s) en doublon !", count));
            return false;
        }
    }
    if (choice.checkTickets)
    {
        const int count = CountTicketsNonFixes(base, choice.code);
        if (count > 0)
        {
            ErrorBox(wxString::Format(wxString::FromUTF8("Présence de %d Ticket(s) Courses Non Fixés, (Code "
                                                         "TMPxxxxx), Chronométrage refusé !"),
                                      count));
            return false;
        }
    }
    sqlEngine* engine = base.GetEngine();
    // Comes after the checks, so a refused launch leaves the distances as they were. The update
    // covers every race of the event.
    if (choice.clearDistance && engine)
        engine->Query(wxString::Format("Update Epreuve Set Distance = '' Where Code_evenement = %d", choice.code));
    if (choice.window == Window::Timing)
    {
        const sqlTable* races = base.LoadEpreuve(choice.code, 0);
        int runs = 1;
        // With no race row, or a null count, the event is taken as having one run.
        if (races && races->GetNbRows() > 0)
            runs = CellInt(*races, "Nombre_de_manche", 0, 1);
        // These races need at least two runs: a stored 1 becomes 2 in the database and in the
        // choice, while a stored 3 is kept.
        if (OneOf(choice.discipline, {"VKOR", "VKARGENT"}) && runs < 2 && choice.entity == "QRX")
        {
            if (engine)
                engine->Query(
                    wxString::Format("Update Epreuve Set Nombre_de_manche = 2 Where Code_evenement = %d", choice.code));
            runs = 2;
        }
        // The choice is the caller's own object, so the window sees this count rather than the one
        // from the list.
        choice.runs = runs;
    }
    return true;
}
} // namespace myTimingLaunch
