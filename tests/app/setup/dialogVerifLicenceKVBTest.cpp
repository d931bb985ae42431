// The licence check's dialog on Xvfb: three competitors in six rows, the
// verdict columns merged per pair, backgrounds alternating per competitor,
// verdict colours, no sort and no edit.
#include <memory>

#include <gtest/gtest.h>
#include <wx/grid.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridRenderer.h"
#include "advTools.h"
#include "dialogVerifLicenceKVB.h"
#include "myLibraries.h"
#include "sqlTable.h"

namespace
{
// Feeds the dialog a licence-check answer built in memory and reads back what its grid would draw:
// cell spans, backgrounds, colours and font. No database takes part; the table built in the test
// is the sole input. The libraries are installed once for the suite, while the data path is set to
// the working directory before a test and cleared after it.
class LicenceDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        myLibraries::Install({"sql_table", "lua_graphics", "adv_template", "lua_template", "adv_gui", "adv_window",
                              "adv_grid", "adv_template_wnd", "appgui"});
    }
    void SetUp() override { advTools::SetDataPath(wxGetCwd()); }
    void TearDown() override { advTools::SetDataPath(wxString()); }
};
} // namespace

TEST_F(LicenceDialogTest, MergesPairsAndColoursVerdicts)
{
    sqlTable answer;
    for (const char* column : {"json_id", "json_validite", "json_erreurCode"})
        answer.AddColumnLong(column);
    for (const char* column : {"json_origine", "Code_coureur", "Nom"})
        answer.AddColumnChar(column);
    // Indexed by k - 1: competitor 1 gets verdict 1, competitor 2 gets -1 and competitor 3 gets 0,
    // so three different verdict colours can be checked.
    const int verdicts[] = {1, -1, 0};
    // A competitor's two rows are added one after the other, so competitor k fills rows 2k - 2 and
    // 2k - 1; competitor 2 has rows 2 and 3.
    for (int k = 1; k <= 3; ++k)
        for (const char* origin : {"L", "F"})
        {
            const int row = answer.AddRow();
            answer.SetCellByName("json_id", row, wxString::Format("%d", k));
            answer.SetCellByName("json_validite", row, wxString::Format("%d", verdicts[k - 1]));
            answer.SetCellByName("json_origine", row, origin);
            answer.SetCellByName("Code_coureur", row, wxString::Format("KVB%d", k));
            answer.SetCellByName("Nom", row, origin);
        }
    // Deleted before the table it shows, whatever the case's end.
    const std::unique_ptr<dialogVerifLicenceKVB> owned(new dialogVerifLicenceKVB(advContext().SetSqlTable(&answer)));
    dialogVerifLicenceKVB* dialog = owned.get();
    dialog->Show();
    auto* grid = dialog->GetTemplateObject<advGrid>("grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetNumberRows(), 6);
    // Finds a column by its exact name, so the test does not depend on the grid's column order; -1
    // when there is no such column.
    const auto col = [grid](const char* name) {
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            if (grid->GetColName(c) == name)
                return c;
        return -1;
    };
    int rows = 0, cols = 0;
    for (int pair = 0; pair < 3; ++pair)
    {
        // Read at the upper row of the pair (0, 2, 4), because wxGrid gives the span at the main
        // cell and an offset at a covered one.
        grid->GetCellSize(2 * pair, col("json_id"), &rows, &cols);
        EXPECT_EQ(rows, 2) << pair;
        grid->GetCellSize(2 * pair, col("json_origine"), &rows, &cols);
        EXPECT_EQ(rows, 1) << "the origin stands per row";
        grid->GetCellSize(2 * pair, col("Nom"), &rows, &cols);
        EXPECT_EQ(rows, 1) << "the identity stands per row";
    }
    // The attribute comes with a reference that DecRef gives back. The context is returned by
    // value, and a null one becomes a default context, so a missing context fails the expectation
    // instead of being dereferenced.
    const auto context = [grid](int row, int c) {
        wxGridCellAttr* attr = grid->GetOrCreateCellAttr(row, c);
        advGridCellContext* drawn = SendCellContext(grid, row, c, attr, false);
        attr->DecRef();
        return drawn ? *drawn : advGridCellContext();
    };
    const wxColour white(255, 255, 255), grey(230, 230, 230);
    EXPECT_EQ(context(0, col("json_id")).bkColorStart, white);
    EXPECT_EQ(context(1, col("Nom")).bkColorStart, white);
    EXPECT_EQ(context(2, col("json_id")).bkColorStart, grey);
    EXPECT_EQ(context(4, col("json_id")).bkColorStart, white);
    // Verdict 1 is green, -1 grey and 0 red with white text. These colours replace the
    // competitor's background: row 0 is white in json_id but green here.
    EXPECT_EQ(context(0, col("json_validite")).bkColorStart, wxColour(0, 192, 0));
    EXPECT_EQ(context(2, col("json_validite")).bkColorStart, wxColour(192, 192, 192));
    EXPECT_EQ(context(4, col("json_validite")).bkColorStart, wxColour(192, 0, 0));
    EXPECT_EQ(context(4, col("json_validite")).textColor, white);
    EXPECT_TRUE(context(3, col("Code_coureur")).font.GetWeight() >= wxFONTWEIGHT_BOLD);
    // No sort, no edit.
    EXPECT_FALSE(grid->SortColumn(col("Nom")));
    EXPECT_FALSE(grid->IsEditable());
    // The answer depends on the name alone, as this column is not in the table above. Case counts:
    // "Json_id" is refused although "json_id" was merged.
    EXPECT_TRUE(dialogVerifLicenceKVB::IsMergedColumn("json_Commentaire"));
    EXPECT_FALSE(dialogVerifLicenceKVB::IsMergedColumn("json_origine"));
    EXPECT_FALSE(dialogVerifLicenceKVB::IsMergedColumn("Json_id"));
}
