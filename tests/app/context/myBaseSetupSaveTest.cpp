// The setup dialogs' rules without window, on competition databases: the
// race checks row by row, unique and coherent codexes, the event codex, the
// completion searches with typed text that holds pattern and quote
// characters, and the writing of a federation event with its races (new
// event inserted once, races renumbered with their per-race settings and
// duel results, a failing write leaving the database and the records as they
// were) and of a ski-school event, on SQLite and on the test MariaDB.
#include <memory>

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseSetupSave.h"
#include "myBaseTestSupport.h"
#include "sqlEngine.h"
#include "sqlODBC.h"
#include "sqlODBCTestSupport.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace setupSaveTest
{
using Texts = std::vector<wxString>;

// Fixes the time seen by a first save. Its month, day, hour, minute and second read as digits give
// the local code 1215093512 that the tests expect: 12, 15, 09, 35, 12.
wxDateTime FirstClock()
{
    return wxDateTime(15, wxDateTime::Dec, 2026, 9, 35, 12);
}
// A later time for saving an event again. It would give the local code 102080102, so a code that
// was wrongly rebuilt shows up at once.
wxDateTime SecondClock()
{
    return wxDateTime(2, wxDateTime::Jan, 2027, 8, 1, 2);
}
// A constant serial, so that Code_gestion of a stored event can be compared with 424242 exactly.
long FixedSerial()
{
    return 424242;
}

// The codexes the national check was asked about, and its answer.
std::vector<wxString> codexAsked;
// Both globals outlive a single test, so SetUp puts them back; a test that changes the answer
// cannot affect the next one.
bool codexAnswer = true;
// Notes the codex before answering and opens no box itself. A refusal with no recorded box
// therefore shows that the caller added no message of its own.
bool RecordingCodexCheck(myBase&, const wxString& codex, const wxString&, const wxString&)
{
    codexAsked.push_back(codex);
    return codexAnswer;
}

// A null pointer leaves the cell null, while "" stores an empty text. The tests use both, because
// an absent value and an empty one are different inputs for the checks.
struct RaceCells
{
    const char* discipline;
    const char* sexe;
    const char* categorie;
    const char* codex;
    const char* obligatoire;
};

// Each test gets its own base through the parent fixture, with the clock, the serial and the
// national codex check replaced by fixed functions. GetParam() names the engine in use.
class SetupSaveTest : public CompetitionTest
{
protected:
    // The parent's SetUp runs first, as it does for any fixture built on another; after it only
    // the recorder's globals need resetting.
    void SetUp() override
    {
        CompetitionTest::SetUp();
        codexAsked.clear();
        codexAnswer = true;
    }

    sqlTable* Events() { return base->GetTable("Evenement"); }
    sqlTable* Races() { return base->GetTable("Epreuve"); }
    // The event is edited in the table's record, not in a row of the table. That is why tests read
    // its fields here and still expect the table to have no rows after a save.
    sqlRecord* Event() { return Events()->GetRecord(); }
    // Gives one text per result row with the cells joined by a slash, so a row with number 1 and
    // discipline GS is compared as "1/GS".
    Texts Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    // The fallback is -1 because 0 is a count that many tests expect; a query without result must
    // not look like an empty table.
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }

    // A new event of the activity and entity, as the dialog opens it: no
    // event row, the shared race fields in the races' record, no race.
    void NewEvent(const char* activity, const char* entity)
    {
        Events()->RemoveAllRows();
        Event()->SetNull(-1, true);
        Event()->SetByName("Code_activite", activity);
        Event()->SetByName("Code_entite", entity);
        Event()->SetByName("Code_saison", "2027");
        Event()->SetByName("Code_origine", "KVB");
        Event()->SetByName("Nom", "Coupe");
        Races()->RemoveAllRows();
        sqlRecord* shared = Races()->GetRecord();
        // Cleared before the shared values are set, so nothing from an earlier case stays in them.
        // The category grid set here must reach the stored races, although AddRace never writes it
        // to a row.
        shared->SetNull(-1, true);
        shared->SetByName("Code_grille_categorie", "FFS-ALP");
        shared->SetDateTimeByName("Date_epreuve", wxDateTime(20, wxDateTime::Jan, 2027));
    }

    // Appends a race and returns its zero-based row. The new record takes its columns from the
    // races' record but is nulled first, so the shared fields are not repeated in the row and a
    // race given only null pointers is a completely empty row.
    int AddRace(const RaceCells& cells)
    {
        sqlRecord record(*Races()->GetRecord(), true);
        record.SetNull(-1, true);
        const int row = Races()->AddRow(&record);
        // Skips null pointers so that the cell stays null. Group and level follow the discipline:
        // without a discipline they stay null too, which keeps an empty row empty.
        const auto set = [&](const char* column, const char* text) {
            if (text)
                Races()->SetCellByName(column, row, wxString::FromUTF8(text));
        };
        set("Code_discipline", cells.discipline);
        set("Code_regroupement", cells.discipline ? "U16" : nullptr);
        set("Code_niveau", cells.discipline ? "REG" : nullptr);
        set("Code_categorie", cells.categorie);
        set("Sexe", cells.sexe);
        set("Fichier_transfert", cells.codex);
        set("Codex_obligatoire", cells.obligatoire);
        return row;
    }

    // An empty text stands for "no box", so passing cases can be compared with the empty message
    // in their table.
    wxString LastBox() const { return prompt.entries.empty() ? wxString() : prompt.entries.back().text; }

    // The three scopes are members, so the replacements are in place for the whole life of the
    // fixture, including SetUp. A test that needs another function opens a further scope in its
    // own body.
    myBase::ClockHook::Scope clock{&FirstClock};
    myBaseSetupSave::SerialHook::Scope serial{&FixedSerial};
    myBaseSetupSave::CodexKVBHook::Scope codexCheck{&RecordingCodexCheck};
};

// ---------------------------------------------------------------- race checks

TEST_P(SetupSaveTest, RaceChecksStopAtTheirRowWithItsMessage)
{
    struct Case
    {
        const char* activity;
        const char* entity;
        const char* comite;
        RaceCells race;
        bool passes;
        const char* message;
    };
    // Each refused row breaks one rule, and a near twin shows the limit of that rule: an empty
    // codex passes with "N" but not with "O", and AALF1234 passes for sex F but not for M.
    // Lower-case "m" counts as a wrong sex. A mixed race (T) passes only while it is not to be
    // homologated.
    const Case cases[] = {
        {"ALP", "KVB", "AL", {nullptr, "M", "U16", "", "N"}, false, "Discipline vide en ligne 1 !"},
        {"ALP", "KVB", "AL", {"GS", "M", nullptr, "", "N"}, false, "Catégorie vide en ligne 1 !"},
        {"ALP", "KVB", "AL", {"GS", "m", "U16", "", "N"}, false, "Sexe vide ou incorrecte en ligne 1 !"},
        {"ALP", "KVB", "AL", {"GS", nullptr, "U16", "", "N"}, false, "Sexe vide ou incorrecte en ligne 1 !"},
        {"ALP",
         "KVB",
         "AL",
         {"GS", "M", "U16", "", "O"},
         false,
         "Codex Vide alors que l'épreuve est à homologuer en ligne 1 !"},
        {"ALP", "KVB", "AL", {"GS", "M", "U16", "", "N"}, true, ""},
        {"ALP",
         "KVB",
         "AL",
         {"GS", "M", "U16", "AALF1234", "N"},
         false,
         "Codex Invalide (Code Sexe incohérent) en ligne 1 !"},
        {"ALP", "KVB", "AL", {"GS", "F", "U16", "AALF1234", "O"}, true, ""},
        {"FOND", "KVB", "FIS", {"10K", "M", "U16", "n'importe", "O"}, true, ""},
        {"ALP",
         "FIS",
         "AL",
         {"GS", "T", "U16", "FRA1234", "O"},
         false,
         "Homologation non autorisée d'une course mixte (Sexe=T) en ligne 1 !"},
        {"ALP",
         "KVB",
         "AL",
         {"GS", "T", "U16", "AALT1234", "O"},
         false,
         "Homologation non autorisée d'une course mixte (Sexe=T) en ligne 1 !"},
        {"ALP", "FIS", "AL", {"GS", "T", "U16", "", "N"}, true, ""},
    };
    for (const Case& c : cases)
    {
        NewEvent(c.activity, c.entity);
        Event()->SetByName("Code_comite", c.comite);
        AddRace(c.race);
        // Boxes of the previous case are removed, so the size test below counts only what this
        // check opened.
        prompt.entries.clear();
        myBaseSetupSave save(*base);
        EXPECT_EQ(save.CheckRace(0), c.passes) << c.message;
        EXPECT_EQ(LastBox(), wxString::FromUTF8(c.message));
        if (!c.passes)
        {
            // Exactly one box: the check stops at the first broken rule and does not collect
            // further messages.
            ASSERT_EQ(prompt.entries.size(), 1u);
            EXPECT_EQ(prompt.entries[0].caption, "Erreur");
        }
    }
    // The nordic race of committee FIS was never given to the codex check.
    EXPECT_EQ(codexAsked, (Texts{"AALF1234", "AALF1234", "AALT1234"}));

    // A codex the national check refuses stops with that check's message only.
    NewEvent("ALP", "KVB");
    // The same race passes in the table above, so the refusal below can come only from the changed
    // answer.
    AddRace({"GS", "F", "U16", "AALF1234", "O"});
    codexAnswer = false;
    prompt.entries.clear();
    myBaseSetupSave refused(*base);
    EXPECT_FALSE(refused.CheckRace(0));
    EXPECT_TRUE(prompt.entries.empty());
    codexAnswer = true;

    // Without recorder the database's own check decides, with its message.
    myBaseSetupSave::CodexKVBHook::Scope own{nullptr};
    NewEvent("ALP", "KVB");
    // AALF12 has six characters where the accepted KVB codexes here have eight or more, so the
    // length rule is the one that answers.
    AddRace({"GS", "F", "U16", "AALF12", "O"});
    prompt.entries.clear();
    myBaseSetupSave shortCodex(*base);
    EXPECT_FALSE(shortCodex.CheckRace(0));
    EXPECT_EQ(LastBox(), "Longueur Codex KVB Invalide !");
}

TEST_P(SetupSaveTest, CodexesMustBeUniqueAndBelongToOneEvent)
{
    struct Case
    {
        std::vector<const char*> codexes;
        bool unique;
        bool coherent;
    };
    // Two KVB codexes belong together when they differ only in the sex letter and the last digit:
    // AALM1234 and AALF1235 agree, while AALM1234 and ANAM1234 do not. Empty codexes are passed
    // over. Uniqueness is a separate question: the same codex twice is coherent but not unique.
    const Case cases[] = {
        {{"AALM1234", "AALF1235"}, true, true},
        {{"AALM1234", "ANAM1234"}, true, false},
        {{"AALM1234", "AALM1234"}, false, true},
        {{"FRA1234", "FRA1235"}, true, true},
        {{"AALM1234", "FRA1234"}, true, false},
        {{"AALM1234", "", "AALF1239"}, true, true},
        // Longer codexes keep what follows their eighth character in the key.
        {{"FRA1234.567", "FRA1234.567"}, false, true},
        {{"FRA1234.567", "FRA1234.568"}, true, false},
        {{"AALM1234ABCD", "AALF1235ABCD"}, true, true},
        {{"AALM1234ABCDE", "AALF1235ABCDE"}, true, true},
        {{"AALM1234ABCDE", "AALF1235ABCDX"}, true, false},
    };
    for (const Case& c : cases)
    {
        NewEvent("ALP", "KVB");
        for (const char* codex : c.codexes)
            AddRace({"GS", "M", "U16", codex, "N"});
        // The two checks are called one after the other on the same races, so a failure of the
        // first does not hide the result of the second.
        myBaseSetupSave save(*base);
        prompt.entries.clear();
        // The second codex labels a failure, so every case needs at least two codexes.
        EXPECT_EQ(save.CheckCodexUnique(), c.unique) << c.codexes[1];
        EXPECT_EQ(save.CheckCodexCoherent(), c.coherent) << c.codexes[1];
        Texts boxes;
        for (const auto& entry : prompt.entries)
            boxes.push_back(entry.text);
        // Built in the order of the two calls above; comparing the whole list also catches a
        // surplus box.
        Texts expected;
        if (!c.unique)
            expected.push_back("Codex non unique !!!");
        if (!c.coherent)
            expected.push_back(wxString::FromUTF8(
                "Les Codex ne sont pas Cohérents !!! (Impossible de les ratacher à un même événement ...)"));
        EXPECT_EQ(boxes, expected);
    }
}

// ---------------------------------------------------------------- completions

TEST_P(SetupSaveTest, CompletionsMatchTypedTextLiterally)
{
    std::vector<wxString> statements;
    // The codes F00 to F39 give more than a handful of matches for the typed F, so the limit
    // kCompletionRows decides how many rows come back.
    for (int n = 0; n < 40; ++n)
        statements.push_back(wxString::Format("Insert Into Nation (Code, Libelle) Values ('F%02d', 'Pays %d')", n, n));
    statements.push_back("Insert Into Nation (Code, Libelle) Values ('GER', 'Allemagne')");
    // Read as a pattern, 50% would also find 500. Only the first of these two rows may match when
    // the percent sign is taken literally.
    statements.push_back("Insert Into Nation (Code, Libelle) Values ('50%', 'Pourcent')");
    statements.push_back("Insert Into Nation (Code, Libelle) Values ('500', 'Cinq cents')");
    // The doubled quote is SQL's way to write one quote inside a text; the stored name is SC
    // D'Areches. The next club has an x in that place and must not be found.
    statements.push_back("Insert Into Club (Matric, Nom_reduit, Code_comite) Values (1, 'SC D''Areches', 'SA')");
    statements.push_back("Insert Into Club (Matric, Nom_reduit, Code_comite) Values (2, 'SC DxAreches', 'SA')");
    // This club has an empty committee and the next a null one. A search without committee has to
    // find both.
    statements.push_back("Insert Into Club (Matric, Nom_reduit, Code_comite) Values (3, 'SC D''Areches libre', '')");
    statements.push_back("Insert Into Club (Matric, Nom_reduit, Code_comite) Values (4, 'SC D''Areches nul', Null)");
    // An underscore in a pattern matches any one character, so 2_A would also find 2xA if it were
    // not escaped.
    statements.push_back("Insert Into Station (Nom) Values ('Les 2_Alpes')");
    statements.push_back("Insert Into Station (Nom) Values ('Les 2xAlpes')");
    for (const wxString& sql : statements)
        ASSERT_TRUE(db->Run({sql}));

    // Copies the cells out at once, because a later search on the same table replaces its rows. A
    // null table gives an empty list, so the comparison fails without a crash.
    const auto codes = [](const sqlTable* table, const char* column) {
        Texts out;
        for (int r = 0; table && r < table->GetNbRows(); ++r)
            out.push_back(table->GetCellByName(column, r));
        return out;
    };
    const sqlTable* nations = myBaseSetupSave::FillCompletion(*base, "Nation", "F", wxString());
    ASSERT_NE(nations, nullptr);
    EXPECT_EQ(nations->GetName(), "autocomplete_Nation");
    EXPECT_EQ(nations->GetNbRows(), myBaseSetupSave::kCompletionRows);
    for (const wxString& code : codes(nations, "Code"))
        EXPECT_TRUE(code.StartsWith("F")) << code;
    EXPECT_EQ(codes(myBaseSetupSave::FillCompletion(*base, "Nation", "50%", wxString()), "Code"), Texts{"50%"});
    // The same table again, emptied first.
    EXPECT_EQ(myBaseSetupSave::FillCompletion(*base, "Nation", "GE", wxString()), nations);
    // Read through the pointer of the first search: the F codes are gone and only GER is left. A
    // caller must take what it needs before it searches the same table again.
    EXPECT_EQ(codes(nations, "Code"), Texts{"GER"});
    // Empty typed text gives no table at all, not the first rows of the whole table.
    EXPECT_EQ(myBaseSetupSave::FillCompletion(*base, "Nation", wxString(), wxString()), nullptr);

    // Club 2 fails on the quote, clubs 3 and 4 on the committee; club 1 alone meets both
    // conditions.
    EXPECT_EQ(codes(myBaseSetupSave::FillCompletion(*base, "Club", "D'A", "SA"), "Matric"), Texts{"1"});
    // An empty committee is a condition too and not "any committee": club 1 of SA is left out
    // although its name matches.
    EXPECT_EQ(codes(myBaseSetupSave::FillCompletion(*base, "Club", "D'A", wxString()), "Matric"), (Texts{"3", "4"}));
    EXPECT_EQ(codes(myBaseSetupSave::FillCompletion(*base, "Station", "2_A", wxString()), "Nom"), Texts{"Les 2_Alpes"});
    EXPECT_EQ(myBaseSetupSave::FillCompletion(*base, "Inconnu", "x", wxString()), nullptr);
}

// ---------------------------------------------------------------- the federation save

TEST_P(SetupSaveTest, NewEventIsInsertedOnceWithItsCodes)
{
    NewEvent("ALP", "KVB");
    Event()->SetByName("Code_origine", wxString());
    // The event starts without origin, yet KVB is expected in the stored event and its race, so
    // the save has to fill it in.
    Event()->SetNullByName("Code_origine");
    // The name must come back character for character. The backslash matters because MariaDB by
    // default reads it as an escape inside a text while SQLite does not.
    Event()->SetByName("Nom", "Coupe 'd'hiver' \\ 50% _ ;");
    AddRace({"GS", "M", "U16", "AALM1234", "O"});
    myBaseSetupSave save(*base);
    wxString shown;
    ASSERT_TRUE(save.Save(wxString(), shown)) << SinkLines(sink);
    // The event codex is derived from the race's: AALM1234 becomes AALT1230, with T in place of
    // the sex letter and 0 in place of the last digit.
    EXPECT_EQ(shown, "AALT1230");
    // The event stays a record.
    EXPECT_EQ(Events()->GetNbRows(), 0);
    // The generated key is put back into the record. Later saves rely on it to find the stored
    // event.
    const int code = Event()->GetIntByName("Code", 0);
    ASSERT_GT(code, 0);
    EXPECT_EQ(Rows(wxString::Format("Select Nom, Code_gestion, Code_local, Code_origine, Codex From Evenement "
                                    "Where Code = %d",
                                    code)),
              Texts{"Coupe 'd'hiver' \\ 50% _ ;/424242/1215093512/KVB/AALT1230"});
    // Activity, entity and season come from the event and the grid from the shared record; AddRace
    // set none of them.
    EXPECT_EQ(Rows(wxString::Format("Select Code_epreuve, Code_activite, Code_entite, Code_saison, Code_origine, "
                                    "Code_grille_categorie, Code_calendrier, Code_gestion, Nombre_de_manche "
                                    "From Epreuve Where Code_evenement = %d",
                                    code)),
              Texts{"1/ALP/KVB/2027/KVB/FFS-ALP/LOCAL/11/1"});

    // Saved again later: updated, its local code kept.
    myBase::ClockHook::Scope later(&SecondClock);
    // The new name proves that the second save wrote something, while the count of one and the
    // unchanged 1215093512 prove that it wrote to the same row.
    Event()->SetByName("Nom", "Coupe du printemps");
    ASSERT_TRUE(save.Save(wxString(), shown));
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 1);
    EXPECT_EQ(Rows("Select Nom, Code_local From Evenement"), Texts{"Coupe du printemps/1215093512"});
}

TEST_P(SetupSaveTest, OnlyEmptyRowsAreRefusedAndEmptyRowsAreDropped)
{
    NewEvent("ALP", "KVB");
    AddRace({nullptr, nullptr, nullptr, nullptr, nullptr});
    AddRace({nullptr, nullptr, nullptr, nullptr, nullptr});
    myBaseSetupSave save(*base);
    wxString shown;
    EXPECT_FALSE(save.Save(wxString(), shown));
    EXPECT_EQ(LastBox(), "Il doit exister au moins une ligne dans la grille Epreuve !");
    // A refused save leaves the grid alone, empty rows included, so the user can go on typing in
    // it.
    EXPECT_EQ(Races()->GetNbRows(), 2);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);

    Races()->RemoveAllRows();
    AddRace({"GS", "M", "U16", nullptr, "N"});
    AddRace({nullptr, nullptr, nullptr, nullptr, nullptr});
    // The empty row lies between two filled ones, so numbering has to follow the dropping: SL
    // becomes race 2, not race 3.
    AddRace({"SL", "F", "U16", nullptr, "N"});
    ASSERT_TRUE(save.Save(wxString(), shown));
    EXPECT_EQ(Rows("Select Code_epreuve, Code_discipline From Epreuve Order By Code_epreuve"), (Texts{"1/GS", "2/SL"}));
}

TEST_P(SetupSaveTest, DeletedRaceTakesItsSettingsAwayAndLaterRacesMoveUp)
{
    NewEvent("ALP", "KVB");
    AddRace({"GS", "M", "U16", nullptr, "N"});
    AddRace({"SL", "F", "U16", nullptr, "N"});
    AddRace({"SG", "T", "U16", nullptr, "N"});
    {
        // The first save has its own object and scope. The change is then made through a new one,
        // created after the stored event was loaded.
        myBaseSetupSave first(*base);
        wxString shown;
        ASSERT_TRUE(first.Save(wxString(), shown)) << SinkLines(sink);
    }
    const int code = Event()->GetIntByName("Code", 0);
    for (int race = 1; race <= 3; ++race)
        for (const char* table : {"Epreuve_Alpine", "Epreuve_Nordique", "Epreuve_Transfert"})
            ASSERT_TRUE(db->Run({wxString::Format("Insert Into %s (Code_evenement, Code_epreuve) Values (%d, %d)",
                                                  table, code, race)}));
    // Only races 2 and 3 have a run, and both are run 1. Race 2's run must go before race 3's
    // takes its number, or the two would meet under the same race and run.
    ASSERT_TRUE(db->Run({wxString::Format("Insert Into Epreuve_Alpine_Manche (Code_evenement, Code_epreuve, "
                                          "Code_manche) Values (%d, 3, 1), (%d, 2, 1)",
                                          code, code)}));
    // The dialog opens on the stored event.
    base->LoadEvenement(code);
    base->LoadEpreuve(code, 0);
    myBaseSetupSave save(*base);
    // Row 1 is race 2 (SL). Race 3 (SG) then has to become race 2 in the race table and in each
    // settings table.
    Races()->RemoveRowAt(1);
    wxString shown;
    ASSERT_TRUE(save.Save(wxString(), shown)) << SinkLines(sink);
    EXPECT_EQ(Rows(wxString::Format("Select Code_epreuve, Code_discipline From Epreuve Where Code_evenement = %d "
                                    "Order By Code_epreuve",
                                    code)),
              (Texts{"1/GS", "2/SG"}));
    // The three tables with one row per race keep numbers 1 and 2. The run table had nothing for
    // race 1, so only the moved row remains, as 2.
    for (const char* table : {"Epreuve_Alpine", "Epreuve_Nordique", "Epreuve_Transfert", "Epreuve_Alpine_Manche"})
        EXPECT_EQ(Rows(wxString::Format("Select Code_epreuve From %s Where Code_evenement = %d Order By Code_epreuve",
                                        table, code)),
                  (wxString(table) == "Epreuve_Alpine_Manche" ? Texts{"2"} : Texts{"1", "2"}))
            << table;
    // Old race 3's run went to race 2; old race 2's went with it.
    EXPECT_EQ(Count(wxString::Format("Select Count(*) From Epreuve_Alpine_Manche Where Code_evenement = %d", code)), 1);
}

TEST_P(SetupSaveTest, DuelResultsFollowTheirRaceBySexCategoryAndDistance)
{
    NewEvent("ALP", "KVB");
    // All three races share the discipline, so only sex and category can tell which stored race a
    // row of the grid was.
    AddRace({"PSL", "M", "U16", nullptr, "N"});
    AddRace({"PSL", "F", "U16", nullptr, "N"});
    AddRace({"PSL", "M", "U14", nullptr, "N"});
    wxString shown;
    {
        myBaseSetupSave first(*base);
        ASSERT_TRUE(first.Save(wxString(), shown));
    }
    const int code = Event()->GetIntByName("Code", 0);
    // The competitor is named after the race's first number, so C2 still shows where a result came
    // from once its race number has changed.
    for (int race = 1; race <= 3; ++race)
        ASSERT_TRUE(db->Run({wxString::Format("Insert Into Resultat_Duel (Code_evenement, Code_epreuve, Code_tour, "
                                              "Code_duel, Code_couloir, Code_manche, Code_coureur) Values "
                                              "(%d, %d, 1, 1, 1, 1, 'C%d')",
                                              code, race, race)}));
    base->LoadEvenement(code);
    base->LoadEpreuve(code, 0);
    myBaseSetupSave save(*base);
    // F/U16 first, then M/U16; M/U14 has no successor.
    Races()->RemoveRowAt(2);
    // A side table holds copies of the two rows in reverse order. They have to be copied before
    // the grid is emptied, since the originals go with it.
    sqlTable swapped(*Races(), false, true, false, true);
    swapped.AddRowCopy(Races()->GetRow(1));
    swapped.AddRowCopy(Races()->GetRow(0));
    Races()->RemoveAllRows();
    Races()->AddRows(&swapped, false);
    ASSERT_TRUE(save.Save(wxString(), shown)) << SinkLines(sink);
    // Races 1 and 2 change places: C1 goes to 2 and C2 to 1. Changing 1 to 2 in place and then 2
    // to 1 would put both results under race 1. C3 is gone with its race.
    EXPECT_EQ(Rows(wxString::Format("Select Code_coureur, Code_epreuve From Resultat_Duel Where Code_evenement = %d "
                                    "Order By Code_coureur",
                                    code)),
              (Texts{"C1/2", "C2/1"}));
}

TEST_P(SetupSaveTest, FailingRaceWriteLeavesDatabaseAndRecordsAsTheyWere)
{
    const bool sqlite = GetParam() == "sqlite";
    // The trigger refuses race 3 only, so the failure comes when the event and other races can
    // already be written and the whole save has to be undone. The two engines need different
    // trigger syntax.
    ASSERT_TRUE(db->Run({sqlite ? wxString("Create Trigger refuse_third Before Insert On Epreuve When "
                                           "New.Code_epreuve = 3 Begin Select Raise(Abort, 'refused'); End")
                                : wxString("Create Trigger refuse_third Before Insert On Epreuve For Each Row "
                                           "Begin If New.Code_epreuve = 3 Then Signal SqlState '45000' Set "
                                           "Message_text = 'refused'; End If; End")}));
    NewEvent("ALP", "KVB");
    AddRace({"GS", "M", "U16", nullptr, "N"});
    AddRace({"SL", "F", "U16", nullptr, "N"});
    AddRace({"SG", "T", "U16", nullptr, "N"});
    myBaseSetupSave save(*base);
    wxString shown;
    EXPECT_FALSE(save.Save(wxString(), shown));
    EXPECT_EQ(LastBox(),
              wxString::FromUTF8("L'enregistrement a échoué : aucune modification n'a été écrite dans la base !"));
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    EXPECT_EQ(Count("Select Count(*) From Epreuve"), 0);
    // The key and the local code must be null again; a key left behind would point to an event
    // that the database does not hold.
    EXPECT_TRUE(Event()->IsNullByName("Code"));
    EXPECT_TRUE(Event()->IsNullByName("Code_local"));
    // The race numbers given during the failed save are taken back in the grid as well.
    EXPECT_TRUE(Races()->IsCellNullByName("Code_epreuve", 1));

    // Once the database takes it, the same dialog saves the event once.
    ASSERT_TRUE(db->Run({"Drop Trigger refuse_third"}));
    // The same object and records are used without reloading, which works only because the failed
    // save restored them.
    ASSERT_TRUE(save.Save(wxString(), shown)) << SinkLines(sink);
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 1);
    EXPECT_EQ(Count("Select Count(*) From Epreuve"), 3);
}

TEST_P(SetupSaveTest, FailedCheckWritesNothing)
{
    NewEvent("ALP", "KVB");
    AddRace({"GS", "M", "U16", "AALM1234", "N"});
    AddRace({"SL", "M", "U16", "AALM1234", "N"});
    myBaseSetupSave save(*base);
    wxString shown;
    EXPECT_FALSE(save.Save(wxString(), shown));
    EXPECT_EQ(LastBox(), "Codex non unique !!!");
    // ANAM1235 cures the duplicate but belongs to another event than AALM1234, so the save now
    // gets as far as the coherence check.
    Races()->SetCellByName("Fichier_transfert", 1, "ANAM1235");
    EXPECT_FALSE(save.Save(wxString(), shown));
    EXPECT_TRUE(LastBox().StartsWith("Les Codex ne sont pas"));
    // Counted after both refusals: the checks come before the first write.
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    EXPECT_EQ(Count("Select Count(*) From Epreuve"), 0);
}

TEST_P(SetupSaveTest, SingleInternationalRaceTakesTheEventCodex)
{
    NewEvent("ALP", "FIS");
    // The race has a codex of its own, ABC, to show that the event's codex replaces it.
    AddRace({"GS", "M", "U16", "ABC", "N"});
    myBaseSetupSave save(*base);
    wxString shown;
    ASSERT_TRUE(save.Save("FRA1234.567", shown)) << SinkLines(sink);
    EXPECT_TRUE(shown.empty());
    // The race gets the part before the dot, FRA1234, in both columns, while the event keeps
    // FRA1234.567 whole.
    EXPECT_EQ(Rows("Select Fichier_transfert, Codex From Epreuve"), Texts{"FRA1234/FRA1234"});
    EXPECT_EQ(Rows("Select Codex From Evenement"), Texts{"FRA1234.567"});
    // Saving again without event codex empties both race columns, and to null, not to an empty
    // text.
    ASSERT_TRUE(save.Save(wxString(), shown));
    EXPECT_EQ(Count("Select Count(*) From Epreuve Where Fichier_transfert Is Null And Codex Is Null"), 1);
}

// ---------------------------------------------------------------- the ski-school race

TEST_P(SetupSaveTest, SkiSchoolEventIsStoredWithItsRaceOnce)
{
    // Declared before the services, which hold only a pointer to it, so it is destroyed after
    // them.
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main/>"));
    TestAppServices services(&sink);
    services.settings = &settings;

    Events()->RemoveAllRows();
    Event()->SetNull(-1, true);
    for (const char* column : {"Code_activite", "Code_entite"})
        Event()->SetByName(column, "QRX");
    Event()->SetByName("Code_saison", "2027");
    Event()->SetByName("Station", "Val d'Isere");
    Races()->RemoveAllRows();
    // Here the single race lives in the races' record and not in a row. The pointer is used again
    // after the first save to change the same race.
    sqlRecord* race = Races()->GetRecord();
    race->SetNull(-1, true);
    race->SetByName("Code_discipline", "F");
    race->SetByName("Sexe", "T");
    race->SetDateTimeByName("Date_epreuve", wxDateTime(15, wxDateTime::Dec, 2026));

    ASSERT_TRUE(myBaseSetupSave::SaveQRX(*base, true)) << SinkLines(sink);
    const int code = Event()->GetIntByName("Code", 0);
    ASSERT_GT(code, 0);
    EXPECT_EQ(Rows("Select Code_local, Code_gestion, Station From Evenement"), Texts{"1215093512/424242/Val d'Isere"});
    // Number, calendar, level, group and the single run were not set above; the save supplies them
    // and links the race to the new event.
    EXPECT_EQ(Rows("Select Code_evenement, Code_epreuve, Code_calendrier, Code_gestion, Code_niveau, "
                   "Code_regroupement, Nombre_de_manche From Epreuve"),
              Texts{wxString::Format("%d/1/LOCAL/11/QRX/QRX/1", code)});
    EXPECT_TRUE(myBaseSetupSave::GetWebDisplayQRX());

    // With the key already in the record, the second save must update both rows: still one event,
    // now with two runs.
    race->SetLongByName("Nombre_de_manche", 2);
    ASSERT_TRUE(myBaseSetupSave::SaveQRX(*base, false));
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 1);
    EXPECT_EQ(Rows("Select Nombre_de_manche From Epreuve"), Texts{"2"});
    // The flag follows the last save, so passing false also clears an earlier true.
    EXPECT_FALSE(myBaseSetupSave::GetWebDisplayQRX());
}

TEST_P(SetupSaveTest, SkiSchoolRaceThatCannotBeWrittenLeavesNoEvent)
{
    // Without its table the race cannot be written, while the event still can. The save has to
    // take the event back and leave no key in either record.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve"}));
    Events()->RemoveAllRows();
    Event()->SetNull(-1, true);
    for (const char* column : {"Code_activite", "Code_entite"})
        Event()->SetByName(column, "QRX");
    Races()->GetRecord()->SetNull(-1, true);
    EXPECT_FALSE(myBaseSetupSave::SaveQRX(*base, false));
    EXPECT_EQ(Count("Select Count(*) From Evenement"), 0);
    EXPECT_TRUE(Event()->IsNullByName("Code"));
    EXPECT_TRUE(Races()->GetRecord()->IsNullByName("Code_evenement"));
}

TEST_P(SetupSaveTest, SkiSchoolGridGivesItsLastCategory)
{
    // The grid check takes no season argument, so the categories are stored under the base's
    // active season.
    const wxString season = base->GetActiveSaison();
    // Inserted out of order on purpose: the last row inserted is C2, but the highest Ordre belongs
    // to C3, which is the expected category.
    for (const auto& [code, order] : {std::pair<const char*, int>{"C3", 3}, {"C1", 1}, {"C2", 2}})
        ASSERT_TRUE(db->Run({wxString::Format("Insert Into Categorie (Code_activite, Code_entite, Code_saison, "
                                              "Code_grille, Code, Ordre) Values ('QRX', 'QRX', '%s', 'BRISALP', "
                                              "'%s', %d)",
                                              season, code, order)}));
    EXPECT_TRUE(myBaseSetupSave::CheckGrilleCategorieQRX(*base, "BRISALP"));
    EXPECT_EQ(Races()->GetRecord()->GetStringByName("Code_categorie"), "C3");
    // No category was stored for this grid, so the check answers false.
    EXPECT_FALSE(myBaseSetupSave::CheckGrilleCategorieQRX(*base, "CHA/ALP"));
}

// Gives the TEST_P cases above their engines; their bodies cannot run without such an
// instantiation.
RT_ON_EVERY_ENGINE(SetupSaveTest);

// Through ODBC (the MariaDB ODBC driver on the test server, whose data source
// names its database) the new event's key is the one the server generated,
// and its races carry it.
TEST(SetupSaveOdbcTest, NewEventKeyThroughOdbc)
{
    RT_REQUIRE_MYSQL();
    odbcTesting::Server server;
    RT_REQUIRE_SERVICE("RT_MYSQL_HOST", server.host);
    RT_REQUIRE_SERVICE("RT_MYSQL_PORT", server.port);
    RT_REQUIRE_SERVICE("RT_MYSQL_USER", server.user);
    RT_REQUIRE_SERVICE("RT_MYSQL_PASSWORD", server.password);
    RT_REQUIRE_SERVICE("RT_MYSQL_DATABASE", server.database);
    const std::string driver = odbcTesting::FindMariaDBDriver();
    ASSERT_FALSE(driver.empty()) << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
    ASSERT_TRUE(odbcTesting::DefineDataSources(server, driver));
    RecordingPrompt prompt;
    MessageLines sink;
    myBase::SetDataFolder(Resources());
    const MySQLServer mysql = MySQLServer::FromEnv();
    const wxString database = odbcTesting::CatalogDatabase();
    sqlMySQL admin("admin");
    ASSERT_TRUE(admin.Connect(mysql.host, mysql.database, mysql.user, mysql.password, mysql.port, "compress=0"));
    // Removes a database left by an interrupted run, so the Create below starts from nothing.
    admin.Query("Drop Database If Exists " + database);
    ASSERT_TRUE(admin.Query("Create Database " + database + " Character Set utf8mb4"));
    // Cleans up from a destructor because a failing ASSERT returns from the test at once. Declared
    // after admin, whose connection it uses, and before the other engines and the base, which are
    // therefore destroyed before the database is dropped. The data folder is reset here because it
    // is set for the whole class.
    struct DropDatabase
    {
        sqlMySQL& engine;
        wxString name;
        ~DropDatabase()
        {
            engine.Query("Drop Database If Exists " + name);
            myBase::SetDataFolder(wxString());
        }
    } dropLater{admin, database};
    // A second, direct connection prepares the tables and later reads the result, independently of
    // the ODBC connection under test.
    sqlMySQL native("native");
    native.SetMessage(&sink);
    ASSERT_TRUE(native.Connect(mysql.host, database, mysql.user, mysql.password, mysql.port, "compress=0"));
    ASSERT_TRUE(RunScripts(native, {"database/mariadb/schema.sql", "database/reference.sql"}));
    // Two events already there: the new key is not 1.
    ASSERT_TRUE(native.Query("Insert Into Evenement (Nom) Values ('a')"));
    ASSERT_TRUE(native.Query("Insert Into Evenement (Nom) Values ('b')"));

    myBase base(&native);
    sqlTable* events = base.GetTable("Evenement");
    sqlTable* races = base.GetTable("Epreuve");
    ASSERT_TRUE(events && races);
    myBaseSetupSave::ClearEvent(base);
    for (const auto& [column, text] : {std::pair<const char*, const char*>{"Code_activite", "ALP"},
                                       {"Code_entite", "FIS"},
                                       {"Code_saison", "2027"},
                                       {"Nom", "Coupe"}})
        events->GetRecord()->SetByName(column, text);
    for (const char* discipline : {"GS", "SL"})
    {
        const int row = races->AddRow();
        for (const auto& [column, text] : {std::pair<const char*, const char*>{"Code_discipline", discipline},
                                           {"Code_regroupement", "U16"},
                                           {"Code_niveau", "FIS"},
                                           {"Code_categorie", "SEN"},
                                           {"Sexe", "M"}})
            races->SetCellByName(column, row, text);
    }
    sqlODBC odbc("odbc", sqlEngineODBC);
    odbc.SetMessage(&sink);
    ASSERT_TRUE(odbc.Connect(wxString(), odbcTesting::kCatalogSource, server.user, server.password, 0, wxString()));
    // Only the save goes through ODBC; the tables were set up on the native engine.
    base.SetEngine(&odbc);
    myBaseSetupSave save(base);
    wxString shown;
    const bool saved = save.Save(wxString(), shown);
    // Switched back before the assertion. The ODBC engine is declared after the base and destroyed
    // before it, so an early return must not leave the base pointing to it.
    base.SetEngine(&native);
    ASSERT_TRUE(saved) << SinkLines(sink);
    const int code = events->GetRecord()->GetIntByName("Code", 0);
    EXPECT_EQ(code, native.SelectInt("Select Max(Code) From Evenement", -1));
    // Two events were stored before, so the generated key is 3. A key that was guessed or left at
    // 1 would fail here.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(native.SelectInt(wxString::Format("Select Count(*) From Epreuve Where Code_evenement = %d", code), -1),
              2);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST(SetupRulesTest, StreamsOfTheSkiSchoolRaces)
{
    using S = myBaseSetupSave;
    // Grid, discipline and circuit decide the stream together. An empty circuit is accepted for
    // BRISALP, a circuit of another stream gives kAutre, and the discipline is compared with its
    // case, so "f" is not "F".
    EXPECT_EQ(S::FiliereOf("FUS", "BRISALP", ""), S::kBrisalp);
    EXPECT_EQ(S::FiliereOf("F", "BRISALP", "BRISALP"), S::kBrisalp);
    EXPECT_EQ(S::FiliereOf("SL", "CHA/ALP", "MEMO"), S::kMemorial);
    EXPECT_EQ(S::FiliereOf("SL", "CHA/ALP", "BRISALP"), S::kAutre);
    EXPECT_EQ(S::FiliereOf("XB", "CHA/SURF", myBase::kCircuitSurfQRX), S::kSnowboard);
    EXPECT_EQ(S::FiliereCircuit(S::kSnowboard), myBase::kCircuitSurfQRX);
    EXPECT_EQ(S::FiliereOf("f", "BRISALP", ""), S::kAutre);
    // A discipline that does not fit the stream is replaced by the stream's own: FUS becomes GS
    // and SL becomes F. kAutre leaves it as given.
    EXPECT_EQ(S::FiliereDiscipline(S::kMemorial, "FUS"), "GS");
    EXPECT_EQ(S::FiliereDiscipline(S::kBrisalp, "SL"), "F");
    EXPECT_EQ(S::FiliereDiscipline(S::kAutre, "F"), "F");
    EXPECT_EQ(S::LocalCode(wxDateTime(15, wxDateTime::Dec, 2026, 9, 35, 12)), 1215093512);
    // January has no leading zero in a number, so the code has nine digits: 1, 02, 08, 01, 02. The
    // year is not part of it. The largest value, 1231235959, still fits a signed 32-bit integer.
    EXPECT_EQ(S::LocalCode(wxDateTime(2, wxDateTime::Jan, 2027, 8, 1, 2)), 102080102);
}
} // namespace setupSaveTest
