#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "luaTable.h"
#include "luaTablePool.h"

TEST(luaTablePool, AKeptRecordIsEmptyAtEachLeaseAndNeverLentTwice)
{
    luaTablePool pool;
    const luaTable* first = nullptr;
    {
        const luaTablePool::Lease outer(pool);
        first = outer.get();
        (*outer).SetInt("time", 5).SetString("bib", "12");
        // Leases taken while it is out (messages sent from handlers) get
        // other, empty records, beyond the kept ones too.
        std::vector<std::unique_ptr<luaTablePool::Lease>> inner;
        std::set<const luaTable*> lent{first};
        for (int i = 0; i < 6; ++i)
        {
            inner.push_back(std::make_unique<luaTablePool::Lease>(pool));
            EXPECT_TRUE(lent.insert(inner.back()->get()).second) << i;
            EXPECT_TRUE((**inner.back()).IsEmpty()) << i;
            (**inner.back()).SetInt("time", i);
        }
        EXPECT_EQ((*outer).GetInt("time"), 5);
        EXPECT_EQ((*outer).GetString("bib"), "12");
    }
    // The record given back is the next one lent, emptied.
    const luaTablePool::Lease again(pool);
    EXPECT_EQ(again.get(), first);
    EXPECT_TRUE((*again).IsEmpty());
    (*again).SetString("bib", "13");
    EXPECT_EQ((*again).GetString("bib"), "13");
}
