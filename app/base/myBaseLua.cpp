// The competition database's functions in the scripts' "sqlBase" library:
// called through the library, or as methods of a database object.
#include <cstdlib>
#include <utility>

#include <lua.hpp>
#include <wx/thread.h>

#include "advTools.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaLibraries.h"
#include "luaText.h"
#include "luaTools.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// The active season of the database object given, else of the application's
// current database, else the settings' one; an integer, as the season codes
// are years.
int GetActiveSaison(lua_State* L)
{
    const myBase* base = dynamic_cast<const myBase*>(luaTools::CheckSqlBase(L, 1));
    if (!base)
    {
        sqlBase* current = nullptr;
        sqlEngine* engine = nullptr;
        if (luaDataLibraries::GetCurrentBase(current, engine))
            base = dynamic_cast<const myBase*>(current);
    }
    const wxString season = base ? base->GetActiveSaison() : myBase::GetSaisonSettings();
    lua_pushinteger(L, std::atol(season.utf8_str()));
    return 1;
}

myBase* StateBase(lua_State* L);

// The database object given first, else the state's own or the
// application's current one (StateBase).
myBase* BaseOf(lua_State* L, int& next)
{
    next = 1;
    if (auto* given = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, 1)))
    {
        next = 2;
        return given;
    }
    return StateBase(L);
}

// An integer field of the table argument; -1 when absent.
int IntField(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    const int value = luaTools::GetArgInt(L, -1, -1);
    lua_pop(L, 1);
    return value;
}

// CreateTableRanking{code_evenement, code_epreuve, code_manche}: the event
// loaded, its ranking table of that run with its ranks, race points, notes
// and performances (the script's, which the collector deletes), the result
// tables emptied again; nil when no table was built (an unknown event among
// them).
int CreateTableRanking(lua_State* L)
{
    int arg = 1;
    myBase* base = BaseOf(L, arg);
    if (!advTools::Assert(base != nullptr && lua_istable(L, arg)))
    {
        lua_pushnil(L);
        return 1;
    }
    const int event = IntField(L, arg, "code_evenement");
    const int run = IntField(L, arg, "code_manche");
    base->LoadEvenementData(event, IntField(L, arg, "code_epreuve"), run);
    const sqlTable* events = base->GetTable("Evenement");
    sqlTable* table =
        events && events->GetNbRows() > 0 ? base->CreateTableRanking(run, wxString(), wxString(), true) : nullptr;
    if (table)
        base->CalculPointsRanking(table);
    base->ClearTablesResultat();
    if (!advTools::Assert(table != nullptr))
    {
        lua_pushnil(L);
        return 1;
    }
    luaTools::PushSqlTableGC(L, table);
    return 1;
}

// FixationTableRanking(table): the ranking table written back into Resultat
// of the database (myBase::FixationTableRanking); false, with a consistency
// report, without a database or a table.
int FixationTableRanking(lua_State* L)
{
    int arg = 1;
    myBase* base = BaseOf(L, arg);
    sqlTable* table = luaTools::CheckSqlTable(L, arg);
    const bool ok = advTools::Assert(base != nullptr && table != nullptr) && base->FixationTableRanking(table);
    lua_pushboolean(L, ok ? 1 : 0);
    return 1;
}

const luaL_Reg kFunctions[] = {{"GetActiveSaison", GetActiveSaison},
                               {"CreateTableRanking", CreateTableRanking},
                               {"FixationTableRanking", FixationTableRanking},
                               {nullptr, nullptr}};
} // namespace

namespace
{
// The competition database a function works on when the script names none:
// the state's own ("base", as the exchange engine sets it), else, on the
// main thread only, the application's current one. A worker thread's state
// never reaches the application's database (its tables belong to the main
// thread): the call is refused with a Lua error.
myBase* StateBase(lua_State* L)
{
    lua_getglobal(L, "base");
    auto* own = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, -1));
    lua_pop(L, 1);
    if (own)
        return own;
    if (!wxThread::IsMain())
    {
        luaL_error(L, "sqlBase : la base de l'application n'est accessible que depuis le fil principal");
        return nullptr;
    }
    sqlBase* current = nullptr;
    sqlEngine* engine = nullptr;
    return luaDataLibraries::GetCurrentBase(current, engine) ? dynamic_cast<myBase*>(current) : nullptr;
}

// The database object of argument 1 (null, with an assertion, for anything
// else or a handle whose database is gone).
myBase* ArgBase(lua_State* L)
{
    auto* base = dynamic_cast<myBase*>(luaTools::CheckSqlBase(L, 1));
    advTools::Assert(base != nullptr);
    return base;
}

int PushText(lua_State* L, const wxString& text)
{
    luaText::Push(L, text);
    return 1;
}

int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

// Clone(): a copy of the state's database, owned by the script (deleted when
// collected), on the same engine; nil without one.
int CloneBase(lua_State* L)
{
    myBase* base = StateBase(L);
    if (!base)
    {
        lua_pushnil(L);
        return 1;
    }
    luaTools::PushSqlBaseEngine(L, sqlBaseEngine::kOwnsBase, new myBase(*base), base->GetEngine());
    return 1;
}

// AddColumnOrdreCategorie(db, table): the category order of every row.
int AddColumnOrdreCategorie(lua_State* L)
{
    myBase* base = ArgBase(L);
    sqlTable* table = luaTools::CheckSqlTable(L, 2);
    if (!base || !advTools::Assert(table != nullptr))
        return PushBool(L, false);
    return PushBool(L, base->AddColumnOrdreCategorie(table, base->GetTable("Categorie")));
}

// GetLabelCateg(db, code): the label of the category in db's Categorie.
int GetLabelCateg(lua_State* L)
{
    myBase* base = ArgBase(L);
    const wxString code = luaTools::GetArgString(L, 2, wxString());
    const sqlTable* categories = base ? base->GetTable("Categorie") : nullptr;
    if (!categories || code.empty())
        return PushText(L, wxString());
    const int row = categories->GetIndexRowByName("Code", code);
    return PushText(L, row >= 0 ? categories->GetCellByName("Libelle", row) : wxString());
}

// GetClassementCoureur(db, code [, type [, list]]): db's Classement_Coureur
// after the competitor's row of the points list was read (db keeps it).
int GetClassementCoureur(lua_State* L)
{
    myBase* base = ArgBase(L);
    if (!base || !advTools::Assert(lua_gettop(L) >= 2))
    {
        lua_pushnil(L);
        return 1;
    }
    wxString type;
    if (lua_gettop(L) >= 3)
        type = luaTools::GetArgString(L, 3, wxString());
    else
    {
        const sqlRecord* race = base->GetRecord("Epreuve");
        type = race && race->GetStringByName("Code_entite") == "FIS" ? "IA" + race->GetStringByName("Code_discipline")
                                                                     : wxString("FAU");
    }
    int list = -1;
    if (lua_gettop(L) >= 4)
        list = luaTools::GetArgInt(L, 4, -1);
    else if (const sqlRecord* event = base->GetRecord("Evenement"))
        list = event->GetIntByName("Code_liste", -1);
    base->GetClassementCoureur(luaTools::GetArgString(L, 2, wxString()), type, list, true);
    sqlTable* table = base->GetTable("Classement_Coureur");
    if (!table)
    {
        lua_pushnil(L);
        return 1;
    }
    luaTools::PushSqlTable(L, table);
    return 1;
}

// SetBaseFormatChrono(db, activity, entity, discipline).
int SetBaseFormatChrono(lua_State* L)
{
    myBase* base = ArgBase(L);
    if (!base)
        return PushBool(L, false);
    base->SetBaseFormatChrono(luaTools::GetArgString(L, 2, wxString()), luaTools::GetArgString(L, 3, wxString()),
                              luaTools::GetArgString(L, 4, wxString()));
    return PushBool(L, true);
}

// InsertBaseEvenement(db): the event db holds, stored into the state's
// database; its new code (also the global new_code_evenement), -1 when
// nothing was stored.
int InsertBaseEvenement(lua_State* L)
{
    myBase* source = ArgBase(L);
    myBase* target = StateBase(L);
    int code = -1;
    if (source && advTools::Assert(target != nullptr))
        code = target->InsertBaseEvenement(source);
    luaTools::SetGlobalInt(L, "new_code_evenement", code);
    lua_pushinteger(L, code);
    return 1;
}

// GetOfficiel(db, function, column [, n]): the column of the n-th official
// (from 1) of that function (case ignored) in db's Evenement_Officiel.
int GetOfficiel(lua_State* L)
{
    myBase* base = ArgBase(L);
    if (!base || !advTools::Assert(lua_gettop(L) >= 3))
        return PushText(L, wxString());
    const sqlTable* officials = base->GetTable("Evenement_Officiel");
    if (!advTools::Assert(officials != nullptr))
        return PushText(L, wxString());
    const wxString function = luaTools::GetArgString(L, 2, wxString());
    const wxString column = luaTools::GetArgString(L, 3, wxString());
    const int wanted = luaTools::GetArgInt(L, 4, 1);
    const int functions = officials->GetIndexColumn("Fonction");
    int seen = 0;
    for (int row = 0; functions >= 0 && row < officials->GetNbRows(); ++row)
        if (officials->GetCell(functions, row).IsSameAs(function, false) && ++seen == wanted)
            return PushText(L, officials->GetCellByName(column, row));
    return PushText(L, wxString());
}

// GetOfficielAttribute(db, code, attribute): an attribute of the officials
// list entry of that code (case ignored).
int GetOfficielAttribute(lua_State* L)
{
    myBase* base = ArgBase(L);
    if (!base || !advTools::Assert(lua_gettop(L) >= 3))
        return PushText(L, wxString());
    const sqlTable* list = base->GetTableOfficiel();
    const wxString code = luaTools::GetArgString(L, 2, wxString());
    const wxString attribute = luaTools::GetArgString(L, 3, wxString());
    const int codes = list ? list->GetIndexColumn("code") : -1;
    for (int row = 0; codes >= 0 && row < list->GetNbRows(); ++row)
        if (list->GetCell(codes, row).IsSameAs(code, false))
            return PushText(L, list->GetIndexColumn(attribute) >= 0 ? list->GetCellByName(attribute, row) : wxString());
    return PushText(L, wxString());
}

// ImportTableCSV(db, table, file [, separator [, skip [, condition [, info
// [, values]]]]]): the file loaded into the table (myBase::ImportTableCSV).
// The separator is a character code or a one-character text (";" when
// none); skip true skips one leading line; the condition's "?" take the
// values of the array, bound by the engine. False for a wrong argument.
int ImportTableCSV(lua_State* L)
{
    myBase* base = ArgBase(L);
    if (!base || lua_gettop(L) < 3)
        return PushBool(L, false);
    wxUniChar separator = ';';
    if (lua_type(L, 4) == LUA_TNUMBER)
    {
        const lua_Integer code = lua_tointeger(L, 4);
        if (code <= 0 || code > 255)
            return PushBool(L, false);
        separator = static_cast<wxChar>(code);
    }
    else if (lua_type(L, 4) == LUA_TSTRING)
    {
        const wxString text = luaTools::GetArgString(L, 4, wxString());
        if (text.length() != 1)
            return PushBool(L, false);
        separator = text[0];
    }
    const int skip = lua_toboolean(L, 5) ? 1 : 0;
    sqlRecord values;
    if (!lua_isnoneornil(L, 8) && !luaTools::GetBoundValues(L, 8, values))
        return PushBool(L, false);
    return PushBool(L, base->ImportTableCSV(luaTools::GetArgString(L, 2, wxString()),
                                            luaTools::GetArgString(L, 3, wxString()), separator, skip,
                                            luaTools::GetArgString(L, 6, wxString()),
                                            luaTools::GetArgString(L, 7, wxString()), &values));
}

// IsWebKVB(): whether the national federation's web database is open with a
// profile (false without an application context).
int IsWebKVB(lua_State* L)
{
    const myBase::WebKVBQuery query = myBase::WebKVBHook::Get();
    return PushBool(L, query != nullptr && query());
}

// The nordic-combined operations (db, table): the operation run on the
// table, true; false, with an assertion, without a database or a table.
template <void (*Run)(myBase&, sqlTable&)>
int OnRankingTable(lua_State* L)
{
    myBase* base = ArgBase(L);
    if (!base)
        return PushBool(L, false);
    sqlTable* table = luaTools::CheckSqlTable(L, 2);
    if (!advTools::Assert(table != nullptr))
        return PushBool(L, false);
    Run(*base, *table);
    return PushBool(L, true);
}

void LuaEcartFond(myBase& base, sqlTable& table)
{
    base.CalculEcartFond(&table);
}
void LuaFond(myBase& base, sqlTable& table)
{
    base.SetCombineNordiqueFond(&table);
}
void LuaTotal(myBase& base, sqlTable& table)
{
    base.SetCombineNordiqueTotal(&table);
}
void LuaMassStartPointSaut(myBase& base, sqlTable& table)
{
    base.SetCombineNordiqueMassStartPointSaut(&table);
}
void LuaMassStartTotal(myBase& base, sqlTable& table)
{
    base.SetCombineNordiqueMassStartTotal(&table);
}

const luaL_Reg kCombineFunctions[] = {{"CalculEcartFond", OnRankingTable<&LuaEcartFond>},
                                      {"SetCombineNordiqueFond", OnRankingTable<&LuaFond>},
                                      {"SetCombineNordiqueTotal", OnRankingTable<&LuaTotal>},
                                      {"SetCombineNordiqueMassStartPointSaut", OnRankingTable<&LuaMassStartPointSaut>},
                                      {"SetCombineNordiqueMassStartTotal", OnRankingTable<&LuaMassStartTotal>},
                                      {nullptr, nullptr}};

const luaL_Reg kCompetitionFunctions[] = {{"Clone", CloneBase},
                                          {"ImportTableCSV", ImportTableCSV},
                                          {"AddColumnOrdreCategorie", AddColumnOrdreCategorie},
                                          {"GetLabelCateg", GetLabelCateg},
                                          {"GetClassementCoureur", GetClassementCoureur},
                                          {"SetBaseFormatChrono", SetBaseFormatChrono},
                                          {"InsertBaseEvenement", InsertBaseEvenement},
                                          {"GetOfficiel", GetOfficiel},
                                          {"GetOfficielAttribute", GetOfficielAttribute},
                                          {"IsWebKVB", IsWebKVB},
                                          {nullptr, nullptr}};

// The state codes of a race.
void SetEtatEpreuve(lua_State* L)
{
    lua_createtable(L, 0, 3);
    for (const auto& [name, value] :
         {std::pair<const char*, int>{"Calendrier", 1}, {"Course", 11}, {"Homologation", 12}})
    {
        lua_pushinteger(L, value);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "etatEpreuve");
}
} // namespace

void myBase::RegisterLuaLibrary(lua_State* state)
{
    luaTools::AddFunctions(state, "sqlBase", kFunctions, true);
    luaTools::AddFunctions(state, "sqlBase", kCompetitionFunctions);
    luaTools::AddFunctions(state, "sqlBase", kCombineFunctions);
    SetEtatEpreuve(state);
}

void myBase::InstallLuaLibrary()
{
    luaLibraries::Set(luaLibrary::CompetitionBase, &RegisterLuaLibrary);
}
