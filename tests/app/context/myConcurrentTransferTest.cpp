// Registration transfers without window, on SQLite and the test MariaDB: into
// another event of the same database (replacing or creating, bib included),
// cancelled at each question, refused for a missing or closed target event,
// a failing row named and not counted; into a web database (here a second
// competition database standing for it, and once the web database script
// itself) by the login's rights, with the journal on the target event.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentTransfer.h"
#include "sqlCURL.h"
#include "sqlCURLTestSupport.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testRegistrations.h"
#include "testWebScriptServer.h"

namespace
{
namespace cc = myConcurrentChecks;
namespace ct = myConcurrentTransfer;
using myConcurrentList::Outcome;

// Contents of the second database: event 6 is open, event 7 is closed, and KVB1 is already
// registered in 6 under an old name and bib 99. A transfer of KVB1 therefore has to replace a row,
// the others create one.
const std::initializer_list<wxString> kTargetStatements = {
    "Insert Into Evenement (Code, Code_activite, Etat_inscription) Values (6, 'ALP', 0), (7, 'ALP', 1)",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Info) Values "
    "(6, 1, 'ALP', 'KVB', Null), (7, 1, 'ALP', 'KVB', Null)",
    "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Dossard) Values (6, 'KVB1', 'ANCIEN', 99)"};

// The source is event 5 with KVB1 to KVB3; the target is event 6 or 7, in the same database or in
// the one opened by Target(). prompt supplies the typed event number and the answers and records
// each question and message, so the dialogue is checked through prompt.entries.
class ConcurrentTransferTest : public RegistrationsTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override
    {
        // Returning an initializer_list does not copy its elements. The list has to be static, or
        // the caller would read strings that ended with this function.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite, Etat_inscription) Values (5, 'ALP', 0), (6, 'ALP', 0), "
            "(7, 'ALP', 1)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Date_epreuve, Info) "
            "Values (5, 1, 'ALP', 'KVB', '2022-01-15', Null), (6, 1, 'ALP', 'KVB', '2022-01-16', Null), "
            "(7, 1, 'ALP', 'KVB', '2022-01-16', Null)",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, Dossard, Comite, Club, Centre, "
            "Equipe) Values (5, 'KVB1', 'UN', 'Anne', 'F', 1, 'SA', 'Club S', 'C9', 'Neuf'), "
            "(5, 'KVB2', 'DEUX', 'Paul', 'M', 7, 'MB', 'Club A', 'C9', 'Neuf'), "
            "(5, 'KVB3', 'TROIS', 'Luc', 'M', 3, 'SA', 'Club S', Null, Null), "
            "(6, 'KVB1', 'ANCIEN', 'Anne', 'F', 99, 'SA', 'Club S', Null, Null)",
            "Insert Into Qrx (Code, Nom) Values ('C1', 'Centre Un')"};
        return statements;
    }
    // A second database standing for the web or local target.
    myBase* Target()
    {
        // The second database is built on the first call and kept, so rows written by one transfer
        // are still there for the next. A failure gives nullptr, which the tests check before
        // anything else.
        if (!target)
        {
            other = std::make_unique<CompetitionDatabase>(Kind(), otherFolder.path, &sink, "target");
            if (!other->engine || !other->Run(kTargetStatements))
                return nullptr;
            target = std::make_unique<myBase>(other->engine);
        }
        return target.get();
    }
    // Row numbers in the shown table, not bibs or codes: 0 is KVB1, 1 is KVB2, 2 is KVB3.
    std::vector<int> All() { return {0, 1, 2}; }
    // The fallback of -1 differs from any real count, so a query without result cannot pass for an
    // expected 0.
    int Count(sqlEngine& engine, const wxString& sql) { return engine.SelectInt(sql, -1); }

    myConcurrentRules::Access login;
    // Members are destroyed in reverse order: target first, because it uses the engine of other,
    // then the database, then the folder its files may lie in.
    TempFolder otherFolder;
    std::unique_ptr<CompetitionDatabase> other;
    std::unique_ptr<myBase> target;
};
} // namespace

TEST_P(ConcurrentTransferTest, RowsReplaceOrCreateInTheTargetEvent)
{
    // The window's current registration is KVB2 of event 5.
    Shown().CopyRowToRecord(1);
    // Typed as the event number. No answers are queued, and the confirmation then counts as
    // accepted.
    prompt.texts = {"6"};
    ct::Report report;
    // A null target base goes with Target::Event: the rows stay in the database of the page.
    EXPECT_EQ(ct::Transfert(page, ct::Target::Event, nullptr, login, Shown(), All(), nullptr, &report),
              Outcome::Done);
    EXPECT_EQ(report.stored, 3);
    // The transfer walks through three rows but must leave the window's current registration as it
    // was, KVB2 of event 5 and not the last row copied.
    EXPECT_EQ(Shown().GetRecord()->GetStringByName("Code_coureur"), "KVB2");
    EXPECT_EQ(Shown().GetRecord()->GetIntByName("Code_evenement"), 5);
    sqlEngine& engine = *db->engine;
    // KVB1 was already in event 6 and is replaced, not doubled; KVB2 and KVB3 are new. That makes
    // three.
    EXPECT_EQ(Count(engine, "Select Count(*) From Resultat Where Code_evenement = 6"), 3);
    // The old row had bib 99 and the name ANCIEN; the bib 1 found under the new name shows that
    // the bib travels with the registration.
    EXPECT_EQ(Count(engine, "Select Dossard From Resultat Where Code_evenement = 6 And Code_coureur = 'KVB1' And "
                            "Nom = 'UN'"),
              1);
    // The rows are copied, not moved: event 5 keeps its three.
    EXPECT_EQ(Count(engine, "Select Count(*) From Resultat Where Code_evenement = 5"), 3);
    // The dialogue is the number entry, the confirmation and the closing message, in that order.
    ASSERT_EQ(prompt.entries.size(), 3u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Numéro de l'Evénement"));
    EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Saisir le Numéro de l'Evénement"));
    EXPECT_EQ(prompt.entries[1].text,
              wxString::FromUTF8("Confirmation du Transfert des 3 concurrents sélectionnés vers la course 6 ?"));
    EXPECT_EQ(prompt.entries[2].text, wxString::FromUTF8("3 Concurrent(s) Transféré(s)!"));
    EXPECT_EQ(prompt.entries[2].caption, "Information Transfert");
    // The window's own records are left alone.
    EXPECT_EQ(base->GetRecord("Evenement")->GetIntByName("Code"), 5);
}

TEST_P(ConcurrentTransferTest, CancelledOrRefusedTransfersChangeNothing)
{
    struct Case
    {
        const char* number; // nullptr: the number entry cancelled
        std::vector<int> answers;
        std::vector<int> rows;
        Outcome outcome;
        const char* last; // the last message, UTF-8
    };
    // No and Cancel at the confirmation both count as cancelled. Rows 7 and -1 lie outside the
    // three shown and are treated like an empty selection. Event 66 does not exist, which is a
    // refusal.
    const Case cases[] = {
        {nullptr, {}, {0, 1}, Outcome::Cancelled, "Saisir le Numéro de l'Evénement"},
        {"6", {wxNO}, {0, 1}, Outcome::Cancelled, "Confirmation"},
        {"6", {wxCANCEL}, {0, 1}, Outcome::Cancelled, "Confirmation"},
        {"6", {}, {}, Outcome::Nothing, "Information Inscription"},
        {"6", {}, {7, -1}, Outcome::Nothing, "Information Inscription"},
        {"66", {}, {0}, Outcome::Refused, "Information Inscription"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number ? c.number : "cancel");
        // The prompt is shared by the cases; without clearing it, an unused number or an old
        // message would leak into the next one.
        prompt.entries.clear();
        prompt.texts.clear();
        if (c.number)
            prompt.texts.push_back(c.number);
        prompt.answers = c.answers;
        EXPECT_EQ(ct::Transfert(page, ct::Target::Event, nullptr, login, Shown(), c.rows), c.outcome);
        ASSERT_FALSE(prompt.entries.empty());
        EXPECT_EQ(prompt.entries.back().caption, wxString::FromUTF8(c.last));
        // The name ANCIEN marks the row that was there from the start. A count of 0 means that no
        // registration was added and the old one was not overwritten.
        EXPECT_EQ(Count(*db->engine, "Select Count(*) From Resultat Where Code_evenement In (6, 66) And Nom <> "
                                     "'ANCIEN'"),
                  0);
    }
    // After the loop the prompt still holds the messages of the last case, the one with event 66.
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("L'Evénement 66 n'existe pas ! Transfert Impossible !"));
}

TEST_P(ConcurrentTransferTest, AFailingRowIsNamedAndNotCounted)
{
    // The target refuses one competitor.
    const wxString trigger =
        Kind() == "sqlite"
            ? "Create Trigger refuse Before Insert On Resultat When New.Code_coureur = 'KVB2' Begin Select "
              "Raise(Abort, 'refused'); End"
            : "Create Trigger refuse Before Insert On Resultat For Each Row Begin If New.Code_coureur = 'KVB2' Then "
              "Signal Sqlstate '45000' Set Message_text = 'refused'; End If; End";
    // Source and target share this table, but the rows of event 5 are already in it, so the
    // trigger only meets the inserts of the transfer.
    ASSERT_TRUE(db->engine->Query(trigger));
    prompt.texts = {"6"};
    ct::Report report;
    EXPECT_EQ(ct::Transfert(page, ct::Target::Event, nullptr, login, Shown(), All(), nullptr, &report),
              Outcome::Failed);
    // The transfer goes on after the refused KVB2: KVB1 and KVB3 are stored and stay stored, the
    // failure is listed by code, and the outcome is Failed although two rows went through.
    EXPECT_EQ(report.stored, 2);
    EXPECT_EQ(report.failed, std::vector<wxString>{"KVB2"});
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("2 Concurrent(s) Transféré(s)!\nNon transféré(s) : KVB2"));
    EXPECT_EQ(Count(*db->engine, "Select Count(*) From Resultat Where Code_evenement = 6"), 2);
}

TEST_P(ConcurrentTransferTest, WebTargetsNeedALoginAndAnOpenEvent)
{
    ASSERT_NE(Target(), nullptr);
    for (ct::Target kind : {ct::Target::WebKVB, ct::Target::WebQRX})
    {
        prompt.entries.clear();
        // A default login has an empty profile. The refusal comes before the event number is asked
        // for, so the message is the single entry.
        login = myConcurrentRules::Access();
        EXPECT_EQ(ct::Transfert(page, kind, Target(), login, Shown(), All()), Outcome::Refused);
        ASSERT_EQ(prompt.entries.size(), 1u) << "asked nothing";
        EXPECT_EQ(prompt.entries[0].text, kind == ct::Target::WebKVB
                                              ? wxString::FromUTF8("Vous devez être connecté sur le WEB K.V.B. !")
                                              : wxString::FromUTF8("Vous devez être connecté sur le WEB Q.R.X. !"));
        // A missing web database is refused in the same way, whatever the login.
        EXPECT_EQ(ct::Transfert(page, kind, nullptr, login, Shown(), All()), Outcome::Refused);

        // Now the login is sufficient, so the refusal must come from event 7 itself, whose
        // Etat_inscription is 1.
        login.profile = "web@rt";
        login.group = "KVB";
        login.access = "";
        prompt.texts = {"7"};
        EXPECT_EQ(ct::Transfert(page, kind, Target(), login, Shown(), All()), Outcome::Refused);
        EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("La compétition est Fermée ! Ajout Impossible !"));
        EXPECT_EQ(Count(*other->engine, "Select Count(*) From Resultat Where Code_evenement = 7"), 0);
    }
}

TEST_P(ConcurrentTransferTest, NationalWebTakesTheLoginsRowsAndJournalsTheTargetEvent)
{
    ASSERT_NE(Target(), nullptr);
    // A committee login of SA and DA: KVB2 (MB) is not its own.
    login.profile = "cr@rt";
    login.group = "CR";
    // The list is split at the comma and trimmed, so KVB1 and KVB3, both of SA, pass despite the
    // blanks.
    login.access = " SA , DA";
    prompt.texts = {"6"};
    ct::Report report;
    EXPECT_EQ(ct::Transfert(page, ct::Target::WebKVB, Target(), login, Shown(), All(), nullptr, &report),
              Outcome::Done);
    // The row that is not the login's own is left out without counting as a failure: the outcome
    // is Done and the message speaks of 2.
    EXPECT_EQ(report.stored, 2);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("2 Concurrent(s) Transféré(s)!"));
    sqlEngine& web = *other->engine;
    EXPECT_EQ(Count(web, "Select Count(*) From Resultat Where Code_evenement = 6 And Code_coureur In ('KVB1', "
                         "'KVB3')"),
              2);
    EXPECT_EQ(Count(web, "Select Count(*) From Resultat Where Code_coureur = 'KVB2'"), 0);
    // One journal line per stored row, signed with the profile of the login. The action is
    // Création for KVB1 as well, although it replaced an existing registration there.
    EXPECT_EQ(Count(web, wxString::FromUTF8("Select Count(*) From Resultat_Journal Where Code_evenement = 6 And "
                                            "Type_action = 'Création' And Utilisateur = 'cr@rt'")),
              2);

    // The other groups: a club by its clubs, any other group never.
    struct Case
    {
        const char* group;
        const char* committee;
        const char* club;
        bool allowed;
    };
    // The clubs of the login, here the single one Club A of committee MB. AddRow gives row 0, and
    // the next line completes that same row.
    sqlTable clubs;
    clubs.AddColumnChar("Code_comite");
    clubs.AddColumnChar("Nom_reduit");
    clubs.SetCellByName("Code_comite", clubs.AddRow(), "MB");
    clubs.SetCellByName("Nom_reduit", 0, "Club A");
    // KVB may register anyone. "sa" is not "SA", so case counts for committees. A club login is
    // judged by its club table, so Club B of the same committee is refused. VKTRN is refused even
    // with a matching club.
    const Case cases[] = {{"KVB", "XX", "Y", true},      {"CR", "sa", "Club S", false}, {"CLUB", "MB", "Club A", true},
                          {"CLUB", "MB", "Club B", false}, {"VKTRN", "MB", "Club A", false}};
    for (const Case& c : cases)
    {
        myConcurrentRules::Access access;
        access.group = c.group;
        // The same access list is given to each case; the CLUB cases show that it plays no part
        // for clubs, since MB is not in it.
        access.access = "SA";
        access.clubs = &clubs;
        EXPECT_EQ(ct::MayRegisterKVB(access, c.committee, c.club), c.allowed) << c.group << " " << c.committee;
    }
}

TEST_P(ConcurrentTransferTest, SkiSchoolWebGivesTheFirstCentreUnlessExempt)
{
    ASSERT_NE(Target(), nullptr);
    struct Case
    {
        const char* group;
        const char* info;
        const char* centre; // of KVB1 afterwards
    };
    // The first centre of "C1, C2" replaces C9 for an ordinary club login. The group VKTRN, or an
    // event whose Info is PRIVE or VARKA, keeps the centre of the registration.
    const Case cases[] = {
        {"CLUB", nullptr, "C1"}, {"VKTRN", nullptr, "C9"}, {"CLUB", "PRIVE", "C9"}, {"CLUB", "VARKA", "C9"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.group) + " " + (c.info ? c.info : "-"));
        // A transfer can change the centre in the shown rows: the first case leaves C1 there.
        // Without this reload the next case would start from C1 and not from C9.
        LoadRegistrations(*base, 5, "2022");
        // Null is written without quotes to clear the field. There is no Where, so the setting
        // applies to each race of the target database.
        ASSERT_TRUE(other->engine->Query(c.info ? wxString("Update Epreuve Set Info = '") + c.info + "'"
                                                : wxString("Update Epreuve Set Info = Null")));
        login.profile = "qrx@rt";
        login.group = c.group;
        login.access = "C1, C2";
        prompt.texts = {"6"};
        EXPECT_EQ(ct::Transfert(page, ct::Target::WebQRX, Target(), login, Shown(), {0}), Outcome::Done);
        // KVB1 is in event 6 from the start and is replaced in each case, so exactly one row can
        // carry the expected centre.
        EXPECT_EQ(Count(*other->engine, wxString("Select Count(*) From Resultat Where Code_evenement = 6 And "
                                                 "Code_coureur = 'KVB1' And Centre = '") +
                                            c.centre + "'"),
                  1);
        // In memory only: the window's database keeps its centre.
        EXPECT_EQ(Shown().GetCellByName("Centre", 0), c.centre);
        // Counts C1 in the source event: the centre given for the transfer must not be written
        // back there.
        EXPECT_EQ(Count(*db->engine, "Select Count(*) From Resultat Where Code_evenement = 5 And Centre = 'C1'"), 0);
    }
    EXPECT_EQ(Shown().GetCellByName("Equipe", 0), "Neuf");
}

TEST_P(ConcurrentTransferTest, WebToLocalCopiesIntoTheLocalDatabase)
{
    ASSERT_NE(Target(), nullptr);
    prompt.texts = {"6"};
    // The login has neither profile nor group here: copying to the local database asks for none.
    EXPECT_EQ(ct::Transfert(page, ct::Target::Local, Target(), login, Shown(), {1, 2}), Outcome::Done);
    EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Saisir le Numéro de la course locale"));
    EXPECT_EQ(prompt.entries[1].text,
              wxString::FromUTF8("Confirmation du Transfert des 2 concurrents sélectionnés de la base Web vers la "
                                 "course locale 6 ?"));
    // KVB2 and KVB3 join the KVB1 that the target already had.
    EXPECT_EQ(Count(*other->engine, "Select Count(*) From Resultat Where Code_evenement = 6"), 3);
    EXPECT_EQ(Count(*other->engine, "Select Count(*) From Resultat_Journal"), 0) << "no journal locally";
}

RT_ON_EVERY_ENGINE(ConcurrentTransferTest);

// The national federation's web database script itself: a committee login
// transfers its own committee's rows, the others are neither sent nor
// counted.
TEST(ConcurrentTransferWebTest, CommitteeLoginThroughTheWebScript)
{
    // The script works on a MariaDB database and runs under php, so the test is skipped where
    // either is lacking.
    RT_REQUIRE_MYSQL();
    if (std::system("php -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "php is not installed";
    EnsureCurlGlobal();
    ScratchDatabase<sqlMySQL> database("webtransfer");
    ASSERT_TRUE(database.engine);
    ASSERT_TRUE(RunScripts(*database.engine, {"database/mariadb/schema.sql"}));
    // The same starting point as in the tests above: event 6 open, event 7 closed, and an old KVB1
    // with bib 99 in event 6.
    for (const char* sql : {"Insert Into Evenement (Code, Code_activite, Etat_inscription) Values (6, 'ALP', 0), "
                            "(7, 'ALP', 1)",
                            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Comite, Club, Dossard) Values "
                            "(6, 'KVB1', 'ANCIEN', 'SA', 'Club S', 99)"})
        ASSERT_TRUE(database.engine->Query(sql)) << sql;
    // The script works on the scratch database itself. The transfer goes over HTTP, while the
    // checks below read the result directly through database.engine.
    WebScriptServer script(database.Server(), database.name);
    ASSERT_TRUE(script.IsOk());
    // The data folder is static and shared by all myBase objects, so the test clears it again in
    // its last statement.
    myBase::SetDataFolder(Resources());
    CurlSink sink;
    // target keeps a pointer to web, so web is declared first and destroyed after it.
    sqlCURL web("web");
    web.SetMessage(&sink);
    ASSERT_TRUE(web.Connect(wxString::Format("http://127.0.0.1:%d", script.port), "/", "WEB TEST", "", 0, ""));
    // The profile has to be set before the login that uses it; && keeps this order and stops if
    // the first step fails.
    ASSERT_TRUE(web.SetProfile("cr@rt") && web.Login(wxString::FromUTF8(kWebCode))) << sink.All();
    myBase target(&web);

    // The window's registrations: a table of the same columns.
    std::unique_ptr<sqlTable> shown(database.engine->SelectTable("Select * From Resultat Where 1 = 0"));
    ASSERT_TRUE(shown);
    // One committee for each outcome: SA and DA belong to the login, MB does not.
    const std::pair<const char*, const char*> rows[] = {{"KVB1", "SA"}, {"KVB2", "MB"}, {"KVB3", "DA"}};
    for (const auto& [code, committee] : rows)
    {
        const int row = shown->AddRow();
        shown->SetCellByName("Code_evenement", row, "5");
        shown->SetCellByName("Code_coureur", row, code);
        shown->SetCellByName("Nom", row, "NOUVEAU");
        shown->SetCellByName("Comite", row, committee);
        // Bib 4 and the name NOUVEAU mark the transferred rows and set them apart from the old
        // KVB1 with bib 99.
        shown->SetCellByName("Dossard", row, "4");
    }
    myBase source(database.engine.get());
    cc::Page page;
    page.base = &source;
    myConcurrentRules::Access login;
    login.profile = "cr@rt";
    // Group and access come from the session that the script opened, not from the test, so the row
    // selection rests on what the web database grants this login.
    login.group = web.GetGroup();
    login.access = web.GetAccess();
    RecordingPrompt prompt;
    prompt.texts = {"6"};
    ct::Report report;
    EXPECT_EQ(ct::Transfert(page, ct::Target::WebKVB, &target, login, *shown, {0, 1, 2}, nullptr, &report),
              Outcome::Done)
        << sink.All();
    // KVB1 replaces the old row and KVB3 is created; KVB2 of MB is left out and does not turn the
    // outcome into a failure.
    EXPECT_EQ(report.stored, 2);
    EXPECT_EQ(database.engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 6 And Nom = "
                                         "'NOUVEAU' And Dossard = 4",
                                         -1),
              2);
    // One journal line for each of the two stored rows, and none for the one left out.
    EXPECT_EQ(database.engine->SelectInt("Select Count(*) From Resultat_Journal Where Code_evenement = 6", -1), 2);
    // A closed event through the script.
    prompt.texts = {"7"};
    // A new number had to be queued, since the first transfer used up the 6. Event 7 exists but is
    // closed, and the row offered belongs to the login, so only the state of the event can be the
    // reason.
    EXPECT_EQ(ct::Transfert(page, ct::Target::WebKVB, &target, login, *shown, {0}), Outcome::Refused);
    EXPECT_EQ(database.engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 7", -1), 0);
    myBase::SetDataFolder(wxString());
}
