// Result rows written by the timing windows, on SQLite and on the test
// MariaDB: updated when the row of exactly their keys exists, else inserted;
// nothing written by a read-only station or for keys that name no row.
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

class ResultRowTest : public CompetitionTest
{
protected:
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
};
} // namespace

TEST_P(ResultRowTest, DuelLaneWrittenTwiceIsInsertedThenUpdated)
{
    myBase& b = *base;
    const wxString lanes = "Select Code_couloir, Code_coureur, Tps, Clt From Resultat_Duel Where Code_evenement = 4 "
                           "Order By Code_couloir";
    // A rank for a lane without its row is no success, and adds nothing.
    EXPECT_FALSE(b.UpdateResultatDuelClt(4, 1, 2, 3, 1, 1, 1));
    EXPECT_TRUE(Rows(lanes).empty());

    EXPECT_TRUE(b.UpdateResultatDuelTps(4, 1, 2, 3, 1, 1, 31250, "C1")) << SinkLines(sink);
    EXPECT_EQ(Rows(lanes), Texts{"1/C1/31250/"});
    EXPECT_TRUE(b.UpdateResultatDuelTps(4, 1, 2, 3, 1, 1, 30990, "C7")) << SinkLines(sink);
    EXPECT_TRUE(b.UpdateResultatDuelTps(4, 1, 2, 3, 2, 1, 0, "O'B\\")) << SinkLines(sink);
    EXPECT_TRUE(b.UpdateResultatDuelClt(4, 1, 2, 3, 1, 1, 2));
    // The same rank again still finds its row.
    EXPECT_TRUE(b.UpdateResultatDuelClt(4, 1, 2, 3, 1, 1, 2));
    EXPECT_EQ(Rows(lanes), (Texts{"1/C7/30990/2", "2/O'B\\/0/"}));
}

TEST_P(ResultRowTest, IntermediateRunTimeAndPenaltyByTheirKeys)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
                         "(4, 1, 'C2', 50000), (4, 2, 'C1', 70000)"}));
    EXPECT_TRUE(b.UpdateResultatInter(4, 1, 2, "C1", 61234)) << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_manche, Code_inter, Code_coureur, Tps_chrono, Tps From Resultat_Inter"),
              Texts{"1/2/C1/61234/61234"});
    EXPECT_TRUE(b.UpdateResultatInter(4, 1, 2, "C1", 61000));
    EXPECT_EQ(Rows("Select Tps_chrono, Tps From Resultat_Inter"), Texts{"61000/61000"});

    // Run 1 of C1 has no row although the event has rows of its run 1 and
    // of its run 2: inserted, the others untouched.
    EXPECT_TRUE(b.UpdateResultatMancheTpsChrono(4, 1, "C1", 59870)) << SinkLines(sink);
    EXPECT_TRUE(b.UpdateResultatManchePenalite(4, 1, "C1", "O'B"));
    EXPECT_TRUE(b.UpdateResultatManchePenalite(4, 2, "C3", "1-0-2\\"));
    EXPECT_EQ(Rows("Select Code_manche, Code_coureur, Tps_chrono, Penalite From Resultat_Manche "
                   "Order By Code_manche, Code_coureur"),
              (Texts{"1/C1/59870/O'B", "1/C2/50000/", "2/C1/70000/", "2/C3//1-0-2\\"}));
    // A time of day of 0 is a time.
    EXPECT_TRUE(b.UpdateResultatMancheTpsChrono(4, 1, "C2", 0));
    EXPECT_EQ(Rows("Select Tps_chrono From Resultat_Manche Where Code_coureur = 'C2'"), Texts{"0"});
}

// Keys that name no single row are refused: the Part's existence test with
// fewer keys than the update reported success for a write that never
// happened.
TEST_P(ResultRowTest, KeysThatNameNoRowAreRefused)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
                         "(4, 1, 'C2', 50000)"}));
    AssertCounter asserts;
    EXPECT_FALSE(b.UpdateResultatMancheTpsChrono(4, 1, "", 1000));
    EXPECT_FALSE(b.UpdateResultatManchePenalite(4, 0, "C2", "1"));
    EXPECT_FALSE(b.UpdateResultatInter(4, 1, 0, "C2", 1000));
    EXPECT_FALSE(b.UpdateResultatInter(4, 1, 1, "", 1000));
    EXPECT_EQ(asserts.Count(), 4);
    EXPECT_EQ(Rows("Select Code_coureur, Tps_chrono, Penalite From Resultat_Manche"), Texts{"C2/50000/"});
    EXPECT_TRUE(Rows("Select * From Resultat_Inter").empty());
}

TEST_P(ResultRowTest, ReadOnlyStationWritesNoTimingRow)
{
    myBase& b = *base;
    b.SetNoWrite(true);
    EXPECT_TRUE(b.UpdateResultatInter(4, 1, 1, "C1", 61234));
    EXPECT_TRUE(b.UpdateResultatMancheTpsChrono(4, 1, "C1", 61234));
    EXPECT_TRUE(b.UpdateResultatManchePenalite(4, 1, "C1", "2"));
    EXPECT_TRUE(b.UpdateResultatDuelTps(4, 1, 1, 1, 1, 1, 30000, "C1"));
    EXPECT_TRUE(b.UpdateResultatDuelClt(4, 1, 1, 1, 1, 1, 1));
    for (const char* table : {"Resultat_Inter", "Resultat_Manche", "Resultat_Duel"})
        EXPECT_TRUE(Rows(wxString("Select * From ") + table).empty()) << table;
}

TEST_P(ResultRowTest, ParallelRecordFromAResultRow)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Resultat (Code_evenement, Code_coureur, Dossard) Values (4, 'C1', 17), "
                         "(4, 'C2', NULL)"}));
    b.LoadResultat(4, "Order By Code_coureur");
    sqlRecord* record = b.GetRecord("Resultat_Parallele");
    record->SetByName("Tps1", "12");
    EXPECT_TRUE(b.SetRecordResultatParallele(3, 2, 5, 0));
    EXPECT_EQ(record->GetIntByName("Code_evenement"), 4);
    EXPECT_EQ(record->GetIntByName("Code_tour"), 3);
    EXPECT_EQ(record->GetIntByName("Code_niveau"), 2);
    EXPECT_EQ(record->GetIntByName("Code_sequence"), 5);
    EXPECT_EQ(record->GetStringByName("Code_coureur"), "C1");
    EXPECT_EQ(record->GetStringByName("Info"), "17");
    EXPECT_TRUE(record->IsNullByName("Tps1"));

    AssertCounter asserts;
    EXPECT_FALSE(b.SetRecordResultatParallele(3, 2, 5, -1));
    EXPECT_FALSE(b.SetRecordResultatParallele(3, 2, 5, 2));
    EXPECT_EQ(asserts.Count(), 2);
    EXPECT_TRUE(Rows("Select * From Resultat_Parallele").empty());
}

RT_ON_EVERY_ENGINE(ResultRowTest);
