#include "chronoImpulseRouter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <lua.hpp>

#include "advDevice.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advTools.h"
#include "chronoClock.h"
#include "chronoNotify.h"
#include "chronoPanes.h"
#include "luaStackGuard.h"
#include "sqlChrono.h"
#include "sqlRow.h"
#include "sqlTable.h"

namespace
{
wxString ImpulseTimeText(int32_t ms)
{
    if (ms < 0)
        return "-";
    return wxString::Format("%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

// The columns of the redirection and duplication tables.
const wxString& InputColumn()
{
    static const wxString name("Input");
    return name;
}

const wxString& OutputColumn()
{
    static const wxString name("Output");
    return name;
}

// The first row from `from` on whose input is `passage` and whose output is
// a whole number (rows whose cells are not both whole numbers are skipped);
// -1 when none.
int FindLinkRow(const sqlTable& table, int input, int output, int32_t passage, int from, int32_t& to)
{
    if (input < 0 || output < 0)
        return -1;
    for (int row = table.FindRowLong(input, passage, from); row >= 0;
         row = table.FindRowLong(input, passage, row + 1))
        if (sqlTable::ReadLongCell(table.GetRow(row), output, to))
            return row;
    return -1;
}

} // namespace

// The fields the routing reads and may change on an impulse ("bib" and
// "passage"), read once: each key and its value as it came are kept on the
// record's stack, the key serving to read and to write the field. For a
// record routed in place, the fields written are put back when the
// hand-over ends, whatever path it took.
class chronoImpulseRouter::ImpulseFields
{
public:
    ImpulseFields(luaTable& record, bool restore)
        : m_record(record), m_state(record.GetState()), m_table(lua_absindex(m_state, record.GetIndex())),
          m_restore(restore)
    {
        advTools::Assert(lua_checkstack(m_state, 6));
        m_bib = Keep("bib");
        m_passage = Keep("passage");
    }
    ~ImpulseFields()
    {
        if (!m_restore)
            return;
        if (m_bibWritten)
            Write(m_bib, m_bib + 1);
        if (m_passageWritten)
            Write(m_passage, m_passage + 1);
    }
    ImpulseFields(const ImpulseFields&) = delete;
    ImpulseFields& operator=(const ImpulseFields&) = delete;

    // The timing point as it came (chronoNotify::ReadPassage); an integer
    // is read from the kept value, any other form the usual way.
    int32_t Passage() const
    {
        const int value = m_passage + 1;
        if (lua_isinteger(m_state, value))
        {
            const lua_Integer passage = lua_tointeger(m_state, value);
            if (passage >= INT32_MIN && passage <= INT32_MAX)
                return static_cast<int32_t>(passage);
        }
        return chronoNotify::ReadPassage(m_record);
    }
    void RemoveBib()
    {
        if (lua_isnil(m_state, m_bib + 1))
            return;
        lua_pushvalue(m_state, m_bib);
        lua_pushnil(m_state);
        lua_rawset(m_state, m_table);
        m_bibWritten = true;
    }
    void SetPassage(int32_t passage)
    {
        lua_pushvalue(m_state, m_passage);
        lua_pushinteger(m_state, passage);
        lua_rawset(m_state, m_table);
        m_passageWritten = true;
    }

private:
    // The key and its value, on the stack; the key's index.
    int Keep(const char* field)
    {
        lua_pushstring(m_state, field);
        lua_pushvalue(m_state, -1);
        lua_rawget(m_state, m_table);
        return lua_gettop(m_state) - 1;
    }
    void Write(int key, int value)
    {
        lua_pushvalue(m_state, key);
        lua_pushvalue(m_state, value);
        lua_rawset(m_state, m_table);
    }

    luaTable& m_record;
    lua_State* m_state;
    int m_table;
    bool m_restore;
    int m_bib = 0;
    int m_passage = 0;
    bool m_bibWritten = false;
    bool m_passageWritten = false;
};

chronoImpulseRouter::chronoImpulseRouter(chronoImpulseTarget& target) : m_target(target) {}

// ================================================================ clock

bool chronoImpulseRouter::SynchroniseClock(int32_t deviceTime)
{
    // 0 is midnight, a time of day like any other; below 0 is no time.
    if (m_synchronised || deviceTime < 0 || deviceTime >= sqlChrono::kDayMs)
        return false;
    m_offset = chronoClock::OffsetBetween(deviceTime, chronoClock::Now());
    m_synchronised = true;
    if (advNotificationServer* bus = m_target.GetImpulseBus())
    {
        luaTable record;
        chronoOffsetTime{m_offset, deviceTime}.Write(record);
        bus->SendNotify(chronoNotify::OFFSET_TIME, &record, nullptr, true, -1, true);
    }
    return true;
}

int32_t chronoImpulseRouter::GetDeviceTimeOfDay() const
{
    return chronoClock::DeviceNow(m_offset);
}

bool chronoImpulseRouter::OnOffsetTimeLoad(const wxString& key, luaTable* payload, luaTable* /*reply*/)
{
    if (!advTools::Assert(payload != nullptr && key == chronoNotify::OFFSET_TIME_LOAD))
        return false;
    chronoOffsetTimeLoad{m_offset, GetDeviceTimeOfDay()}.Write(*payload);
    return true;
}

bool chronoImpulseRouter::OnOffsetTimeReset(const wxString& key, luaTable* payload, luaTable* /*reply*/)
{
    if (!advTools::Assert(key == chronoNotify::OFFSET_TIME_RESET))
        return false;
    // Another workstation's reset would move this one's clock: only local
    // senders reset it.
    if (payload && chronoNotify::IsRelayed(*payload))
        return false;
    if (payload)
        chronoOffsetTimeReset{true}.Write(*payload);
    ResetClock();
    return true;
}

// ================================================================ routing

bool chronoImpulseRouter::OnPassageAdd(const wxString& key, luaTable* payload, luaTable* /*reply*/)
{
    // Senders mostly pass the catalogue's own key: that one is not compared.
    if (!advTools::Assert(payload != nullptr &&
                          (&key == &chronoNotify::PASSAGE_ADD || key == chronoNotify::PASSAGE_ADD)))
        return false;
    // Whatever the routing leaves on the payload's stack goes when it ends
    // (impulses may nest): the fields read below stay there until then.
    luaStackGuard keep(payload->GetState());
    lua_State* const state = payload->GetState();
    if (!advTools::Assert(state && payload->GetIndex() != 0 && lua_istable(state, payload->GetIndex())))
        return true;
    const int table = lua_absindex(state, payload->GetIndex());
    advTools::Assert(lua_checkstack(state, 4));

    // chronoNotify::IsRelayed, read in place.
    lua_pushliteral(state, "socket");
    if (lua_rawget(state, table) == LUA_TBOOLEAN && lua_toboolean(state, -1))
    {
        // Stored by another workstation's device: as it came, without clock,
        // device tables or duplication.
        const int32_t passage = chronoNotify::ReadPassage(*payload);
        if (chronoPassagePane* pane = m_target.FindPassagePane(passage))
            return pane->AddPassage(*payload);
        Drop(L"aucun panneau pour ce point de chronométrage", *payload);
        return true;
    }

    // The signature is read in place (it stays on the stack while it is
    // compared); one of another type is read as its text.
    std::string text;
    std::string_view signature;
    lua_pushliteral(state, "signature");
    if (lua_rawget(state, table) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* bytes = lua_tolstring(state, -1, &length);
        signature = std::string_view(bytes, length);
    }
    else
    {
        text = payload->GetStringBytes("signature");
        signature = text;
    }
    if (signature.empty())
    {
        Drop(L"sans signature d'appareil", *payload);
        return true;
    }
    advDevice* device = FindDevice(signature);
    if (!device)
    {
        Drop(L"aucun appareil de signature \"" + chronoNotify::ReadText(*payload, "signature") + "\"", *payload);
        return true;
    }

    // The caller's record comes back unchanged. The routing changes its
    // "bib" and "passage" only, so it works on the record itself and puts
    // those back once the impulse is handed on; a record already under way
    // (sent again from inside its own hand-over) is routed on a copy, pushed
    // on its state, so the outer routing keeps what it changed.
    const void* identity = lua_topointer(state, table);
    if (std::find(m_underWay.begin(), m_underWay.end(), identity) != m_underWay.end())
    {
        luaTable impulse = payload->PushCopy(0);
        return !impulse.GetState() || RouteDevice(*device, impulse, false);
    }
    m_underWay.push_back(identity);
    const bool result = RouteDevice(*device, *payload, true);
    m_underWay.pop_back();
    return result;
}

advDevice* chronoImpulseRouter::FindDevice(std::string_view signature)
{
    advNotificationServer* bus = m_target.GetImpulseBus();
    if (!bus)
        return nullptr;
    const std::vector<advDevice*>& devices = bus->GetDevices().GetList();
    // The signatures made last time stand while the list holds the same
    // devices run by the same hosts (a signature depends on the host only):
    // each entry is checked against the list as it is looked through, and
    // the index is made again as soon as one differs.
    if (m_devices.size() != devices.size())
        IndexDevices(devices);
    const uint64_t tail = SignatureTail(signature);
    const size_t count = devices.size();
    for (size_t i = 0; i < count; ++i)
    {
        advDevice* const device = devices[i];
        if (device != m_devices[i].device || device->GetLuaHost() != m_devices[i].host)
            IndexDevices(devices);
        const Device& entry = m_devices[i];
        if (entry.tail == tail && !entry.signature.empty() && entry.signature == signature)
            return device;
    }
    return nullptr;
}

void chronoImpulseRouter::IndexDevices(const std::vector<advDevice*>& devices)
{
    m_devices.clear();
    for (advDevice* device : devices)
    {
        Device entry;
        entry.device = device;
        entry.host = device->GetLuaHost();
        if (entry.host)
            entry.signature = advNotificationServer::MakeSignature(entry.host).utf8_string();
        entry.tail = SignatureTail(entry.signature);
        m_devices.push_back(std::move(entry));
    }
}

uint64_t chronoImpulseRouter::SignatureTail(std::string_view signature)
{
    // The last bytes: the low digits of the host's address, where the
    // signatures of different hosts nearly always differ already.
    uint64_t tail = 0;
    if (signature.size() >= sizeof(tail))
        std::memcpy(&tail, signature.data() + signature.size() - sizeof(tail), sizeof(tail));
    return tail;
}

bool chronoImpulseRouter::RouteDevice(advDevice& device, luaTable& impulse, bool inPlace)
{
    ImpulseFields fields(impulse, inPlace);
    if (!m_synchronised)
        SynchroniseClock(chronoNotify::ReadInt(impulse, "time", -1));
    // Devices that read no bib never impose one.
    if (!device.GetBib())
        fields.RemoveBib();

    int32_t passage = fields.Passage();
    const sqlTable& redirection = device.GetRedirectionTable();
    int32_t to = 0;
    // The first matching row only. A status output sends the status for the
    // bib of the start or finish pane; the impulse keeps its point. Without
    // the status table there is no status: -1 is the finish.
    if (FindLinkRow(redirection, redirection.GetIndexColumn(InputColumn()),
                    redirection.GetIndexColumn(OutputColumn()), passage, 0, to) >= 0)
    {
        // Statuses are below -1 (-1 is the finish, and "none" for a
        // missing status): only such outputs are looked up.
        const bool status = to < chronoNotify::PASSAGE_FINISH;
        if (status && to == sqlChrono::GetDns())
        {
            if (chronoPassagePane* start = m_target.FindPassagePane(chronoNotify::PASSAGE_START))
                start->SendDns();
        }
        else if (status && to == sqlChrono::GetDnf())
        {
            if (chronoPassagePane* finish = m_target.FindPassagePane(chronoNotify::PASSAGE_FINISH))
                finish->SendDnf();
        }
        else
        {
            passage = to;
            fields.SetPassage(passage);
        }
    }

    bool result = true;
    if (!Deliver(impulse, fields, passage, device.GetDuplicationTable(), result))
        Drop(L"aucun panneau pour ce point de chronométrage", impulse);
    return result;
}

bool chronoImpulseRouter::Deliver(luaTable& impulse, ImpulseFields& fields, int32_t passage, sqlTable& duplication,
                                  bool& result)
{
    if (chronoPassagePane* pane = m_target.FindPassagePane(passage))
    {
        result = pane->AddPassage(impulse);
        return true;
    }
    // Without a pane only: the duplication table maps the point on, each
    // row compared with the point written last.
    const int input = duplication.GetIndexColumn(InputColumn());
    const int output = duplication.GetIndexColumn(OutputColumn());
    int32_t to = 0;
    for (int row = FindLinkRow(duplication, input, output, passage, 0, to); row >= 0;
         row = FindLinkRow(duplication, input, output, passage, row + 1, to))
    {
        passage = to;
        fields.SetPassage(passage);
        if (chronoPassagePane* pane = m_target.FindPassagePane(passage))
        {
            result = pane->AddPassage(impulse);
            return true;
        }
    }
    return false;
}

void chronoImpulseRouter::Drop(const wxString& why, luaTable& impulse)
{
    const wxString device = chronoNotify::ReadText(impulse, "device");
    advMessage::Report(m_target.GetImpulseSink(),
                       wxString::Format(L"Impulsion ignorée : %s (passage %d, heure %s, appareil %s)", why,
                                        chronoNotify::ReadPassage(impulse),
                                        ImpulseTimeText(chronoNotify::ReadInt(impulse, "time", -1)),
                                        device.empty() ? wxString("-") : device),
                       advMESSAGE_WARNING);
}
