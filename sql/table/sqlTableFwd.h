// Declarations of the table classes, for headers that only name them (by
// pointer or reference) and need not read the whole of sqlTable.h.
#pragma once

#include <vector>

class sqlData;
class sqlField;
class sqlRecord;
class sqlTable;
class sqlForeignKey;

// Column indexes, in the order an operation takes them.
using sqlIndexArray = std::vector<int>;
