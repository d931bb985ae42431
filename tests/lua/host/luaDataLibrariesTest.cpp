// The data libraries (sqlTable, sqlTableGC, sqlRecord, sqlField, sqlBase)
// opened in a plain state and driven by Lua chunks, against SQLite files and
// the test MariaDB server.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaArgs.h"
#include "luaCoreLibraries.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaRowCondition.h"
#include "luaTestSupport.h"
#include "luaTools.h"
#include "luaToolsTestSupport.h"
#include "sqlBase.h"
#include "sqlCURLTestSupport.h"
#include "sqlMySQLTestSupport.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// A plain state with the standard libraries and the data libraries; the
// script conditions installed for its life.
class DataState : public ScriptState
{
public:
    // This initialiser runs before the constructor body, so GetFactory still returns the factory
    // that was in place before Install replaces it.
    DataState() : m_factory(sqlRowCondition::GetFactory())
    {
        luaRowCondition::Install();
        luaDataLibraries::Open(*this);
    }

private:
    // The factory found comes back after the state.
    sqlRowCondition::FactoryHook::Scope m_factory;
};

void SetGlobalText(lua_State* L, const char* name, const wxString& value)
{
    // Lua makes its own copy of the text, so the temporary UTF-8 buffer may end with this
    // statement. The setglobal call then pops the value and leaves the stack as it was.
    lua_pushstring(L, value.utf8_str());
    lua_setglobal(L, name);
}

// The test server's connection as the globals host, db, user, password and
// port.
void SetServerGlobals(lua_State* L, const MySQLServer& server, const wxString& database)
{
    // The chunks pass these globals to sqlBase.ConnectMySQL by name. The database is a separate
    // parameter because the tests use a scratch database and not one described by the server.
    SetGlobalText(L, "host", server.host);
    SetGlobalText(L, "db", database);
    SetGlobalText(L, "user", server.user);
    SetGlobalText(L, "password", server.password);
    lua_pushinteger(L, server.port);
    lua_setglobal(L, "port");
}

std::string ReadFile(const wxString& path)
{
    // Binary mode keeps the line ends as they are on disk, which the CSV check compares. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path.ToStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(LuaDataTable, ColumnsRowsAndCells)
{
    DataState L;
    AssertCounter asserts;
    // A failing Lua assert ends the chunk and makes Run return false, so this one check covers
    // every assert inside. AddColumn gives the new index, or -1 when the description has no type.
    // AddRow without a count gives the new row's index, with a count it gives true: one row, then
    // two, then none make three. Numbers are rounded into a time column, so 61230.6 becomes 61231.
    // A column may be given by index or name, but the text "1" is looked up as a name and finds
    // nothing.
    EXPECT_TRUE(L.Run(R"lua(
        local t = sqlTable.Create()
        assert(t:AddColumn("Dossard", "integer") == 0)
        assert(t:AddColumn("Nom") == 1)
        assert(t:AddColumn({name = "Tps", type = sqlType.CHRONO, label = "Temps", width = "12"}) == 2)
        assert(t:AddColumn({name = "Sans type"}) == -1)
        assert(t:GetColumnType(0) == sqlType.LONG and t:GetColumnType("Nom") == sqlType.TEXT)
        assert(t:GetColumnLabel(2) == "Temps")
        assert(t:GetColumnName(5) == nil and t:GetColumnLabel("inconnue") == nil)

        assert(t:AddRow() == 0)
        assert(t:AddRow(2) == true and t:AddRow(0) == true and t:GetNbRows() == 3)
        assert(t:SetCell("Dossard", 0, 12) and t:SetCell(1, 0, 12) and t:SetCell("Tps", 0, 61230))
        assert(t:GetCell(1, 0) == "12")            -- a number keeps its digits in a text column
        assert(t:GetCellInt("Tps", 0) == 61230)
        assert(t:SetCell("Tps", 1, 61230.6) and t:GetCellInt("Tps", 1) == 61231) -- rounded, never 0
        assert(t:SetCell("Nom", 1, 2.5) and t:GetCell("Nom", 1) == "2.5")
        assert(t:SetCell("Nom", 2, true) == false)
        assert(t:SetCell("Nom", 2, "x") and t:SetCell("Nom", 2, nil) and t:IsCellNull("Nom", 2))
        -- index and name read the same cell; the text "1" is a name, not an index
        assert(t:GetCell(0, 0) == t:GetCell("Dossard", 0))
        assert(t:GetCell("1", 0, "", "vide") == "vide")
        assert(t:GetCell("Nom", -1, "", "N") == "N" and t:GetCell("Nom", 3, "", "N") == "N")
        assert(t:GetCellInt("Tps", 2, -1) == -1)

        assert(t:SetCell({Dossard = 7, Nom = "Martin", Inconnue = 1}, 2) == true)
        assert(t:GetCellInt(0, 2) == 7 and t:GetCell("Nom", 2) == "Martin")
        assert(t:GetIndexRow("Dossard", 7) == 2 and t:GetIndexRow("Nom", 12) == 0)
        assert(t:GetIndexRow("Nom", "absent") == -1)
        assert(t:SetRowState(0, 6) == false and t:GetRowState(-1) == 6)
        assert(t:SetRowState(0, 3) and t:GetRowState(0) == 3)
        assert(t:LoadCell("Tps", 2, "62000") and t:UnLoadCell("Tps", 2) == "62000")

        assert(t:SetName("") == false and t:SetName("Liste") and t:GetName() == "Liste")
        assert(t:GetName(1) == nil)
        t:SetPrimary("Dossard")
        assert(t:GetCellPrimary("Nom", "7") == "Martin")
        assert(t:SetVisibleColumns("Nom,Tps") and t:GetVisibleColumnsCount() == 2)
        assert(t:GetVisibleColumnsIndex(1) == 2 and t:FindVisibleColumnsIndex("Dossard") == -1)
        assert(t:SetVisibleColumns("Nom,Absente") == false)

        local c = t:Copy(false)
        assert(c:GetNbRows() == 0 and c:GetNbColumns() == 3)
        assert(sqlTable.Delete(c))
        assert(t:ChangeColumn("Nom", "double") and t:GetColumnType("Nom") == sqlType.DOUBLE)
        assert(t:RemoveColumnAt("Nom") and t:GetNbColumns() == 2)
        assert(t:RemoveRowAt(0) and t:GetNbRows() == 2)
        assert(t:Delete())
    )lua"));
    EXPECT_GT(asserts.Count(), 0); // the unknown key and the refused boolean were reported
}

namespace
{
// Runs a chunk that returns one value and gives it as text ("nil", "true",
// numbers...) with the number of assertion reports it raised.
std::pair<std::string, long> ResultAndReports(DataState& L, const std::string& chunk)
{
    // A new counter for each call, so reports from earlier chunks are not added to this result.
    AssertCounter asserts;
    // The text "error" equals none of the expected results, so a chunk that fails also fails its
    // case.
    if (!L.Run(chunk, 1))
        return {"error", asserts.Count()};
    // luaL_tolstring also turns nil and booleans into text. It pushes that text on the stack, so
    // the copy into a std::string must be made before the stack is cleared.
    std::string text = luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return {text, asserts.Count()};
}

// The result is compared as text, so the number 3 is written "3" and nil is written "nil". The
// number of reports must match exactly; 0 means the call has to stay silent.
struct ChunkCase
{
    const char* chunk;
    const char* result;
    long reports;
};

void ExpectResults(DataState& L, std::initializer_list<ChunkCase> cases)
{
    // The cases run in order on one state, so a case sees what the earlier ones changed. Moving a
    // case that removes or appends rows changes the results expected after it.
    for (const ChunkCase& c : cases)
    {
        const auto [result, reports] = ResultAndReports(L, c.chunk);
        // The chunk is added to the failure message because every case fails at this same place.
        EXPECT_EQ(result, c.result) << c.chunk;
        EXPECT_EQ(reports, c.reports) << c.chunk;
    }
}
} // namespace

TEST(LuaDataTable, RowIndexesEndBeforeTheRowCount)
{
    DataState L;
    // The table is a global, not a local, so that the separate chunks below can reach it. Rows 0
    // and 2 have a text and row 1 stays null.
    ASSERT_TRUE(L.Run(R"lua(
        t = sqlTable.Create()
        t:AddColumn("Nom")
        t:AddRow(3)
        t:SetCell("Nom", 0, "premier") t:SetCell("Nom", 2, "dernier")
    )lua"));
    // With three rows, 3 is the first index past the end. IsCellNull answers false there, as it
    // does for a filled cell, and only the report tells the two apart. The refused removals leave
    // the count at 3. Removing row 2 then leaves "premier" and a null cell that reads as the
    // default "-", which gives "2premier-".
    ExpectResults(L,
                  {
                      {"return t:IsCellNull('Nom', 2)", "false", 0},
                      {"return t:IsCellNull('Nom', 1)", "true", 0},
                      {"return t:IsCellNull('Nom', 3)", "false", 1},
                      {"return t:IsCellNull('Nom', -1)", "false", 1},
                      {"return t:RemoveRowAt(3)", "false", 1},
                      {"return t:RemoveRowAt(-1)", "false", 1},
                      {"return t:GetNbRows()", "3", 0},
                      {"return t:RemoveRowAt(2)", "true", 0},
                      {"return t:GetNbRows() .. t:GetCell('Nom', 0) .. t:GetCell('Nom', 1, '', '-')", "2premier-", 0},
                  });
}

TEST(LuaDataTable, ATableIsNeverAppendedToItself)
{
    DataState L;
    // The copy is taken while the table holds only A and B, so it has two rows of its own to
    // append later.
    ASSERT_TRUE(L.Run(R"lua(
        t = sqlTable.Create()
        t:AddColumn("Nom")
        t:AddRow(2)
        t:SetCell("Nom", 0, "A") t:SetCell("Nom", 1, "B")
        other = t:Copy()
    )lua"));
    // The method form and the function form sqlTable.AddRow(t, t) must both be refused, with one
    // report each, and the fourth case shows that the rows did not change. Appending the copy then
    // gives A, B, A, B, so there are four rows and row 3 is "B".
    ExpectResults(L, {
                         {"return t:AddRow(t)", "false", 1},
                         {"return t:AddRow(t, true)", "false", 1},
                         {"return sqlTable.AddRow(t, t)", "false", 1},
                         {"return t:GetNbRows() .. t:GetCell('Nom', 0) .. t:GetCell('Nom', 1)", "2AB", 0},
                         // Another table with the same rows is appended.
                         {"return t:AddRow(other)", "true", 0},
                         {"return t:GetNbRows() .. t:GetCell('Nom', 3)", "4B", 0},
                     });
}

TEST(LuaDataTable, CollectedTablesAndWrongKinds)
{
    DataState L;
    AssertCounter asserts;
    // The second argument true makes a table that the Lua collector owns, seen by its sqlTableGC
    // metatable. Copies and filtered tables made from it are collected too, and sqlTable.Delete
    // refuses them because the collector would free them again. A plain table gives plain copies,
    // which the script deletes itself. A handle of another kind makes a getter return its default
    // or 0 and never reads the wrong object. Clearing copy before collectgarbage lets its
    // finaliser run inside this chunk.
    EXPECT_TRUE(L.Run(R"lua(
        local t = sqlTable.Create({name = "F", columns = {{"A", "", "", "", 0, 0, 0, 0, sqlType.LONG}}, rows = {}}, true)
        assert(sqlTableGC ~= nil and getmetatable(t).__namespace == "sqlTableGC")
        assert(t:AddColumn("B", "chrono") >= 0 and t:AddRow() == 0)
        local copy = t:Copy()                              -- collected like its source
        assert(getmetatable(copy).__namespace == "sqlTableGC")
        assert(sqlTable.Delete(copy) == false)             -- the collector owns it
        assert(getmetatable(t:FilterRows(0, 0)).__namespace == "sqlTableGC")
        local plain = sqlTable.Create()
        local plainCopy = plain:Copy()
        assert(getmetatable(plainCopy).__namespace == "sqlTable")
        plainCopy:Delete()
        plain:Delete()
        -- a record or base handle is no table
        local r = t:GetRecord()
        assert(sqlTable.GetNbRows(r) == 0 and sqlTable.GetCell(r, 0, 0, "", "n") == "n")
        assert(sqlRecord.GetInt(t, 0, -5) == -5)
        local b = sqlBase.Create()
        assert(sqlBase.Query(t, "Select 1") == false and sqlTable.GetCellInt(b, 0, 0, 9) == 9)
        -- the collector refuses anything but a collected table
        getmetatable(t).__gc(plain)
        copy = nil
        collectgarbage()
    )lua"));
    // The calls with handles of the wrong kind must be reported as well as give their defaults;
    // the exact number is left open.
    EXPECT_GT(asserts.Count(), 0);
}

TEST(LuaDataRecord, RecordsAndFields)
{
    DataState L;
    // GetRecord gives the table's own record, not a copy: the 5 set through r reaches row 0 with
    // CopyRecordToRow, and the 6 set in the row is seen through r after CopyRowToRecord. Values
    // are converted to the column's type, so the text "12" reads as 12 in an integer column and as
    // 12.0 in a double one. SetNull without a name clears the whole record. The table is deleted
    // last, after the final use of r and its fields.
    EXPECT_TRUE(L.Run(R"lua(
        local t = sqlTable.Create()
        t:AddColumn("N", "int") t:AddColumn("T") t:AddColumn("D", "double")
        local r = t:GetRecord()
        assert(r:Set("N", "12") and r:GetInt("N") == 12)
        assert(r:Set({T = "abc", D = 1.5}) and r:GetString("T") == "abc" and r:GetDouble(2) == 1.5)
        assert(r:GetString("Inconnu", "", "nul") == "nul")
        assert(r:IsNull() == false)
        assert(r:SetNull("N", true) and r:IsNull("N"))
        assert(r:SetNull() and r:IsNull())
        local f = r:GetField("D")
        assert(f:GetName() == "D")
        assert(f:Set("12") and f:GetDouble() == 12.0)
        local ft = r:GetField("T")
        assert(ft:Set("texte") and ft:GetString() == "texte" and ft:UnLoad() == "texte")
        assert(ft:Load(42) and ft:GetString() == "42")
        assert(f:SetNull() and f:GetLong(-1) == -1)
        t:AddRow() r:Set("N", 5) t:CopyRecordToRow(0)
        assert(t:GetCellInt("N", 0) == 5)
        t:SetCell("N", 0, 6) t:CopyRowToRecord(0)
        assert(r:GetInt("N") == 6)
        t:Delete()
    )lua"));
}

// The examples of the time computations, over one row per case.
TEST(LuaDataTable, TimeComputations)
{
    // Times add up as 61000 + 62000 = 123000, but a negative code such as -3 replaces the sum and
    // a null makes it null. The best time prefers a real time to a code or to zero, and -2 to -3.
    // ComputeBestTimeX adds the best two of three here: 60000 + 61000 = 121000, with the code or
    // null returned when only one time is real. A subtraction gives 62000 - 2000 = 60000, and null
    // when the second time is zero or the result would be negative.
    DataState L;
    // The helper puts the values in columns A, B and C of row 0 and runs one computation, which
    // adds the column R itself. Nulls are passed as the word "null" because ipairs stops at the
    // first nil. GetCellInt gives its default -1 for a null result, so a stored -1 and a null look
    // the same here.
    EXPECT_TRUE(L.Run(R"lua(
        local function run(values, compute)
            local t = sqlTable.Create()
            t:AddColumn("A", "chrono") t:AddColumn("B", "chrono") t:AddColumn("C", "chrono")
            t:AddRow()
            for i, v in ipairs(values) do
                if v ~= "null" then t:SetCell(i - 1, 0, v) end
            end
            assert(compute(t))
            local r = t:GetCellInt("R", 0, -1) -- a null time reads as -1
            t:Delete()
            return r
        end
        local total = function(t) return t:ComputeTotalTime("R", {"A", "B"}) end
        assert(run({61000, 62000}, total) == 123000)
        assert(run({61000, -3}, total) == -3)
        assert(run({"null", 62000}, total) == -1)
        local best = function(t) return t:ComputeBestTime("R", {"A", "B"}) end
        assert(run({-2, 61000}, best) == 61000)
        assert(run({61000, -2}, best) == 61000)
        assert(run({-2, -3}, best) == -2)
        assert(run({0, 61000}, best) == 61000)   -- a time always beats zero
        local bestx = function(t) return t:ComputeBestTimeX("R", {"A", "B", "C"}, 2) end
        assert(run({61000, 60000, 62000}, bestx) == 121000)
        assert(run({61000, -3, "null"}, bestx) == -3)
        assert(run({61000, "null", "null"}, bestx) == -1)
        local sub = function(t) return t:ComputeSubtractTime("R", "A", 1) end
        assert(run({62000, 2000}, sub) == 60000)
        assert(run({62000, 0}, sub) == -1)
        assert(run({-3, 2000}, sub) == -3)
        assert(run({2000, 62000}, sub) == -1)
    )lua"));
}

TEST(LuaDataTable, RankingDiffOrderFilter)
{
    DataState L;
    // Equal times share a rank and the next rank is skipped, so the five times give 1,1,3,5,4.
    // Within a category they give 1,1,3 for H and 2,1 for D. The order is saved before ranking and
    // restored after, so ranks are read in the order of entry; a second restore finds nothing
    // saved. The difference for 65000 is 4000 from the overall best 61000, but 1000 when the
    // condition keeps only D, whose best is 64000. Filter returns the number of matches and gives
    // them state 0, the others state 1; an expression that does not compile returns -1.
    EXPECT_TRUE(L.Run(R"lua(
        local t = sqlTable.Create()
        t:AddColumn("Cat") t:AddColumn("Tps", "chrono") t:AddColumn("Diff", "chrono")
        local data = {{"H", 61000}, {"H", 61000}, {"H", 62000}, {"D", 65000}, {"D", 64000}}
        for i, d in ipairs(data) do t:AddRow() t:SetCell("Cat", i - 1, d[1]) t:SetCell("Tps", i - 1, d[2]) end
        assert(t:SaveOrder())
        assert(t:SetRanking("Clt", "Tps"))
        assert(t:SetRanking("CltCat", "Tps", "Cat"))
        assert(t:RestoreOrder() and t:RestoreOrder() == false)
        local ranks, cat = {}, {}
        for r = 0, 4 do
            ranks[#ranks + 1] = t:GetCellInt("Clt", r)
            cat[#cat + 1] = t:GetCellInt("CltCat", r)
        end
        assert(table.concat(ranks, ",") == "1,1,3,5,4")
        assert(table.concat(cat, ",") == "1,1,3,2,1")
        assert(t:ComputeDiffTime("Tps", "Diff"))
        assert(t:GetCellInt("Diff", 0) == 0 and t:GetCellInt("Diff", 3) == 4000)
        assert(t:ComputeDiffTime("Tps", "Diff", "body:GetCell('Cat', row) == 'D'"))
        assert(t:GetCellInt("Diff", 3) == 1000 and t:GetCellInt("Diff", 4) == 0)

        assert(t:OrderBy("Cat DESC, Tps"))
        assert(t:GetCell("Cat", 0) == "H" and t:GetCellInt("Tps", 2) == 62000)
        assert(t:Filter("$(Cat) == 'D'") == 2 and t:GetRowState(3) == 0 and t:GetRowState(0) == 1)
        assert(t:Filter("(") == -1)
        local c = t:CopyFilter("self:GetCellInt('Tps', row) > 61500")
        assert(c:GetNbRows() == 3) c:Delete()
        local rows = t:FilterRows()
        assert(rows:GetNbRows() == 1) rows:Delete()
        body = t
        assert(t:Filter("body:GetCellInt('Tps', row) < 62000", true, false) == 2 and t:GetNbRows() == 2)
        assert(t:OrderByPrimary() == "")
        t:Delete()
    )lua"));
}

TEST(LuaDataTable, CountersAndConversions)
{
    DataState L;
    TempFolder folder;
    // The chunk builds its file names from this global, so everything it writes stays in the
    // temporary folder.
    SetGlobalText(L, "folder", folder.path);
    // The four rows hold the pairs A/H, A/D, B/H and A/H, so the counter has three different keys,
    // a total of 4 and the value 2 for "A,H". A key never counted gives 0. GetCounterCount("Club")
    // answers although no SetCounter call used that name. The table form given by totable builds
    // an equal table again. CreateAssocArray uses text keys, so N = 3 is found under "3" and not
    // under the number.
    EXPECT_TRUE(L.Run(R"lua(
        local t = sqlTable.Create({name = "Club", columns = {}, rows = {}})
        t:AddColumn("Club") t:AddColumn("Sexe") t:AddColumn("N", "int")
        for i, d in ipairs({{"A", "H"}, {"A", "D"}, {"B", "H"}, {"A", "H"}}) do
            t:AddRow() t:SetCell(0, i - 1, d[1]) t:SetCell(1, i - 1, d[2]) t:SetCell(2, i - 1, i)
        end
        assert(t:SetCounter("Club,Sexe", "cs"))
        assert(t:GetCounterValue("cs", "A,H") == 2 and t:GetCounterValue("cs", "B,D") == 0)
        assert(t:GetCounterCount("cs") == 3 and t:GetCounterTotal("cs") == 4)
        assert(t:GetCounterCount("Club") == 2)
        assert(t:GetCounter("Club"):GetNbRows() == 2)
        assert(t:GetCounterValue("cs", "A", ",") == 0)   -- two key values needed

        local form = t:totable()
        assert(form.name == "Club" and #form.columns == 3)
        local back = sqlTable.Create(form, true)
        assert(back:GetNbRows() == 4 and back:GetCell("Club", 3) == "B") -- counted rows are sorted
        local assoc = t:CreateAssocArray("N", "Club")
        assert(assoc["3"] == "B")
        assert(sqlTable.CreateAssocArray(nil, "a", "b") == 0)

        t:SetCell("Club", 0, "A;Z")
        assert(t:ExportCSV(folder .. "/club.csv", true, ";"))
        assert(t:Snapshot(folder .. "/club.db"))
        assert(t:ExportCSV("") == false)
        t:Delete()
    )lua"));
    // Read only after the chunk has run, since ExportCSV writes the file there.
    const std::string csv = ReadFile(folder.File("club.csv"));
    // The first 20 characters are the 12 of the heading, the line end and the first quoted cell.
    // The separator also follows the last column, and a value that contains the separator is put
    // in quotes so that it stays one cell.
    EXPECT_EQ(csv.substr(0, 20), "Club;Sexe;N;\r\n\"A;Z\";");
    // The snapshot is opened by a second engine, so what is checked is the file itself and not the
    // table in memory.
    sqlSQLite engine("check", true);
    ASSERT_TRUE(engine.Connect(wxString(), folder.File("club.db"), wxString(), wxString(), 0, wxString()));
    // All four rows are in the file, in a table that bears the name given when the Lua table was
    // created.
    EXPECT_EQ(engine.SelectInt("Select Count(*) From Club"), 4);
    // The cell changed to "A;Z" is in row 0, so the row with N = 3 still has its own value.
    EXPECT_EQ(engine.SelectString("Select Club From Club Where N = 3"), "B");
}

TEST(LuaDataBase, TableNamesByPositionEndBeforeTheTableCount)
{
    DataState L;
    // The base is a global so that the chunks below can use it. The tables can stay local and are
    // not deleted by the script, because the base owns a table once AddTable has accepted it.
    ASSERT_TRUE(L.Run(R"lua(
        base = sqlBase.Create()
        for _, name in ipairs({"Epreuve", "Resultat"}) do
            local t = sqlTable.Create()
            t:SetName(name)
            assert(base:AddTable(t))
        end
    )lua"));
    // Past the last position: nil, and no report (a script walks the names
    // until nil).
    ExpectResults(
        L, {
               {"return base:GetNbTables()", "2", 0},
               {"return base:GetNameTable(base:GetIndexTable('Resultat'))", "Resultat", 0},
               {"return base:GetNameTable(1) ~= nil and base:GetNameTable(1) ~= base:GetNameTable(0)", "true", 0},
               {"return base:GetNameTable(2)", "nil", 0},
               {"return base:GetNameTable(-1)", "nil", 0},
               {"return base:Delete()", "true", 0},
           });
}

TEST(LuaDataBase, TablesInMemoryAndCellReferences)
{
    DataState L;
    AssertCounter asserts;
    // A table may have one owner only, so adding it twice or adding a collected table is refused.
    // The rows hold the codes 41, 42 and 43, and the base's Epreuve holds 42, so one row matches
    // and row 1 gets state 0. The globals base and body are set before that filter runs.
    // SetGlobalVariable with "record" makes rEpreuve alone, and without an argument it makes
    // tEpreuve. After Delete the handle still answers: no tables, nil for a name, and false or nil
    // for engine calls.
    EXPECT_TRUE(L.Run(R"lua(
        base = sqlBase.Create()
        local e = sqlTable.Create()
        e:SetName("Epreuve") e:AddColumn("Code", "int") e:AddRow() e:SetCell("Code", 0, 42)
        assert(base:AddTable(e) and base:GetNbTables() == 1)
        assert(base:AddTable(e) == false)                          -- never two owners
        local gc = sqlTable.Create({name = "GC", columns = {}, rows = {}}, true)
        assert(base:AddTable(gc) == false)                         -- the collector owns it
        assert(base:GetTable("Epreuve"):GetCellInt("Code", 0) == 42)
        assert(base:GetTable("Absente") == nil and base:GetIndexTable("Absente") == -1)
        assert(base:GetIndexTable("Epreuve") == 0 and base:GetNameTable(0) == "Epreuve")

        local t = sqlTable.Create()
        t:AddColumn("Code", "int")
        for i = 0, 2 do t:AddRow() t:SetCell(0, i, 41 + i) end
        body = t
        assert(t:Filter("$(Code) == $(Epreuve.Code)", false, false) == 1)
        assert(t:GetRowState(1) == 0)
        t:Delete()

        assert(base:SetGlobalVariable({"record"}))
        assert(rEpreuve ~= nil and tEpreuve == nil and rEpreuve:GetInt("Code", -1) ~= nil)
        assert(base:SetGlobalVariable() and tEpreuve:GetName() == "Epreuve")
        assert(base:RenameTable("Epreuve", "Course") and base:GetTable("Course") ~= nil)
        assert(base:RemoveTable("Course") and base:GetNbTables() == 0)
        assert(base:Delete() and base:GetNbTables() == 0 and base:GetTable("x") == nil)
        assert(base:TableLoad("Select 1") == nil and base:Close() == false)
    )lua"));
    // The refusals in the chunk are reported, not silent; their number is not fixed here.
    EXPECT_GT(asserts.Count(), 0);
}

// Reading, writing, transactions and bulk writes on an SQLite file.
TEST(LuaDataBase, SQLiteFile)
{
    DataState L;
    TempFolder folder;
    // Collects what the engine shows the user, so the failed query can be checked by its caption
    // after the chunk.
    RecordingPrompt prompt;
    SetGlobalText(L, "folder", folder.path);
    // The record insert adds Dossard 1 to the database but no row to t, so row 0 of t is Dossard
    // 2, the one updated and deleted below. With the 49 bulk rows there are 50, and the aborted
    // delete leaves 50. Deleting one leaves 49. Loading Dossard below 10 gives 1 and 3 to 9, which
    // is 8 rows, and deleting those in bulk leaves 41. Dossard 1 has 61000 and the others at most
    // 60050, so Dupont comes first in the descending order.
    EXPECT_TRUE(L.Run(R"lua(
        assert(sqlBase.ConnectSQLite(folder .. "/absent/x.db") == nil)
        local b = sqlBase.ConnectSQLite(folder .. "/course.db")
        assert(b ~= nil)
        assert(b:Query("Create Table Coureur (Dossard Integer Primary Key, Nom Text Not Null, Tps Integer)"))
        assert(b:AddTable("Coureur"))
        local t = b:GetTable("Coureur")
        assert(t:GetNbColumns() == 3 and t:GetNbRows() == 0)
        local r = t:GetRecord()
        r:Set("Dossard", 1) r:Set("Nom", "Dupont") r:Set("Tps", 61000)
        assert(b:TableInsert(t))                                  -- the record
        assert(b:BeginTran() and b:TranCount() == 1)
        for i = 2, 50 do
            local row = t:AddRow()
            t:SetCell(0, row, i) t:SetCell(1, row, "Nom" .. i) t:SetCell(2, row, 60000 + i)
        end
        assert(b:TableBulkInsert(t, "Dossard, Nom, Tps"))   -- the key is generated unless listed
        assert(b:EndTran() and b:TranCount() == 0)
        assert(b:SelectInt("Select Count(*) From Coureur") == 50)
        assert(b:BeginTran() and b:Query("Delete From Coureur") and b:AbortTran())
        assert(b:SelectInt("Select Count(*) From Coureur") == 50)

        t:SetCell("Nom", 0, "Durand")
        assert(b:TableUpdate(t, 0))
        assert(b:SelectString("Select Nom From Coureur Where Dossard = 2") == "Durand")
        assert(b:SelectString("Select Nom From Coureur Where Dossard = 999", "aucun") == "aucun")
        assert(b:SelectString("", "vide") == "vide")
        assert(b:SelectDouble("Select Tps / 1000.0 From Coureur Where Dossard = 1") == 61.0)
        assert(b:TableDelete(t, 0))
        assert(b:TableLoad(t):GetNbRows() == 49)
        assert(b:TableLoad(t, "Select * From Coureur Where Dossard < 10") and t:GetNbRows() == 8)
        local s = b:TableLoad("Select Nom, Tps From Coureur Order By Tps Desc")
        assert(s:GetNbRows() == 49 and s:GetCell("Nom", 0) == "Dupont") s:Delete()
        assert(b:TableBulkDelete(t) and b:SelectInt("Select Count(*) From Coureur") == 41)

        assert(t:GetStringCreate(b):find("Coureur") ~= nil)
        assert(b:Query("Select * From Absente") == false)         -- reported as "SQL Error"
        assert(b:Close() and b:Query("Select 1") == false)
    )lua"));
    // One entry with this caption is enough. The number of entries is not checked, so other
    // messages from the chunk do not matter.
    bool sqlError = false;
    for (const auto& entry : prompt.entries)
        sqlError = sqlError || entry.caption == "SQL Error";
    EXPECT_TRUE(sqlError);
}

TEST(LuaDataBase, MariaDB)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<> scratch("luadata");
    ASSERT_TRUE(scratch.engine);
    const MySQLServer& server = scratch.Server();
    // Declared after the scratch database, so the state is closed while that database still
    // exists.
    DataState L;
    SetServerGlobals(L, server, scratch.name);
    // The bulk insert lists only Dossard and Heure, so the server numbers the twenty rows from 1
    // to 20. SetNull clears the record, its Id included, before the single insert, so the server
    // generates 21 for it. That row is loaded last, at index 20. The delete inside the aborted
    // transaction leaves all 21 rows.
    EXPECT_TRUE(L.Run(R"lua(
        local b = sqlBase.ConnectMySQL(host, db, user, password, port)
        assert(b ~= nil)
        assert(b:Query("Create Table Passage (Id Int Auto_Increment Primary Key, Dossard Int, Heure Int)"))
        assert(b:AddTable("Passage"))
        local t = b:GetTable("Passage")
        assert(b:BeginTran())
        for i = 1, 20 do
            local row = t:AddRow() t:SetCell("Dossard", row, i) t:SetCell("Heure", row, 1000 * i)
        end
        assert(b:TableBulkInsert(t, "Dossard,Heure"))
        assert(b:EndTran())
        assert(b:SelectInt("Select Count(*) From Passage") == 20)
        local r = t:GetRecord() r:SetNull() r:Set("Dossard", 99) r:Set("Heure", 5)
        assert(b:TableInsert(t) and b:GetLastAutoIncrement() == 21)
        assert(b:TableLoad(t) and t:GetNbRows() == 21 and t:GetCellInt("Dossard", 20) == 99)
        assert(b:BeginTran() and b:Query("Delete From Passage") and b:AbortTran())
        assert(b:SelectInt("Select Count(*) From Passage") == 21)
        assert(b:Query("Select * From Absente") == false)
        assert(b:Delete())
    )lua"));
    // Counted over another connection than the script's, so the 21 rows were really committed and
    // not only visible inside the script's own session.
    EXPECT_EQ(scratch.engine->SelectInt("Select Count(*) From Passage"), 21);
}

// The libraries reach every state the hosts build once installed; the
// states for outside expressions get the table readers only.
TEST(LuaDataLibraries, InstalledIntoStates)
{
    // The openers are process-wide: the other tests of this binary run
    // with the ones they found.
    const luaLibrary kinds[] = {luaLibrary::SqlRecord, luaLibrary::SqlField, luaLibrary::SqlTable,
                                luaLibrary::SqlTableGC, luaLibrary::SqlBase};
    // Holds the openers in the order of kinds; the same index is used to put each one back at the
    // end.
    std::vector<luaLibraries::Opener> previous;
    for (luaLibrary kind : kinds)
        previous.push_back(luaLibraries::Get(kind));
    // Must come after the openers were saved and before the two states are created, because a
    // state gets its libraries when it is built.
    luaDataLibraries::Install();
    lua_State* full = luaTools::NewState();
    lua_State* restricted = luaTools::NewRestrictedState();
    // Runs one chunk and reads its last value as a boolean, where nil counts as false. The stack
    // is cleared each time so the states can be used for several checks.
    const auto has = [](lua_State* L, const char* chunk) {
        luaL_dostring(L, chunk);
        const bool yes = lua_toboolean(L, -1) != 0;
        lua_settop(L, 0);
        return yes;
    };
    EXPECT_TRUE(has(full, "return sqlBase.ConnectSQLite ~= nil and sqlTable.ExportCSV ~= nil and sqlRecord.Set ~= nil"));
    // Functions that only read a table or find it in the base are present in the restricted state.
    EXPECT_TRUE(has(restricted, "return sqlTable.GetCell ~= nil and sqlTable.GetCellPrimary ~= nil and "
                                "sqlBase.GetTable ~= nil and sqlBase.GetNameTable ~= nil"));
    // The chain of or gives the first function that exists, so a single writing, creating or
    // connecting function present here is enough to make the check fail.
    EXPECT_FALSE(has(restricted, "return sqlTable.ExportCSV or sqlTable.Snapshot or sqlTable.Create or "
                                 "sqlTable.AddRow or sqlTable.SetRanking or sqlBase.Create or "
                                 "sqlBase.ConnectSQLite or sqlBase.Query or sqlBase.Select or sqlBase.AddTable or "
                                 "sqlBase.Snapshot or sqlBase.Clone"));
    // Both states are closed before the openers found at the start are put back.
    luaTools::CloseState(full);
    luaTools::CloseState(restricted);
    for (size_t i = 0; i < previous.size(); ++i)
        luaLibraries::Set(kinds[i], previous[i]);
}

// A base the program keeps, handed to a console with the tables as rows.
TEST(LuaDataBase, ProgramBaseInGlobals)
{
    RecordingSink sink;
    TestConsole console(&sink);
    sqlBase base;
    // Allocated with new because the base takes it over in AddTable; the test does not delete it.
    auto* table = new sqlTable("Epreuve");
    table->AddColumnLong("Code");
    // AddRow runs first, as an argument, and its result is the index of the row that receives 7 in
    // column 0.
    table->SetCellInt(0, table->AddRow(), 7);
    base.AddTable(table);
    // The console's state needs the data libraries, since the chunk calls methods on the base
    // handle and on the table it returns.
    luaDataLibraries::Open(console.GetState());
    ASSERT_TRUE(console.SetGlobalSqlBase("base", &base));
    ASSERT_TRUE(console.SetGlobalBaseTables(&base));
    lua_State* L = console.GetState();
    // The same cell is read in two ways: through the base handle, where rows start at 0, and
    // through the global table of rows, where they start at 1 as Lua arrays do.
    ASSERT_EQ(luaL_dostring(L, "return base:GetTable('Epreuve'):GetCellInt('Code', 0), table.Epreuve[1].Code"), LUA_OK);
    // The chunk returns two values, so -2 is the one from GetCellInt and -1 the one from the
    // global table.
    EXPECT_EQ(lua_tointeger(L, -2), 7);
    EXPECT_STREQ(lua_tostring(L, -1), "7");
    lua_settop(L, 0);
    EXPECT_EQ(base.GetNbTables(), 1); // the handle borrowed the base
}

// Values bound by the engine: texts holding quotes or statements stay
// values, nils and booleans cross, and a wrong count, a second statement or
// a value of another kind runs nothing.
TEST(LuaDataBase, BoundValuesOnSQLite)
{
    DataState L;
    TempFolder folder;
    RecordingPrompt prompt;
    // The refusals go two ways: those found by the engine appear in prompt as "SQL Error", while
    // values that cannot be bound are seen by this counter.
    AssertCounter asserts;
    SetGlobalText(L, "folder", folder.path);
    // The text with a quote and a Drop statement is stored and found again unchanged, because it
    // is bound and never becomes part of the statement. A Lua array cannot show its trailing nils,
    // so {n = 3, 2, nil, nil} gives the length itself. The value true is stored as 1. The select
    // matches Dossard 1 by name and 2 and 3 by number, hence three rows. Each refused call must
    // leave the table alone, which the final count of 3 shows: too few or too many values, a
    // second statement, a nested table, 1 << 40 and a bare number.
    EXPECT_TRUE(L.Run(R"lua(
        local b = sqlBase.ConnectSQLite(folder .. "/lie.db")
        assert(b:Query("Create Table Coureur (Dossard Integer Primary Key, Nom Text, Tps Real)"))
        local evil = "O'Brien'); Drop Table Coureur; --"
        assert(b:Query("Insert Into Coureur (Dossard, Nom, Tps) Values (?, ?, ?)", {1, evil, 61.5}))
        assert(b:Query("Insert Into Coureur Values (?, ?, ?)", {n = 3, 2, nil, nil}))
        assert(b:Query("Insert Into Coureur Values (?, ?, ?)", {3, "\201ric", true}))
        local s = b:Select("Select Dossard, Nom, Tps From Coureur Where Nom = ? Or Dossard > ? Order By Dossard",
                           {evil, 1})
        assert(s:GetNbRows() == 3 and s:GetNbColumns() == 3)
        assert(s:GetCell("Nom", 0) == evil and s:GetCellDouble("Tps", 0) == 61.5)
        assert(s:IsCellNull("Nom", 1) and s:IsCellNull("Tps", 1))
        assert(s:GetCell("Nom", 2) == "\201ric" and s:GetCellDouble("Tps", 2) == 1.0)
        assert(b:Select("Select Count(*) From Coureur"):GetCellInt(0, 0) == 3)
        assert(b:Select("Select Nom From Coureur Where Dossard = ?", {99}):GetNbRows() == 0)
        assert(b:Query("Update Coureur Set Tps = ? Where Dossard = ?", {59.25, 2}))
        assert(b:SelectDouble("Select Tps From Coureur Where Dossard = 2") == 59.25)

        -- refused: the statement does not run
        assert(b:Query("Delete From Coureur Where Dossard = ?", {}) == false)          -- one value short
        assert(b:Query("Delete From Coureur Where Dossard = ?", {1, 2}) == false)      -- one too many
        assert(b:Query("Delete From Coureur Where Dossard = ?; Drop Table Coureur", {1}) == false)
        assert(b:Query("Delete From Coureur Where Dossard = ?", {{}}) == false)        -- a table
        assert(b:Query("Delete From Coureur Where Dossard = ?", {1 << 40}) == false)   -- past 32 bits
        assert(b:Query("Delete From Coureur Where Dossard = ?", 1) == false)           -- no array
        assert(b:Select("Select * From Absente Where Dossard = ?", {1}) == nil)
        assert(b:SelectInt("Select Count(*) From Coureur") == 3)
        assert(b:Close() and b:Select("Select 1") == nil)
    )lua"));
    EXPECT_GT(asserts.Count(), 0);
    int errors = 0;
    // The comparison adds 1 for each entry with this caption.
    for (const auto& entry : prompt.entries)
        errors += entry.caption == "SQL Error";
    // The nested table, the number past 32 bits and the bare number are refused without such an
    // entry, so they are not part of the 4.
    EXPECT_EQ(errors, 4); // count (twice), second statement, missing table
}

// The rest of the base functions: the engine's sink for the message
// library, batches (no action but for the web database), bulk updates and
// replaces, and a table's XML form and debug lines.
TEST(LuaDataBase, SinkBatchesBulkWritesAndOutput)
{
    DataState L;
    // DataState opens the data libraries only. The chunks here also call methods on the engine's
    // message object and use xmlDocument, xmlNode and xmlType.
    luaCoreLibraries::OpenMessage(L);
    luaCoreLibraries::OpenXml(L);
    luaTools::SetXmlTypeTable(L);
    TempFolder folder;
    RecordingSink sink;
    SetGlobalText(L, "folder", folder.path);
    {
        // Without application sink nor one of its own the engine has none.
        EXPECT_TRUE(L.Run(R"lua(
            local b = sqlBase.ConnectSQLite(folder .. "/sans.db")
            assert(b:GetMessage() == nil)
            local x = sqlTable.Create()
            sqlTable.Debug(x)                                       -- nowhere to write: nothing
            x:Delete()
            b:Delete()
        )lua"));
    }
    // Created only now, so the first chunk ran without an application sink. The engine connected
    // in the next chunk finds this one, and GetMessage is no longer nil.
    TestAppServices app(&sink);
    // Five rows set to 7 give a sum of 35. TableBulkUpdate changes rows that exist, for the listed
    // columns or for all but the key. TableBulkFlush replaces whole rows or adds them: Dossard 6
    // is new and makes six rows, and Dossard 2 gets its new name. When only "Dossard,Tps" is
    // flushed, the replaced row loses its Nom, which then reads as empty. Debug is called twice on
    // the small table, the second time through select("#") to show that it returns no value at
    // all.
    EXPECT_TRUE(L.Run(R"lua(
        local b = sqlBase.ConnectSQLite(folder .. "/lots.db")
        local m = b:GetMessage()
        assert(m ~= nil and b:GetMessage(1) == nil)
        m:AddLine("par le moteur")

        assert(b:Query("Create Table Coureur (Dossard Integer Not Null Primary Key, Nom Text, Tps Integer)"))
        assert(b:AddTable("Coureur"))
        local t = b:GetTable("Coureur")
        for i = 1, 5 do
            local row = t:AddRow() t:SetCell(0, row, i) t:SetCell(1, row, "N" .. i) t:SetCell(2, row, 1000 * i)
        end
        assert(b:StartBatch() and b:TableBulkInsert(t) and b:StopBatch())
        assert(b:SelectInt("Select Count(*) From Coureur") == 5)

        for i = 0, 4 do t:SetCell("Tps", i, 7) end
        assert(b:TableBulkUpdate(t, "Tps"))
        assert(b:SelectInt("Select Sum(Tps) From Coureur") == 35)
        t:SetCell("Nom", 0, "Tout") t:SetCell("Tps", 0, 1)
        assert(b:TableBulkUpdate(t))                                  -- every column but the key
        assert(b:SelectString("Select Nom From Coureur Where Dossard = 1") == "Tout")

        local row = t:AddRow() t:SetCell(0, row, 6) t:SetCell(1, row, "Nouveau") t:SetCell(2, row, 6)
        t:SetCell("Nom", 1, "Remplace")
        assert(b:TableBulkFlush(t))                                   -- replaced or added
        assert(b:SelectInt("Select Count(*) From Coureur") == 6)
        assert(b:SelectString("Select Nom From Coureur Where Dossard = 2") == "Remplace")
        t:SetCell("Tps", 5, 66)
        assert(b:TableBulkFlush(t, "Dossard,Tps"))
        assert(b:SelectInt("Select Tps From Coureur Where Dossard = 6") == 66)
        assert(b:SelectString("Select Nom From Coureur Where Dossard = 6") == "")   -- not listed: replaced away

        local small = sqlTable.Create()
        small:SetName("Petit") small:AddColumn("Code", "int") small:AddColumn("Nom")
        small:AddRow() small:SetCell(0, 0, 4) small:SetCell(1, 0, "A&B")
        small:AddRow() small:SetCell(0, 1, 5)
        local doc = xmlDocument.Create()
        local root = xmlNode.Create(nil, xmlType.ELEMENT_NODE, "export")
        assert(doc:SetRoot(root))
        assert(small:ExportXML(root) and small:ExportXML() == false and small:ExportXML("x") == false)
        assert(doc:SaveFile(folder .. "/petit.xml"))
        assert(small:Debug() == nil and select("#", small:Debug()) == 0)
        small:Delete()
        b:Delete()
    )lua"));
    const std::string xml = folder.Read("petit.xml");
    // Each part is searched for on its own, so spaces and line breaks in the file do not matter.
    // The & of "A&B" has to be escaped in the XML.
    for (const char* part : {"<export>", "<table name=\"Petit\">", "<row>", "<Code>4</Code>", "<Nom>A&amp;B</Nom>",
                             "<Code>5</Code>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    // One line comes from AddLine and four from each of the two Debug calls: 1 + 2 * 4 = 9. This
    // check stops the test when lines are missing, since those below are read by index.
    ASSERT_EQ(sink.lines.size(), 9u);
    EXPECT_EQ(sink.Text(0), "par le moteur");
    // Debug, twice: the heading, the column names, one line per row.
    EXPECT_EQ(sink.Text(1), "Table Petit : col=2, row=2");
    EXPECT_EQ(sink.Text(2), "Code|Nom");
    EXPECT_EQ(sink.Text(3), "4|A&B");
    // The second row has no Nom; its null cell is written as nothing after the separator.
    EXPECT_EQ(sink.Text(4), "5|");
    // Index 5 is where the second Debug call starts, with the same heading as the first.
    EXPECT_EQ(sink.Text(5), "Table Petit : col=2, row=2");
    for (const auto& line : sink.lines)
        EXPECT_EQ(line.second, advMESSAGE_PLAIN) << line.first;
}

// On the test MariaDB: values bound by the server's prepared statements,
// bulk updates and replaces, and a TLS connection verified against the test
// authority (refused against another one).
TEST(LuaDataBase, MariaDBBoundValuesBulkWritesAndTls)
{
    RT_REQUIRE_MYSQL();
    ScratchDatabase<> scratch("luabound");
    ASSERT_TRUE(scratch.engine);
    const MySQLServer& server = scratch.Server();
    DataState L;
    AssertCounter asserts;
    RecordingPrompt prompt;
    SetServerGlobals(L, server, scratch.name);
    // The paths of the two authority files come from the environment, and the chunk joins them to
    // the TLS options of its last connections.
    SetGlobalText(L, "ca", MySQLServer::Env("RT_MYSQL_SSL_CA"));
    SetGlobalText(L, "otherCa", MySQLServer::Env("RT_MYSQL_SSL_OTHER_CA"));
    // The bound text has a backslash before its quote, which would change the meaning of a
    // statement built by joining texts. In {n = 4, 2} only the key has a value, so the other three
    // columns become null. The Datetime is sent with the year first and reads back with the day
    // first. The bulk update writes 10, 11 and 12, a sum of 33, and the flush replaces one row and
    // adds another, which makes 4. A TLS connection checked against the right authority reports a
    // protocol name starting with TLS; with the other authority the connect call returns nil.
    EXPECT_TRUE(L.Run(R"lua(
        local b = sqlBase.ConnectMySQL(host, db, user, password, port)
        assert(b:Query("Create Table Coureur (Dossard Int Not Null Primary Key, Nom Varchar(60), Tps Double, " ..
                       "Jour Datetime)"))
        local evil = "O'Brien\\'); Drop Table Coureur; -- \201"
        assert(b:Query("Insert Into Coureur Values (?, ?, ?, ?)", {1, evil, 61.5, "2026-12-16 10:30:00"}))
        assert(b:Query("Insert Into Coureur Values (?, ?, ?, ?)", {n = 4, 2}))
        assert(b:Query("Insert Into Coureur (Dossard, Nom) Values (?, ?)", {3, string.rep("x", 60)}))
        local s = b:Select("Select Dossard, Nom, Tps, Jour From Coureur Where Nom = ? Or Dossard > ? " ..
                           "Order By Dossard", {evil, 1})
        assert(s:GetNbRows() == 3 and s:GetNbColumns() == 4)
        assert(s:GetCell("Nom", 0) == evil and s:GetCellDouble("Tps", 0) == 61.5)
        assert(s:GetCell("Jour", 0):sub(1, 16) == "16/12/2026 10:30")
        assert(s:IsCellNull("Nom", 1) and s:IsCellNull("Tps", 1) and s:IsCellNull("Jour", 1))
        assert(s:GetCell("Nom", 2) == string.rep("x", 60))           -- longer than the first buffer
        assert(b:Select("Select Count(*) From Coureur"):GetCellInt(0, 0) == 3)
        assert(b:Query("Update Coureur Set Tps = ? Where Dossard = ?", {7.25, 2}))
        assert(b:SelectDouble("Select Tps From Coureur Where Dossard = 2") == 7.25)
        assert(b:Query("Delete From Coureur Where Dossard = ?", {}) == false)
        assert(b:Query("Delete From Coureur Where Dossard = ?", {{}}) == false)
        assert(b:Select("Select * From Absente Where Dossard = ?", {1}) == nil)
        assert(b:SelectInt("Select Count(*) From Coureur") == 3)

        -- bulk updates and replaces in one transaction
        assert(b:AddTable("Coureur"))
        local t = b:GetTable("Coureur")
        assert(b:TableLoad(t) and t:GetNbRows() == 3)
        for i = 0, 2 do t:SetCell("Tps", i, 10 + i) end
        assert(b:BeginTran() and b:TableBulkUpdate(t, "Tps") and b:EndTran())
        assert(b:SelectDouble("Select Sum(Tps) From Coureur") == 33)
        local row = t:AddRow() t:SetCell("Dossard", row, 4) t:SetCell("Nom", row, "Nouveau")
        t:SetCell("Nom", 0, "Remplace")
        assert(b:TableBulkFlush(t))
        assert(b:SelectInt("Select Count(*) From Coureur") == 4)
        assert(b:SelectString("Select Nom From Coureur Where Dossard = 1") == "Remplace")
        assert(b:StartBatch() and b:StopBatch())
        b:Delete()

        -- TLS through the options text (argument 6)
        local secure = sqlBase.ConnectMySQL(host, db, user, password, port, "ssl=1;ssl_ca_cert=" .. ca)
        assert(secure ~= nil)
        local status = secure:TableLoad("Show Session Status Like 'Ssl_version'")
        assert(status:GetNbRows() == 1 and status:GetCell(1, 0):sub(1, 3) == "TLS")
        status:Delete()
        secure:Delete()
        assert(sqlBase.ConnectMySQL(host, db, user, password, port, "ssl=1;ssl_ca_cert=" .. otherCa) == nil)
    )lua"));
    // The scratch engine has its own connection, so this shows that the flushed rows were kept
    // after the script deleted its base.
    EXPECT_EQ(scratch.engine->SelectInt("Select Count(*) From Coureur"), 4);
    int errors = 0;
    for (const auto& entry : prompt.entries)
        errors += entry.caption == "SQL Error";
    // All entries are joined into one text for the failure message, so a wrong number of errors
    // shows which messages were raised.
    wxString all;
    for (const auto& entry : prompt.entries)
        all << entry.caption << ": " << entry.text << "\n";
    // The nested table given as a value is refused without an entry of this caption.
    EXPECT_EQ(errors, 3) << all; // the count, the missing table, the other authority
}

namespace
{
// ProvideTestBase takes no context of its own, so InstalledData hands it the base and engine
// through these two globals. They borrow the objects and own nothing.
sqlBase* g_providedBase = nullptr;
sqlEngine* g_providedEngine = nullptr;
bool ProvideTestBase(sqlBase*& base, sqlEngine*& engine)
{
    // Both outputs are set even when there is no base. The result depends on the base alone, so a
    // base without an engine still counts as provided.
    base = g_providedBase;
    engine = g_providedEngine;
    return base != nullptr;
}

// The data libraries installed for the test's life, with a current base of
// the test's; what was there before comes back after.
class InstalledData
{
public:
    // The members are initialised first, so the hook scopes for the factory and the provider exist
    // before this body runs. The base and engine are only borrowed and must outlive this object.
    explicit InstalledData(sqlBase* base, sqlEngine* engine = nullptr)
    {
        // The openers have to be read before Install replaces them, or there would be nothing to
        // go back to.
        for (luaLibrary kind : kKinds)
            m_previous.push_back(luaLibraries::Get(kind));
        luaDataLibraries::Install();
        luaRowCondition::Install();
        g_providedBase = base;
        g_providedEngine = engine;
    }
    ~InstalledData()
    {
        // This body runs before the hook scopes end. With the base cleared first, the provider
        // still in place answers false and no longer gives out the test's base.
        g_providedBase = nullptr;
        g_providedEngine = nullptr;
        for (size_t i = 0; i < m_previous.size(); ++i)
            luaLibraries::Set(kKinds[i], m_previous[i]);
    }
    // A copy would put the openers back a second time and clear the globals while the first object
    // still needs them.
    InstalledData(const InstalledData&) = delete;
    InstalledData& operator=(const InstalledData&) = delete;

private:
    // The order matters only in that m_previous follows it: entry i there is the opener of kind i
    // here.
    static constexpr luaLibrary kKinds[] = {luaLibrary::SqlRecord, luaLibrary::SqlField, luaLibrary::SqlTable,
                                            luaLibrary::SqlTableGC, luaLibrary::SqlBase};
    std::vector<luaLibraries::Opener> m_previous;
    // Starts with the factory in use at that moment; the constructor body then installs the Lua
    // one, and the end of this scope brings the found one back.
    sqlRowCondition::FactoryHook::Scope m_factory{sqlRowCondition::GetFactory()};
    // Makes ProvideTestBase the source of the current base for this object's life. The provider
    // reads the globals at each call, so it works although they are set later, in the constructor
    // body.
    luaDataLibraries::CurrentBaseProviderHook::Scope m_provider{&ProvideTestBase};
};
} // namespace

// Expressions from outside run in restricted states: "$(Table.Column)"
// reads the application's database there, and nothing else of it.
TEST(LuaDataBase, CellReferencesInRestrictedStates)
{
    sqlBase base;
    auto* event = new sqlTable("Epreuve");
    event->AddColumnLong("Code");
    event->SetCellInt(0, event->AddRow(), 42);
    // The base takes over the Epreuve table here. The runners table is a local that is never
    // added, so the base holds one table, as the probe below expects.
    base.AddTable(event);
    sqlTable runners("Coureur");
    runners.AddColumnLong("Code");
    for (int code : {41, 42, 43})
        runners.SetCellInt(0, runners.AddRow(), code);
    RecordingSink sink;
    // Routes the application's messages to sink, where the checks below look for reports.
    TestAppServices app(&sink);
    {
        // Lives in a block of its own, so everything it installed is taken back before the second
        // InstalledData is created without a base.
        InstalledData installed(&base);
        // The codes are 41, 42 and 43 and the event's is 42, so only row 1 matches and gets state
        // 0.
        EXPECT_EQ(runners.Filter("$(Code) == $(Epreuve.Code)"), 1);
        EXPECT_EQ(runners.GetRowState(1), 0);
        // The form with [0] names the row of the other table. Only 41 is below 42, so the result
        // is again 1.
        EXPECT_EQ(runners.Filter("$(Code) < $(Epreuve[0].Code)"), 1);
        // The condition looks at the state it runs in: base answers and counts its one table, but
        // the functions that write, query or connect are nil there.
        auto probe = sqlRowCondition::Compile(&runners,
                                              "return base:GetNbTables() == 1 and base.Query == nil and "
                                              "base.TableInsert == nil and sqlBase.ConnectSQLite == nil",
                                              sqlRowCondition::Binding::Body);
        ASSERT_TRUE(probe);
        // The condition does not depend on the row, so one row is enough. The number of sink lines
        // in the failure message tells whether an error was reported.
        EXPECT_TRUE(probe->Matches(0)) << sink.lines.size();
        EXPECT_TRUE(sink.lines.empty());
        // A table the base does not hold makes every row fail (reported).
        EXPECT_EQ(runners.Filter("$(Code) == $(Absente.Code)"), 0);
        EXPECT_FALSE(sink.lines.empty());
    }
    // Removes the reports of the missing table, so the last check can see only those raised
    // without a base.
    sink.lines.clear();
    // With a null base the provider returns false, so the cell reference has nothing to read from.
    InstalledData none(nullptr);
    EXPECT_EQ(runners.Filter("$(Code) == $(Epreuve.Code)"), 0);
    EXPECT_FALSE(sink.lines.empty()); // no base there: reported, no match
}

// A base on the web database (as sqlBase.Clone gives when the competition
// lives there): the statements between StartBatch and StopBatch go in one
// request, a select whose answer the script reads at once goes with what
// was collected before it; bound values are refused by this engine, with a
// report.
TEST(LuaDataBase, WebDatabaseBatches)
{
    std::string host;
    RT_REQUIRE_SERVICE("RT_WEBDB_HOST", host);
    // The curl library has to be initialised for the process before the engine makes its first
    // request.
    EnsureCurlGlobal();
    CurlSink sink;
    sqlCURL engine("web");
    // Set before Connect, so that errors during the connection are already collected and printed
    // by the checks below.
    engine.SetMessage(&sink);
    ASSERT_TRUE(engine.Connect(MySQLServer::Env("RT_WEBDB_HOST"), MySQLServer::Env("RT_WEBDB_PATH"),
                               MySQLServer::Env("RT_WEBDB_CONNECT"), "", 0, ""))
        << sink.All();
    // The profile is set before the login, and the && skips the login when the profile is refused.
    ASSERT_TRUE(engine.SetProfile(MySQLServer::Env("RT_WEBDB_PROFILE")) &&
                engine.Login(MySQLServer::Env("RT_WEBDB_CODE")))
        << sink.All();
    // The process id is part of the name, so test runs at the same time on one server do not share
    // a table.
    const wxString table = wxString::Format("T_lua_%d", static_cast<int>(getpid()));
    sqlBase base;
    DataState L;
    // The handle joins an empty base to an engine that is already connected and logged in, so the
    // script does no connecting itself. Both objects belong to this test.
    luaTools::PushSqlBaseEngine(L, 0, &base, &engine);
    lua_setglobal(L, "web");
    SetGlobalText(L, "name", table);
    // Ten inserts are collected, then the SelectInt inside the batch must already count them, so
    // it is sent after them and not before. The batch stays open for ten more, and StopBatch sends
    // these, which gives 20 rows and 20 as the last generated Id. The insert with a bound value
    // returns false and the select returns nil, and the final count is still 20, so the refused
    // insert did not reach the table.
    EXPECT_TRUE(L.Run(R"lua(
        assert(web:Query("Create Table " .. name .. " (Id int not null auto_increment, Nom varchar(40), " ..
                         "Primary Key (Id))"))
        assert(web:StartBatch())
        for i = 1, 10 do assert(web:Query("Insert Into " .. name .. " (Nom) Values ('n" .. i .. "')")) end
        -- an answer read at once goes now, after what was collected
        assert(web:SelectInt("Select Count(*) From " .. name) == 10)
        assert(web:SelectString("Select Nom From " .. name .. " Where Id = 10") == "n10")
        for i = 11, 20 do assert(web:Query("Insert Into " .. name .. " (Nom) Values ('n" .. i .. "')")) end
        assert(web:StopBatch())
        assert(web:SelectInt("Select Count(*) From " .. name) == 20)
        assert(web:GetLastAutoIncrement() == 20)
        assert(web:Query("Insert Into " .. name .. " (Nom) Values (?)", {"x"}) == false)
        assert(web:Select("Select Nom From " .. name .. " Where Id = ?", {1}) == nil)
        assert(web:SelectInt("Select Count(*) From " .. name) == 20)
    )lua"));
    EXPECT_TRUE(engine.IsLastBatchOk());
    // The refusal of bound values must arrive as an error line in the engine's own sink.
    EXPECT_TRUE(sink.Has(L"valeurs liées non disponibles", advMESSAGE_ERROR)) << sink.All();
    // The checks after the table was created do not stop the test, so it is dropped on the server
    // even when one of them fails.
    engine.Query("Drop Table If Exists " + table);
}
