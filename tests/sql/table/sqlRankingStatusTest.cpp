#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testSupport.h"

// Checks both orders of times over the values (sqlChronoTest.cpp).
void ExpectStrictWeakOrders(const std::vector<int32_t>& values);

namespace
{
// Tests that load other files put the shipped table back afterwards.
class sqlRankingStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
    }
    void TearDown() override
    {
        sqlRankingStatus::Reset();
        sqlRankingStatus::Load();
    }

    // Writes a file of the test's folder (UTF-8) and returns its path.
    wxString Write(const char* name, const std::string& content) { return m_dir.Write(name, content); }

    // Loads a document in place of the shipped table.
    void Replace(const wxString& path)
    {
        sqlRankingStatus::Reset();
        sqlRankingStatus::Load(path);
    }

    TempFolder m_dir{"rankingstatus"};
};

const char* const kMinimal = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <ranking_status>
    <s status="ok" chrono="1" order="1" code="OK"/>
    <s status="ko" chrono="-1" order="10" code="KO"/>
    <s status="zero" chrono="0" order="9"/>
  </ranking_status>
</root>
)";
} // namespace

TEST_F(sqlRankingStatusTest, ShippedTableAnswersLookups)
{
    EXPECT_EQ(sqlRankingStatus::Status(83450), "ok");
    EXPECT_EQ(sqlRankingStatus::Status(0), "zero");
    EXPECT_EQ(sqlRankingStatus::Status(-1), "ko");
    EXPECT_EQ(sqlRankingStatus::Status(-2), "dnf");
    EXPECT_EQ(sqlRankingStatus::Order(83450), 1);
    EXPECT_EQ(sqlRankingStatus::Order(-4), 104);

    struct Case
    {
        const char* word;
        int32_t chrono;
        const wchar_t* code;
        const wchar_t* label;
        const wchar_t* codeInter;
        const wchar_t* labelInter;
    } cases[] = {
        {"ok", 1, L"OK", L"Classé", L"OK", L"Ranked"},
        {"ko", -1, L"KO", L"Pas de temps", L"NT", L"No time"},
        {"zero", 0, L"ZERO", L"Temps nul", L"ZERO", L"Zero time"},
        {"dnf", -2, L"ABD", L"Abandon", L"DNF", L"Did not finish"},
        {"dns", -3, L"ABS", L"Absent", L"DNS", L"Did not start"},
        {"dsq", -4, L"DSQ", L"Disqualifié", L"DSQ", L"Disqualified"},
        {"ipd1", -101, L"INT1", L"Arrêt au point intermédiaire 1", L"STP1", L"Stopped at intermediate 1"},
        {"DNS", -1, L"", L"", L"", L""}, // status words are case-sensitive
        {"none", -1, L"", L"", L"", L""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sqlRankingStatus::GetChrono(c.word), c.chrono) << c.word;
        EXPECT_EQ(sqlRankingStatus::GetCode(c.word), wxString(c.code)) << c.word;
        EXPECT_EQ(sqlRankingStatus::GetLabel(c.word), wxString(c.label)) << c.word;
        EXPECT_EQ(sqlRankingStatus::GetCodeInter(c.word), wxString(c.codeInter)) << c.word;
        EXPECT_EQ(sqlRankingStatus::GetLabelInter(c.word), wxString(c.labelInter)) << c.word;
    }
    EXPECT_EQ(sqlRankingStatus::GetChronoOfCode("abd", false), -2);
    EXPECT_EQ(sqlRankingStatus::GetChronoOfCode("abd", true), -1);
    EXPECT_EQ(sqlRankingStatus::GetChronoOfCode("ABD", true), -2);
    EXPECT_EQ(sqlRankingStatus::GetChronoOfCodeInter("dns", false), -3);
    EXPECT_EQ(sqlRankingStatus::GetChronoOfCodeInter("ABD", false), -1);
    // The parsers still take DNS: codes are compared in any case.
    sqlChrono t;
    t.SetString("DNS", "");
    EXPECT_EQ(t.GetLong(), -3);
}

TEST_F(sqlRankingStatusTest, TableHasTheSevenColumns)
{
    const sqlTable& table = sqlRankingStatus::GetTable();
    ASSERT_EQ(table.GetNbColumns(), 7);
    const char* names[] = {"status", "chrono", "order", "code", "label", "code_inter", "label_inter"};
    const int types[] = {3, 5, 5, 3, 3, 3, 3};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(table.GetColumnName(i), names[i]);
        EXPECT_EQ(table.GetColumnType(i), types[i]);
        if (types[i] == 3)
        {
            EXPECT_EQ(table.GetColumnWidth(i), 1) << names[i];
        }
    }
    EXPECT_EQ(table.GetNbRows(), sqlRankingStatus::GetCount());
    EXPECT_EQ(table.GetCell(0, 0), "ok"); // rows keep the order of the file
    EXPECT_EQ(table.GetCellInt(1, 0), 1);
}

TEST_F(sqlRankingStatusTest, UnknownNumbersReport)
{
    AssertCounter asserts;
    EXPECT_EQ(sqlRankingStatus::Status(-7), "");
    EXPECT_EQ(sqlRankingStatus::Order(-7), -1);
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(sqlRankingStatusTest, ShippedGroupsKeepToTheirOwnBandOfOrders)
{
    // The required words must be there, codes must name one status each,
    // and the orders of one group must not interleave with another's
    // (times count as a group of order 1): otherwise lists would sort
    // differently by direction.
    struct Band
    {
        int low = 1 << 30, high = -(1 << 30);
    };
    std::map<int32_t, Band> bands; // by group; "zero" alone
    std::set<wxString> codes, codesInter;
    for (const char* word : {"ok", "ko", "zero", "dnf", "dns", "dsq", "ipd1"})
        EXPECT_NE(sqlRankingStatus::GetCode(word), "") << word;
    EXPECT_EQ(sqlRankingStatus::GetCount(), 15);
    for (const char* word : {"ok", "ko", "zero", "dnf", "dns", "dsq", "ipd1", "ipd2", "ipd3", "ipd4", "ipd5", "ipd6",
                             "ipd7", "ipd8", "ipd9"})
    {
        const int32_t n = sqlRankingStatus::GetChrono(word);
        const int order = sqlRankingStatus::Order(n);
        const int32_t group = n == 0 ? 2 : sqlChrono::GetStatusGroup(n);
        bands[group].low = std::min(bands[group].low, order);
        bands[group].high = std::max(bands[group].high, order);
        EXPECT_TRUE(codes.insert(sqlRankingStatus::GetCode(word).Upper()).second) << word;
        EXPECT_TRUE(codesInter.insert(sqlRankingStatus::GetCodeInter(word).Upper()).second) << word;
    }
    for (const auto& [g1, b1] : bands)
        for (const auto& [g2, b2] : bands)
        {
            if (g1 != g2)
            {
                EXPECT_TRUE(b1.high < b2.low || b2.high < b1.low) << g1 << " " << g2;
            }
        }
}

TEST_F(sqlRankingStatusTest, MissingFileLeavesEmptyLookups)
{
    AssertCounter asserts;
    Replace(m_dir.File("none.xml"));
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_EQ(sqlRankingStatus::GetCount(), 0);
    EXPECT_EQ(sqlRankingStatus::GetChrono("ok"), -1);
    EXPECT_EQ(sqlRankingStatus::GetCode("dnf"), "");
    EXPECT_EQ(sqlChrono(-2).Format(), "(-2)");
    EXPECT_EQ(sqlChrono(83450).Format(), "1:23.45");
    sqlChrono t;
    t.SetString("dnf", "");
    EXPECT_EQ(t.GetLong(), 0); // no status known: read as digits
}

TEST_F(sqlRankingStatusTest, DocumentsWithoutStatusesLeaveEmptyLookups)
{
    const char* documents[] = {
        "<root><other/></root>",
        "<top><ranking_status><s status=\"ok\" chrono=\"1\"/></ranking_status></top>",
        "<root><ranking_status>",
        "",
    };
    for (const char* doc : documents)
    {
        AssertCounter asserts;
        Replace(Write("doc.xml", doc));
        EXPECT_EQ(sqlRankingStatus::GetCount(), 0) << doc;
        EXPECT_EQ(asserts.Count(), 3) << doc;
    }
}

TEST_F(sqlRankingStatusTest, ReadsRowsAsTheFileGivesThem)
{
    AssertCounter asserts;
    Replace(Write("rows.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<ROOT>
  <!-- a comment -->
  <Ranking_Status>
    text between rows
    <a status="ok" chrono="1" order="1" code="OK" extra="ignored"/>
    <b chrono="-5" order="7" code="NOS"/>
    <c status="nochrono" order="3" code=""/>
    <d status="ko" chrono="-1" order="12abc" code="KO"/>
    <e status="zero" chrono="0"/>
    <f status="ok" chrono="2" code="SECOND"/>
  </Ranking_Status>
</ROOT>
)"));
    EXPECT_EQ(asserts.Count(), 1); // the row without status
    EXPECT_EQ(sqlRankingStatus::GetCount(), 6);
    EXPECT_EQ(sqlRankingStatus::GetChrono(""), -5);      // the first row whose status is null
    EXPECT_EQ(sqlRankingStatus::Status(-1), "nochrono"); // a row without chrono counts as -1
    EXPECT_EQ(sqlRankingStatus::Order(-1), 3);
    EXPECT_EQ(sqlRankingStatus::Order(0), 0); // no order: 0
    EXPECT_EQ(sqlRankingStatus::GetChrono("ok"), 1);
    EXPECT_EQ(sqlRankingStatus::GetCode("ok"), "OK"); // the first row of the word
    EXPECT_EQ(sqlRankingStatus::GetChronoOfCode("kO", false), -1);
    EXPECT_EQ(sqlRankingStatus::GetCode("nochrono"), "");
    EXPECT_EQ(sqlChrono(-5).Format(), "(-5)"); // a row without status word names no status
}

TEST_F(sqlRankingStatusTest, LoadsOnlyOnce)
{
    const wxString path = Write("once.xml", kMinimal);
    Replace(path);
    EXPECT_EQ(sqlRankingStatus::GetCount(), 3);
    Write("once.xml", "<root/>");
    AssertCounter asserts;
    sqlRankingStatus::Load(path);
    sqlRankingStatus::Load();
    EXPECT_EQ(asserts.Count(), 0);
    EXPECT_EQ(sqlRankingStatus::GetCount(), 3);
    EXPECT_EQ(sqlRankingStatus::Order(0), 9);
}

TEST_F(sqlRankingStatusTest, GroupTakesTheSmallestOrderOfItsStatuses)
{
    // The statuses of a group in the file's order are not in the order of
    // their orders: the group still takes the smallest.
    Replace(Write("groups.xml", R"(<root><ranking_status>
      <s status="ok" chrono="1" order="1"/>
      <s status="ko" chrono="-1" order="900"/>
      <s status="zero" chrono="0" order="899"/>
      <s status="late" chrono="-103" order="70"/>
      <s status="early" chrono="-101" order="40"/>
      <s status="mid" chrono="-102" order="60"/>
      <s status="dnf" chrono="-2" order="50"/>
      <s status="dns" chrono="-3" order="50"/>
      <s status="tie" chrono="-205" order="50"/>
    </ranking_status></root>)"));
    struct Case
    {
        int32_t number;
        int groupOrder;
    } cases[] = {{-103, 40}, {-101, 40}, {-102, 40}, {-150, 40}, {-2, 50}, {-3, 50}, {-205, 50}, {0, 899}, {-1, 900},
                 {83450, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(sqlRankingStatus::GroupOrder(c.number), c.groupOrder) << c.number;
    // The whole group -100 sorts before -2 (order 50), though its first
    // row has the order 70; inside it by position.
    EXPECT_LT(sqlChrono::CompareValues(-103, -2), 0);
    EXPECT_LT(sqlChrono::CompareValues(-101, -103), 0);
    EXPECT_GT(sqlChronoInv::CompareValues(-101, -103), 0);
    // Equal group orders: the groups by their numbers, -2 and -3 by position.
    EXPECT_GT(sqlChrono::CompareValues(-2, -205), 0);
    EXPECT_LT(sqlChrono::CompareValues(-2, -3), 0);
    ExpectStrictWeakOrders({1, 500, 0, -1, -2, -3, -101, -102, -103, -205});
}

TEST_F(sqlRankingStatusTest, OrderStaysConsistentWhateverTheFileSays)
{
    // Orders that interleave the groups and a "zero" placed among times.
    Replace(Write("mixed.xml", R"(<root><ranking_status>
      <s status="ok" chrono="1" order="1"/>
      <s status="ko" chrono="-1" order="-5"/>
      <s status="zero" chrono="0" order="1"/>
      <s status="a" chrono="-2" order="50"/>
      <s status="b" chrono="-3" order="5"/>
      <s status="c" chrono="-101" order="20"/>
      <s status="d" chrono="-102" order="1"/>
    </ranking_status></root>)"));
    AssertCounter asserts;
    ExpectStrictWeakOrders({1, 500, 0, -1, -2, -3, -9, -101, -102, -150});
}
