// The registration checks without window, on SQLite and the test MariaDB:
// identity fields and the two-digit year, duplicates held by rows the window
// does not show, race-ticket deletion, the web logins' rights (ski-school
// centres, the national federation's same-day registration, committees and
// clubs), and an addition stopped by its first refusal writing nothing.
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentChecks.h"
#include "myConcurrentRules.h"
#include "myCoureur.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testTempFolder.h"
#include "testWebScriptServer.h"

namespace
{
namespace cc = myConcurrentChecks;

// Installed through SerialHook::Scope in the fixture and in the web script test, so code that asks
// the hook for a serial gets the same number on each run and each engine.
long ChecksSerial()
{
    return 12345678;
}

// Each test types a competitor into the Resultat record, sets the login on the page, calls a
// check, then reads the prompt's last entry to learn which rule refused. The page points to the
// base loaded with event 5, so the fields typed here are those the checks see.
class ConcurrentChecksTest : public CompetitionTest
{
protected:
    // Event 5 is the one under test: bibs 1 and 7 are taken, by KVB1 of committee MB and KVB2 of
    // committee AP. Events 6 and 7 share its date, 2022-01-15, while event 8 falls on the next
    // day. The same-day, duplicate and rights tests depend on these exact rows.
    std::initializer_list<wxString> FirstStatements() const override
    {
        // An initializer_list does not own its elements. The static keeps the underlying array
        // alive after the return; with a local list the caller would read a dead array.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite) Values (5, 'ALP'), (6, 'ALP'), (7, 'ALP'), (8, 'ALP')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Date_epreuve, Info) Values "
            "(5, 1, 'ALP', 'KVB', '2022-01-15', Null), (6, 1, 'ALP', 'KVB', '2022-01-15', Null), "
            "(6, 2, 'ALP', 'KVB', '2022-01-16', Null), (7, 1, 'ALP', 'KVB', '2022-01-15', Null), "
            "(8, 1, 'ALP', 'KVB', '2022-01-16', Null)",
            // KVB9 runs events 7 and 6 on the 15th; KVB8 runs event 8 on the 16th.
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Sexe, Dossard, Comite, Club) Values "
            "(5, 'KVB1', 'UN', 'F', 1, 'MB', 'Club A'), (5, 'KVB2', 'DEUX', 'M', 7, 'AP', 'Club B'), "
            "(7, 'KVB9', 'NEUF', 'M', 1, 'MB', 'Club A'), (6, 'KVB9', 'NEUF', 'M', 1, 'MB', 'Club A'), "
            "(8, 'KVB8', 'HUIT', 'F', 1, 'MB', 'Club A')",
            "Insert Into Qrx (Code, Nom) Values ('C1', 'Centre Un'), ('C2', 'Centre Deux')",
            "Insert Into Club (Matric, Nom_reduit, Code_comite) Values (10, 'Club A', 'MB'), (11, 'Club B', 'AP')"};
        return statements;
    }
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A fatal failure or a skip in the parent's SetUp only returns from that function, so this
        // one must stop by itself before it uses a base that may not exist.
        if (HasFatalFailure() || IsSkipped())
            return;
        LoadRegistrations(*base, 5, "2022");
        serial = std::make_unique<cc::SerialHook::Scope>(&ChecksSerial);
        page.base = base.get();
        page.focusIdentite = [this](const wxString& control) { focused.push_back(control); };
        // Read last, so assertions raised while the event was loading are not charged to the test.
        asserts = advTools::GetAssertCount();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // A check that asserts unexpectedly fails its test here even when its return value was
            // right. A test that provokes an assertion must set expectedAsserts to the exact
            // number.
            EXPECT_EQ(advTools::GetAssertCount() - asserts, expectedAsserts);
        }
        // The hook is removed before the parent tears down. Left to the member's destructor, it
        // would stay installed until after TearDown.
        serial.reset();
        CompetitionTest::TearDown();
    }
    sqlRecord& Record() { return *base->GetRecord("Resultat"); }
    // A fresh competitor record of the event.
    sqlRecord& NewCompetitor(const wxString& code)
    {
        sqlRecord& r = Record();
        // Clearing first keeps a bib, committee or centre typed for an earlier case out of the
        // next one, since the same record is filled again and again.
        r.SetNull(-1);
        r.SetByName("Code_coureur", code);
        r.SetByName("Nom", "NOUVEAU");
        r.SetByName("Prenom", "Jean");
        r.SetByName("Sexe", "M");
        // Four digits, so the two-digit year rule has nothing to convert.
        r.SetByName("An", "2001");
        return r;
    }
    // Sets database and local together so that they cannot disagree. It leaves login.clubs alone:
    // a club table assigned earlier stays in force until the test changes it.
    void Login(cc::Database database, const wxString& group, const wxString& access)
    {
        page.database = database;
        page.local = database == cc::Database::Local;
        page.login.group = group;
        page.login.access = access;
    }
    // The -1 passed as default can never be a real count, so a failed query is not mistaken for an
    // empty result.
    int Count(const wxString& sql) { return db->engine->SelectInt(sql, -1); }

    cc::Page page;
    // Filled by the focusIdentite callback set in SetUp, one entry for each field the checks send
    // the user back to.
    std::vector<wxString> focused;
    std::unique_ptr<cc::SerialHook::Scope> serial;
    long asserts = 0;
    long expectedAsserts = 0;
};
} // namespace

TEST_P(ConcurrentChecksTest, IdentityFieldsAndTwoDigitYears)
{
    sqlRecord& r = Record();
    r.SetNull(-1);
    r.SetByName("Code_coureur", "EXT");
    EXPECT_TRUE(cc::CheckCreationFields(page)) << "an outside entrant needs no name";
    r.SetByName("Code_coureur", "KVB77");
    EXPECT_FALSE(cc::CheckCreationFields(page));
    EXPECT_EQ(prompt.entries.back().text, "Le Nom est vide ! ");
    EXPECT_EQ(prompt.entries.back().caption, wxString::FromUTF8("Erreur Création Coureur"));
    // Quote, backslash and LIKE wildcards are acceptable in a name: the next refusal is about
    // Sexe, which shows that Nom passed and that it is tested first.
    r.SetByName("Nom", "D'ARC \\ 50%_");
    EXPECT_FALSE(cc::CheckCreationFields(page));
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("La zone Sexe n'est pas renseignée ! "));
    EXPECT_EQ(focused, (std::vector<wxString>{"Nom", "Sexe"}));
    r.SetByName("Sexe", "F");
    // Season 2022: up to 22 is this century.
    const std::pair<const char*, const char*> years[] = {{"85", "1985"}, {"5", "2005"},   {"22", "2022"},
                                                         {"23", "1923"}, {"0", "2000"},   {"100", "100"},
                                                         {"2003", "2003"}};
    // The check writes the completed year back into the record. Above the season's two digits the
    // century is 1900, so 22 gives 2022 but 23 gives 1923. Values of three or four digits stay as
    // typed, so 100 does not become 2000.
    for (const auto& [typed, stored] : years)
    {
        r.SetByName("An", typed);
        EXPECT_TRUE(cc::CheckCreationFields(page)) << typed;
        EXPECT_EQ(r.GetStringByName("An"), stored) << typed;
    }
    r.SetNullByName("An");
    EXPECT_TRUE(cc::CheckCreationFields(page));
    EXPECT_TRUE(r.IsNullByName("An")) << "an empty year stays empty";
}

TEST_P(ConcurrentChecksTest, DuplicatesCountRowsTheWindowDoesNotShow)
{
    NewCompetitor("kvb1");
    EXPECT_FALSE(cc::CheckDuplicateCode(page)) << "the case does not count";
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Code coureur kvb1 a déjà été inscrit ! "));
    EXPECT_EQ(prompt.entries.back().caption, "Information Inscription");
    // A web login sees only part of the event: KVB2 is no longer in memory.
    sqlTable* resultat = base->GetTable("Resultat");
    // Removes the row from the table in memory only; the database still holds KVB2. The refusals
    // that follow, for its code and for its bib 7, can therefore only come from a query.
    resultat->RemoveRowAt(resultat->GetIndexRowByName("Code_coureur", "KVB2"));
    NewCompetitor("Kvb2");
    EXPECT_FALSE(cc::CheckDuplicateCode(page));
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Code coureur Kvb2 a déjà été inscrit ! "));
    NewCompetitor("KVB9");
    EXPECT_TRUE(cc::CheckDuplicateCode(page)) << "registered in another event only";
    // Quote, backslash and wildcards must reach the query as plain text: they may neither break
    // it, which would refuse, nor match a registered code.
    NewCompetitor("D'A\\%_");
    EXPECT_TRUE(cc::CheckDuplicateCode(page));

    sqlRecord& r = NewCompetitor("KVB50");
    r.SetLongByName("Dossard", 7);
    EXPECT_FALSE(cc::CheckDuplicateDossard(page)) << "bib 7 is held by the hidden row";
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Dossard 7 a déjà été inscrit !"));
    // Bib 1 belongs to KVB1, which is still in memory, so the visible case is covered as well as
    // the hidden one.
    r.SetLongByName("Dossard", 1);
    EXPECT_FALSE(cc::CheckDuplicateDossard(page));
    // Taken after the two refusals; the same size at the end shows that the accepted bibs opened
    // no message.
    const size_t boxes = prompt.entries.size();
    // Zero and negative numbers pass, as does the null bib below, and 2 is free because event 5
    // holds only 1 and 7.
    for (const int bib : {0, -3, 2})
    {
        r.SetLongByName("Dossard", bib);
        EXPECT_TRUE(cc::CheckDuplicateDossard(page)) << bib;
    }
    r.SetNullByName("Dossard");
    EXPECT_TRUE(cc::CheckDuplicateDossard(page));
    EXPECT_EQ(prompt.entries.size(), boxes);
}

TEST_P(ConcurrentChecksTest, TicketDeletionStopsOnceRunOneIsTimed)
{
    // No run-1 row at all.
    EXPECT_TRUE(cc::CheckTicketCourseDeletion(page));
    // Each row is a near miss: a zero time and a null time in run 1, a real time in run 2, and a
    // run 1 time in another event. Counting any of them would refuse the deletion too early.
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
                         "(5, 1, 'KVB1', 0), (5, 1, 'KVB2', Null), (5, 2, 'KVB1', 61000), (6, 1, 'KVB9', 59000)"}));
    EXPECT_TRUE(cc::CheckTicketCourseDeletion(page)) << "no run-1 time in this event";
    ASSERT_TRUE(db->Run({"Update Resultat_Manche Set Tps_chrono = 58000 Where Code_evenement = 5 And Code_manche = 1 "
                         "And Code_coureur = 'KVB2'"}));
    EXPECT_FALSE(cc::CheckTicketCourseDeletion(page));
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("La suppression d'un ticket course n'est plus autorisée apres le chronométrage !"));
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
    // The rows still hold a run 1 time, so the acceptance comes from the switch alone. It is
    // turned on again below, otherwise the failing count would never be reached.
    page.ticketChecks = false;
    EXPECT_TRUE(cc::CheckTicketCourseDeletion(page));
    page.ticketChecks = true;
    // A count that fails refuses.
    ASSERT_TRUE(db->Run({"Drop Table Resultat_Manche"}));
    // With the table gone the query cannot answer, and an unknown state is treated like a timed
    // run rather than like an untimed one.
    EXPECT_FALSE(cc::CheckTicketCourseDeletion(page));
}

TEST_P(ConcurrentChecksTest, SkiSchoolRightsByCentre)
{
    EXPECT_TRUE(cc::CheckRights(page, cc::kCreation)) << "the local database";
    sqlRecord& r = NewCompetitor("QRX0000000001");
    Login(cc::Database::WebQRX, "VKTRN", "");
    r.SetByName("Centre", "ZZ");
    EXPECT_TRUE(cc::CheckRights(page, cc::kModification)) << "the instructors' union, any centre";
    // Entries are trimmed and their order matters: C2 comes first, so it is the centre given to a
    // creation, while C1 is still accepted when a modification names it.
    Login(cc::Database::WebQRX, "ECOLE", " C2 , C1");
    // A creation takes the first centre, whatever was typed, and its name.
    EXPECT_TRUE(cc::CheckRights(page, cc::kCreation));
    EXPECT_EQ(r.GetStringByName("Centre"), "C2");
    EXPECT_EQ(r.GetStringByName("Equipe"), "Centre Deux");
    r.SetByName("Centre", "C1");
    EXPECT_TRUE(cc::CheckRights(page, cc::kModification));
    r.SetByName("Centre", "ZZ");
    EXPECT_FALSE(cc::CheckRights(page, cc::kModification));
    EXPECT_EQ(prompt.entries.back().text, "Droit Insuffisant ! ");
    EXPECT_EQ(prompt.entries.back().caption, "Erreur");
    r.SetNullByName("Centre");
    // A deletion does not fill in the default centre, so the empty centre is compared as it stands
    // and matches no entry. The same record passes as a modification two lines below, where C2 is
    // filled in first.
    EXPECT_FALSE(cc::CheckRights(page, cc::kDeletion));
    EXPECT_TRUE(r.IsNullByName("Centre")) << "a deletion never changes the centre";
    EXPECT_TRUE(cc::CheckRights(page, cc::kModification)) << "an empty centre takes the first";
    EXPECT_EQ(r.GetStringByName("Centre"), "C2");
    // An empty access list, empty entries and a login without profile refuse.
    Login(cc::Database::WebQRX, "", "");
    r.SetNullByName("Centre");
    EXPECT_FALSE(cc::CheckRights(page, cc::kCreation));
    // This list splits into blank entries only. The record's centre is empty too, so a plain
    // comparison of the two would grant the right.
    Login(cc::Database::WebQRX, "ECOLE", " , ");
    r.SetByName("Centre", "");
    EXPECT_FALSE(cc::CheckRights(page, cc::kModification)) << "an empty entry grants nothing";
    // Private and open races accept everybody.
    for (const char* info : {"PRIVE", "VARKA"})
    {
        // The login still has the blank access list that was refused just above, so the acceptance
        // rests on the race's Info value alone.
        base->GetRecord("Epreuve")->SetByName("Info", info);
        EXPECT_TRUE(cc::CheckRights(page, cc::kCreation)) << info;
    }
}

TEST_P(ConcurrentChecksTest, NationalRightsSameDayCommitteesAndClubs)
{
    // KVB9 runs events 6 and 7 on the day of event 5's first race.
    sqlRecord& r = NewCompetitor("KVB9");
    r.SetByName("Comite", "MB");
    r.SetByName("Club", "Club A");
    Login(cc::Database::WebKVB, "KVB", "");
    // KVB9 was inserted for event 7 before event 6, yet the message must name event 6, so the
    // answer does not follow the order of insertion.
    EXPECT_FALSE(cc::CheckRights(page, cc::kCreation));
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("Le code Coureur KVB9 est déja inscrit sur la course n°6 le même jour !"));
    EXPECT_TRUE(cc::CheckRights(page, cc::kModification)) << "only a creation";
    EXPECT_TRUE(cc::CheckRights(page, cc::kDeletion));
    r.SetByName("Code_coureur", "KVB8");
    EXPECT_TRUE(cc::CheckRights(page, cc::kCreation)) << "another day";
    r.SetByName("Code_coureur", "KVB9");
    sqlTable* races = base->GetTable("Epreuve");
    for (const char* activity : {"SAUT", "CN"})
    {
        // Row 0 is event 5's first race. Only its activity changes while KVB9 still races twice
        // that day, so these two activities are exempt from the same-day rule. ALP is restored
        // afterwards for the remaining cases.
        races->SetCellByName("Code_activite", 0, activity);
        EXPECT_TRUE(cc::CheckRights(page, cc::kCreation)) << activity;
    }
    races->SetCellByName("Code_activite", 0, "ALP");
    // KVB50 is registered nowhere, so the same-day rule cannot interfere and the results below
    // depend on committee and club only.
    r.SetByName("Code_coureur", "KVB50");

    // The record's committee is MB. It is found behind a blank in "AP, MB", but not as "mb" in the
    // next list.
    Login(cc::Database::WebKVB, "CR", "AP, MB");
    EXPECT_TRUE(cc::CheckRights(page, cc::kCreation));
    Login(cc::Database::WebKVB, "CR", "AP,mb");
    EXPECT_FALSE(cc::CheckRights(page, cc::kCreation)) << "committees compare exactly";
    EXPECT_EQ(prompt.entries.back().text, "Droit Insuffisant ! ");
    Login(cc::Database::WebKVB, "CR", "");
    EXPECT_FALSE(cc::CheckRights(page, cc::kModification));

    std::unique_ptr<sqlTable> clubs(db->engine->SelectTable("Select * From Club Where Matric = 10"));
    ASSERT_TRUE(clubs);
    for (const char* group : {"CLUB", "ZDPL"})
    {
        Login(cc::Database::WebKVB, group, "10");
        // The page keeps a plain pointer to the table, so clubs must outlive the checks. The right
        // is decided by the club's name in these rows: Club A, number 10, passes and Club B does
        // not. Without the table the access list alone grants nothing.
        page.login.clubs = clubs.get();
        EXPECT_TRUE(cc::CheckRights(page, cc::kCreation)) << group;
        r.SetByName("Club", "Club B");
        EXPECT_FALSE(cc::CheckRights(page, cc::kModification)) << group;
        r.SetByName("Club", "Club A");
        page.login.clubs = nullptr;
        EXPECT_FALSE(cc::CheckRights(page, cc::kModification)) << group << " without clubs";
    }

    // Another database: refused, with an assertion.
    page.database = cc::Database::Other;
    const size_t boxes = prompt.entries.size();
    EXPECT_FALSE(cc::CheckRights(page, cc::kCreation));
    EXPECT_EQ(prompt.entries.size(), boxes) << "no message";
    // Tells TearDown that the unknown database must raise exactly one assertion in this test.
    expectedAsserts = 1;
}

TEST_P(ConcurrentChecksTest, TheFirstRefusalStopsTheAdditionBeforeAnyWrite)
{
    // Both counts are taken before the refused addition. Comparing them afterwards shows that
    // neither the competitor nor the registration was written.
    const int coureurs = Count("Select Count(*) From Coureur");
    const int registered = Count("Select Count(*) From Resultat Where Code_evenement = 5");
    // An outside entrant with a typed, free bib, refused by the rights last.
    sqlRecord& r = NewCompetitor("EXT");
    r.SetByName("Comite", "MB");
    r.SetLongByName("Dossard", 30);
    Login(cc::Database::WebKVB, "CR", "AP");
    prompt.answers = {wxYES};
    EXPECT_FALSE(cc::AddConcurrent(page));
    EXPECT_EQ(prompt.entries.back().text, "Droit Insuffisant ! ");
    EXPECT_EQ(Count("Select Count(*) From Coureur"), coureurs) << "no outside entrant created";
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5"), registered);
    // A duplicate bib stops it before the rights are asked.
    NewCompetitor("KVB60").SetLongByName("Dossard", 7);
    const size_t boxes = prompt.entries.size();
    EXPECT_FALSE(cc::AddConcurrent(page));
    EXPECT_EQ(prompt.entries.size(), boxes + 1);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le Dossard 7 a déjà été inscrit !"));
    // The committee's login registers its own competitor.
    Login(cc::Database::WebKVB, "CR", "MB");
    NewCompetitor("KVB61").SetByName("Comite", "MB");
    EXPECT_TRUE(cc::AddConcurrent(page));
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur = 'KVB61'"), 1);
}

TEST_P(ConcurrentChecksTest, RegistrationsFromTheSearchPassTheRights)
{
    // A committee's login stores a found competitor of its committee, not
    // another's, nor updates one of another committee.
    Login(cc::Database::WebKVB, "CR", "MB");
    NewCompetitor("KVB70").SetByName("Comite", "AP");
    EXPECT_EQ(cc::StoreInscription(page), cc::Stored::Failed);
    EXPECT_EQ(prompt.entries.back().text, "Droit Insuffisant ! ");
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'KVB70'"), 0);
    // The same code as the refused one, with only the committee changed, so the committee alone
    // decides between Failed and Created.
    NewCompetitor("KVB70").SetByName("Comite", "MB");
    EXPECT_EQ(cc::StoreInscription(page), cc::Stored::Created);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_coureur = 'KVB70'"), 1);
    // KVB2 is already registered in event 5, so storing it would be an update. The only new
    // message may be the refusal.
    NewCompetitor("KVB2").SetByName("Comite", "AP");
    const size_t boxes = prompt.entries.size();
    EXPECT_EQ(cc::StoreInscription(page), cc::Stored::Failed) << "refused before the update is asked";
    EXPECT_EQ(prompt.entries.size(), boxes + 1);
}

// Parameterised tests run only once they are instantiated; without this line none of the TEST_P
// bodies above would execute.
RT_ON_EVERY_ENGINE(ConcurrentChecksTest);

// The web database binds nothing: the texts of a count reach it as their
// literals, which its MariaDB session reads as written (quotes doubled, no
// backslash escapes), and an escaped LIKE text matches itself.
TEST(ConcurrentWebTest, TextsReachTheWebDatabaseAsLiterals)
{
    RT_REQUIRE_MYSQL();
    std::string host;
    RT_REQUIRE_SERVICE("RT_WEBDB_HOST", host);
    // libcurl's global state has to be set up before the first connection is opened.
    EnsureCurlGlobal();
    CurlSink sink;
    sqlCURL web("web");
    web.SetMessage(&sink);
    ASSERT_TRUE(web.Connect(MySQLServer::Env("RT_WEBDB_HOST"), MySQLServer::Env("RT_WEBDB_PATH"),
                            MySQLServer::Env("RT_WEBDB_CONNECT"), "", 0, ""))
        << sink.All();
    ASSERT_TRUE(web.SetProfile(MySQLServer::Env("RT_WEBDB_PROFILE")) && web.Login(MySQLServer::Env("RT_WEBDB_CODE")))
        << sink.All();
    // The process id keeps two runs on the same server from using each other's table; the drop
    // that follows clears one left by an earlier process with the same id.
    const wxString table = wxString::Format("T_literal_%ld", static_cast<long>(getpid()));
    web.Query("Drop Table If Exists " + table);
    ASSERT_TRUE(web.Query("Create Table " + table + " (t Varchar(20))")) << sink.All();
    // The values come in confusable sets. As an unescaped pattern, 50% would also match 500, and
    // 5_ would match 50%, 500, 5_0 and 510, so a count of 1 below is possible only if the
    // wildcards were escaped.
    ASSERT_TRUE(web.Query("Insert Into " + table + " Values ('D''ARC'), ('A\\B'), ('50%'), ('500'), ('5_0'), ('510')"));
    // Returns -1 when the select fails or does not give exactly one row, so an error cannot pass
    // for the expected count of 0.
    const auto count = [&](const wxString& where, const wxString& text) {
        std::unique_ptr<sqlTable> rows(
            myConcurrentRules::SelectBound(web, "Select Count(*) From " + table + " Where " + where, {text}));
        return rows && rows->GetNbRows() == 1 ? rows->GetCellInt(0, 0, -1) : -1;
    };
    EXPECT_EQ(count("t = ?", "D'ARC"), 1);
    EXPECT_EQ(count("t = ?", "A\\B"), 1);
    // The whole text must stay one literal that equals no row. If its first quote ended the
    // literal, the condition would hold for all six rows.
    EXPECT_EQ(count("t = ?", "D' Or '1' = '1"), 0);
    // The doubled backslash is C++ only; the database receives Escape '\', which is a complete
    // literal because the session has no backslash escapes.
    EXPECT_EQ(count("t Like ? Escape '\\'", myCoureur::LikePrefix("50%")), 1);
    EXPECT_EQ(count("t Like ? Escape '\\'", myCoureur::LikePrefix("5_")), 1);
    // A prefix ending in a backslash is the delicate case: left single, it would escape the
    // wildcard appended after it and A\B would no longer match.
    EXPECT_EQ(count("t Like ? Escape '\\'", myCoureur::LikePrefix("A\\")), 1);
    EXPECT_TRUE(web.Query("Drop Table " + table));
}


// The rights of each login group through the web database script: the
// program's checks asked on a base read through the script, and the script
// itself refusing, for a committee or a club, the registrations the checks
// refuse (the checks bypassed: the statements the program sends).
TEST(ConcurrentWebTest, RightsOfEveryLoginThroughTheWebScript)
{
    RT_REQUIRE_MYSQL();
    if (std::system("php -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "php is not installed";
    EnsureCurlGlobal();
    ScratchDatabase<sqlMySQL> database("webrights");
    ASSERT_TRUE(database.engine);
    ASSERT_TRUE(RunScripts(*database.engine, {"database/mariadb/schema.sql"}));
    for (const char* sql :
         {"Insert Into Evenement (Code, Code_activite) Values (5, 'ALP'), (6, 'ALP')",
          "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Date_epreuve) Values "
          "(5, 1, 'ALP', 'KVB', '2022-01-15'), (6, 1, 'ALP', 'KVB', '2022-01-15')",
          "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Sexe, Comite, Club) Values "
          "(5, 'KVB1', 'UN', 'F', 'MB', 'Club A'), (5, 'KVB2', 'DEUX', 'M', 'AP', 'Club B'), "
          "(5, 'KVB3', 'TROIS', 'F', 'SA', 'Club S'), (5, 'KVB4', 'QUATRE', 'M', 'DA', 'Club D'), "
          "(6, 'KVB9', 'NEUF', 'M', 'MB', 'Club A')",
          "Insert Into Club (Matric, Nom_reduit, Code_comite) Values (10, 'Club A', 'MB'), (11, 'Club B', 'AP'), "
          "(12, 'Club S', 'SA')"})
        ASSERT_TRUE(database.engine->Query(sql)) << sql;
    WebScriptServer script(database.Server(), database.name);
    ASSERT_TRUE(script.IsOk());

    // Login, action ('C' a new competitor, 'D' a stored one removed), code,
    // committee and club, whether the program's check accepts, whether the
    // script runs the statement the program sends.
    struct Case
    {
        const char* login;
        char action;
        const char* code;
        const char* committee;
        const char* club;
        // The two differ only for KVB9, whose same-day race stops the check but not the script.
        bool checked, written;
    };
    // For cr@rt the committee decides: SA and DA pass with any club, while "sa" and an empty
    // committee fail even with Club S. For club@rt both values must match: MB with Club B and AP
    // with Club A are each refused. vktrn@rt and zdpl@rt are held to a club as well, with its case
    // respected.
    const Case cases[] = {
        {"kvb@rt", 'C', "KVB50", "XX", "Club X", true, true},
        // The same-day registration is the program's check only.
        {"kvb@rt", 'C', "KVB9", "MB", "Club A", false, true},
        {"kvb@rt", 'D', "KVB2", "AP", "Club B", true, true},
        {"cr@rt", 'C', "KVB51", "SA", "Club X", true, true},
        {"cr@rt", 'C', "KVB52", "DA", "", true, true},
        {"cr@rt", 'C', "KVB53", "MB", "Club A", false, false},
        {"cr@rt", 'C', "KVB54", "sa", "Club S", false, false},
        {"cr@rt", 'C', "KVB55", "", "Club S", false, false},
        {"cr@rt", 'D', "KVB3", "SA", "Club S", true, true},
        {"cr@rt", 'D', "KVB1", "MB", "Club A", false, false},
        {"club@rt", 'C', "KVB56", "MB", "Club A", true, true},
        {"club@rt", 'C', "KVB57", "MB", "Club B", false, false},
        {"club@rt", 'C', "KVB58", "AP", "Club A", false, false},
        {"club@rt", 'D', "KVB1", "MB", "Club A", true, true},
        {"club@rt", 'D', "KVB2", "AP", "Club B", false, false},
        {"vktrn@rt", 'C', "KVB59", "AP", "Club B", true, true},
        {"vktrn@rt", 'C', "KVB60", "MB", "Club A", false, false},
        {"vktrn@rt", 'D', "KVB4", "DA", "Club D", false, false},
        {"zdpl@rt", 'C', "KVB61", "SA", "Club S", true, true},
        {"zdpl@rt", 'C', "KVB62", "SA", "Club s", false, false},
        {"zdpl@rt", 'D', "KVB3", "SA", "Club S", true, true},
    };
    RecordingPrompt prompt;
    cc::SerialHook::Scope serial(&ChecksSerial);
    myBase::SetDataFolder(Resources());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s %c %s %s/%s", c.login, c.action, c.code, c.committee, c.club).utf8_string());
        // A new sink for each case, so the refusal looked for at the end cannot be one left by an
        // earlier case. It is declared before web and base, which are destroyed first while what
        // they point to still exists.
        CurlSink sink;
        sqlCURL web("web");
        web.SetMessage(&sink);
        ASSERT_TRUE(web.Connect(wxString::Format("http://127.0.0.1:%d", script.port), "/", "WEB TEST", "", 0, ""))
            << sink.All();
        ASSERT_TRUE(web.SetProfile(c.login) && web.Login(wxString::FromUTF8(kWebCode))) << sink.All();
        myBase base(&web);
        base.SetActiveSaison("2022");
        ASSERT_TRUE(base.LoadEvenement(5) && base.LoadEpreuve(5, 0) && base.LoadResultat(5)) << sink.All();
        // The login as the program holds it: the script's answer, and the
        // clubs of the access list read through the script.
        cc::Page page;
        page.base = &base;
        page.local = false;
        page.database = cc::Database::WebKVB;
        page.login.webKvb = true;
        page.login.profile = c.login;
        page.login.group = web.GetGroup();
        page.login.access = web.GetAccess();
        wxString matrics;
        // Builds a quoted list: entries 10 and 11 become '10','11'. With no entry the query uses
        // In (''), because an empty In () is a syntax error.
        for (const wxString& item : myConcurrentRules::SplitAccess(web.GetAccess()))
            matrics += (matrics.empty() ? "'" : ",'") + item + "'";
        std::unique_ptr<sqlTable> clubs(
            web.SelectTable("Select * From Club Where Matric In (" + (matrics.empty() ? "''" : matrics) + ")"));
        ASSERT_TRUE(clubs) << sink.All();
        // The table is only borrowed by the page and has to live until CheckRights has run.
        page.login.clubs = clubs.get();

        sqlTable* resultat = base.GetTable("Resultat");
        sqlRecord& r = *base.GetRecord("Resultat");
        r.SetNull(-1);
        r.SetLongByName("Code_evenement", 5);
        r.SetByName("Code_coureur", c.code);
        r.SetByName("Nom", "NOUVEAU");
        r.SetByName("Sexe", "M");
        r.SetByName("Comite", c.committee);
        r.SetByName("Club", c.club);
        const wxString stored =
            wxString::Format("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur = '%s'", c.code);
        // Counted through the direct engine rather than the script, so the test sees what the
        // database really holds whatever the script reported.
        const int before = database.engine->SelectInt(stored, -1);
        EXPECT_EQ(cc::CheckRights(page, c.action == 'C' ? cc::kCreation : cc::kDeletion), c.checked);
        // Sent whatever the check answered, so that the script's own decision is tested
        // separately.
        const bool written =
            c.action == 'C' ? web.TableInsert(resultat, -1, sqlEngine::kWriteSkipNull) : base.DeleteResultatCoureur(5, c.code);
        EXPECT_EQ(written, c.written) << sink.All();
        // An accepted addition goes from 0 to 1 and an accepted removal from 1 to 0; a refused
        // statement must leave the count unchanged.
        EXPECT_EQ(database.engine->SelectInt(stored, -1), before + (c.written ? (c.action == 'C' ? 1 : -1) : 0));
        if (!c.written)
        {
            EXPECT_TRUE(sink.Has("Droit Insuffisant !")) << sink.All();
        }
        // Each case starts from the first rows.
        if (c.written && c.action == 'D')
        {
            // Needed because KVB3 is removed by cr@rt and again by zdpl@rt. Only committee and
            // club are restored faithfully, since the rights depend on them. Added rows can stay:
            // each addition uses a code of its own.
            ASSERT_TRUE(database.engine->Query(wxString::Format(
                "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Sexe, Comite, Club) Values (5, '%s', 'X', 'M', "
                "'%s', '%s')",
                c.code, c.committee, c.club)));
        }
    }

    // Statements the script cannot read as an addition or a removal of one's
    // own competitors are refused to a club; other tables and updates pass.
    CurlSink sink;
    sqlCURL web("web");
    web.SetMessage(&sink);
    ASSERT_TRUE(web.Connect(wxString::Format("http://127.0.0.1:%d", script.port), "/", "WEB TEST", "", 0, ""));
    ASSERT_TRUE(web.SetProfile("club@rt") && web.Login(wxString::FromUTF8(kWebCode))) << sink.All();
    // Rows must carry committee and club as plain literals, and one foreign row refuses the whole
    // statement: KVB73 takes KVB72 down with it. Concat, Insert ... Select and missing columns are
    // refused even where the result would be the club's own. A removal needs the committee in its
    // condition; the event alone is not enough. Backquoted names and a doubled quote are still
    // understood.
    const std::pair<const char*, bool> statements[] = {
        {"Insert Into Resultat (Code_evenement, Code_coureur, Comite, Club) Values (5, 'KVB70', 'MB', 'Club A'), (5, "
         "'KVB71', 'MB', 'Club A')",
         true},
        {"Insert Into Resultat (Code_evenement, Code_coureur, Comite, Club) Values (5, 'KVB72', 'MB', 'Club A'), (5, "
         "'KVB73', 'AP', 'Club B')",
         false},
        {"Insert Into `Resultat` (`Code_evenement`, `Code_coureur`, `Comite`, `Club`) Values (5, 'O''K', 'MB', 'Club "
         "A')",
         true},
        {"Insert Into Resultat (Code_evenement, Code_coureur, Comite, Club) Values (5, 'KVB74', 'MB', Concat('Club "
         "', 'A'))",
         false},
        {"Insert Into Resultat (Code_evenement, Code_coureur, Comite, Club) Select 5, 'KVB75', 'MB', 'Club A'", false},
        {"Insert Into Resultat (Code_evenement, Code_coureur) Values (5, 'KVB76')", false},
        {"Replace Into Resultat (Code_evenement, Code_coureur, Comite, Club) Values (5, 'KVB2', 'MB', 'Club A') -- x",
         false},
        {"Delete From Resultat Where Code_evenement = 5 And Comite = 'MB'", true},
        {"Delete From Resultat Where Code_evenement = 5", false},
        {"Delete R From Resultat R Where R.Code_coureur = 'KVB2'", false},
        {"Delete From Resultat_Manche Where Code_coureur In (Select Code_coureur From Resultat)", true},
        {"Update Resultat Set Nom = 'Evenement' Where Code_coureur = 'KVB2'", true},
    };
    for (const auto& [sql, accepted] : statements)
        EXPECT_EQ(web.Query(sql), accepted) << sql << "\n" << sink.All();
    // Refused statements changed nothing.
    EXPECT_EQ(database.engine->SelectInt("Select Count(*) From Resultat Where Code_coureur In ('KVB72', 'KVB73', "
                                         "'KVB74', 'KVB75', 'KVB76')",
                                         -1),
              0);
    // KVB2 keeps committee AP: the refused Replace would have moved it to MB, and either refused
    // Delete would have removed it. The accepted Update touched only its name.
    EXPECT_EQ(database.engine->SelectInt("Select Count(*) From Resultat Where Code_coureur = 'KVB2' And Comite = 'AP'",
                                         -1),
              1);
    // The data folder is static state shared by the process, so it is cleared for the tests that
    // run afterwards.
    myBase::SetDataFolder(wxString());
}
