// The competitor tools page without window, on SQLite and the test MariaDB:
// each bulk update's rule over the rows (national codes, season teams,
// clubs, years, categories, points lists, licence validity, instructors),
// the distance per race, the deletion of every registration, and the code
// renames (conversions, outside entrants offline, race tickets fixed and
// unfixed), with codes holding quotes and backslashes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "advFileTestSupport.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentOutils.h"
#include "sqlCURLTestSupport.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
namespace co = myConcurrentOutils;

// Filled by the online test before it installs the hook and cleared again at its end, since a
// global would otherwise carry the address into the tests that follow.
wxString g_site;
// The exchange-site hook takes the address of this function, so it can't capture anything from the
// test. It hands back whatever g_site holds at the moment of the call.
wxString OutilsExchangeSite()
{
    return g_site;
}

// The lines, the last one rewritten by each progression text.
class ProgressLines : public MessageLines
{
public:
    // Overwrites the text of the last line and leaves its type alone. With no line yet the text is
    // dropped. A pass that adds one line and reports row after row therefore ends as one entry,
    // and lines.back() holds its final text, which the tests compare.
    void SetProgression(const wxString& text) override
    {
        if (!lines.empty())
            lines.back().first = text;
    }
};

// Each test starts with the rows of FirstStatements and with event 5 loaded, and drives the page
// functions through page, whose base and sink point into the fixture. A test that adds or changes
// registrations by SQL has to call Load again before the in-memory rows show them.
class ConcurrentOutilsTest : public CompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override
    {
        // The list must be static: copying an initializer_list doesn't copy its elements, so a
        // returned automatic list would leave the caller with dangling pointers. The expected
        // values depend on these rows: event 5 has six registrations and event 6 three, hence
        // "Ligne 6" and "Ligne 3" in the progress texts. Each registration starts with 12.5
        // points, so a null after the points pass shows that the pass emptied it.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Code_liste) Values "
            "(5, 'ALP', 'KVB', '2022', 522), (6, 'FOND', 'KVB', '2022', 522), (7, 'QRX', 'QRX', '2022', Null)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
            "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance) Values "
            "(5, 1, 'ALP', 'KVB', '2022', 'SL', 'G1', 'U18', 'T', '5 km'), "
            "(5, 2, 'ALP', 'KVB', '2022', 'SL', 'G1', 'SEN', 'M', '10 km'), "
            "(5, 3, 'ALP', 'KVB', '2022', 'SL', 'G1', 'SEN', 'F', '7 km'), "
            "(6, 1, 'FOND', 'KVB', '2022', 'CL', 'G1', 'SEN', 'T', '15 km'), "
            "(7, 1, 'QRX', 'QRX', '2022', 'SL', 'G1', 'SEN', 'T', Null)",
            "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, An_min, An_max, Sexe, "
            "Type) Values ('ALP', 'KVB', '2022', 'G1', 'U18', 2004, 2007, 'T', 'C'), "
            "('ALP', 'KVB', '2022', 'G1', 'SEN', 1900, 2003, 'M', 'C'), "
            "('ALP', 'KVB', '2022', 'G1', 'SENF', 1900, 2003, 'F', 'C')",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An, Nation, Comite, Club, "
            "Modif_manuel) Values "
            "(5, 'KVB1', 'UN', 'Anne', 'F', 2005, 'ITA', Null, Null, Null), "
            "(5, 'KVB2', 'DEUX', 'Paul', 'M', 1990, Null, 'XX', 'VIEUX', 'I'), "
            "(5, 'FIS9', 'NEUF', 'Ugo', 'M', 5, Null, Null, Null, Null), "
            "(5, 'FIS8', 'HUIT', 'Eva', 'F', Null, Null, Null, Null, Null), "
            "(5, 'QRX77', 'SEPT', 'Lou', 'F', Null, Null, Null, Null, Null), "
            "(5, 'MON42', 'MONI', 'Max', 'M', 1980, Null, Null, Null, Null), "
            "(6, 'KVB1', 'UN', 'Anne', 'F', 2005, Null, Null, Null, Null), "
            "(6, 'KVB2', 'DEUX', 'Paul', 'M', 1990, Null, Null, Null, Null), "
            "(6, 'KVB''5', 'QUOTE', 'Zoe', 'F', 1990, Null, Null, Null, Null), "
            "(7, 'QRX77', 'SEPT', 'Lou', 'F', 2012, Null, Null, Null, Null)",
            "Update Resultat Set Point = 12.5",
            "Update Resultat Set Categ = 'u18' Where Code_coureur = 'KVB1'",
            "Update Resultat Set Categ = 'SEN' Where Code_coureur In ('KVB2', 'FIS8')",
            "Insert Into Coureur (Code_coureur, Code_nation, Code_comite, Code_club, Date_validite, Info) Values "
            "('KVB1', 'ITA', 'MB', '12', '2021-09-30', Null), ('KVB2', 'FRA', 'AP', '12', '2021-10-01', Null), "
            "('KVB3', 'FRA', 'SA', '99', '2022-10-01', Null), ('FIS9', 'SUI', Null, Null, Null, '300'), "
            "('FIS8', 'AUT', Null, Null, Null, '100')",
            "Insert Into Coureur_Equipe (matric, Code_saison, Code_comite, Nom_club) Values "
            "('1', '2022', 'DA', 'CLUB EQUIPE'), ('1', '2021', 'OLD', 'ANCIEN')",
            "Insert Into Club (Matric, Nom_reduit) Values (12, 'ES VAL')",
            "Insert Into Correspondance (Code1, Code2) Values ('FIS9', 'KVB3'), ('IFO1', 'KVB1'), "
            "('MON43', 'KVB2'), ('IFO\\5', 'KVB''5')",
            "Insert Into Brisalp (Code, Naissance) Values ('77', '2010-05-01')",
            "Insert Into Moniteur (Matric, Ecole, Diplome, Qrx) Values ('42', 'ESF X', 'MF', 'Q1'), "
            "('43', 'ESF Y', 'MN', 'Q2')",
            "Insert Into Classement_Coureur (Code_coureur, Type_classement, Code_liste, Point) Values "
            "('KVB1', 'FPU', 522, 45.20), ('KVB1', 'FOU', 522, 38.10), ('KVB1', 'FFU', 521, 1.0), "
            "('KVB2', 'FFU', 522, 60.0), ('KVB1', 'FAU', 522, 20.5), ('KVB2', 'FAU', 521, 30.0)",
        };
        return statements;
    }
    // Brings one event into memory and points the page at it. It can be called again within a
    // test, to switch event or to pick up rows just written by SQL.
    void Load(int event)
    {
        LoadRegistrations(*base, event, "2022");
        // GetRecord gives the table's own record, which CopyRowToRecord then fills from the
        // event's first race. The copy has to come before the two category loads, because they
        // read the race through this record.
        const sqlRecord* race = base->GetTable("Epreuve")->GetRecord();
        base->GetTable("Epreuve")->CopyRowToRecord(0);
        base->LoadCategorieBaseEpreuve(*race);
        base->LoadCategorieEpreuve(*race);
        page.base = base.get();
        page.sink = &lines;
    }
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A fatal failure or a skip in the parent's SetUp returns only from that function. Without
        // this check Load would go on with a base that may not have been set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        Load(5);
    }
    sqlTable& Rows() { return *base->GetTable("Resultat"); }
    // The tests read a negative index as "no such registration" and zero or more as present, which
    // is how they check that a code has been renamed.
    int Row(const wxString& code) { return Rows().GetIndexRowByName("Code_coureur", code); }
    // Reads the loaded row, where Stored asks the database. The two can differ on purpose: after
    // the category pass FIS9 shows the year 2005 while the table still holds 5.
    wxString Cell(const wxString& code, const wxString& column) { return Rows().GetCellByName(column, Row(code)); }
    // The fallback text "<null>" lets the case tables tell a null column from an empty one. The
    // column name goes into the statement as it stands, so it must be a plain column name, while
    // the code is quoted because some codes hold a quote.
    wxString Stored(int event, const wxString& code, const wxString& column)
    {
        return db->engine->SelectString(wxString::Format("Select %s From Resultat Where Code_evenement = %d And "
                                                         "Code_coureur = ",
                                                         column, event) +
                                            sqlChar::Quote(code),
                                        "<null>");
    }
    // Falls back to -1, which no Count(*) can give, so a failed query can't pass for a count of
    // zero.
    int Count(const wxString& sql) { return db->engine->SelectInt(sql, -1); }
    // Reads the points as a number rather than as text, so that 38.10 and 38.1 compare equal
    // whatever way the engine writes decimals. The fallback -1 matches no points value in the test
    // rows.
    double Points(int event, const wxString& code)
    {
        return db->engine->SelectDouble(
            wxString::Format("Select Point From Resultat Where Code_evenement = %d And Code_coureur = ", event) +
                sqlChar::Quote(code),
            -1);
    }

    // The page keeps a plain pointer to this sink, so both live in the fixture and last for the
    // whole test.
    ProgressLines lines;
    co::Page page;
};
} // namespace

TEST_P(ConcurrentOutilsTest, NationCommitteeAndClubFollowTheLicences)
{
    // KVB1 has team rows for two seasons, and only the one for 2022 may count: DA and not OLD.
    // FIS9 reaches licence KVB3 through the correspondence and takes its committee SA, but that
    // licence's club 99 has no row in Club, so the club stays null.
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Nation));
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Comite));
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Club));
    struct Case
    {
        const char* code;
        const char* nation;
        const char* comite;
        const char* club;
    } cases[] = {
        // A national code is "FRA" whatever its licence says; the season's
        // team gives committee and club.
        {"KVB1", "FRA", "DA", "CLUB EQUIPE"},
        // No team: the licence's committee and its club's short name.
        {"KVB2", "FRA", "AP", "ES VAL"},
        // Through the correspondence; the nation from its own licence; a
        // club unknown keeps the value.
        {"FIS9", "SUI", "SA", "<null>"},
        // No correspondence: the committee and club stay.
        {"FIS8", "AUT", "<null>", "<null>"},
        {"MON42", "<null>", "<null>", "<null>"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Stored(5, c.code, "Nation"), c.nation) << c.code;
        EXPECT_EQ(Stored(5, c.code, "Comite"), c.comite) << c.code;
        EXPECT_EQ(Stored(5, c.code, "Club"), c.club) << c.code;
        // A null column shows as an empty cell in the loaded rows. The wxString around c.comite is
        // needed: comparing two const char* would compare addresses and not text.
        EXPECT_EQ(Cell(c.code, "Comite"), wxString(c.comite) == "<null>" ? "" : c.comite) << c.code;
    }
    EXPECT_EQ(lines.lines.back().first, "MAJ Club : Traitement Ligne 6 Ok ...");
}

TEST_P(ConcurrentOutilsTest, YearCategoryAndInstructor)
{
    // The year pass runs first because the category is worked out from the year. QRX77 is
    // registered without one and gets 2010 from the Brisalp row with code 77.
    ASSERT_TRUE(co::RunUpdate(page, co::Update::An));
    // The circuit member's birth date gives its year.
    EXPECT_EQ(Stored(5, "QRX77", "An"), "2010");
    // 2010 lies after the last U18 year, 2007, so QRX77 has a year and still no category. KVB1
    // starts as "u18" and ends as "U18", the spelling of the category table. FIS8 starts as SEN
    // and loses it, since a category isn't kept without a year.
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Categorie));
    struct Case
    {
        const char* code;
        const char* categ;
        const char* shownYear;
    } cases[] = {
        {"KVB1", "U18", "2005"},
        {"KVB2", "SEN", "1990"},
        // Two digits pivot on the season: 5 is 2005 (shown, not written).
        {"FIS9", "U18", "2005"},
        // No year: no category.
        {"FIS8", "<null>", ""},
        {"QRX77", "<null>", "2010"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Stored(5, c.code, "Categ"), c.categ) << c.code;
        EXPECT_EQ(Cell(c.code, "An"), c.shownYear) << c.code;
    }
    // The pivoted year serves to choose the category and to fill the cell, but the stored year
    // keeps its two-digit form.
    EXPECT_EQ(Stored(5, "FIS9", "An"), "5");

    // MON42 finds instructor 42 by the number in its own code. KVB2 goes through its
    // correspondence MON43 to instructor 43. KVB1 corresponds only to IFO1, which is no instructor
    // code, so its team stays null.
    ASSERT_TRUE(co::RunUpdate(page, co::Update::EquipeQRX));
    EXPECT_EQ(Stored(5, "MON42", "Equipe"), "ESF X");
    EXPECT_EQ(Stored(5, "MON42", "Groupe"), "MF");
    EXPECT_EQ(Stored(5, "MON42", "Centre"), "Q1");
    EXPECT_EQ(Stored(5, "MON42", "Code_mon"), "42");
    // A national code through its instructor correspondence.
    EXPECT_EQ(Stored(5, "KVB2", "Equipe"), "ESF Y");
    EXPECT_EQ(Stored(5, "KVB1", "Equipe"), "<null>");
}

TEST_P(ConcurrentOutilsTest, PointsTakeTheBestOfTheCombinedLists)
{
    // Alpine national: the list type FAU of list 522.
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Point));
    EXPECT_DOUBLE_EQ(Points(5, "KVB1"), 20.5);
    // KVB2 has 60.0 in FFU of list 522 and 30.0 in FAU of list 521. Neither has both the right
    // type and the right list, so its 12.5 is emptied rather than kept.
    EXPECT_EQ(Stored(5, "KVB2", "Point"), "<null>");
    // Cross-country national (FFU): the smallest of FFU, FPU, FBU, FOU.
    Load(6);
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Point));
    // Of KVB1's rows, FPU 45.20 and FOU 38.10 belong to list 522 and 38.10 is the smaller. The 1.0
    // in FFU is lower but belongs to list 521, and the FAU 20.5 isn't one of the combined types.
    EXPECT_DOUBLE_EQ(Points(6, "KVB1"), 38.1);
    EXPECT_DOUBLE_EQ(Points(6, "KVB2"), 60);
    // The ski school: every point emptied.
    Load(7);
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Point));
    EXPECT_EQ(Stored(7, "QRX77", "Point"), "<null>");
}

TEST_P(ConcurrentOutilsTest, LicenceValidityMarks)
{
    // The limit for season 2022 is 1 October 2021, the day itself included: KVB1 misses it by one
    // day and KVB2 just meets it. For international codes Info is compared with 225, so 300 passes
    // and 100 is marked.
    ASSERT_TRUE(co::RunUpdate(page, co::Update::ValiditeLicence));
    struct Case
    {
        const char* code;
        const char* mark;
    } cases[] = {
        // Valid until 2021-09-30 in season 2022: before 1 October.
        {"KVB1", "D"},
        // Valid until 2021-10-01: its "I" kept.
        {"KVB2", "I"},
        // International, its own licence's Info 300 not below the list
        // (522 read as 225).
        {"FIS9", "<null>"},
        // Info 100 is below: "F".
        {"FIS8", "F"},
        {"MON42", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stored(5, c.code, "Modif_manuel"), c.mark) << c.code;
}

TEST_P(ConcurrentOutilsTest, GlobalUpdateRunsEveryPassAndANonNumericSeasonMarksNoDate)
{
    // Changed after the load, so the registrations are those of 2022 and only the passes see the
    // unusable season. With 2022 KVB1 would get a "D"; here there is no limit date to compare
    // with.
    base->SetActiveSaison("abc");
    ASSERT_TRUE(co::UpdateGlobalKVB(page));
    EXPECT_EQ(Stored(5, "KVB1", "Modif_manuel"), "<null>");
    EXPECT_EQ(Stored(5, "KVB1", "Nation"), "FRA");
    // Without a number the season gives no pivot: 1900 is added.
    EXPECT_EQ(Cell("FIS9", "An"), "1905");
    std::vector<wxString> firsts;
    for (const auto& [text, type] : lines.lines)
        firsts.push_back(text.BeforeFirst(':'));
    // Seven lines and not one per row, because the progress texts rewrite the last line instead of
    // adding to the list.
    EXPECT_EQ(firsts.size(), 7u);
}

TEST_P(ConcurrentOutilsTest, DistanceAsksPerRace)
{
    // One answer for each race of the event, in race order: U18 of any sex, SEN men, SEN women.
    // The refusal in the middle checks that a No skips its own race and doesn't end the walk.
    prompt.answers = {wxYES, wxNO, wxYES};
    EXPECT_EQ(co::UpdateDistance(page), 2);
    EXPECT_EQ(prompt.entries.size(), 3u);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Confirmation mise à jour pour la catégorie : U18/T et la distance : 5 km ? "));
    // U18 of any sex by its code, ignoring case; SEN men refused; SEN
    // women.
    EXPECT_EQ(Stored(5, "KVB1", "Distance"), "5 km");
    // KVB2 is the SEN man whose race was refused. He doesn't take the 7 km of the next race
    // either, which has the same category code but is for women.
    EXPECT_EQ(Stored(5, "KVB2", "Distance"), "<null>");
    EXPECT_EQ(Stored(5, "FIS8", "Distance"), "7 km");
    EXPECT_EQ(lines.lines.back().first, "MAJ Distance : 7 km [SEN/F] Traitement Ligne 6 Ok ...");
}

TEST_P(ConcurrentOutilsTest, RemoveAllDeletesReloadsAndReports)
{
    // KVB1 gets a row in each of the two dependent tables, so that the zero counts below prove a
    // deletion and not tables that were empty from the start.
    db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur) Values (5, 1, 'KVB1')",
             "Insert Into Resultat_Parallele (Code_evenement, Code_coureur) Values (5, 'KVB1')"});
    prompt.answers = {wxNO};
    EXPECT_FALSE(co::RemoveAllConcurrents(page));
    // After a No the six registrations are still loaded.
    EXPECT_EQ(Rows().GetNbRows(), 6);
    prompt.answers = {wxYES};
    EXPECT_TRUE(co::RemoveAllConcurrents(page));
    EXPECT_EQ(Rows().GetNbRows(), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_evenement = 5"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Parallele Where Code_evenement = 5"), 0);
    // The other event shares the codes KVB1 and KVB2, so its three rows show that the deletion
    // goes by event and not by competitor.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 6"), 3);
    EXPECT_EQ(lines.lines.back().second, advMESSAGE_SUCCESS);
}

TEST_P(ConcurrentOutilsTest, ConversionsThroughTheCorrespondence)
{
    // The international origin depends on the activity, and cross-country and ROL share one. Event
    // 6 is cross-country, which is why a conversion to "FIS" below gives IFO codes.
    const std::pair<const char*, const char*> origins[] = {{"FOND", "IFO"}, {"ROL", "IFO"}, {"SB", "ISB"},
                                                           {"SS", "ISV"},   {"ALP", "FIS"}, {"CN", "ICN"}};
    for (const auto& [activity, origin] : origins)
        EXPECT_EQ(co::InternationalOrigin(activity), origin) << activity;

    Load(6);
    prompt.answers = {wxYES};
    // The confirmation names the code asked for, FIS, while the progress text names the one really
    // used, IFO. KVB1 becomes IFO1 and KVB'5 becomes IFO\5. KVB2 corresponds only to MON43, which
    // isn't of that origin, so it keeps its code.
    ASSERT_TRUE(co::ConvertCodes(page, "KVB", "FIS"));
    EXPECT_EQ(prompt.entries.back().text, "Confirmation de la conversion code KVB en code FIS ? ");
    // IFO for cross-country; a code without correspondence stays; quotes
    // and backslashes travel bound.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 6 And Code_coureur In ('IFO1', 'KVB2', "
                    "'IFO\\5')"),
              3);
    EXPECT_GE(Row("IFO\\5"), 0);
    EXPECT_EQ(lines.lines.back().first, "Transformation Code : KVB => IFO : Traitement Ligne 3 Ok ...");
    // And back: the international origin of the activity is looked for.
    prompt.answers = {wxYES};
    // Only the two renamed codes are counted, as KVB2 never left its national code.
    ASSERT_TRUE(co::ConvertCodes(page, "FIS", "KVB"));
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 6 And Code_coureur In ('KVB1', 'KVB''5')"),
              2);
    prompt.answers = {wxNO};
    EXPECT_FALSE(co::ConvertCodes(page, "KVB", "FIS"));
}

TEST_P(ConcurrentOutilsTest, OutsideEntrantsOffline)
{
    // EXT1 and LCN2 stand for the two kinds of outside code to be converted, and EXT3 has a null
    // name to reach the refusal of a single entrant.
    db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An) Values "
             "(5, 'EXT1', 'EXT', 'Un', 'M', 1990), (5, 'LCN2', 'LCN', 'Deux', 'F', 1991), "
             "(5, 'EXT3', Null, 'Trois', 'M', 1992)"});
    Load(5);
    // No school code: refused before any change.
    prompt.answers = {wxYES};
    EXPECT_FALSE(co::ConvertExtToQRX(page));
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
    EXPECT_TRUE(prompt.entries.back().text.EndsWith("Attribution de Numéro de Brisalp Impossible !"));
    // The delete makes sure the school has exactly one sender row, with 123 as its committee. The
    // same conversion, refused just before, can then go ahead.
    db->Run({"Delete From Expediteur Where Nation = 'QRX'",
             "Insert Into Expediteur (Nation, Comite) Values ('QRX', '123')"});
    // Cleared so that the two entries counted below are this run's confirmation and the box for
    // EXT3, without those of the refused attempt.
    prompt.entries.clear();
    prompt.answers = {wxYES};
    ASSERT_TRUE(co::ConvertExtToQRX(page));
    // The entrant without a name keeps its code, with its box.
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text,
              wxString::FromUTF8("Le Nom associé au code EXT3 est vide !\nTransformation non acceptée"));
    EXPECT_GE(Row("EXT3"), 0);
    EXPECT_LT(Row("EXT1"), 0);
    // The asterisks are plain characters in a Like pattern; only the percent sign is a wildcard
    // here. The two matches are EXT1 and LCN2, which got provisional codes because this test sets
    // up no exchange site.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur Like 'QRX***%'"), 2);
}

TEST_P(ConcurrentOutilsTest, TicketsFixedInOrderThenUnfixedUntilTiming)
{
    // Liasse 0 means no batch yet, although a start number is already there, so the refusal that
    // follows comes from the batch alone.
    db->Run({"Insert Into Evenement_TicketCourse (Code_evenement, Liasse, Numero_Depart) Values (5, 0, 500)",
             "Insert Into Resultat (Code_evenement, Code_coureur, Nom) Values (5, 'TMP91', 'A'), (5, 'TMP92', 'B'), "
             "(5, 'TMP93', 'C')"});
    Load(5);
    // Without a batch: refused.
    EXPECT_FALSE(co::FixTicketCourse(page));
    EXPECT_TRUE(prompt.entries.back().text.StartsWith("Gestion non informatisée"));
    db->Run({"Update Evenement_TicketCourse Set Liasse = 1 Where Code_evenement = 5"});
    prompt.answers = {wxYES};
    // The three provisional codes take the numbers from Numero_Depart upwards: 500, 501 and 502.
    ASSERT_TRUE(co::FixTicketCourse(page));
    for (const char* code : {"TIC500", "TIC501", "TIC502"})
        EXPECT_GE(Row(code), 0) << code;
    // Two late entrants check that a second fixing goes on after the tickets already given, with
    // 503 and 504, and doesn't start at 500 again.
    db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Nom) Values (5, 'TMP94', 'D'), (5, 'TMP95', 'E')"});
    Load(5);
    prompt.answers = {wxYES};
    ASSERT_TRUE(co::FixTicketCourse(page));
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur In ('TIC503', "
                    "'TIC504')"),
              2);

    // A run-1 time: unfixing refused.
    db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
             "(5, 1, 'TIC500', Null), (5, 1, 'TIC501', 61000)"});
    prompt.entries.clear();
    EXPECT_FALSE(co::UnfixTicketCourse(page));
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("La Dé-Fixation n'est plus autorisée apres le "
                                                             "chronométrage !"));
    // Null or zero times: the tickets go back to provisional codes.
    db->Run({"Update Resultat_Manche Set Tps_chrono = 0 Where Code_evenement = 5"});
    prompt.answers = {wxYES};
    ASSERT_TRUE(co::UnfixTicketCourse(page));
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur Like 'TIC%'"), 0);
    // Five is the three tickets of the first fixing and the two of the second. The event's other
    // registrations aren't tickets and keep their codes.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur Like 'TMP%'"), 5);
    // The run rows must follow the rename, or their results would be cut off from the
    // registrations. They are the rows added above for TIC500 and TIC501.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_evenement = 5 And Code_coureur Like 'TMP%'"), 2);
}

TEST_P(ConcurrentOutilsTest, AFailedCountRefusesTheUnfixing)
{
    // The batch is set and a Yes is waiting, so neither can be the cause of the refusal. With the
    // run table dropped the count of times can't be read, and that must not pass for "no times".
    db->Run({"Insert Into Evenement_TicketCourse (Code_evenement, Liasse, Numero_Depart) Values (5, 1, 500)",
             "Drop Table Resultat_Manche"});
    prompt.answers = {wxYES};
    EXPECT_FALSE(co::UnfixTicketCourse(page));
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
}

TEST_P(ConcurrentOutilsTest, AddressesFromTheCompetitorsAddressRows)
{
    // Setting the group by SQL changes only the database, so the event has to be loaded again
    // before the address pass.
    ASSERT_TRUE(db->Run({"Insert Into Coureur_Adresse (Code_coureur, Ville, Tel_bureau, Email) Values "
                         "('KVB1', 'Grenoble', '0102', 'a@b.c'), ('KVB2', 'Lyon', Null, Null)",
                         "Update Resultat Set Groupe = 'CONFIRMED' Where Code_coureur = 'KVB2'"}));
    Load(5);
    ASSERT_TRUE(co::UpdateAdresse(page));
    EXPECT_EQ(db->engine->SelectString("Select Ville From Resultat_Adresse Where Code_evenement = 5 And "
                                       "Code_coureur = 'KVB1'"),
              "Grenoble");
    EXPECT_EQ(db->engine->SelectString("Select Tel From Resultat_Adresse Where Code_evenement = 5 And "
                                       "Code_coureur = 'KVB1'"),
              "0102");
    // A confirmed group keeps its address as it is.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse Where Code_coureur = 'KVB2'"), 0);
    // The walk counts all six registrations, including KVB2, whose address is left out, and those
    // without an address row.
    EXPECT_EQ(lines.lines.back().first, "MAJ Adresse : Traitement Ligne 6 Ok ...");
}

// The rules give the same cells whether the reference rows were read for
// the pass or are asked row by row.
TEST_P(ConcurrentOutilsTest, RowByRowAndReadOnceAgree)
{
    // Applies the same six rules to each row, either with the reference rows read beforehand or
    // without them, and returns the resulting cells. Loading the event again gives each run fresh
    // rows, not the cells changed by the run before.
    const auto cells = [this](bool once) {
        Load(5);
        co::Facts facts = co::ReadFacts(*base);
        if (once)
        {
            EXPECT_TRUE(co::ReadFactsWithRows(*base, facts));
        }
        sqlTable& rows = Rows();
        std::vector<wxString> out;
        for (int row = 0; row < rows.GetNbRows(); ++row)
        {
            co::RuleNation(*base, facts, rows, row);
            co::RuleComite(*base, facts, rows, row);
            co::RuleClub(*base, facts, rows, row);
            co::RuleAn(*base, facts, rows, row);
            co::RulePoint(*base, facts, rows, row);
            co::RuleValiditeLicence(*base, facts, rows, row);
            // Seven cells are added for each row, so a mismatch can be placed from its index:
            // index 9 is row 1, column 2, the Club.
            for (const char* column : {"Nation", "Comite", "Club", "Centre", "An", "Point", "Modif_manuel"})
                out.push_back(rows.GetCellByName(column, row));
        }
        return out;
    };
    const std::vector<wxString> once = cells(true);
    EXPECT_EQ(cells(false), once);
    // Guards against two runs that agree because they did nothing. No registration starts with
    // FRA, so finding it shows that the nation rule took effect.
    EXPECT_NE(std::count(once.begin(), once.end(), "FRA"), 0);
}

TEST_P(ConcurrentOutilsTest, OutsideEntrantsOnlineTakeTheSitesNumber)
{
    const std::string https = RequireService("RT_HTTPS_URL");
    const std::string files = RequireService("RT_HTTPS_FILES");
    if (https.empty() || files.empty())
        GTEST_SKIP() << "RT_HTTPS_URL is not set";
    EnsureCurlGlobal();
    // The process number and the engine's name keep the folders apart when several runs or engines
    // use the same server.
    const wxString name = wxString::Format("rt-outils-%ld-%s", wxGetProcessId(), GetParam().c_str());
    const wxString folder = wxString::FromUTF8(files) + "/" + name + "/resultat/echange";
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // Canned replies stand in for the site's two scripts: one answers the ping, the other gives
    // 4321 as the number to assign.
    const std::string pong = R"({"pong": true})";
    const std::string number = R"({"success": true, "start_txt": "4321"})";
    ASSERT_EQ(advTools::WriteBytes(folder + "/ping.php", pong.data(), pong.size()), pong.size());
    ASSERT_EQ(advTools::WriteBytes(folder + "/numero_brisalp.php", number.data(), number.size()), number.size());
    // The address ends with the same name as the folder, so the page's requests reach the files
    // just written. It is set before the hook is installed.
    g_site = wxString::FromUTF8(https) + "/record/" + name;
    // The hook holds for the life of this object, so it needs a name: an unnamed temporary would
    // end on this very line and the conversion would run without the test site.
    myBase::ExchangeSiteHook::Scope site{&OutilsExchangeSite};
    db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, An) Values "
             "(5, 'EXT1', 'EXT', 'Un', 'M', 1990)",
             "Insert Into Expediteur (Nation, Comite) Values ('QRX', '123')"});
    Load(5);
    prompt.answers = {wxYES};
    ASSERT_TRUE(co::ConvertExtToQRX(page));
    EXPECT_GE(Row("QRX4321"), 0);
    // One ping for the pass, then the number.
    const std::string log = ReadBytes(folder + "/requests.log");
    // Each request leaves one line in the log, so two newlines mean one ping and one number
    // request.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    g_site.clear();
    sqlCURL::SetCertificateAuthority(wxString());
    advTools::RemoveFolder(wxString::FromUTF8(files) + "/" + name);
}

TEST_P(ConcurrentOutilsTest, AFailingRowIsCountedAndTheWalkGoesOn)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "the refusing trigger is written for SQLite";
    // The trigger aborts only the updates that would leave KVB2 as the code. The other rows are
    // written as usual, which isolates a single failure in the middle of a pass.
    ASSERT_TRUE(db->Run({"Create Trigger refuse Before Update On Resultat When New.Code_coureur = 'KVB2' "
                         "Begin Select Raise(Abort, 'refused'); End"}));
    // The pass still returns true with a failed row. The failure is told by the last line, which
    // counts one row in error and takes the error type in place of the usual "Ok".
    ASSERT_TRUE(co::RunUpdate(page, co::Update::Nation));
    EXPECT_EQ(Stored(5, "KVB1", "Nation"), "FRA");
    EXPECT_EQ(Stored(5, "KVB2", "Nation"), "<null>");
    EXPECT_EQ(Stored(5, "FIS9", "Nation"), "SUI");
    EXPECT_EQ(lines.lines.back().first, wxString::FromUTF8("MAJ Nation : Traitement Ligne 1 ligne(s) en échec"));
    EXPECT_EQ(lines.lines.back().second, advMESSAGE_ERROR);
}

// TEST_P only declares the tests: they run once the suite is instantiated with its parameters.
// GetParam() is then the engine's name, such as "sqlite".
RT_ON_EVERY_ENGINE(ConcurrentOutilsTest);
