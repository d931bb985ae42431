// The ranking-status table: which statuses a time can carry (did not start,
// did not finish, disqualified ...), the number a time stores for each, how
// they order against each other and against times, and their national and
// international codes and labels.
//
// It is read once at start-up from "./res/res.xml" (element
// "root/ranking_status", one child element per status with the attributes
// status, chrono, order, code, label, code_inter and label_inter) into one
// process-wide table, and only read afterwards: lookups take no lock. Rows
// keep the order of the file and every lookup answers the first matching row.
// The lookups (sqlRankingStatus.cpp) read plain entries, not the table, which
// only the loader (sqlRankingStatusTable.cpp) knows: times can name their
// statuses without reaching the tables.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

class sqlTable;

class sqlRankingStatus
{
public:
    // Fills the table from the file (once: a later call finds rows and
    // changes nothing). A missing file, or one without "ranking_status",
    // leaves the table empty after failed consistency checks, and the
    // program runs on with empty lookups.
    static void Load(const wxString& path = "./res/res.xml");
    // Empties the table, so that the next Load reads the file again.
    static void Reset();
    static int GetCount();
    // The table: the columns status, chrono, order, code, label, code_inter
    // and label_inter, one row per status in the order of the file.
    static const sqlTable& GetTable();

    // The status word of a number (every time above 0 counts as the number
    // 1); empty, after a failed check, when the table has none.
    static wxString Status(int32_t number);
    // The order of that row (0 when it has none); -1, after a failed check,
    // when the table has no row for the number.
    static int Order(int32_t number);

    // By status word (exact, case-sensitive): the number (-1 when none) and
    // the texts (empty when none).
    static int32_t GetChrono(const wxString& word);
    static wxString GetCode(const wxString& word);
    static wxString GetLabel(const wxString& word);
    static wxString GetCodeInter(const wxString& word);
    static wxString GetLabelInter(const wxString& word);
    // By national or international code; -1 when none.
    static int32_t GetChronoOfCode(const wxString& code, bool caseSensitive);
    static int32_t GetChronoOfCodeInter(const wxString& code, bool caseSensitive);

    // The status a typed text names: as a status word (exact), then as a
    // code and as an international code (any case). False when none.
    static bool FindStatus(const wxString& word, const wxString& code, int32_t& number);
    // The order by which the group of a status number is placed against
    // other groups and times: the smallest order among the table's rows of
    // that group (Order of the number when the table has none).
    static int GroupOrder(int32_t number);

    // One status as the lookups read it: texts as displayed (a null cell is
    // the empty text), "chrono" -1 and "order" 0 when the row has none.
    struct Entry
    {
        wxString status;
        int32_t chrono = -1;
        int order = 0;
        wxString code;
        wxString label;
        wxString codeInter;
        wxString labelInter;
    };

private:
    // Replaces the entries the lookups read (the loader's, from its table).
    static void SetEntries(std::vector<Entry> entries);
};
