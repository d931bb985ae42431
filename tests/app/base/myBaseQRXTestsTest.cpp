// The ski-school star tests (criteria and award from the instructor's
// marks and the run-1 medal) and the forerunners' handicap result (who is
// an instructor, base times, reference, percentages, groups, limits).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"

namespace
{
class QRXTest : public SQLiteCompetitionTest
{
protected:
    // The rows go first because a row would be read in place of the record; with none left, the
    // discipline set in the record is the one in force.
    void SetDiscipline(const wxString& discipline)
    {
        base->GetTable("Epreuve")->RemoveAllRows();
        base->GetRecord("Epreuve")->SetByName("Code_discipline", discipline);
    }
    // A cell as text, "-" when null.
    static std::string Text(const sqlTable& table, const wxString& column, int row)
    {
        return table.IsCellNullByName(column, row) ? "-" : table.GetCellByName(column, row).ToStdString();
    }

};
} // namespace

TEST_F(QRXTest, StarTestCriteriaAndAward)
{
    struct Case
    {
        const char* discipline;
        const char* marks1;
        const char* marks2;
        const char* medal;
        const char* expected; // criterion 1 / 2 / 3 / award
    };
    // For "VARKA1" letter k of the first marks gives criterion k: A, E and N are "Acquis", "En
    // cours" and "Non acquis", anything else is null. The award needs exactly three letters, so
    // "AE" and "AAAA" give none, and it is "OUI" only for three A. For "VKOR" and "VKARGENT" the
    // medal decides criterion 1, and the second marks give criteria 2 and 3: in "NAA" the leading
    // N is ignored. "VKOR" wants "Acquis Or" to the letter, while "VKARGENT" takes gold or silver.
    const Case cases[] = {
        {"VARKA1", "AAA", "", "", "Acquis/Acquis/Acquis/OUI"},
        {"VARKA1", "AEN", "", "", "Acquis/En cours/Non acquis/NON"},
        {"VARKA1", "AE", "", "", "Acquis/En cours/-/-"},
        {"VARKA1", "AAAA", "", "", "Acquis/Acquis/Acquis/-"},
        {"VARKA1", "aAA", "", "", "-/Acquis/Acquis/NON"},
        {"VARKA1", "AXA", "", "", "Acquis/-/Acquis/NON"},
        {"VARKA1", "", "AAA", "Acquis Or", "-/-/-/-"},
        {"VKOR", "", "", "Acquis Or", "Acquis/-/-/-"},
        {"VKOR", "", "NAA", "Acquis Or", "Acquis/Acquis/Acquis/OUI"},
        {"VKOR", "", "NAA", "Acquis Argent", "Non acquis/Acquis/Acquis/NON"},
        {"VKOR", "", "NAA", "acquis or", "Non acquis/Acquis/Acquis/NON"},
        {"VKARGENT", "", "NAA", "Acquis Argent", "Acquis/Acquis/Acquis/OUI"},
        {"VKARGENT", "", "NAA", "Acquis Or", "Acquis/Acquis/Acquis/OUI"},
        {"VKARGENT", "AAA", "", "", "Non acquis/-/-/-"},
    };
    for (const Case& c : cases)
    {
        SetDiscipline(c.discipline);
        sqlTable table("ranking");
        table.AddColumnChar("Penalite1");
        table.AddColumnChar("Penalite2");
        table.AddColumnChar("Medaille1");
        const int row = table.AddRow();
        // An empty text in a case becomes a null cell, so missing marks are tested as null and not
        // as an empty string.
        for (const auto& [column, text] : {std::pair{0, c.marks1}, {1, c.marks2}, {2, c.medal}})
            if (*text)
                table.SetCell(column, row, text);
            else
                table.SetCellNull(column, row);
        base->CalculObtentionVarka(&table);
        // The results are four columns that the calculation adds to the ranking table itself.
        const std::string got = Text(table, "@CRITERE_VARKA1", 0) + "/" + Text(table, "@CRITERE_VARKA2", 0) + "/" +
                                Text(table, "@CRITERE_VARKA3", 0) + "/" + Text(table, "@OBTENTION_VARKA", 0);
        EXPECT_EQ(got, c.expected) << c.discipline << " " << c.marks1 << c.marks2 << " " << c.medal;
        // Compared as UTF-8 bytes, since the accented letter takes two of them.
        EXPECT_EQ(table.GetColumnLabelByName("@CRITERE_VARKA2").utf8_string(), "Crit\xc3\xa8re 2");
        EXPECT_EQ(table.GetColumnLabelByName("@OBTENTION_VARKA"), "Obtention");
        EXPECT_EQ(table.GetColumnAlignmentByName("@OBTENTION_VARKA"), 2304);
        EXPECT_EQ(table.GetColumnWidthByName("@CRITERE_VARKA1"), 12);

        // A second run changes nothing.
        table.SetCell(0, row, "NNN");
        table.SetCell(1, row, "NNN");
        const int columns = table.GetNbColumns();
        // Computed anew, marks of "NNN" would turn criteria into "Non acquis". The unchanged text
        // and column count show that results already in the table are kept.
        base->CalculObtentionVarka(&table);
        EXPECT_EQ(table.GetNbColumns(), columns);
        EXPECT_EQ(Text(table, "@CRITERE_VARKA1", 0) + "/" + Text(table, "@CRITERE_VARKA2", 0) + "/" +
                      Text(table, "@CRITERE_VARKA3", 0) + "/" + Text(table, "@OBTENTION_VARKA", 0),
                  got);
    }
}

namespace
{
// The run's forerunners: code, bib, level, level order (-1: none), time of
// run 1 (-1: none), rank.
struct Forerunner
{
    const char* code;
    const char* bib;
    const char* niveau;
    int ordre;
    int time;
    // A rank of 0 leaves the rank cell null.
    int rank;
};

std::unique_ptr<sqlTable> ForerunnerTable(std::initializer_list<Forerunner> rows)
{
    auto table = std::make_unique<sqlTable>("ranking");
    for (const char* text : {"Code_coureur", "Dossard", "Identite", "Niveau", "Centre", "Equipe"})
        table->AddColumnChar(text);
    table->AddColumnLong("Ordre_niveau");
    table->AddColumnChrono("Tps1");
    table->AddColumnRanking("Clt1");
    table->AddColumnChrono("Tps2");
    table->AddColumnRanking("Clt2");
    // The base time column is expected to take its format from this one, with a suffix added.
    table->SetColumnFormatByName("Tps1", "[P10]%-1h%-1m%2s.%2f");
    for (const Forerunner& f : rows)
    {
        const int row = table->AddRow();
        // Cells are nulled first so that whatever a case leaves out, such as the level order or
        // the rank, is null and not a default value.
        for (int c = 0; c < table->GetNbColumns(); ++c)
            table->SetCellNull(c, row);
        table->SetCellByName("Code_coureur", row, f.code);
        table->SetCellByName("Dossard", row, f.bib);
        table->SetCellByName("Identite", row, wxString("Id ") + f.code);
        table->SetCellByName("Niveau", row, f.niveau);
        if (f.ordre >= 0)
            table->SetCellIntByName("Ordre_niveau", row, f.ordre);
        // Both runs get the same time and rank, so a test that changes the run number changes
        // nothing but the run asked for.
        for (const char* run : {"1", "2"})
        {
            // A missing time is written as -1, not left null as a missing rank is.
            table->SetCellIntByName(wxString("Tps") + run, row, f.time);
            if (f.rank > 0)
                table->SetCellIntByName(wxString("Clt") + run, row, f.rank);
        }
    }
    return table;
}
} // namespace

TEST_F(QRXTest, ForerunnersHandicapsBaseTimesReferenceAndLimits)
{
    // The number after "MON" leads to the instructor and to the handicap. "KVB123" gets there
    // through the correspondence with "MON7", and 8 has a handicap but no instructor row, so its
    // diploma and centre stay null.
    ASSERT_TRUE(db->Run({
        "Insert Into Moniteur (Matric, Diplome, Diplome_nordique, Qrx, Ecole) Values "
        "('42', 'MF1', 'X', 'Q42', 'Ecole 42'), ('43', '', 'N2', 'Q43', 'Ecole 43'), ('7', 'MF2', '', 'Q7', 'E7')",
        "Insert Into Ouvreur (Code, Handicap_alpin) Values ('42', 5), ('43', 8.01), ('7', 0), ('8', 3)",
        "Insert Into Correspondance (Code1, Code2) Values ('MON7', 'KVB123')",
    }));
    SetDiscipline("SL");
    // Four of the seven rows must survive. "KVB999" without a correspondence, "FIS1" and the
    // lower-case "mon8" are dropped; their 59000 is faster than the rest, so keeping one would
    // show up as a different reference.
    auto table = ForerunnerTable({
        {"MON42", "1", "", -1, 61000, 2},
        {"MON43", "2", "", -1, 62000, 3},
        {"KVB123", "3", "", -1, 60000, 1},
        {"KVB999", "4", "", -1, 59000, 1},
        {"FIS1", "5", "", -1, 59000, 1},
        {"mon8", "6", "", -1, 59000, 1},
        {"MON8", "7", "", -1, -1, 0},
    });
    base->CalculHandicapOuvreur(table.get(), 1, false);

    // The rows come back reordered, the fastest first and the untimed last. A base time is the
    // time divided by one plus the handicap in percent, cut to a whole number: 61000 / 1.05 =
    // 58095.2 gives 58095. The -1 printed for a base time is the fallback of the read, meaning
    // none.
    std::string rows;
    for (int r = 0; r < table->GetNbRows(); ++r)
        rows += Text(*table, "Code_coureur", r) + ":" + Text(*table, "CS", r) + "," + Text(*table, "Diplome", r) + "," +
                Text(*table, "Centre", r) + "," + std::to_string(table->GetCellIntByName("Tps_base", r, -1)) + "," +
                Text(*table, "Best_Tps_base", r) + "," + Text(*table, "Groupe_ouvreur", r) + " ";
    // KVB123 is instructor 7, handicap 0: the first base time, the
    // reference. 43's handicap of 8.01 gives no base time.
    EXPECT_EQ(rows, "KVB123:7,MF2,Q7,60000,X,Gr.6 MON42:42,MF1,Q42,58095,-,Gr.6 MON43:43,N2,Q43,-1,-,Gr.6 "
                    "MON8:8,-,-,-1,-,- ");
    EXPECT_DOUBLE_EQ(table->GetCellDoubleByName("Handicap", 2), 8.01);
    // The percentage is still worked out for a forerunner without a base time: 62000 against 60000
    // is 3.33.
    EXPECT_NEAR(table->GetCellDoubleByName("Pourcentage", 2), (62000.0 / 60000 - 1) * 100, 1e-9);
    // The time actually run is measured, not the base time: 61000 gives 1.67, whereas 58095 would
    // come out negative.
    EXPECT_NEAR(table->GetCellDoubleByName("Performance", 1), (61000.0 / 60000 - 1) * 100, 1e-9);
    EXPECT_EQ(table->GetColumnFormatByName("Tps_base"), "[P10]%-1h%-1m%2s.%2f%-nt");

    const sqlTable* info = base->GetTable("@OUVREUR_INFO");
    ASSERT_NE(info, nullptr);
    // The reference's figures are held in the table's record, not in a row, so a reader must go
    // through GetRecord.
    EXPECT_EQ(info->GetNbRows(), 0);
    const sqlRecord* record = info->GetRecord();
    EXPECT_EQ(record->GetStringByName("Dossard"), "3");
    EXPECT_EQ(record->GetStringByName("Identite"), "Id KVB123");
    EXPECT_EQ(record->GetIntByName("Tps_base", 0), 60000);
    // In "SL" the limits are 1.13 and 1.15 times the reference: 67800 and 69000 for 60000.
    EXPECT_EQ(record->GetIntByName("Tps_13", 0), 67800);
    EXPECT_EQ(record->GetIntByName("Tps_15", 0), 69000);
}

TEST_F(QRXTest, ForerunnerLimitsKeepTheTruncationOfTheirProducts)
{
    // Handicaps of 0 make each base time equal the time run, so the first forerunner's time is the
    // reference itself.
    ASSERT_TRUE(db->Run({"Insert Into Ouvreur (Code, Handicap_alpin) Values ('1', 0), ('2', 0)"}));
    struct Case
    {
        const char* discipline;
        int base;
        int time;
        int limit13;
        int limit15;
        const char* group;
    };
    // "GS" uses 1.104 and 1.12: 66240 and 67200. In "SL" 45000 x 1.13 is 50850 on paper, but the
    // floating-point result falls just short and is cut to 50849, and 51750 likewise becomes
    // 51749; rounding would change these figures. A time equal to the first limit still gets the
    // group, while 50900, between the two limits, gets none.
    const Case cases[] = {
        {"GS", 60000, 66000, 66240, 67200, "Gr.6"},
        {"SL", 45000, 50849, 50849, 51749, "Gr.6"},
        {"SL", 45000, 50900, 50849, 51749, "-"},
    };
    for (const Case& c : cases)
    {
        SetDiscipline(c.discipline);
        auto table = ForerunnerTable({{"MON1", "1", "", -1, c.base, 1}, {"MON2", "2", "", -1, c.time, 2}});
        base->CalculHandicapOuvreur(table.get(), 1, false);
        const sqlRecord* record = base->GetTable("@OUVREUR_INFO")->GetRecord();
        EXPECT_EQ(record->GetIntByName("Tps_13", 0), c.limit13) << c.discipline;
        EXPECT_EQ(record->GetIntByName("Tps_15", 0), c.limit15) << c.discipline;
        EXPECT_EQ(Text(*table, "Groupe_ouvreur", 1), c.group) << c.discipline << " " << c.time;
    }
}

TEST_F(QRXTest, AForcedReferenceAndOneHandicapForAll)
{
    ASSERT_TRUE(db->Run({"Insert Into Ouvreur (Code, Handicap_alpin) Values ('1', 3), ('2', 5), ('3', 7), ('4', 7)"}));
    SetDiscipline("SL");
    struct Case
    {
        int run;
        bool same;
        const char* niveau;
        int ordre;
        const char* expected; // per row in order: code:handicap:base:best
    };
    // Worked figures: 51500 / 1.03 = 50000, 54000 / 1.05 = 51428.6 and 56100 / 1.07 = 52429.9, the
    // last two cut down. With one handicap for all, 3 replaces 5 and 7 for the timed, giving 52427
    // and 54466, while the untimed MON4 keeps its 7. Forced with a level order of 10, MON3 has
    // 56100 / 1.10 = 51000 and takes the mark although MON1's 50000 is better. "FORCE" without an
    // order keeps the handicap of 7.
    const Case cases[] = {
        // The same handicap: the smallest of the timed, not of the others.
        {1, true, "", -1, "MON1:3:50000:X MON2:3:52427:- MON3:3:54466:- MON4:7:-1:-"},
        {1, false, "", -1, "MON1:3:50000:X MON2:5:51428:- MON3:7:52429:- MON4:7:-1:-"},
        // FORCE2 forces run 2 only; its level order is its handicap.
        {1, false, "FORCE2", 10, "MON1:3:50000:X MON2:5:51428:- MON3:7:52429:- MON4:7:-1:-"},
        {2, false, "FORCE2", 10, "MON1:3:50000:- MON2:5:51428:- MON3:10:51000:X MON4:7:-1:-"},
        {2, false, "FORCE", -1, "MON1:3:50000:- MON2:5:51428:- MON3:7:52429:X MON4:7:-1:-"},
    };
    for (const Case& c : cases)
    {
        // A new table for each case, because the calculation changes the one it is given.
        auto table = ForerunnerTable({{"MON1", "1", "", -1, 51500, 1},
                                      {"MON2", "2", "", -1, 54000, 2},
                                      {"MON3", "3", c.niveau, c.ordre, 56100, 3},
                                      {"MON4", "4", "", -1, -1, 0}});
        base->CalculHandicapOuvreur(table.get(), c.run, c.same);
        std::string got;
        for (int r = 0; r < table->GetNbRows(); ++r)
            got += Text(*table, "Code_coureur", r) + ":" +
                   std::to_string(static_cast<int>(table->GetCellDoubleByName("Handicap", r, -1))) + ":" +
                   std::to_string(table->GetCellIntByName("Tps_base", r, -1)) + ":" + Text(*table, "Best_Tps_base", r) +
                   (r + 1 < table->GetNbRows() ? " " : "");
        EXPECT_EQ(got, c.expected) << c.run << " " << c.same << " " << c.niveau;
    }
}

TEST_F(QRXTest, WithoutAReferenceNothingIsMeasured)
{
    // A forced forerunner without time, a forerunner whose handicap is too
    // high to give a base time, and an empty table.
    ASSERT_TRUE(db->Run({"Insert Into Ouvreur (Code, Handicap_alpin) Values ('1', 3), ('2', 9)"}));
    SetDiscipline("SL");
    // A forced forerunner without a time leaves the run without a reference, as does a handicap of
    // 9, which yields no base time. "FIS1" is not an instructor and cannot serve as one either.
    const std::initializer_list<Forerunner> cases[] = {
        {{"MON1", "1", "FORCE", -1, -1, 0}, {"MON2", "2", "", -1, 50000, 1}},
        {{"MON2", "2", "", -1, 50000, 1}},
        {},
        {{"FIS1", "1", "", -1, 50000, 1}},
    };
    for (const auto& rows : cases)
    {
        auto table = ForerunnerTable(rows);
        base->CalculHandicapOuvreur(table.get(), 1, false);
        // This loop may have no row to visit, as with the empty table; the checks on the
        // information table below then carry the case.
        for (int r = 0; r < table->GetNbRows(); ++r)
        {
            EXPECT_TRUE(table->IsCellNullByName("Pourcentage", r));
            EXPECT_TRUE(table->IsCellNullByName("Groupe_ouvreur", r));
            EXPECT_TRUE(table->IsCellNullByName("Best_Tps_base", r));
        }
        const sqlTable* info = base->GetTable("@OUVREUR_INFO");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetNbRows(), 0);
        // The information table is still created with its columns, so a reader finds it and sees
        // nulls instead of figures from an earlier call.
        EXPECT_EQ(info->GetNbColumns(), 7);
        for (const char* column : {"Dossard", "Tps", "Tps_base", "Tps_13", "Tps_15", "Handicap"})
            EXPECT_TRUE(info->GetRecord()->IsNullByName(column)) << column;
    }
}
