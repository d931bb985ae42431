// The Transact-SQL statements that read a period of the lessons database on
// SQL Server: the period's courses, their timetable slots with counts and
// lists, the pupils booked on a set of slots and the circuit members among
// them. Values enter the texts as integer code lists (checked to be nothing
// else), date literals and quoted literals (single quotes doubled, the rule
// of SQL Server's literals).
#include "advTools.h"
#include "myBaseQRX.h"
#include "sqlData.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlTable.h"

namespace
{
// Labels of the courses that stand for hours added or removed.
const wchar_t* const kHourAdjustments =
    L"'Heure ajoutée','Heure retirée','Heure ajoutée réajustement','Heure retirée réajustement'";

// The first day at midnight, as a date-time literal.
wxString Start(const sqlDate& first)
{
    // Only the day number is taken over, so the comparison with H.Fin starts at the very beginning
    // of the day. The statements put this text right after ">=" without adding quotes, unlike the
    // text of Last.
    sqlDatetime midnight;
    midnight.SetDayNumber(first.GetDayNumber());
    return midnight.GetSQL();
}

// The last day as its literal's date part (" 23:59'" follows).
wxString Last(const sqlDate& last)
{
    // The callers write the opening quote before this text and the time and closing quote after
    // it, so it must stay a bare date. The 23:59 lets slots that begin during the last day still
    // count as part of the period.
    return last.Format("%4Y/%2M/%2D");
}

// Joins the values as quoted literals for an IN list: FRA and ENG give 'FRA','ENG'. An empty list
// gives an empty text, and "IN()" is not valid SQL, so the callers test for emptiness first.
wxString Literals(const wxArrayString& values)
{
    wxString text;
    for (const wxString& value : values)
        text += (text.empty() ? "" : ",") + sqlChar::Quote(value);
    return text;
}

// The filter conditions of the slot statement, each " AND ..." in its order.
wxString SlotFilters(const myBaseQRX::Filters& f)
{
    wxString text;
    // Appends to `text` through the captured reference. Every condition starts with " AND ", so
    // the result can only follow an existing WHERE condition.
    const auto in = [&](const char* column, const wxArrayString& values) {
        if (!values.empty())
            text += wxString(" AND ") + column + " IN(" + Literals(values) + ")";
    };
    in("P.Code_Cours", f.cours);
    in("P.Code_Specialite", f.specialites);
    in("C.Code_Classe_Age", f.classesAge);
    in("P.Code_Rendez_Vous", f.rendezVous);
    // Levels and languages sit in tables of their own, joined by outer joins, and a course may
    // instead be flagged as open to all with 'O'. A course without any level row has a null PNE
    // code and passes through that flag alone. The parentheses keep the OR from loosening the
    // conditions before it. As the test acts on joined rows before grouping, a course not open to
    // all shows only the listed levels in ListeNiveau.
    if (!f.niveaux.empty())
        text += " AND (PNE.Code_Niveau_Ens IN(" + Literals(f.niveaux) + ") OR P.Tous_Niveaux_Ens='O')";
    if (!f.langues.empty())
        text += " AND (PL.Code_Langue IN(" + Literals(f.langues) + ") OR P.Toutes_Langues='O')";
    return text;
}

// Cuts every text longer than its column's length and trims its trailing
// blanks, as a read through a buffer of that length gives it.
void FitTexts(sqlTable* table)
{
    for (int c = 0; c < table->GetNbColumns(); ++c)
    {
        const sqlField* column = table->GetColumn(c);
        const int size = column->GetSize();
        // A size of 1 would leave a length of 0 and wipe the text, so the one-character columns
        // are passed over. Numbers and dates are left alone too.
        if (size <= 1 || !column->IsString())
            continue;
        // The size counts one position more than the characters kept: a column of size 31 keeps 30
        // characters, one of size 7 keeps 6.
        const size_t length = static_cast<size_t>(size - 1);
        for (int r = 0; r < table->GetNbRows(); ++r)
        {
            wxString text = table->GetCell(c, r);
            // A text that fits is not rewritten, so its trailing blanks stay. Trimming follows the
            // cut because the cut itself can end on a blank: "Jean Pierre" cut to 5 characters is
            // "Jean ", then "Jean".
            if (text.length() <= length)
                continue;
            text.Truncate(length);
            text.Trim(true);
            table->SetCell(c, r, text);
        }
    }
}

// `length` is the column size as FitTexts reads it, so it must be one more than the number of
// characters wanted, except for size 1, which is not cut at all.
int AddText(sqlTable* table, const wxString& name, int length)
{
    return table->AddColumn(new sqlField(new sqlChar(sqlTypeChar, length, wxString()), name));
}

// Both table builders take the pupil's code column from here, so the pupil table and the
// circuit-member table agree on its type in either form.
int AddCode(sqlTable* table, const wxString& name, bool withEngine)
{
    return withEngine ? table->AddColumnLong(name) : table->AddColumnChar(name);
}
} // namespace

// ---------------------------------------------------------------- statement texts

bool myBaseQRX::IsCodeList(const wxString& codes)
{
    // The character test alone would accept "," or "1,,2", which break an IN list, so the
    // separators are checked first. "12,7" passes; "12, 7", "-3" and the empty text do not. The
    // size of the numbers is not checked.
    if (codes.empty() || codes.StartsWith(",") || codes.EndsWith(",") || codes.Contains(",,"))
        return false;
    return codes.find_first_not_of("0123456789,") == wxString::npos;
}

// A slot counts as soon as it overlaps the period: it starts no later than the last day at 23:59
// and ends no earlier than the first day at midnight. For 6 to 12 January, a slot from the 5th at
// 22:00 to the 6th at 01:00 is in, and one ending on the 5th at 17:00 is out. DISTINCT gives a
// course with five such slots once. A course whose label is null is left out, since NOT IN against
// a list is then not true.
wxString myBaseQRX::StatementListePrestation(const sqlDate& first, const sqlDate& last)
{
    // The text starts as a wxString because kHourAdjustments is a wide literal, and two character
    // pointers cannot be joined with "+".
    return wxString("SELECT DISTINCT P.Code_Prestation FROM Horaire H,Prestation P,Cours C,Type_Cours TC WHERE "
                    "H.Code_Prestation=P.Code_Prestation AND P.Code_Cours=C.Code_Cours AND "
                    "C.Code_Type_Cours=TC.Code_Type_Cours AND P.Libelle_Prestation NOT IN (SELECT "
                    "Code_Periode_Bulletin FROM Periode_Bulletin) AND P.Libelle_Prestation NOT IN (") +
           kHourAdjustments + ") AND P.Code_Specialite IS NOT NULL AND TC.Type_LP='" + "N" + "' AND H.Debut<='" +
           Last(last) + " 23:59' AND H.Fin>=" + Start(first) + " ORDER BY P.Code_Prestation";
}

// Builds one statement whose rows are timetable slots, not courses: a course with five slots in
// the period gives at least five rows. `codes` goes into the text unquoted in two places, so it
// must already have passed IsCodeList, as SelectPrestations ensures.
wxString myBaseQRX::StatementPrestations(const wxString& codes, const sqlDate& first, const sqlDate& last,
                                         const Filters& filters)
{
    const wxString start = Start(first);
    const wxString end = Last(last);
    // Counts the pupils of each slot by language, leaving out FRA and unknown languages. Two ENG
    // pupils and one DEU pupil on slot 12 give the rows (12, ENG, 2) and (12, DEU, 1), which
    // RepartitionEtranger later turns into "ENG=2" and "DEU=1".
    wxString sql =
        "WITH Compte_Langue(Code_Horaire,Code_Langue,Nombre) AS(SELECT H1.Code_Horaire,VPE1.Code_Langue,"
        "COUNT(HE1.Code_Horaire)Nombre FROM Prestation P1 JOIN Horaire H1 ON (P1.Code_Prestation=H1.Code_Prestation) "
        "LEFT OUTER JOIN Horaire_Eleve HE1 ON (H1.Code_Horaire=HE1.Code_Horaire) LEFT OUTER JOIN "
        "Vente_Prestation_Eleve VPE1 ON (HE1.Code_Vente_Prestation_Eleve=VPE1.Code_Vente_Prestation_Eleve AND "
        "HE1.Code_Vente_Prestation_Eleve IS NOT NULL) WHERE P1.Code_Prestation IN(" +
        codes + ") AND H1.Debut<='" + end + " 23:59' AND H1.Fin>=" + start +
        " AND VPE1.Code_Langue IS NOT NULL AND VPE1.Code_Langue<>'FRA' GROUP BY H1.Code_Horaire,VPE1.Code_Langue)";
    // The counts are subqueries tied to the slot because the joins multiply rows: 2 instructors, 3
    // levels and 8 pupils make 48 joined rows, while NombreEleve still answers 8. HeureDebut and
    // MinuteDebut look at the course's first slot from the start of the period, so all slots of a
    // course carry the same sort time: with slots on Monday at 9:15 and Tuesday at 14:00, both
    // rows hold 9 and 15. dbo.LIST is a function the database itself must provide.
    sql += "SELECT P.Code_Prestation,P.Code_Rendez_Vous,P.Code_Cours,P.Etat_Bloque_Prestation,P.Tous_Niveaux_Ens,"
           "P.Code_Specialite,C.Etat_Bloque_Cours,C.Code_Classe_Age,P.Toutes_Langues,H.Code_Horaire,H.Debut,H.Fin,"
           "H.Bloque,HR.Code_Mon,RTRIM(MR.Nom_Mon),RTRIM(MR.Prenom_Mon),ListeLangue=dbo.LIST(PL.Code_Langue),"
           "ListeNiveau=dbo.LIST(PNE.Code_Niveau_Ens),ListeMoniteur=dbo.LIST(RTRIM(M.Nom_Mon)+' '+RTRIM(M.Prenom_Mon)"
           "+' ('+RTRIM(M.Code_Mon)+')'),MAX(N.Valeur_Niveau_Ens),NombreMoniteur=(SELECT COUNT(HM3.Code_Horaire) FROM "
           "Horaire_Moniteur HM3 WHERE H.Code_Horaire=HM3.Code_Horaire),NombreEleve=(SELECT COUNT(HE2.Code_Horaire) "
           "FROM Horaire_Eleve HE2 WHERE H.Code_Horaire=HE2.Code_Horaire AND HE2.Code_Vente_Prestation_Eleve IS NOT "
           "NULL),NombreVente=(SELECT COUNT(VPE4.Code_Vente) FROM Horaire_Eleve HE4,Etape_Vente EV4,"
           "Etape_Vente_Prestation EVP4,Vente_Prestation_Eleve VPE4 WHERE HE4.Code_Horaire=H.Code_Horaire AND "
           "HE4.Code_Vente_Prestation_Eleve=VPE4.Code_Vente_Prestation_Eleve AND "
           "VPE4.Code_Vente_Prestation_Eleve=EVP4.Code_Vente_Prestation_Eleve AND "
           "EVP4.Code_Etape_Vente=EV4.Code_Etape_Vente AND EV4.Type_Vente='V'),NombreEtranger=(SELECT "
           "COUNT(VPE5.Code_Langue) FROM Horaire_Eleve HE5,Vente_Prestation_Eleve VPE5 WHERE "
           "HE5.Code_Horaire=H.Code_Horaire AND HE5.Code_Vente_Prestation_Eleve=VPE5.Code_Vente_Prestation_Eleve AND "
           "VPE5.Code_Langue<>'FRA'),RepartitionEtranger=dbo.LIST(RTRIM(CL.Code_Langue)+'='+RTRIM(CAST(CL.Nombre AS "
           "VARCHAR(8)))),HeureDebut=(SELECT TOP 1 DATEPART(HOUR,H5.Debut) FROM Horaire H5 WHERE "
           "H5.Code_Prestation=P.Code_Prestation And H5.Debut >=" +
           start +
           " ORDER BY H5.Debut),MinuteDebut=(SELECT TOP 1 DATEPART(MINUTE,H6.Debut) FROM Horaire H6 WHERE "
           "H6.Code_Prestation=P.Code_Prestation And H6.Debut >=" +
           start + " ORDER BY H6.Debut)";
    // Only Cours and Horaire are inner joins, so a slot without instructor, person in charge,
    // pupil, level or language still gives a row. The test on HE.Code_Vente_Prestation_Eleve
    // belongs in the ON clause: in the WHERE clause it would remove the slots that have no pupil.
    sql += " FROM Prestation P JOIN Cours C ON (P.Code_Cours=C.Code_Cours) JOIN Horaire H ON "
           "(P.Code_Prestation=H.Code_Prestation) LEFT OUTER JOIN Compte_Langue CL ON (CL.Code_Horaire=H.Code_Horaire) "
           "LEFT OUTER JOIN Horaire_Moniteur HM ON (H.Code_Horaire=HM.Code_Horaire) LEFT OUTER JOIN "
           "Horaire_Responsable HR ON (H.Code_Horaire=HR.Code_Horaire) LEFT OUTER JOIN Moniteur MR ON "
           "(HR.Code_Mon=MR.Code_Mon) LEFT OUTER JOIN Moniteur M ON (HM.Code_Mon=M.Code_Mon) LEFT OUTER JOIN "
           "Horaire_Eleve HE ON (H.Code_Horaire=HE.Code_Horaire AND HE.Code_Vente_Prestation_Eleve IS NOT NULL) LEFT "
           "OUTER JOIN Prestation_Niveau_Ens PNE ON (P.Code_Prestation=PNE.Code_Prestation) LEFT OUTER JOIN "
           "Niveau_Ens N ON (PNE.Code_Niveau_Ens=N.Code_Niveau_Ens) LEFT OUTER JOIN Prestation_Langue PL ON "
           "(P.Code_Prestation=PL.Code_Prestation)";
    // The period is tested again although the codes were chosen by it, because a listed course may
    // also have slots outside the period.
    sql += " WHERE P.Code_Prestation IN(" + codes + ") AND H.Debut<='" + end + " 23:59' AND H.Fin>=" + start +
           SlotFilters(filters);
    // Every selected column that is neither an aggregate nor a subquery must be named here, or the
    // server refuses the statement. HR.Code_Mon is among them, so a slot with two people in charge
    // gives two rows. LoadWeek walks the rows in this order, so the sort also decides the order in
    // which courses are handed to the dashboard's table.
    sql += " GROUP BY P.Code_Prestation,P.Code_Rendez_Vous,P.Code_Cours,P.Etat_Bloque_Prestation,P.Tous_Niveaux_Ens,"
           "P.Code_Specialite,C.Etat_Bloque_Cours,C.Code_Classe_Age,P.Toutes_Langues,H.Code_Horaire,H.Debut,H.Fin,"
           "H.Bloque,HR.Code_Mon,MR.Nom_Mon,MR.Prenom_Mon ORDER BY P.Code_Specialite,MAX(N.Valeur_Niveau_Ens),"
           "ListeLangue,P.Code_Rendez_Vous,C.Code_Classe_Age,HeureDebut,MinuteDebut,P.Code_Prestation";
    return sql;
}

// The 17 selected values must keep the order of NewTableEleve's columns, because rows are stored
// by position; the nulls and the blank at the end stand for Sexe, An, Point and Marquage. A
// pupil's slots are gathered by dbo.LIST within a group, and the instructor is part of the group:
// slots 101 and 102 with one instructor give one row, with two instructors two rows. There is no
// ORDER BY here; LoadWeek sorts the table itself.
wxString myBaseQRX::StatementEleves(const wxString& horaires)
{
    return wxString("SELECT DISTINCT E.Code_Eleve,E.Nom_Eleve,E.Prenom_Eleve,E.Code_Titre_Familial,CAST(NULL AS "
                    "CHAR(30)) COLLATE SQL_Latin1_General_CP850_BIN Remarque,Code_Niveau_Ens,Code_Langue,"
                    "Code_Classe_Age,MAX(Code_Etape_Vente)code_etape,A.Numero_Adherent,HE.Dossard,HME.Code_Mon, "
                    "dbo.LIST(HE.Code_Horaire), null, null, null, ' '  FROM Horaire_Eleve HE JOIN "
                    "Vente_Prestation_Eleve VPE ON (HE.Code_Vente_Prestation_Eleve=VPE.Code_Vente_Prestation_Eleve) "
                    "JOIN Etape_Vente_Prestation EVP ON "
                    "(VPE.Code_Vente_Prestation_Eleve=EVP.Code_Vente_Prestation_Eleve) JOIN Eleve E ON "
                    "(VPE.Code_Eleve=E.Code_Eleve) LEFT OUTER JOIN Adherent A On (E.Code_Eleve=A.Code_Eleve) LEFT "
                    "OUTER JOIN Horaire_Moniteur_Eleve HME On (HE.Code_Horaire=HME.Code_Horaire AND "
                    "HE.Code_Horaire_Eleve=HME.Code_Horaire_Eleve)  WHERE EVP.Etat_Vente_Prestation_Eleve<>'") +
           "A" + "'" + " AND HE.Code_Horaire IN(" + horaires + ")" +
           " GROUP BY E.Code_Eleve,Nom_Eleve,Prenom_Eleve,E.Code_Titre_Familial,Code_Niveau_Ens,Code_Langue,"
           "Code_Classe_Age,A.Numero_Adherent,HE.Dossard,HME.Code_Mon ";
}

// The 19 values follow the columns of NewTableEleveBrisalp by position. No slot is selected, so
// DISTINCT brings a pupil booked on five slots down to one row when the other values agree. The
// outer join keeps pupils without a row in Adherent, with that table's columns null. A booking
// whose state is null fails the "<>" test and is left out.
wxString myBaseQRX::StatementElevesBrisalp(const wxString& horaires)
{
    return wxString(" SELECT distinct A.Numero_Adherent,Code_Titre_Familial,Nom_Eleve,Prenom_Eleve,Date_Naissance,"
                    "Adresse1_Adherent,Adresse2_Adherent,Adresse3_Adherent,Code_Postal_Adherent,Ville_Adherent,"
                    "Code_Pays_Adherent,E_Mail,Code_Niveau_Ens,Sexe_Adherent,E.Code_Eleve,Point_Open_Dorvo,Dossard,"
                    "Point_Open_Rusk,Point_Open_Salk  FROM Horaire_Eleve HE JOIN Vente_Prestation_Eleve VPE ON "
                    "(HE.Code_Vente_Prestation_Eleve=VPE.Code_Vente_Prestation_Eleve) JOIN Etape_Vente_Prestation "
                    "EVP ON (VPE.Code_Vente_Prestation_Eleve=EVP.Code_Vente_Prestation_Eleve) JOIN Eleve E ON "
                    "(VPE.Code_Eleve=E.Code_Eleve) LEFT OUTER JOIN Adherent A ON (E.Code_Eleve=A.Code_Eleve) WHERE "
                    "EVP.Etat_Vente_Prestation_Eleve<>'") +
           "A" + "' AND Code_Horaire IN (" + horaires + ")  ORDER BY Nom_Eleve,Prenom_Eleve";
}

// ---------------------------------------------------------------- table forms

sqlTable* myBaseQRX::NewTableEleve(bool withEngine)
{
    // Adding, removing or moving a column here requires the same change in StatementEleves, as the
    // column names play no part in matching the two.
    auto* table = new sqlTable("Eleve");
    AddCode(table, "Code_Eleve", withEngine);
    AddText(table, "Nom_Eleve", 31);
    AddText(table, "Prenom_Eleve", 31);
    AddText(table, "Titre", 7);
    AddText(table, "Commentaire", 31);
    AddText(table, "Code_Niveau_Ens", 7);
    AddText(table, "Code_Langue", 7);
    AddText(table, "Code_Classe_Age", 7);
    AddText(table, "Code_Etape", 7);
    AddText(table, "Numero_Adherent", 11);
    AddText(table, "Dossard", 7);
    AddText(table, "Code_Mon", 7);
    // Without a length: a pupil's slot list is never cut (a cut list loses
    // slots, and a cut number could name another slot).
    table->AddColumnChar("lstCodeHoraire");
    // The statement sends no real value for this column and the three after it: they only reserve
    // their places in the row.
    AddText(table, "Sexe", 1);
    AddText(table, "An", 4);
    table->AddColumnDouble("Point");
    AddText(table, "Marquage", 1);
    return table;
}

// The names differ from those of the statement, for example "nom" for Nom_Eleve, which works only
// because the rows are filled by position.
sqlTable* myBaseQRX::NewTableEleveBrisalp(bool withEngine)
{
    auto* table = new sqlTable("EleveBrisalpComplet");
    AddText(table, "numero open", 11);
    AddText(table, "titre", 7);
    AddText(table, "nom", 31);
    AddText(table, "prenom", 31);
    table->AddColumnDatetime("annee");
    AddText(table, "adresse 1", 31);
    AddText(table, "adresse 2", 31);
    AddText(table, "adresse 3", 31);
    AddText(table, "code postal", 6);
    AddText(table, "ville", 31);
    AddText(table, "pays", 31);
    AddText(table, "email", 31);
    AddText(table, "niveau", 31);
    AddText(table, "Sexe", 2);
    AddCode(table, "Code_eleve", withEngine);
    // Dossard stands between the point columns because the statement selects it there. Grouping
    // the three point columns together here alone would store a Dossard text in a number column.
    table->AddColumnLong("Point_open_Dorvo");
    AddText(table, "Dossard", 7);
    table->AddColumnLong("Point_open_Rusk");
    table->AddColumnLong("Point_open_Salk");
    return table;
}

// ---------------------------------------------------------------- operations

wxString myBaseQRX::GetListePrestation(const sqlDate& first, const sqlDate& last)
{
    if (!m_engine)
        return wxString();
    // The caller's table is held by a smart pointer so that it is freed on return. Rows 12, 15 and
    // 40 become "12,15,40", the form that IsCodeList accepts.
    std::unique_ptr<sqlTable> rows(m_engine->SelectTable(StatementListePrestation(first, last)));
    wxString codes;
    if (rows && rows->GetNbColumns() > 0)
        for (int r = 0; r < rows->GetNbRows(); ++r)
            codes += (codes.empty() ? "" : ",") + rows->GetCell(0, r);
    return codes;
}

sqlTable* myBaseQRX::SelectPrestations(const wxString& codes, const sqlDate& first, const sqlDate& last,
                                       const Filters& filters)
{
    // The empty list is tested before the assertion because a period without courses is a normal
    // case, whereas a malformed list is a programming error and is reported.
    if (!m_engine || codes.empty() || !advTools::Assert(IsCodeList(codes)))
        return nullptr;
    return m_engine->SelectTable(StatementPrestations(codes, first, last, filters));
}

wxString myBaseQRX::GetListeHoraire() const
{
    wxString list;
    if (!m_prestations)
        return list;
    // The column is looked up once, before the loop. Without it the result is empty, which
    // LoadWeek treats as a week without slots.
    const int column = m_prestations->GetIndexColumn("Code_Horaire");
    if (column < 0)
        return list;
    // A slot number is repeated when the slot has several rows, for instance one per person in
    // charge. That does not change what an IN list selects, so no duplicates are removed.
    for (int r = 0; r < m_prestations->GetNbRows(); ++r)
        list += (list.empty() ? "" : ",") + m_prestations->GetCell(column, r);
    return list;
}

sqlTable* myBaseQRX::SelectEleves(const wxString& horaires)
{
    // The table is made before any test, so the caller gets a table with its columns even when
    // nothing is asked of the server, and owns it in every case.
    sqlTable* table = NewTableEleve(m_engine != nullptr);
    if (m_engine && !horaires.empty() && advTools::Assert(IsCodeList(horaires)))
    {
        m_engine->SelectIntoTable(table, StatementEleves(horaires), true, -1);
        // The cut must follow the read, as it works on the rows already stored: a name of 35
        // characters keeps its first 30.
        FitTexts(table);
    }
    return table;
}

sqlTable* myBaseQRX::SelectElevesBrisalp(const wxString& horaires)
{
    sqlTable* table = NewTableEleveBrisalp(m_engine != nullptr);
    // The same guard as in SelectEleves: the slot list enters the statement unquoted, so nothing
    // but integers and commas may pass.
    if (m_engine && !horaires.empty() && advTools::Assert(IsCodeList(horaires)))
    {
        m_engine->SelectIntoTable(table, StatementElevesBrisalp(horaires), true, -1);
        FitTexts(table);
    }
    return table;
}

// Works in stages on the server: #PRESTATIONCC takes the courses of the period, the level and
// language filters then delete from it, and the lists of languages and levels are built for the
// courses that remain. SQL Server shows a "#" table only to the session that made it, so all the
// statements must go through the same engine.
sqlTable* myBaseQRX::SelectPrestationsTemp(const sqlDate& first, const sqlDate& last, const Filters& filters)
{
    if (!m_engine)
        return nullptr;
    const wxString start = Start(first);
    // Here each condition ends with a blank instead of starting with one, because the text is set
    // between a blank and "GROUP BY".
    wxString filter;
    const auto in = [&](const char* column, const wxArrayString& values) {
        if (!values.empty())
            filter += wxString("AND ") + column + " IN(" + Literals(values) + ") ";
    };
    // Only the filters on a single column of the course go into the first statement. Levels and
    // languages are applied afterwards by `keep`.
    in("P.Code_Cours", filters.cours);
    in("P.Code_Specialite", filters.specialites);
    in("C.Code_Classe_Age", filters.classesAge);
    in("P.Code_Rendez_Vous", filters.rendezVous);

    // Declared in the reverse order of their drops: each goes with its
    // object, #Niveau first and #PRESTATIONCC last, also on an early return.
    CTableTemporaire prestations(m_engine), plangue(m_engine), langue(m_engine), pniveau(m_engine), niveau(m_engine);
    // Date_Debut is the earliest start among the slots that overlap the period, not among all the
    // slots of the course. It serves as the last sort key of the result.
    prestations.Create(wxString("SELECT DISTINCT P.Code_Prestation,MIN(H.Debut)Date_Debut INTO #PRESTATIONCC FROM "
                                "Horaire H,Prestation P,Cours C,Type_Cours TC WHERE "
                                "H.Code_Prestation=P.Code_Prestation AND P.Code_Cours=C.Code_Cours AND "
                                "C.Code_Type_Cours=TC.Code_Type_Cours AND P.Libelle_Prestation NOT IN (SELECT "
                                "Code_Periode_Bulletin FROM Periode_Bulletin) AND P.Libelle_Prestation NOT IN (") +
                       kHourAdjustments + ") AND P.Code_Specialite IS NOT NULL AND TC.Type_LP='" + "N" +
                       "' AND H.Debut<='" + Last(last) + " 23:59' AND H.Fin>=" + start + " " + filter +
                       "GROUP BY P.Code_Prestation ORDER BY P.Code_Prestation");
    // The following statements all find their courses through this code, hence the index.
    m_engine->Query("CREATE INDEX iDiesePrestation ON #PRESTATIONCC(Code_Prestation)");
    // A level or language filter keeps the courses that have one of the
    // values or are open to all.
    const auto keep = [&](CTableTemporaire& kept, const char* name, const char* table, const char* alias,
                          const char* column, const char* all, const char* index, const wxArrayString& values) {
        const wxString n(name);
        // First the courses that have at least one of the listed values.
        kept.Create("SELECT DISTINCT P.Code_Prestation INTO " + n + " FROM " + table + " " + alias +
                    ",Prestation P,#PRESTATIONCC TP WHERE TP.Code_Prestation=P.Code_Prestation AND "
                    "P.Code_Prestation=" +
                    alias + ".Code_Prestation AND " + alias + "." + column + " IN(" + Literals(values) +
                    ")ORDER BY P.Code_Prestation");
        // Then the courses open to all. One that is in both sets is stored twice, which is
        // harmless since the table is only used for a membership test.
        m_engine->Query("INSERT INTO " + n +
                        " SELECT DISTINCT P.Code_Prestation FROM Prestation P,#PRESTATIONCC TP WHERE "
                        "TP.Code_Prestation=P.Code_Prestation AND P." +
                        all + "='O' ORDER BY P.Code_Prestation");
        m_engine->Query(wxString("CREATE INDEX ") + index + " ON " + n + "(Code_Prestation)");
        // Must come after both fills: run earlier, it would delete the courses that are kept only
        // because they are open to all.
        m_engine->Query("DELETE FROM #PRESTATIONCC WHERE Code_Prestation NOT IN (SELECT Code_Prestation FROM " + n +
                        ")");
        // Frees the name on the server, as #Niveau and #Langue are created again below with other
        // columns. It also empties the object's name, so the next Create reads it afresh from its
        // statement.
        kept.Drop();
    };
    // Each call deletes from the same #PRESTATIONCC, so a course must satisfy both filters when
    // both are given.
    if (!filters.niveaux.empty())
        keep(niveau, "#Niveau", "Prestation_Niveau_Ens", "PNE", "Code_Niveau_Ens", "Tous_Niveaux_Ens", "iDieseNiveau",
             filters.niveaux);
    if (!filters.langues.empty())
        keep(langue, "#Langue", "Prestation_Langue", "PL", "Code_Langue", "Toutes_Langues", "iDieselangue",
             filters.langues);
    // Takes all the languages of the remaining courses, not just those of the filter: a course
    // kept for ENG still lists its DEU.
    plangue.Create("SELECT PL.Code_Prestation,PL.Code_Langue INTO #PLANGUE FROM #PRESTATIONCC P,Prestation_Langue PL "
                   "WHERE PL.Code_Prestation=P.Code_Prestation ORDER BY PL.Code_Prestation,PL.Code_Langue");
    // Brings the languages down to one row per course, so that the final join does not multiply
    // the courses.
    langue.Create("SELECT PL.Code_Prestation,dbo.LIST(PL.Code_Langue)Langue INTO #Langue FROM #PLANGUE PL GROUP BY "
                  "PL.Code_Prestation ORDER BY PL.Code_Prestation");
    m_engine->Query("CREATE INDEX iDieselangue ON #Langue(Code_Prestation)");
    // Valeur_Niveau_Ens is carried along because the next level table needs its maximum for
    // sorting.
    pniveau.Create("SELECT PN.Code_Prestation,PN.Code_Niveau_Ens,N.Valeur_Niveau_Ens INTO #PNIVEAU FROM #PRESTATIONCC "
                   "P,Prestation_Niveau_Ens PN,Niveau_Ens N WHERE PN.Code_Prestation=P.Code_Prestation AND "
                   "PN.Code_Niveau_Ens=N.Code_Niveau_Ens ORDER BY PN.Code_Prestation,PN.Code_Niveau_Ens");
    m_engine->Query("CREATE INDEX iDiesePNiveau ON #PNIVEAU(Code_Prestation,Code_Niveau_Ens)");
    // Valeur, the highest level value of the course, places it in the final order, as
    // MAX(N.Valeur_Niveau_Ens) does in StatementPrestations.
    niveau.Create("SELECT PN.Code_Prestation,dbo.LIST(PN.Code_Niveau_Ens)Niveau,MAX(Valeur_Niveau_Ens)Valeur INTO "
                  "#Niveau FROM #PNIVEAU PN GROUP BY PN.Code_Prestation ORDER BY PN.Code_Prestation");
    m_engine->Query("CREATE INDEX iDieseNiveau ON #Niveau(Code_Prestation)");
    // The outer joins keep courses that have no level or no language, with a null list. The return
    // value is computed before the local objects are destroyed, so the temporary tables still
    // exist while this statement runs.
    return m_engine->SelectTable(
        "SELECT DISTINCT P.Code_Prestation,P.Code_Rendez_Vous,P.Code_Cours,P.Etat_Bloque_Prestation, "
        "P.Tous_Niveaux_Ens,P.Code_Specialite,C.Etat_Bloque_Cours,C.Code_Classe_Age, "
        "P.Toutes_Langues,L.Langue,N.Niveau,PT.Date_Debut,N.Valeur FROM Prestation P JOIN #PRESTATIONCC PT ON "
        "(P.Code_Prestation=PT.Code_Prestation) JOIN Cours C ON (P.Code_Cours=C.Code_Cours) LEFT OUTER JOIN #Niveau N "
        "ON(P.Code_Prestation=N.Code_Prestation) LEFT OUTER JOIN #Langue L ON(P.Code_Prestation=L.Code_Prestation) "
        "ORDER BY P.Code_Specialite,N.Valeur,L.Langue,P.Code_Rendez_Vous,C.Code_Classe_Age,PT.Date_Debut");
}
