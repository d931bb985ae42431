// The courses dashboard's and pupils pane's rules without window: the day
// and course marks under clicks in cells and on labels, the timetables a
// selection sends, the week's labels, the banner, the club-site keys, the
// points request and the answer applied, and the record page's address.
#include <memory>
#include <vector>

#include "myBaseQRX.h"
#include "myCoursQRXRules.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
using namespace myCoursQRX;

// Each test gets a fresh fixture, so clicks never carry over from one test to the next. The two
// rows are added with no cell set, and such a row counts as taken on every day.
class CoursRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
            courses->AddRow();
    }
    // Draws a row as one character a day, Jour1 first and the Tot. mark last, so "XX-XXXX-" reads
    // as day 3 left and Tot. off with it.
    wxString Marks(int row) const
    {
        wxString text;
        for (int day = 1; day <= kTotal; ++day)
            text += IsTaken(*courses, row, day) ? "X" : "-";
        return text;
    }
    std::unique_ptr<sqlTable> courses{myBaseQRX::NewTableCoursGrid(false)};
};

// Zero means "not a day column". The match is exact and case-sensitive: a day name with a suffix,
// such as the selection column, must not pass for the day itself.
TEST_F(CoursRulesTest, ColumnNames)
{
    EXPECT_EQ(DayOfColumn("Jour1"), 1);
    EXPECT_EQ(DayOfColumn("Jour7"), 7);
    EXPECT_EQ(DayOfColumn("Total"), kTotal);
    for (const char* other : {"Jour0", "Jour8", "Jour1_selection", "Heure", "", "jour1"})
        EXPECT_EQ(DayOfColumn(other), 0) << other;
}

TEST_F(CoursRulesTest, CellClicksTakeAndLeaveDaysAndCourses)
{
    EXPECT_EQ(Marks(0), "XXXXXXXX") << "a loaded row is taken everywhere";
    EXPECT_TRUE(IsColumnTaken(*courses, 3));
    ASSERT_TRUE(ClickCell(*courses, 0, 3));
    // One click changes two marks: leaving day 3 also clears the last one, because Tot. is taken
    // only while all seven days are.
    EXPECT_EQ(Marks(0), "XX-XXXX-");
    // Row 1 still has day 3, so a column counts as taken only when every row takes it.
    EXPECT_FALSE(IsColumnTaken(*courses, 3));
    EXPECT_FALSE(IsColumnTaken(*courses, kTotal));
    ASSERT_TRUE(ClickCell(*courses, 0, 3));
    EXPECT_EQ(Marks(0), "XXXXXXXX") << "a second click restores";
    EXPECT_TRUE(IsColumnTaken(*courses, kTotal));

    // Tot.: all taken -> none; again -> all; partly taken -> all.
    ClickCell(*courses, 1, kTotal);
    EXPECT_EQ(Marks(1), "--------");
    ClickCell(*courses, 1, kTotal);
    EXPECT_EQ(Marks(1), "XXXXXXXX");
    // Leaves the row at "XXXX-XX-". Tot. is then off, so the next click on it takes all the days
    // instead of clearing them.
    ClickCell(*courses, 1, 5);
    ClickCell(*courses, 1, kTotal);
    EXPECT_EQ(Marks(1), "XXXXXXXX");
    // A refused click returns false and must leave the marks as they were, which the last check of
    // this test confirms for row 1.
    EXPECT_FALSE(ClickCell(*courses, 1, 0)) << "a column before the days";
    EXPECT_FALSE(ClickCell(*courses, 2, 1)) << "no such row";
    EXPECT_EQ(Marks(1), "XXXXXXXX");
}

TEST_F(CoursRulesTest, LabelClicksInvertAColumn)
{
    ASSERT_TRUE(ClickLabel(*courses, 2));
    EXPECT_EQ(Marks(0), "X-XXXXX-");
    EXPECT_EQ(Marks(1), "X-XXXXX-");
    ClickCell(*courses, 0, 2); // one row taken again: not all taken
    // Row 0 has day 2 and row 1 does not. The label acts on the column as a whole: since it is not
    // fully taken, both rows become taken, where inverting row by row would have cleared row 0.
    ClickLabel(*courses, 2);
    EXPECT_EQ(Marks(0), "XXXXXXXX");
    EXPECT_EQ(Marks(1), "XXXXXXXX");
    ClickLabel(*courses, kTotal);
    EXPECT_EQ(Marks(0), "--------");
    ClickLabel(*courses, kTotal);
    EXPECT_EQ(Marks(1), "XXXXXXXX");
    EXPECT_FALSE(ClickLabel(*courses, 0));
    EXPECT_FALSE(ClickLabel(*courses, 9));

    // No row: every label shows taken; a click sets nothing.
    courses->RemoveAllRows();
    EXPECT_TRUE(IsColumnTaken(*courses, 1));
    EXPECT_TRUE(IsColumnTaken(*courses, kTotal));
    // The result tells whether the column number is valid, not whether a row changed.
    EXPECT_TRUE(ClickLabel(*courses, 1));
}

TEST_F(CoursRulesTest, SelectionSendsEveryTimetableOfTheTakenDays)
{
    // Row 0: days 1 and 3 taken (day 1 with two timetables); row 1: day 2.
    courses->SetCellByName("Jour1_horaire", 0, "301");
    // The plural column holds the full list and already includes 301, which must be sent once
    // only. Day 3 of this row has just the single column filled, and its 303 is still sent.
    courses->SetCellByName("Jour1_horaires", 0, "301,305");
    courses->SetCellByName("Jour2_horaire", 0, "302");
    courses->SetCellByName("Jour3_horaire", 0, "303");
    courses->SetCellByName("Jour2_horaire", 1, "402");
    courses->SetCellByName("Jour2_horaires", 1, "402");
    courses->SetCellByName("Jour4_horaire", 1, "404");
    // Leaves days that do have timetables, 302 here and 404 in row 1, so that neither may appear
    // in the results.
    for (int day : {2, 4, 5, 6, 7})
        ClickCell(*courses, 0, day);
    for (int day : {1, 3, 4, 5, 6, 7})
        ClickCell(*courses, 1, day);
    // Order follows the rows as given, then the days within each row; the next check swaps the
    // rows and the blocks swap with them.
    EXPECT_EQ(SelectedSlots(*courses, {0, 1}), (std::vector<int32_t>{301, 305, 303, 402}));
    EXPECT_EQ(SelectedSlots(*courses, {1, 0}), (std::vector<int32_t>{402, 301, 305, 303}));
    // A taken day without timetable sends nothing, never 0.
    ClickCell(*courses, 1, 5);
    EXPECT_EQ(SelectedSlots(*courses, {1}), (std::vector<int32_t>{402}));
    // A row number beyond the table is skipped and yields an empty list.
    EXPECT_TRUE(SelectedSlots(*courses, {7}).empty());
}

// Jour1 is whatever date the week starts from, not always a Monday, so the labels rotate with it.
// The end date is inclusive: 3 January plus six days gives 9 January.
TEST_F(CoursRulesTest, AWeekFromAWednesday)
{
    const sqlDate wednesday(2024, 1, 3);
    EXPECT_EQ(WeekText(wednesday), "Du Mercredi 03/01/2024 Au Mardi 09/01/2024");
    SetDayLabels(*courses, wednesday);
    const char* names[] = {"Mer", "Jeu", "Ven", "Sam", "Dim", "Lun", "Mar"};
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(courses->GetColumnLabelByName(wxString::Format("Jour%d", day)), names[day - 1]);
    EXPECT_EQ(courses->GetColumnLabelByName("Total"), "Tot.");
}

TEST(PupilsRules, BannerAndKeys)
{
    EXPECT_EQ(BannerText(0), wxString::FromUTF8("Aucun Elève"));
    EXPECT_EQ(BannerText(1), wxString::FromUTF8("1 Elève"));
    EXPECT_EQ(BannerText(2), "2 Eleves");
    EXPECT_EQ(BannerText(15), "15 Eleves");

    // A key is name, first name, sex and year joined by bars. Letters are upper-cased and lose
    // their accents, while spaces, apostrophes and hyphens disappear. The name is split only when
    // there is exactly one comma: without one the first name stays empty but keeps its bar, and
    // with two all the parts run together in the name field.
    const struct
    {
        const char* identite;
        const char* key;
    } cases[] = {
        {"DUPONT,Léa", "DUPONT|LEA|F|2012"},
        {" Dupont , léa ", "DUPONT|LEA|F|2012"},
        {"DUPONT", "DUPONT||F|2012"},
        {"DUPONT,Léa,Marie", "DUPONTLEAMARIE||F|2012"},
        {"O'Neil-Smith,Jean Paul", "ONEILSMITH|JEANPAUL|F|2012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClubKey(wxString::FromUTF8(c.identite), "F", "2012"), c.key) << c.identite;
}

class PupilsPointsTest : public ::testing::Test
{
protected:
    // A negative point, the default, leaves the Point cell unset, which differs from a pupil with
    // 0 points.
    int Pupil(const char* identite, const char* sexe, const char* an, double point = -1)
    {
        const int r = pupils->AddRow();
        pupils->SetCellByName("Identite", r, wxString::FromUTF8(identite));
        pupils->SetCellByName("Sexe", r, sexe);
        pupils->SetCellByName("An", r, an);
        if (point >= 0)
            pupils->SetCellDoubleByName("Point", r, point);
        return r;
    }
    // Sex and year are fixed, so the members in a test differ by key, names and points alone.
    void Member(const char* key, const char* nom, const char* prenom, const char* point)
    {
        const int r = answer.AddRow();
        answer.SetCellByName("Key_Open", r, key);
        answer.SetCellByName("Nom", r, nom);
        answer.SetCellByName("Prenom", r, wxString::FromUTF8(prenom));
        answer.SetCellByName("Sexe", r, "F");
        answer.SetCellIntByName("An", r, 2012);
        answer.SetCellByName("Point", r, point);
    }
    // The columns must exist before Member fills a row.
    void SetUp() override
    {
        for (const char* name : {"Key_Open", "Nom", "Prenom", "Sexe"})
            answer.AddColumnChar(name);
        answer.AddColumnLong("An");
        answer.AddColumnDouble("Point");
    }
    std::unique_ptr<sqlTable> pupils{myBaseQRX::NewTableElevesGrid()};
    sqlTable answer{"BrisalpWebClubQRX"};
};

TEST_F(PupilsPointsTest, RequestBody)
{
    const auto body = [&] { return sqlCURL::FormEncode(PointsForm(*pupils)); };
    // An empty grid still sends the field, with an empty value.
    EXPECT_EQ(body(), "key_open=");
    Pupil("DUPONT,Léa", "F", "2012");
    Pupil("A+B#C%D", "M", "2011");
    // The keys travel as one form value: "+", "#" and "%" kept by the
    // simplified names are encoded, and so is each separator.
    ASSERT_EQ(PointsForm(*pupils).size(), 1u);
    // The second name has no comma, hence the two bars in a row before its sex.
    EXPECT_EQ(PointsForm(*pupils)[0].second, "DUPONT|LEA|F|2012,A+B#C%D||M|2011");
    EXPECT_EQ(body(), "key_open=DUPONT%7CLEA%7CF%7C2012%2CA%2BB%23C%25D%7C%7CM%7C2011");
}

TEST_F(PupilsPointsTest, AnswerFillsTheMatchingRowsOnce)
{
    // This row and the next give the same key, DUPONT|LEA|F|2012, despite the different letter
    // case, so they compete for the same member.
    Pupil("Dupont,Lea", "F", "2012", 12.5);
    Pupil("DUPONT,LEA", "F", "2012", 3);
    Pupil("MARTIN,Zoe", "F", "2012");
    Member("dupont|LEA|F|2012", "X", "Y", "1"); // letter case differs: no match
    Member("DUPONT|LEA|F|2012", "DUPONT", "Léa", "44.5");
    Member("DUPONT|LEA|F|2012", "DUPONT", "Lea", "99");
    // Counts the pupils filled. Three members and two pupils share nearly the same key, yet only
    // one pair is made.
    EXPECT_EQ(ApplyPoints(*pupils, answer), 1);
    // The name is rewritten from the member's Nom and Prenom, joined by a comma, so the accent
    // comes from the answer.
    EXPECT_EQ(pupils->GetCellByName("Identite", 0), wxString::FromUTF8("DUPONT,Léa"));
    EXPECT_EQ(pupils->GetCellDoubleByName("Point_net", 0), 44.5) << "the first member of the key";
    EXPECT_EQ(pupils->GetCellDoubleByName("Point", 0), 12.5) << "the local points never change";
    EXPECT_EQ(pupils->GetCellByName("An", 0), "2012");
    EXPECT_EQ(pupils->GetCellByName("Identite", 1), "DUPONT,LEA") << "a member serves one pupil";
    // An unmatched pupil keeps a null here, so it cannot be confused with a member who has 0
    // points.
    EXPECT_TRUE(pupils->IsCellNullByName("Point_net", 1));
    EXPECT_EQ(pupils->GetCellByName("Identite", 2), "MARTIN,Zoe");
    // An empty grid changes nothing.
    pupils->RemoveAllRows();
    EXPECT_EQ(ApplyPoints(*pupils, answer), 0);
}

TEST(PupilsRules, RenumberedMembersAreNamedInTheQuestion)
{
    sqlTable answer("BrisalpWebClubQRX");
    answer.AddColumnChar("Code_coureur");
    answer.AddColumnChar("Code");
    // Each pair is the old code, then the new one. Equal pairs are not changes, and QRX77 is left
    // out although its two codes differ.
    const char* rows[][2] = {
        {"KVB00452", "L000000452"}, {"L000000012", "L000000012"}, {"L12", "L000000012"}, {"QRX77", "77"}, {"M5", "M5"}};
    for (const auto& row : rows)
    {
        const int r = answer.AddRow();
        answer.SetCellByName("Code_coureur", r, row[0]);
        answer.SetCellByName("Code", r, row[1]);
    }
    const auto changes = RenumberedMembers(answer);
    ASSERT_EQ(changes.size(), 2u);
    // The old code KVB00452 is reported with L in place of its KVB prefix; L12 is reported as it
    // stands.
    EXPECT_EQ(changes[0].first, "L00452");
    EXPECT_EQ(changes[0].second, "L000000452");
    EXPECT_EQ(changes[1].first, "L12");
    EXPECT_EQ(RenumberQuestion(changes),
              wxString::FromUTF8("Renumérotation des adhérents dans la base Q.R.X. :\nL00452 → L000000452\nL12 → "
                                 "L000000012\nConfirmation ?"));
}

TEST(PupilsRules, RecordPageOverHttpsOnly)
{
    EXPECT_EQ(PalmaresAddress("https://club.example", "DUPONT|LEA|F|2012"),
              "https://club.example/resultat/palmares.php?key_open=DUPONT%7CLEA%7CF%7C2012");
    // The key is encoded as a single value, so "&" and "=" inside it cannot start another
    // parameter.
    EXPECT_EQ(PalmaresAddress("https://club.example", "A&B=C"),
              "https://club.example/resultat/palmares.php?key_open=A%26B%3DC");
    EXPECT_EQ(PalmaresAddress("http://club.example", "X"), "");
    EXPECT_EQ(PalmaresAddress("", "X"), "");
    EXPECT_EQ(PalmaresAddress("javascript:alert(1)//https://", "X"), "");
}
} // namespace
