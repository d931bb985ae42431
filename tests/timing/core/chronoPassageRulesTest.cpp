// A passage pane's rules without window: bibs cleaned, gaps on the 24-hour
// circle, lettered bibs, typed bib lists, titles, the settings record with its
// INI group and clamped values, and the bib index against a table whose bibs
// move.
#include <memory>

#include <gtest/gtest.h>

#include "advConfig.h"
#include "chronoFrameRules.h"
#include "chronoPassageRules.h"
#include "sqlTable.h"
#include "testTempFolder.h"

namespace
{
namespace PR = chronoPassageRules;

TEST(ChronoPassageRules, CleanBib)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"0", ""}, {"00", ""}, {" 12 ", "12"}, {"12", "12"},
                 {"", ""},  {"  ", ""}, {"12A", "12A"}, {"A0", "A0"}};
    for (const auto& c : cases)
        EXPECT_EQ(PR::CleanBib(c.in), c.out) << c.in;
}

TEST(ChronoPassageRules, GapOnTheCircle)
{
    constexpr int32_t T = 36'000'000;
    // Gap 400 ms.
    EXPECT_FALSE(PR::IsTooClose(-1, T, 400)); // no previous device impulse
    EXPECT_TRUE(PR::IsTooClose(T, T + 300, 400));
    EXPECT_FALSE(PR::IsTooClose(T, T + 400, 400));
    EXPECT_TRUE(PR::IsTooClose(T, T - 300, 400));
    EXPECT_FALSE(PR::IsTooClose(T, T + 300, 0)); // gap 0 never rejects
    // Across midnight: 23:59:59.800 and 00:00:00.100 are 300 ms apart.
    EXPECT_EQ(PR::CircleDistance(86'399'800, 100), 300);
    EXPECT_TRUE(PR::IsTooClose(86'399'800, 100, 400));
    EXPECT_TRUE(PR::IsTooClose(86'399'800, 0, 400)); // 00:00:00.000 is a time
    EXPECT_FALSE(PR::IsTooClose(86'399'800, 200, 400));
}

TEST(ChronoPassageRules, LetteredBibs)
{
    // Bib count 3: four passages of 12 give 12A, 12B, 12C, then 12.
    EXPECT_EQ(PR::LetteredBib("12", 0, 3), "12A");
    EXPECT_EQ(PR::LetteredBib("12", 1, 3), "12B");
    EXPECT_EQ(PR::LetteredBib("12", 2, 3), "12C");
    EXPECT_EQ(PR::LetteredBib("12", 3, 3), "12");
    EXPECT_EQ(PR::LetteredBib("12B", 1, 3), "12B"); // "12B" counts as 12
    EXPECT_EQ(PR::LetteredBib("12", 26, 30), "12AA");
    EXPECT_EQ(PR::LetteredBib("12", 0, 1), "12");
    EXPECT_EQ(PR::LetteredBib("A12", 0, 3), "A12"); // a forerunner
    int number = 0;
    EXPECT_TRUE(PR::BibNumber("12AB", number));
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(PR::BibNumber("A12", number));
    EXPECT_FALSE(PR::BibNumber("0A", number));
}

TEST(ChronoPassageRules, TypedBibList)
{
    wxString taken, rest;
    int cut = 0;
    ASSERT_TRUE(PR::SplitMultiBib("12,15,17", taken, rest, cut));
    EXPECT_EQ(taken, "12");
    EXPECT_EQ(rest, "15,17");
    EXPECT_EQ(cut, 3);
    ASSERT_TRUE(PR::SplitMultiBib(" 15 ; 17", taken, rest, cut));
    EXPECT_EQ(taken, "15");
    EXPECT_EQ(rest, "17");
    EXPECT_FALSE(PR::SplitMultiBib("17", taken, rest, cut)); // the last bib waits for a separator
    ASSERT_TRUE(PR::SplitMultiBib(wxString::FromUTF8("3§4"), taken, rest, cut));
    EXPECT_EQ(taken, "3");
}

TEST(ChronoPassageRules, TitlesAndKeys)
{
    EXPECT_EQ(PR::Title(L"Arrivée", 1), L"Arrivée (Auto)");
    EXPECT_EQ(PR::Title(L"Arrivée", 2), L"Arrivée (Multi-Dossards)");
    EXPECT_EQ(PR::Title(L"Arrivée", 0), L"Arrivée (Manu)");
    EXPECT_EQ(PR::Title(L"Arrivée", 7), L"Arrivée");
    EXPECT_EQ(PR::SettingsTitle(2), "Configuration Inter 2 (Id=2)");
    EXPECT_EQ(PR::SettingsTitle(-1), wxString::FromUTF8("Configuration Arrivée (Id=-1)"));
    EXPECT_EQ(PR::DelayAttribute(0, -1), "delay_0_-1");
    EXPECT_EQ(PR::DefaultDelay(0, 0), "10");
    EXPECT_EQ(PR::DefaultDelay(1, 0), "4");
    EXPECT_EQ(PR::DefaultDelay(0, -1), "4");
    EXPECT_TRUE(PR::BibListFilter(0).EndsWith("end "));
    EXPECT_NE(PR::BibListFilter(0), PR::BibListFilter(-1));
    EXPECT_EQ(PR::BibListColumns(-1, "Dossard, Nom", "Rang"), "Dossard, Nom, Heure_depart_reelle");
    EXPECT_EQ(PR::BibListColumns(2, "Dossard", ""), "Dossard, Heure_depart_reelle");
    EXPECT_EQ(PR::BibListColumns(0, "Dossard, Nom", "Rang"), "Dossard, Nom,Rang");
    EXPECT_EQ(PR::BibListColumns(0, "Dossard, Nom", ""), "Dossard, Nom");
}

TEST(ChronoPassageRules, SettingsInTheIniFile)
{
    TempFolder folder;
    advConfig config(folder.path + "/settings.ini");
    const wxString group = chronoFrameRules::PassageSettingsGroup(-1, 3);
    EXPECT_EQ(group, "/chrono_passage_-1_mode_parallel_total");

    PR::Settings missing;
    missing.Read(config, group);
    EXPECT_EQ(missing, PR::Settings()); // no group: the defaults

    PR::Settings written;
    written.bibMode = 2;
    written.duplication = 3;
    written.bibCountMax = 4;
    written.orderDesc = false;
    written.sound = "/tmp/bip.wav";
    ASSERT_TRUE(written.Write(config, group));
    PR::Settings read;
    read.Read(config, group);
    EXPECT_EQ(read, written);

    // Values outside the dialog's ranges are brought into them.
    config.WriteInt(group, "duplication", 10000);
    config.WriteInt(group, "bib_count_max", 0);
    read.Read(config, group);
    EXPECT_EQ(read.duplication, 9999);
    EXPECT_EQ(read.bibCountMax, 1);
    config.WriteInt(group, "duplication", -5);
    config.WriteInt(group, "bib_count_max", 12000);
    read.Read(config, group);
    EXPECT_EQ(read.duplication, 0);
    EXPECT_EQ(read.bibCountMax, 9999);
}

TEST(ChronoPassageRules, BibIndexFollowsTheRows)
{
    sqlTable table;
    table.AddColumnChar("Dossard");
    table.AddColumnLong("Seq");
    const char* bibs[] = {"12", "12A", "12AB", "120", "A12", "", "12"};
    for (int i = 0; i < 7; ++i)
    {
        const int row = table.AddRow();
        if (*bibs[i])
            table.SetCell(0, row, bibs[i]);
        table.SetCellInt(1, row, 10 + i);
    }
    PR::BibIndex index;
    index.Rebuild(table);
    // CountBib(12) over 12, 12A, 12AB, 120, A12 (and a second 12).
    EXPECT_EQ(index.CountNumber(12), 4);
    EXPECT_EQ(index.CountNumber(120), 1);
    EXPECT_EQ(index.Oldest("12"), table.GetRow(0));
    EXPECT_EQ(index.Newest("12"), table.GetRow(6));
    EXPECT_EQ(index.BySeq(13), table.GetRow(3));
    EXPECT_EQ(index.BySeq(99), nullptr);
    EXPECT_FALSE(index.Has(""));

    // The oldest 12 gives its bib up.
    index.Remove(table.GetRow(0), "12");
    EXPECT_EQ(index.Oldest("12"), table.GetRow(6));
    EXPECT_EQ(index.CountNumber(12), 3);
    index.Remove(table.GetRow(6), "12");
    EXPECT_FALSE(index.Has("12"));
    EXPECT_EQ(index.Oldest("12"), nullptr);
    // A row given a bib again keeps the Seq order.
    index.Add(table.GetRow(6), "12", 16);
    index.Add(table.GetRow(0), "12", 10);
    EXPECT_EQ(index.Oldest("12"), table.GetRow(0));
    ASSERT_EQ(index.RowsOf("12").size(), 2u);
    EXPECT_EQ(index.RowsOf("12")[1], table.GetRow(6));
}
} // namespace
