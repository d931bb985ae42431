// The table accessors: each fills the base's in-memory table of its name
// with the rows of one select, so that every window bound to the table sees
// the new rows, and returns it. The choice tables of the set-up windows
// live in memory only.
#include <cmath>
#include <cstdlib>

#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The resources the choice tables read, below the program's data folder
// (the working directory).
const char* const kResources = "./res/res.xml";

// The keys of an activity, entity and season, as every reference table has
// them.
myBaseWhere Keys(const wxString& activity, const wxString& entity, const wxString& season)
{
    // Returned by value, so a caller can go on chaining its own conditions on it, as LoadCategorie
    // does with Code_grille.
    myBaseWhere where;
    where.Text("Code_activite", activity).Text("Code_entite", entity).Text("Code_saison", season);
    return where;
}

// The origin filter: the rows of the federations, of FIS, of the
// ski-school network, of the placeholder origin and of the given origin.
myBaseWhere& Origin(myBaseWhere& where, const wxString& origin)
{
    // An empty origin adds no condition at all, so rows of every origin come back; it does not
    // mean the four fixed codes alone. LoadOfOrigin relies on this when it is given a race record.
    if (!origin.empty())
        where.Add("Code_origine In ('KVB','FIS','QRX','xxx'," + sqlChar::Quote(origin) + ")");
    return where;
}

// One list of the duel selections: one value, a range of two, a set of more.
void Selection(myBaseWhere& where, const char* column, const std::vector<int>& values)
{
    // The number of values decides their meaning, so callers can't pass two separate values as a
    // set: {3, 8} becomes >= 3 and <= 8 and takes in 4 to 7 as well, while {1, 4, 6} becomes In
    // with just these three. The two bounds must come in ascending order, as {8, 3} matches
    // nothing. An empty list adds no condition and so leaves the column free.
    if (values.size() == 1)
        where.Int(column, values[0]);
    else if (values.size() == 2)
        where.Add(wxString::Format("%s >= %d", column, values[0]))
            .Add(wxString::Format("%s <= %d", column, values[1]));
    else if (values.size() > 2)
        where.Add(wxString(column) + " In (" + myBaseIntList(values) + ")");
}

// A code of a race record.
wxString Race(const sqlRecord& race, const char* column)
{
    return race.GetStringByName(column);
}

// A value rounded to a whole number, halves up.
double RoundWhole(double value)
{
    // 17.5 gives floor(18.0) = 18, and 17.4 gives floor(17.9) = 17. For negative values a half
    // also goes up, -2.5 to -2, where std::round would give -3.
    return std::floor(value + 0.5);
}

// LoadRows for the reads made on every impulse: through a statement the
// engine keeps prepared, written with "?" for its values, which are bound.
// An engine that reads through the table's record gets back what the
// record held.
sqlTable* LoadRowsBound(sqlEngine* engine, sqlTable* table, const wxString& sql, const sqlData* const* values,
                        size_t count)
{
    // Tested here so that the callers can hand over the result of a table lookup unchecked.
    if (!table || !engine)
        return nullptr;
    if (engine->CanReadKept())
    {
        // The values are handed over in the order of the "?" in the text, and count must match the
        // number of those marks.
        engine->SelectIntoTableBound(table, sql, values, count, true);
        return table;
    }
    // The other engines get the same statement with the values written in as literals. The record
    // is copied before the read and written back after it, because the read goes through it; the
    // copy has to be a full sqlRecord, as a reference would change along with the rows.
    sqlRecord* record = table->GetRecord();
    const sqlRecord kept(*record);
    engine->SelectIntoTable(table, sqlEngine::WithLiterals(sql, values, count), true, -1);
    kept.CopyTo(*record);
    return table;
}
} // namespace

// ---------------------------------------------------------------- the common load

sqlTable* myBase::LoadRows(sqlTable* table, const wxString& sql, bool firstToRecord)
{
    // Every loader built on this one passes its table without a test of its own or after one, so a
    // table missing from the base, or a base without an engine, ends here as a null result and no
    // statement is run.
    if (!table || !m_engine)
        return nullptr;
    sqlRecord* record = table->GetRecord();
    // The engine reads through the record: what it held is put back unless
    // row 0 takes its place.
    const sqlRecord kept(*record);
    // An empty statement stands for the whole table: TableLoad then does the reading, as for
    // Comite, Nation and Qrx.
    const int count = sql.empty() ? m_engine->TableLoad(table) : m_engine->SelectIntoTable(table, sql, true, -1);
    // Row 0 is copied only when the engine reported rows and the table holds some. A select that
    // finds nothing therefore leaves the record with its former content, even when the first row
    // was asked for; a caller must look at the row count, not at the record, to know whether
    // something was found.
    if (firstToRecord && count > 0 && table->GetNbRows() > 0)
        table->CopyRowToRecord(0);
    else
        kept.CopyTo(*record);
    return table;
}

sqlTable* myBase::LoadRows(const wxString& name, const wxString& sql, bool firstToRecord)
{
    // An unknown name gives a null table, which the other overload turns into a null result.
    return LoadRows(GetTable(name), sql, firstToRecord);
}

// ---------------------------------------------------------------- event, races, officials

sqlTable* myBase::LoadEvenement(int event)
{
    // The event's own table has its key in Code; the tables that hang on an event carry it as
    // Code_evenement.
    return LoadRows("Evenement", "Select * From Evenement" + myBaseWhere().Int("Code", event).Str(), true);
}

sqlTable* myBase::LoadEpreuve(int event, int race)
{
    // When several races are loaded, the order decides which one the record ends up with: row 0,
    // the race with the lowest Code_epreuve. Code that reads the current race from the record
    // depends on this order.
    return LoadRows("Epreuve",
                    "Select * From Epreuve" +
                        myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str() +
                        " Order By Code_epreuve",
                    true);
}

sqlTable* myBase::LoadEpreuveAlpine(int event, int race)
{
    return LoadRows("Epreuve_Alpine",
                    "Select * From Epreuve_Alpine" +
                        myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str() +
                        " Order By Code_epreuve",
                    true);
}

sqlTable* myBase::LoadEpreuveAlpineManche(int event, int race, int run)
{
    // Sorted by race first and by run second, so the record receives the first run of the first
    // race found.
    return LoadRows("Epreuve_Alpine_Manche",
                    "Select * From Epreuve_Alpine_Manche" +
                        myBaseWhere()
                            .Int("Code_evenement", event)
                            .IntAbove0("Code_epreuve", race)
                            .IntAbove0("Code_manche", run)
                            .Str() +
                        " Order By Code_epreuve, Code_manche",
                    true);
}

sqlTable* myBase::LoadEpreuveAlpineMancheOuvreur(int event, int race, int run, sqlTable* target)
{
    // A target given by the caller takes the rows in place of the base's own table, so windows
    // bound to the base's table don't see this read. The target needs the columns of
    // Epreuve_Alpine_Manche_Ouvreur, since the select names that table in either case.
    return LoadRows(target ? target : GetTable("Epreuve_Alpine_Manche_Ouvreur"),
                    "Select * From Epreuve_Alpine_Manche_Ouvreur" +
                        myBaseWhere()
                            .Int("Code_evenement", event)
                            .IntAbove0("Code_epreuve", race)
                            .IntAbove0("Code_manche", run)
                            .Str() +
                        " Order By Code_epreuve, Code_manche, Code",
                    true);
}

sqlTable* myBase::LoadEpreuveNordique(int event, int race)
{
    return LoadRows("Epreuve_Nordique",
                    "Select * From Epreuve_Nordique" +
                        myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str() +
                        " Order By Code_epreuve",
                    true);
}

sqlTable* myBase::LoadEpreuveTransfert(int event)
{
    return LoadRows("Epreuve_Transfert",
                    "Select * From Epreuve_Transfert" + myBaseWhere().Int("Code_evenement", event).Str() +
                        " Order By Code_epreuve",
                    true);
}

sqlTable* myBase::LoadGestionEpreuve(int event)
{
    return LoadRows("Gestion_Epreuve",
                    "Select * From Gestion_Epreuve" + myBaseWhere().Int("Code_evenement", event).Str() +
                        " Order By Code_epreuve",
                    true);
}

sqlTable* myBase::LoadEpreuveEvenementChallenge(int event)
{
    return LoadRows("EpreuveEvenement_Challenge", "Select * From EpreuveEvenement_Challenge" +
                                                      myBaseWhere().Int("Code_evenement", event).Str() +
                                                      " Order By Code_epreuve");
}

sqlTable* myBase::LoadEpreuveIntervenantFonction(int event, int race)
{
    return LoadRows("Epreuve_Intervenant_Fonction",
                    "Select * From Epreuve_Intervenant_Fonction" +
                        myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str());
}

sqlTable* myBase::LoadEvenementChallenge(int event)
{
    return LoadRows("Evenement_Challenge",
                    "Select * From Evenement_Challenge" + myBaseWhere().Int("Code_evenement", event).Str());
}

sqlTable* myBase::LoadEvenementMatrice(int event)
{
    return LoadRows("Evenement_Matrice",
                    "Select * From Evenement_Matrice" + myBaseWhere().Int("Code_evenement", event).Str());
}

sqlTable* myBase::LoadEvenementParametre(int event, int race)
{
    // The parameters are sorted by their Ordre column across all the races loaded, not race by
    // race.
    return LoadRows("Evenement_Parametre",
                    "Select * From Evenement_Parametre" +
                        myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str() +
                        " Order By Ordre");
}

namespace
{
// The rows of `table` (as a) named by the event's official functions (b),
// joined on `on`; a negative race means every race.
wxString OfficialsJoin(const char* table, const char* on, int event, int race)
{
    // The join condition comes in as text and has to use the aliases a and b set in the From
    // below. The select yields one row of a for each matching row of b: a function held by three
    // officials in the event comes back three times.
    myBaseWhere where;
    where.Add(on).Int("b.Code_evenement", event);
    // 0 passes this test and is looked for as a race code of its own; only a value such as -1
    // leaves the condition out. The loaders built on IntAbove0 draw that line elsewhere, so a race
    // argument can't be moved from one kind to the other without thought.
    if (race >= 0)
        where.Int("b.Code_epreuve", race);
    return wxString("Select a.* From ") + table + " a, Epreuve_Intervenant_Fonction b" + where.Str();
}
} // namespace

sqlTable* myBase::LoadFonction(int event, int race)
{
    return LoadRows("Fonction", OfficialsJoin("Fonction", "a.Code = b.Code_fonction", event, race));
}

sqlTable* myBase::LoadIntervenant(int event, int race)
{
    return LoadRows("Intervenant", OfficialsJoin("Intervenant", "a.Code = b.Code_intervenant", event, race));
}

sqlTable* myBase::LoadIntervenantAdresse(int event, int race)
{
    // The address table refers to the person by Code_intervenant, so the join is made on that
    // column and not on Code as in LoadIntervenant.
    return LoadRows("Intervenant_Adresse",
                    OfficialsJoin("Intervenant_Adresse", "a.Code_intervenant = b.Code_intervenant", event, race));
}

sqlTable* myBase::LoadTableEpreuve(const wxString& name, int event, int race)
{
    // The name chooses one of the base's own tables: nothing else reaches
    // the statement.
    sqlTable* table = GetTable(name);
    // A name the base doesn't know ends here, before any statement is put together. This is a
    // quiet null result, where LoadTableEpreuveManche passes the same case through Assert.
    if (!table)
        return nullptr;
    // The statement takes the name from the table found, not from the argument.
    return LoadRows(table, "Select * From " + table->GetName() +
                               myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str());
}

sqlTable* myBase::LoadTableEpreuveManche(const wxString& name, int event, int race)
{
    sqlTable* table = GetTable(name);
    // Assert hands back its condition, so the method can still leave with null when the table is
    // missing.
    if (!advTools::Assert(table != nullptr))
        return nullptr;
    wxString order;
    // The tables reached by name don't all have the same columns, and ordering by one that is
    // absent would make the select fail. Code_manche is preferred, Ordre comes next, and a table
    // with neither is read in the order the database gives.
    if (table->GetIndexColumn("Code_manche") >= 0)
        order = " Order By Code_manche";
    else if (table->GetIndexColumn("Ordre") >= 0)
        order = " Order By Ordre";
    return LoadRows(table, "Select * From " + table->GetName() +
                               myBaseWhere().Int("Code_evenement", event).IntAbove0("Code_epreuve", race).Str() +
                               order);
}

// ---------------------------------------------------------------- results

sqlTable* myBase::LoadResultatInto(sqlTable* target, int event, const wxString& extra)
{
    // The caller owns the choice of target here; LoadResultat below passes the base's own table.
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    wxString sql = "Select * From Resultat" + myBaseWhere().Int("Code_evenement", event).Str();
    // The extra text is placed as it stands behind the Where, so it has to continue the statement,
    // for example with "And ..." or "Order By ...". The blank between the two is added here.
    if (!extra.empty())
        sql += " " + extra;
    // The record is not moved to row 0: what it held before the read is put back, so reloading the
    // results doesn't change the current competitor.
    return LoadRows(target, sql, false);
}

sqlTable* myBase::LoadResultat(int event, const wxString& extra)
{
    sqlTable* table = GetTable("Resultat");
    // The table is tested before the call, so a base without it gives null without reaching the
    // Assert of LoadResultatInto. The other pairs of result loaders below are built the same way.
    return table ? LoadResultatInto(table, event, extra) : nullptr;
}

sqlTable* myBase::LoadResultatAdresseInto(sqlTable* target, int event, const wxString& competitor)
{
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    // Unlike the other result loaders with a target, this one asks for row 0 in the record, so
    // after reading one competitor the address can be taken straight from it.
    return LoadRows(target,
                    "Select * From Resultat_Adresse" +
                        myBaseWhere().Int("Code_evenement", event).TextNotEmpty("Code_coureur", competitor).Str(),
                    true);
}

sqlTable* myBase::LoadResultatAdresse(int event, const wxString& competitor)
{
    sqlTable* table = GetTable("Resultat_Adresse");
    return table ? LoadResultatAdresseInto(table, event, competitor) : nullptr;
}

sqlTable* myBase::LoadResultatMancheInto(sqlTable* target, int event, int run, const wxString& competitor)
{
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    return LoadRows(target, "Select * From Resultat_Manche" + myBaseWhere()
                                                                  .Int("Code_evenement", event)
                                                                  .IntAbove0("Code_manche", run)
                                                                  .TextNotEmpty("Code_coureur", competitor)
                                                                  .Str(),
                    false);
}

sqlTable* myBase::LoadResultatManche(int event, int run, const wxString& competitor)
{
    sqlTable* table = GetTable("Resultat_Manche");
    return table ? LoadResultatMancheInto(table, event, run, competitor) : nullptr;
}

sqlTable* myBase::LoadResultatInterInto(sqlTable* target, int event, int run, int inter, const wxString& competitor)
{
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    return LoadRows(target, "Select * From Resultat_Inter" + myBaseWhere()
                                                                 .Int("Code_evenement", event)
                                                                 .IntAbove0("Code_manche", run)
                                                                 .IntAbove0("Code_inter", inter)
                                                                 .TextNotEmpty("Code_coureur", competitor)
                                                                 .Str(),
                    false);
}

sqlTable* myBase::LoadResultatInter(int event, int run, int inter, const wxString& competitor)
{
    sqlTable* table = GetTable("Resultat_Inter");
    return table ? LoadResultatInterInto(table, event, run, inter, competitor) : nullptr;
}

sqlTable* myBase::LoadResultatSautInto(sqlTable* target, int event, int run, const wxString& competitor)
{
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    return LoadRows(target, "Select * From Resultat_Saut" + myBaseWhere()
                                                                .Int("Code_evenement", event)
                                                                .IntAbove0("Code_manche", run)
                                                                .TextNotEmpty("Code_coureur", competitor)
                                                                .Str(),
                    false);
}

sqlTable* myBase::LoadResultatSaut(int event, int run, const wxString& competitor)
{
    sqlTable* table = GetTable("Resultat_Saut");
    return table ? LoadResultatSautInto(table, event, run, competitor) : nullptr;
}

sqlTable* myBase::LoadResultatChronoInto(sqlTable* target, int event, int run, const wxString& bib)
{
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    // Read at every impulse: the texts (the run given or every run, one bib
    // or every bib) are made once.
    static const wxString texts[2][2] = {
        {L"Select * From Resultat_Chrono Where Code_evenement = ? And Dossard Is Not Null And Dossard <> '' "
         L"Order By Seq",
         L"Select * From Resultat_Chrono Where Code_evenement = ? And Dossard Is Not Null And Dossard = ? "
         L"Order By Seq"},
        {L"Select * From Resultat_Chrono Where Code_evenement = ? And Code_manche = ? And Dossard Is Not Null And "
         L"Dossard <> '' Order By Seq",
         L"Select * From Resultat_Chrono Where Code_evenement = ? And Code_manche = ? And Dossard Is Not Null And "
         L"Dossard = ? Order By Seq"}};
    // The values stay in named locals because the array below only keeps their addresses: they
    // have to live until the read has returned.
    const sqlLong eventValue(event);
    const sqlLong runValue(run);
    const sqlChar bibValue(sqlTypeText, bib);
    // The array is filled in the order of the "?" marks, event, run, bib, and without gaps. For
    // run 2 and bib 14 it holds three values and the text is texts[1][1]; for run 0 and bib 14 it
    // holds the event and the bib, count is 2 and the text is texts[0][1].
    const sqlData* values[3] = {&eventValue};
    size_t count = 1;
    if (run > 0)
        values[count++] = &runValue;
    if (!bib.empty())
        values[count++] = &bibValue;
    // The two indexes repeat the tests made while filling the array. If one side is changed alone,
    // the number of bound values no longer fits the text.
    return LoadRowsBound(m_engine, target, texts[run > 0 ? 1 : 0][bib.empty() ? 0 : 1], values, count);
}

sqlTable* myBase::LoadResultatChrono(int event, int run, const wxString& bib)
{
    sqlTable* table = GetTable("Resultat_Chrono");
    return table ? LoadResultatChronoInto(table, event, run, bib) : nullptr;
}

sqlTable* myBase::LoadResultatChronoDossard(int event, int run, int bib)
{
    // For bib 12 the format gives Like '12%', a prefix search that brings in 12 with its laps but
    // also 120 or 125. The database can only narrow the rows down this way; the exact choice is
    // made on the table afterwards.
    myBaseWhere where;
    where.Int("Code_evenement", event)
        .IntAbove0("Code_manche", run)
        .Add("Dossard Is Not Null")
        .Add(wxString::Format("Dossard Like '%d%%'", bib));
    sqlTable* table = LoadRows("Resultat_Chrono", "Select * From Resultat_Chrono" + where.Str() + " Order By Seq");
    if (!table)
        return nullptr;
    // Like keeps 120 for 12: only the bib itself and its laps stay.
    const int column = table->GetIndexColumn("Dossard");
    // The row index only moves on when a row is kept, because removing a row brings the next one
    // to the same index. The row count is read again at each turn for the same reason.
    for (int row = 0; row < table->GetNbRows();)
    {
        int number = 0;
        int laps = 0;
        // A cell that ParseBibLaps can't read is dropped along with those of other bibs. The
        // number of laps is filled in by the call but plays no part in the choice.
        if (ParseBibLaps(table->GetCell(column, row), number, laps) && number == bib)
            ++row;
        else
            table->RemoveRowAt(row);
    }
    return table;
}

sqlTable* myBase::LoadResultatParallele(int event, int tour, int niveau, int sequence)
{
    // All four keys are always part of the condition, so 0 is looked for as a value here and does
    // not open up a level.
    return LoadRows("Resultat_Parallele", "Select * From Resultat_Parallele" + myBaseWhere()
                                                                                   .Int("Code_evenement", event)
                                                                                   .Int("Code_tour", tour)
                                                                                   .Int("Code_niveau", niveau)
                                                                                   .Int("Code_sequence", sequence)
                                                                                   .Str());
}

sqlTable* myBase::LoadResultatDuel(int event, int race, int tour, int duel, int lane, int run)
{
    // The full key of a duel result: event, race, tour, duel, lane and run are all compared, with
    // no value that stands for "every".
    return LoadRows("Resultat_Duel", "Select * From Resultat_Duel" + myBaseWhere()
                                                                         .Int("Code_evenement", event)
                                                                         .Int("Code_epreuve", race)
                                                                         .Int("Code_tour", tour)
                                                                         .Int("Code_duel", duel)
                                                                         .Int("Code_couloir", lane)
                                                                         .Int("Code_manche", run)
                                                                         .Str());
}

sqlTable* myBase::LoadResultatDuelClt(int event, int race, int tour, int duel, int run, int rank)
{
    // The rows all share the Clt asked for, so in practice Tps alone decides their order. More
    // than one row comes back when several lanes of the duel have the same rank.
    return LoadRows("Resultat_Duel", "Select * From Resultat_Duel" + myBaseWhere()
                                                                         .Int("Code_evenement", event)
                                                                         .Int("Code_epreuve", race)
                                                                         .Int("Code_tour", tour)
                                                                         .Int("Code_duel", duel)
                                                                         .Int("Code_manche", run)
                                                                         .Int("Clt", rank)
                                                                         .Str() +
                                         " Order By Tps, Clt");
}

sqlTable* myBase::LoadResultatDuelCouloirs(int event, int race, int tour, int duel, int run)
{
    // The lane is left out of the condition and used for the order instead, so the rows of one
    // duel and run come back lane by lane.
    return LoadRows("Resultat_Duel", "Select * From Resultat_Duel" + myBaseWhere()
                                                                         .Int("Code_evenement", event)
                                                                         .Int("Code_epreuve", race)
                                                                         .Int("Code_tour", tour)
                                                                         .Int("Code_duel", duel)
                                                                         .Int("Code_manche", run)
                                                                         .Str() +
                                         " Order By Code_couloir");
}

sqlTable* myBase::LoadResultatDuelSelection(int event, int race, const std::vector<int>& tours,
                                            const std::vector<int>& duels, int run, const std::vector<int>& ranks)
{
    // Event, race and run are fixed; the three lists each narrow the rows on their own. With tours
    // {1}, duels {1, 4} and no ranks, the rows are those of tour 1 in duels 1 to 4, whatever their
    // Clt.
    myBaseWhere where;
    where.Int("Code_evenement", event).Int("Code_epreuve", race).Int("Code_manche", run);
    Selection(where, "Code_tour", tours);
    Selection(where, "Code_duel", duels);
    Selection(where, "Clt", ranks);
    return LoadRows("Resultat_Duel", "Select * From Resultat_Duel" + where.Str());
}

// ---------------------------------------------------------------- reference tables

sqlTable* myBase::LoadActivite(bool all)
{
    // Any value in Affichage keeps an activity out of the list, unless all of them are asked for.
    myBaseWhere where;
    if (!all)
        where.Add("Affichage Is Null");
    return LoadRows("Activite", "Select * From Activite" + where.Str() + " Order By Code");
}

sqlTable* myBase::LoadEntite(bool restricted)
{
    // The two conditions exclude each other: the restricted list goes by the code alone and takes
    // that entity whether or not its Affichage is set.
    myBaseWhere where;
    where.Add(restricted ? "Code In ('ZDPL')" : "Affichage Is Null");
    return LoadRows("Entite", "Select * From Entite" + where.Str());
}

sqlTable* myBase::LoadSexe(bool restricted)
{
    myBaseWhere where;
    if (restricted)
        where.Add("Code In ('M','F','T')");
    return LoadRows("Sexe", "Select * From Sexe" + where.Str() + " Order By Code");
}

sqlTable* myBase::LoadCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                                const wxString& grid)
{
    return LoadRows("Categorie", "Select * From Categorie" +
                                     Keys(activity, entity, season).Text("Code_grille", grid).Str() +
                                     " Order By Ordre");
}

sqlTable* myBase::LoadCategorieEpreuve(const sqlRecord& race)
{
    // The race record has to carry all four columns, the three reference keys and the category
    // grid; they are read from the record given, not from the base's current race.
    return LoadCategorie(Race(race, "Code_activite"), Race(race, "Code_entite"),
                         Race(race, "Code_saison"), Race(race, "Code_grille_categorie"));
}

namespace
{
// A table with the columns and keys of Categorie under its own name, made
// and registered on first use.
sqlTable* DerivedCategories(myBase& base, const wxString& name)
{
    // A second call finds the table registered by the first, so windows bound to it keep the same
    // object across loads.
    if (sqlTable* table = base.GetTable(name))
        return table;
    const sqlTable* categorie = base.GetTable("Categorie");
    if (!categorie)
        return nullptr;
    // Built from Categorie so that the rows of a select on that table fit its columns. It takes
    // its own name before it is added, since the lookup above goes by that name.
    auto* table = new sqlTable(*categorie, false, true, true, true);
    table->SetName(name);
    base.AddTable(table);
    return table;
}
} // namespace

sqlTable* myBase::LoadCategorieBase(const wxString& activity, const wxString& entity, const wxString& season,
                                    const wxString& grid)
{
    // The rows are read from Categorie in the database but land in Categorie_Base in memory. The
    // categories loaded by LoadCategorie therefore stay in place, and both lists can be shown side
    // by side.
    return LoadRows(DerivedCategories(*this, "Categorie_Base"),
                    "Select * From Categorie" +
                        Keys(activity, entity, season).Text("Code_grille", grid).Add("Type = 'C'").Str() +
                        " Order By Ordre",
                    false);
}

sqlTable* myBase::LoadCategorieBaseEpreuve(const sqlRecord& race)
{
    return LoadCategorieBase(Race(race, "Code_activite"), Race(race, "Code_entite"),
                             Race(race, "Code_saison"), Race(race, "Code_grille_categorie"));
}

sqlTable* myBase::LoadCategorieRegroupement(const wxString& activity, const wxString& entity,
                                            const wxString& season, const wxString& grid)
{
    // The type letter compared with its case: MySQL compares texts without
    // case, SQLite with it and has no Ascii().
    const bool sqlite = m_engine && m_engine->GetKind() == sqlEngineSQLite;
    // Ascii() turns the letter into its code, 82 for "R" and 114 for "r", so MySQL tells the two
    // apart; it looks at the first character only. Without an engine the MySQL form is chosen, but
    // LoadRows returns before using it.
    return LoadRows(DerivedCategories(*this, "Categorie_Regroupement"),
                    "Select * From Categorie" +
                        Keys(activity, entity, season)
                            .Text("Code_grille", grid)
                            .Add(sqlite ? "Type = 'R'" : "Ascii(Type) = Ascii('R')")
                            .Str() +
                        " Order By Ordre",
                    false);
}

sqlTable* myBase::LoadCategorieRegroupementEpreuve(const sqlRecord& race)
{
    return LoadCategorieRegroupement(Race(race, "Code_activite"), Race(race, "Code_entite"),
                                     Race(race, "Code_saison"),
                                     Race(race, "Code_grille_categorie"));
}

sqlTable* myBase::LoadCategorieCoureur()
{
    return LoadRows("Categorie_Coureur", "Select * From Categorie_Coureur Order By Code");
}

sqlTable* myBase::LoadOfOrigin(const wxString& name, const wxString& activity, const wxString& entity,
                               const wxString& season, const wxString& origin)
{
    // Kept in a local variable because Origin extends the object it is given and returns a
    // reference to it.
    myBaseWhere where = Keys(activity, entity, season);
    // The name serves both for the table in memory and for the From, so the two have to be equal,
    // and the table needs the Ordre column as well as the three keys and Code_origine.
    return LoadRows(name, "Select * From " + name + Origin(where, origin).Str() + " Order By Ordre");
}

sqlTable* myBase::LoadOfOrigin(const wxString& name, const sqlRecord& race)
{
    // The race's own origin is not consulted: the empty text passed here switches the origin
    // filter off.
    return LoadOfOrigin(name, Race(race, "Code_activite"), Race(race, "Code_entite"), Race(race, "Code_saison"),
                        wxString());
}

sqlTable* myBase::LoadTableDiscipline(const wxString& activity, const wxString& entity, const wxString& season,
                                      const wxString& origin)
{
    return LoadOfOrigin("Discipline", activity, entity, season, origin);
}

sqlTable* myBase::LoadTableDisciplineEpreuve(const sqlRecord& race)
{
    return LoadOfOrigin("Discipline", race);
}

sqlTable* myBase::LoadGrilleCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                                      const wxString& origin)
{
    return LoadOfOrigin("Grille_Categorie", activity, entity, season, origin);
}

sqlTable* myBase::LoadGrilleCategorieEpreuve(const sqlRecord& race)
{
    return LoadOfOrigin("Grille_Categorie", race);
}

sqlTable* myBase::LoadNiveau(const wxString& activity, const wxString& entity, const wxString& season,
                             const wxString& origin)
{
    return LoadOfOrigin("Niveau", activity, entity, season, origin);
}

sqlTable* myBase::LoadNiveauEpreuve(const sqlRecord& race)
{
    return LoadOfOrigin("Niveau", race);
}

sqlTable* myBase::LoadRegroupement(const wxString& activity, const wxString& entity, const wxString& season,
                                   const wxString& origin)
{
    return LoadOfOrigin("Regroupement", activity, entity, season, origin);
}

sqlTable* myBase::LoadRegroupementEpreuve(const sqlRecord& race)
{
    return LoadOfOrigin("Regroupement", race);
}

sqlTable* myBase::LoadPlaceValeur(const wxString& activity, const wxString& entity, const wxString& season,
                                  const wxString& grid)
{
    // The values of a grid are sorted by place, so row 0 belongs to the lowest place listed.
    return LoadRows("Place_Valeur", "Select * From Place_Valeur" +
                                        Keys(activity, entity, season).Text("Code_grille", grid).Str() +
                                        " Order By Place");
}

sqlTable* myBase::LoadMedaille(const wxString& discipline, const wxString& season)
{
    // The season takes no part in the select; it only matters for the thresholds replaced below.
    // The ascending order of Borne_sup is needed there, since the replacement goes by row number.
    sqlTable* table = LoadRows("Medaille", "Select * From Medaille" +
                                               myBaseWhere().Text("Code_discipline", discipline).Str() +
                                               " Order By Borne_sup");
    if (!table)
        return nullptr;
    // The three columns are looked up once, for all the loops that follow. If one is absent, the
    // rows are returned just as they were read.
    const int bound = table->GetIndexColumn("Borne_sup");
    const int label = table->GetIndexColumn("Libelle");
    const int info = table->GetIndexColumn("Info");
    if (!advTools::Assert(bound >= 0 && label >= 0 && info >= 0))
        return table;

    // The thresholds of the seasons up to 2011 for discipline F.
    if (discipline == "F" && std::atol(season.utf8_str()) <= 2011 && table->GetNbRows() >= 5)
    {
        // Rows 0 to 4 get these bounds in turn, which is right only while the rows are sorted by
        // Borne_sup. With fewer than five rows nothing is replaced, and rows after the fifth keep
        // their stored bound. This happens in memory alone and before the rounding below.
        const int old[] = {17, 30, 45, 60, 65};
        for (int row = 0; row < 5; ++row)
            table->SetCellDouble(bound, row, old[row]);
    }
    // "Or [Gold]": the label before the bracket, the text inside as Info.
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        // A copy of the text, so the label cell can be overwritten below while both parts are
        // still cut from the full label.
        const wxString text = table->GetCell(label, row);
        const int open = text.Find('[');
        // Covers both a label without a bracket, where Find gives -1, and one that starts with it,
        // which would be left with an empty label.
        if (open < 1)
            continue;
        // Searched from the opening bracket on, so a closing one that stands earlier in the text
        // is not taken. Without a closing bracket the label stays whole.
        const size_t close = text.find(']', static_cast<size_t>(open));
        if (close == wxString::npos)
            continue;
        // In "Or [Gold]" the brackets are at 3 and 8, so Mid(4, 4) gives "Gold". Left(3) then
        // keeps "Or " with its trailing blank.
        table->SetCell(info, row, text.Mid(static_cast<size_t>(open) + 1, close - static_cast<size_t>(open) - 1));
        table->SetCell(label, row, text.Left(static_cast<size_t>(open)));
        // Reached only for labels with a bracket, because the others have left the loop body
        // above: their bounds keep their decimals. A null bound stays null and doesn't turn into
        // 0.
        if (!table->IsCellNull(bound, row))
            table->SetCellDouble(bound, row, RoundWhole(table->GetCellDouble(bound, row)));
    }
    // The climbing distance of the loaded race for the trace discipline.
    if (discipline == "TRACE")
    {
        // The climb is taken from the record, so the race has to be loaded beforehand, as
        // LoadEpreuve does. Without an Epreuve record the text is empty. It is written over Info
        // in each row and so replaces whatever the bracket step put there.
        const sqlRecord* race = GetRecord("Epreuve");
        const wxString climb = race ? race->GetStringByName("Montee_maxi") : wxString();
        for (int row = 0; row < table->GetNbRows(); ++row)
            table->SetCell(info, row, climb);
    }
    return table;
}

sqlTable* myBase::LoadClubComite(const wxString& committee)
{
    // Clubs without a Matric are left out, whichever committee is asked for.
    return LoadRows("Club", "Select * From Club" +
                                myBaseWhere().Add("Matric Is Not Null").TextNotEmpty("Code_comite", committee).Str() +
                                " Order By Nom_reduit");
}

sqlTable* myBase::LoadComite()
{
    // The table is read whole and sorted in memory afterwards, as TableLoad is given no order
    // here.
    sqlTable* table = LoadRows("Comite", wxString());
    if (table)
        table->OrderBy("Numero");
    return table;
}

sqlTable* myBase::LoadNation()
{
    return LoadRows("Nation", wxString());
}

sqlTable* myBase::LoadQrx()
{
    // An empty table is the sign that the schools have yet to be derived. Once it has a row it is
    // returned as read, so schools added to Moniteur later don't reach it by this way. A table
    // that is not null also proves that there is an engine for the insert below.
    sqlTable* table = LoadRows("Qrx", wxString());
    if (!table || table->GetNbRows() > 0)
        return table;
    // The schools named by the instructors. One row per school code: two
    // instructors writing the school's name differently must not make the
    // whole insert fail on the key.
    m_engine->Query("Insert Into Qrx (Code, Nom) Select Qrx, Min(Ecole) From Moniteur "
                    "Where Qrx Is Not Null And Qrx <> '' Group By Qrx");
    // Read again to bring the inserted rows into memory. If no instructor names a school the table
    // is still empty, and the next call tries once more. The record keeps what it held.
    return LoadRows(table, wxString(), false);
}

sqlTable* myBase::LoadStation()
{
    // The order by name is what makes the removal below work: it brings equal names next to each
    // other.
    sqlTable* table = LoadRows("Station", "Select * From Station Order By Nom");
    if (!table)
        return nullptr;
    const int name = table->GetIndexColumn("Nom");
    // Starts at 1 because each row is compared with the one before it, and the first row of a name
    // is the one that stays. With A, A, A, B, row 1 is removed twice before B arrives there and
    // the index moves on. The comparison respects case, so names that differ in case alone both
    // stay.
    for (int row = 1; row < table->GetNbRows();)
    {
        if (table->GetCell(name, row) == table->GetCell(name, row - 1))
            table->RemoveRowAt(row);
        else
            ++row;
    }
    return table;
}

sqlTable* myBase::LoadTablePiste(int number, const wxString& activity)
{
    return LoadRows("Pistes", "Select * From Pistes" +
                                  myBaseWhere().Int("Matricule", number).TextNotEmpty("Code_activite", activity).Str());
}

sqlTable* myBase::LoadPisteStation(const wxString& station, const wxString& activity)
{
    // Alpine stands by itself. Any other activity sees the slopes of NOR along with its own, so
    // the two groups are never mixed.
    const wxString activities = activity == "ALP" ? wxString("Code_activite = 'ALP'")
                                                  : "Code_activite In ('NOR', " + sqlChar::Quote(activity) + ")";
    // The station is matched by its beginning, so a short text finds all the stations starting
    // with it. The second select adds the entries with Matricule -1 whatever the station, under
    // the same activity condition, and Union drops rows that are the same in both. No order is
    // set.
    return LoadRows("Pistes", "Select * From Pistes" +
                                  myBaseWhere().Add("Nom_station Like " + sqlChar::Quote(station + "%")).Add(activities).Str() +
                                  " Union Select * From Pistes" +
                                  myBaseWhere().Int("Matricule", -1).Add(activities).Str());
}

sqlTable* myBase::LoadTremplin()
{
    return LoadRows("Tremplin", "Select * From Tremplin Order By Code");
}

sqlTable* myBase::LoadTremplinCompensation(const wxString& hill)
{
    // Only the rows of the hill given are read, sorted by platform.
    return LoadRows("Tremplin_Compensation", "Select * From Tremplin_Compensation" +
                                                 myBaseWhere().Text("Code_tremplin", hill).Str() +
                                                 " Order By Plateforme");
}

// ---------------------------------------------------------------- choice tables

sqlTable* myBase::GetChoiceTable(const wxString& name, std::initializer_list<ChoiceColumn> columns, bool& made)
{
    // Tells the caller whether the table is new and still has to be filled. If the name is already
    // known, the column list is not looked at: the first call settles the columns.
    made = false;
    if (sqlTable* table = GetTable(name))
        return table;
    auto* table = new sqlTable(name);
    for (const ChoiceColumn& column : columns)
    {
        // The column's index is needed to set its label. The labels are UTF-8 text in the source,
        // accents included, and are converted as such.
        const int index = table->AddColumnChar(column.name, column.width);
        table->SetColumnLabel(index, wxString::FromUTF8(column.label));
    }
    // Registered once its columns are complete, and still without rows; filling it is left to the
    // caller.
    AddTable(table);
    made = true;
    return table;
}

sqlTable* myBase::GetTableConfirmation()
{
    bool made = false;
    sqlTable* table = GetChoiceTable("_confirmation_", {{"Code", "Code", 4}, {"Valeur", "Valeur", 5}}, made);
    // Goes by the row count and not by made, so the two answers are also put back if the table has
    // been emptied in the meantime.
    if (table->GetNbRows() == 0)
        for (const auto& [code, value] : {std::pair{"O", "Oui"}, {"N", "Non"}})
        {
            // The values go through the table's record, which AddRow turns into a row. The record
            // is left holding the last answer, N.
            sqlRecord* record = table->GetRecord();
            record->SetByName("Code", code);
            record->SetByName("Valeur", value);
            table->AddRow();
        }
    return table;
}

sqlTable* myBase::GetTableStyleFond()
{
    bool made = false;
    sqlTable* table = GetChoiceTable("_style_fond_", {{"Code", "Code", 4}, {"Nom", "Nom", 12}}, made);
    // Filled on the call that makes the table and on no other, so rows changed later in memory
    // stay as they are.
    if (made)
        for (const auto& [code, name] : {std::pair{"C", "Classique"},
                                         {"L", "Libre"},
                                         {"C+L", "Classique + Libre"},
                                         {"L+C", "Libre + Classique"}})
        {
            // The row is added first and its cells written by index, so its values don't have to
            // be set in the record beforehand.
            const int row = table->AddRow();
            table->SetCellByName("Code", row, code);
            table->SetCellByName("Nom", row, name);
        }
    return table;
}

sqlTable* myBase::GetTableOfficiel()
{
    bool made = false;
    sqlTable* table = GetChoiceTable(
        "_officiel_", {{"code", "Code", 20}, {"label", "Nom", 20}, {"label_inter", "Name", 20}, {"required", "Required", 8}},
        made);
    // The resource file is read on the first call only; later calls share the table as it then
    // stands.
    if (!made)
        return table;
    // The nodes walked below belong to this document, so it has to stay alive until the loop is
    // done.
    const advXmlDocument document(kResources, "UTF-8");
    // If the file can't be read, the caller gets the registered table without rows, not null.
    if (!document.GetRoot())
        return table;
    const wxXmlNode* list = GetNodeListeOfficiel(document);
    for (const wxXmlNode* child = advXmlDocument::GetFirstChildElement(list); child;
         child = advXmlDocument::GetNextSiblingElement(child))
    {
        const int row = table->AddRow();
        table->SetCellByName("code", row, child->GetAttribute("code"));
        table->SetCellByName("label", row, child->GetAttribute("label"));
        table->SetCellByName("label_inter", row, child->GetAttribute("label_inter"));
        // An official whose entry has no "required" attribute is given "1"; the other attributes
        // have no such default.
        table->SetCellByName("required", row, child->GetAttribute("required", "1"));
    }
    return table;
}

sqlTable* myBase::GetTableHomologationChrono()
{
    bool made = false;
    sqlTable* table = GetChoiceTable(
        "_homologation_chrono_", {{"code", "Numéro", 15}, {"label", "Nom", 20}, {"company", "Société", 20}}, made);
    if (!made)
        return table;
    const advXmlDocument document(kResources, "UTF-8");
    if (!document.GetRoot())
        return table;
    // The list is found by its fixed path in the document, not through a method that selects it as
    // for the officials.
    const wxXmlNode* list = document.FindNode("root/chrono_homologation_fis");
    for (const wxXmlNode* child = advXmlDocument::GetFirstChildElement(list); child;
         child = advXmlDocument::GetNextSiblingElement(child))
    {
        const int row = table->AddRow();
        // Columns and attributes have the same names, so one name serves for both sides; a new
        // column has to keep to this or be copied separately.
        for (const char* name : {"code", "label", "company"})
            table->SetCellByName(name, row, child->GetAttribute(name));
    }
    return table;
}

bool myBase::IsTicketCourseSansLiasse() const
{
    // Works on the record in memory and sends no query, so the answer is only as recent as the
    // last load of that table. A Liasse of 0 or below counts as no bundle, and 0 is also the
    // default passed for the read.
    const sqlRecord* record = GetRecord("Evenement_TicketCourse");
    // Without the table there is no bundle either.
    return !record || record->GetIntByName("Liasse", 0) <= 0;
}
