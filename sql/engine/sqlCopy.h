// Whole databases across two engines, which may be of different kinds:
// copying the structure and rows of a set of tables from one engine to
// another, and comparing two databases table by table (tables, columns,
// primary keys and row counts). Progress and every difference go as lines
// to a message sink (none: dropped). Neither operation changes the source.
#pragma once

#include <wx/string.h>

class advMessage;
class sqlBase;
class sqlEngine;
class sqlTable;

namespace sqlCopy
{
// Copy flags.
constexpr int kCreate = 1;          // create the table's structure on the destination
constexpr int kRows = 2;            // copy the rows
constexpr int kReportAutoIncrement = 4; // list the auto-increment columns
constexpr int kPrimaryKey = 8;      // add the primary key on the destination

// Every table of the database (its names, columns, styles and primary keys
// describe what to copy; its rows are not used) through CopyTable, in the
// database's order; the first table that fails ends the copy with false.
bool CopyBase(sqlEngine* source, sqlEngine* destination, sqlBase* base, int flags, advMessage* sink);
// The steps of the flags for one table, in the order of the flags' values.
bool CopyTable(sqlEngine* source, sqlEngine* destination, sqlTable* table, int flags, advMessage* sink);
// The engine's CREATE TABLE text without keys and storage options, run.
bool CreateTableOn(sqlEngine* engine, sqlTable* table);
// The destination's rows replaced by the source's, read through a cursor
// into the table's column record. The source is opened first (a source that
// fails leaves the destination as it was) and the destination is written in
// one transaction unless the caller holds one; rows that fail are counted,
// the others are kept, and any failure makes the answer false.
bool CopyTableRows(sqlEngine* source, sqlEngine* destination, sqlTable* table, advMessage* sink);
// A success line per auto-increment column; true.
bool ReportAutoIncrement(sqlEngine* engine, sqlTable* table, advMessage* sink);
// "Alter Table <t> Add Primary Key (<columns>)"; nothing (true) for a table
// without primary key or with an auto-increment column.
bool AddPrimaryKey(sqlEngine* engine, sqlTable* table, advMessage* sink);
// Both schemas read, then every table of the source's through CompareTable;
// true when none differs. Tables only on the destination are not looked at.
bool CompareBase(sqlEngine* source, sqlEngine* destination, advMessage* sink);
// The first difference as an error line and false, or "Table <t> Ok ...".
bool CompareTable(sqlEngine* source, sqlEngine* destination, sqlBase* sourceBase, sqlBase* destinationBase,
                  const wxString& name, advMessage* sink);
} // namespace sqlCopy
