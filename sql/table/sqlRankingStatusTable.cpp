// The loader of the ranking statuses: "./res/res.xml" read into the
// process-wide table, whose rows the lookups (sqlRankingStatus.cpp) then
// index. The lookups need no table: values stay below the tables.
#include "sqlRankingStatus.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "sqlData.h"
#include "sqlTable.h"

namespace
{
// The columns of the table, in their order.
enum StatusColumn
{
    kStatus,
    kChrono,
    kOrder,
    kCode,
    kLabel,
    kCodeInter,
    kLabelInter
};
const char* const kColumnNames[] = {"status", "chrono", "order", "code", "label", "code_inter", "label_inter"};

sqlTable& StatusTable()
{
    static sqlTable table{"ranking_status"};
    return table;
}

// The rows of the table as the lookups read them: texts as displayed (a null
// cell is the empty text), "chrono" with the default -1 and "order" with the
// default 0.
std::vector<sqlRankingStatus::Entry> StatusEntries(const sqlTable& table)
{
    std::vector<sqlRankingStatus::Entry> rows;
    rows.reserve(static_cast<size_t>(table.GetNbRows()));
    for (int i = 0; i < table.GetNbRows(); ++i)
    {
        sqlRankingStatus::Entry r;
        r.status = table.GetCell(kStatus, i, wxString(), wxString());
        r.chrono = table.GetCellInt(kChrono, i, -1);
        r.order = table.GetCellInt(kOrder, i, 0);
        r.code = table.GetCell(kCode, i, wxString(), wxString());
        r.label = table.GetCell(kLabel, i, wxString(), wxString());
        r.codeInter = table.GetCell(kCodeInter, i, wxString(), wxString());
        r.labelInter = table.GetCell(kLabelInter, i, wxString(), wxString());
        rows.push_back(std::move(r));
    }
    return rows;
}

// The leading base-10 integer of an attribute, saturated to 32 bits.
int32_t ReadInteger(const wxString& text)
{
    const int64_t v = sqlLong::LeadingInteger(text);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Appends one row per status element of the file to the table.
void ReadRows(const wxString& path, sqlTable& table)
{
    if (!wxFileName::FileExists(path))
        return;
    advXmlDocument doc;
    {
        wxLogNull quiet; // a broken file is reported by the checks that follow
        if (!doc.Load(path, "UTF-8"))
            return;
    }
    const wxXmlNode* statuses = doc.GetRoot() ? doc.FindNode("root/ranking_status") : nullptr;
    if (!statuses)
        return;
    sqlRecord& record = *table.GetRecord();
    for (const wxXmlNode* n = statuses->GetChildren(); n; n = n->GetNext())
    {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        advTools::Assert(n->HasAttribute("status"));
        record.SetNull(-1, true);
        wxString value;
        for (int column : {kStatus, kCode, kLabel, kCodeInter, kLabelInter})
            if (n->GetAttribute(kColumnNames[column], &value))
                record.Set(column, value); // an empty text is null
        for (int column : {kChrono, kOrder})
            if (n->GetAttribute(kColumnNames[column], &value))
                record.SetLong(column, ReadInteger(value));
        table.AddRow();
    }
}
} // namespace

void sqlRankingStatus::Load(const wxString& path)
{
    sqlTable& table = StatusTable();
    if (table.GetNbColumns() == 0)
    {
        table.AddColumnChar(kColumnNames[kStatus], 1);
        table.AddColumnLong(kColumnNames[kChrono]);
        table.AddColumnLong(kColumnNames[kOrder]);
        for (int column : {kCode, kLabel, kCodeInter, kLabelInter})
            table.AddColumnChar(kColumnNames[column], 1);
    }
    if (table.GetNbRows() > 0)
        return;
    ReadRows(path, table);
    std::vector<Entry> entries = StatusEntries(table);
    const bool hasKo = std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.status == "ko"; });
    SetEntries(std::move(entries));
    advTools::Assert(GetChrono("ok") == 1);
    advTools::Assert(GetChrono("ko") == -1 && hasKo);
    advTools::Assert(GetChrono("zero") == 0);
}

void sqlRankingStatus::Reset()
{
    sqlTable& table = StatusTable();
    table.RemoveAllRows();
    SetEntries(StatusEntries(table));
}

const sqlTable& sqlRankingStatus::GetTable()
{
    return StatusTable();
}

