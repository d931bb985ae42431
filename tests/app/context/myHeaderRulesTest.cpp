// The header editor's rules without window, on SQLite and the test MariaDB:
// the licensed search by code, name and "name, first name" (trimmed, bound,
// pattern characters literal, at most the limit, validity bounds of the
// season), the earlier-season marking, the "required" counts, the drop, the
// slopes added by hand, the run, slope and officials writes (one
// transaction, the run count counted), and the signature pictures kept
// under the data folder.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myHeaderRules.h"
#include "testTempFolder.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace headerRulesTest
{
// Each test starts from the same seeded data: seven racers, one KVB event and its two races of two
// runs. The statements go through db and the rules under test through base, so a test can check in
// the database what a rule wrote.
class HeaderRulesTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // With no base there is nothing to seed or load, and the lines below would dereference
        // null.
        if (!base)
            return;
        // The season decides which seeded licences count: for 2022, the date 2021-05-01 is still
        // found but marked as earlier, while 2020-09-30 is left out.
        base->SetActiveSaison("2022");
        // The rows are near misses of each other. KVB123 begins KVB1234, FIS123 repeats the racer
        // of KVB123 under another prefix, and ONEIL would turn up beside O'NEIL if a typed %
        // worked as a wildcard. The doubled quote is SQL's way to write a single one.
        ASSERT_TRUE(db->Run({
            "Delete From Coureur",
            "Insert Into Coureur (Code_coureur, Nom, Prenom, Code_comite, Code_nation, Date_validite) Values "
            "('KVB123', 'DUPONT', 'Marc', 'MB', 'FRA', '2022-05-01'), "
            "('KVB1234', 'DUPRE', 'Marie', 'MB', 'FRA', '2021-05-01'), "
            "('KVB999', 'DUPUIS', 'Luc', 'AP', 'FRA', '2020-09-30'), "
            "('KVB555', 'MARTIN', 'Martine', 'AP', 'FRA', '2022-05-01'), "
            "('FIS123', 'DUPONT', 'Marc', 'MB', 'FRA', '2022-05-01'), "
            "('KVB777', 'O''NEIL', 'Ma%_x', 'AP', 'FRA', '2022-05-01'), "
            "('KVB778', 'ONEIL', 'Max', 'AP', 'FRA', '2022-05-01')",
            "Insert Into Evenement (Code, Code_activite, Code_entite, Station) Values (1, 'ALP', 'KVB', 'Val')",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Nombre_de_manche) "
            "Values (1, 1, 'ALP', 'KVB', 2), (1, 2, 'ALP', 'KVB', 2)",
        }));
        // Loading comes after the inserts, since the event and race must exist in the database
        // before base can read them.
        base->LoadEvenement(1);
        base->LoadEpreuve(1, 0);
    }

    // Reads back the codes that the last FillLicences left in base's Coureur table. They are
    // sorted so that a test compares the set found, whatever order the engine returned; a missing
    // table gives an empty list.
    std::vector<wxString> Codes()
    {
        std::vector<wxString> codes;
        const sqlTable* table = base->GetTable("Coureur");
        for (int row = 0; table && row < table->GetNbRows(); ++row)
            codes.push_back(table->GetCellByName("Code_coureur", row));
        std::sort(codes.begin(), codes.end());
        return codes;
    }
};

TEST_P(HeaderRulesTest, LicenceSearchesByCodeNameAndFirstName)
{
    using Codes_ = std::vector<wxString>;
    // In a name search the comma separates the name from the first name, and either part may be
    // empty. ",Mar" thus finds Marc, Marie and Martine under any name, while "DUP,Marc" drops
    // Marie because her first name does not begin with Marc.
    const struct
    {
        const char* column;
        const char* text;
        Codes_ expected;
    } cases[] = {
        // The licence valid to 2020-09-30 is older than October 2020.
        {"Nom", "DUP", {"KVB123", "KVB1234"}},
        {"Nom", ",Mar", {"KVB123", "KVB1234", "KVB555"}},
        // Both parts trimmed (the engines compare names without case).
        {"Nom", " Dup , Ma ", {"KVB123", "KVB1234"}},
        {"Nom", "DUP,Marc", {"KVB123"}},
        {"Code_coureur", "123", {"KVB123", "KVB1234"}},
        {"Code_coureur", "1234", {"KVB1234"}},
        // Quotes and pattern characters are matched as typed.
        {"Nom", "O'N", {"KVB777"}},
        {"Nom", "O%", {}},
        {"Nom", "O_NEIL", {}},
        {"Nom", ",Ma%", {"KVB777"}},
        {"Nom", ",Ma%_", {"KVB777"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Zero is a valid result, as for "O%", so only a negative count stops the test.
        ASSERT_GE(myHeaderRules::FillLicences(*base, c.column, c.text), 0);
        EXPECT_EQ(Codes(), c.expected);
    }
}

TEST_P(HeaderRulesTest, LicenceSearchStopsAtTheLimit)
{
    std::vector<wxString> statements;
    // The codes run from KVB800 to KVB839, clear of the seeded ones, and all forty names match
    // "ZED", so only the limit can shorten the result.
    for (int n = 0; n < 40; ++n)
        statements.push_back(wxString::Format("Insert Into Coureur (Code_coureur, Nom, Date_validite) Values "
                                              "('KVB8%02d', 'ZED%02d', '2022-05-01')",
                                              n, n));
    for (const wxString& sql : statements)
        ASSERT_TRUE(db->Run({sql}));
    // Without a fourth argument the limit is 30; the next call passes its own.
    EXPECT_EQ(myHeaderRules::FillLicences(*base, "Nom", "ZED"), 30);
    EXPECT_EQ(myHeaderRules::FillLicences(*base, "Nom", "ZED", 5), 5);
}

TEST_P(HeaderRulesTest, EarlierSeasonLicencesAreMarked)
{
    ASSERT_GE(myHeaderRules::FillLicences(*base, "Nom", "DUP"), 0);
    const sqlTable* table = base->GetTable("Coureur");
    // "DUP" finds KVB123, valid to 2022-05-01, and KVB1234, valid to 2021-05-01. The mark must be
    // true for the second and false for the first, so both answers are checked.
    for (int row = 0; row < table->GetNbRows(); ++row)
        EXPECT_EQ(myHeaderRules::IsLicenceEarlierSeason(*table, row, "2022"),
                  table->GetCellByName("Code_coureur", row) == "KVB1234")
            << table->GetCellByName("Code_coureur", row);
}

TEST_P(HeaderRulesTest, AddedSlopesGetTheirOwnNumbers)
{
    // The race becomes FIS because the number is read back below from Homologation_fis. The update
    // bypasses base, hence the reload after it.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Code_entite = 'FIS'"}));
    base->LoadEpreuve(1, 0);
    base->LoadPisteStation("Val", "ALP");
    const int first = myHeaderRules::AddSlope(*base, "Val", "Piste Verte", "H-1");
    const int second = myHeaderRules::AddSlope(*base, "Val", "Piste Rouge", "H-2");
    EXPECT_LT(first, 0);
    // Numbers of hand-added slopes are negative and go downwards, for example -1 then -2, so the
    // second slope cannot take the number of the first.
    EXPECT_LT(second, first);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Pistes Where Matricule < 0 And Code_activite = 'ALP'"), 2);
    EXPECT_EQ(db->engine->SelectString(wxString::Format("Select Homologation_fis From Pistes Where Matricule = %d",
                                                        second)),
              "H-2");
    base->LoadPisteStation("Val", "ALP");
    EXPECT_EQ(base->GetTable("Pistes")->GetNbRows(), 2);
}

TEST_P(HeaderRulesTest, RunSaveWritesFiveForerunnersAndCountsTheRunCount)
{
    base->LoadEpreuveAlpineManche(1, 1, 2);
    sqlTable* forerunners = base->LoadEpreuveAlpineMancheOuvreur(1, 1, 2);
    ASSERT_NE(forerunners, nullptr);
    // Only rows 0 and 4 get a name, yet all five must be written. Row 4 is stored with Code 5, as
    // codes start at 1.
    forerunners->SetNbRows(5);
    forerunners->SetCellByName("Nom", 0, "A");
    forerunners->SetCellByName("Nom", 4, "E");
    base->GetRecord("Epreuve_Alpine_Manche")->SetByName("Nom_traceur", "SETTER");
    // The last argument is the run count. Saving run 2 with 5 must leave both races at 2, which
    // the Max below proves.
    ASSERT_TRUE(myHeaderRules::SaveRun(*base, 1, 2, 5));
    EXPECT_EQ(db->engine->SelectString("Select Nom From Epreuve_Alpine_Manche_Ouvreur Where Code_manche = 2 And "
                                       "Code = 5"),
              "E");
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Alpine_Manche_Ouvreur Where Code_manche = 2"), 5);
    EXPECT_EQ(db->engine->SelectString("Select Nom_traceur From Epreuve_Alpine_Manche Where Code_manche = 2"),
              "SETTER");
    // Run 2 never changes the number of runs.
    EXPECT_EQ(db->engine->SelectInt("Select Max(Nombre_de_manche) From Epreuve"), 2);
    // Saved from run 1, the count does apply. Min is 3 only if both races of the event were
    // updated, not just race 1.
    ASSERT_TRUE(myHeaderRules::SaveRun(*base, 1, 1, 3));
    EXPECT_EQ(db->engine->SelectInt("Select Min(Nombre_de_manche) From Epreuve"), 3);
    // A failing run-count update fails the save.
    ASSERT_TRUE(db->Run({"Drop Table Epreuve"}));
    EXPECT_FALSE(myHeaderRules::SaveRun(*base, 1, 1, 3));
}

TEST_P(HeaderRulesTest, SlopeAndRunPagesKeepEachOthersColumns)
{
    base->LoadEpreuveAlpine(1, 1);
    base->LoadEpreuveAlpineManche(1, 1, 1);
    base->LoadEpreuveAlpineMancheOuvreur(1, 1, 1)->SetNbRows(5);
    base->GetRecord("Epreuve_Alpine_Manche")->SetByName("Nom_traceur", "SETTER");
    base->GetRecord("Epreuve_Alpine_Manche")->SetByName("Longueur", "900");
    ASSERT_TRUE(myHeaderRules::SaveRun(*base, 1, 1, 2));
    // A second base plays the slope page, with the run loaded again so that its edits start from
    // what SaveRun stored.
    myBase slope(*base);
    slope.LoadEpreuveAlpineManche(1, 1, 1);
    slope.GetRecord("Epreuve_Alpine_Manche")->SetByName("Longueur", "1200");
    slope.GetRecord("Epreuve_Alpine_Manche")->SetByName("Nom_traceur", "OTHER");
    // Both columns were changed in the slope's record, but only Longueur may reach the database:
    // 1200 is stored and the setter stays SETTER, not OTHER.
    ASSERT_TRUE(myHeaderRules::SaveSlope(slope, 1));
    EXPECT_EQ(db->engine->SelectString("Select Nom_traceur From Epreuve_Alpine_Manche Where Code_manche = 1"),
              "SETTER");
    EXPECT_EQ(db->engine->SelectInt("Select Longueur From Epreuve_Alpine_Manche Where Code_manche = 1"), 1200);
}

TEST_P(HeaderRulesTest, OfficialsAreWrittenInOrderAndTheRestDeleted)
{
    ASSERT_TRUE(db->Run({"Insert Into Evenement_Officiel (Code_evenement, Code_epreuve, Ordre, Nom, Email) Values "
                         "(1, 1, 1, 'A', 'a@x'), (1, 1, 2, 'B', 'b@x'), (1, 1, 3, 'C', 'c@x'), (1, 1, 4, 'D', 'd@x'), "
                         "(1, 1, 5, 'E', 'e@x')"}));
    sqlTable* officials = base->LoadTableEpreuveManche("Evenement_Officiel", 1, 1);
    ASSERT_EQ(officials->GetNbRows(), 5);
    // Removing row 1 takes out B and leaves A, C, D, E, to be saved as Ordre 1 to 4. The old row
    // with Ordre 5 must then disappear, or E would be there twice.
    officials->RemoveRowAt(1);
    ASSERT_TRUE(myHeaderRules::SaveOfficials(*base, 1, *officials));
    // The caller owns the table returned by SelectTable, so the pointer frees it even when an
    // assertion leaves the test early.
    std::unique_ptr<sqlTable> rows(
        db->engine->SelectTable("Select Ordre, Nom, Email From Evenement_Officiel Order By Ordre"));
    ASSERT_EQ(rows->GetNbRows(), 4);
    // Each official keeps its own details under its new Ordre.
    EXPECT_EQ(rows->GetCellByName("Nom", 1), "C");
    EXPECT_EQ(rows->GetCellByName("Email", 1), "c@x");
    EXPECT_EQ(rows->GetCellByName("Ordre", 3), "4");
    EXPECT_EQ(rows->GetCellByName("Email", 3), "e@x");
}

// TEST_P bodies run only once their suite is instantiated with parameters, here the engines.
RT_ON_EVERY_ENGINE(HeaderRulesTest);

TEST(HeaderRulesPlain, RequiredCountsDropAndHomologation)
{
    // One number sets both bounds, a pair gives minimum and maximum, and an empty text means
    // exactly one.
    const struct
    {
        const char* text;
        int min, max;
    } required[] = {{"2", 2, 2}, {"0,3", 0, 3}, {"1,1", 1, 1}, {"", 1, 1}, {" 1 , 2 ", 1, 2}};
    for (const auto& c : required)
    {
        // No case expects -1, so a bound that ParseRequired left unset would show.
        int min = -1;
        int max = -1;
        myHeaderRules::ParseRequired(c.text, min, max);
        EXPECT_EQ(min, c.min) << c.text;
        EXPECT_EQ(max, c.max) << c.text;
    }
    // The drop is start minus finish, shown only when positive: 850 - 400 gives 450, equal heights
    // give nothing. Text is read up to its leading number, so " 850m" counts 850 and "abc" counts
    // 0.
    const struct
    {
        const char* start;
        const char* finish;
        const char* drop;
    } drops[] = {{"850", "400", "450"}, {"400", "400", ""}, {"400", "850", ""}, {"", "400", ""},
                 {" 850m", "abc", "850"}, {"-5", "-10", "5"}};
    for (const auto& c : drops)
        EXPECT_EQ(myHeaderRules::DropText(c.start, c.finish), c.drop) << c.start << " " << c.finish;
    EXPECT_EQ(myHeaderRules::HomologationColumn("FIS"), "Homologation_fis");
    EXPECT_EQ(myHeaderRules::HomologationColumn("KVB"), "Homologation_kvb");
}

TEST(HeaderRulesPlain, SignaturesAreCopiedPicturesUnderTheirFolder)
{
    TempFolder folder;
    advTools::SetDataPath(folder.path);
    const wxString png = folder.path + "/sig.png";
    const wxString text = folder.path + "/sig.txt";
    {
        // The block closes the file, so its bytes are on disk before PictureKind opens it.
        wxFFile file(png, "wb");
        // The length is the eight-byte PNG signature plus the four letters of "rest".
        file.Write("\x89PNG\r\n\x1a\nrest", 12);
    }
    {
        wxFFile file(text, "wb");
        file.Write(wxString("not a picture"));
    }
    EXPECT_EQ(myHeaderRules::PictureKind(png), "png");
    EXPECT_EQ(myHeaderRules::PictureKind(text), "");
    EXPECT_EQ(myHeaderRules::StoreSignature(text), "");
    // The result is a name relative to the data folder; SignatureFile turns it into the path of
    // the copy.
    const wxString stored = myHeaderRules::StoreSignature(png);
    ASSERT_TRUE(stored.StartsWith("signatures/sig_")) << stored;
    EXPECT_TRUE(wxFileExists(myHeaderRules::SignatureFile(stored)));
    // A stored name is kept; a name leaving the folder is refused.
    EXPECT_EQ(myHeaderRules::StoreSignature(stored), stored);
    // "signatures/" is refused as well, since it names the folder and no file.
    for (const char* bad : {"/etc/passwd", "signatures/../x.png", "signatures/", "../signatures/a.png", "C:\\a.png"})
        EXPECT_EQ(myHeaderRules::SignatureFile(bad), "") << bad;
    // The data path outlives this test, so it is cleared before later tests could use the
    // temporary folder.
    advTools::SetDataPath(wxString());
}
} // namespace headerRulesTest
