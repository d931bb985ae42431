/*
 * Maps ranking status words such as "ok", "ko" and "zero" to their numbers, codes, labels and
 * orders, read from an XML file. Load fills one table held for the whole process and indexes it;
 * the public lookups all go to that table, so before a Load they find nothing. Numbers and words
 * are found through maps, while codes are searched row by row. A lookup by number asserts that a
 * row exists; one by word or code answers -1, false or an empty text instead.
 */
#include "sqlRankingStatus.h"

#include <limits>
#include <unordered_map>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advTools.h"
#include "sqlChrono.h"
#include "sqlData.h"

namespace
{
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

struct Table
{
    // The maps below hold positions in this list, so any change to it calls for a new Index.
    std::vector<Row> rows;
    // First row of each number, of each status word, and the smallest order
    // of each group of statuses: built once when the rows are read, since
    // every time shown or compared goes through them.
    std::unordered_map<int32_t, size_t> byChrono;
    std::unordered_map<wxString, size_t> byWord;
    std::unordered_map<int32_t, int> groupOrder;

    // The first row of a number or word wins, because emplace leaves an entry that is already
    // there. The maps are emptied first, which lets Reset use this to bring them back in step with
    // an empty list.
    void Index()
    {
        byChrono.clear();
        byWord.clear();
        groupOrder.clear();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const Row& r = rows[i];
            byChrono.emplace(r.chrono, i);
            byWord.emplace(r.status, i);
            // Only numbers below -1 are grouped; GroupOrder answers for the others with the row's
            // own order. With orders 7, 4 and 9 in one group, 7 is stored, 4 replaces it and 9
            // changes nothing.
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

    // All positive numbers share the row of number 1: 5321 is looked up as 1, while 0 and negative
    // numbers are looked up as they are.
    const Row* OfNumber(int32_t number) const
    {
        const auto found = byChrono.find(number > 0 ? 1 : number);
        return found == byChrono.end() ? nullptr : &rows[found->second];
    }

    // The word must match exactly, case included.
    const Row* OfWord(const wxString& word) const
    {
        const auto found = byWord.find(word);
        return found == byWord.end() ? nullptr : &rows[found->second];
    }

    // Codes have no map: the rows are walked in file order and the first match wins. A row without
    // a code holds the empty text, so an empty code matches the first such row.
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
    // A plain cast would wrap: 3000000000 becomes 2147483647 here, not -1294967296.
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Only direct children are searched, and their names are compared without case.
wxXmlNode* FindChildElement(const wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* n = parent->GetChildren(); n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName().IsSameAs(name, false))
            return n;
    return nullptr;
}

// Appends rows in document order, which later decides between duplicates. A missing or unreadable
// file, another root or no ranking_status element leaves the list as it was, and the caller is not
// told.
void ReadRows(const wxString& path, std::vector<Row>& rows)
{
    if (!wxFileName::FileExists(path))
        return;
    wxXmlDocument doc;
    {
        wxLogNull quiet; // a broken file is reported by the checks below
        if (!doc.Load(path, "UTF-8"))
            return;
    }
    const wxXmlNode* root = doc.GetRoot();
    if (!root || !root->GetName().IsSameAs("root", false))
        return;
    const wxXmlNode* statuses = FindChildElement(root, "ranking_status");
    if (!statuses)
        return;
    for (const wxXmlNode* n = statuses->GetChildren(); n; n = n->GetNext())
    {
        if (n->GetType() != wxXML_ELEMENT_NODE)
            continue;
        advTools::Assert(n->HasAttribute("status"));
        // A fresh row for each element keeps the defaults where an attribute is absent, so no
        // value carries over from the row before.
        Row r;
        wxString value;
        r.status = n->GetAttribute("status");
        if (n->GetAttribute("chrono", &value))
            r.chrono = ReadInteger(value);
        if (n->GetAttribute("order", &value))
            r.order = ReadInteger(value);
        r.code = n->GetAttribute("code");
        r.label = n->GetAttribute("label");
        r.codeInter = n->GetAttribute("code_inter");
        r.labelInter = n->GetAttribute("label_inter");
        rows.push_back(std::move(r));
    }
}
} // namespace

// A loaded table is kept: a second call returns at once, whatever its path, until Reset. A file
// that gave no rows leaves the table empty, so the next call reads again.
void sqlRankingStatus::Load(const wxString& path)
{
    Table& t = TheTable();
    if (!t.rows.empty())
        return;
    ReadRows(path, t.rows);
    // The checks below find words through the maps, so these are built first.
    t.Index();
    advTools::Assert(GetChrono("ok") == 1);
    // GetChrono also answers -1 for an unknown word, so the row of "ko" itself is looked for too.
    advTools::Assert(GetChrono("ko") == -1 && t.OfWord("ko"));
    advTools::Assert(GetChrono("zero") == 0);
}

void sqlRankingStatus::Reset()
{
    Table& t = TheTable();
    t.rows.clear();
    t.Index();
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

// An unknown word and "ko" both give -1; FindStatus tells them apart by its return value.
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

// Tries the word, then code, then code_inter, the two codes without case. The first hit decides,
// and number is written only on success.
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

// A number below -1 takes the smallest order of its group, even when it has no row of its own.
// When the group is unknown too, Order asserts and answers -1.
int sqlRankingStatus::GroupOrder(int32_t number)
{
    if (number >= -1)
        return Order(number);
    const Table& t = TheTable();
    const auto found = t.groupOrder.find(sqlChrono::GetStatusGroup(number));
    return found == t.groupOrder.end() ? Order(number) : found->second;
}
