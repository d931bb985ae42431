// A display board's settings, running-time choices and message forms
// without a window.
#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "vpeBoardRules.h"

// Each case is written into a one-element document and read back from its root, so the values pass
// through real attribute text. Attributes left out take the defaults, 7 rows, 20 columns and a
// unit of 16, without counting as clamped.
TEST(VpeBoardRules, MatrixFromTheNode)
{
    struct Case
    {
        const char* attributes;
        int rows;
        int columns;
        int blocUnit;
        bool clamped;
    };
    // Text with no leading number reads as 0 and is not reported, while " 12x" keeps its 12. A
    // negative value is raised to 0 and reported. Rows stop at 64 and columns at 256, even for
    // 99999999999, which is too large for an int; the limits themselves pass unreported.
    const Case cases[] = {
        {"", 7, 20, 16, false},
        {"row=\"5\" col=\"16\" bloc_unit=\"8\"", 5, 16, 8, false},
        {"row=\"abc\" col=\" 12x\"", 0, 12, 16, false},
        {"row=\"0\" col=\"-3\"", 0, 0, 16, true},
        {"row=\"7000\" col=\"20\"", 64, 20, 16, true},
        {"row=\"7\" col=\"99999999999\"", 7, 256, 16, true},
        {"row=\"64\" col=\"256\"", 64, 256, 16, false},
    };
    for (const Case& c : cases)
    {
        advXmlDocument document;
        ASSERT_TRUE(document.LoadFromString(wxString::Format("<board %s/>", c.attributes)));
        const vpeBoardRules::Matrix matrix = vpeBoardRules::ReadMatrix(document.GetRoot());
        EXPECT_EQ(matrix.rows, c.rows) << c.attributes;
        EXPECT_EQ(matrix.columns, c.columns) << c.attributes;
        EXPECT_EQ(matrix.blocUnit, c.blocUnit) << c.attributes;
        EXPECT_EQ(!matrix.clamped.empty(), c.clamped) << c.attributes;
    }
    // A null node is accepted and gives the same size as a node without attributes.
    const vpeBoardRules::Matrix none = vpeBoardRules::ReadMatrix(nullptr);
    EXPECT_EQ(none.rows, 7);
    EXPECT_EQ(none.columns, 20);
    EXPECT_EQ(none.target, "");
}

TEST(VpeBoardRules, RunningTimeBothWays)
{
    EXPECT_EQ(vpeBoardRules::RunningTimeLabels(), (std::vector<wxString>{"Seconde", "1/10 de Seconde", "Aucun"}));
    // The stored value need not match a choice exactly: 250 falls under seconds, and zero or less
    // means none.
    const std::pair<int, int> choices[] = {{1000, 0}, {250, 0}, {100, 1}, {0, 2}, {-5, 2}};
    for (const auto& [stored, choice] : choices)
        EXPECT_EQ(vpeBoardRules::RunningTimeChoice(stored), choice) << stored;
    EXPECT_EQ(vpeBoardRules::RunningTimeValue(0), 1000);
    EXPECT_EQ(vpeBoardRules::RunningTimeValue(1), 100);
    EXPECT_EQ(vpeBoardRules::RunningTimeValue(2), 0);
    // An index outside the list, such as the -1 of an empty selection, falls back to seconds.
    EXPECT_EQ(vpeBoardRules::RunningTimeValue(-1), 1000);
    // 250 opens as seconds and goes back as 1000.
    EXPECT_EQ(vpeBoardRules::RunningTimeValue(vpeBoardRules::RunningTimeChoice(250)), 1000);
}

TEST(VpeBoardRules, MessageForms)
{
    // A carriage return, a line feed or the pair of them each count as one break. In the fourth
    // case the lone return gives one bar and the two pairs give two, so the empty line between B
    // and C survives.
    const std::pair<const char*, const char*> stored[] = {
        {"A\nB\nC", "A|B|C"}, {"A\n\nB", "A||B"}, {"A\r\nB", "A|B"}, {"A\rB\r\n\r\nC", "A|B||C"}, {"", ""},
    };
    for (const auto& [lines, text] : stored)
        EXPECT_EQ(vpeBoardRules::LinesToMessage(lines), text) << text;
    EXPECT_EQ(vpeBoardRules::MessageToLines("X|Y"), "X\nY");
    EXPECT_EQ(vpeBoardRules::LinesToMessage(vpeBoardRules::MessageToLines("A|B|C")), "A|B|C");

    EXPECT_EQ(vpeBoardRules::MessageRows("A||B", 20), (std::vector<wxString>{"A", "", "B"}));
    // A row too long for the board is cut, not wrapped: of 25 letters the first 20 stay and the
    // next row is Z.
    EXPECT_EQ(vpeBoardRules::MessageRows("ABCDEFGHIJKLMNOPQRSTUVWXY|Z", 20),
              (std::vector<wxString>{"ABCDEFGHIJKLMNOPQRST", "Z"}));
    // A bar at the end adds no empty row, unlike the doubled bar inside "A||B".
    EXPECT_EQ(vpeBoardRules::MessageRows("A|", 20), std::vector<wxString>{"A"});
    EXPECT_TRUE(vpeBoardRules::MessageRows("", 20).empty());
}
