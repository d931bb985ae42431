// What a notification bus sent, kept for timing tests: every key with a copy
// of its record, in order.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "advNotificationServer.h"
#include "luaTable.h"

class chronoSentRecords
{
public:
    struct Sent
    {
        wxString key;
        std::shared_ptr<luaTable> record;
    };

    // Keeps every notification of the bus from now on ("<*>"), bound for `owner`.
    void Listen(advNotificationServer& bus, const void* owner)
    {
        bus.BindNotifyHandler("<*>", owner, nullptr, [this](const wxString& key, luaTable* payload, luaTable*) {
            if (!keep)
                return false;
            auto copy = std::make_shared<luaTable>();
            if (payload)
                copy->CopyFrom(*payload, 0);
            sent.push_back({key, copy});
            return false;
        });
    }
    std::vector<wxString> Keys() const
    {
        std::vector<wxString> keys;
        for (const Sent& s : sent)
            keys.push_back(s.key);
        return keys;
    }
    int Count(const wxString& key) const
    {
        int n = 0;
        for (const Sent& s : sent)
            n += s.key == key;
        return n;
    }
    // The last record of the key (an empty one when none).
    luaTable& Last(const wxString& key)
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->key == key)
                return *it->record;
        static luaTable none;
        return none;
    }

    std::vector<Sent> sent;
    // False: nothing is kept (a benchmark leaves the copies, the tests' own
    // work, out of what it measures).
    bool keep = true;
};
