// The race penalty of alpine and nordic races: the sums of the best entry
// points and race points, their caps and ties, the bounds of the applied
// penalty, the lists left for the report, the stored row, and every refusal
// (the race row untouched, or emptied for the nordic rule).
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"

namespace
{
constexpr int kUnset = INT32_MIN;

// A competitor of the ranking table "body".
struct PenaltyEntrant
{
    int bib;
    int rank;      // kUnset: not ranked
    int time;      // total time, ms; kUnset: none
    int first;     // run-1 time, ms; kUnset: none
    double points; // entry points; < 0: none
    const char* code = nullptr;
    int order = kUnset; // Pts_ordre
};

// Event 12, race 1, an alpine giant slalom whose factor is 1000: 1 ms behind
// a best time of 100 s is 0.01 point. Stored penalties 7.77 / 8.88.
const std::initializer_list<wxString> kPenaltyRace = {
    "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (12, 'ALP', 'KVB', '2099')",
    "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
    "Code_discipline, Nombre_de_manche, Sexe, Penalite_calculee, Penalite_appliquee) "
    "Values (12, 1, 'ALP', 'KVB', '2099', 'GS', 2, 'M', 7.77, 8.88)",
    "Insert Into Epreuve_Alpine (Code_evenement, Code_epreuve) Values (12, 1)",
    "Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Facteur_f) "
    "Values ('ALP', 'KVB', '2099', 'GS', 1000)",
};

// The field whose sums are A 79.50 (bibs 8, 5, 4, 7, 3), B 44.20 (bibs 11,
// 9, 8, 5, 4: bib 12 did not start run 1), C 106.32: penalty 1.74.
std::vector<PenaltyEntrant> PenaltyField()
{
    return {
        {1, 1, 100000, 50000, 40.00},
        {2, 2, 100532, 50000, -1},
        {3, 3, 101000, 50000, 23.30},
        {4, 4, 101500, 50000, 14.20},
        {5, 5, 102000, 50000, 12.00},
        {6, 6, 102500, 50000, 35.50},
        {7, 7, 102800, 50000, 20.00},
        {8, 8, 103332, 50000, 10.00},
        {10, 9, 105000, 50000, 60.00},
        {13, 10, 106379, 50000, 200.00},
        {9, 11, 107000, 50000, 5.00},
        {14, 12, 108000, 50000, -1},
        // Run 2 not finished, run 1 did.
        {11, kUnset, sqlChrono::GetDnf(), 50000, 3.00},
        // Did not start run 1.
        {12, kUnset, sqlChrono::GetDns(), sqlChrono::GetDns(), 1.00},
    };
}

template <typename Base>
class RacePenaltyFixture : public CompetitionFixture<Base>
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kPenaltyRace; }
    void SetUp() override
    {
        sqlRankingStatus::Load();
        CompetitionFixture<Base>::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        this->base->LoadEvenementData(12, 1, 1);
    }

    // Files the field as "body".
    void Body(const std::vector<PenaltyEntrant>& field)
    {
        auto table = std::make_unique<sqlTable>("body");
        table->AddColumnChar("Code_coureur", 12);
        table->AddColumnLong("Dossard");
        table->AddColumnRanking("Clt");
        table->AddColumnChrono("Tps");
        table->AddColumnChrono("Tps1");
        table->AddColumnDouble("Point");
        table->AddColumnDouble("Pts");
        table->AddColumnLong("Pts_ordre");
        for (const PenaltyEntrant& c : field)
        {
            const int row = table->AddRow();
            table->SetCellByName("Code_coureur", row, c.code ? c.code : "KVB" + std::to_string(1000 + c.bib));
            table->SetCellIntByName("Dossard", row, c.bib);
            if (c.rank != kUnset)
                table->SetCellIntByName("Clt", row, c.rank);
            if (c.time != kUnset)
                table->SetCellIntByName("Tps", row, c.time);
            if (c.first != kUnset)
                table->SetCellIntByName("Tps1", row, c.first);
            if (c.points >= 0)
                table->SetCellDoubleByName("Point", row, c.points);
            if (c.order != kUnset)
                table->SetCellIntByName("Pts_ordre", row, c.order);
        }
        this->base->AddTable(table.release());
    }
    static luaTable AlpineParams(double fn = 165, double vc = 0, double ac = 17, double pmin = 15, double pmax = 999.99)
    {
        luaTable params;
        params.SetDouble("note_forfaitaire", fn)
            .SetDouble("valeur_correction", vc)
            .SetDouble("additif_circuit", ac)
            .SetString("penalite_minimale", wxString::Format("%g", pmin))
            .SetDouble("penalite_maximale", pmax);
        return params;
    }
    // The stored penalties of the race, "calculated/applied" ("null" each).
    std::string Stored()
    {
        std::unique_ptr<sqlTable> row(
            this->db->engine->SelectTable("Select Penalite_calculee, Penalite_appliquee From Epreuve Where "
                                          "Code_evenement = 12 And Code_epreuve = 1"));
        if (!row || row->GetNbRows() != 1)
            return "?";
        const auto cell = [&](int c) {
            return row->IsCellNull(c, 0) ? std::string("null")
                                         : wxString::Format("%.2f", row->GetCellDouble(c, 0)).ToStdString();
        };
        return cell(0) + "/" + cell(1);
    }
    // The bibs of a table in row order, those whose `column` is null left
    // out when a column is given.
    std::string Bibs(const wxString& name, const wxString& column = wxString())
    {
        const sqlTable* table = this->base->GetTable(name);
        if (!table)
            return "none";
        std::string out;
        for (int row = 0; row < table->GetNbRows(); ++row)
            if (column.empty() || !table->IsCellNullByName(column, row))
                out += std::to_string(table->GetCellIntByName("Dossard", row)) + " ";
        return out;
    }
    // A cell of the row of a bib.
    double Cell(const wxString& name, int bib, const wxString& column)
    {
        const sqlTable* table = this->base->GetTable(name);
        for (int row = 0; table && row < table->GetNbRows(); ++row)
            if (table->GetCellIntByName("Dossard", row) == bib)
                return table->IsCellNullByName(column, row) ? -1 : table->GetCellDoubleByName(column, row);
        return -2;
    }
    // The race record as a nordic race of the activity, entity and sex.
    void Nordic(const wxString& activity, const wxString& entity, const wxString& sex)
    {
        sqlRecord* race = this->base->GetRecord("Epreuve");
        ASSERT_NE(race, nullptr);
        race->SetByName("Code_activite", activity);
        race->SetByName("Code_entite", entity);
        race->SetByName("Sexe", sex);
    }
    static luaTable NordicParams(double pmin = 5, double pmax = 900, double fn = 300)
    {
        luaTable params;
        params.SetDouble("penalite_minimale", pmin)
            .SetDouble("penalite_maximale", pmax)
            .SetDouble("note_forfaitaire", fn);
        return params;
    }
    bool SinkHasError(const wxString& text) const
    {
        for (const auto& line : this->sink.lines)
            if (line.first == text && line.second == advMESSAGE_ERROR)
                return true;
        return false;
    }
};

class RacePenaltyEnginesTest : public RacePenaltyFixture<::testing::TestWithParam<std::string>>
{
protected:
    std::string Kind() const override { return GetParam(); }
};
RT_ON_EVERY_ENGINE(RacePenaltyEnginesTest);

class RacePenaltyTest : public RacePenaltyFixture<::testing::Test>
{
protected:
    std::string Kind() const override { return "sqlite"; }
};
} // namespace

TEST_P(RacePenaltyEnginesTest, AlpineSumsThePointsOfTheBestAndStoresThePenalty)
{
    Body(PenaltyField());
    luaTable params = AlpineParams();
    ASSERT_TRUE(base->CalculPenaliteAlpine(params, &sink));
    EXPECT_DOUBLE_EQ(params.GetDouble("A"), 79.50);
    EXPECT_DOUBLE_EQ(params.GetDouble("B"), 44.20);
    EXPECT_DOUBLE_EQ(params.GetDouble("C"), 106.32);
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_calculee"), 1.74);
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_appliquee"), 18.74);
    EXPECT_EQ(Stored(), "1.74/18.74");

    // The first ten in time order, the five counted marked; the starters'
    // five best entry points in their order.
    EXPECT_EQ(Bibs("best10"), "1 2 3 4 5 6 7 8 10 13 ");
    EXPECT_EQ(Bibs("best10", "5Best"), "3 4 5 7 8 ");
    EXPECT_EQ(Bibs("best10", "Pts"), "3 4 5 7 8 ");
    EXPECT_EQ(Bibs("best5"), "11 9 8 5 4 ");
    // Race points from the times; entry points above the flat-rate note
    // capped in the list.
    const sqlTable* top = base->GetTable("best10");
    EXPECT_DOUBLE_EQ(top->GetCellDoubleByName("Pts", 7), 33.32);
    EXPECT_DOUBLE_EQ(top->GetCellDoubleByName("Point", 9), 165);
    EXPECT_DOUBLE_EQ(Cell("body", 2, "Pts"), 5.32);
    EXPECT_DOUBLE_EQ(Cell("body", 13, "Pts"), 63.79);

    // A second run replaces the lists.
    const sqlTable* first = base->GetTable("best10");
    luaTable again = AlpineParams();
    ASSERT_TRUE(base->CalculPenaliteAlpine(again, &sink));
    EXPECT_NE(base->GetTable("best10"), first);
    EXPECT_EQ(Bibs("best5"), "11 9 8 5 4 ");
}

TEST_F(RacePenaltyTest, AlpineAppliedPenaltyStaysWithinItsBounds)
{
    struct Case
    {
        double ac, vc, pmin, pmax;
        double applied;
        const char* stored;
    } cases[] = {
        {17, 0, 15, 999.99, 18.74, "1.74/18.74"},
        {0, 0, 15, 999.99, 15, "1.74/15.00"},      // below the lowest
        {17, 2.5, 0, 999.99, 16.24, "1.74/16.24"}, // the correction taken off
        {17, 0, 0, 10, 10, "1.74/10.00"},          // above the highest
    };
    for (const Case& c : cases)
    {
        Body(PenaltyField());
        luaTable params = AlpineParams(165, c.vc, c.ac, c.pmin, c.pmax);
        ASSERT_TRUE(base->CalculPenaliteAlpine(params, &sink));
        EXPECT_DOUBLE_EQ(params.GetDouble("penalite_appliquee"), c.applied) << c.ac << " " << c.pmin;
        EXPECT_EQ(Stored(), c.stored);
    }
}

TEST_F(RacePenaltyTest, AlpineTiesAndCaps)
{
    // Equal entry points at the fifth place: the lower ranked (7) counts.
    std::vector<PenaltyEntrant> field = PenaltyField();
    field[5].points = 20.00; // bib 6
    field[6].points = 23.30; // bib 7, equal to bib 3
    Body(field);
    luaTable params = AlpineParams();
    ASSERT_TRUE(base->CalculPenaliteAlpine(params, &sink));
    EXPECT_EQ(Bibs("best10", "5Best"), "4 5 6 7 8 ");

    // Two at the tenth place: both in the first ten, the sums unchanged.
    field = PenaltyField();
    field[11].rank = 10; // bib 14, no entry points
    Body(field);
    params = AlpineParams();
    ASSERT_TRUE(base->CalculPenaliteAlpine(params, &sink));
    EXPECT_EQ(Bibs("best10"), "1 2 3 4 5 6 7 8 10 13 14 ");
    EXPECT_DOUBLE_EQ(params.GetDouble("A"), 79.50);

    // Only three of the first ten with entry points (bibs 8, 7, 3): the
    // next two counted, the lowest ranked without points (13, 10), take the
    // flat-rate note in A; starters without points count 0 in B.
    field = PenaltyField();
    for (PenaltyEntrant& c : field)
        if (c.bib != 3 && c.bib != 7 && c.bib != 8 && c.bib != 12)
            c.points = -1;
    Body(field);
    params = AlpineParams(100);
    ASSERT_TRUE(base->CalculPenaliteAlpine(params, &sink));
    EXPECT_EQ(Bibs("best10", "5Best"), "3 7 8 10 13 ");
    EXPECT_DOUBLE_EQ(params.GetDouble("A"), 253.30); // 10 + 20 + 23.30 + 100 + 100
    EXPECT_DOUBLE_EQ(params.GetDouble("B"), 53.30);  // 10 + 20 + 23.30 + 0 + 0
    EXPECT_DOUBLE_EQ(params.GetDouble("C"), 185.11); // 33.32 + 28 + 10 + 63.79 + 50
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_calculee"), 12.15);
    EXPECT_EQ(Bibs("best5").substr(0, 6), "8 7 3 ");
    EXPECT_EQ(base->GetTable("best5")->GetNbRows(), 5);

    // Entry points above the note count as the note in A and B, and the
    // capped value is written into the ranking table.
    field = PenaltyField();
    Body(field);
    params = AlpineParams(12);
    ASSERT_TRUE(base->CalculPenaliteAlpine(params, &sink));
    EXPECT_DOUBLE_EQ(params.GetDouble("B"), 42.00); // 3 + 5 + 10 + 12 + 12
    EXPECT_DOUBLE_EQ(Cell("body", 4, "Point"), 12);
}

TEST_F(RacePenaltyTest, AlpineRefusalsLeaveTheRaceRow)
{
    const auto run = [&](const std::vector<PenaltyEntrant>& field, luaTable params, const char* message) {
        sink.lines.clear();
        if (!field.empty())
            Body(field);
        EXPECT_FALSE(base->CalculPenaliteAlpine(params, &sink)) << message;
        EXPECT_TRUE(SinkHasError(wxString::FromUTF8(message))) << message;
        EXPECT_EQ(Stored(), "7.77/8.88") << message;
    };
    run({}, AlpineParams(), "Table Classement vide ...");
    Body(PenaltyField());
    const char* keys[][2] = {{"note_forfaitaire", "Note_forfaitaire vide ..."},
                             {"valeur_correction", "Valeur de Correction vide ..."},
                             {"additif_circuit", "Additif de Circuit vide ..."},
                             {"penalite_minimale", " Pénalité Minimale vide ..."},
                             {"penalite_maximale", " Pénalité Maximale vide ..."}};
    for (const auto& key : keys)
    {
        luaTable params = AlpineParams();
        params.SetString(key[0], "quinze");
        run(PenaltyField(), params, key[1]);
        luaTable empty = AlpineParams();
        empty.SetNil(key[0]);
        run(PenaltyField(), empty, key[1]);
    }
    std::vector<PenaltyEntrant> four = PenaltyField();
    for (PenaltyEntrant& c : four)
        if (c.rank != kUnset && c.rank > 4)
            c.rank = kUnset;
    run(four, AlpineParams(), "Calcul de la pénalité impossible : Il n'y a pas 5 coureurs à l'arrivée !");
    std::vector<PenaltyEntrant> dnf = PenaltyField();
    dnf[3].time = sqlChrono::GetDnf();
    run(dnf, AlpineParams(), "Calcul de la pénalité impossible : Il n'y a pas 5 coureurs à l'arrivée !");
    std::vector<PenaltyEntrant> two = PenaltyField();
    for (PenaltyEntrant& c : two)
        if (c.bib != 8 && c.bib != 5)
            c.points = -1;
    run(two, AlpineParams(), "Calcul de la pénalité impossible : Il y a moints de 3 coureurs classés !");
}

TEST_F(RacePenaltyTest, AlpineFailedUpdateIsNoSuccess)
{
    Body(PenaltyField());
    ASSERT_TRUE(db->Run({"PRAGMA query_only = ON"}));
    luaTable params = AlpineParams();
    EXPECT_FALSE(base->CalculPenaliteAlpine(params, &sink));
    ASSERT_TRUE(db->Run({"PRAGMA query_only = OFF"}));
    EXPECT_EQ(Stored(), "7.77/8.88");
}

TEST_F(RacePenaltyTest, NumbersInTheStatementUseAPointWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
    Body(PenaltyField());
    luaTable params = AlpineParams();
    const bool stored = base->CalculPenaliteAlpine(params, &sink);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(stored);
    EXPECT_EQ(Stored(), "1.74/18.74");
}

TEST_P(RacePenaltyEnginesTest, NordicThreeBestOfTheFirstFiveAndTheEmptiedPenalties)
{
    Nordic("FOND", "KVB", "M");
    Body({{1, 1, 100000, 100000, 10},
          {2, 2, 101000, 101000, 20},
          {3, 3, 102000, 102000, 30},
          {4, 4, 103000, 103000, 40},
          {5, 5, 104000, 104000, 50},
          {6, 6, 105000, 105000, 1}});
    luaTable params = NordicParams();
    ASSERT_TRUE(base->CalculPenaliteNordique(params, &sink));
    EXPECT_DOUBLE_EQ(params.GetDouble("total"), 60);
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_calculee"), 16);
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_appliquee"), 16);
    EXPECT_EQ(Stored(), "16.00/16.00");
    EXPECT_EQ(Bibs("best5"), "1 2 3 4 5 ");
    EXPECT_EQ(Bibs("best5", "3Best"), "1 2 3 ");

    // Six foreigners among the first ten of a national men's race: four
    // counted, refused, both penalties emptied in the row and the record.
    std::vector<PenaltyEntrant> field;
    for (int bib = 1; bib <= 10; ++bib)
    {
        const bool foreign = bib == 1 || bib == 2 || bib == 4 || bib == 6 || bib == 7 || bib == 9;
        field.push_back({bib, bib, 100000 + bib, 100000, 10.0 * bib, foreign ? "IFO9" : nullptr});
    }
    Body(field);
    luaTable refused = NordicParams();
    EXPECT_FALSE(base->CalculPenaliteNordique(refused, &sink));
    EXPECT_TRUE(
        SinkHasError(wxString::FromUTF8("Calcul de la pénalité impossible : Il n'y a pas 5 coureurs classés !")));
    EXPECT_EQ(Stored(), "null/null");
    EXPECT_TRUE(base->GetRecord("Epreuve")->IsNullByName("Penalite_appliquee"));
}

TEST_F(RacePenaltyTest, NordicWhoIsCountedAndWhereTheWalkStops)
{
    const char* ifo = "IFO77";
    struct Case
    {
        const char* label;
        const char* activity;
        const char* entity;
        const char* sex;
        std::vector<PenaltyEntrant> field;
        bool ok;
        double calculated; // or the stored text when refused
        const char* counted;
    } cases[] = {
        {"rounded to the hundredth when stored",
         "FOND",
         "KVB",
         "M",
         {{1, 1, 1000, 1000, 12.5},
          {2, 2, 2000, 2000, 24.25},
          {3, 3, 3000, 3000, 50},
          {4, 4, 4000, 4000, 70},
          {5, 5, 5000, 5000, 80}},
         true,
         86.75 / 3.75,
         "1 2 3 4 5 "},
        {"only international codes in an international race",
         "FOND",
         "FIS",
         "M",
         {{1, 1, 1000, 1000, 1},
          {2, 2, 2000, 2000, 20, ifo},
          {3, 3, 3000, 3000, 30, ifo},
          {4, 4, 4000, 4000, 40, ifo},
          {5, 5, 5000, 5000, 50, ifo},
          {6, 6, 6000, 6000, 60, ifo}},
         true,
         90 / 3.75,
         "2 3 4 5 6 "},
        {"a women's race with three",
         "FOND",
         "KVB",
         "F",
         {{1, 1, 1000, 1000, 10}, {2, 2, 2000, 2000, 20}, {3, 3, 3000, 3000, 30}},
         true,
         60 / 3.75,
         "1 2 3 "},
        {"a women's race with two",
         "FOND",
         "KVB",
         "F",
         {{1, 1, 1000, 1000, 10}, {2, 2, 2000, 2000, 20}},
         false,
         0,
         "none"},
        {"a finisher without a time stops the walk",
         "FOND",
         "KVB",
         "F",
         {{1, 1, 1000, 1000, 10},
          {2, 2, 2000, 2000, 20},
          {3, 3, 3000, 3000, 30},
          {4, 4, kUnset, 3000, 5},
          {5, 5, 5000, 5000, 1}},
         true,
         60 / 3.75,
         "1 2 3 "},
        {"no entry points count the note",
         "FOND",
         "KVB",
         "M",
         {{1, 1, 1000, 1000, -1},
          {2, 2, 2000, 2000, 20},
          {3, 3, 3000, 3000, 30},
          {4, 4, 4000, 4000, 40},
          {5, 5, 5000, 5000, 50}},
         true,
         90 / 3.75,
         "2 3 4 5 1 "},
        {"a jump whose status is not valid stops the walk",
         "SAUT",
         "KVB",
         "F",
         {{1, 1, kUnset, kUnset, 10, nullptr, sqlRankingStatus::Order(1)},
          {2, 2, kUnset, kUnset, 20, nullptr, sqlRankingStatus::Order(1)},
          {3, 3, kUnset, kUnset, 30, nullptr, sqlRankingStatus::Order(1)},
          {4, 4, kUnset, kUnset, 1, nullptr, sqlRankingStatus::Order(sqlChrono::GetDnf())},
          {5, 5, kUnset, kUnset, 1, nullptr, sqlRankingStatus::Order(1)}},
         true,
         60 / 3.75,
         "1 2 3 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Nordic(c.activity, c.entity, c.sex);
        Body(c.field);
        luaTable params = NordicParams(0, 900, 300);
        ASSERT_EQ(base->CalculPenaliteNordique(params, &sink), c.ok);
        if (!c.ok)
        {
            EXPECT_EQ(Stored(), "null/null");
            continue;
        }
        EXPECT_NEAR(params.GetDouble("penalite_calculee"), c.calculated, 1e-9);
        EXPECT_EQ(Stored(), wxString::Format("%.2f/%.2f", c.calculated, c.calculated).ToStdString());
        EXPECT_EQ(Bibs("best5"), c.counted);
    }
    // The note caps the entry points; the bounds hold.
    Nordic("FOND", "KVB", "M");
    Body({{1, 1, 1000, 1000, 10},
          {2, 2, 2000, 2000, 20},
          {3, 3, 3000, 3000, 500},
          {4, 4, 4000, 4000, 40},
          {5, 5, 5000, 5000, 50}});
    luaTable params = NordicParams(100, 900, 45);
    ASSERT_TRUE(base->CalculPenaliteNordique(params, &sink));
    EXPECT_DOUBLE_EQ(params.GetDouble("total"), 10 + 20 + 40);
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_appliquee"), 100);
    EXPECT_DOUBLE_EQ(Cell("body", 3, "Point"), 45);
    params = NordicParams(0, 5, 300);
    ASSERT_TRUE(base->CalculPenaliteNordique(params, &sink));
    EXPECT_DOUBLE_EQ(params.GetDouble("penalite_appliquee"), 5);
}

TEST_F(RacePenaltyTest, NordicRankOfTheTotalWhenTheTableHasIt)
{
    Nordic("FOND", "KVB", "M");
    // Bib 6 is first of the race but sixth of the total: not walked.
    Body({{1, 5, 1000, 1000, 50},
          {2, 4, 2000, 2000, 40},
          {3, 3, 3000, 3000, 30},
          {4, 2, 4000, 4000, 20},
          {5, 1, 5000, 5000, 10},
          {6, 1, 900, 900, 1}});
    sqlTable* body = base->GetTable("body");
    body->AddColumnRanking("Clt_total");
    for (int row = 0; row < body->GetNbRows(); ++row)
        body->SetCellIntByName("Clt_total", row, row + 1);
    luaTable params = NordicParams();
    ASSERT_TRUE(base->CalculPenaliteNordique(params, &sink));
    // Walked by Clt_total, ordered by the best points.
    EXPECT_EQ(Bibs("best5"), "5 4 3 2 1 ");
    EXPECT_DOUBLE_EQ(params.GetDouble("total"), 60);
}

TEST_F(RacePenaltyTest, NordicRefusalsOfItsInput)
{
    Nordic("FOND", "KVB", "M");
    luaTable params = NordicParams();
    EXPECT_FALSE(base->CalculPenaliteNordique(params, &sink));
    EXPECT_TRUE(SinkHasError("Table Classement vide ..."));
    EXPECT_EQ(Stored(), "7.77/8.88");
    Body({{1, 1, 1000, 1000, 10}});
    for (const char* key : {"penalite_minimale", "penalite_maximale", "note_forfaitaire"})
    {
        luaTable missing = NordicParams();
        missing.SetString(key, "");
        EXPECT_FALSE(base->CalculPenaliteNordique(missing, &sink));
        EXPECT_EQ(Stored(), "7.77/8.88");
    }
    EXPECT_TRUE(SinkHasError(wxString::FromUTF8(" Pénalité Minimale vide ...")));
    EXPECT_TRUE(SinkHasError(wxString::FromUTF8(" Pénalité Maximale vide ...")));
    EXPECT_TRUE(SinkHasError("Note_forfaitaire vide ..."));
}
