// The arithmetic of a ski jump: distance and style points, the checks of
// typed marks and lengths, the gate compensation over the hill's gate table
// and the note, on the values a judging sheet holds.
#include <memory>

#include <gtest/gtest.h>

#include "sautScoring.h"
#include "sqlTable.h"

namespace
{
// A gate table (Plateforme, Distance) of the rows given, gates ascending.
std::shared_ptr<const sqlTable> SautGates(std::initializer_list<std::pair<int, int>> rows)
{
    // The table is returned as a shared pointer to const, the form in which a Race holds its
    // gates, so it lives as long as any Race using it.
    auto table = std::make_shared<sqlTable>("Tremplin_Compensation");
    const int gate = table->AddColumnLong("Plateforme");
    const int distance = table->AddColumnLong("Distance");
    for (const auto& [g, d] : rows)
    {
        const int row = table->AddRow();
        table->SetCellInt(gate, row, g);
        table->SetCellInt(distance, row, d);
    }
    return table;
}

// Builds a sheet in marks mode, where the marks are the input and the deductions are derived.
// Marks fill the judges in order from index 0 and the rest stay empty. The list must not be longer
// than the sheet's marks.
sautScoring::Sheet SautSheet(const wxString& length, std::initializer_list<const char*> marks)
{
    sautScoring::Sheet sheet;
    sheet.deductionMode = false;
    sheet.length = length;
    int judge = 0;
    for (const char* mark : marks)
        sheet.marks[judge++] = mark;
    return sheet;
}
} // namespace

TEST(SautScoring, DistancePointsFromTheKPoint)
{
    struct Case
    {
        const char* length;
        const char* points;
    };
    // A jump to the K point is worth 60, and each metre beyond or short of it adds or removes the
    // metre value: 95.5 gives 60 + 5.5 * 2.0 = 71.0. The result may go below zero, as 50.0 gives
    // 60 - 80 = -20.0. A decimal comma is accepted, and unreadable text gives an empty result, not
    // zero.
    for (const Case& c : {Case{"90.0", "60.0"}, Case{"95.5", "71.0"}, Case{"80.0", "40.0"}, Case{"50.0", "-20.0"},
                          Case{"95,5", "71.0"}, Case{"", ""}, Case{"abc", ""}})
        EXPECT_EQ(sautScoring::DistancePoints(c.length, 90, 2.0), c.points) << c.length;
}

TEST(SautScoring, StylePointsDropTheHighestAndTheLowestMark)
{
    // 16.5 and 19.0 are dropped, and 17.0 + 17.5 + 18.0 = 52.5.
    wxString marks[5] = {"17.0", "17.5", "18.0", "16.5", "19.0"};
    EXPECT_EQ(sautScoring::StylePoints(marks), "52.5");
    // Only one highest and one lowest mark are dropped even when all are equal, which leaves three
    // times 18.0.
    wxString equal[5] = {"18.0", "18.0", "18.0", "18.0", "18.0"};
    EXPECT_EQ(sautScoring::StylePoints(equal), "54.0");
    // One missing mark empties the result, so a partial sum never passes for a style total.
    wxString four[5] = {"18.0", "18.0", "18.0", "18.0", ""};
    EXPECT_EQ(sautScoring::StylePoints(four), "");
}

TEST(SautScoring, TypedMarksAndLengthsAreCheckedNeverRewrittenAsZero)
{
    struct Case
    {
        const char* text;
        sautScoring::Check mark;
        const char* rewritten;
    };
    // A mark must lie between 0 and 20, both included, in steps of a half point. Blank text is
    // Empty and not Refused, so a mark can be cleared without an error.
    const Case marks[] = {{"17,5", sautScoring::Check::Accepted, "17.5"}, {"0", sautScoring::Check::Accepted, "0.0"},
                          {"20", sautScoring::Check::Accepted, "20.0"},   {"17.3", sautScoring::Check::Refused, ""},
                          {"17.25", sautScoring::Check::Refused, ""},     {"-0.5", sautScoring::Check::Refused, ""},
                          {"20.5", sautScoring::Check::Refused, ""},      {"abc", sautScoring::Check::Refused, ""},
                          {"  ", sautScoring::Check::Empty, ""}};
    for (const Case& c : marks)
    {
        wxString rewritten, message;
        EXPECT_EQ(sautScoring::CheckMark(c.text, rewritten, message), c.mark) << c.text;
        // The rewritten text is compared only for accepted marks. For the others the test asks
        // nothing of it.
        if (c.mark == sautScoring::Check::Accepted)
        {
            EXPECT_EQ(rewritten, c.rewritten) << c.text;
        }
        if (c.mark == sautScoring::Check::Refused)
        {
            EXPECT_EQ(message, wxString("Valeur de la Note Incorrecte ! ") + c.text);
        }
    }
    wxString rewritten, message;
    // Lengths follow the half step too, so 95.3 is refused.
    EXPECT_EQ(sautScoring::CheckLength("95.3", rewritten, message), sautScoring::Check::Refused);
    EXPECT_EQ(message, "Valeur de la Longueur Incorrecte ! 95.3");
    EXPECT_EQ(sautScoring::CheckLength("95,5", rewritten, message), sautScoring::Check::Accepted);
    EXPECT_EQ(rewritten, "95.5");
    // A speed is rounded to one decimal instead of being held to half steps: 88.46 becomes 88.5.
    EXPECT_EQ(sautScoring::CheckSpeed("88,46", rewritten, message), sautScoring::Check::Accepted);
    EXPECT_EQ(rewritten, "88.5");
    EXPECT_EQ(sautScoring::CheckSpeed("vite", rewritten, message), sautScoring::Check::Refused);
}

// deductionMode says which side was typed, and ComputeNote derives the other from it as 20 minus
// the value. The same sheet goes through three calls, so each step also checks that old derived
// values are replaced.
TEST(SautScoring, DeductionsAndMarksFollowEachOther)
{
    sautScoring::Sheet sheet = SautSheet("90", {});
    sheet.deductionMode = true;
    sheet.deductions[0] = "2.5";
    sautScoring::ComputeNote(sautScoring::Race(), sheet);
    EXPECT_EQ(sheet.marks[0], "17.5");
    sheet.deductionMode = false;
    sheet.marks[0] = "17.5";
    sheet.deductions[0].clear();
    sautScoring::ComputeNote(sautScoring::Race(), sheet);
    EXPECT_EQ(sheet.deductions[0], "2.5");
    // Clearing the mark must clear the deduction derived from it, or the old 2.5 would stay on the
    // sheet.
    sheet.marks[0].clear();
    sautScoring::ComputeNote(sautScoring::Race(), sheet);
    EXPECT_EQ(sheet.deductions[0], "");
}

TEST(SautScoring, GateCompensationWalksTheHillsTable)
{
    sautScoring::Race race;
    race.meterValue = 2.0;
    race.pointK = 90;
    race.compensation = true;
    // The expected 5.4 equals 2.0 * 90 * 0.03, the compensation points for one metre of gate
    // distance.
    race.factor = sautScoring::CompensationFactor(2.0, 90);
    EXPECT_DOUBLE_EQ(race.factor, 5.4);
    // The walk adds the distances of the gates between the two, counting the jumper's gate but not
    // the reference. From 8 to 10 that is 50 + 60 = 110, and from 8 to 6 it is 40 + 45 = 85. The
    // uneven distances make a walk that is off by one row give a different sum.
    race.gates = SautGates({{6, 45}, {7, 40}, {8, 30}, {9, 50}, {10, 60}, {11, 55}});
    struct Case
    {
        const char* gate;
        const char* reference;
        double centimetres;
        const char* compensation;
        const char* note; // distance 60.0 + style 54.0 + compensation
        bool error;
    };
    // A gate above the reference costs points: -1.10 m * 5.4 = -5.94, shown as -5.9. A lower one
    // earns them: 0.85 * 5.4 = 4.59, shown as 4.6. An empty gate leaves the note empty without an
    // error, but a gate or reference absent from the table, or an empty reference beside a gate,
    // sets one.
    const Case cases[] = {
        {"10", "08", -110, "-5.9", "108.1", false},
        {"06", "08", 85, "4.6", "118.6", false},
        {"08", "08", 0, "0.0", "114.0", false},
        {"", "08", 0, "", "", false},
        {"10", "99", 0, "", "", true},
        {"12", "08", 0, "", "", true},
        {"10", "", 0, "", "", true},
    };
    for (const Case& c : cases)
    {
        sautScoring::Sheet sheet = SautSheet("90.0", {"18", "18", "18", "18", "18"});
        sheet.gate = c.gate;
        sheet.reference = c.reference;
        sautScoring::ComputeNote(race, sheet);
        EXPECT_EQ(sheet.compensation, c.compensation) << c.gate << "/" << c.reference;
        EXPECT_EQ(sheet.note, c.note) << c.gate << "/" << c.reference;
        EXPECT_EQ(!sheet.error.empty(), c.error) << c.gate << "/" << c.reference;
        long gate = 0, reference = 0;
        double centimetres = 0;
        // The case with an empty gate has no error but no number either, so ParseWhole keeps it
        // out of the distance check. "08" must be read as 8 to match the table.
        if (!c.error && sautScoring::ParseWhole(c.gate, gate) && sautScoring::ParseWhole(c.reference, reference))
        {
            EXPECT_TRUE(sautScoring::GateDistance(*race.gates, reference, gate, centimetres));
            EXPECT_DOUBLE_EQ(centimetres, c.centimetres);
        }
    }
    // Without compensation the note is distance plus style, the field empty.
    race.compensation = false;
    sautScoring::Sheet sheet = SautSheet("95.5", {"17.0", "17.5", "18.0", "16.5", "19.0"});
    sheet.gate = "10";
    // Gate 99 is not in the table and was an error above. With compensation off it is not looked
    // up, and the note is 71.0 + 52.5 = 123.5.
    sheet.reference = "99";
    sautScoring::ComputeNote(race, sheet);
    EXPECT_EQ(sheet.compensation, "");
    EXPECT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.note, "123.5");
}

TEST(SautScoring, TheRaceComesFromItsNordicRowWithDefaults)
{
    // Without a nordic row, the metre value and K point fall back to 1.0 and compensation is off.
    sautScoring::Race none = sautScoring::ReadRace(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(none.meterValue, 1.0);
    EXPECT_DOUBLE_EQ(none.pointK, 1.0);
    EXPECT_FALSE(none.compensation);

    sqlTable nordic;
    const int meter = nordic.AddColumnDouble("Point_metre");
    const int k = nordic.AddColumnDouble("Point_k");
    const int jury = nordic.AddColumnDouble("Point_jury");
    const int depart = nordic.AddColumnChar("Depart", 20);
    const int row = nordic.AddRow();
    nordic.SetCellDouble(meter, row, 2.0);
    // The K point loses its decimals and is not rounded: 90.7 is read as 90, not 91.
    nordic.SetCellDouble(k, row, 90.7);
    // Set apart from the K point so the factor shows its source: 2.0 * 100 * 0.03 = 6.0, where the
    // K point of 90 would give 5.4.
    nordic.SetCellDouble(jury, row, 100);
    nordic.SetCell(depart, row, "c");
    sautScoring::Race lower = sautScoring::ReadRace(&nordic, SautGates({{1, 10}}).get());
    EXPECT_DOUBLE_EQ(lower.pointK, 90);
    EXPECT_FALSE(lower.compensation) << "only \"C\" asks for it";
    nordic.SetCell(depart, row, "C");
    // The temporary gate table is released at the end of this statement, yet race.gates is read
    // afterwards. The race must therefore hold its own copy and not the pointer it was given.
    sautScoring::Race race = sautScoring::ReadRace(&nordic, SautGates({{1, 10}}).get());
    EXPECT_TRUE(race.compensation);
    EXPECT_DOUBLE_EQ(race.factor, 6.0);
    ASSERT_TRUE(race.gates);
    EXPECT_EQ(race.gates->GetNbRows(), 1);
}

// One letter from A to E, in either case, gives the judge's index from 0 to 4, matching the five
// marks. Any other text tried here gives -1, which callers must test before using it as an index.
TEST(SautScoring, JudgeLetters)
{
    EXPECT_EQ(sautScoring::JudgeIndex("a"), 0);
    EXPECT_EQ(sautScoring::JudgeIndex("C"), 2);
    EXPECT_EQ(sautScoring::JudgeIndex("e"), 4);
    EXPECT_EQ(sautScoring::JudgeIndex("F"), -1);
    EXPECT_EQ(sautScoring::JudgeIndex("ab"), -1);
    EXPECT_EQ(sautScoring::JudgeIndex(""), -1);
}
