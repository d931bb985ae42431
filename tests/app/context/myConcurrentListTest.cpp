// The registration list page without window, on SQLite and the test MariaDB:
// the emptied record keeps the code's origin, a store checks before it
// renames and writes whole or not at all, a deletion asks once, checks the
// race tickets before any row, the rights per row and deletes in one
// transaction (a refusing table keeps everything), one column set for many
// rows; and the menu, banner and tools as functions of their facts.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myConcurrentList.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testRegistrations.h"

namespace
{
namespace cc = myConcurrentChecks;
namespace rl = myConcurrentList;

// Each test starts from the same seeded tables. Most expectations look twice, once in the database
// through Count or Registered and once in the table in memory through Shown, because a store or
// deletion has to keep both in step.
class ConcurrentListTest : public RegistrationsTest
{
protected:
    // Event 5 holds the four registrations under test. Event 6 repeats KVB1, so a statement that
    // forgets the event code shows up as a change there. Only KVB1 has an address, and only KVB1
    // and KVB2 have a Resultat_Manche row, both without a time.
    std::initializer_list<wxString> FirstStatements() const override
    {
        // An initializer_list only refers to its array and doesn't own it. Static storage keeps
        // that array alive after the return; with a local list the caller would read destroyed
        // strings.
        static const std::initializer_list<wxString> statements = {
            "Insert Into Evenement (Code, Code_activite) Values (5, 'ALP'), (6, 'ALP')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Date_epreuve) Values "
            "(5, 1, 'ALP', 'KVB', '2022-01-15'), (6, 1, 'ALP', 'KVB', '2022-01-15')",
            "Insert Into Resultat (Code_evenement, Code_coureur, Nom, Prenom, Sexe, Comite, Equipe) Values "
            "(5, 'KVB1', 'UN', 'Anne', 'F', 'MB', 'E1'), (5, 'KVB2', 'DEUX', 'Paul', 'M', 'AP', 'E2'), "
            "(5, 'KVB3', 'TROIS', 'Luc', 'M', 'MB', 'E3'), (5, 'TIC7', 'TICKET', 'Eve', 'F', 'MB', Null), "
            "(6, 'KVB1', 'UN', 'Anne', 'F', 'MB', 'E1')",
            "Insert Into Resultat_Adresse (Code_evenement, Code_coureur, Ville) Values (5, 'KVB1', 'Grenoble')",
            "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
            "(5, 1, 'KVB1', Null), (5, 1, 'KVB2', Null)"};
        return statements;
    }
    // A fatal failure or a skip in the base SetUp only leaves that function, not this one. The
    // test before the load keeps base from being used when the set-up didn't finish.
    void SetUp() override
    {
        RegistrationsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        base->LoadResultatAdresse(5);
    }
    sqlRecord& Record() { return *Shown().GetRecord(); }
    // The -1 can't be a real row count, so it never satisfies an expectation of 0 rows.
    int Count(const wxString& sql) { return db->engine->SelectInt(sql, -1); }
    // Restricted to event 5, so the KVB1 of event 6 is not counted: the result is 1 while the
    // runner is registered and 0 once deleted or renamed.
    int Registered(const wxString& code)
    {
        return Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur = '" + code + "'");
    }
    // Derives page.local from the database, so the two can't contradict each other. In these tests
    // group "CR" with access "MB" or "AP" is a committee login, while empty strings go with the
    // local database.
    void Login(cc::Database database, const wxString& group, const wxString& access)
    {
        page.database = database;
        page.local = database == cc::Database::Local;
        page.login.group = group;
        page.login.access = access;
    }
    // Keeps only the lines that report a completed change to a runner, in the order they were
    // written. Other messages in the sink don't count, so an empty result means that no change was
    // reported as done.
    std::vector<wxString> Journal()
    {
        std::vector<wxString> lines;
        for (const auto& [text, type] : sink.lines)
            if (text.Contains(" Coureur ") && text.EndsWith(" ok ..."))
                lines.push_back(text);
        return lines;
    }
};
} // namespace

TEST_P(ConcurrentListTest, TheEmptiedRecordKeepsTheOrigin)
{
    // The origin is the first three characters of the code: "KVB123" leaves "KVB". "KV" is too
    // short to hold an origin and leaves an empty code, as does an empty one.
    const std::pair<const char*, const char*> cases[] = {{"KVB123", "KVB"}, {"KV", ""}, {"", ""}};
    for (const auto& [code, kept] : cases)
    {
        Record().SetByName("Code_coureur", code);
        Record().SetByName("Nom", "X");
        // The address is a record of its own beside the shown one. It is filled here to prove that
        // ClearRecord, which is given the whole base, empties both.
        base->GetRecord("Resultat_Adresse")->SetByName("Ville", "Y");
        rl::ClearRecord(*base);
        EXPECT_EQ(Record().GetStringByName("Code_coureur"), kept) << code;
        EXPECT_TRUE(Record().IsNullByName("Nom"));
        EXPECT_TRUE(base->GetRecord("Resultat_Adresse")->IsNullByName("Ville"));
    }
}

TEST_P(ConcurrentListTest, StoreChecksFirstThenRenamesWhole)
{
    // The index is taken once, before the rename: after it no row is called KVB1 any more, while
    // the position still leads to the same runner.
    const int row = Row("KVB1");
    // A code of three characters: the code change refuses, nothing written.
    Shown().CopyRowToRecord(row);
    Record().SetByName("Code_coureur", "KVB");
    // The name is changed together with the refused code. If the row were written before the code
    // is checked, 'UNE' would be found in Resultat below.
    Record().SetByName("Nom", "UNE");
    EXPECT_EQ(rl::SaveConcurrent(page, Shown(), row), rl::Outcome::Refused);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Nom = 'UNE'"), 0);
    EXPECT_EQ(Shown().GetCellByName("Code_coureur", row), "KVB1");
    EXPECT_TRUE(Journal().empty());

    // A committee login of another committee renames nothing.
    Login(cc::Database::WebKVB, "CR", "AP");
    // Copying the row again drops the short code and the name left in the record by the refused
    // attempt, so this attempt differs from the stored row by its code alone.
    Shown().CopyRowToRecord(row);
    Record().SetByName("Code_coureur", "KVB100");
    EXPECT_EQ(rl::SaveConcurrent(page, Shown(), row), rl::Outcome::Refused);
    EXPECT_EQ(Registered("KVB1"), 1);
    // The rename also touches the dependent tables, so the refusal is checked there too and not
    // only in Resultat.
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'KVB1'"), 1);
    EXPECT_EQ(prompt.entries.back().text, "Droit Insuffisant ! ");

    // The right login: the code moves in every table, the row and the
    // address follow, the journal says it once.
    Login(cc::Database::Local, "", "");
    Shown().CopyRowToRecord(row);
    base->GetRecord("Resultat_Adresse")->SetByName("Ville", "Lyon");
    Record().SetByName("Code_coureur", "KVB100");
    Record().SetByName("Nom", "UNE");
    EXPECT_EQ(rl::SaveConcurrent(page, Shown(), row), rl::Outcome::Done) << sink.lines.back().first;
    EXPECT_EQ(Registered("KVB1"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5 And Code_coureur = 'KVB100' And "
                    "Nom = 'UNE'"),
              1);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche Where Code_coureur = 'KVB100'"), 1);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse Where Code_coureur = 'KVB100' And Ville = 'Lyon'"), 1);
    // The same runner in event 6 keeps the old code: a rename is limited to the event of the page.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 6 And Code_coureur = 'KVB1'"), 1);
    EXPECT_EQ(Shown().GetCellByName("Code_coureur", row), "KVB100");
    EXPECT_EQ(Shown().GetCellByName("Nom", row), "UNE");
    // Exactly one line is expected although this is the third attempt, so the two refusals left
    // none. It carries the new code and the new name.
    EXPECT_EQ(Journal(), (std::vector<wxString>{"Modification Coureur KVB100 - UNE Anne ok ..."}));

    // A code the event holds already.
    Shown().CopyRowToRecord(row);
    // KVB2 is another runner of event 5, so this rename would put two registrations under one
    // code.
    Record().SetByName("Code_coureur", "KVB2");
    EXPECT_EQ(rl::SaveConcurrent(page, Shown(), row), rl::Outcome::Refused);
    EXPECT_EQ(Registered("KVB100"), 1);
}

TEST_P(ConcurrentListTest, DeletionAsksOnceAndDeletesWhole)
{
    // These indices serve both the failing and the successful deletion below. That works only
    // because the failed one leaves every row at its place in memory.
    const std::vector<int> three = {Row("KVB1"), Row("KVB2"), Row("KVB3")};
    // No.
    prompt.answers = {wxNO};
    EXPECT_EQ(rl::DeleteConcurrents(page, Shown(), {Row("KVB1")}), rl::Outcome::Cancelled);
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Confirmation suppression du concurrent sélectionné  ? "));
    EXPECT_EQ(Registered("KVB1"), 1);
    // An empty selection has its own outcome, so a caller can tell it from a question answered
    // with no.
    EXPECT_EQ(rl::DeleteConcurrents(page, Shown(), {}), rl::Outcome::Nothing);

    // A refusing table keeps every row, in the database and in memory.
    const bool sqlite = db->engine->GetKind() == sqlEngineSQLite;
    // The trigger fires per deleted Resultat_Manche row, and only KVB1 and KVB2 have one. KVB3
    // raises no error itself, so finding it still registered afterwards shows that the failure of
    // the others holds it back too. The two engines need different syntax to raise an error from a
    // trigger.
    ASSERT_TRUE(db->Run({sqlite ? wxString("Create Trigger refus_manche Before Delete On Resultat_Manche Begin "
                                           "Select Raise(Abort, 'refus'); End")
                                : wxString("Create Trigger refus_manche Before Delete On Resultat_Manche For Each "
                                           "Row Signal Sqlstate '45000' Set Message_text = 'refus'")}));
    prompt.answers = {wxYES};
    EXPECT_EQ(rl::DeleteConcurrents(page, Shown(), three), rl::Outcome::Failed);
    EXPECT_EQ(prompt.entries.front().text.empty(), false);
    for (const char* code : {"KVB1", "KVB2", "KVB3"})
    {
        EXPECT_EQ(Registered(code), 1) << code;
        EXPECT_GE(Row(code), 0) << code;
    }
    // A deletion that was rolled back must not be reported, not even for the rows that met no
    // error.
    EXPECT_TRUE(Journal().empty());
    // The trigger has to go before the next call, which would otherwise be refused in the same
    // way.
    ASSERT_TRUE(db->Run({"Drop Trigger refus_manche"}));

    // Three rows: the plural question, the last row first, one deletion.
    prompt.answers = {wxYES};
    std::vector<wxString> deleted;
    EXPECT_EQ(rl::DeleteConcurrents(page, Shown(), three, &deleted), rl::Outcome::Done);
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("Confirmation de la suppression des 3 concurrents sélectionnées ? "));
    EXPECT_EQ(prompt.entries.back().caption, "Confirmation");
    // Going from the last row to the first keeps the remaining indices valid: removing a row moves
    // only those after it. The codes are handed back in that order, and the journal follows it.
    EXPECT_EQ(deleted, (std::vector<wxString>{"KVB3", "KVB2", "KVB1"}));
    EXPECT_EQ(Journal(), (std::vector<wxString>{"Suppression Coureur KVB3 - TROIS Luc ok ...",
                                                "Suppression Coureur KVB2 - DEUX Paul ok ...",
                                                "Suppression Coureur KVB1 - UN Anne ok ..."}));
    // Of the four registrations of event 5 only TIC7 is left, and the table in memory must agree
    // with its single row.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 5"), 1);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Manche"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat_Adresse"), 0);
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement = 6"), 1);
    EXPECT_EQ(Shown().GetNbRows(), 1);
    // The address table was loaded in SetUp, so its row for KVB1 has to leave memory as well as
    // the database.
    EXPECT_EQ(base->GetTable("Resultat_Adresse")->GetNbRows(), 0);
}

TEST_P(ConcurrentListTest, RaceTicketsAreCheckedBeforeAnyRowAndRightsPerRow)
{
    // The time goes to KVB2, who is not in the selection below. One timed runner in the event is
    // therefore enough to block the deletion of a ticket, whoever is selected.
    ASSERT_TRUE(db->Run({"Update Resultat_Manche Set Tps_chrono = 58000 Where Code_coureur = 'KVB2'"}));
    prompt.answers = {wxYES};
    // KVB1 could be deleted on its own, but the ticket beside it refuses the whole selection. Both
    // must still be there afterwards, which shows that the ticket check comes before the first
    // deletion.
    EXPECT_EQ(rl::DeleteConcurrents(page, Shown(), {Row("KVB1"), Row("TIC7")}), rl::Outcome::Refused);
    EXPECT_EQ(prompt.entries.back().text,
              wxString::FromUTF8("La suppression d'un ticket course n'est plus autorisée apres le chronométrage !"));
    EXPECT_EQ(Registered("KVB1"), 1);
    EXPECT_EQ(Registered("TIC7"), 1);
    EXPECT_TRUE(Journal().empty());

    // A committee login: the other committee's row stays, the others go.
    Login(cc::Database::WebKVB, "CR", "MB");
    prompt.answers = {wxYES};
    std::vector<wxString> deleted;
    // The time of KVB2 is still stored, yet this deletion goes through because no ticket is
    // selected. KVB2 belongs to AP and is passed over for the MB login, and the outcome is still
    // Done, so a caller must read the deleted list to learn which rows went.
    EXPECT_EQ(rl::DeleteConcurrents(page, Shown(), {Row("KVB1"), Row("KVB2"), Row("KVB3")}, &deleted),
              rl::Outcome::Done);
    EXPECT_EQ(deleted, (std::vector<wxString>{"KVB3", "KVB1"}));
    EXPECT_EQ(Registered("KVB2"), 1);
    EXPECT_GE(Row("KVB2"), 0);
    EXPECT_EQ(Registered("KVB1") + Registered("KVB3"), 0);
}

TEST_P(ConcurrentListTest, OneColumnForManyRows)
{
    const std::vector<int> rows = {Row("KVB1"), Row("KVB3")};
    // The "<null>" fallback tells a Null team from an empty one, which matters for the blank
    // answer further down.
    const auto equipe = [this](const char* code) {
        return db->engine->SelectString(
            wxString("Select Equipe From Resultat Where Code_evenement = 5 And Code_coureur = '") + code + "'",
            "<null>");
    };
    // Cancel, then an empty answer: nothing.
    EXPECT_EQ(rl::ChangeColonne(page, Shown(), rows, "Equipe"), rl::Outcome::Cancelled);
    EXPECT_EQ(prompt.entries.back().text, "Changement Colonne Equipe");
    EXPECT_EQ(prompt.entries.back().caption, "Equipe");
    // An empty answer counts as a cancel and leaves E1 in place. It differs from an answer of
    // blanks, which is accepted below and clears the column.
    prompt.texts = {""};
    EXPECT_EQ(rl::ChangeColonne(page, Shown(), rows, "Equipe"), rl::Outcome::Cancelled);
    EXPECT_EQ(equipe("KVB1"), "E1");
    // A text with a quote and a backslash, trimmed.
    prompt.texts = {"  L'Equipe\\ "};
    EXPECT_EQ(rl::ChangeColonne(page, Shown(), rows, "Equipe"), rl::Outcome::Done);
    EXPECT_EQ(equipe("KVB1"), "L'Equipe\\");
    EXPECT_EQ(equipe("KVB3"), "L'Equipe\\");
    EXPECT_EQ(equipe("KVB2"), "E2");
    EXPECT_EQ(Shown().GetCellByName("Equipe", Row("KVB3")), "L'Equipe\\");
    // Blanks only: null.
    prompt.texts = {"   "};
    EXPECT_EQ(rl::ChangeColonne(page, Shown(), rows, "Equipe"), rl::Outcome::Done);
    EXPECT_EQ(equipe("KVB1"), "<null>");
    EXPECT_TRUE(Shown().IsCellNull(Shown().GetIndexColumn("Equipe"), Row("KVB3")));
    // The rights per row: a committee login writes only its committee.
    Login(cc::Database::WebKVB, "CR", "AP");
    prompt.texts = {"Z"};
    // KVB1 is of MB and KVB2 of AP, so the AP login writes only the second. The row without rights
    // is passed over and doesn't stop the other, and KVB1 keeps the Null of the step before.
    EXPECT_EQ(rl::ChangeColonne(page, Shown(), {Row("KVB1"), Row("KVB2")}, "Equipe"), rl::Outcome::Done);
    EXPECT_EQ(equipe("KVB1"), "<null>");
    EXPECT_EQ(equipe("KVB2"), "Z");
}

// TEST_P bodies run only once their suite is instantiated. The tests below are plain TEST cases,
// since menu, banner and tools are computed from the facts passed in and need no database.
RT_ON_EVERY_ENGINE(ConcurrentListTest);

// ---------------------------------------------------------------- menu, banner, tools

namespace
{
// Searches the top level only, not the submenus, and gives null when the command is absent. The
// pointer leads into the vector, so the menu must outlive it.
const rl::MenuEntry* Find(const std::vector<rl::MenuEntry>& menu, rl::Command command)
{
    for (const rl::MenuEntry& entry : menu)
        if (entry.command == command)
            return &entry;
    return nullptr;
}
} // namespace

TEST(ConcurrentListMenuTest, EntriesFollowDatabaseActivitySelectionAndClosure)
{
    using C = rl::Command;
    // The facts are filled by position: local database, QRX, number of selected rows, closed
    // event, site name. A command named in none of the four lists of a case is not checked for it,
    // and an empty list checks nothing.
    struct Case
    {
        const char* name;
        rl::MenuFacts facts;
        std::vector<C> shown, hidden, enabled, disabled;
    };
    // The commands that change registrations. They are enabled in the open web event and in the
    // local one even when it is closed, and disabled in the closed web event: closure counts only
    // on the web.
    const std::vector<C> writing = {C::Supprimer, C::MajIdentite, C::Colonne, C::CollageSpecial, C::Critere};
    const Case cases[] = {
        {"no selection",
         {true, false, 0, false, "club.example"},
         {C::Supprimer, C::Rechargement, C::VerifLicences, C::Transfert, C::TransfertWebKVB, C::CollageSpecial},
         {C::Colonne, C::PointsOpen, C::Palmares, C::TransfertWebQRX, C::TransfertWebVersLocal, C::JournalGlobal},
         {C::Rechargement, C::CollageSpecial, C::Critere},
         {C::Supprimer, C::VerifLicences, C::VerifIdentite, C::MajIdentite, C::Transfert, C::TransfertWebKVB}},
        {"local, QRX, selection",
         {true, true, 2, false, "club.example"},
         {C::PointsOpen, C::Palmares, C::TransfertWebQRX, C::Colonne},
         {C::TransfertWebKVB, C::TransfertWebVersLocal, C::JournalIndividuel},
         {C::Supprimer, C::PointsOpen, C::Palmares, C::Transfert, C::Colonne},
         {}},
        {"web, open",
         {false, false, 1, false, ""},
         {C::TransfertWebVersLocal, C::JournalGlobal, C::JournalIndividuel},
         {C::Transfert, C::TransfertWebKVB, C::TransfertWebQRX},
         writing,
         {}},
        {"web, closed",
         {false, true, 1, true, ""},
         {C::Supprimer, C::Colonne, C::PointsOpen},
         {},
         {C::Rechargement, C::VerifLicences, C::VerifIdentite, C::Palmares, C::JournalGlobal},
         {C::Supprimer, C::MajIdentite, C::Colonne, C::CollageSpecial, C::Critere, C::PointsOpen,
          C::TransfertWebVersLocal}},
        {"local, closed counts not", {true, false, 1, true, ""}, {}, {}, writing, {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<rl::MenuEntry> menu = rl::ContextMenu(c.facts);
        for (C command : c.shown)
            EXPECT_TRUE(Find(menu, command) && Find(menu, command)->shown) << c.name << " " << int(command);
        // A hidden command must still be in the menu with its flag off; an absent one fails here
        // as well. Shown and enabled are independent: in the closed web event Supprimer is shown
        // but disabled.
        for (C command : c.hidden)
            EXPECT_TRUE(Find(menu, command) && !Find(menu, command)->shown) << c.name << " " << int(command);
        for (C command : c.enabled)
            EXPECT_TRUE(Find(menu, command) && Find(menu, command)->enabled) << c.name << " " << int(command);
        for (C command : c.disabled)
            EXPECT_TRUE(Find(menu, command) && !Find(menu, command)->enabled) << c.name << " " << int(command);
    }
    const std::vector<rl::MenuEntry> menu = rl::ContextMenu({true, true, 1, false, "club.example"});
    EXPECT_EQ(Find(menu, C::PointsOpen)->label, wxString::FromUTF8("Mise à jour des points Open à partir du site club.example"));
    EXPECT_EQ(Find(menu, C::PointsOpen)->help, wxString::FromUTF8("Mise à Jour des points OPEN à partir du site club.example"));
    EXPECT_EQ(Find(menu, C::Critere)->label, wxString::FromUTF8("Transformation de la  Colonne Critère"));
    // A fatal assertion, because the lines below read the second submenu entry and must not run on
    // a shorter list.
    ASSERT_EQ(Find(menu, C::Colonne)->submenu.size(), 9u);
    EXPECT_EQ(Find(menu, C::Colonne)->submenu[1].label, wxString::FromUTF8("Catégorie"));
    // The label is the accented text for the user, while column holds the name used in the
    // database; the two must not be mixed up.
    EXPECT_EQ(Find(menu, C::Colonne)->submenu[1].column, "Categ");
    EXPECT_EQ(menu.back().command, C::GridEntries);
}

TEST(ConcurrentListMenuTest, BannerAndTools)
{
    // One set of facts is extended step by step, so each expected text also shows how a new fact
    // combines with the earlier ones. Without a filter count the filter part is left out
    // altogether.
    rl::BannerFacts banner;
    banner.total = 120;
    banner.selected = 2;
    EXPECT_EQ(rl::BannerText(banner), wxString::FromUTF8("Total : 120 / Sélection : 2"));
    banner.filtered = 30;
    EXPECT_EQ(rl::BannerText(banner), wxString::FromUTF8("Total : 120 / Filtre : 30 / Sélection : 2"));
    banner.qrxEntity = true;
    EXPECT_EQ(rl::BannerText(banner), wxString::FromUTF8("Total : 120 / Filtre : 30 / Sélection : 2 [Recherche BRISALP en local]"));
    banner.online = true;
    EXPECT_TRUE(rl::BannerText(banner).EndsWith(" [Recherche BRISALP en ligne]"));
    // The bib bar takes the place of the search note: qrxEntity and online are still set, yet the
    // expected text ends with the bib count.
    banner.bibBar = true;
    banner.bibs = 57;
    EXPECT_EQ(rl::BannerText(banner),
              wxString::FromUTF8("Total : 120 / Filtre : 30 / Sélection : 2 / Nb Dossards affectés = 57"));

    // In these rows the first fact switches between adding and modifying or deleting, the second
    // gives liste and the third outils. The fourth blocks the writing tools unless the second is
    // set: the second row has both and keeps them, the fifth has only the fourth and loses them.
    struct Case
    {
        rl::ToolFacts facts;
        bool ajouter, modifier, supprimer, raz, liste, outils;
    };
    const Case cases[] = {
        {{false, true, true, false}, true, false, false, true, true, true},
        {{true, true, true, true}, false, true, true, true, true, true},
        {{true, false, false, false}, false, true, true, true, false, false},
        {{false, false, true, false}, true, false, false, true, false, true},
        {{true, false, true, true}, false, false, false, false, false, true},
        {{false, false, false, true}, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        const rl::ToolStates tools = rl::Tools(c.facts);
        EXPECT_EQ(tools.ajouter, c.ajouter);
        EXPECT_EQ(tools.modifier, c.modifier);
        EXPECT_EQ(tools.supprimer, c.supprimer);
        EXPECT_EQ(tools.raz, c.raz);
        // One expected value stands for four tools that go together; true requires all four to be
        // on.
        EXPECT_EQ(tools.liste && tools.dossard && tools.edition && tools.coureur, c.liste);
        EXPECT_EQ(tools.outils, c.outils);
    }
}
