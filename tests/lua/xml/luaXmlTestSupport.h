// Helpers of the exchange engine's tests: a private folder made the working
// directory with its "./xml/" script folder, an engine over an in-memory
// base whose lines reach a recording main sink, and what the engine
// recorded in its Lua arrays.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filename.h>

#include "advCharset.h"
#include "luaArgs.h"
#include "luaDataLibraries.h"
#include "luaTools.h"
#include "luaXmlProtocol.h"
#include "sqlBase.h"
#include "sqlTable.h"
#include "testMessageLines.h"
#include "testSupport.h"
#include "testTempFolder.h"

// The fixture scripts of the source tree (tests run in resources/).
inline wxString FixtureFolder()
{
    const char* source = std::getenv("RT_SOURCE_DIR");
    return wxString::FromUTF8(source ? source : "..") + "/tests/lua/xml";
}

// A private folder with its "xml" script folder, the working directory for
// the object's lifetime.
class ExchangeFolder
{
public:
    ExchangeFolder() : m_made(wxFileName::Mkdir(folder.File("xml"))), cwd(folder.path)
    {
        // The scripts' data libraries, as the application installs them at
        // start-up (idempotent).
        luaDataLibraries::Install();
    }

    // A script of "./xml/", its text the bytes it runs as.
    void Script(const wxString& name, const std::string& text) const { folder.Write("xml/" + name, text); }
    // A document file in the folder; its path.
    wxString Document(const wxString& name, const std::string& bytes) const { return folder.Write(name, bytes); }

    TempFolder folder{"rt-xml"};

private:
    bool m_made;

public:
    WorkingFolder cwd;
};

// The engine over `base`, held by "base" without an engine of its own: the
// application's main sink (recording here) is the engine's sink.
class Exchange : public ExchangeFolder
{
public:
    Exchange() { SetBase(); }

    lua_State* L() const { return engine.GetLuaState(); }
    void SetBase()
    {
        luaTools::PushSqlBaseEngine(L(), 0, &base, nullptr);
        lua_setglobal(L(), "base");
    }
    // A table of text columns in the base.
    sqlTable* AddTable(const wxString& name, std::initializer_list<const char*> columns)
    {
        auto* table = new sqlTable(name);
        for (const char* column : columns)
            table->AddColumnChar(column);
        base.AddTable(table);
        return table;
    }
    // Runs a chunk in the engine's state (what a caller sets up).
    ::testing::AssertionResult Run(const std::string& chunk) const
    {
        if (luaL_dostring(L(), chunk.c_str()) != LUA_OK)
        {
            std::string error = lua_tostring(L(), -1);
            lua_pop(L(), 1);
            return ::testing::AssertionFailure() << error;
        }
        return ::testing::AssertionSuccess();
    }
    // The texts of a global array ("xmlError", "xmlWarning"), as UTF-8.
    std::vector<std::string> Recorded(const char* name) const
    {
        std::vector<std::string> texts;
        if (lua_getglobal(L(), name) == LUA_TTABLE)
            for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L(), -1)); ++i)
            {
                lua_rawgeti(L(), -1, i);
                size_t n = 0;
                const char* s = lua_tolstring(L(), -1, &n);
                texts.push_back(s ? advCharset::FromCP1252(s, n).utf8_string() : "<not a text>");
                lua_pop(L(), 1);
            }
        lua_pop(L(), 1);
        return texts;
    }
    std::vector<std::string> Sorted(const char* name) const
    {
        std::vector<std::string> texts = Recorded(name);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // The sink's lines of one type.
    std::vector<std::string> Lines(int type) const
    {
        std::vector<std::string> out;
        for (const auto& [text, t] : sink.lines)
            if (t == type)
                out.push_back(text.utf8_string());
        return out;
    }
    bool HasLine(int type, const std::string& part) const
    {
        for (const std::string& line : Lines(type))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string AllLines() const
    {
        std::string out;
        for (const auto& [text, t] : sink.lines)
            out += std::to_string(t) + " " + text.utf8_string() + "\n";
        return out;
    }
    // A list of one protocol "TEST" whose pattern is the root `root`, and its
    // description "test.lua".
    void OneProtocol(const std::string& description, const std::string& root = "liste") const
    {
        Script("xmlProtocolDataExange.lua", "xmlProtocol = { { name = 'TEST', description = 'test.lua', import = { "
                                            "name = '" +
                                                root + "' }, export = function() return true end } }");
        Script("test.lua", description);
    }
    // OneProtocol, then the import of the document.
    bool Import(const std::string& description, const std::string& document)
    {
        OneProtocol(description);
        return engine.ImportFile(Document("doc.xml", document));
    }

    MessageLines sink;
    TestAppServices app{&sink};
    sqlBase base;
    luaXmlProtocol engine;
};
