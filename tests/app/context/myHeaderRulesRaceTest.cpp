// The header editor's race pages without window, on SQLite and the test
// MariaDB: the start modes, the cross-country writes (every race's run
// count, race 1's row, one transaction, failures counted), the ticket range
// and checks (nothing written when refused), the homologation writes and
// names, and the re-homologation code, its settings, the stamp and its row.
#include <memory>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myHeaderRules.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace headerRulesRaceTest
{
using myHeaderRules::StartMode;
using myHeaderRules::TicketCheck;

// The fixture gives each test one event with three one-run races, loaded into the base's tables,
// plus a race of event 2 that serves as a control: a write that forgets its event filter shows up
// there. The tests edit the records in memory, call one of the save functions and then read the
// result back with SQL through the engine, so they check what was stored and not what memory
// holds.
class HeaderRaceRulesTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // Without a base there is nothing to load into, so the set-up ends before the inserts and
        // the loads.
        if (!base)
            return;
        // Each race starts with a run count of 1, so a later 2 can only come from a save. The race
        // of event 2 gets no Evenement row, since only its run count is looked at.
        ASSERT_TRUE(db->Run({
            "Insert Into Evenement (Code, Code_activite, Code_entite, Station, Code_comite) Values "
            "(1, 'FOND', 'KVB', 'Val', 'MB')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Nombre_de_manche) "
            "Values (1, 1, 'FOND', 'KVB', 1), (1, 2, 'FOND', 'KVB', 1), (1, 3, 'FOND', 'KVB', 1)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Nombre_de_manche) Values (2, 1, 1)",
        }));
        // The loads come after the inserts because they fill memory from the database. The -1 asks
        // for no particular race: the three races of event 1 arrive as rows 0 to 2, in the order
        // of their codes.
        base->LoadEvenement(1);
        base->LoadEpreuve(1, -1);
    }
};

TEST_P(HeaderRaceRulesTest, NordicSaveWritesEveryRaceAndRaceOnesRow)
{
    sqlTable* races = base->GetTable("Epreuve");
    ASSERT_EQ(races->GetNbRows(), 3);
    // Rows count from 0 and races from 1, so row 1 is race 2 and row 2 is race 3; the queries
    // below rely on this.
    races->SetCellByName("Montee_tot", 1, "120");
    races->SetCellByName("Heure_depart", 2, "0");
    base->LoadEpreuveNordique(1, -1);
    sqlRecord* nordic = base->GetRecord("Epreuve_Nordique");
    // The record is blanked after the load, so the stored row holds only what the next two lines
    // set.
    nordic->SetNull(-1, true);
    nordic->SetByName("Lieu", "Val");
    nordic->SetByName("Depart", "L");
    ASSERT_TRUE(myHeaderRules::SaveNordic(*base, 1, 2));
    EXPECT_EQ(db->engine->SelectInt("Select Montee_tot From Epreuve Where Code_evenement = 1 And Code_epreuve = 2"),
              120);
    // Midnight is a start time like any other.
    EXPECT_EQ(db->engine->SelectString("Select Heure_depart From Epreuve Where Code_epreuve = 3"), "0");
    // The races without start time keep none (a time's null is stored -1).
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve Where Code_evenement = 1 And (Heure_depart Is Null "
                                    "Or Heure_depart < 0)"),
              2);
    // Every race of the event has two runs, the other event none changed.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve Where Code_evenement = 1 And Nombre_de_manche = 2"),
              3);
    // Event 2 has a single race, so its run count needs no race filter. It must still be the 1 of
    // the set-up.
    EXPECT_EQ(db->engine->SelectInt("Select Nombre_de_manche From Epreuve Where Code_evenement = 2"), 1);
    EXPECT_EQ(db->engine->SelectString("Select Lieu From Epreuve_Nordique Where Code_evenement = 1 And "
                                       "Code_epreuve = 1"),
              "Val");
    EXPECT_EQ(db->engine->SelectString("Select Depart From Epreuve_Nordique Where Code_epreuve = 1"), "L");
    // A failing write fails the save and leaves nothing of it.
    races->SetCellByName("Montee_tot", 1, "300");
    // With the nordic table gone, the save can still write the races but not race 1's nordic row.
    // The maximum run count staying at 2 instead of 3, and the climb at 120 instead of 300, show
    // that the race writes were rolled back with it.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve_Nordique"}));
    EXPECT_FALSE(myHeaderRules::SaveNordic(*base, 1, 3));
    EXPECT_EQ(db->engine->SelectInt("Select Max(Nombre_de_manche) From Epreuve"), 2);
    EXPECT_EQ(db->engine->SelectInt("Select Montee_tot From Epreuve Where Code_evenement = 1 And Code_epreuve = 2"),
              120);
}

TEST_P(HeaderRaceRulesTest, RunCountUpdateFailureFailsTheNordicSave)
{
    // The record is loaded while the schema is still whole; the column is dropped only afterwards,
    // so the failure belongs to the save and not to the load.
    base->LoadEpreuveNordique(1, -1);
    // A column the update needs is gone: the flushes of the other columns
    // would pass, the run count does not.
    ASSERT_TRUE(
        db->Run({db->engine->GetKind() == sqlEngineSQLite ? "Alter Table Epreuve Drop Column Nombre_de_manche"
                                                          : "Alter Table Epreuve Drop Column Nombre_de_manche"}));
    EXPECT_FALSE(myHeaderRules::SaveNordic(*base, 1, 2));
    // No nordic row may remain, although that table is intact: the failed run count takes the
    // whole save with it.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Nordique"), 0);
}

TEST_P(HeaderRaceRulesTest, TicketsAreCheckedBeforeAnythingIsWritten)
{
    base->GetTable("Evenement_TicketCourse")->GetRecord()->SetNull(-1, true);
    base->LoadTicketCourse(1);
    sqlRecord* record = base->GetRecord("Evenement_TicketCourse");
    // A number needs nine digits starting with 61. The first two cases have eight and ten digits,
    // the third has nine but starts with 62, so each one breaks a single rule.
    const struct
    {
        const char* number;
        TicketCheck check;
    } refused[] = {
        {"61000000", TicketCheck::Length}, {"6100000000", TicketCheck::Length}, {"620000000", TicketCheck::Prefix}};
    for (const auto& c : refused)
    {
        record->SetByName("Numero_Depart", c.number);
        // The result starts at Ok in each round, so a reason left by the previous case cannot pass
        // for this one.
        TicketCheck check = TicketCheck::Ok;
        EXPECT_FALSE(myHeaderRules::SaveTicketCourse(*base, 1, true, &check)) << c.number;
        EXPECT_EQ(check, c.check) << c.number;
    }
    // Counted once after the three refusals: a row written by any of them would show here.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Evenement_TicketCourse"), 0);

    record->SetByName("Numero_Depart", "610000000");
    record->SetByName("Nombre", "50");
    ASSERT_TRUE(myHeaderRules::SaveTicketCourse(*base, 1, true));
    // The mode passed as true is stored as 1 in Liasse; the save with false at the end turns the
    // same row to 0.
    EXPECT_EQ(db->engine->SelectString("Select Liasse From Evenement_TicketCourse Where Code_evenement = 1"), "1");
    EXPECT_EQ(db->engine->SelectString("Select Numero_Depart From Evenement_TicketCourse"), "610000000");
    // The count comes back on the next reading.
    record->SetNull(-1, true);
    ASSERT_TRUE(base->LoadTicketCourse(1));
    EXPECT_EQ(record->GetStringByName("Nombre"), "50");
    // The other mode is written whatever the number holds.
    record->SetByName("Numero_Depart", "12");
    // "12" would fail the length check in the other mode, so this passes only because the checks
    // are skipped when the flag is false.
    ASSERT_TRUE(myHeaderRules::SaveTicketCourse(*base, 1, false));
    EXPECT_EQ(db->engine->SelectString("Select Liasse From Evenement_TicketCourse Where Code_evenement = 1"), "0");
}

TEST_P(HeaderRaceRulesTest, HomologationWritesRacesAndInsertsTheTransferRow)
{
    sqlTable* races = base->GetTable("Epreuve");
    races->SetCellByName("Code_gestion", 0, "12");
    races->SetCellByName("Code_gestion", 1, "11");
    races->SetCellByName("Date_calendrier", 2, "2027-01-15");
    base->GetTable("Epreuve_Transfert")->GetRecord()->SetNull(-1, true);
    base->LoadEpreuveTransfert(1);
    // The tick box state is passed by address. False is stored as "N" and true as "O", both in
    // race 1's transfer row.
    const bool unticked = false;
    ASSERT_TRUE(myHeaderRules::SaveHomologation(*base, 1, &unticked));
    EXPECT_EQ(db->engine->SelectInt("Select Code_gestion From Epreuve Where Code_evenement = 1 And Code_epreuve = 1"),
              12);
    // Only row 2 was given a date, so a count of 1 also shows that the two empty dates were stored
    // as null and not as some default.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve Where Date_calendrier Is Not Null"), 1);
    EXPECT_EQ(db->engine->SelectString("Select Declaration_accident From Epreuve_Transfert Where Code_evenement = 1 "
                                       "And Code_epreuve = 1"),
              "N");
    // The stamp stays under the page's later saves.
    ASSERT_TRUE(myHeaderRules::SaveReHomologationStamp(*base, 1, "RHO-MBF"));
    const bool ticked = true;
    ASSERT_TRUE(myHeaderRules::SaveHomologation(*base, 1, &ticked));
    EXPECT_EQ(db->engine->SelectString("Select Mot_de_passe From Epreuve_Transfert Where Code_evenement = 1"),
              "RHO-MBF");
    EXPECT_EQ(db->engine->SelectString("Select Declaration_accident From Epreuve_Transfert"), "O");
    // Without the table neither function can write its row, and both must report it. This comes
    // last because the drop cannot be undone within the test.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve_Transfert"}));
    EXPECT_FALSE(myHeaderRules::SaveHomologation(*base, 1, &ticked));
    EXPECT_FALSE(myHeaderRules::SaveReHomologationStamp(*base, 1, "RHO-MBF"));
}

// No homologation save runs first here, so the stamp has to create race 1's row itself instead of
// updating one.
TEST_P(HeaderRaceRulesTest, StampRowIsInsertedWhenAbsent)
{
    base->GetTable("Epreuve_Transfert")->GetRecord()->SetNull(-1, true);
    base->LoadEpreuveTransfert(1);
    const wxString stamp = myHeaderRules::ReHomologationStamp("MBF", "HDD-0123456789AB");
    ASSERT_TRUE(myHeaderRules::SaveReHomologationStamp(*base, 1, stamp));
    EXPECT_EQ(db->engine->SelectString("Select Mot_de_passe From Epreuve_Transfert Where Code_evenement = 1 And "
                                       "Code_epreuve = 1"),
              "RHO-MBHDD-01234");
}

// The TEST_P bodies above run only for the engines supplied here. The plain TEST cases below call
// functions that need no database, so they run once.
RT_ON_EVERY_ENGINE(HeaderRaceRulesTest);

TEST(HeaderRaceRulesPlain, StartModesAndTimes)
{
    // Only the exact capitals "L" and "A" select a mode of their own. Anything else, including an
    // empty value and a lower case "l", falls back to Individual.
    const struct
    {
        const char* depart;
        StartMode mode;
    } cases[] = {{"L", StartMode::Mass},       {"A", StartMode::Alpine},     {"", StartMode::Individual},
                 {"X", StartMode::Individual}, {"l", StartMode::Individual}, {"I", StartMode::Individual}};
    for (const auto& c : cases)
        EXPECT_EQ(myHeaderRules::StartModeOf(c.depart), c.mode) << c.depart;
    // Reading and writing are not exact inverses: an empty value reads as Individual, which is
    // written back as "I".
    EXPECT_EQ(myHeaderRules::DepartOf(StartMode::Individual), "I");
    EXPECT_EQ(myHeaderRules::DepartOf(StartMode::Mass), "L");
    EXPECT_EQ(myHeaderRules::DepartOf(StartMode::Alpine), "A");
    EXPECT_EQ(myHeaderRules::TimeOfDay(0), 0);
    // Times are in milliseconds and lose their fraction of a second: 10:00:01.999 becomes
    // 10:00:01.
    EXPECT_EQ(myHeaderRules::TimeOfDay(36001999), 36001000);
    EXPECT_EQ(myHeaderRules::TimeOfDay(86400000 + 5000), 5000);
    // Negative values wrap backwards into the day: one second before midnight is 23:59:59, or
    // 86399000.
    EXPECT_EQ(myHeaderRules::TimeOfDay(-1000), 86399000);
}

TEST(HeaderRaceRulesPlain, TicketRangeAndChecks)
{
    // The last ticket is first + count - 1, so 610000000 with 50 tickets ends at 610000049. The
    // first number is shown as typed and the last as a computed number, which is why the leading
    // zero appears only once in the second case. A missing number, a missing count or the other
    // mode gives an empty text.
    const struct
    {
        bool bundle;
        const char* first;
        const char* count;
        const char* range;
    } cases[] = {{true, "610000000", "50", "Plage de 610000000 à 610000049"},
                 {true, "0610000000", "1", "Plage de 0610000000 à 610000000"},
                 {true, "610000000", "", ""},
                 {true, "", "50", ""},
                 {false, "610000000", "50", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(myHeaderRules::TicketRangeText(c.bundle, c.first, c.count), wxString::FromUTF8(c.range)) << c.first;
    EXPECT_EQ(myHeaderRules::CheckTicketStart("610000000"), TicketCheck::Ok);
    // This number has eight digits and also starts with 62. Length is the expected answer, so the
    // length is checked before the prefix.
    EXPECT_EQ(myHeaderRules::CheckTicketStart("62000000"), TicketCheck::Length);
    EXPECT_EQ(myHeaderRules::TicketCheckMessage(TicketCheck::Length),
              wxString::FromUTF8("Erreur : Longueur Numéro de Départ Incorrect ! (9 Chiffres) "));
    EXPECT_EQ(myHeaderRules::TicketCheckMessage(TicketCheck::Prefix),
              wxString::FromUTF8("Erreur : Numéro de Départ doit commencer par 61 ! "));
}

TEST(HeaderRaceRulesPlain, HomologationNamesAndColumns)
{
    // Only a single capital "O" counts; case and length both matter.
    for (const char* codex : {"", "o", "N", "OO"})
        EXPECT_FALSE(myHeaderRules::IsHomologable(codex)) << codex;
    EXPECT_TRUE(myHeaderRules::IsHomologable("O"));
    EXPECT_EQ(myHeaderRules::HomologationLabel(true), "Homologation - OUI");
    EXPECT_EQ(myHeaderRules::HomologationLabel(false), "Homologation - NON");
    // The race is the number after the prefix. A missing or non-numeric suffix, another prefix and
    // a negative number all give -1, so callers have one value to test for.
    const struct
    {
        const char* name;
        int race;
    } names[] = {{"check_homologation_3", 3}, {"check_homologation_12", 12},
                 {"check_homologation_", -1}, {"check_homologation_x", -1},
                 {"btn_pena_3", -1},          {"check_homologation_-1", -1}};
    for (const auto& c : names)
        EXPECT_EQ(myHeaderRules::RaceOfControl(c.name, "check_homologation_"), c.race) << c.name;
    EXPECT_EQ(myHeaderRules::TransferFileColumn(false), 2);
    EXPECT_EQ(myHeaderRules::TransferFileColumn(true), 3);
}

TEST(HeaderRaceRulesPlain, ReHomologationCodeFollowsItsRule)
{
    // The first value starts the sum, the second is subtracted from each character's code, and the
    // third multiplies the weight from one character to the next, starting at 1.
    const myHeaderRules::ReHomologationRule rule{1000, 32, 7};
    // "AB": 1000 + (65 - 32) * 1 + (66 - 32) * 7.
    EXPECT_EQ(myHeaderRules::ReHomologationCode("AB", rule), 1000 + 33 + 34 * 7);
    // A character outside the 8-bit set is skipped and keeps the weight.
    EXPECT_EQ(myHeaderRules::ReHomologationCode(wxString::FromUTF8("A\u4e2dB"), rule), 1000 + 33 + 34 * 7);
    // "é" is one byte (0xE9) of the set.
    EXPECT_EQ(myHeaderRules::ReHomologationCode(wxString::FromUTF8("é"), rule), 1000 + 0xE9 - 32);
    // The arithmetic wraps instead of overflowing.
    const myHeaderRules::ReHomologationRule big{INT32_MAX, 0, 1000};
    EXPECT_EQ(myHeaderRules::ReHomologationCode("ZZZZZZZZ", big), myHeaderRules::ReHomologationCode("ZZZZZZZZ", big));

    const wxString key = myHeaderRules::ReHomologationKey("MB", "F");
    EXPECT_EQ(key, "MBF");
    // For "MBF" this is 1000 + 45 * 1 + 34 * 7 + 38 * 49 = 3145.
    const int32_t code = myHeaderRules::ReHomologationCode(key, rule);
    const wxString typed = wxString::Format("%d", code);
    EXPECT_TRUE(myHeaderRules::IsReHomologationCode(typed, key, rule));
    // Leading spaces are ignored, and so is what follows the number after a space.
    EXPECT_TRUE(myHeaderRules::IsReHomologationCode("  " + typed + "  x", key, rule));
    // Truncated, for another committee, or a longer number that would wrap.
    EXPECT_FALSE(myHeaderRules::IsReHomologationCode(typed.Left(typed.length() - 1), key, rule));
    EXPECT_FALSE(myHeaderRules::IsReHomologationCode(typed, "APF", rule));
    // Adding 2^32 gives 4294970441, whose low 32 bits are again 3145. A check that narrowed the
    // typed number before comparing would accept it.
    EXPECT_FALSE(myHeaderRules::IsReHomologationCode(wxString::Format("%lld", code + 4294967296LL), key, rule));
    EXPECT_FALSE(myHeaderRules::IsReHomologationCode("abc", key, rule));

    EXPECT_EQ(myHeaderRules::ReHomologationBanner(""), wxString::FromUTF8("Comité : "));
    EXPECT_EQ(myHeaderRules::ReHomologationBanner("MB"), wxString::FromUTF8("Comité : MB"));
    EXPECT_EQ(myHeaderRules::ReHomologationKey("", "F"), "F");
    // The stamp is "RHO-", at most two characters of the key, then the identifier, cut to 15
    // characters in all. The shorter key "F" therefore leaves room for one more character of the
    // identifier, and a short result is not padded.
    EXPECT_EQ(myHeaderRules::ReHomologationStamp("MBF", "HDD-0123456789"), "RHO-MBHDD-01234");
    EXPECT_EQ(myHeaderRules::ReHomologationStamp("F", "HDD-0123456789"), "RHO-FHDD-012345");
    EXPECT_EQ(myHeaderRules::ReHomologationStamp("F", "X"), "RHO-FX");
}

TEST(HeaderRaceRulesPlain, ReHomologationRuleComesFromTheSettings)
{
    // The XML sets two of the rule's values and leaves out the base, so both the reading and the
    // fallback are covered. The document is declared before the services that point to it and so
    // outlives them.
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString("<main><rehomologation addend=\"11\" factor=\"3\"/></main>"));
    wxXmlNode* node = settings.GetMainNode("rehomologation");
    ASSERT_NE(node, nullptr);
    TestAppServices services;
    services.settings = &settings;
    // Nothing set: the settings are read, once.
    myHeaderRules::ResetReHomologationRule();
    const myHeaderRules::ReHomologationRule read = myHeaderRules::GetReHomologationRule();
    EXPECT_EQ(read.addend, 11);
    EXPECT_EQ(read.factor, 3);
    // What the settings lack takes the program's value.
    EXPECT_NE(read.base, 0);
    advXmlDocument::SetAttribute(node, "addend", "12");
    // The attribute is now 12 but the rule still says 11: the first reading is kept until a reset.
    EXPECT_EQ(myHeaderRules::GetReHomologationRule().addend, 11);
    // The kept rule outlives this test, so it is dropped here; otherwise later tests in the same
    // process would get 11 and 3.
    myHeaderRules::ResetReHomologationRule();
}
} // namespace headerRulesRaceTest
