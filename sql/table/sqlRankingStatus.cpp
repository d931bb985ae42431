#include "sqlRankingStatus.h"

#include <limits>
#include <unordered_map>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "sqlChrono.h"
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

// One row as the lookups read it: texts as displayed (a null cell is the
// empty text), "chrono" with the default -1 and "order" with the default 0.
struct Row
{
    wxString status;
    int32_t chrono = -1;
    int order = 0;
    wxString code;
    wxString label;
    wxString codeInter;
    wxString labelInter;
};

// The table itself, and the rows as the lookups read them.
struct Table
{
    sqlTable table{"ranking_status"};
    std::vector<Row> rows;
    // First row of each number, of each status word, and the smallest order
    // of each group of statuses: built once when the rows are read, since
    // every time shown or compared goes through them.
    std::unordered_map<int32_t, size_t> byChrono;
    std::unordered_map<wxString, size_t> byWord;
    std::unordered_map<int32_t, int> groupOrder;

    // Reads the rows of the table and indexes them.
    void Index()
    {
        rows.clear();
        for (int i = 0; i < table.GetNbRows(); ++i)
        {
            Row r;
            r.status = table.GetCell(kStatus, i, wxString(), wxString());
            r.chrono = table.GetCellInt(kChrono, i, -1);
            r.order = table.GetCellInt(kOrder, i, 0);
            r.code = table.GetCell(kCode, i, wxString(), wxString());
            r.label = table.GetCell(kLabel, i, wxString(), wxString());
            r.codeInter = table.GetCell(kCodeInter, i, wxString(), wxString());
            r.labelInter = table.GetCell(kLabelInter, i, wxString(), wxString());
            rows.push_back(std::move(r));
        }
        byChrono.clear();
        byWord.clear();
        groupOrder.clear();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const Row& r = rows[i];
            byChrono.emplace(r.chrono, i);
            byWord.emplace(r.status, i);
            if (r.chrono < -1)
            {
                const int32_t group = sqlChrono::GetStatusGroup(r.chrono);
                const auto found = groupOrder.find(group);
                if (found == groupOrder.end())
                    groupOrder.emplace(group, r.order);
                else if (r.order < found->second)
                    found->second = r.order;
            }
        }
    }

    const Row* OfNumber(int32_t number) const
    {
        const auto found = byChrono.find(number > 0 ? 1 : number);
        return found == byChrono.end() ? nullptr : &rows[found->second];
    }

    const Row* OfWord(const wxString& word) const
    {
        const auto found = byWord.find(word);
        return found == byWord.end() ? nullptr : &rows[found->second];
    }

    const Row* OfCode(const wxString& code, bool caseSensitive, bool inter) const
    {
        for (const Row& r : rows)
            if ((inter ? r.codeInter : r.code).IsSameAs(code, caseSensitive))
                return &r;
        return nullptr;
    }
};

Table& TheTable()
{
    static Table table;
    return table;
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
    Table& t = TheTable();
    if (t.table.GetNbColumns() == 0)
    {
        t.table.AddColumnChar(kColumnNames[kStatus], 1);
        t.table.AddColumnLong(kColumnNames[kChrono]);
        t.table.AddColumnLong(kColumnNames[kOrder]);
        for (int column : {kCode, kLabel, kCodeInter, kLabelInter})
            t.table.AddColumnChar(kColumnNames[column], 1);
    }
    if (t.table.GetNbRows() > 0)
        return;
    ReadRows(path, t.table);
    t.Index();
    advTools::Assert(GetChrono("ok") == 1);
    advTools::Assert(GetChrono("ko") == -1 && t.OfWord("ko"));
    advTools::Assert(GetChrono("zero") == 0);
}

void sqlRankingStatus::Reset()
{
    Table& t = TheTable();
    t.table.RemoveAllRows();
    t.Index();
}

const sqlTable& sqlRankingStatus::GetTable()
{
    return TheTable().table;
}

int sqlRankingStatus::GetCount()
{
    return static_cast<int>(TheTable().rows.size());
}

wxString sqlRankingStatus::Status(int32_t number)
{
    const Row* r = TheTable().OfNumber(number);
    if (!advTools::Assert(r != nullptr))
        return wxString();
    return r->status;
}

int sqlRankingStatus::Order(int32_t number)
{
    const Row* r = TheTable().OfNumber(number);
    if (!advTools::Assert(r != nullptr))
        return -1;
    return r->order;
}

int32_t sqlRankingStatus::GetChrono(const wxString& word)
{
    const Row* r = TheTable().OfWord(word);
    return r ? r->chrono : -1;
}

wxString sqlRankingStatus::GetCode(const wxString& word)
{
    const Row* r = TheTable().OfWord(word);
    return r ? r->code : wxString();
}

wxString sqlRankingStatus::GetLabel(const wxString& word)
{
    const Row* r = TheTable().OfWord(word);
    return r ? r->label : wxString();
}

wxString sqlRankingStatus::GetCodeInter(const wxString& word)
{
    const Row* r = TheTable().OfWord(word);
    return r ? r->codeInter : wxString();
}

wxString sqlRankingStatus::GetLabelInter(const wxString& word)
{
    const Row* r = TheTable().OfWord(word);
    return r ? r->labelInter : wxString();
}

int32_t sqlRankingStatus::GetChronoOfCode(const wxString& code, bool caseSensitive)
{
    const Row* r = TheTable().OfCode(code, caseSensitive, false);
    return r ? r->chrono : -1;
}

int32_t sqlRankingStatus::GetChronoOfCodeInter(const wxString& code, bool caseSensitive)
{
    const Row* r = TheTable().OfCode(code, caseSensitive, true);
    return r ? r->chrono : -1;
}

bool sqlRankingStatus::FindStatus(const wxString& word, const wxString& code, int32_t& number)
{
    const Table& t = TheTable();
    const Row* r = t.OfWord(word);
    if (!r)
        r = t.OfCode(code, false, false);
    if (!r)
        r = t.OfCode(code, false, true);
    if (!r)
        return false;
    number = r->chrono;
    return true;
}

int sqlRankingStatus::GroupOrder(int32_t number)
{
    if (number >= -1)
        return Order(number);
    const Table& t = TheTable();
    const auto found = t.groupOrder.find(sqlChrono::GetStatusGroup(number));
    return found == t.groupOrder.end() ? Order(number) : found->second;
}
