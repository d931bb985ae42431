// The competitor window's rules without window: grid columns and layout key
// per activity, the title, web access narrowing and the journal right, the
// journal look-ups, the scenario listing, and the bib tools on SQLite and the
// test MariaDB (memory follows the database, a failed write changes
// nothing).
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "advMessage.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentRules.h"
#include "sqlCURL.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
namespace cr = myConcurrentRules;
using Texts = std::vector<wxString>;

// The bib tests compare two views of the same rows: MemoryBibs reads the table held by base,
// StoredBibs reads the database afresh. A tool passes when both agree, so a change written to one
// side alone is caught. The tests are TEST_P and run once per engine.
class ConcurrentBibsTest : public CompetitionTest
{
protected:
    // Competitors A.. of event 5 with the given bibs (0: none), points i.
    void Store(const std::vector<int>& bibs)
    {
        // The index gives each row its code, name and points, so {3, 0} stores C00 with bib 3 and
        // C01 without bib. Two digits keep the codes in index order when sorted as text. Store
        // returns void because the ASSERT macros leave it with a plain return.
        for (size_t i = 0; i < bibs.size(); ++i)
        {
            // The word Null goes into the statement without quotes, so 0 is stored as a database
            // null and not as bib 0.
            const wxString bib = bibs[i] > 0 ? wxString::Format("%d", bibs[i]) : wxString("Null");
            ASSERT_TRUE(
                db->Run({wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, "
                                          "Prenom, Point, Reserve, Rang) Values (5, 'C%02d', %s, 'N%02d', "
                                          "'P', %d, 'R', 4)",
                                          static_cast<int>(i), bib, static_cast<int>(i), static_cast<int>(i))}));
        }
        // The load has to come after the inserts: Table() and the bib tools work on the rows in
        // memory, which would otherwise lack the new competitors.
        ASSERT_NE(base->LoadResultat(5), nullptr);
    }
    sqlTable& Table() { return *base->GetTable("Resultat"); }
    // code -> bib ("-" for none), in memory or in the database.
    std::map<wxString, wxString> MemoryBibs()
    {
        // Keyed by competitor code, so a comparison does not depend on the row order; a test may
        // sort the table and still use the same kind of expectation.
        std::map<wxString, wxString> out;
        for (int row = 0; row < Table().GetNbRows(); ++row)
            out[Table().GetCellByName("Code_coureur", row)] = Table().GetCellByName("Dossard", row, "", "-");
        return out;
    }
    std::map<wxString, wxString> StoredBibs()
    {
        // The rows are read into a separate table. Loading into Table() itself would overwrite the
        // memory state that the tests compare with the database.
        sqlTable copy(Table(), false, true, false, true);
        base->LoadResultatInto(&copy, 5);
        std::map<wxString, wxString> out;
        for (int row = 0; row < copy.GetNbRows(); ++row)
            out[copy.GetCellByName("Code_coureur", row)] = copy.GetCellByName("Dossard", row, "", "-");
        return out;
    }
    std::vector<int> SortedBibs()
    {
        // For draws whose outcome per competitor is random: it drops the codes and leaves a sorted
        // list of bibs, duplicates included. Rows without a bib count as 0 and come first.
        std::vector<int> bibs;
        for (const auto& [code, bib] : StoredBibs())
            bibs.push_back(bib == "-" ? 0 : wxAtoi(bib));
        std::sort(bibs.begin(), bibs.end());
        return bibs;
    }
};
} // namespace

// ---------------------------------------------------------------- grid, title

TEST(ConcurrentRulesTest, GridColumnsFollowTheActivityAndTheDatabase)
{
    // For QRX the flag decides whether Etat_inscription is in the list. With false the list starts
    // at Code_coureur and the column is named nowhere in it.
    EXPECT_TRUE(cr::GridColumns("QRX", true).StartsWith("Etat_inscription, Code_coureur"));
    EXPECT_TRUE(cr::GridColumns("QRX", false).StartsWith("Code_coureur, Dossard"));
    EXPECT_FALSE(cr::GridColumns("QRX", false).Contains("Etat_inscription"));
    // Other activities get a list that starts with Modif_manuel even when the flag is true.
    const wxString alp = cr::GridColumns("ALP", true);
    EXPECT_TRUE(alp.StartsWith("Modif_manuel, "));
    EXPECT_TRUE(alp.Contains("Distance") && alp.Contains("Nation") && !alp.Contains("Niveau"));
    // Case counts: "qrx" is another activity.
    EXPECT_TRUE(cr::GridColumns("qrx", true).StartsWith("Modif_manuel"));
}

TEST(ConcurrentRulesTest, AnActivityOutsideTheCodeGrammarBuildsNoKeyNorPath)
{
    EXPECT_EQ(cr::LayoutKey("ALP"), "/concurrent_ALP");
    EXPECT_EQ(cr::LayoutKey("FOND"), "/concurrent_FOND");
    // The code becomes part of a settings key and of a file name, so ALP gives editionALP.xml
    // while "../x" or "A/B" would change the path. Also refused are the empty code, lower case, a
    // trailing space and a code of 17 letters. The answer is an empty string in each case.
    for (const wxString bad : {"", "../x", "A/B", "alp", "ALP ", "ABCDEFGHIJKLMNOPQ"})
    {
        EXPECT_EQ(cr::LayoutKey(bad), "") << bad;
        EXPECT_EQ(cr::ReportPath("/data", bad), "") << bad;
    }
    EXPECT_EQ(cr::ReportPath("/data", "ALP"), "/data/edition/editionALP.xml");
}

TEST(ConcurrentRulesTest, TitleNamesWhatTheEventHas)
{
    sqlRecord event;
    for (const char* name : {"Code", "Code_activite", "Code_entite", "Code_liste", "Station"})
        event.AddField(new sqlField(new sqlChar(sqlTypeText, wxString()), name));
    sqlRecord race;
    race.AddField(new sqlField(new sqlChar(sqlTypeText, wxString()), "Code_discipline"));
    race.AddField(new sqlField(new sqlChar(sqlTypeText, wxString()), "Date_epreuve"));
    event.SetNull(-1);
    race.SetNull(-1);
    event.SetByName("Code", "12");
    event.SetByName("Code_activite", "ALP");
    race.SetByName("Code_discipline", "SL");
    race.SetByName("Date_epreuve", "2024/01/05");
    // Code_entite, Code_liste and Station are still null here, so their parts and their separators
    // drop out. The two spaces before "n°" belong to the expected text.
    EXPECT_EQ(cr::Title(event, race), L"Concurrent / Compétition  n°12 : ALP-SL le 2024/01/05");
    event.SetByName("Code_entite", "KVB");
    event.SetByName("Code_liste", "44");
    event.SetByName("Station", "Alpe");
    // Once set, the entity goes between activity and discipline (ALP-SL becomes ALP-KVB-SL), the
    // list follows in brackets and the station comes after a slash, before the date.
    EXPECT_EQ(cr::Title(event, race),
              L"Concurrent / Compétition  n°12 : ALP-KVB-SL (Liste Support = 44) / Alpe le 2024/01/05");
}

TEST(ConcurrentRulesTest, BitFourTogglesTheRegistrationState)
{
    // 3 is binary 011 and 7 is 111: the toggle flips the bit worth 4 and leaves the two lower bits
    // alone, so a second toggle restores the first value.
    EXPECT_EQ(cr::ToggleEtatInscription(3), 7);
    EXPECT_EQ(cr::ToggleEtatInscription(7), 3);
}

// ---------------------------------------------------------------- access

namespace
{
// Six competitors of an event organised by committee MB and club ORG, with an address row for
// each. The clubs table starts empty and stands for the clubs of the logged-in user; a test adds
// what its case needs.
struct AccessFixture
{
    AccessFixture()
    {
        resultat.AddColumnChar("Code_coureur");
        resultat.AddColumnChar("Comite");
        resultat.AddColumnChar("Club");
        adresse.AddColumnChar("Code_coureur");
        clubs.AddColumnChar("Code_comite");
        clubs.AddColumnChar("Nom_reduit");
        for (const char* name : {"Code_comite", "Club"})
            event.AddField(new sqlField(new sqlChar(sqlTypeText, wxString()), name));
        event.AddField(new sqlField(new sqlLong(0), "Etat_inscription"));
        event.SetByName("Code_comite", "MB");
        event.SetByName("Club", "ORG");
        // The rows are chosen to tell the rules apart: A and F share a committee but not a club, C
        // has committee EQ, D belongs to the organiser, and E has an empty committee.
        const char* rows[][3] = {{"A", "SA", "C1"},  {"B", "DA", "C2"}, {"C", "EQ", "C3"},
                                 {"D", "MB", "ORG"}, {"E", "", "C5"},   {"F", "SA", "C9"}};
        for (const auto& row : rows)
        {
            const int r = resultat.AddRow();
            resultat.SetCell(0, r, row[0]);
            resultat.SetCell(1, r, row[1]);
            resultat.SetCell(2, r, row[2]);
            // The address row carries just the code, which is the link by which the filter can
            // drop the same competitors from both tables.
            adresse.SetCell(0, adresse.AddRow(), row[0]);
        }
    }
    // Reads column 0, which is Code_coureur in both resultat and adresse. The result keeps the row
    // order, so comparing it also checks that filtering does not reorder rows.
    Texts Codes(const sqlTable& table)
    {
        Texts out;
        for (int row = 0; row < table.GetNbRows(); ++row)
            out.push_back(table.GetCell(0, row));
        return out;
    }
    void AddClub(const wxString& committee, const wxString& name)
    {
        // The column numbers follow the order in which the constructor added them: 0 is
        // Code_comite, 1 is Nom_reduit.
        const int r = clubs.AddRow();
        clubs.SetCell(0, r, committee);
        clubs.SetCell(1, r, name);
    }
    sqlTable resultat{"Resultat"};
    sqlTable adresse{"Resultat_Adresse"};
    sqlTable clubs{"Club"};
    sqlRecord event;
};
} // namespace

TEST(ConcurrentRulesTest, WebUsersSeeTheirCommitteesOrClubs)
{
    // clubOfRow gives the user the club of competitor A, organiser gives him the event's own club;
    // state goes into the event's Etat_inscription.
    struct Case
    {
        const char* name;
        bool web;
        const char* group;
        const char* access;
        bool clubOfRow;
        bool organiser;
        int state;
        Texts kept;
    };
    const Texts all{"A", "B", "C", "D", "E", "F"};
    // "SA, DA" is split at the comma and trimmed: it keeps A, B and F, and C as well because of
    // its committee EQ. The empty part of "SA," matches the empty committee of E. "XX , MB"
    // contains the organising committee, so nothing is dropped. State 1 also drops nothing, while
    // a club user without clubs sees no rows.
    const Case cases[] = {
        {"local", false, "CR", "SA", false, false, 0, all},
        {"kvb", true, "KVB", "", false, false, 0, all},
        {"cr", true, "CR", "SA, DA", false, false, 0, {"A", "B", "C", "F"}},
        {"cr empty part", true, "CR", "SA,", false, false, 0, {"A", "C", "E", "F"}},
        {"cr organiser", true, "CR", "XX , MB", false, false, 0, all},
        {"closed", true, "CR", "SA", false, false, 1, all},
        {"club", true, "CLUB", "12", true, false, 0, {"A"}},
        {"club organiser", true, "CLUB", "12", false, true, 0, all},
        {"club without clubs", true, "CLUB", "", false, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        // The filter removes rows from the tables it is given, so each case needs a new fixture.
        AccessFixture f;
        if (c.clubOfRow)
            f.AddClub("SA", "C1");
        if (c.organiser)
            f.AddClub("MB", "ORG");
        f.event.SetLongByName("Etat_inscription", c.state);
        // The login holds a pointer to the club table of f, not a copy, so f has to live as long
        // as user is in use.
        cr::Access user{c.web, "someone", c.group, c.access, &f.clubs};
        cr::FilterByAccess(user, f.event, f.resultat, &f.adresse);
        EXPECT_EQ(f.Codes(f.resultat), c.kept) << c.name;
        EXPECT_EQ(f.Codes(f.adresse), c.kept) << c.name << " (addresses follow)";
    }
}

TEST(ConcurrentRulesTest, JournalRightFollowsTheGroup)
{
    AccessFixture f;
    // The braces fill web, profile, group, access and clubs in that order. A local user has the
    // right without any login; a web user of group KVB has it once the profile is not empty.
    EXPECT_TRUE(cr::HasJournalAccess({false, "", "", "", nullptr}, f.event));
    EXPECT_FALSE(cr::HasJournalAccess({true, "", "KVB", "", nullptr}, f.event));
    EXPECT_TRUE(cr::HasJournalAccess({true, "u", "KVB", "", nullptr}, f.event));
    // Seeing some of the rows is not enough for the journal: a committee login must list the
    // event's committee MB, and SA alone is refused. A club login likewise needs the organising
    // club MB / ORG among its clubs.
    EXPECT_TRUE(cr::HasJournalAccess({true, "u", "CR", "SA, MB", nullptr}, f.event));
    EXPECT_FALSE(cr::HasJournalAccess({true, "u", "CR", "SA", nullptr}, f.event));
    EXPECT_FALSE(cr::HasJournalAccess({true, "u", "CLUB", "1", &f.clubs}, f.event));
    f.AddClub("MB", "ORG");
    EXPECT_TRUE(cr::HasJournalAccess({true, "u", "CLUB", "1", &f.clubs}, f.event));
}

// ---------------------------------------------------------------- journal

TEST_P(ConcurrentBibsTest, JournalLooksUpBoundCodesNewestFirst)
{
    // A doubled quote inside an SQL string is one quote, so the stored code is EXT'1. Event 6
    // holds the newest row for the same code and must not show up when event 5 is asked for.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Journal (Code_evenement, Code_coureur, Date_action, Identite, "
                         "Type_action, Utilisateur) Values (5, 'EXT''1', '2024-01-02 10:00:00', 'X', 'Ajout', 'u1'), "
                         "(5, 'EXT''1', '2024-01-03 10:00:00', 'X', 'Modification', 'u2'), "
                         "(5, 'B', '2024-01-04 10:00:00', 'Y', 'Ajout', 'u3'), "
                         "(6, 'EXT''1', '2024-01-05 10:00:00', 'X', 'Ajout', 'u4')"}));
    sqlTable* journal = cr::LoadJournal(*base, 5, "EXT'1");
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->GetNbRows(), 2);
    const wxString text = cr::JournalText(*journal, "NOM", "Pre");
    // The row of 3 January comes before that of 2 January, hence Modification first. The expected
    // prefix stops at "Le ", which leaves the date format out of this check.
    EXPECT_TRUE(text.StartsWith("JOURNAL INSCRIPTION : NOM Pre\nModification par u2 Le ")) << text;
    EXPECT_TRUE(text.Contains("Ajout par u1 Le ")) << text;
    // An empty code means no restriction on the competitor: the two rows of EXT'1 and the one of B
    // in event 5.
    EXPECT_EQ(cr::LoadJournal(*base, 5, "")->GetNbRows(), 3);
    // The whole text is compared as a code and matches none. Were it pasted into the statement,
    // the Or would let rows through.
    EXPECT_EQ(cr::LoadJournal(*base, 5, "' Or 1=1 --")->GetNbRows(), 0);
    EXPECT_EQ(cr::JournalText(*cr::LoadJournal(*base, 5, "none"), "A", "B"), "JOURNAL INSCRIPTION : A B\n");
}

// ---------------------------------------------------------------- network

TEST(ConcurrentRulesTest, PingAsksTheSecureStubWithinItsBound)
{
    // The address of the test server and the folder it serves come from the environment; without
    // both the test is skipped, not failed.
    const char* https = std::getenv("RT_HTTPS_URL");
    const char* files = std::getenv("RT_HTTPS_FILES");
    if (!https || !files)
        GTEST_SKIP() << "no HTTPS test server";
    const char* authority = std::getenv("RT_TEST_CA");
    // This setting is static and outlives the test, so the last statement sets it back to an empty
    // string for the tests that follow.
    sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
    // The process id in the name keeps runs apart that share the served folder.
    const wxString name = wxString::Format("ping-%ld.txt", static_cast<long>(wxGetProcessId()));
    // The temporary wxFFile closes at the end of the statement, so the content is on disk before
    // the server is asked for it.
    wxFFile(wxString(files) + "/" + name, "w").Write("{\"pong\": true}\n");
    wxFFile(wxString(files) + "/not-" + name, "w").Write("{\"pong\": false}");
    // The answer in the body counts, not just a successful request: the second file is served just
    // as well but says false. An error status is a failure too.
    EXPECT_TRUE(cr::PingQRXWeb(wxString(https) + "/files/" + name));
    EXPECT_FALSE(cr::PingQRXWeb(wxString(https) + "/files/not-" + name));
    EXPECT_FALSE(cr::PingQRXWeb(wxString(https) + "/status/500"));
    // Plain http to another machine is never asked; an empty site gives no address.
    EXPECT_FALSE(cr::PingQRXWeb("http://192.0.2.1/resultat/echange/ping.php"));
    EXPECT_EQ(cr::PingAddress(""), "");
    EXPECT_EQ(cr::PingAddress("https://club.example"), "https://club.example/resultat/echange/ping.php");
    // A server that does not answer holds the request no longer than the bound.
    const wxLongLong start = wxGetLocalTimeMillis();
    // 300 is the bound handed to the request. The limit of 3000 ms on the measured time is much
    // looser, so that a slow machine does not fail the test.
    EXPECT_FALSE(cr::PingQRXWeb(wxString(https) + "/slow?delay=5", 300));
    EXPECT_LT((wxGetLocalTimeMillis() - start).ToLong(), 3000);
    // The served folder is not the test's own, so the files are removed by hand. The checks above
    // are EXPECT and not ASSERT, so a failing one still reaches this clean-up.
    wxRemoveFile(wxString(files) + "/" + name);
    wxRemoveFile(wxString(files) + "/not-" + name);
    sqlCURL::SetCertificateAuthority(wxString());
}

// ---------------------------------------------------------------- scenarios

TEST(ConcurrentRulesTest, ScenariosAreTheRegularDossardFilesByName)
{
    TempFolder folder;
    // The b file is created before the a file to show that the result is sorted. autre.lua lacks
    // the prefix and dossard_c.txt the extension.
    for (const char* name : {"dossard_b.lua", "dossard_a.lua", "autre.lua", "dossard_c.txt"})
        wxFFile(folder.path + "/" + name, "w").Write("-- x");
    // A folder whose name fits the pattern must not be listed.
    wxFileName::Mkdir(folder.path + "/dossard_x.lua");
    EXPECT_EQ(cr::ListScenarios(folder.path), (std::vector<wxString>{"dossard_a.lua", "dossard_b.lua"}));
    EXPECT_TRUE(cr::ListScenarios(folder.path + "/absent").empty());
    for (int i = 0; i < 105; ++i)
        wxFFile(folder.path + wxString::Format("/dossard_%03d.lua", i), "w").Write("-- x");
    // By now 107 files fit, the 105 new ones and the two from above; the listing stops at 100.
    EXPECT_EQ(cr::ListScenarios(folder.path).size(), 100u);
}

// ---------------------------------------------------------------- bibs

TEST(ConcurrentRulesTest, TypedBibsAndRangesAreChecked)
{
    // Starting at -1 shows that the 12 was really written by the parser. Blanks around the number
    // are accepted; a sign, a decimal point or trailing letters are not.
    int value = -1;
    EXPECT_TRUE(cr::ParseDossard(" 12 ", value));
    EXPECT_EQ(value, 12);
    for (const wxString bad : {"", "abc", "12a", "-3", "1.5"})
        EXPECT_FALSE(cr::ParseDossard(bad, value)) << bad;
    int first = 0, last = 0;
    wxString message;
    EXPECT_TRUE(cr::ParseDossardRange("5", "10", first, last, message));
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 10);
    // A range with its ends reversed is refused, not swapped, and the message says why.
    EXPECT_FALSE(cr::ParseDossardRange("10", "5", first, last, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(cr::ParseDossardRange("abc", "5", first, last, message));
}

TEST(ConcurrentRulesTest, DuplicatesCountBibsNotRows)
{
    sqlTable table("Resultat");
    table.AddColumnLong("Dossard");
    for (const int bib : {7, 7, 7, 9, 9, 3, 0, 0, -1})
        table.SetCellInt(0, table.AddRow(), bib);
    table.SetCellNull(0, table.AddRow());
    // Each pair is a bib and the number of rows holding it: 7 three times, 9 twice. The two rows
    // with 0 are no duplicate, since 0, negative and null cells do not count as bibs.
    EXPECT_EQ(cr::DuplicateBibs(table), (std::vector<std::pair<int, int>>{{7, 3}, {9, 2}}));
    EXPECT_EQ(cr::MaxDossard(table), 9);
    // Row state 3 marks a row as changed but not yet saved; the other rows, fresh from AddRow, are
    // not counted.
    table.SetRowState(2, 3);
    EXPECT_EQ(cr::CountUnsavedBibs(table), 1);
}

TEST_P(ConcurrentBibsTest, ClearingARangeTouchesOnlyBibsInIt)
{
    // One bib below the range, both of its ends, one inside, one above and one row without bib.
    // The ends 5 and 10 are cleared too, so the range is inclusive.
    Store({3, 5, 8, 10, 12, 0});
    cr::Bibs bibs(*base, 5);
    EXPECT_FALSE(bibs.ClearRange(10, 5));
    ASSERT_TRUE(bibs.ClearRange(5, 10)) << SinkLines(sink);
    const std::map<wxString, wxString> expected{{"C00", "3"}, {"C01", "-"},  {"C02", "-"},
                                                {"C03", "-"}, {"C04", "12"}, {"C05", "-"}};
    EXPECT_EQ(MemoryBibs(), expected);
    EXPECT_EQ(StoredBibs(), expected);
    // Reserve goes with the bib; a row without a bib keeps its own (as stored).
    const int row5 = Table().GetIndexRowByName("Code_coureur", "C05");
    EXPECT_EQ(Table().GetCellByName("Reserve", row5), "R");
    // A range from 0 would take in a missing bib if it were read as 0. C05 keeps its Reserve, so
    // rows without a bib are left out even then.
    ASSERT_TRUE(bibs.ClearRange(0, 100));
    EXPECT_EQ(Table().GetCellByName("Reserve", row5), "R");
}

TEST_P(ConcurrentBibsTest, ShiftingMovesBibsFromTheSelectedOneOrRefuses)
{
    Store({1, 2, 4, 0});
    cr::Bibs bibs(*base, 5);
    using R = cr::Bibs::ShiftResult;
    // The arguments are the selected row and the step. Row -1 stands for no selection, and row 3
    // has no bib to start from.
    EXPECT_EQ(bibs.Shift(-1, 1), R::NoSelection);
    EXPECT_EQ(bibs.Shift(3, 1), R::EmptyBib);
    EXPECT_EQ(bibs.Shift(0, -1), R::Refused); // bib 1
    EXPECT_EQ(bibs.Shift(1, -1), R::Refused); // bib 1 is taken
    // From bib 2 upwards each bib moves by one: 2 becomes 3 and 4 becomes 5. Bib 1 lies below the
    // selected one and stays, and the gap is kept.
    EXPECT_EQ(bibs.Shift(1, 1), R::Done);
    std::map<wxString, wxString> expected{{"C00", "1"}, {"C01", "3"}, {"C02", "5"}, {"C03", "-"}};
    EXPECT_EQ(MemoryBibs(), expected);
    EXPECT_EQ(StoredBibs(), expected);
    // The same step back is allowed now, because 3 returns to 2 and that number is free.
    EXPECT_EQ(bibs.Shift(1, -1), R::Done);
    expected = {{"C00", "1"}, {"C01", "2"}, {"C02", "4"}, {"C03", "-"}};
    EXPECT_EQ(StoredBibs(), expected);
    // A failed statement leaves memory as it was.
    ASSERT_TRUE(db->Run({"Drop Table Resultat"}));
    // With the table gone the update must fail. Just the memory can be compared afterwards, and it
    // still shows the bibs of the last successful shift.
    EXPECT_EQ(bibs.Shift(1, 1), R::Failed);
    EXPECT_EQ(MemoryBibs(), expected);
}

TEST_P(ConcurrentBibsTest, ClosingTheGapsRenumbersFromOne)
{
    // The bibs in use, in rising order, are 1, 2, 4, 5 and 9; they become 1 to 5. So C05 goes from
    // 4 to 3, C02 from 5 to 4 and C00 from 9 to 5, while C03 stays without one.
    Store({9, 1, 5, 0, 2, 4});
    cr::Bibs bibs(*base, 5);
    ASSERT_TRUE(bibs.RemoveShifts()) << SinkLines(sink);
    const std::map<wxString, wxString> expected{{"C00", "5"}, {"C01", "1"}, {"C02", "4"},
                                                {"C03", "-"}, {"C04", "2"}, {"C05", "3"}};
    EXPECT_EQ(MemoryBibs(), expected);
    EXPECT_EQ(StoredBibs(), expected);
}

TEST_P(ConcurrentBibsTest, SavingWritesTypedBibsAndClearsStates)
{
    Store({1, 2, 3});
    cr::Bibs bibs(*base, 5);
    // Imitates typing into the grid: the cell and the row state change in memory, and the database
    // keeps bib 1 until Save.
    Table().SetCellIntByName("Dossard", 0, 30);
    Table().SetRowState(0, 3);
    EXPECT_EQ(StoredBibs()["C00"], "1");
    ASSERT_TRUE(bibs.Save());
    EXPECT_EQ(StoredBibs()["C00"], "30");
    EXPECT_EQ(cr::CountUnsavedBibs(Table()), 0);
}

TEST_P(ConcurrentBibsTest, RandomDrawGivesEachBibOnceToRowsWithoutBib)
{
    // Forty rows without bib need the forty numbers 101 to 140. The bib 120 already held is not
    // left out of the draw.
    std::vector<int> start(40, 0);
    start.push_back(120); // a holder keeps his bib, even inside the range
    Store(start);
    cr::Bibs bibs(*base, 5);
    ASSERT_TRUE(bibs.DrawRandom(101)) << SinkLines(sink);
    std::vector<int> expected;
    for (int b = 101; b <= 140; ++b)
        expected.push_back(b);
    expected.push_back(120);
    std::sort(expected.begin(), expected.end());
    // Who gets which bib is random, so the sorted list is compared: each number from 101 to 140
    // once, plus the second 120 of the holder. DuplicateBibs then reports that pair.
    EXPECT_EQ(SortedBibs(), expected);
    EXPECT_EQ(StoredBibs(), MemoryBibs());
    EXPECT_EQ(cr::DuplicateBibs(Table()), (std::vector<std::pair<int, int>>{{120, 2}}));
}

TEST_P(ConcurrentBibsTest, RandomDrawFollowsTheInjectedSource)
{
    Store({0, 0, 0});
    cr::Bibs bibs(*base, 5);
    // Always the last one left: the candidates get 3, 2, 1 from 1.
    ASSERT_TRUE(bibs.DrawRandom(1, [](int left) { return left - 1; }));
    EXPECT_EQ(MemoryBibs(), (std::map<wxString, wxString>{{"C00", "3"}, {"C01", "2"}, {"C02", "1"}}));
}

TEST_P(ConcurrentBibsTest, OrderedDrawsFollowListOrPointsWithTieMessages)
{
    Store({0, 0, 0, 5, 0});
    // Points: C00 25.003, C01 25, C02 null, C03 holds 5, C04 25.01.
    Table().SetCellDoubleByName("Point", 0, 25.003);
    Table().SetCellDoubleByName("Point", 1, 25.0);
    Table().SetCellNullByName("Point", 2);
    Table().SetCellDoubleByName("Point", 4, 25.01);
    cr::Bibs bibs(*base, 5);
    std::vector<wxString> ties;
    // Rising points give C01 bib 1 (25), C00 bib 2 (25.003) and C04 bib 3 (25.01). C02 has no
    // points and gets none, C03 keeps its 5. Ties are judged at two decimals: 25 and 25.003 both
    // read 25.00, 25.01 does not, hence one message.
    ASSERT_TRUE(bibs.DrawOrdered(1, true, &ties));
    EXPECT_EQ(MemoryBibs(),
              (std::map<wxString, wxString>{{"C00", "2"}, {"C01", "1"}, {"C02", "-"}, {"C03", "5"}, {"C04", "3"}}));
    EXPECT_EQ(StoredBibs(), MemoryBibs());
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(ties[0], L"Les coureurs N01 P et N00 P ont les mêmes points (25.00) \nAttribution des Dossards 1 et 2");

    // Clearing 1 to 10 also takes the 5 of C03, so all five rows take part in the next draw.
    ASSERT_TRUE(bibs.ClearRange(1, 10));
    Table().OrderBy("Code_coureur Desc");
    // Without points the draw follows the current row order, here descending codes: C04 gets 10
    // and C00 gets 14. C02 now gets a bib as well, since its missing points do not matter.
    ASSERT_TRUE(bibs.DrawOrdered(10, false));
    EXPECT_EQ(MemoryBibs(), (std::map<wxString, wxString>{
                                {"C00", "14"}, {"C01", "13"}, {"C02", "12"}, {"C03", "11"}, {"C04", "10"}}));
}

TEST_P(ConcurrentBibsTest, DrawsWorkOnTheShownRowsOnly)
{
    Store({0, 0, 0, 0});
    // The view lists rows 3 and 1 of the table, in that order. The draw takes both selection and
    // order from it: C03 gets 7, C01 gets 8, and the two rows outside the view stay without bib.
    sqlTable view(Table(), false, true, false, false);
    view.GetMatrix()->Add(Table().GetRow(3));
    view.GetMatrix()->Add(Table().GetRow(1));
    cr::Bibs bibs(*base, 5, &view);
    ASSERT_TRUE(bibs.DrawOrdered(7, false));
    EXPECT_EQ(StoredBibs(), (std::map<wxString, wxString>{{"C00", "-"}, {"C01", "8"}, {"C02", "-"}, {"C03", "7"}}));
}

TEST_P(ConcurrentBibsTest, AFailingWriteMidDrawRollsBackAndReloads)
{
    Store({0, 0, 0, 0});
    // The third update fails: a trigger refuses bib 3.
    const bool sqlite = GetParam() == "sqlite";
    // The engines differ in trigger syntax, but both forms make the update to bib 3 fail. Bibs 1
    // and 2 are written by then, so the draw has something to roll back.
    ASSERT_TRUE(db->Run({sqlite ? "Create Trigger refuse_three Before Update On Resultat When New.Dossard = 3 "
                                  "Begin Select Raise(Abort, 'refused'); End"
                                : "Create Trigger refuse_three Before Update On Resultat For Each Row Begin If "
                                  "New.Dossard = 3 Then Signal Sqlstate '45000' Set Message_text = 'refused'; End If; "
                                  "End"}));
    cr::Bibs bibs(*base, 5);
    int reloads = 0;
    // The callback stands for the window's reload. It puts the database state back into memory,
    // and the counter shows that it ran once.
    bibs.SetReload([&] {
        ++reloads;
        base->LoadResultat(5);
    });
    // Drops earlier messages, so that the error counted below can only come from the draw.
    sink.Clear();
    EXPECT_FALSE(bibs.DrawOrdered(1, false));
    EXPECT_EQ(reloads, 1);
    const std::map<wxString, wxString> none{{"C00", "-"}, {"C01", "-"}, {"C02", "-"}, {"C03", "-"}};
    EXPECT_EQ(StoredBibs(), none);
    EXPECT_EQ(MemoryBibs(), none);
    const auto errors = std::count_if(sink.lines.begin(), sink.lines.end(),
                                      [](const auto& line) { return line.second == advMESSAGE_ERROR; });
    EXPECT_EQ(errors, 1) << SinkLines(sink);
}

// TEST_P bodies run only for the parameters instantiated here; GetParam names the engine.
RT_ON_EVERY_ENGINE(ConcurrentBibsTest);
