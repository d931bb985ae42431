/*
 * Checks that sqlConfig stores records and tables in an INI file and reads them back. A record
 * becomes keys in the config's current group, and a table becomes subgroups row0, row1 and so on,
 * so the caller has to set the path before each call. TempIni supplies a separate file for each
 * test, and opening it twice shows that the data really went through the file. The remaining cases
 * cover gaps in the row numbers, the clearing of old content, and refused arguments.
 */
#include <memory>

#include <wx/filename.h>
#include <wx/log.h>

#include "advConfig.h"
#include "sqlConfig.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// An INI file in a folder of its own.
struct TempIni
{
    // The folder must be declared before the path, because members are initialised in this order
    // and the path is built from the folder.
    TempFolder folder{"sqlConfigTest"};
    wxString path = folder.File("app.ini");
    // Each call makes a new config object on the same path, so a later one sees what an earlier
    // one has saved.
    std::unique_ptr<advConfig> Open() const
    {
        wxLogNull quiet; // a missing file is reported; expected here
        return std::make_unique<advConfig>(path);
    }
};

std::unique_ptr<sqlTable> CompetitorList()
{
    auto table = std::make_unique<sqlTable>("competitors");
    table->AddColumnLong("Dossard");
    table->AddColumnChar("Nom", 30);
    table->AddColumnDouble("Points");
    return table;
}

// A null points argument leaves the Points cell null, which is not the same as the text "0"; the
// round trip has to keep the two apart.
void AddCompetitor(sqlTable& table, const char* bib, const wxString& name, const char* points)
{
    const int row = table.AddRow(nullptr);
    table.SetCellByName("Dossard", row, bib);
    table.SetCellByName("Nom", row, name);
    if (points)
        table.SetCellByName("Points", row, points);
    else
        table.SetCellNull(table.GetIndexColumn("Points"), row, true);
}

// Turns a table into text for a single comparison. Nulls are spelled out, so Dupont's row reads
// 7|Dupont|<null> and a null cannot pass for an empty cell.
wxString Dump(const sqlTable& table)
{
    wxString text;
    for (int r = 0; r < table.GetNbRows(); ++r)
        for (int c = 0; c < table.GetNbColumns(); ++c)
            text += table.GetCell(c, r, wxString(), "<null>") + (c + 1 < table.GetNbColumns() ? "|" : "\n");
    return text;
}
} // namespace

TEST(sqlConfig, TableRoundTripsThroughTheFile)
{
    TempIni ini;
    auto table = CompetitorList();
    AddCompetitor(*table, "12", L"Noël Épée", "25.5");
    AddCompetitor(*table, "7", "Dupont", nullptr);
    AddCompetitor(*table, "3", "", "0");
    {
        // The enclosing block ends this config before the next one is opened, so that the second
        // reads the file and not shared memory.
        auto config = ini.Open();
        config->SetPath("/grid_competitors");
        ASSERT_TRUE(sqlConfig::WriteTable(*config, table.get()));
    }
    auto config = ini.Open();
    config->SetPath("/grid_competitors");
    // Row groups are numbered from 0, so the third competitor is in row2.
    EXPECT_TRUE(config->HasGroup("row2"));
    auto back = CompetitorList();
    AddCompetitor(*back, "99", "stale", "1"); // replaced by what the file holds
    ASSERT_TRUE(sqlConfig::ReadTable(*config, back.get()));
    EXPECT_EQ(Dump(*back), Dump(*table));
    EXPECT_EQ(config->GetPath(), "/grid_competitors");
}

TEST(sqlConfig, RecordRoundTripAndMissingKeys)
{
    TempIni ini;
    auto config = ini.Open();
    auto table = CompetitorList();
    sqlRecord* record = table->GetRecord();
    record->SetByName("Dossard", "42");
    record->SetByName("Nom", L"Zoé");
    record->SetByName("Points", "3.25");
    config->SetPath("/current");
    ASSERT_TRUE(sqlConfig::WriteRecord(*config, record));
    EXPECT_EQ(config->Read("Dossard", ""), "42");

    auto other = CompetitorList();
    // The 8 must give way to the stored 3.25; a read that left existing fields alone would be
    // caught here.
    other->GetRecord()->SetByName("Points", "8");
    ASSERT_TRUE(sqlConfig::ReadRecord(*config, other->GetRecord()));
    EXPECT_EQ(other->GetRecord()->GetStringByName("Nom"), L"Zoé");
    EXPECT_EQ(other->GetRecord()->GetIntByName("Dossard"), 42);
    EXPECT_DOUBLE_EQ(other->GetRecord()->GetDoubleByName("Points"), 3.25);

    config->SetPath("/elsewhere"); // no keys: every field reads as null
    ASSERT_TRUE(sqlConfig::ReadRecord(*config, other->GetRecord()));
    EXPECT_TRUE(other->GetRecord()->IsNullByName("Dossard"));
    EXPECT_TRUE(other->GetRecord()->IsNullByName("Points"));
}

TEST(sqlConfig, ReadingStopsAtTheFirstMissingRow)
{
    TempIni ini;
    auto config = ini.Open();
    // The pointer moved by 3 skips the letters of "row", so row1 stores "1". With row2 absent,
    // reading ends after two rows and row3 is never reached.
    for (const char* row : {"row0", "row1", "row3"})
        config->Write(wxString("/t/") + row + "/Dossard", wxString(row + 3));
    config->SetPath("/t");
    auto table = CompetitorList();
    ASSERT_TRUE(sqlConfig::ReadTable(*config, table.get()));
    ASSERT_EQ(table->GetNbRows(), 2);
    EXPECT_EQ(table->GetCellByName("Dossard", 1), "1");
}

TEST(sqlConfig, WritingAnEmptyTableEmptiesTheGroup)
{
    TempIni ini;
    auto config = ini.Open();
    // Old content of several kinds is planted: rows with a gap between them, a plain key, and a
    // key in another group. Writing must clear the whole current group, or stale rows would be
    // read back later, but must not touch /kept.
    config->Write("/t/row0/Dossard", 1L);
    config->Write("/t/row5/Dossard", 2L);
    config->Write("/t/other", 3L);
    config->Write("/kept/k", 4L);
    config->SetPath("/t");
    auto table = CompetitorList();
    ASSERT_TRUE(sqlConfig::WriteTable(*config, table.get()));
    EXPECT_EQ(config->GetPath(), "/t");
    EXPECT_EQ(config->GetNumberOfEntries(), 0u);
    EXPECT_EQ(config->GetNumberOfGroups(), 0u);
    EXPECT_EQ(config->ReadInt("/kept", "k", 0), 4);
}

TEST(sqlConfig, NullArgumentsAndTheRootGroupAreRefused)
{
    TempIni ini;
    auto config = ini.Open();
    config->Write("/kept/k", 4L);
    AssertCounter asserts;
    EXPECT_FALSE(sqlConfig::ReadRecord(*config, nullptr));
    EXPECT_FALSE(sqlConfig::WriteRecord(*config, nullptr));
    EXPECT_FALSE(sqlConfig::ReadTable(*config, nullptr));
    // Moves away from the root, so that the null table is the reason for the refusal that follows.
    config->SetPath("/t");
    EXPECT_FALSE(sqlConfig::WriteTable(*config, nullptr));
    auto table = CompetitorList();
    // Writing a table empties the current group first. At the root that would wipe the entire
    // file, /kept included, so the call is refused.
    config->SetPath("/");
    EXPECT_FALSE(sqlConfig::WriteTable(*config, table.get()));
    // Four null arguments and one write at the root: each refusal raises one assertion.
    EXPECT_EQ(asserts.Count(), 5);
    EXPECT_EQ(config->ReadInt("/kept", "k", 0), 4);
}
