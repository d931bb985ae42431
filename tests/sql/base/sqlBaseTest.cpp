/*
 * Exercises sqlBase, a set of named tables, through lookup, renaming and removal, dotted paths to
 * cells, copies with their foreign keys, and XML written and read back. Several cases start from
 * Competition, which builds two linked tables with a chosen number of rows, and compare what the
 * base returns with those known values. AssertCounter separates misuse, which raises an assertion,
 * from things merely absent, which quietly give a null or the default. Importing XML needs a
 * second base as a template, and the tables read keep foreign keys that point into that template,
 * so it has to outlive them.
 */
#include <memory>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

#include "testMessageLines.h"
#include "advXmlDocument.h"
#include "sqlBase.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// Epreuve (Code_evenement, Code, Libelle) and Resultat (Code_evenement,
// Code_epreuve, Dossard, Tps) with a foreign key to Epreuve.
std::unique_ptr<sqlBase> Competition(int rows)
{
    // The raw table pointers stay usable after the base has taken the tables over. With rows at 3,
    // Epreuve gets 3 rows and Resultat gets 6, two for each event.
    auto base = std::make_unique<sqlBase>();
    auto* events = new sqlTable("Epreuve");
    events->AddColumnLong("Code_evenement");
    events->AddColumnLong("Code");
    events->AddColumnChar("Libelle");
    events->SetPrimary("Code_evenement,Code");
    auto* results = new sqlTable("Resultat");
    results->AddColumnLong("Code_evenement");
    results->AddColumnLong("Code_epreuve");
    results->AddColumnLong("Dossard");
    results->AddColumnChrono("Tps");
    results->SetPrimary("Code_evenement,Code_epreuve,Dossard");
    // The index lists pair up by position: column 0 refers to column 0, and Code_epreuve (column
    // 1) refers to Code (column 1).
    results->AddForeignKey({0, 1}, events, {0, 1});
    for (int r = 0; r < rows; ++r)
    {
        events->AddRow();
        events->SetCellInt(0, r, 12);
        events->SetCellInt(1, r, r + 1);
        // The label mixes an accent, angle brackets, an ampersand and quotes, so that the XML
        // cases meet both escaping and UTF-8. The loop index serves as the row number because the
        // table starts empty.
        events->SetCell(2, r, wxString::Format(L"Épreuve <%d> & \"co\"", r + 1));
        for (int b = 0; b < 2; ++b)
        {
            // The row number differs from the event's, so the returned index is used: for r = 1
            // and b = 1 it is 3, and the bib is 11.
            const int x = results->AddRow();
            results->SetCellInt(0, x, 12);
            results->SetCellInt(1, x, r + 1);
            results->SetCellInt(2, x, 10 * r + b);
            // Only the second result of each pair gets a time. The first keeps a null Tps, so null
            // and filled cells both go through the copies and the XML.
            if (b)
                results->SetCellInt(3, x, 61234 + r);
        }
    }
    base->AddTable(events);
    base->AddTable(results);
    return base;
}
} // namespace

// Names are matched with case, and each name occurs once in the base. The steps build on each
// other, so the counts and indexes below depend on the order of the calls.
TEST(sqlBase, TablesByName)
{
    sqlBase base;
    auto* first = new sqlTable("Epreuve");
    EXPECT_TRUE(base.AddTable(first));
    EXPECT_TRUE(base.AddTable(new sqlTable("Coureur")));
    EXPECT_EQ(base.GetNbTables(), 2);
    EXPECT_EQ(base.GetTable("Epreuve"), first);
    EXPECT_EQ(base.GetTable("epreuve"), nullptr);

    // A table of the same name replaces (and deletes) the one there.
    auto* second = new sqlTable("Epreuve");
    // From here on the pointer to the first table dangles and must not be read; only the second
    // one is compared.
    EXPECT_TRUE(base.AddTable(second));
    EXPECT_EQ(base.GetNbTables(), 2);
    EXPECT_EQ(base.GetTable("Epreuve"), second);
    // Adding the table it holds changes nothing.
    EXPECT_TRUE(base.AddTable(second));
    EXPECT_EQ(base.GetTable("Epreuve"), second);

    // Coureur now comes first although Epreuve was added before it, so an index must not be kept
    // across a replacement.
    EXPECT_EQ(base.GetTableByIndex(0)->GetName(), "Coureur");
    EXPECT_EQ(base.GetTableByIndex(1)->GetName(), "Epreuve");
    {
        // Null arguments and indexes outside 0 to 1 count as misuse: the four calls give one
        // assertion each, besides their null or false result.
        AssertCounter asserts;
        EXPECT_FALSE(base.AddTable(nullptr));
        EXPECT_EQ(base.GetTableByIndex(2), nullptr);
        EXPECT_EQ(base.GetTableByIndex(-1), nullptr);
        EXPECT_FALSE(base.RemoveTableObject(nullptr));
        EXPECT_EQ(asserts.Count(), 4);
    }

    EXPECT_FALSE(base.RenameTable("Missing", "X"));
    EXPECT_FALSE(base.RenameTable("Coureur", "Epreuve")); // in use
    // A rename has to change both the name the base looks up and the name the table itself
    // reports, hence the three checks that follow.
    EXPECT_TRUE(base.RenameTable("Coureur", "Concurrent"));
    EXPECT_EQ(base.GetTable("Coureur"), nullptr);
    EXPECT_EQ(base.GetTable("Concurrent")->GetName(), "Concurrent");
    EXPECT_EQ(base.GetNbTables(), 2);

    EXPECT_FALSE(base.RemoveTable("Missing"));
    EXPECT_TRUE(base.RemoveTable("Concurrent"));
    EXPECT_EQ(base.GetNbTables(), 1);
    // This table has the right name but is not the object in the base. Removal by object goes by
    // identity, so it is refused and the real Epreuve stays.
    sqlTable stranger("Epreuve");
    EXPECT_FALSE(base.RemoveTableObject(&stranger));
    EXPECT_TRUE(base.RemoveTableObject(second));
    EXPECT_EQ(base.GetNbTables(), 0);
}

TEST(sqlBase, RowsRecordsOriginsAndKeys)
{
    auto base = Competition(3);
    sqlTable* events = base->GetTable("Epreuve");
    // Row 1 holds Code 2. The by-name getters of the base read the table's current record and not
    // its rows, so this copy is what makes them return 2 further down.
    events->CopyRowToRecord(1);
    base->SetTablesOrigin("competition");
    EXPECT_EQ(events->GetOrigin(), "competition");
    EXPECT_EQ(base->GetIntByName("Epreuve", "Code", -5), 2);
    EXPECT_EQ(base->GetIntByName("Absent", "Code", -5), -5);
    EXPECT_EQ(base->GetStringByName("Absent", "Code", "nul"), "nul");
    EXPECT_EQ(base->GetStringByName("Epreuve", "Code", "nul"), "2");

    // Removing the rows leaves the record alone, so Code still reads 2. Truncate clears the record
    // as well, after which the getter falls back to its default.
    base->RemoveAllRows();
    EXPECT_EQ(events->GetNbRows(), 0);
    EXPECT_EQ(base->GetIntByName("Epreuve", "Code", -5), 2);
    base->Truncate();
    EXPECT_EQ(base->GetStringByName("Epreuve", "Code", "nul"), "nul");

    // The key is emptied first, so that the {2} found at the end can only come from the style put
    // on column 2.
    events->SetPrimaryColumns({});
    events->SetColumnStyle(2, 16 | 64);
    base->SetPrimaryFromStyle();
    EXPECT_EQ(events->GetPrimary(), (sqlIndexArray{2}));
}

TEST(sqlBase, PathsToColumnsAndCells)
{
    // Table and column exist here but there are no rows, so row 0 and the last row are both absent
    // and give null.
    auto empty = Competition(0);
    EXPECT_EQ(empty->GetCellData("Epreuve.Code", 0), nullptr);
    EXPECT_EQ(empty->GetLastCellData("Epreuve.Code"), nullptr);

    auto base = Competition(3);
    AssertCounter asserts;
    // A path is a table and a column joined by a dot, with blanks around either part ignored: "
    // Epreuve  .  Code " at row 1 gives "2". One part, three parts, an unknown name, or a row
    // outside 0 to 2 gives null.
    struct Case
    {
        const char* path;
        int row;
        const char* cell; // nullptr: no value
    } cases[] = {
        {"Epreuve.Code", 0, "1"},
        {"  Epreuve  .  Code ", 1, "2"},
        {"Epreuve", 0, nullptr},
        {"Epreuve.Code.X", 0, nullptr},
        {"Epreuve.Nothing", 0, nullptr},
        {"Nothing.Code", 0, nullptr},
        {"Epreuve.Code", 3, nullptr},
        {"Epreuve.Code", -1, nullptr},
        {".", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const sqlData* value = base->GetCellData(c.path, c.row);
        if (c.cell)
        {
            // The assertion leaves the test at once, so the next line never follows a null
            // pointer.
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->UnLoad(), c.cell);
        }
        else
            EXPECT_EQ(value, nullptr);
    }
    EXPECT_EQ(base->GetLastCellData("Epreuve.Code")->UnLoad(), "3");
    EXPECT_EQ(base->GetFieldByPath("Resultat.Tps")->GetType(), sqlTypeChrono);
    EXPECT_EQ(base->GetFieldByPath("Resultat.Nothing"), nullptr);
    EXPECT_EQ(base->GetFieldByIndex("Resultat", 2)->GetName(), "Dossard");
    EXPECT_EQ(base->GetFieldByIndex("Nothing", 2), nullptr);
    EXPECT_EQ(base->GetRecord("Nothing"), nullptr);
    // The quiet lookups must all come before the count of 0 is checked, because the last lookup of
    // this test raises an assertion on purpose.
    EXPECT_EQ(base->GetField("Nothing", "Code"), nullptr);
    EXPECT_EQ(asserts.Count(), 0); // missing things are no misuse here
    EXPECT_EQ(base->GetField("Epreuve", "Nothing"), nullptr);
    EXPECT_EQ(asserts.Count(), 1); // but a missing column of the record is
}

TEST(sqlBase, CopyRebindsForeignKeys)
{
    auto source = Competition(2);
    // A key to a table that the base does not hold.
    sqlTable outside("Lieu");
    outside.AddColumnLong("Code");
    // Epreuve now has a key whose target is on the stack and outside the base. A copy has no table
    // of its own to bind it to.
    source->GetTable("Epreuve")->AddForeignKeyColumn(0, &outside, 0);

    // The two ways to copy are tried side by side: a clone with its rows, and a copy constructor
    // told to take the structure alone.
    std::unique_ptr<sqlBase> copy(source->Clone(true));
    std::unique_ptr<sqlBase> schema(new sqlBase(*source, false));
    source.reset(); // the copies stand alone

    for (const sqlBase* b : {copy.get(), schema.get()})
    {
        sqlTable* results = b->GetTable("Resultat");
        sqlTable* events = b->GetTable("Epreuve");
        ASSERT_NE(results, nullptr);
        ASSERT_EQ(results->GetNbForeignKeys(), 1);
        // The key must point at the Epreuve of the same copy. If it still pointed at the source's
        // table, it would dangle now that the source is gone.
        EXPECT_EQ(results->GetForeignKey(0)->GetReferencedTable(), events);
        // The key to the outside table is kept in the copy, but with a null target, so code that
        // walks foreign keys has to allow for null.
        EXPECT_EQ(events->GetForeignKey(0)->GetReferencedTable(), nullptr);
        EXPECT_EQ(results->GetPrimary(), (sqlIndexArray{0, 1, 2}));
        // The clause uses the column names of the referenced table, so Code_epreuve appears as
        // Code. With -1 as the row there is no value for either column and both are written as
        // null.
        EXPECT_EQ(results->GetForeignKeyWhere(results->GetForeignKey(0), -1, true),
                  " Where Code_evenement=null And Code=null ");
    }
    // Two events with two results each make 4 rows in the full copy; the structure copy keeps the
    // 4 columns and no rows.
    EXPECT_EQ(copy->GetTable("Resultat")->GetNbRows(), 4);
    EXPECT_EQ(schema->GetTable("Resultat")->GetNbRows(), 0);
    EXPECT_EQ(schema->GetTable("Resultat")->GetNbColumns(), 4);
}

TEST(sqlBase, SaveXmlOfAnEmptyBase)
{
    TempFolder folder;
    const std::string path = folder.Native("empty.xml");
    sqlBase base;
    ASSERT_TRUE(base.SaveXML(path));
    // The whole file is compared, which fixes the declaration, the two-space indent, the
    // self-closed base element and the final newline.
    EXPECT_EQ(FileBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <base/>\n</root>\n");

    AssertCounter asserts;
    EXPECT_FALSE(base.ExportXML(nullptr));
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_FALSE(base.SaveXML(folder.File("missing/folder/x.xml")));
}

TEST(sqlBase, SaveXmlAndImportThroughATemplate)
{
    TempFolder folder;
    const std::string path = folder.Native("base.xml");
    auto source = Competition(3);
    ASSERT_TRUE(source->SaveXML(path));
    const std::string bytes = FileBytes(path);
    EXPECT_NE(bytes.find("<table name=\"Epreuve\">"), std::string::npos);
    // The accented letter is the UTF-8 pair C3 89. Angle brackets and the ampersand are escaped,
    // while the quotes stay as they are, which XML allows in element text.
    EXPECT_NE(bytes.find("<Libelle>\xC3\x89preuve &lt;1&gt; &amp; \"co\"</Libelle>"), std::string::npos);

    // The node found below belongs to this document, so the document must stay alive until the
    // import is done.
    advXmlDocument doc(path);
    const wxXmlNode* element = doc.FindNode("root/base");
    ASSERT_NE(element, nullptr);

    // The template: the same tables without rows.
    std::unique_ptr<sqlBase> models(source->Clone(false));
    // Starts as false, so that a true afterwards must have been set by the import.
    bool complete = false;
    // Declared after the template and therefore destroyed before it, which matters because its
    // foreign keys point to the template's tables.
    std::unique_ptr<sqlBase> read(models->ImportXML(element, &complete));
    EXPECT_TRUE(complete);
    ASSERT_EQ(read->GetNbTables(), 2);
    for (const char* name : {"Epreuve", "Resultat"})
    {
        wxString message;
        EXPECT_TRUE(source->GetTable(name)->CompareTable(read->GetTable(name), message)) << message;
    }
    sqlTable* results = read->GetTable("Resultat");
    EXPECT_EQ(results->GetPrimary(), (sqlIndexArray{0, 1, 2}));
    // The keys of a read table refer to the template's tables.
    EXPECT_EQ(results->GetForeignKey(0)->GetReferencedTable(), models->GetTable("Epreuve"));
    EXPECT_EQ(models->GetTable("Resultat")->GetNbRows(), 0);
}

// A base whose cells hold what XML cannot carry as it is: the file reads in
// Python's XML reader and comes back whole in ours, or the save is refused
// and the previous file stays.
TEST(sqlBase, SaveXmlReadsBackOrIsRefused)
{
    // Control characters, zero included, and texts of blanks or line ends must survive the round
    // trip. U+FFFE and U+FFFF, which XML 1.0 excludes, must make the save fail.
    struct Case
    {
        wxString text;
        bool saved;
    } cases[] = {
        {wxString("a") + wxUniChar(0x01) + "b" + wxUniChar(0x08) + wxUniChar(0x0B) + wxUniChar(0x0C), true},
        {wxString(wxUniChar(0)) + "x" + wxUniChar(0), true},
        {wxString(wxUniChar(0x0E)) + wxUniChar(0x1F), true},
        {wxString(wxUniChar(0x241F)) + "01", true},
        {"   ", true},
        {"\n x\r\n", true},
        {wxString("a") + wxUniChar(0xFFFF), false},
        {wxString(wxUniChar(0xFFFE)), false},
    };
    TempFolder folder;
    // One gathers the quoted paths of the saved files for the command line, the other the output
    // expected from Python, one line per file.
    std::string saved, counts;
    int i = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text.utf8_str()));
        const std::string path = folder.Native("controls" + std::to_string(i++) + ".xml");
        auto source = Competition(2);
        source->GetTable("Epreuve")->SetCell(2, 1, c.text);
        // A smaller but valid file is put at the path first. A refused save must leave exactly
        // these bytes, which shows that it does not truncate the file before failing.
        ASSERT_TRUE(Competition(1)->SaveXML(path));
        const std::string before = FileBytes(path);
        EXPECT_EQ(source->SaveXML(path), c.saved);
        if (!c.saved)
        {
            EXPECT_EQ(FileBytes(path), before);
            // Refused cases must not reach the Python check: the file left behind comes from a
            // base of one event and has 3 rows, not 6.
            continue;
        }
        advXmlDocument doc(path);
        std::unique_ptr<sqlBase> models(source->Clone(false));
        std::unique_ptr<sqlBase> read(models->ImportXML(doc.FindNode("root/base")));
        wxString message;
        EXPECT_TRUE(source->GetTable("Epreuve")->CompareTable(read->GetTable("Epreuve"), message)) << message;
        saved += " '" + path + "'";
        // Two events and four results make 6 row elements.
        counts += "6\n";
    }
    // Python's reader finds every row of every saved file.
    EXPECT_EQ(RunCommand("python3 -c \"import sys, xml.etree.ElementTree as E\n"
                         "for f in sys.argv[1:]: print(len(E.parse(f).findall('base/table/row')))\"" +
                         saved + " 2>&1"),
              counts);
}

TEST(sqlBase, ImportXmlReportsAnUnknownTable)
{
    advXmlDocument doc;
    // The note element is skipped without complaint, whereas the unknown table ends the import:
    // Epreuve before it is kept and Resultat after it is not read. That leaves one table and one
    // message.
    ASSERT_TRUE(doc.LoadFromString("<base><note/><table name=\"Epreuve\"><row><Code>4</Code></row></table>"
                                   "<table name=\"Inconnue\"><row/></table>"
                                   "<table name=\"Resultat\"><row><Dossard>9</Dossard></row></table></base>"));
    auto models = Competition(0);
    MessageLines sink;
    // Preset to the opposite of the expected result, here and again before the second import, so
    // that a flag left untouched is noticed.
    bool complete = true;
    std::unique_ptr<sqlBase> read(models->ImportXML(doc.GetRoot(), &complete, &sink));
    EXPECT_FALSE(complete);
    ASSERT_EQ(read->GetNbTables(), 1);
    EXPECT_EQ(read->GetTable("Epreuve")->GetCell(1, 0), "4");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, advMESSAGE_ERROR);
    EXPECT_TRUE(sink.lines[0].first.StartsWith("sqlBase::ImportXML : table inconnue \"Inconnue\""));

    advXmlDocument none;
    ASSERT_TRUE(none.LoadFromString("<base><other/></base>"));
    complete = false;
    std::unique_ptr<sqlBase> nothing(models->ImportXML(none.GetRoot(), &complete, &sink));
    // A base element without any table is a complete import of nothing, not a failure.
    EXPECT_TRUE(complete);
    EXPECT_EQ(nothing->GetNbTables(), 0);
}
