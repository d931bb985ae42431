// The forerunner information pane in a docking frame whose bus answers its
// two requests: the medal table's column count set before the layout loads,
// the medal columns and the forerunner written into the layout's texts, no
// forerunner giving empty texts, a refresh on "<forerunner_best_base_time>"
// without loading the layout again, nothing relayed, and a frame without
// answers leaving the texts as they are.
#include <memory>

#include <wx/image.h>

#include <gtest/gtest.h>

#include "advAuiFrame.h"
#include "advContext.h"
#include "chronoNotify.h"
#include "chronoPanelInfoOuverture.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "sqlChrono.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testSupport.h"

namespace
{
constexpr const char* kInfoPaneTimeFormat = "[P10]%-1h%-1m%2s.%2f";

// The medal table: "%" and "Temps" in the first column, then one column a medal.
std::unique_ptr<sqlTable> InfoPaneMedals(const std::vector<std::pair<wxString, std::pair<wxString, wxString>>>& medals,
                                         bool withTimes = true)
{
    auto table = std::make_unique<sqlTable>();
    int column = table->AddColumnChar("Libelle");
    table->SetColumnLabel(column, "Seuil");
    for (size_t i = 0; i < medals.size(); ++i)
    {
        column = table->AddColumnChar(wxString::Format("M%d", static_cast<int>(i) + 1));
        table->SetColumnLabel(column, medals[i].first);
    }
    table->AddRow();
    table->SetCell(0, 0, "%");
    for (size_t i = 0; i < medals.size(); ++i)
        table->SetCell(static_cast<int>(i) + 1, 0, medals[i].second.first);
    if (withTimes)
    {
        table->AddRow();
        table->SetCell(0, 1, "Temps");
        for (size_t i = 0; i < medals.size(); ++i)
            table->SetCell(static_cast<int>(i) + 1, 1, medals[i].second.second);
    }
    return table;
}

std::unique_ptr<sqlTable> InfoPaneForerunner(bool withRow, int32_t time)
{
    auto table = std::make_unique<sqlTable>();
    table->AddColumnChar("Nom");
    table->AddColumnChar("Prenom");
    table->SetColumnFormat(table->AddColumnDouble("Handicap"), "%-.2f");
    table->SetColumnFormat(table->AddColumnChrono("Tps"), kInfoPaneTimeFormat);
    table->SetColumnFormat(table->AddColumnChrono("Base"), kInfoPaneTimeFormat);
    if (withRow)
    {
        table->AddRow();
        table->SetCellByName("Nom", 0, "DUPONT");
        table->SetCellByName("Prenom", 0, "Jean");
        table->SetCellDoubleByName("Handicap", 0, 8.5);
        table->SetCellIntByName("Tps", 0, time);
        table->SetCellIntByName("Base", 0, time * 100 / 108 / 10 * 10);
    }
    return table;
}

class ChronoInfoOuvertureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
    void SetUp() override
    {
        frame = new advAuiFrame(nullptr, wxID_ANY, "chrono", wxDefaultPosition, wxSize(800, 400));
        server = frame->InitNotificationServer();
        ASSERT_NE(server, nullptr);
        // The timing window's answers: copies of the current tables.
        server->BindNotifyHandler(chronoNotify::FORERUNNER_LOAD, this, nullptr,
                                  [this](const wxString&, luaTable*, luaTable* reply) {
            ++forerunnerAsks;
            if (reply && forerunner)
                reply->SetSqlTable("forerunner", new sqlTable(*forerunner, true, false, false, true), true);
            return forerunner != nullptr;
        });
        server->BindNotifyHandler(chronoNotify::MEDALS_LOAD, this, nullptr,
                                  [this](const wxString&, luaTable*, luaTable* reply) {
            ++medalAsks;
            if (reply && medals)
                reply->SetSqlTable("medals", new sqlTable(*medals, true, false, false, true), true);
            return medals != nullptr;
        });
        frame->Show();
    }
    void TearDown() override
    {
        // Gone before the next case: the templates of its windows must not
        // outlive the application's script hosts.
        frame->Destroy();
        PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(frame); }, 5);
    }
    chronoPanelInfoOuverture* Pane()
    {
        return new chronoPanelInfoOuverture(advContext().SetParent(frame).SetSize(wxSize(480, 150)));
    }

    TestAppServices services;
    advAuiFrame* frame = nullptr;
    advNotificationServer* server = nullptr;
    std::unique_ptr<sqlTable> forerunner;
    std::unique_ptr<sqlTable> medals;
    int forerunnerAsks = 0;
    int medalAsks = 0;
};
} // namespace

TEST_F(ChronoInfoOuvertureTest, TheMedalColumnsAndTheForerunnerAreShown)
{
    medals = InfoPaneMedals({{"Or", {"5", "0:57.20"}}, {"Argent", {"12.5", "1:01.20"}}, {"Bronze", {"20", "1:05.30"}}});
    forerunner = InfoPaneForerunner(true, 61230);
    chronoPanelInfoOuverture* pane = Pane();
    ASSERT_NE(pane->GetLayoutConsole(), nullptr);
    EXPECT_EQ(pane->GetLayoutConsole()->GetGlobalInt("nb_columns", -1), 4);
    EXPECT_EQ(pane->GetObjectText("label0"), "Seuil");
    EXPECT_EQ(pane->GetObjectText("pourcentage0"), "%");
    EXPECT_EQ(pane->GetObjectText("temps0"), "Temps");
    EXPECT_EQ(pane->GetObjectText("label1"), "Or");
    EXPECT_EQ(pane->GetObjectText("label2"), "Argent");
    EXPECT_EQ(pane->GetObjectText("label3"), "Bronze");
    EXPECT_EQ(pane->GetObjectText("pourcentage2"), "12.5");
    EXPECT_EQ(pane->GetObjectText("temps3"), "1:05.30");
    // Only the columns the table has.
    EXPECT_TRUE(pane->HasObject("temps3"));
    EXPECT_FALSE(pane->HasObject("label4"));

    EXPECT_EQ(pane->GetObjectText("ouvreur_identite"), "DUPONT Jean");
    EXPECT_EQ(pane->GetObjectText("ouvreur_handicap"), "8.50");
    EXPECT_EQ(pane->GetObjectText("ouvreur_tps"), sqlChrono::FormatChrono(61230, kInfoPaneTimeFormat));
    EXPECT_EQ(pane->GetObjectText("ouvreur_base"), sqlChrono::FormatChrono(56690, kInfoPaneTimeFormat));
    EXPECT_TRUE(services.relayed.empty());
}

TEST_F(ChronoInfoOuvertureTest, ANewBestBaseTimeRewritesTheTextsWithoutReloadingTheLayout)
{
    medals = InfoPaneMedals({{"Or", {"5", "0:57.20"}}, {"Argent", {"12.5", "1:01.20"}}});
    forerunner = InfoPaneForerunner(false, 0);
    chronoPanelInfoOuverture* pane = Pane();
    EXPECT_EQ(pane->GetLayoutConsole()->GetGlobalInt("nb_columns", -1), 3);
    // No forerunner: four empty texts.
    for (const char* name : {"ouvreur_identite", "ouvreur_handicap", "ouvreur_tps", "ouvreur_base"})
    {
        EXPECT_TRUE(pane->HasObject(name)) << name;
        EXPECT_EQ(pane->GetObjectText(name), "") << name;
    }
    EXPECT_EQ(forerunnerAsks, 1);
    EXPECT_EQ(medalAsks, 1);

    // The base time changed: both tables again; a later table with more
    // columns fills only the objects there are; one row leaves the times.
    forerunner = InfoPaneForerunner(true, 70000);
    medals = InfoPaneMedals({{"Or", {"6", "x"}}, {"Argent", {"13", "y"}}, {"Bronze", {"21", "z"}}}, false);
    luaTable payload;
    EXPECT_GE(server->SendNotify(chronoNotify::FORERUNNER_BEST_BASE_TIME, &payload, nullptr, false), 1);
    EXPECT_EQ(forerunnerAsks, 2);
    EXPECT_EQ(medalAsks, 2);
    EXPECT_EQ(pane->GetLayoutConsole()->GetGlobalInt("nb_columns", -1), 3);
    EXPECT_EQ(pane->GetObjectText("ouvreur_identite"), "DUPONT Jean");
    EXPECT_EQ(pane->GetObjectText("ouvreur_tps"), sqlChrono::FormatChrono(70000, kInfoPaneTimeFormat));
    EXPECT_EQ(pane->GetObjectText("pourcentage1"), "6");
    EXPECT_EQ(pane->GetObjectText("temps1"), "0:57.20");
    EXPECT_FALSE(pane->HasObject("label3"));
    EXPECT_TRUE(services.relayed.empty());

    // No answer: the texts stay.
    forerunner.reset();
    medals.reset();
    server->SendNotify(chronoNotify::FORERUNNER_BEST_BASE_TIME, &payload, nullptr, false);
    EXPECT_EQ(pane->GetObjectText("ouvreur_identite"), "DUPONT Jean");
    EXPECT_EQ(pane->GetObjectText("label2"), "Argent");

    // Gone: the bus no longer reaches it.
    pane->Destroy();
    PumpUntil([] { return true; }, 1);
    EXPECT_EQ(server->SendNotify(chronoNotify::FORERUNNER_BEST_BASE_TIME, &payload, nullptr, false), 0);
}
