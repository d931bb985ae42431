// The competitions list without its window: the select of navigation nodes
// (hostile values stay literals), rows read on SQLite and the test MariaDB,
// blocks, whole competitions, sorts that keep competitions together,
// searches, the rights table, the cells' look, the registration toggle and
// the saved selection of a challenge.
#include <memory>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myCompetitionList.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "testMessageLines.h"

namespace
{
namespace cl = myCompetitionList;
using Texts = std::vector<wxString>;

// A navigation document: a list element, a folder, items below it.
const char* const kNavigation = R"(<list_item db="calend" saison="2024">
  <item name="Liste" order="Ep.Date_epreuve Desc" limit="7">
    <item name="Deux" activite="ALP , FOND" limit="12"/>
    <item name="Un" discipline="SL"/>
    <item name="Piege" club="x' Or 1=1 --" comite="A','B"/>
    <item name="Ordre" order="Ev.Nom; Drop Table Evenement"/>
    <item name="OrdreNu" order="Nom Asc, Epreuve.Sexe desc"/>
    <item name="Limite" limit="5; Delete From Evenement"/>
    <item name="Circuit" circuit="BRISALP"/>
    <item name="Niveau" niveau="N1"/>
    <item name="Sql" sql="And `Evenement`.Nom Like 'A%' Or Sexe = 'F'"/>
    <item name="SqlPiege" sql="And 1=1; Drop Table Evenement" discipline="GS"/>
  </item>
</list_item>)";

class NodeSQLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxStringInputStream in(wxString::FromUTF8(kNavigation));
        ASSERT_TRUE(document.Load(in));
        // Some of the list's columns.
        list.AddColumnChar("Evenement.Code");
        list.AddColumnChar("Evenement.Nom");
        list.AddColumnChar("Epreuve.Date_epreuve");
        list.AddColumnChar("Epreuve.Sexe");
    }
    wxXmlNode* Item(const wxString& name)
    {
        std::unique_ptr<advXmlArrayNode> nodes(advXmlDocument::GetNodesFrom(document.GetRoot(), "item/item"));
        for (wxXmlNode* node : *nodes)
            if (node->GetAttribute("name") == name)
                return node;
        return nullptr;
    }
    wxString SQL(const wxString& name, int kind = sqlEngineSQLite, bool local = true)
    {
        wxXmlNode* node = Item(name);
        const wxString profile = advXmlDocument::GetAttributeInherited(node, "db");
        return cl::NodeSQL(node, cl::ProfileCondition(profile, wxString(), false), list, kind, local, &sink);
    }

    MessageLines sink;
    wxXmlDocument document;
    sqlTable list{"Competition"};
};
} // namespace

TEST_F(NodeSQLTest, NodesGiveTheirSelect)
{
    const wxString head = "Select Ev.*, Ep.* From Evenement Ev, Epreuve Ep Where Ev.Code = Ep.Code_evenement ";
    const wxString order = " Order By Ep.Date_epreuve Desc, Ev.Code Desc, Ep.Code_epreuve ";
    // Calendar codes, inherited season, two codes in an In list (trimmed),
    // the node's own limit.
    EXPECT_EQ(SQL("Deux").ToStdString(),
              (head + "And Ev.Code < 0  And Ep.Code_activite In ('ALP','FOND')  And Ep.Code_saison = '2024' " + order +
               " Limit 12 ")
                  .ToStdString());
    // The folder's limit is not the item's: no cap on the local database,
    // 500 on the others, written SQL Server's way there.
    EXPECT_EQ(SQL("Un").ToStdString(),
              (head + "And Ev.Code < 0  And Ep.Code_saison = '2024'  And Ep.Code_discipline = 'SL' " + order).ToStdString());
    EXPECT_TRUE(SQL("Un", sqlEngineCURL, false).EndsWith(order + " Limit 500 "));
    EXPECT_TRUE(SQL("Un", sqlEngineODBC, false).StartsWith("Select Top 500 Ev.*, Ep.* From"));
    EXPECT_FALSE(SQL("Un", sqlEngineODBC, false).Contains("Limit"));
    EXPECT_TRUE(SQL("Deux", sqlEngineODBC, true).StartsWith("Select Top 12 "));
    EXPECT_TRUE(SQL("Niveau").Contains(" And Ep.Code_niveau = 'N1' "));
    EXPECT_TRUE(SQL("Circuit").Contains(" And (Ep.Info = 'BRISALP' Or Ep.Info Is NULL Or Ep.Info = '')"));
}

TEST_F(NodeSQLTest, HostileValuesStayLiterals)
{
    const wxString sql = SQL("Piege");
    // Quotes doubled inside one literal; the comma of a value splits it into
    // two literals, each still quoted.
    EXPECT_TRUE(sql.Contains(" And Ev.Code_comite In ('A''','''B') ")) << sql;
    EXPECT_TRUE(sql.Contains(" And Ev.Club = 'x'' Or 1=1 --' ")) << sql;
    // An order that is not a list of known columns falls back to the
    // default; a limit that is not a number is dropped.
    EXPECT_TRUE(SQL("Ordre").EndsWith(" Order By Ev.Code Desc, Ep.Code_epreuve ")) << SQL("Ordre");
    EXPECT_TRUE(SQL("OrdreNu").Contains(" Order By Ev.Nom Asc, Ep.Sexe desc, Ev.Code Desc")) << SQL("OrdreNu");
    EXPECT_FALSE(SQL("Limite").Contains("Limit")) << SQL("Limite");
    EXPECT_EQ(cl::SafeOrder("Ev.Inconnu", list), "");
    EXPECT_EQ(cl::SafeOrder("Ev.Nom Desc Desc", list), "");
    EXPECT_EQ(cl::SafeOrder("(Select 1)", list), "");
    // The school's code of the private web database is quoted too.
    EXPECT_EQ(cl::ProfileCondition("web_qrx_private", "E'1", true), "And Ev.Code_origine = 'E''1' ");
    EXPECT_EQ(cl::ProfileCondition("web_qrx_private", "E1", false), "And Ev.Code Is Null ");
    EXPECT_EQ(cl::ProfileCondition("web_kvb", "", false), "And Ev.Code >= 0 ");
    EXPECT_TRUE(sink.lines.empty());
}

// The conditions the installation writes: what the narrow grammar takes
// (written again from its pieces) and what it refuses.
TEST_F(NodeSQLTest, ConditionsAreCheckedAgainstANarrowGrammar)
{
    const struct
    {
        const char* condition;
        const char* accepted; // null: refused
    } cases[] = {
        {"", ""},
        {"Ev.Code = 3", "Ev.Code = 3"},
        {"Evenement.Nom <> 'l''Alpe'", "Ev.Nom <> 'l''Alpe'"},
        {"`Epreuve`.`Sexe`='F' and Nom like 'A%'", "Ep.Sexe = 'F' And Nom Like 'A%'"},
        {"Ev.Code != -12 Or Ev.Code<=0 oR Ev.Code >= 1.5", "Ev.Code != -12 Or Ev.Code <= 0 Or Ev.Code >= 1.5"},
        {"Not (Ev.Code < 1 Or Ev.Code > 9)", "Not ( Ev.Code < 1 Or Ev.Code > 9 )"},
        {"Ev.Code In (1, -2, 'x') And Sexe Not In ('M')", "Ev.Code In ( 1 , -2 , 'x' ) And Sexe Not In ( 'M' )"},
        {"Ep.Date_epreuve Is Null Or Ep.Date_epreuve Is Not Null",
         "Ep.Date_epreuve Is Null Or Ep.Date_epreuve Is Not Null"},
        {"Ev.Code Between 1 And 5 And Ev.Nom Not Between 'A' And 'B'",
         "Ev.Code Between 1 And 5 And Ev.Nom Not Between 'A' And 'B'"},
        {"Ev.Nom Not Like '%;--%'", "Ev.Nom Not Like '%;--%'"},
        {"Ev.Code = Ep.Sexe", "Ev.Code = Ep.Sexe"},
        // Refused: statements, comments, other words, functions, double
        // quotes, unknown columns, broken syntax.
        {"Ev.Code = 1; Delete From Evenement", nullptr},
        {"Ev.Code = 1 -- commentaire", nullptr},
        {"Ev.Code = 1 /* x */", nullptr},
        {"Ev.Code = 1 # x", nullptr},
        {"Ev.Code In (Select Code From Evenement)", nullptr},
        {"Ev.Code = 1 Union Select 1", nullptr},
        {"Lower(Ev.Nom) = 'a'", nullptr},
        {"Ev.Nom = \"a\"", nullptr},
        {"Ev.Inconnu = 1", nullptr},
        {"Ev.Code.x = 1", nullptr},
        {"`Ev.Code` = 1", nullptr},
        {"Sleep(5)", nullptr},
        {"Ev.Code = 1 Or", nullptr},
        {"(Ev.Code = 1", nullptr},
        {"Ev.Code = 'a", nullptr},
        {"Ev.Code = 0x1F", nullptr},
        {"Ev.Code = 1 + 1", nullptr},
        {"Ev.Code Not = 1", nullptr},
        {"Ev.Code In ()", nullptr},
        {"Ev.Code Is 1", nullptr},
        {"Ev.Nom = 'a' || 'b'", nullptr},
        {"Ev.Code = 1e5", nullptr},
        {"1", nullptr},
    };
    for (const auto& c : cases)
    {
        wxString out = "left over";
        const bool accepted = cl::CheckCondition(wxString::FromUTF8(c.condition), list, out);
        EXPECT_EQ(accepted, c.accepted != nullptr) << c.condition;
        EXPECT_EQ(out.ToStdString(), c.accepted ? c.accepted : "") << c.condition;
    }
    // Nesting is bounded.
    wxString deep = "Ev.Code = 1";
    for (int n = 0; n < 40; ++n)
        deep = "(" + deep + ")";
    wxString out;
    EXPECT_FALSE(cl::CheckCondition(deep, list, out));
}

// A node's "sql" reaches the select only checked, between parentheses; a
// refused one is told once to the sink and the list loads without it.
TEST_F(NodeSQLTest, ANodesConditionIsCheckedOrLeftOut)
{
    const wxString accepted = SQL("Sql");
    EXPECT_TRUE(accepted.Contains("And Ev.Code < 0  And (Ev.Nom Like 'A%' Or Sexe = 'F')  And Ep.Code_saison"))
        << accepted;
    EXPECT_TRUE(sink.lines.empty());
    const wxString refused = SQL("SqlPiege");
    EXPECT_FALSE(refused.Contains("Drop")) << refused;
    EXPECT_FALSE(refused.Contains("1=1")) << refused;
    EXPECT_TRUE(refused.Contains("And Ev.Code < 0  And Ep.Code_saison = '2024'  And Ep.Code_discipline = 'GS' "))
        << refused;
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(sink.lines[0].first.Contains("And 1=1; Drop Table Evenement")) << sink.lines[0].first;
    // The stored filter of a challenge takes the same path.
    sink.lines.clear();
    EXPECT_EQ(cl::CheckedCondition("Ev.Nom = 'x'", list, "Evenement_filtre", &sink), "And (Ev.Nom = 'x') ");
    EXPECT_EQ(cl::CheckedCondition("Ev.Nom = 'x' Or 1 = 1)--", list, "Evenement_filtre", &sink), "");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_TRUE(sink.lines[0].first.Contains("Evenement_filtre")) << sink.lines[0].first;
}

TEST(CompetitionRights, RulesOfEachProfile)
{
    sqlTable shown("Competition");
    for (const char* c : {"Evenement.Code_comite", "Evenement.Club", "Evenement.Code_club", "Epreuve.Info"})
        shown.AddColumnChar(c);
    auto row = [&](const char* comite, const char* club, const char* code, const char* info)
    {
        const int r = shown.AddRow();
        shown.SetCellByName("Evenement.Code_comite", r, comite);
        shown.SetCellByName("Evenement.Club", r, club);
        shown.SetCellByName("Evenement.Code_club", r, code);
        shown.SetCellByName("Epreuve.Info", r, info);
    };
    row("AL", "ESF Val", "123", "PRIVE");
    row("SA", "CS Mont", "456", "FIS");
    sqlTable clubs("Club");
    clubs.AddColumnChar("Code_comite");
    clubs.AddColumnChar("Nom_reduit");
    clubs.AddRow();
    clubs.SetCellByName("Code_comite", 0, "SA");
    clubs.SetCellByName("Nom_reduit", 0, "CS Mont");

    using R = cl::Rights;
    struct Case
    {
        const char* what;
        R rights;
        bool row0, row1, registration0, registration1;
    };
    const Case cases[] = {
        {"local", {}, true, true, true, true},
        {"national, not logged", {R::kWebKVB, "", "KVB", ""}, false, false, false, false},
        {"national group", {R::kWebKVB, "p", "KVB", ""}, true, true, true, true},
        {"committee", {R::kWebKVB, "p", "CR", "XX , AL"}, true, false, true, false},
        {"club", {R::kWebKVB, "p", "CLUB", "9", &clubs}, false, true, false, true},
        {"club without list", {R::kWebKVB, "p", "CLUB", "9"}, false, false, false, false},
        {"school, not logged", {R::kWebQRX, "", "VKTRN", ""}, false, false, false, false},
        {"school network", {R::kWebQRX, "p", "VKTRN", ""}, true, true, true, true},
        {"school", {R::kWebQRX, "p", "ESF", "456"}, true, false, true, true},
        {"other school", {R::kWebQRX, "p", "ESF", "999"}, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cl::HasRowRights(shown, 0, c.rights), c.row0);
        EXPECT_EQ(cl::HasRowRights(shown, 1, c.rights), c.row1);
        EXPECT_EQ(cl::HasRegistrationRights(shown, 0, c.rights), c.registration0);
        EXPECT_EQ(cl::HasRegistrationRights(shown, 1, c.rights), c.registration1);
        EXPECT_FALSE(cl::HasRowRights(shown, -1, c.rights));
        EXPECT_FALSE(cl::HasRegistrationRights(shown, 2, c.rights));
    }
}

// The look of each kind of cell: the band of its competition, the slice of a
// selected block's gradient, pictures and texts, the registration state only
// on web databases, with a box only where the profile may toggle it.
TEST(CompetitionCellLook, EachColumnsLook)
{
    sqlTable shown("Competition");
    shown.AddColumnLong("Evenement.Code");
    for (const char* c : {"Evenement.Code_saison", "Evenement.Lock_flag", "Evenement.Code_club", "Epreuve.Info"})
        shown.AddColumnChar(c);
    shown.AddColumnLong("Evenement.Etat_inscription");
    shown.AddColumnLong("Code_bloc");
    // Competition 7 of the active season, locked, registration set, three
    // races in block 1; competition 8 of another season, one race in block 2.
    auto row = [&](const char* code, const char* season, const char* lock, const char* state, const char* club,
                   const char* block)
    {
        const int r = shown.AddRow();
        shown.SetCellByName("Evenement.Code", r, code);
        shown.SetCellByName("Evenement.Code_saison", r, season);
        shown.SetCellByName("Evenement.Lock_flag", r, lock);
        shown.SetCellByName("Evenement.Etat_inscription", r, state);
        shown.SetCellByName("Evenement.Code_club", r, club);
        shown.SetCellByName("Epreuve.Info", r, "FIS");
        shown.SetCellByName("Code_bloc", r, block);
    };
    row("7", "2024", "X", "3", "456", "1");
    row("7", "2024", "X", "3", "456", "1");
    row("7", "2024", "X", "3", "456", "1");
    row("8", "2023", "", "2", "999", "2");
    const wxString season = "2024";
    using R = cl::Rights;
    const R local;
    const R school{R::kWebQRX, "p", "ESF", "456"};

    struct Case
    {
        const char* what;
        int row;
        const char* column;
        const char* text;
        bool selected;
        const R* rights;
        int band, sliceIndex, sliceCount;
        bool bold;
        int margin;
        const char* seasonPicture;
        bool lock;
        const char* activity;
        bool registration, set, boxed;
        const char* shownText;
    };
    const Case cases[] = {
        {"code, active season, locked", 0, "Evenement.Code", "7", false, &local, 1, 0, 0, true, 16, "ok", true, "",
         false, false, false, "7"},
        {"code, other season", 3, "Evenement.Code", "8", false, &local, 2, 0, 0, true, 16, "ko", false, "", false,
         false, false, "8"},
        {"selected event column: whole gradient", 1, "Evenement.Nom", "A\r\nB\nC", true, &local, 0, 0, 0, true, 0, "",
         false, "", false, false, false, "A / B / C"},
        {"selected race column: its slice", 1, "Epreuve.Code_discipline", "SL", true, &local, 0, 1, 3, true, 0, "",
         false, "", false, false, false, "SL"},
        {"selected race alone: whole gradient", 3, "Epreuve.Sexe", "F", true, &local, 0, 0, 0, false, 0, "", false,
         "", false, false, false, "F"},
        {"activity picture", 0, "Evenement.Code_activite", "ALP", false, &local, 1, 0, 0, false, 16, "", false, "ALP",
         false, false, false, "ALP"},
        {"registration off the web: no text, no state", 0, "Evenement.Etat_inscription", "3", false, &local, 1, 0, 0,
         false, 0, "", false, "", false, false, false, ""},
        {"registration set, own school: a box", 0, "Evenement.Etat_inscription", "3", false, &school, 1, 0, 0, false,
         16, "", false, "", true, true, true, ""},
        {"registration clear, other school: no box", 3, "Evenement.Etat_inscription", "2", false, &school, 2, 0, 0,
         false, 0, "", false, "", true, false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cl::CellState state;
        state.column = c.column;
        state.text = c.text;
        state.selected = c.selected;
        state.activeSeason = &season;
        const cl::CellLook look = cl::LookOf(shown, c.row, state, *c.rights);
        EXPECT_EQ(look.bandStyle, c.band);
        EXPECT_EQ(look.sliceIndex, c.sliceIndex);
        EXPECT_EQ(look.sliceCount, c.sliceCount);
        EXPECT_EQ(look.bold, c.bold);
        EXPECT_EQ(look.marginLeft, c.margin);
        EXPECT_EQ(look.seasonPicture, c.seasonPicture);
        EXPECT_EQ(look.lockPicture, c.lock);
        EXPECT_EQ(look.activityPicture, c.activity);
        EXPECT_EQ(look.registration, c.registration);
        EXPECT_EQ(look.registrationSet, c.set);
        EXPECT_EQ(look.registrationRights, c.boxed);
        EXPECT_EQ(look.text, c.shownText);
    }
    // Without a base no season is active; a row outside the table keeps the
    // text and nothing else.
    cl::CellState state;
    state.column = "Evenement.Code";
    state.text = "7";
    EXPECT_EQ(cl::LookOf(shown, 0, state, local).seasonPicture, "ko");
    const cl::CellLook outside = cl::LookOf(shown, 4, state, local);
    EXPECT_EQ(outside.text, "7");
    EXPECT_EQ(outside.bandStyle, 0);
    EXPECT_TRUE(outside.seasonPicture.empty());
}

// A selected block's gradient cut in parts that meet: the end of one part
// is the start of the next, the first starts at the start, the last ends at
// the end, and a count of 0 leaves the start.
TEST(CompetitionCellLook, GradientPartsMeet)
{
    for (int count : {1, 2, 3, 7})
    {
        EXPECT_EQ(cl::GradientPart(200, 40, 0, count), 200);
        EXPECT_EQ(cl::GradientPart(200, 40, count, count), 40);
        for (int index = 1; index < count; ++index)
        {
            EXPECT_LT(cl::GradientPart(200, 40, index, count), cl::GradientPart(200, 40, index - 1, count));
            EXPECT_GT(cl::GradientPart(40, 200, index, count), cl::GradientPart(40, 200, index - 1, count));
        }
    }
    EXPECT_EQ(cl::GradientPart(0, 255, 1, 2), 127);
    EXPECT_EQ(cl::GradientPart(90, 10, 0, 0), 90);
}

namespace
{
// Three competitions: 3 races, 1 race, 2 races; one calendar event.
class CompetitionRowsTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        if (!db || !db->engine)
            return;
        ASSERT_TRUE(db->Run({
            "Insert Into Evenement (Code, Nom, Code_activite, Code_saison, Club, Code_club, Etat_inscription) Values "
            "(10, 'Trois', 'ALP', '2024', 'Club A', '1', 2), (11, 'Une', 'FOND', '2024', 'x'' Or 1=1 --', '2', 0), "
            "(12, 'Deux', 'ALP', '2023', 'Club C', '3', 1), (-5, 'Calendrier', 'ALP', '2024', '', '', 0)",
            "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_discipline, Sexe, "
            "Fichier_transfert) Values "
            "(10, 1, 'ALP', 'SL', 'F', 'FRA0101'), (10, 2, 'ALP', 'GS', 'M', 'FRA0102'), "
            "(10, 3, 'ALP', 'SL', 'M', 'FRA0103'), (11, 1, 'FOND', 'SP', 'F', 'ITA0001'), "
            "(12, 1, 'ALP', 'SG', 'F', 'FRA0201'), (12, 2, 'ALP', 'SG', 'M', 'fra0202'), "
            "(-5, 1, 'ALP', 'SL', 'F', NULL)",
        }));
        list.reset(base->CreateTableCompetition());
        ASSERT_NE(list, nullptr);
    }
    int Load(const wxString& condition)
    {
        return db->engine->SelectIntoTable(list.get(), cl::SelectSQL(condition, wxString(), -1, db->engine->GetKind()),
                                           true, -1);
    }

    std::unique_ptr<sqlTable> list;
};
} // namespace

TEST_P(CompetitionRowsTest, RowsLoadIntoTheListTable)
{
    EXPECT_EQ(list->GetColumnLabel(list->GetIndexColumn("Epreuve.Fichier_transfert")), "codeX");
    EXPECT_EQ(list->GetColumnLabel(list->GetIndexColumn("Evenement.Code_activite")), wxString::FromUTF8("Activité"));
    EXPECT_EQ(list->GetColumn(list->GetIndexColumn("Epreuve.Date_epreuve"))->GetFormat(), "%2D/%2M/%4Y");
    EXPECT_EQ(list->GetColumnName(list->GetNbColumns() - 1), "Code_bloc");

    ASSERT_EQ(Load(cl::ProfileCondition("", "", false)), 6);
    EXPECT_EQ(Cells(list.get(), "Evenement.Code,Epreuve.Code_epreuve,Evenement.Nom,Epreuve.Code_discipline"),
              (Texts{"12/1/Deux/SG", "12/2/Deux/SG", "11/1/Une/SP", "10/1/Trois/SL", "10/2/Trois/GS", "10/3/Trois/SL"}));
    ASSERT_EQ(Load(cl::ProfileCondition("calend", "", false)), 1);
    EXPECT_EQ(list->GetCellByName("Evenement.Code", 0), "-5");
    // A hostile value is only a value: no row matches it literally but one.
    ASSERT_EQ(Load("And Ev.Code >= 0 " + wxString(" And Ev.Club") + cl::ValueCondition("x' Or 1=1 --")), 1);
    EXPECT_EQ(list->GetCellByName("Evenement.Nom", 0), "Une");
    ASSERT_EQ(Load("And Ev.Code >= 0 " + wxString(" And Ep.Code_discipline") + cl::ValueCondition("SG, SP")), 3);
}

TEST_P(CompetitionRowsTest, BlocksSelectionSortAndSearches)
{
    ASSERT_EQ(Load(cl::ProfileCondition("", "", false)), 6);
    const auto spans = cl::MergeBlocks(*list);
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 2}, {3, 3}}));
    EXPECT_EQ(Cells(list.get(), "Code_bloc"), (Texts{"1", "1", "2", "3", "3", "3"}));
    int size = 0, above = 0;
    cl::GetBlockSize(*list, 4, size, above);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(cl::CompetitionRows(*list, 5), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(cl::CompetitionRows(*list, 2), (std::vector<int>{2}));
    EXPECT_TRUE(cl::CompetitionRows(*list, 6).empty());

    // A sort by a column equal within each competition keeps them together
    // and each one's races in order.
    list->OrderBy(cl::SortOrder("Evenement.Nom", false));
    EXPECT_EQ(Cells(list.get(), "Evenement.Code,Epreuve.Code_epreuve"),
              (Texts{"12/1", "12/2", "10/1", "10/2", "10/3", "11/1"}));
    list->OrderBy(cl::SortOrder("Evenement.Code_activite", true));
    EXPECT_EQ(Cells(list.get(), "Evenement.Code,Epreuve.Code_epreuve"),
              (Texts{"11/1", "12/1", "12/2", "10/1", "10/2", "10/3"}));
    cl::MergeBlocks(*list);
    EXPECT_EQ(Cells(list.get(), "Code_bloc"), (Texts{"1", "2", "2", "3", "3", "3"}));

    // Searches: the first race of a code; codex substrings, case-sensitive.
    EXPECT_EQ(cl::FindCode(*list, 10), 3);
    EXPECT_EQ(cl::FindCode(*list, 99), -1);
    std::unique_ptr<sqlTable> view(cl::CodexView(*list, "FRA02"));
    EXPECT_EQ(Cells(view.get(), "Evenement.Code,Epreuve.Code_epreuve"), (Texts{"12/1"}));
    EXPECT_EQ(view->GetRow(0), list->GetRow(1));
    // A filtered list whose first row of a competition is race 2 starts no
    // block there.
    std::unique_ptr<sqlTable> filtered(cl::CodexView(*list, "2"));
    EXPECT_EQ(Cells(filtered.get(), "Evenement.Code,Epreuve.Code_epreuve"), (Texts{"12/1", "12/2", "10/2"}));
    filtered->SetCellNullByName("Code_bloc", 2);
    EXPECT_EQ(cl::MergeBlocks(*filtered), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(filtered->IsCellNullByName("Code_bloc", 2));
}

TEST_P(CompetitionRowsTest, RegistrationToggleAndSavedSelection)
{
    ASSERT_EQ(Load(cl::ProfileCondition("", "", false)), 6);
    // Event 10 (state 2): set keeps the other bit; on the school's web
    // database the school code goes into Club with "T".
    ASSERT_TRUE(cl::ToggleRegistration(*db->engine, *list, 3, true, "E'5"));
    EXPECT_EQ(db->engine->SelectInt("Select Etat_inscription From Evenement Where Code = 10"), 3);
    EXPECT_EQ(db->engine->SelectString("Select Club From Evenement Where Code = 10"), "E'5");
    EXPECT_EQ(db->engine->SelectString("Select Lock_flag From Evenement Where Code = 10"), "T");
    EXPECT_EQ(list->GetCellByName("Evenement.Etat_inscription", 3), "3");
    // Clearing writes neither Club nor Lock_flag.
    ASSERT_TRUE(cl::ToggleRegistration(*db->engine, *list, 0, true, "E6"));
    EXPECT_EQ(db->engine->SelectInt("Select Etat_inscription From Evenement Where Code = 12"), 0);
    EXPECT_EQ(db->engine->SelectString("Select Club From Evenement Where Code = 12"), "Club C");

    // The selection of a challenge, saved twice: one row, the last codes.
    const sqlTable* matrix = base->GetTable("Evenement_Matrice");
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(cl::SaveSelection(*db->engine, *matrix, 10, "11,12"));
    ASSERT_TRUE(cl::SaveSelection(*db->engine, *matrix, 10, "12"));
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Evenement_Matrice Where Code_evenement = 10"), 1);
    EXPECT_EQ(db->engine->SelectString("Select Valeur From Evenement_Matrice Where Code_evenement = 10 And "
                                       "Cle = 'Evenement_selection'"),
              "12");
}

RT_ON_EVERY_ENGINE(CompetitionRowsTest);
