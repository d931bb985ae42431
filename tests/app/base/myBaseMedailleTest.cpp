// Medals of the ski-school tests: the percentage rule with its style factors
// and category restrictions, the jumping, climbing and speed rules, and the
// medal step of the ranks of a ski-school race with its forerunners' base
// time.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseRankingTestSupport.h"
#include "myBaseTestSupport.h"
#include "sqlRankingStatus.h"

using namespace rankingTest;

namespace
{
using MedalRow = std::tuple<double, const char*, const char*>;

// A medal table in the order given: Borne_sup, Libelle, Info.
std::unique_ptr<sqlTable> Medals(std::initializer_list<MedalRow> rows)
{
    auto t = std::make_unique<sqlTable>("Medaille");
    t->AddColumnChar("Code_discipline");
    t->AddColumnDouble("Borne_sup");
    t->AddColumnChar("Libelle");
    t->AddColumnChar("Info");
    for (const auto& [bound, label, info] : rows)
    {
        const int r = t->AddRow();
        t->SetCellDouble(1, r, bound);
        t->SetCell(2, r, label);
        t->SetCell(3, r, info);
    }
    return t;
}

// Pts1, PtsClt1 and Medaille1 of a row: "9/7/Or", "-" for null.
std::string Medal(const sqlTable& t, int row)
{
    wxString out;
    for (const char* column : {"Pts1", "PtsClt1"})
        out += (t.IsCellNullByName(column, row) ? wxString("-")
                                                : wxString::Format("%g", t.GetCellDoubleByName(column, row, 0))) +
               "/";
    return (out + (t.IsCellNullByName("Medaille1", row) ? wxString("-") : t.GetCellByName("Medaille1", row)))
        .ToStdString();
}

// The one-row table of a competitor of category and sex with run time 1.
std::unique_ptr<sqlTable> Competitor(int time, const char* categ = "U12", const char* sexe = "F")
{
    auto t = MakeTable(1, 0);
    Set(*t, AddRow(*t, "A", categ, sexe), "Tps1", time);
    return t;
}

// The calls the recording source of forerunners' base times answered.
struct BaseTimeCall
{
    int run;
    bool percent, write;
};
std::vector<BaseTimeCall> g_calls;
int32_t RecordingBaseTime(myBase&, int run, bool percent, bool write)
{
    g_calls.push_back({run, percent, write});
    return 50000;
}

class MedalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sqlRankingStatus::Load();
        g_calls.clear();
    }

    // A base without database: the rules need none.
    myBase base{nullptr};
    myBase::TempsBaseOuvreurHook::Scope m_source{RecordingBaseTime};
};
} // namespace

// ---------------------------------------------------------------- the percentage rule

TEST_F(MedalTest, PercentagesBehindTheBaseAreWholeIntegerPerCents)
{
    const int dnf = sqlChrono::GetDnf();
    const auto medals = Medals({{10, "Or", ""}, {20, "Argent", ""}, {30, "Bronze", ""}});
    struct Case
    {
        int time;
        const char* discipline;
        int base;
        const char* expected;
    };
    const Case cases[] = {
        {54990, "GS", 50000, "9/9/Or"},
        {55000, "GS", 50000, "10/10/Or"},
        {55010, "GS", 50000, "10/10/Or"},
        {55500, "GS", 50000, "11/11/Argent"},
        {56500, "GS", 50000, "13/13/Argent"},
        // Exactly 14 % behind is 14, and 2 % ahead is -2.
        {57000, "GS", 50000, "14/14/Argent"},
        {49000, "GS", 50000, "-2/-2/Or"},
        {53500, "GS", 50000, "7/7/Or"},
        {66000, "GS", 50000, "32/32/-"},
        // Style factors on the percentage, the medal from the percentage.
        {54990, "C", 50000, "9/7/Or"},
        {54990, "FUS", 50000, "9/10/Or"},
        {60000, "FUS", 50000, "20/23/Argent"},
        {49000, "C", 50000, "-2/-2/Or"},
        // No time or no base time: nothing.
        {dnf, "GS", 50000, "-/-/-"},
        {1, "GS", 50000, "-/-/-"},
        {54990, "GS", -1, "-/-/-"},
        {54990, "GS", 1, "-/-/-"},
    };
    for (const Case& c : cases)
    {
        auto t = Competitor(c.time);
        const myBase::MedailleColumns columns = myBase::GetMedailleColumns(t.get(), 1, medals.get());
        t->SetCellByName("Medaille1", 0, "old");
        myBase::CalculMedaillePourcentage(t.get(), 0, columns, c.base, medals.get(), c.discipline);
        EXPECT_EQ(Medal(*t, 0), c.expected) << c.time << " " << c.discipline << " " << c.base;
    }
}

TEST_F(MedalTest, MedalsRestrictedToACategoryOrToACategoryAndASex)
{
    const auto medals = Medals({{10, "Fille U12", "U12,F"},
                                {15, "U12", "U12"},
                                {18, "U14 tous", "U14,T"},
                                {20, "Tous", ""},
                                {25, "Virgule", ",F"}});
    struct Case
    {
        int time;
        const char* categ;
        const char* sexe;
        const char* medal;
    };
    const Case cases[] = {
        {54990, "U12", "F", "Fille U12"},
        {54990, "U12", "M", "U12"},
        {54990, "U14", "F", "U14 tous"},
        {54990, "U14", "M", "U14 tous"},
        {54990, "U16", "F", "Tous"},
        // Above 20 %: only the row whose Info starts with a comma, which
        // names the category ",F" and fits nobody.
        {60500, "U12", "F", "-"},
    };
    for (const Case& c : cases)
    {
        auto t = Competitor(c.time, c.categ, c.sexe);
        base.CalculMedailleRow(t.get(), 0, 1, 50000, medals.get(), "GS");
        const std::string medal = Medal(*t, 0);
        EXPECT_EQ(medal.substr(medal.rfind('/') + 1), c.medal) << c.categ << " " << c.sexe << " " << c.time;
    }
}

// ---------------------------------------------------------------- jump, climb, speed

TEST_F(MedalTest, JumpClimbAndSpeedRules)
{
    // Jump: the whole per cent below the base value; PtsClt stays.
    const auto jump = Medals({{5, "A", ""}, {10, "B", ""}, {20, "C", ""}});
    const std::tuple<int, int, const char*> jumps[] = {
        {36, 40, "10/77/B"}, {44, 40, "-10/77/A"}, {30, 40, "25/77/-"}, {36, 0, "-/77/-"}};
    for (const auto& [result, value, expected] : jumps)
    {
        auto t = Competitor(result);
        t->SetCellDoubleByName("PtsClt1", 0, 77);
        base.CalculMedailleRow(t.get(), 0, 1, value, jump.get(), "SAUT");
        EXPECT_EQ(Medal(*t, 0), expected) << result << "/" << value;
    }

    // Climb: 500 m in 20 min 30.9 s is 1230 s, 1463 m/h; the medal of the
    // largest bound reached, the table left in its order.
    const auto climb = Medals({{1000, "Bronze", "500"}, {1400, "Argent", "500"}, {1500, "Or", "500"}});
    const std::tuple<int, const char*> climbs[] = {
        {1230900, "1463/1463/Argent"}, {1000000, "1800/1800/Or"}, {2000000, "900/900/-"}, {999, "-/-/-"}};
    for (const auto& [time, expected] : climbs)
    {
        auto t = Competitor(time);
        base.CalculMedailleRow(t.get(), 0, 1, -1, climb.get(), "TRACE");
        EXPECT_EQ(Medal(*t, 0), expected) << time;
    }
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(climb->GetCellDouble(1, m, 0), (std::vector<double>{1000, 1400, 1500})[static_cast<size_t>(m)]);
    // A later rule reads the bounds in ascending order still.
    auto after = Competitor(36);
    base.CalculMedailleRow(after.get(), 0, 1, 40, climb.get(), "SAUT");
    EXPECT_EQ(Medal(*after, 0), "10/-/Bronze");
    const auto noClimb = Medals({{1000, "Bronze", "0"}});
    auto t = Competitor(1230900);
    base.CalculMedailleRow(t.get(), 0, 1, -1, noClimb.get(), "TRACE");
    EXPECT_EQ(Medal(*t, 0), "-/-/-");

    // Speed: metres x 3600 / milliseconds, in km/h with three decimals.
    auto* races = new sqlTable("Epreuve");
    races->AddColumnLong("Montee_maxi");
    base.AddTable(races);
    const std::tuple<int, int, const char*, const char*> speeds[] = {{100, 3600, "VITESSE", "-/-/100.000"},
                                                                     {433, 30000, "R", "-/-/51.960"},
                                                                     {0, 30000, "R", "-/-/-"},
                                                                     {433, sqlChrono::GetDnf(), "R", "-/-/-"}};
    for (const auto& [distance, time, discipline, expected] : speeds)
    {
        races->RemoveAllRows();
        races->SetCellInt(0, races->AddRow(), distance);
        auto row = Competitor(time);
        EXPECT_EQ(base.CalculMedailles(row.get(), 1, -1, nullptr, discipline), 1);
        EXPECT_EQ(Medal(*row, 0), expected) << distance << "/" << time;
    }
}

// ---------------------------------------------------------------- the medal step of the ranks

TEST_F(MedalTest, ASkiSchoolRaceGetsItsMedalsAfterTheDifferences)
{
    myBase::SetDataFolder(Resources());
    MessageLines sink;
    TempFolder folder;
    auto db = std::make_unique<CompetitionDatabase>("sqlite", folder.path, &sink);
    ASSERT_NE(db->engine, nullptr);
    ASSERT_TRUE(db->Run({
        "Insert Into Evenement (Code, Code_activite) Values (1, 'ALP'), (2, 'ALP')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_discipline, Distance) "
        "Values (1, 1, 'ALP', 'QRX', 'GS', ''), (2, 1, 'ALP', 'KVB', 'GS', 'EURO')",
        "Insert Into Medaille (Code_discipline, Borne_sup, Libelle) Values ('GS', 10, 'Or[U12,F]'), "
        "('GS', 20, 'Argent'), ('GS', 30, 'Bronze')",
    }));
    {
        myBase qrx(db->engine);
        qrx.LoadEpreuve(1, 0);
        qrx.LoadMedaille("GS", "2022");
        const auto ranking = [] {
            auto t = MakeTable(2, 0);
            const std::tuple<const char*, const char*, int> rows[] = {
                {"A", "F", 54990}, {"B", "M", 54990}, {"C", "F", 57000}, {"D", "F", sqlChrono::GetDnf()}};
            for (const auto& [code, sexe, time] : rows)
            {
                const int r = AddRow(*t, code, "U12", sexe);
                Set(*t, r, "Tps1", time);
                Set(*t, r, "Tps2", time + 1000);
            }
            return t;
        };
        auto t = ranking();
        qrx.CalculClassement(t.get(), 2);
        EXPECT_EQ(ByCode(*t, "Clt1"), "A:1 B:1 C:3 D:-");
        EXPECT_EQ(ByCode(*t, "Diff1"), "A:0 B:0 C:2010 D:-");
        const auto medal = [&](const char* code, const char* column) {
            const int r = RowOf(*t, code);
            return t->IsCellNullByName(column, r) ? std::string("-") : t->GetCellByName(column, r).ToStdString();
        };
        EXPECT_EQ(medal("A", "Medaille1"), "Or");
        EXPECT_EQ(medal("B", "Medaille1"), "Argent");
        EXPECT_EQ(medal("C", "Medaille1"), "Argent");
        EXPECT_EQ(medal("D", "Medaille1"), "-");
        EXPECT_EQ(medal("A", "Medaille2"), "Argent");
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[0].run, 1);
        EXPECT_EQ(g_calls[1].run, 2);
        EXPECT_TRUE(g_calls[0].percent);
        EXPECT_TRUE(g_calls[0].write);

        // A copy that does not write asks for base times in memory only.
        myBase copy(qrx);
        copy.SetNoWrite(true);
        g_calls.clear();
        auto other = ranking();
        copy.CalculClassement(other.get(), 1);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_FALSE(g_calls[0].write);

        // Another entity: no medals; "EURO" races take handicap factors.
        qrx.LoadEpreuve(2, 0);
        g_calls.clear();
        other = ranking();
        qrx.CalculClassement(other.get(), 1);
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ(ByCode(*other, "Clt1"), "A:1 B:1 C:3 D:-");
        EXPECT_TRUE(other->IsCellNullByName("Medaille1", 0));
        EXPECT_EQ(qrx.GetTempsBaseOuvreur(1), 50000);
        EXPECT_FALSE(g_calls.back().percent);

        // Without a source: the forerunners of the loaded event in the race's
        // handicap mode (percent: 52.00 s at 4 % is 50.00 s), the changed
        // base stored; a base that does not write keeps it in memory.
        myBase::TempsBaseOuvreurHook::Scope calculated(nullptr);
        ASSERT_TRUE(db->Run({"Insert Into Epreuve_Alpine_Manche_Ouvreur (Code_evenement, Code_epreuve, Code_manche, "
                             "Code, Handicap, Tps) Values (1, 1, 1, 1, 4, 52000), (1, 1, 1, 2, 0, 51000), "
                             "(1, 1, 2, 3, 0, 60000)"}));
        qrx.LoadEpreuve(1, 0);
        EXPECT_EQ(qrx.GetTempsBaseOuvreur(1), 50000);
        const auto storedBase = [&](int code) {
            return db->engine->SelectInt(
                wxString::Format("Select Base From Epreuve_Alpine_Manche_Ouvreur Where Code = %d", code), -7);
        };
        EXPECT_EQ(storedBase(1), 50000);
        myBase reader(qrx);
        reader.SetNoWrite(true);
        EXPECT_EQ(reader.GetTempsBaseOuvreur(2), 60000);
        EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Alpine_Manche_Ouvreur Where Code = 3 And "
                                        "Base Is Not Null",
                                        -1),
                  0);
        t = ranking();
        qrx.CalculClassement(t.get(), 1);
        EXPECT_EQ(medal("A", "Medaille1"), "Or");
        EXPECT_EQ(medal("C", "Medaille1"), "Argent");
        EXPECT_EQ(qrx.GetTempsBaseOuvreur(3), -1);
    }
    EXPECT_TRUE(sink.lines.empty());
    myBase::SetDataFolder(wxString());
}
