// Records and tables kept in the INI file. A record is the keys of the
// current group, one per field, named by the field and holding its canonical
// text; a table is one sub-group per row, "row0", "row1" ..., each holding
// the row as a record. The INI class itself belongs to the framework core,
// which cannot know records and tables; these operations sit here.
#pragma once

class advConfig;
class sqlRecord;
class sqlTable;

class sqlConfig
{
public:
    // Sets every field null, then loads each field from the key of its name
    // in the current group (a missing key reads as empty text). A null
    // record: assertion, false.
    static bool ReadRecord(advConfig& config, sqlRecord* record);
    // One key per field in the current group. A null record: assertion, false.
    static bool WriteRecord(advConfig& config, const sqlRecord* record);
    // Removes every row, then appends one row per sub-group row0, row1 ...
    // of the current group, up to the first missing index. A null table:
    // assertion, false.
    static bool ReadTable(advConfig& config, sqlTable* table);
    // Empties the current group, then writes row i into its sub-group "row"
    // + i through the table's own record. A null table, or the root group
    // (which would empty the whole file): assertion, false.
    static bool WriteTable(advConfig& config, sqlTable* table);
};
