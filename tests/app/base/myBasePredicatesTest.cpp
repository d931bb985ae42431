// The activity and discipline predicates of the competition database.
#include <string>

#include <gtest/gtest.h>

#include "advFileTestSupport.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testTempFolder.h"

TEST(Predicates, ActivitiesLevelsAndDisciplines)
{
    // The match is case-sensitive: "FOND" is Nordic, while "fond" a few lines below is not, and
    // neither is an empty activity.
    for (const char* activity : {"FOND", "BIATH", "SAUT", "ROL", "CN"})
        EXPECT_TRUE(myBase::IsActiviteNordique(activity)) << activity;
    for (const char* activity : {"fond", "ALP", "", "QRX"})
        EXPECT_FALSE(myBase::IsActiviteNordique(activity)) << activity;
    // The jump activities overlap the Nordic ones: "SAUT" and "CN" answer true to both predicates,
    // "FOND" to the Nordic one alone.
    EXPECT_TRUE(myBase::IsActiviteSaut("SAUT"));
    EXPECT_TRUE(myBase::IsActiviteSaut("CN"));
    EXPECT_FALSE(myBase::IsActiviteSaut("FOND"));

    struct Level
    {
        const char* entity;
        const char* level;
        int flag;
        bool test;
    };
    // A level counts as a test only for the entity "QRX" and in capitals. The flag matters for
    // some levels only: with 1, "VKOR" is no test but "PIKEL" still is.
    for (const Level& c : {Level{"QRX", "VKOR", 1, false}, Level{"QRX", "VKOR", 0, true},
                           Level{"QRX", "VKARGENT", 2, true}, Level{"KVB", "PIKEL", 0, false},
                           Level{"QRX", "PIKEL", 1, true}, Level{"QRX", "SNOWBD3", 0, true},
                           Level{"QRX", "pikel", 0, false}, Level{"QRX", "VARKA4", 0, false}})
        EXPECT_EQ(myBase::IsNiveauTestQRX(c.entity, c.level, c.flag), c.test)
            << c.entity << " " << c.level << " " << c.flag;

    struct Discipline
    {
        const char* activity;
        const char* discipline;
        bool parallelGiant;
        bool duel;
        bool judged;
    };
    // Activity and discipline are judged as a pair: "KO" is a duel for "FOND" but not for "ALP",
    // and "BA" is judged for "SB" but not for "FS". "PGS" becomes a duel only through the parallel
    // giant argument.
    for (const Discipline& c :
         {Discipline{"SB", "PGS", false, false, false}, Discipline{"SB", "PGS", true, true, false},
          Discipline{"FOND", "KO", false, true, false}, Discipline{"ALP", "KO", false, false, false},
          Discipline{"QRX", "NSXP", false, true, false}, Discipline{"FS", "SX", false, true, false},
          Discipline{"SB", "SBX", false, true, false}, Discipline{"SB", "HP", false, false, true},
          Discipline{"SB", "BA", false, false, true}, Discipline{"SB", "SBS", false, false, true},
          Discipline{"FS", "SLS", false, false, true}, Discipline{"FS", "BA", false, false, false},
          Discipline{"SS", "HP", false, false, false}})
    {
        SCOPED_TRACE(std::string(c.activity) + " " + c.discipline);
        EXPECT_EQ(myBase::IsDisciplineDuel(c.activity, c.discipline, c.parallelGiant), c.duel);
        EXPECT_EQ(myBase::IsDisciplineNotation(c.activity, c.discipline), c.judged);
    }
}

TEST(Predicates, PercentageHandicapUnlessTheDistanceIsEuro)
{
    // No engine is needed, since the answer comes from tables held in memory; with no table at all
    // it is true.
    myBase base(nullptr);
    EXPECT_TRUE(base.IsHandicapPourcentage());
    // The pointer is used again after AddTable, so the later checks hold only if the base reads
    // this very object and not a copy.
    auto* races = new sqlTable("Epreuve");
    races->AddColumnChar("Distance");
    base.AddTable(races);
    // No row: the record.
    races->GetRecord()->SetByName("Distance", "EURO");
    EXPECT_FALSE(base.IsHandicapPourcentage());
    races->GetRecord()->SetByName("Distance", "");
    EXPECT_TRUE(base.IsHandicapPourcentage());
    // A row: the first row, whatever the record holds.
    const int row = races->AddRow();
    races->SetCell(0, row, "EURO");
    races->GetRecord()->SetByName("Distance", "10KM");
    EXPECT_FALSE(base.IsHandicapPourcentage());
    // Only the exact capitals "EURO" switch the percentage off.
    races->SetCell(0, row, "euro");
    EXPECT_TRUE(base.IsHandicapPourcentage());

    sqlTable other("Autres");
    other.AddColumnChar("Distance");
    other.GetRecord()->SetByName("Distance", "EURO");
    // The base's own row now holds "euro" and would answer true, so false proves that the table
    // passed in is the one read.
    EXPECT_FALSE(base.IsHandicapPourcentage(&other));
}

TEST(Predicates, BackupFilesAreKnownByTheirFirstLine)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        std::string content;
        bool backup;
    };
    // The mark may stand anywhere in the first line, even after bytes that are not valid UTF-8,
    // but its backslashes are part of it and a later line does not count.
    const Case cases[] = {
        {"plain.sav", "\\{KVB-NEVAR-SAV-v1}\\\r\nrest", true},
        {"after.sav", std::string("Sauvegarde \xE9t\xE9 ") + "\\{KVB-NEVAR-SAV-v1}\\ fin\nx", true},
        {"second.sav", "entete\n\\{KVB-NEVAR-SAV-v1}\\\n", false},
        {"braces.sav", "{KVB-NEVAR-SAV-v1}\n", false},
        {"empty.sav", "", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(advTools::WriteBytes(folder.File(c.name), c.content.data(), c.content.size()), c.content.size());
        EXPECT_EQ(myBase::IsFichierSauvegarde(folder.File(c.name)), c.backup) << c.name;
    }
    EXPECT_FALSE(myBase::IsFichierSauvegarde(folder.File("absent.sav")));
}
