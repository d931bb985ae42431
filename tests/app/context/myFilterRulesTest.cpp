// The filter dialogs' rules without window, over the ranking table of a real
// SQLite competition base: the row filter and description built from the
// controls' texts, the texts that must stay literals (quotes, backslashes,
// line ends, "return "), the bounds read whatever the locale, the filter
// applied in the restricted state (a failing filter leaves the table as it
// was), the picker lists built once, the race selection and what a report
// keeps of the answers.
#include <clocale>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "luaRowCondition.h"
#include "luaTable.h"
#include "myFilterRules.h"
#include "sqlRankingStatus.h"
#include "testFilterBase.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace filterRulesTest
{
using Texts = std::map<wxString, wxString>;

// The texts of a panel holding every control, empty unless given.
myFilterRules::ControlText Panel(const Texts& texts)
{
    // The map is captured by copy, because the returned function outlives the argument it was
    // built from. Returning true says that the control exists; its text is cleared when the test
    // gave none.
    return [texts](const wxString& control, wxString& text) {
        auto found = texts.find(control);
        text = found == texts.end() ? wxString() : found->second;
        return true;
    };
}

class FilterRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        // The condition factory is shared by the whole process. The previous one is remembered
        // before Install() replaces it, and TearDown() restores it for later tests.
        previous = sqlRowCondition::GetFactory();
        luaRowCondition::Install();
        ASSERT_TRUE(fixture.Open(folder.path));
        // The expected codes and ranks below rest on these six competitors, A to F.
        ASSERT_EQ(fixture.Body()->GetNbRows(), 6);
    }
    void TearDown() override { sqlRowCondition::SetFactory(previous); }

    // The codes left in a copy of the ranking table once the texts' filter
    // is applied.
    std::string Kept(const Texts& texts)
    {
        // The filter removes rows, so it works on a copy and the next case of the same test starts
        // again from six.
        sqlTable copy(*fixture.Body(), true, true, true, true);
        wxString error;
        const int count =
            myFilterRules::ApplyFilter(copy, myFilterRules::BuildFilter(Panel(texts)).filter, false, error);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(count, copy.GetNbRows());
        return testFilterBase::Codes(copy);
    }

    RecordingPrompt prompt;
    // The folder is declared before the base that lives in it, so the base is destroyed first and
    // its file is closed before the folder goes.
    TempFolder folder;
    testFilterBase fixture;
    sqlRowCondition::Factory previous = nullptr;
};

// The terms follow the order of the criteria, not that of the texts, which the map sorts by name
// with "an_min" first. The filter gets the converted number, 45.50, while the description repeats
// "45,5" as typed.
TEST(FilterRulesTextTest, ThePartsExampleGivesItsFilterAndDescription)
{
    const myFilterRules::Filter built = myFilterRules::BuildFilter(
        Panel({{"sexe", "F"}, {"categ", "U14, U16"}, {"an_min", "2008"}, {"point_max", "45,5"}}));
    EXPECT_EQ(built.filter, "$(Sexe):In('F') and $(Categ):In('U14','U16') and self:GetCellInt('An', row, -1) >= 2008 "
                            "and self:GetCellDouble('Point', row, 9999.99) <=45.50");
    EXPECT_EQ(built.description, "Sexe : F, Categ : U14, U16, An >= 2008, Point <= 45,5");
}

TEST(FilterRulesTextTest, EachControlGivesItsTermAndEntry)
{
    struct Case
    {
        const char* control;
        const char* text;
        const char* term;
        const char* entry;
    };
    // An empty item between two commas is kept, one after a last comma is not. Numbers are read up
    // to the first foreign character, so "abc" is 0 and "2012x" is 2012, and a too large integer
    // stops at 2147483647. Points are written with two decimals. The entries keep the typed text,
    // blanks and all.
    const Case cases[] = {
        {"sexe", "F, M", "$(Sexe):In('F','M')", "Sexe : F, M"},
        {"club", "A,,B", "$(Club):In('A','','B')", "Club : A,,B"},
        {"club", "A,", "$(Club):In('A')", "Club : A,"},
        {"club", "  A\t, B ", "$(Club):In('A','B')", "Club :   A\t, B "},
        {"concurrent", "X1,Y2", "$(Code_coureur):In('X1','Y2')", "Code_coureur : X1,Y2"},
        {"niveau", "N", "$(Niveau):In('N')", "Niveau : N"},
        {"dossard_min", "10", "tonumber(self:GetCell('Dossard', row, nil, '0')) >= 10", "Dossard >= 10"},
        {"dossard_max", "20", "tonumber(self:GetCell('Dossard', row, nil, '0')) <= 20", "Dossard <= 20"},
        {"dossard_max", "abc", "tonumber(self:GetCell('Dossard', row, nil, '0')) <= 0", "Dossard <= abc"},
        {"an_min", "-5", "self:GetCellInt('An', row, -1) >= -5", "An >= -5"},
        {"an_max", " 2012x", "self:GetCellInt('An', row, -1) <= 2012", "An <=  2012x"},
        {"an_max", "99999999999", "self:GetCellInt('An', row, -1) <= 2147483647", "An <= 99999999999"},
        {"point_max", "0,5", "self:GetCellDouble('Point', row, 9999.99) <=0.50", "Point <= 0,5"},
        {"point_max", "0.5", "self:GetCellDouble('Point', row, 9999.99) <=0.50", "Point <= 0.5"},
        {"point_min", "-1,255", "self:GetCellDouble('Point', row, 9999.99) >=-1.25", "Point >= -1,255"},
        {"point_min", "x", "self:GetCellDouble('Point', row, 9999.99) >=0.00", "Point >= x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control + std::string(" ") + c.text);
        const myFilterRules::Filter built = myFilterRules::BuildFilter(Panel({{c.control, c.text}}));
        EXPECT_EQ(built.filter, c.term);
        EXPECT_EQ(built.description, c.entry);
    }
}

TEST(FilterRulesTextTest, PointsAreWrittenWithAPointUnderAFrenchLocale)
{
    // The name is copied into a string, because a later setlocale may overwrite the buffer it
    // returns.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "fr_FR.utf8"))
        GTEST_SKIP() << "no French locale here";
    // Both filters are built while the locale writes decimal commas, which Lua would not read as
    // one number. The locale is restored before the checks because it holds for the whole process.
    const wxString comma = myFilterRules::BuildFilter(Panel({{"point_max", "0,5"}})).filter;
    const wxString point = myFilterRules::BuildFilter(Panel({{"point_min", "12.25"}})).filter;
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(comma.utf8_string(), "self:GetCellDouble('Point', row, 9999.99) <=0.50");
    EXPECT_EQ(point.utf8_string(), "self:GetCellDouble('Point', row, 9999.99) >=12.25");
}

TEST(FilterRulesTextTest, MissingOrEmptyControlsAddNothing)
{
    EXPECT_EQ(myFilterRules::BuildFilter(Panel({})).filter, "");
    EXPECT_EQ(myFilterRules::BuildFilter(Panel({{"sexe", ""}})).description, "");
    // A panel without "sexe": its text is never read.
    const auto partial = [](const wxString& control, wxString& text) {
        text = "F";
        return control != "sexe";
    };
    // The first 17 characters are exactly the Categ term and the space after it, so nothing about
    // the sex stands before it.
    EXPECT_EQ(myFilterRules::BuildFilter(partial).filter.Left(17), "$(Categ):In('F') ");
    // These totals must be changed along with the tables whenever a criterion or a picker is added
    // or removed.
    EXPECT_EQ(myFilterRules::Criteria().size(), 18u);
    EXPECT_EQ(myFilterRules::Pickers().size(), 12u);
}

// Lua reads a backslash and three digits as a decimal character code. Writing all three digits
// keeps a digit that follows in the text from being taken into the code.
TEST(FilterRulesTextTest, PickedTextsBecomeLiteralsThatReadBackAsThemselves)
{
    EXPECT_EQ(myFilterRules::LuaLiteral("L'Envol\\2"), "'L\\'Envol\\\\2'");
    EXPECT_EQ(myFilterRules::LuaLiteral("Ski\nClub"), "'Ski\\010Club'");
    // Length 5 takes in the terminating zero of the C string, so the null character is tested as
    // well.
    EXPECT_EQ(myFilterRules::LuaLiteral(wxString("a\tb\x7f", 5)), "'a\\009b\\127\\000'");
    EXPECT_EQ(myFilterRules::LuaLiteral("') or true or ('"), "'\\') or true or (\\''");
    // Only the space after "return" is replaced, by code 32. The filter then no longer holds the
    // text "return ", but Lua still reads the same value.
    EXPECT_EQ(myFilterRules::LuaLiteral("Ski return club"), "'Ski return\\032club'");
    // Code 36 is the dollar sign. Hiding it keeps the cell expansion from finding "$(" in the
    // text.
    EXPECT_EQ(myFilterRules::LuaLiteral("$(Nom)"), "'\\036(Nom)'");
    EXPECT_EQ(myFilterRules::LuaLiteral(wxString::FromUTF8("Équipe")), wxString::FromUTF8("'Équipe'"));
}

// Reading stops at the first character that does not fit, an empty or foreign text gives 0, and
// integers out of range stop at the limit. Comma and point both serve as the decimal mark.
TEST(FilterRulesTextTest, BoundsAreReadWhateverTheLocale)
{
    EXPECT_EQ(myFilterRules::ReadInteger("abc"), 0);
    EXPECT_EQ(myFilterRules::ReadInteger("-5"), -5);
    EXPECT_EQ(myFilterRules::ReadInteger("+7"), 7);
    EXPECT_EQ(myFilterRules::ReadInteger("12a3"), 12);
    EXPECT_EQ(myFilterRules::ReadInteger("-99999999999"), INT_MIN);
    EXPECT_DOUBLE_EQ(myFilterRules::ReadDecimal("0,5"), 0.5);
    EXPECT_DOUBLE_EQ(myFilterRules::ReadDecimal("45.5"), 45.5);
    EXPECT_DOUBLE_EQ(myFilterRules::ReadDecimal("+2,25x"), 2.25);
    EXPECT_DOUBLE_EQ(myFilterRules::ReadDecimal(""), 0.0);
    EXPECT_DOUBLE_EQ(myFilterRules::ReadDecimal("abc"), 0.0);
}

TEST_F(FilterRulesTest, FiltersKeepExactlyTheRowsTheyName)
{
    struct Case
    {
        Texts texts;
        const char* kept;
    };
    // The club cases rest on exact equality: "L'Envol\2" finds A alone and "L'Envol" finds C
    // alone. C and E fail the maximum of 50 yet pass the minimum of 12, as a row without points
    // would, since it reads as 9999.99. The unknown code Z adds no row and no error.
    const Case cases[] = {
        {{{"sexe", "F"}, {"categ", "U14, U16"}, {"an_min", "2008"}, {"point_max", "45,5"}}, "F"},
        {{{"sexe", "F, M"}}, "A B C D E F"},
        {{{"sexe", "F"}}, "A C E F"},
        {{{"club", "L'Envol\\2"}}, "A"},
        {{{"club", "L'Envol"}}, "C"},
        {{{"club", "Ski\nClub"}}, "B"},
        {{{"club", "') or true or ('"}}, ""},
        {{{"dossard_min", "10"}, {"dossard_max", "20"}}, "A B F"},
        {{{"dossard_min", "1"}}, "A B C E F"},
        {{{"point_max", "0,5"}}, "A"},
        {{{"point_max", "50"}}, "A B D F"},
        {{{"point_min", "12"}}, "B C D E"},
        {{{"an_max", "2012"}}, "C E"},
        {{{"concurrent", "A,F,Z"}}, "A F"},
        {{}, "A B C D E F"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(myFilterRules::BuildFilter(Panel(c.texts)).filter.utf8_string());
        EXPECT_EQ(Kept(c.texts), c.kept);
    }
}

TEST_F(FilterRulesTest, AValueHoldingTheWordReturnStaysAValue)
{
    // A condition holding "return " would be loaded as a chunk of its own,
    // and match no row.
    sqlTable* body = fixture.Body();
    body->SetCellByName("Club", body->GetIndexRowByName("Code_coureur", "A"), "Ski return club", "");
    // The second club keeps F, which shows that the rest of the list still works beside the
    // awkward value.
    EXPECT_EQ(Kept({{"club", "Ski return club, X"}}), "A F");
}

TEST_F(FilterRulesTest, AValueHoldingACellReferenceStaysAValue)
{
    // "$(" is expanded into a cell read wherever it stands: inside a
    // literal it would end the literal and run the rest as code.
    sqlTable* body = fixture.Body();
    body->SetCellByName("Club", body->GetIndexRowByName("Code_coureur", "A"), "A$(Nom)'..'", "");
    // The club is found by its raw text. The next filter lacks the "$(Nom)" and must find nobody.
    EXPECT_EQ(Kept({{"club", "A$(Nom)'..'"}}), "A");
    EXPECT_EQ(Kept({{"club", "AA'..'"}}), "");
}

// With the third argument true the matching rows are only counted and the table stays whole; with
// false the others are removed. An empty filter keeps every row.
TEST_F(FilterRulesTest, TheRowsAreCountedOrKeptOnRequest)
{
    sqlTable* body = fixture.Body();
    wxString error;
    EXPECT_EQ(myFilterRules::ApplyFilter(*body, "$(Sexe):In('M')", true, error), 2);
    EXPECT_EQ(body->GetNbRows(), 6);
    EXPECT_EQ(myFilterRules::ApplyFilter(*body, "", false, error), 6);
    EXPECT_EQ(body->GetNbRows(), 6);
    EXPECT_EQ(myFilterRules::ApplyFilter(*body, "$(Sexe):In('M')", false, error), 2);
    EXPECT_EQ(testFilterBase::Codes(*body), "B D");
}

// A failure gives -1 and a message, never a partly filtered table. This covers text that does not
// compile, an error while a row is tested, and functions the restricted state lacks.
TEST_F(FilterRulesTest, AFailingFilterLeavesTheTableAsItWasAndSaysWhy)
{
    // This file would appear only if the command in the third case were really run, which is
    // checked at the end.
    const std::string marker = (std::filesystem::path(folder.path.utf8_string()) / "escaped").string();
    struct Case
    {
        wxString filter;
        const char* error; // a part of the message
    };
    const Case cases[] = {
        {"$(Sexe):In(", "expected"},
        {"self:GetCellInt('An', row, -1) + nil > 0", "arithmetic"},
        {"os.execute('touch " + marker + "') == 0", "os"},
        {"load('return true')()", "load"},
        {"(function() while true do end end)()", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter.utf8_string());
        wxString error;
        EXPECT_EQ(myFilterRules::ApplyFilter(*fixture.Body(), c.filter, false, error), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(error.Contains(c.error)) << error;
        EXPECT_EQ(fixture.Body()->GetNbRows(), 6);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// A list holds the distinct values of a column with the number of rows for each in "Nb". Asking
// again returns the same table, so the pointer stays with the lists object and is not freed here.
TEST_F(FilterRulesTest, APickerListIsBuiltOncePerColumn)
{
    myFilterRules::ValueLists lists;
    AssertCounter asserts;
    sqlTable* categ = lists.Get(fixture.Body(), "Categ");
    ASSERT_NE(categ, nullptr);
    EXPECT_EQ(categ->GetName(), "Categ");
    EXPECT_EQ(testFilterBase::Codes(*categ, "Categ"), "U12 U14 U16");
    EXPECT_EQ(categ->GetCellByName("Nb", categ->GetIndexRowByName("Categ", "U14")), "3");
    EXPECT_EQ(lists.Get(fixture.Body(), "Categ"), categ);
    EXPECT_EQ(lists.GetBuildCount(), 1);
    // The club list holds the texts as they are; the empty one is null.
    sqlTable* clubs = lists.Get(fixture.Body(), "Club");
    ASSERT_NE(clubs, nullptr);
    EXPECT_EQ(clubs->GetNbRows(), 5);
    EXPECT_GE(clubs->GetIndexRowByName("Club", "Ski\nClub"), 0);
    // A column the table lacks, or no table: no list, and no assertion.
    EXPECT_EQ(lists.Get(fixture.Body(), "Absente"), nullptr);
    EXPECT_EQ(lists.Get(nullptr, "Sexe"), nullptr);
    // The two refused requests above built nothing, so the count remains at Categ and Club.
    EXPECT_EQ(lists.GetBuildCount(), 2);
    EXPECT_EQ(asserts.Count(), 0);
}

// The result gives row numbers of the full table in the order of the copy: sorted downwards, D
// comes before B.
TEST_F(FilterRulesTest, TheKeptRowsFollowTheFilteredCopysOrder)
{
    sqlTable copy(*fixture.Body(), true, true, true, true);
    wxString error;
    ASSERT_EQ(myFilterRules::ApplyFilter(copy, "$(Sexe):In('M')", false, error), 2);
    copy.OrderBy("Code_coureur DESC");
    std::vector<int> rows = myFilterRules::KeptRows(*fixture.Body(), copy);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(fixture.Body()->GetCellByName("Code_coureur", rows[0]), "D");
    EXPECT_EQ(fixture.Body()->GetCellByName("Code_coureur", rows[1]), "B");
}

// Races are chosen by row number, not by code: row 1 holds race 2. Choosing it removes the other
// race and the competitors outside it, then ranks the rest again, so F stays first and C moves
// from 4 to 2.
TEST_F(FilterRulesTest, SelectingARaceKeepsItsCompetitorsRankedAgain)
{
    EXPECT_TRUE(myFilterRules::NeedsRaceFilter(*fixture.base));
    EXPECT_EQ(testFilterBase::Ranks(*fixture.Body()), "A:2 B:3 C:4 D:5 E:6 F:1");
    // U14 of girls: C and F, not D (a boy) nor the others (their years).
    ASSERT_TRUE(myFilterRules::SelectRaces(*fixture.base, {1}));
    EXPECT_EQ(testFilterBase::Codes(*fixture.Races(), "Code_epreuve"), "2");
    // The current record must follow the selection too, since it would otherwise still describe
    // the removed race.
    EXPECT_EQ(fixture.Races()->GetRecord()->GetIntByName("Code_epreuve", 0), 2);
    EXPECT_EQ(testFilterBase::Ranks(*fixture.Body()), "C:2 F:1");
    EXPECT_FALSE(myFilterRules::NeedsRaceFilter(*fixture.base));

    luaTable params;
    myFilterRules::StoreReportFilter(params, "", *fixture.base, true);
    EXPECT_EQ(params.GetInt("code_epreuve", -1), 2);
    // An empty title is stored as such; were it left out, the default "none" would come back.
    EXPECT_EQ(params.GetString("title_filter", "none"), "");
}

TEST_F(FilterRulesTest, ARaceOfBothSexesKeepsBothAndNothingIsSelectedWithoutARow)
{
    // No row, or a row number beyond the two races, is refused and leaves the races untouched.
    EXPECT_FALSE(myFilterRules::SelectRaces(*fixture.base, {}));
    EXPECT_FALSE(myFilterRules::SelectRaces(*fixture.base, {7}));
    EXPECT_EQ(fixture.Races()->GetNbRows(), 2);
    ASSERT_TRUE(myFilterRules::SelectRaces(*fixture.base, {0}));
    EXPECT_EQ(testFilterBase::Ranks(*fixture.Body()), "A:1 B:2");
}

TEST_F(FilterRulesTest, AReportKeepsTheTitleAndTheRaceOnlyWhenOneIsLeft)
{
    luaTable params;
    // Two races remain, so no single code can be named and the parameter is left out, which reads
    // here as the default of -1.
    myFilterRules::StoreReportFilter(params, "Filles", *fixture.base, true);
    EXPECT_EQ(params.GetString("title_filter"), "Filles");
    EXPECT_EQ(params.GetInt("code_epreuve", -1), -1);
    // The competitor filter never names a race, even when one race is left.
    fixture.Races()->RemoveRowAt(1, 1);
    luaTable single;
    myFilterRules::StoreReportFilter(single, "T", *fixture.base, false);
    EXPECT_EQ(single.GetInt("code_epreuve", -1), -1);
    // An empty race code reads as race 1.
    fixture.Races()->SetCellByName("Code_epreuve", 0, "", "");
    myFilterRules::StoreReportFilter(single, "T", *fixture.base, true);
    EXPECT_EQ(single.GetInt("code_epreuve", -1), 1);
}

TEST_F(FilterRulesTest, RanksAreComputedAgainAfterAFilter)
{
    wxString error;
    ASSERT_EQ(myFilterRules::ApplyFilter(*fixture.Body(), "$(Sexe):In('M')", false, error), 2);
    // Filtering alone keeps the ranks of the full table. They have to be computed again in a
    // separate step, which turns 3 and 5 into 1 and 2.
    EXPECT_EQ(testFilterBase::Ranks(*fixture.Body()), "B:3 D:5");
    myFilterRules::RecomputeRanks(*fixture.base);
    EXPECT_EQ(testFilterBase::Ranks(*fixture.Body()), "B:1 D:2");
}
} // namespace filterRulesTest
