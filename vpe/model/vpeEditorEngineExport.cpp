// The engine's data outputs: the table of a report's "label" and "body"
// texts, the report's "body" table as CSV, and the spreadsheet workbooks
// (the text table, the body table, every page on a grid).
#include "advTools.h"
#include "luaAppConsole.h"
#include "sqlTable.h"
#include "vpeEditorEngine.h"
#include "vpeXlsxWriter.h"

namespace
{
// The page export's merge distance of close edges: 2.5 mm.
constexpr int kGridTolerance = 25;

// Both edges of the rectangle (the last unit inside); equal values merge
// when the writer prepares the lists.
void AddEdges(std::vector<int>& x, std::vector<int>& y, const wxRect& rect)
{
    x.push_back(rect.x);
    x.push_back(rect.x + rect.width - 1);
    y.push_back(rect.y);
    y.push_back(rect.y + rect.height - 1);
}

// The table a template holds in the Lua global "body", null when none.
sqlTable* BodyTable(vpeTemplateLink* link)
{
    luaAppConsole* lua = link ? link->GetLuaConsole(false) : nullptr;
    return lua ? lua->GetGlobalSqlTable("body") : nullptr;
}
} // namespace

sqlTable* vpeEditorEngine::BuildTextTable()
{
    if (!m_template)
        return nullptr;
    auto* table = new sqlTable(wxString());
    const int labelGroup = m_template->GetGroupId("label");
    const int bodyGroup = m_template->GetGroupId("body");
    bool labelLineFound = false;
    bool labelsTaken = false;
    int labelY = 0;
    bool lineStarted = false;
    int lineY = 0;
    int cell = 0;
    for (int n = 1; n <= GetPageCount(); ++n)
    {
        for (int id : m_document.GetPage(n)->GetIds())
        {
            const vpeObject* object = GetTextObject(id);
            if (!object)
                continue;
            const auto* text = static_cast<const vpeObjectText*>(object);
            const int y = object->GetRect().y;
            if (object->GetGroupId() == labelGroup)
            {
                // The columns come from the first label line only: the same
                // line repeated on later pages adds nothing.
                if (!labelLineFound)
                {
                    labelLineFound = true;
                    labelY = y;
                }
                if (!labelsTaken && y == labelY)
                    table->AddColumnChar(text->GetText(), 1);
                continue;
            }
            if (object->GetGroupId() != bodyGroup)
                continue;
            if (labelLineFound)
                labelsTaken = true;
            if (!lineStarted || y != lineY)
            {
                if (lineStarted && cell > 0)
                    table->AddRow(nullptr);
                if (table->GetRecord())
                    table->GetRecord()->SetNull(-1, true);
                cell = 0;
                lineStarted = true;
                lineY = y;
            }
            while (cell >= table->GetNbColumns())
                table->AddColumnChar(wxString::Format("col%d", table->GetNbColumns()), 1);
            table->GetRecord()->Set(cell, text->GetText());
            ++cell;
        }
        // A new page ends the label line (its repeat adds no column) and
        // the body line: the next page's first line at the same y is a row
        // of its own.
        if (labelLineFound)
            labelsTaken = true;
        if (lineStarted && cell > 0)
            table->AddRow(nullptr);
        lineStarted = false;
        cell = 0;
    }
    // The last line; a table without body texts has no row.
    if (lineStarted && cell > 0)
        table->AddRow(nullptr);
    return table;
}

bool vpeEditorEngine::ExportCsv(const wxString& fileName)
{
    const sqlTable* body = BodyTable(m_template.get());
    luaAppConsole* lua = m_template ? m_template->GetLuaConsole(false) : nullptr;
    if (!body)
        return false;
    return body->ExportCSV(fileName, wxFONTENCODING_CP1252, '|', lua ? lua->GetMessage() : nullptr);
}

bool vpeEditorEngine::ExportSpreadsheetTable(const wxString& fileName)
{
    // Without a template no object is known to be a "body" cell: nothing
    // is written (the caller says so).
    std::unique_ptr<sqlTable> table(BuildTextTable());
    if (!table)
        return false;
    return vpeXlsxWriter::SaveTable(*table, fileName);
}

bool vpeEditorEngine::ExportSpreadsheetBody(const wxString& fileName)
{
    const sqlTable* body = BodyTable(m_template.get());
    return body && vpeXlsxWriter::SaveTableFormattedAndRaw(*body, fileName);
}

bool vpeEditorEngine::ExportSpreadsheetPages(const wxString& fileName)
{
    vpeXlsxWriter writer(fileName);
    if (!writer.IsOk())
        return false;
    for (int n = 1; n <= GetPageCount(); ++n)
    {
        lxw_worksheet* sheet = writer.AddSheet(wxString::Format("Page %d", n));
        const vpePage* page = m_document.GetPage(n);
        std::vector<int> x{0}, y{0};
        for (int id : page->GetIds())
            if (const vpeObject* object = GetObject(id))
                AddEdges(x, y, object->GetRect());
        writer.SetColumns(sheet, x, y, kGridTolerance);
        for (int id : page->GetIds())
            writer.WriteObject(sheet, GetObject(id), x, y);
    }
    return writer.Close();
}
