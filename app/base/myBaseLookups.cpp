// Single rows, codes of the loaded race and single values: one statement
// each (or none, for the tables already in memory).
#include <cstdlib>

#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseWhere.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The reference keys of a row look-up.
myBaseWhere Keys(const wxString& activity, const wxString& entity, const wxString& season, const wxString& code)
{
    myBaseWhere where;
    where.Text("Code_activite", activity).Text("Code_entite", entity).Text("Code_saison", season).Text("Code", code);
    return where;
}

// The integer at the start of a text, as the C library reads it.
long LeadingLong(const wxString& text)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit: "15 s"
    // gives 15, and a text without a leading number gives 0.
    return std::atol(text.utf8_str());
}
} // namespace

// ---------------------------------------------------------------- row look-ups

bool myBase::ReadRow(const wxString& name, const wxString& where, RowMode mode, sqlRecord* into)
{
    // The common path of the row look-ups. The row goes into the caller's record, or into the
    // table's own when none is given; the mode decides whether it also becomes a row of the table.
    // An unknown table or a missing engine returns before the record is touched, so it then still
    // holds what an earlier look-up left there.
    sqlTable* table = GetTable(name);
    if (!table || !m_engine)
        return false;
    sqlRecord* record = into ? into : table->GetRecord();
    // Table mode empties the table before the statement, so earlier rows are gone even when
    // nothing is found; Append mode keeps them.
    if (mode == RowMode::Table)
        table->RemoveAllRows();
    const bool found = m_engine->Select("Select * From " + table->GetName() + where, record);
    // Blanked so that the values of an earlier row are not taken for the answer.
    if (!found)
        record->SetNull(-1, true);
    // In Table and Append modes a row is added whether or not one was found; after a miss it is
    // the blanked record. Callers must go by the returned value and not by the number of rows.
    if (mode != RowMode::Record)
        table->AddRow(record);
    return found;
}

bool myBase::GetCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                          const wxString& grid, const wxString& code)
{
    myBaseWhere where;
    where.Text("Code_activite", activity)
        .Text("Code_entite", entity)
        .Text("Code_saison", season)
        .Text("Code_grille", grid)
        .Text("Code", code);
    return ReadRow("Categorie", where.Str(), RowMode::Record);
}

// The race names its grid Code_grille_categorie, which is the Code_grille key of the category; the
// category's own code comes from Code_categorie.
bool myBase::GetCategorieEpreuve(const sqlRecord& race)
{
    return GetCategorie(race.GetStringByName("Code_activite"), race.GetStringByName("Code_entite"),
                        race.GetStringByName("Code_saison"), race.GetStringByName("Code_grille_categorie"),
                        race.GetStringByName("Code_categorie"));
}

// With asTable the ranking becomes the table's one row, replacing those held; without it the rows
// stay and only the record changes.
bool myBase::GetClassementCoureur(const wxString& code, const wxString& type, int list, bool asTable)
{
    return ReadRow("Classement_Coureur",
                   myBaseWhere().Text("Code_coureur", code).Text("Type_classement", type).Int("Code_liste", list).Str(),
                   asTable ? RowMode::Table : RowMode::Record);
}

bool myBase::LoadClub(int matric)
{
    return ReadRow("Club", myBaseWhere().Int("Matric", matric).Str(), RowMode::Record);
}

// Null means that the table is unknown. An id that is not found gives a blank record, so the
// caller must look at a field to tell the two apart.
sqlRecord* myBase::GetClubQrx(int id)
{
    sqlRecord* record = GetRecord("ClubQrx");
    if (!record)
        return nullptr;
    // Blanked here as well, because ReadRow leaves the record alone when there is no engine and
    // the previous club would be returned.
    record->SetNull(-1, true);
    ReadRow("ClubQrx", myBaseWhere().Int("Id", id).Str(), RowMode::Record);
    return record;
}

bool myBase::GetComite(const wxString& code)
{
    return ReadRow("Comite", myBaseWhere().Text("Code", code).Str(), RowMode::Record);
}

// The answer of ReadRow is dropped: a code that is not found still returns the record, blanked.
// The pointer is the table's own record, so the next look-up in the same table overwrites it.
sqlRecord* myBase::GetCoureur(const wxString& code)
{
    ReadRow("Coureur", myBaseWhere().Text("Code_coureur", code).Str(), RowMode::Record);
    return GetRecord("Coureur");
}

sqlRecord* myBase::LoadCoureurAdresse(const wxString& code)
{
    ReadRow("Coureur_Adresse", myBaseWhere().Text("Code_coureur", code).Str(), RowMode::Record);
    return GetRecord("Coureur_Adresse");
}

// The team is looked up for the current season of the database object. An empty matric sends no
// statement and returns the blank record.
sqlRecord* myBase::GetCoureurEquipe(const wxString& matric)
{
    sqlRecord* record = GetRecord("Coureur_Equipe");
    if (!record)
        return nullptr;
    record->SetNull(-1, true);
    if (!matric.empty())
        ReadRow("Coureur_Equipe", myBaseWhere().Text("matric", matric).Text("Code_saison", m_saison).Str(),
                RowMode::Record);
    return record;
}

// With asTable the discipline replaces the rows held, unlike GetListe and GetNiveau, which append.
bool myBase::LoadDiscipline(const wxString& activity, const wxString& entity, const wxString& season,
                            const wxString& code, bool asTable)
{
    return ReadRow("Discipline", Keys(activity, entity, season, code).Str(),
                   asTable ? RowMode::Table : RowMode::Record);
}

bool myBase::LoadDisciplineEpreuve(const sqlRecord& race)
{
    return LoadDiscipline(race.GetStringByName("Code_activite"), race.GetStringByName("Code_entite"),
                          race.GetStringByName("Code_saison"), race.GetStringByName("Code_discipline"));
}

bool myBase::GetEvenementInscription(int event)
{
    return ReadRow("Evenement_Inscription", myBaseWhere().Int("Code_evenement", event).Str(), RowMode::Record);
}

bool myBase::LoadTicketCourse(int event)
{
    return ReadRow("Evenement_TicketCourse", myBaseWhere().Int("Code_evenement", event).Str(), RowMode::Record);
}

bool myBase::GetEvenementTransfert(int event)
{
    return ReadRow("Evenement_Transfert", myBaseWhere().Int("Code_evenement", event).Str(), RowMode::Record);
}

bool myBase::GetFonction(const wxString& code)
{
    return ReadRow("Fonction", myBaseWhere().Text("Code", code).Str(), RowMode::Record);
}

bool myBase::GetGrilleCategorie(const wxString& activity, const wxString& entity, const wxString& season,
                                const wxString& code, bool asTable)
{
    return ReadRow("Grille_Categorie", Keys(activity, entity, season, code).Str(),
                   asTable ? RowMode::Table : RowMode::Record);
}

bool myBase::GetGrilleCategorieEpreuve(const sqlRecord& race)
{
    return GetGrilleCategorie(race.GetStringByName("Code_activite"), race.GetStringByName("Code_entite"),
                              race.GetStringByName("Code_saison"), race.GetStringByName("Code_grille_categorie"));
}

bool myBase::GetGrillePointPlace(const wxString& activity, const wxString& entity, const wxString& season,
                                 const wxString& code, bool asTable)
{
    return ReadRow("Grille_Point_Place", Keys(activity, entity, season, code).Str(),
                   asTable ? RowMode::Table : RowMode::Record);
}

bool myBase::GetIntervenant(const wxString& code)
{
    return ReadRow("Intervenant", myBaseWhere().Text("Code", code).Str(), RowMode::Record);
}

bool myBase::GetIntervenantAdresse(const wxString& code)
{
    return ReadRow("Intervenant_Adresse", myBaseWhere().Text("Code_intervenant", code).Str(), RowMode::Record);
}

// With asTable the list is added after the rows already held, so several lists can be gathered by
// successive calls; asking for the same one twice adds it twice.
bool myBase::GetListe(int list, const wxString& type, bool asTable)
{
    return ReadRow("Liste", myBaseWhere().Int("Code_liste", list).Text("Type_classement", type).Str(),
                   asTable ? RowMode::Append : RowMode::Record);
}

// The ranking type is built from the organiser: FIS with discipline "SL" looks for 'IASL', while
// any other organiser looks for 'FAU' whatever the discipline. A sex other than "M" is taken as
// women, stored as F or W.
bool myBase::GetListeDiscipline(int list, const wxString& organiser, const wxString& discipline,
                                const wxString& sex)
{
    myBaseWhere where;
    where.Int("Code_liste", list)
        .Text("Type_classement", organiser == "FIS" ? "IA" + discipline : wxString("FAU"))
        .Add(sex == "M" ? "Sexe In ('M')" : "Sexe In ('F','W')");
    return ReadRow("Liste_Discipline", where.Str(), RowMode::Record);
}

// The row goes into the record given, or into the table's own record when that is null.
bool myBase::LoadMoniteur(int matric, sqlRecord* record)
{
    // The number is held as text: compared as the text of its digits.
    return ReadRow("Moniteur", myBaseWhere().Text("Matric", advString::FromInt(matric)).Str(), RowMode::Record, record);
}

bool myBase::GetNation(const wxString& code)
{
    return ReadRow("Nation", myBaseWhere().Text("Code", code).Str(), RowMode::Record);
}

// Appends with asTable, like GetListe: levels loaded before stay in the table.
bool myBase::GetNiveau(const wxString& activity, const wxString& entity, const wxString& season,
                       const wxString& code, bool asTable)
{
    return ReadRow("Niveau", Keys(activity, entity, season, code).Str(),
                   asTable ? RowMode::Append : RowMode::Record);
}

bool myBase::GetNiveauEpreuve(const sqlRecord& race)
{
    return GetNiveau(race.GetStringByName("Code_activite"), race.GetStringByName("Code_entite"),
                     race.GetStringByName("Code_saison"), race.GetStringByName("Code_niveau"));
}

bool myBase::GetOuvreur(int code, sqlRecord* record)
{
    // The code is held as text: compared as the text of its digits.
    return ReadRow("Ouvreur", myBaseWhere().Text("Code", advString::FromInt(code)).Str(), RowMode::Record, record);
}

// ---------------------------------------------------------------- codes of the loaded race

wxString myBase::GetEpreuveText(const wxString& column) const
{
    // The first loaded race speaks for the whole event. With no row in the table its record
    // answers instead, since a single-row look-up may have filled it without adding a row. An
    // unknown table gives an empty text.
    const sqlTable* races = GetTable(L"Epreuve");
    if (!races)
        return wxString();
    if (races->GetNbRows() > 0)
        return races->GetCellByName(column, 0);
    return races->GetRecord()->GetStringByName(column);
}

wxString myBase::GetCodeActivite() const
{
    return GetEpreuveText(L"Code_activite");
}

wxString myBase::GetCodeDiscipline() const
{
    return GetEpreuveText(L"Code_discipline");
}

wxString myBase::GetCodeEntite() const
{
    return GetEpreuveText(L"Code_entite");
}

wxString myBase::GetCodeGrilleCategorie() const
{
    return GetEpreuveText(L"Code_grille_categorie");
}

wxString myBase::GetCodeNiveau() const
{
    return GetEpreuveText(L"Code_niveau");
}

wxString myBase::GetCodeRegroupement() const
{
    return GetEpreuveText(L"Code_regroupement");
}

wxString myBase::GetCodeSaison() const
{
    return GetEpreuveText(L"Code_saison");
}

// The defaults differ: a loaded race whose code is null is read with -1, the record of an empty
// table with 0, and 0 also stands for an unknown table.
int myBase::GetCodeEvenement() const
{
    const sqlTable* races = GetTable("Epreuve");
    if (!races)
        return 0;
    if (races->GetNbRows() > 0)
        return races->GetCellIntByName("Code_evenement", 0, -1);
    return races->GetRecord()->GetIntByName("Code_evenement", 0);
}

// Reads the first race in memory and falls back to a single run; GetNombreDeMancheBase asks the
// database instead.
int myBase::GetNombreDeManche() const
{
    const sqlTable* races = GetTable(L"Epreuve");
    if (races && races->GetNbRows() > 0)
        return races->GetCellIntByName(L"Nombre_de_manche", 0, 1);
    // No race loaded: a caller asked too early.
    advTools::Assert(false);
    return races ? races->GetRecord()->GetIntByName(L"Nombre_de_manche", 1) : 1;
}

// Taken from the event's record and not from the rows of its table.
wxString myBase::GetCodeListe() const
{
    const sqlRecord* event = GetRecord("Evenement");
    return event ? event->GetStringByName("Code_liste") : wxString();
}

// ---------------------------------------------------------------- single values

wxString myBase::GetCodeEcoleQRX()
{
    // The school is the sender whose nation is QRX: its Comite column serves as the code here, its
    // Club column as the name in GetNomEcoleQRX.
    return m_engine ? m_engine->SelectString("Select Comite from Expediteur Where Nation = 'QRX'") : wxString();
}

wxString myBase::GetNomEcoleQRX()
{
    return m_engine ? m_engine->SelectString("Select Club from Expediteur Where Nation = 'QRX'") : wxString();
}

// Several clubs may share a short name; Min settles on the lowest number, so the answer does not
// depend on the order of the rows.
int myBase::GetMatricClub(const wxString& shortName)
{
    return m_engine ? m_engine->SelectInt("Select Min(Matric) From Club" +
                                              myBaseWhere().Text("Nom_reduit", shortName).Str(),
                                          -1)
                    : -1;
}

// The caller's default is returned without an engine and is handed to the statement as well. The
// bib is compared as text because it may carry letters after its number, as ParseBibLaps reads
// them.
int myBase::GetHeureChrono(int event, int run, int id, const wxString& bib, int def)
{
    if (!m_engine)
        return def;
    return m_engine->SelectInt("Select Heure From Resultat_Chrono" + myBaseWhere()
                                                                        .Int("Code_evenement", event)
                                                                        .Int("Code_manche", run)
                                                                        .Int("Id", id)
                                                                        .Text("Dossard", bib)
                                                                        .Str(),
                               def);
}

wxString myBase::GetLettreIdentification(const wxString& activity)
{
    return m_engine ? m_engine->SelectString("Select Lettre_identification From Activite" +
                                             myBaseWhere().Text("Code", activity).Str())
                    : wxString();
}

int myBase::GetMaxCodeOuvreur(int event, int race, int run)
{
    return m_engine ? m_engine->SelectInt("Select Max(Code) From Epreuve_Alpine_Manche_Ouvreur" +
                                              myBaseWhere()
                                                  .Int("Code_evenement", event)
                                                  .IntAbove0("Code_epreuve", race)
                                                  .IntAbove0("Code_manche", run)
                                                  .Str(),
                                          0)
                    : 0;
}

// A bib counts as missing when it is null, zero or negative, which is the exact complement of the
// bibs that CheckDossardDoublon compares.
int myBase::GetNbDossardManquant(int event)
{
    return m_engine ? m_engine->SelectInt("Select Count(*) Nb From Resultat" +
                                              myBaseWhere()
                                                  .Int("Code_evenement", event)
                                                  .Add("(Dossard Is Null Or Dossard <= 0)")
                                                  .Str(),
                                          0)
                    : 0;
}

// Counts the results whose competitor code begins with TMP.
int myBase::GetNbCoureurTMP(int event)
{
    return m_engine ? m_engine->SelectInt("Select Count(*) From Resultat" + myBaseWhere()
                                                                                 .Int("Code_evenement", event)
                                                                                 .Add("Code_coureur Like 'TMP%'")
                                                                                 .Str(),
                                          0)
                    : 0;
}

// Asks the database for race 1 of the event, whatever is loaded in memory.
int myBase::GetNombreDeMancheBase(int event)
{
    return m_engine ? m_engine->SelectInt("Select Nombre_de_manche From Epreuve" +
                                              myBaseWhere().Int("Code_evenement", event).Int("Code_epreuve", 1).Str(),
                                          1)
                    : 1;
}

// ---------------------------------------------------------------- tables in memory

wxString myBase::GetEvenementParametre(const wxString& code, const wxString& def) const
{
    // An unknown table and an unknown code both give -1 and so the default. A parameter that
    // exists is returned as it stands, even when its value is empty.
    const sqlTable* table = GetTable("Evenement_Parametre");
    const int row = table ? table->GetIndexRowByName("Code_param", code) : -1;
    return row >= 0 ? table->GetCellByName("Valeur", row) : def;
}

// The default covers a parameter that is absent, not one that is unreadable: a stored "15 s" gives
// 15, and a stored text without a leading number gives 0.
int myBase::GetEvenementParametreInt(const wxString& code, int def) const
{
    const sqlTable* table = GetTable("Evenement_Parametre");
    const int row = table ? table->GetIndexRowByName("Code_param", code) : -1;
    return row >= 0 ? static_cast<int>(LeadingLong(table->GetCellByName("Valeur", row))) : def;
}

// The first match in table order wins. A null number counts as 0, so asking for 0 finds the first
// committee that has no number or has 0.
wxString myBase::GetCodeComite(int number) const
{
    const sqlTable* table = GetTable("Comite");
    if (!table)
        return wxString();
    const int numero = table->GetIndexColumn("Numero");
    for (int row = 0; row < table->GetNbRows(); ++row)
        if ((table->IsCellNull(numero, row) ? 0 : table->GetCellInt(numero, row)) == number)
            return table->GetCellByName("Code", row);
    return wxString();
}

wxString myBase::GetNomQrx(const wxString& code)
{
    sqlTable* table = GetTable("Qrx");
    if (!table)
        return wxString();
    // Loaded on first use. The table pointer taken above is used again after the load, so LoadQrx
    // has to fill this same table object.
    if (table->GetNbRows() == 0)
        LoadQrx();
    const int row = table->GetIndexRowByName("Code", code);
    return row >= 0 ? table->GetCellByName("Nom", row) : wxString();
}

// Notations are numbered from 1 and rows from 0. With three rows, 1 to 3 give rows 0 to 2, while 0
// and 4 give -1. A result of 0 or more also proves that the table exists, which is why the getters
// below use GetTable without testing it again.
int myBase::NotationRow(int n) const
{
    const sqlTable* table = GetTable("Info_Notation_Slopestyle");
    return table && n >= 1 && n <= table->GetNbRows() ? n - 1 : -1;
}

wxString myBase::GetCutNotationSlopestyle(int n) const
{
    const int row = NotationRow(n);
    return row >= 0 ? GetTable("Info_Notation_Slopestyle")->GetCellByName("Cut", row) : wxString();
}

int myBase::GetNbJugeNotationSlopestyle(int n) const
{
    const int row = NotationRow(n);
    return row >= 0 ? GetTable("Info_Notation_Slopestyle")->GetCellIntByName("Nb_juge", row, 0) : 0;
}

int myBase::GetNbMancheNotationSlopestyle(int n) const
{
    const int row = NotationRow(n);
    return row >= 0 ? GetTable("Info_Notation_Slopestyle")->GetCellIntByName("Nb_manche", row, 0) : 0;
}

int myBase::GetNbInfoNotationSlopestyle() const
{
    const sqlTable* table = GetTable("Info_Notation_Slopestyle");
    return table ? table->GetNbRows() : 0;
}

// Splits a bib into its leading number and the count its letters stand for: "12" gives 12 and 0,
// "12B" gives 12 and 2, "12AB" gives 12 and 1 * 26 + 2 = 28.
bool myBase::ParseBibLaps(const wxString& bib, int& number, int& laps)
{
    // Both results are zeroed first, so a refused bib leaves 0 in each.
    number = 0;
    laps = 0;
    size_t end = 0;
    long long value = 0;
    while (end < bib.length() && bib[end] >= '0' && bib[end] <= '9')
    {
        if (value < 1000000000LL)
            value = value * 10 + (bib[end].GetValue() - '0');
        ++end;
    }
    // A bib must begin with a number above zero: "A12" and "0B" are refused before any letter is
    // read.
    if (end == 0 || value <= 0)
        return false;
    number = static_cast<int>(value);
    // Spreadsheet column letters: A = 1, Z = 26, AA = 27.
    long long index = 0;
    // Characters other than the capitals A to Z are passed over without ending the walk: "12-B"
    // gives 2, and so does "12aB", where the small letter does not count.
    for (size_t i = end; i < bib.length(); ++i)
    {
        const wxUint32 c = bib[i].GetValue();
        if (c >= 'A' && c <= 'Z' && index < 100000000LL)
            index = index * 26 + (c - 'A' + 1);
    }
    laps = static_cast<int>(index);
    return true;
}

// Gives the highest letter count among the bibs of one Id, not the highest bib number, which is
// parsed and dropped. Bibs "5", "7B" and "12AA" count 0, 2 and 27, so the answer is 27; 0 means
// that no bib of this Id carries letters.
int myBase::GetMaxDossardChrono(int id) const
{
    const sqlTable* table = GetTable("Resultat_Chrono");
    if (!table)
        return 0;
    const int idColumn = table->GetIndexColumn("Id");
    const int bibColumn = table->GetIndexColumn("Dossard");
    int most = 0;
    for (int row = 0; row < table->GetNbRows(); ++row)
    {
        // A null Id counts as 0, so such rows belong to id 0.
        if ((table->IsCellNull(idColumn, row) ? 0 : table->GetCellInt(idColumn, row)) != id)
            continue;
        int number = 0;
        int laps = 0;
        // Bibs that do not parse are left out of the comparison.
        if (ParseBibLaps(table->GetCell(bibColumn, row), number, laps) && laps > most)
            most = laps;
    }
    return most;
}

// Null without an engine, so a caller has to allow for having no sink.
advMessage* myBase::GetMessageSink() const
{
    return m_engine ? m_engine->GetMessage() : nullptr;
}

// ---------------------------------------------------------------- codes and checks

wxString myBase::GetCorrespondance(const wxString& code, const wxString& prefix)
{
    // Each row pairs two codes, and the KVB one is held in Code2. The prefix of the code given
    // therefore decides which column is searched and which is returned: "KVB123" with prefix "MON"
    // looks for Code2 = 'KVB123' and Code1 Like 'MON%', then returns Code1. Any other code goes
    // the opposite way.
    const bool federation = code.StartsWith("KVB");
    myBaseWhere where;
    // The percent sign is joined to the prefix before quoting, as it has to stand inside the SQL
    // literal.
    if (federation)
        where.Text("Code2", code).Add("Code1 Like " + sqlChar::Quote(prefix + "%"));
    else
        where.Text("Code1", code).Add("Code2 Like " + sqlChar::Quote(prefix + "%"));
    if (!ReadRow("Correspondance", where.Str(), RowMode::Record))
        return wxString();
    return GetRecord("Correspondance")->GetStringByName(federation ? "Code1" : "Code2");
}

// The same table read from licence to instructor: licence 123 is searched as "KVB123", and a Code1
// of "MON4567" loses its three letters and gives 4567. No row or a null Code1 gives -1.
int myBase::GetMatricMoniteur(int licence)
{
    myBaseWhere where;
    where.Text("Code2", wxString::Format("KVB%d", licence)).Add("Code1 Like 'MON%'");
    if (!ReadRow("Correspondance", where.Str(), RowMode::Record))
        return -1;
    const sqlRecord* record = GetRecord("Correspondance");
    if (record->IsNullByName("Code1"))
        return -1;
    return static_cast<int>(LeadingLong(record->GetStringByName("Code1").Mid(3)));
}

int myBase::CheckDossardDoublon(int event, advMessage* sink)
{
    if (!m_engine)
        return 0;
    // A table local to this call receives the counts, so the tables of the database object are
    // left alone. Its columns follow the order of the Select list: 0 is the count, 1 the bib, as
    // the message below reads them.
    sqlTable doubles("doublons");
    doubles.AddColumnLong("Nb");
    doubles.AddColumnLong("Dossard");
    m_engine->SelectIntoTable(&doubles,
                              "Select Count(*), Dossard From Resultat" +
                                  myBaseWhere()
                                      .Int("Code_evenement", event)
                                      .Add("Dossard Is Not Null")
                                      .Add("Dossard > 0")
                                      .Str() +
                                  " Group By Dossard Having Count(*) > 1",
                              true, -1);
    for (int row = 0; row < doubles.GetNbRows(); ++row)
        advMessage::SafeAddLineError(sink, "Dossard " + doubles.GetCell(1, row) + " en doublon " +
                                               doubles.GetCell(0, row) + " fois ...");
    // The number of bibs in double, not of the results concerned: bib 7 held three times and bib 9
    // twice give two error lines and the answer 2.
    return doubles.GetNbRows();
}

int myBase::GetNbTempsInter(int event, int run)
{
    if (!m_engine)
        return 0;
    const wxString activity =
        m_engine->SelectString("Select Code_activite From Evenement" + myBaseWhere().Int("Code", event).Str());
    // The activity decides where the intermediates are counted. A Nordic event holds them per
    // race, so the run is ignored; otherwise they are held per run. In both cases the highest
    // count among the races of the event is returned.
    if (IsActiviteNordique(activity))
        return m_engine->SelectInt("Select max(Nb_temps_inter) From Epreuve_Nordique" +
                                       myBaseWhere().Int("Code_evenement", event).Str(),
                                   0);
    return m_engine->SelectInt("Select max(Nb_temps_inter) From Epreuve_Alpine_Manche" +
                                   myBaseWhere().Int("Code_evenement", event).Int("Code_manche", run).Str(),
                               0);
}

// Returns the first list in document order that suits the loaded race, so a specific list has to
// stand before a general one. Null when the document has no such node or none suits.
wxXmlNode* myBase::GetNodeListeOfficiel(const advXmlDocument& document) const
{
    const std::unique_ptr<advXmlArrayNode> lists = document.GetNodes("root/list_officiel");
    if (!lists)
        return nullptr;
    const std::pair<const char*, wxString> codes[] = {{"activite", GetCodeActivite()},
                                                      {"entite", GetCodeEntite()},
                                                      {"discipline", GetCodeDiscipline()},
                                                      {"regroupement", GetCodeRegroupement()}};
    for (wxXmlNode* node : *lists)
    {
        bool admitted = true;
        for (const auto& [attribute, code] : codes)
        {
            wxString value;
            // An attribute that is absent sets no condition. One that is present may name several
            // codes, since the loaded code only has to occur in its text: "ALP,FOND" suits both
            // ALP and FOND.
            if (node->GetAttribute(attribute, &value) && !value.Contains(code))
                admitted = false;
        }
        if (admitted)
            return node;
    }
    return nullptr;
}

wxString myBase::GetCodexFichierTransfert(const wxString& fileName)
{
    // At least eight characters are needed, as position 7, counted from 0, is written below.
    if (fileName.length() <= 7)
        return wxString();
    wxString codex = fileName;
    // The two positions are overwritten and the length stays the same: "ABC1234567" becomes
    // "ABCT234067".
    codex[3] = 'T';
    codex[7] = '0';
    return codex;
}

wxString myBase::GetLibelleDisciplineQRX(const wxString& code)
{
    LoadDiscipline("QRX", "QRX", m_saison, code);
    const sqlRecord* record = GetRecord("Discipline");
    // The code is compared again because the record may hold a blank row after a miss, or an
    // earlier discipline when no statement was sent. The code itself then stands in for the label.
    if (record && record->GetStringByName("Code") == code)
        return record->GetStringByName("Libelle");
    advTools::Assert(false);
    return code;
}

// Makes sure that a code exists in its table. True means that it was there, has been inserted, or
// was empty and so needed nothing.
bool myBase::InsertCodeLibelle(const wxString& table, const wxString& code, const wxString& label)
{
    if (code.empty())
        return true;
    sqlTable* codes = GetTable(table);
    if (!advTools::Assert(codes != nullptr && m_engine != nullptr))
        return false;
    sqlRecord* record = codes->GetRecord();
    // The table's own record carries the values, and the row -1 passed to the engine below stands
    // for that record instead of a row of the table. Whatever the record held in these two fields
    // is overwritten.
    record->SetByName("Code", code);
    record->SetByName("Libelle", label);
    // A code already stored keeps its label; the new one is not written over it.
    if (m_engine->RowExists(codes, -1))
        return true;
    return m_engine->TableInsert(codes, -1, sqlEngine::kWriteSkipNull);
}

// The four activities named show one decimal of a second, the others two.
wxString myBase::GetFormatChronoActivite(const wxString& activity)
{
    if (activity == "FOND" || activity == "ROL" || activity == "CN" || activity == "BIATH")
        return "[P100]%-1h%-1m%2s.%1f";
    return "[P10]%-1h%-1m%2s.%2f";
}

namespace
{
// Read in both directions by the two functions below, so a pair added here serves both.
const std::pair<const char*, const char*> kAcquisitions[] = {
    {"Acquis", "A"}, {"En cours", "E"}, {"Non acquis", "N"}};
} // namespace

// Letter case is ignored: "en cours" gives "E". An unknown label gives one space and not an empty
// text, so a test for empty does not detect it.
wxString myBase::GetCodeAcquisition(const wxString& label)
{
    for (const auto& [name, code] : kAcquisitions)
        if (label.CmpNoCase(name) == 0)
            return code;
    return " ";
}

// Here the code must match exactly, capital included. An unknown one, the space given by
// GetCodeAcquisition among them, has an empty label.
wxString myBase::GetLibelleAcquisition(const wxString& code)
{
    for (const auto& [name, letter] : kAcquisitions)
        if (code == letter)
            return name;
    return wxString();
}
