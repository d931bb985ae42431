// A script's record as the parameters of an HTTP request: the pairs of a
// record for a GET, the {key, value} items of an array for a multipart post.
#include <algorithm>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "luaTable.h"
#include "luaTestSupport.h"
#include "sqlCURL.h"
#include "testSupport.h"

namespace
{
sqlCURLParams Sorted(sqlCURLParams params)
{
    std::sort(params.begin(), params.end());
    return params;
}
} // namespace

TEST(luaTableRequest, PairsAndArrayItemsAsTexts)
{
    ScriptState L;
    ASSERT_TRUE(L.Run("return {a = 'x y', b = '\\233', n = 12, f = 2.5, [7] = 'sept', t = {}, ok = true}", 1));
    luaTable record(L, -1, false, 0);
    // Values that are not texts or numbers are sent empty.
    EXPECT_EQ(Sorted(record.GetRequestParams()), (sqlCURLParams{{"7", "sept"},
                                                                {"a", "x y"},
                                                                {"b", L"\u00e9"},
                                                                {"f", "2.5"},
                                                                {"n", "12"},
                                                                {"ok", ""},
                                                                {"t", ""}}));
    lua_settop(L, 0);

    ASSERT_TRUE(L.Run("return {{key = 'champ', value = 'valeur'}, 'pas une table', {key = 'fichier'}, "
                      "{key = 'n', value = 5}}",
                      1));
    luaTable items(L, -1, false, 0);
    EXPECT_EQ(items.GetRequestParamsOfArray(), (sqlCURLParams{{"champ", "valeur"}, {"fichier", ""}, {"n", "5"}}));
    lua_settop(L, 0);

    luaTable empty(0);
    EXPECT_TRUE(empty.GetRequestParams().empty());
    EXPECT_TRUE(empty.GetRequestParamsOfArray().empty());
}

// The pairs reach the server as the query of a GET.
TEST(luaTableRequest, GetSendsTheRecordsPairs)
{
    std::string base;
    RT_REQUIRE_SERVICE("RT_HTTP_URL", base);
    luaTable record;
    record.SetString("nom", "Dupont Jean");
    record.SetInt("dossard", 12);
    const sqlCURLParams params = record.GetRequestParams();
    wxString reply;
    ASSERT_TRUE(sqlCURL::GET(base + "/echo", reply, nullptr, &params, ""));
    EXPECT_TRUE(reply.Contains("nom=Dupont%20Jean")) << reply;
    EXPECT_TRUE(reply.Contains("dossard=12")) << reply;
}
