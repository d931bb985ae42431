/*
 * Relays a race and its ranking from a workstation to browsers. A workstation that connects to the
 * command socket is asked for the race; an accepted upload is kept both as JSON text and as
 * tables, and if it holds runs the ranking is asked next and split into one table per category.
 * Web socket requests and the notification bus are then answered from that stored state.
 * m_raceLock guards the text and the base, and as a plain mutex it must not be taken again by a
 * method called while it is held.
 */
#include "advLiveSessionNevar.h"

#include <map>
#include <vector>

#include <wx/socket.h>

#include "advLiveSessionClient.h"
#include "advMessage.h"
#include "advNotificationServer.h"
#include "advSocketMessage.h"
#include "advSocketServer.h"
#include "advWebSocketServer.h"
#include "luaTable.h"
#include "sqlBase.h"
#include "sqlData.h"
#include "sqlTable.h"

const char* const advLiveSessionNevar::RACE_TABLE = "Competition_Course_Phase_Manche_Epreuve";
const char* const advLiveSessionNevar::SCRATCH_TABLE = "_scratch_";

namespace
{
const wxString kTables = "tables";

// Empty when there is no socket or its peer cannot be read, so callers can put the result straight
// into a message.
wxString PeerOf(wxSocketBase* socket)
{
    wxIPV4address peer;
    return socket && socket->GetPeer(peer) ? peer.IPAddress() : wxString();
}
} // namespace

advLiveSessionNevar::advLiveSessionNevar() = default;

// Dropping m_alive first makes the weak pointers held by the bus handlers expire, so from then on
// they return before touching this object.
advLiveSessionNevar::~advLiveSessionNevar()
{
    m_alive.reset();
    // The servers go first: nothing may reach the race once it is gone.
    Close();
    std::lock_guard<std::mutex> guard(m_raceLock);
    m_raceBase.reset();
}

// Returns a copy made under the lock, so the caller can send the text without holding it.
std::string advLiveSessionNevar::GetRaceText() const
{
    std::lock_guard<std::mutex> guard(m_raceLock);
    return m_raceText;
}

// ================================================================ servers

void advLiveSessionNevar::InstallSocketHandlers(advSocketServer& server, int bit)
{
    // The command and broadcast servers get only the handlers below; the base class's installation
    // runs for the other bits alone.
    switch (bit)
    {
    case SOCKET_COMMAND:
        server.SetMessageLimit(kMaxUpload);
        server.SetOnConnection([this](advSocketServer& s, wxSocketBase* c) { OnCommandConnection(s, c); });
        server.AddKeyHandler("<race_load>",
                             [this](luaTable& r, advSocketServer& s, wxSocketBase* c) { OnRaceLoad(r, s, c); });
        server.AddKeyHandler("<epreuve_load>",
                             [this](luaTable& r, advSocketServer& s, wxSocketBase* c) { OnEpreuveLoad(r, s, c); });
        server.AddKeyHandler("*",
                             [this](luaTable& r, advSocketServer& s, wxSocketBase* c) { OnUnknownCommand(r, s, c); });
        break;
    case SOCKET_BROADCAST:
        server.AddKeyHandler("*", [this](luaTable& r, advSocketServer& s, wxSocketBase* c) { OnBroadcast(r, s, c); });
        break;
    default: advLiveSession::InstallSocketHandlers(server, bit); break;
    }
}

void advLiveSessionNevar::InstallWebSocketHandlers(advWebSocketServerCommand& server, int bit)
{
    // Unlike for the plain sockets, the base class's handlers are installed for every bit, after
    // the two added here.
    if (bit == WEBSOCKET_COMMAND)
    {
        server.AddHandler("<race_load>",
                          [](void* session, luaTable&, advWebSocketServerCommand& s, advWebSocketCommand& connection) {
            // The text kept, as it is; before the first upload nothing is sent.
            const std::string text = static_cast<advLiveSessionNevar*>(session)->GetRaceText();
            return text.empty() || s.ReplyText(connection, text);
        });
        server.AddHandler("<epreuve_load>", [](void* session, luaTable& request, advWebSocketServerCommand& s,
                                               advWebSocketCommand& connection) {
            luaTable reply(luaTable::kReserve);
            // An unknown table sends no reply and makes the handler return false, whereas
            // <race_load> returns true when it has nothing to send.
            return static_cast<advLiveSessionNevar*>(session)->AnswerEpreuveLoad(request, reply) &&
                   s.Reply(connection, reply);
        });
    }
    advLiveSession::InstallWebSocketHandlers(server, bit);
}

// ================================================================ the workstation's uploads

void advLiveSessionNevar::OnCommandConnection(advSocketServer& server, wxSocketBase* socket)
{
    if (!server.AddClient(socket))
        return;
    const wxString peer = PeerOf(socket);
    advMessage::Report(server.GetMessage(),
                       server.GetDescription() + " : Add Connection" + (peer.empty() ? wxString() : " " + peer),
                       advMESSAGE_SUCCESS);
    // Starts the exchange: the workstation's answer arrives in OnRaceLoad, which in turn asks for
    // the ranking.
    luaTable ask(luaTable::kReserve);
    ask.SetString("key", "<race_load>");
    SendSocketTable(socket, ask, false);
}

void advLiveSessionNevar::OnRaceLoad(luaTable& record, advSocketServer& server, wxSocketBase* socket)
{
    // The check is given the whole record, token included, so it has to run before the token is
    // removed below.
    if (!IsUploadAllowed(socket, record))
    {
        advMessage::Report(server.GetMessage(),
                           server.GetDescription() + L" : course de " + PeerOf(socket) +
                               L" refusée (poste non autorisé, ni jeton)",
                           advMESSAGE_WARNING);
        return;
    }
    // The token never goes on to the browsers.
    record.SetNil("token");
    std::string text;
    if (!record.ToJSONBytes(text, false))
        return;
    // Uploads come from other machines: a malformed table is refused here
    // rather than met by the reader's own checks.
    sqlTable* race = nullptr;
    // race stays null when the tables are absent or malformed. The upload still counts: its text
    // replaces the old one and the base is emptied.
    if (record.IsTableByPath(wxArrayString(1, &kTables)) &&
        record.GetTablePinned(kTables, false).HasSqlTableForm(RACE_TABLE))
        race = record.ToSqlTableFromTables(RACE_TABLE);
    {
        std::lock_guard<std::mutex> guard(m_raceLock);
        m_raceText = std::move(text);
        // The previous race's rankings go too, so a browser asking for one gets no answer until
        // the next ranking is uploaded.
        if (m_raceBase)
            m_raceBase->RemoveAllTables();
        else
            m_raceBase = std::make_unique<sqlBase>();
        if (race)
        {
            race->SetName(RACE_TABLE);
            m_raceBase->AddTable(race);
        }
    }
    if (!race)
        return; // no runs: no ranking is asked
    // Sent once the block above has released m_raceLock, so a slow socket does not hold up the
    // browsers' requests.
    luaTable ask(luaTable::kReserve);
    ask.SetString("key", "<epreuve_load>");
    SendSocketTable(socket, ask, false);
}

void advLiveSessionNevar::OnEpreuveLoad(luaTable& record, advSocketServer& server, wxSocketBase* socket)
{
    if (!IsUploadAllowed(socket, record))
    {
        advMessage::Report(server.GetMessage(),
                           server.GetDescription() + L" : classement de " + PeerOf(socket) +
                               L" refusé (poste non autorisé, ni jeton)",
                           advMESSAGE_WARNING);
        return;
    }
    if (!record.HasSqlTableForm("ranking"))
        return;
    std::lock_guard<std::mutex> guard(m_raceLock);
    if (!m_raceBase)
        return; // no race yet
    sqlTable* ranking = record.ToSqlTableByKey("ranking");
    if (!ranking)
        return;
    // The undivided ranking stays available under this name, beside the category tables.
    ranking->SetName(SCRATCH_TABLE);
    m_raceBase->AddTable(ranking);
    wxArrayString labels;
    if (sqlTable* race = m_raceBase->GetTable(RACE_TABLE))
    {
        // Without the column the index is negative and the loop is skipped: no labels, so no
        // category tables are made.
        const int column = race->GetIndexColumn("Libelle_court");
        for (int r = 0; column >= 0 && r < race->GetNbRows(); ++r)
            labels.Add(race->GetCell(column, r));
    }
    SplitByCategory(*ranking, labels, *m_raceBase);
}

// Gives each distinct label a table with the ranking's columns, then copies each row to the table
// named by its Code_categorie. With labels U16, U18, U16 there are two tables; a U14 row or one
// with a null code goes to neither, and U18 without rows is still added, empty. Rows keep the
// ranking's order.
void advLiveSessionNevar::SplitByCategory(const sqlTable& ranking, const wxArrayString& labels, sqlBase& base)
{
    std::map<wxString, sqlTable*> tables;
    for (const wxString& label : labels)
    {
        // The reserved names are passed over so that a category cannot collide with the race or
        // the undivided ranking; a repeated label keeps its first table.
        if (label == RACE_TABLE || label == SCRATCH_TABLE || tables.count(label))
            continue;
        sqlTable* table = ranking.CloneColumns();
        table->SetName(label);
        tables[label] = table;
    }
    const int column = ranking.GetIndexColumn("Code_categorie");
    const int n = ranking.GetNbRows();
    for (int r = 0; column >= 0 && r < n; ++r)
    {
        const sqlData* code = ranking.GetCellData(column, r);
        if (!code || code->IsNull())
            continue;
        const auto it = tables.find(code->UnLoad());
        if (it != tables.end())
            it->second->AddRowCopy(ranking.GetRow(r));
    }
    for (auto& [label, table] : tables)
        base.AddTable(table);
}

void advLiveSessionNevar::OnUnknownCommand(luaTable& record, advSocketServer&, wxSocketBase*)
{
    wxString json;
    record.ToJSONString(json, false);
    // Only the first 1024 characters are reported, so a large table under an unknown key does not
    // fill the messages.
    ReportLine("Unknown Command " + json.Left(1024), advMESSAGE_ERROR);
}

void advLiveSessionNevar::OnBroadcast(luaTable& record, advSocketServer& server, wxSocketBase* socket)
{
    // This message makes the command server, if there is one, ask its clients for the race again;
    // the message itself is forwarded in either case.
    if (record.GetString("key", "") == "<mode_chrono>")
        if (advSocketServer* command = GetSocketServerCommand())
        {
            luaTable ask(luaTable::kReserve);
            ask.SetString("key", "<race_load>");
            command->SendTable(ask, false);
        }
    ForwardBroadcast(record, server, socket);
}

// ================================================================ the browsers' requests

bool advLiveSessionNevar::AnswerRaceLoad(luaTable& reply)
{
    // Before the first upload this succeeds and leaves reply as it was; afterwards the result
    // tells whether the kept text could be parsed.
    std::lock_guard<std::mutex> guard(m_raceLock);
    return m_raceText.empty() || reply.ParseJSONBytes(m_raceText.data(), m_raceText.size());
}

bool advLiveSessionNevar::AnswerEpreuveLoad(luaTable& request, luaTable& reply)
{
    const wxString name = request.GetString("epreuve", "");
    std::lock_guard<std::mutex> guard(m_raceLock);
    sqlTable* table = m_raceBase && !name.empty() ? m_raceBase->GetTable(name) : nullptr;
    if (!table)
        return false;
    // The request is copied first, so that the ranking and the counts set afterwards prevail over
    // fields of the same name.
    reply.CopyFrom(request, 0);
    // The table stays the session's: the reply is written before it changes.
    reply.SetSqlTable("ranking", table, false);
    reply.SetInt("Nb_inter", 0);
    reply.SetInt("Nb_porte", 14);
    return true;
}

void advLiveSessionNevar::AnswerOnBus(advNotificationServer* bus)
{
    if (!bus)
        return;
    // Removes this object's earlier bindings, so that a repeated call does not leave two handlers
    // for one key.
    bus->UnbindObject(this);
    const std::weak_ptr<bool> alive = m_alive;
    bus->BindNotifyHandler("<race_load>", this, nullptr, [this, alive](const wxString&, luaTable*, luaTable* reply) {
        // A server's command to this workstation's client is the frame's.
        if (alive.expired() || !reply || advLiveSessionClient::IsForwardingCommand())
            return false;
        return AnswerRaceLoad(*reply);
    });
    bus->BindNotifyHandler("<epreuve_load>", this, nullptr,
                           [this, alive](const wxString&, luaTable* payload, luaTable* reply) {
        // The payload is required here, unlike for <race_load>, because it names the table wanted.
        if (alive.expired() || !payload || !reply || advLiveSessionClient::IsForwardingCommand())
            return false;
        return AnswerEpreuveLoad(*payload, *reply);
    });
}
