// The program's live-results session on a free port block: a workstation (a
// plain loopback socket) uploads its race and ranking, browsers load them;
// uploads are taken only from allowed peers and within their limit; labels
// never become code; and the whole road with this program's own client.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "advLiveSessionClient.h"
#include "advLiveSessionNevar.h"
#include "advNotificationServer.h"
#include "advSocketClient.h"
#include "advSocketServer.h"
#include "liveTestSupport.h"
#include "luaTable.h"
#include "sqlBase.h"
#include "sqlTable.h"
#include "testSupport.h"

namespace
{
// The session is given this token in Open(), and the upload helpers send it by default. Some tests
// write the same text by hand inside their JSON, so a change here has to be made there too.
const char* const kToken = "t0ken";

// The runs table of a race: one row per short label.
std::unique_ptr<sqlTable> Runs(const std::vector<wxString>& labels, bool withLabel = true)
{
    auto runs = std::make_unique<sqlTable>(advLiveSessionNevar::RACE_TABLE);
    runs->AddColumnLong("Code_manche");
    if (withLabel)
        runs->AddColumnChar("Libelle_court", 40);
    // Rows count from 0 but Code_manche from 1, so labels "U16", "U18" give (1, U16), (2, U18).
    // Without the label column only column 0 exists, and column 1 must not be written.
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const int row = runs->AddRow();
        runs->SetCellInt(0, row, static_cast<int>(i + 1));
        if (withLabel)
            runs->SetCell(1, row, labels[i]);
    }
    return runs;
}

// A ranking: (bib, category) rows.
std::unique_ptr<sqlTable> Ranking(const std::vector<std::pair<int, wxString>>& rows)
{
    // The bib has to stay the first column, because Bibs() reads column 0 of the ranking and of
    // the category tables split from it.
    auto ranking = std::make_unique<sqlTable>("ranking");
    ranking->AddColumnLong("Dossard");
    ranking->AddColumnChar("Code_categorie", 40);
    for (const auto& [bib, category] : rows)
    {
        const int row = ranking->AddRow();
        ranking->SetCellInt(0, row, bib);
        ranking->SetCell(1, row, category);
    }
    return ranking;
}

// A workstation's reply to "<race_load>".
std::string RaceUpload(sqlTable& runs, const wxString& token = kToken)
{
    luaTable record(luaTable::kReserve);
    record.SetString("key", "<race_load>");
    record.SetString("course", "GS");
    // An empty token leaves the field out altogether, so the cases without a token send no "token"
    // key rather than an empty text.
    if (!token.empty())
        record.SetString("token", token);
    // The runs sit one level down, under "tables", whereas RankingUpload() puts its table at the
    // top of the record. A reader of the JSON must use the matching lookup: ToSqlTableFromTables
    // for this one, ToSqlTableByKey for the ranking.
    record.GetTablePinned("tables", true).SetSqlTable(advLiveSessionNevar::RACE_TABLE, &runs, false);
    std::string json;
    record.ToJSONBytes(json, false);
    return json;
}

// A workstation's reply to "<epreuve_load>", which the session sends once it has taken a race with
// its runs table. The ranking travels under the key "ranking" at the top level.
std::string RankingUpload(sqlTable& ranking, const wxString& token = kToken)
{
    luaTable record(luaTable::kReserve);
    record.SetString("key", "<epreuve_load>");
    if (!token.empty())
        record.SetString("token", token);
    record.SetSqlTable("ranking", &ranking, false);
    std::string json;
    record.ToJSONBytes(json, false);
    return json;
}

// Reads the first column as numbers, in row order. A null table gives an empty list just like a
// table without rows, so a test that must tell the two apart checks GetTable() itself.
std::vector<int> Bibs(sqlTable* table)
{
    std::vector<int> bibs;
    for (int r = 0; table && r < table->GetNbRows(); ++r)
        bibs.push_back(wxAtoi(table->GetCell(0, r)));
    return bibs;
}

// Holds one session and the steps of a talk with it: Open() first, then Workstation(), then
// Upload(). Ports are offsets from m_base: +0 for workstations' commands, +1 for the timing
// connection, +5 for browsers' commands and +6 for the broadcast to browsers. Waiting is done by
// pumping events on the test's own thread, which is also the one the session reads on, so a plain
// blocking wait would stall both sides.
class LiveSessionNevarTest : public LiveLoopTest
{
protected:
    // The session was opened with the addresses of m_commands and m_lines, so it is destroyed
    // before the base fixture does its own cleanup.
    void TearDown() override
    {
        m_session.reset();
        LiveLoopTest::TearDown();
    }
    // Starts a fresh session in place of the former one and returns once its web socket servers
    // listen, so a test can connect at once. The reference is valid until m_session is reset or
    // Open() is called again. With no allowed addresses, the token alone decides whether an upload
    // is taken.
    advLiveSessionNevar& Open(const wxArrayString& allowed = wxArrayString())
    {
        m_session = std::make_unique<advLiveSessionNevar>();
        // The rules are set before the ports open, so they hold from the first connection on.
        m_session->SetPeerRules(kToken, allowed);
        EXPECT_EQ(m_session->Open("127.0.0.1", m_base, &m_commands, &m_lines, advLiveSession::ALL), 9);
        for (advWebSocketServer* server : advWebSocketServer::GetServersOf(m_session.get()))
            EXPECT_TRUE(Listening(server));
        return *m_session;
    }
    // A workstation on P, asked for its race.
    RawSocket Workstation()
    {
        // The session speaks first: a new connection on this port is asked for its race. That
        // request is consumed here, so a reader made later on the same socket starts with the
        // answers to what the test sends.
        RawSocket peer = RawSocket::Connect(m_base);
        MessageReader reader(peer);
        EXPECT_TRUE(PumpUntil([&] { return reader.Poll(1); }));
        EXPECT_EQ(reader.messages, std::vector<std::string>{"{\"key\":\"<race_load>\"}"});
        return peer;
    }
    // Sends the message; the answers that came once `answers` have come and
    // the condition holds.
    std::vector<std::string> Upload(
        RawSocket& peer, const std::string& json, size_t answers,
        const std::function<bool()>& done = [] { return true; })
    {
        // The reader is new for each call, so it counts only the answers to this message. With
        // `answers` at 0 the count asks for nothing, and either the `done` condition or a
        // Barrier() afterwards must tell when the message was handled.
        MessageReader reader(peer);
        EXPECT_TRUE(peer.Send(Message(json)));
        EXPECT_TRUE(PumpUntil([&] { return reader.Poll(answers) && done(); }));
        return reader.messages;
    }
    // Every message sent before has been handled once this returns: the
    // session reports the unknown key that follows them.
    void Barrier(RawSocket& peer)
    {
        // The number makes each key unique, so the line logged for "<barrier-1>" cannot end the
        // wait for "<barrier-2>". The method relies on one socket delivering its messages in
        // order. A failed ASSERT here leaves only this method, and the calling test goes on.
        const std::string key = "<barrier-" + std::to_string(++m_barriers) + ">";
        MessageReader reader(peer);
        ASSERT_TRUE(peer.Send(Message("{\"key\":\"" + key + "\"}")));
        ASSERT_TRUE(PumpUntil([&] { return HasLine("Unknown Command {\"key\":\"" + key + "\"}", advMESSAGE_ERROR); }));
        // Asks for no message in particular, only picks up those that have come. They are kept in
        // m_unexpected, where a test can check that nothing was answered.
        reader.Poll(0);
        m_unexpected.insert(m_unexpected.end(), reader.messages.begin(), reader.messages.end());
    }

    int m_barriers = 0;
    std::vector<std::string> m_unexpected; // answers that came before a barrier
    std::unique_ptr<advLiveSessionNevar> m_session;
};
} // namespace

TEST_F(LiveSessionNevarTest, AWorkstationUploadsItsRaceThenItsRanking)
{
    advLiveSessionNevar& session = Open();
    RawSocket peer = Workstation();
    EXPECT_TRUE(HasLine("Socket Server Command", advMESSAGE_SUCCESS));
    auto runs = Runs({"U16", "U18"});
    // Taking the race makes the session ask for the next step, the ranking, on the same
    // connection.
    EXPECT_EQ(Upload(peer, RaceUpload(*runs), 1), std::vector<std::string>{"{\"key\":\"<epreuve_load>\"}"});
    ASSERT_NE(session.GetRaceBase(), nullptr);
    EXPECT_NE(session.GetRaceBase()->GetTable(advLiveSessionNevar::RACE_TABLE), nullptr);
    // The token stays with the session.
    EXPECT_EQ(session.GetRaceText().find(kToken), std::string::npos);
    EXPECT_NE(session.GetRaceText().find("\"course\":\"GS\""), std::string::npos);

    auto ranking = Ranking({{1, "U16"}, {2, "U18"}, {3, "U16"}, {4, "U14"}, {5, ""}});
    // A ranking gets no answer, so its arrival is seen by the "_scratch_" table, which holds the
    // whole ranking.
    Upload(peer, RankingUpload(*ranking), 0, [&] { return session.GetRaceBase()->GetTable("_scratch_") != nullptr; });
    sqlBase* base = session.GetRaceBase();
    // The four are the runs table, "_scratch_", "U16" and "U18". Bibs 4 (U14) and 5 (no category)
    // match no label of the runs, so they appear in "_scratch_" only.
    EXPECT_EQ(base->GetNbTables(), 4);
    EXPECT_EQ(Bibs(base->GetTable("_scratch_")), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Bibs(base->GetTable("U16")), (std::vector<int>{1, 3}));
    EXPECT_EQ(Bibs(base->GetTable("U18")), (std::vector<int>{2}));
    EXPECT_EQ(base->GetTable("U14"), nullptr);
}

TEST_F(LiveSessionNevarTest, ALabelIsComparedAsTextNeverRunAsCode)
{
    advLiveSessionNevar& session = Open();
    RawSocket peer = Workstation();
    // Pasted between quotes into a row condition, this text would close the quote and add "or
    // true", selecting bibs 1, 2 and 3. Compared as text it equals the category of bib 3 alone.
    const wxString label = "A') or true or ('";
    auto runs = Runs({label, "U16"});
    Upload(peer, RaceUpload(*runs), 1);
    auto ranking = Ranking({{1, "U16"}, {2, "A"}, {3, label}});
    Upload(peer, RankingUpload(*ranking), 0, [&] { return session.GetRaceBase()->GetTable("_scratch_") != nullptr; });
    // Only the row whose category is that very text.
    EXPECT_EQ(Bibs(session.GetRaceBase()->GetTable(label)), std::vector<int>{3});
    EXPECT_EQ(Bibs(session.GetRaceBase()->GetTable("U16")), std::vector<int>{1});
}

TEST_F(LiveSessionNevarTest, TheSplitIsOnePassThatKeepsEachLabelOnce)
{
    auto ranking = Ranking({{1, "B"}, {2, "A"}, {3, "B"}, {4, "C"}});
    sqlBase base;
    wxArrayString labels;
    // "A" comes twice and "_scratch_" is the name the session keeps for the whole ranking. Neither
    // may add a table, which leaves A, B and Z; category C is in the ranking but is no label, so
    // it gets none.
    for (const char* label : {"A", "B", "A", "_scratch_", "Z"})
        labels.Add(label);
    advLiveSessionNevar::SplitByCategory(*ranking, labels, base);
    EXPECT_EQ(base.GetNbTables(), 3);
    EXPECT_EQ(Bibs(base.GetTable("A")), std::vector<int>{2});
    EXPECT_EQ(Bibs(base.GetTable("B")), (std::vector<int>{1, 3}));
    // A label nobody is ranked under still gets its table, with both columns of the ranking and no
    // rows.
    ASSERT_NE(base.GetTable("Z"), nullptr);
    EXPECT_EQ(base.GetTable("Z")->GetNbRows(), 0);
    EXPECT_EQ(base.GetTable("Z")->GetNbColumns(), 2);
    // A ranking without categories: empty tables.
    sqlTable plain("ranking");
    plain.AddColumnLong("Dossard");
    plain.AddRow();
    sqlBase other;
    advLiveSessionNevar::SplitByCategory(plain, labels, other);
    EXPECT_EQ(other.GetTable("A")->GetNbRows(), 0);
}

TEST_F(LiveSessionNevarTest, UploadsOnlyFromAllowedPeersOrWithTheToken)
{
    struct Case
    {
        const char* label;
        const char* token;
        bool allowLoopback;
        bool taken;
    } cases[] = {
        {"no token, not allowed", "", false, false},
        {"wrong token", "wrong", false, false},
        {"the token", kToken, false, true},
        {"an allowed address", "", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The lines outlive a pass of the loop. A refusal logged by the case before would
        // otherwise end this case's wait too early and spoil its last check.
        m_lines.lines.clear();
        wxArrayString allowed;
        if (c.allowLoopback)
            allowed.Add("127.0.0.1");
        advLiveSessionNevar& session = Open(allowed);
        RawSocket peer = Workstation();
        auto runs = Runs({"U16"});
        // A taken upload is awaited by its one answer, a refused one by the warning, since no
        // answer comes then.
        const auto answers = Upload(peer, RaceUpload(*runs, c.token), c.taken ? 1 : 0,
                                    [&] { return c.taken || HasLine(L"refusée", advMESSAGE_WARNING); });
        // Unknown keys are reported even for a peer whose uploads are refused, so the barrier
        // works in every case. It gives a late answer the time to show up before the counts below.
        Barrier(peer);
        EXPECT_EQ(!session.GetRaceText().empty(), c.taken);
        // The answers seen by Upload() and those picked up by the barrier are added: exactly one
        // for a taken race, the request for the ranking, and none for a refused one.
        EXPECT_EQ(answers.size() + m_unexpected.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(HasLine(L"refusée", advMESSAGE_WARNING), !c.taken);
        // This list belongs to the fixture, so it must be emptied or the next case would count
        // this one's answers.
        m_unexpected.clear();
        m_session.reset();
    }
}

TEST_F(LiveSessionNevarTest, BadUploadsAreRefusedWithoutStoringOrAssertions)
{
    advLiveSessionNevar& session = Open();
    AssertCounter asserts;
    RawSocket peer = Workstation();
    // Runs without "Libelle_court": a ranking gives no category table.
    auto runs = Runs({"U16"}, false);
    Upload(peer, RaceUpload(*runs), 1);
    auto ranking = Ranking({{1, "U16"}});
    Upload(peer, RankingUpload(*ranking), 0, [&] { return session.GetRaceBase()->GetTable("_scratch_") != nullptr; });
    // The runs table and "_scratch_": without labels there is nothing to split by, but the whole
    // ranking is still kept.
    EXPECT_EQ(session.GetRaceBase()->GetNbTables(), 2);
    // A race without its runs table is kept but asks for no ranking.
    Upload(peer, "{\"key\":\"<race_load>\",\"token\":\"t0ken\"}", 0);
    Barrier(peer);
    // A new race replaces what the former one had stored, so the runs table and "_scratch_" of the
    // first upload are both gone.
    EXPECT_EQ(session.GetRaceBase()->GetNbTables(), 0);
    EXPECT_NE(session.GetRaceText(), "");
    // Malformed table forms: refused quietly.
    const std::string malformed = "{\"key\":\"<race_load>\",\"token\":\"t0ken\",\"tables\":{\"Competition_Course_Phase_"
                                  "Manche_Epreuve<sqlTable>\":"
                                  "{\"columns\":[[\"a\"]],\"rows\":[[1,2]]}}}";
    // One column is declared, with a name and nothing else, while the row has two cells. The next
    // message gives a number where the list of rows belongs.
    Upload(peer, malformed, 0);
    Upload(peer, "{\"key\":\"<epreuve_load>\",\"token\":\"t0ken\",\"ranking<sqlTable>\":{\"rows\":3}}", 0);
    // One barrier is enough for both messages, as they went before it on the same socket.
    Barrier(peer);
    EXPECT_EQ(session.GetRaceBase()->GetTable(advLiveSessionNevar::RACE_TABLE), nullptr);
    EXPECT_EQ(session.GetRaceBase()->GetTable("_scratch_"), nullptr);
    // Neither the race without runs nor the malformed ones may lead to a request for the ranking.
    EXPECT_TRUE(m_unexpected.empty());
    EXPECT_EQ(asserts.Count(), 0);
}

TEST_F(LiveSessionNevarTest, AnUploadAboveEightMegabytesIsRefusedWithALine)
{
    advLiveSessionNevar& session = Open();
    RawSocket peer = Workstation();
    // The filler alone is 16 characters above the limit, so the message is too long whatever the
    // JSON around it adds. The limit is 8 × 1024 × 1024 = 8388608, the number looked for in the
    // logged line.
    const std::string big = "{\"key\":\"<race_load>\",\"token\":\"t0ken\",\"x\":\"" +
                            std::string(advLiveSessionNevar::kMaxUpload + 16, 'x') + "\"}";
    // Sent from a thread: the session reads it on this one.
    std::thread sender([&peer, &big] { peer.Send(Message(big)); });
    // The result is kept and asserted only after the join. An ASSERT here would leave the test
    // with the thread still joinable, and destroying such a std::thread ends the whole program.
    const bool refused = PumpUntil([&] { return HasLine("8388608", advMESSAGE_ERROR); });
    ::shutdown(peer.Fd(), SHUT_RDWR); // ends a send the session no longer reads
    sender.join();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(session.GetRaceText().empty());
    EXPECT_TRUE(PumpUntil([&] { return session.GetSocketServerCommand()->GetNbClients() == 0; }));
}

TEST_F(LiveSessionNevarTest, ModeChronoAsksTheFirstWorkstationAndReachesTheBrowsers)
{
    advLiveSessionNevar& session = Open();
    RawSocket first = Workstation();
    auto* browser = Connected(m_base + 6, "lws_broadcast");
    // The browser has to be counted by the server before anything is broadcast, as a message sent
    // earlier would not reach it.
    ASSERT_TRUE(PumpUntil([&] { return session.GetWebSocketServerBroadcast()->GetNbClients() == 1; }));
    RawSocket timing = RawSocket::Connect(m_base + 1);
    // Workstation() has already read the first request, so the message awaited here is a second
    // one, caused by the change of mode.
    MessageReader reader(first);
    ASSERT_TRUE(timing.Send(Message("{\"key\":\"<mode_chrono>\",\"mode\":2}")));
    // One message on the timing port has two effects, a new request to the workstation and a copy
    // to the browsers, and their order is left open.
    ASSERT_TRUE(PumpUntil([&] { return reader.Poll(1) && m_browsers.Count(browser) == 1; }));
    EXPECT_EQ(reader.messages[0], "{\"key\":\"<race_load>\"}");
    luaTable forwarded(luaTable::kReserve);
    const std::string text = m_browsers.Received(browser)[0];
    ASSERT_TRUE(forwarded.ParseJSONBytes(text.data(), text.size()));
    EXPECT_EQ(forwarded.GetString("key", ""), "<mode_chrono>");
    EXPECT_EQ(forwarded.GetInt("mode", 0), 2);
}

TEST_F(LiveSessionNevarTest, ABrowserLoadsTheRaceAndARankingThroughTheFramesBus)
{
    advLiveSessionNevar& session = Open();
    // The most recent frame: its bus delivers a command by its key.
    advNotificationServer bus(nullptr);
    session.AnswerOnBus(&bus);
    // Plays the part of the frame: the command goes out on the bus under its own key, and a
    // non-zero result of SendNotify counts as handled.
    m_commands.forward = [&bus](luaTable& command, luaTable& reply) {
        return bus.SendNotify(command.GetString("key", ""), &command, &reply, false, 1, false) != 0;
    };
    auto* browser = Connected(m_base + 5, "lws_command");
    // Before any upload the reply is empty: nothing is sent.
    m_browsers.Send(browser, "{\"key\":\"<race_load>\"}");
    // A missing reply cannot be awaited. The test waits until the command has arrived, handles
    // what is ready, and only then checks that nothing was sent.
    ASSERT_TRUE(PumpUntil([&] { return m_commands.texts.size() == 1; }));
    PumpReady();
    EXPECT_EQ(m_browsers.Count(browser), 0u);

    RawSocket peer = Workstation();
    auto runs = Runs({"U16", "U18"});
    Upload(peer, RaceUpload(*runs), 1);
    auto ranking = Ranking({{1, "U16"}, {2, "U18"}, {3, "U16"}});
    Upload(peer, RankingUpload(*ranking), 0, [&] { return session.GetRaceBase()->GetTable("U16") != nullptr; });

    m_browsers.Send(browser, "{\"key\":\"<race_load>\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 1; }));
    luaTable race(luaTable::kReserve), stored(luaTable::kReserve);
    const std::string raceText = m_browsers.Received(browser)[0];
    ASSERT_TRUE(race.ParseJSONBytes(raceText.data(), raceText.size()));
    const std::string storedText = session.GetRaceText();
    ASSERT_TRUE(stored.ParseJSONBytes(storedText.data(), storedText.size()));
    // The same record (the order of its keys is the writer's).
    EXPECT_EQ(race.GetString("key", ""), stored.GetString("key", ""));
    EXPECT_EQ(race.GetString("course", ""), "GS");
    std::unique_ptr<sqlTable> sentRuns(race.ToSqlTableFromTables(advLiveSessionNevar::RACE_TABLE));
    ASSERT_NE(sentRuns, nullptr);
    ASSERT_EQ(sentRuns->GetNbRows(), 2);
    EXPECT_EQ(sentRuns->GetCellByName("Libelle_court", 1), "U18");

    // "epreuve" carries the category label, which is the name of the table made when the ranking
    // was split.
    m_browsers.Send(browser, "{\"key\":\"<epreuve_load>\",\"epreuve\":\"U16\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 2; }));
    luaTable reply(luaTable::kReserve);
    const std::string replyText = m_browsers.Received(browser)[1];
    ASSERT_TRUE(reply.ParseJSONBytes(replyText.data(), replyText.size()));
    EXPECT_EQ(reply.GetString("epreuve", ""), "U16");
    // The default of -1 tells a missing field from a real 0.
    EXPECT_EQ(reply.GetInt("Nb_inter", -1), 0);
    EXPECT_EQ(reply.GetInt("Nb_porte", -1), 14);
    std::unique_ptr<sqlTable> got(reply.ToSqlTableByKey("ranking"));
    EXPECT_EQ(Bibs(got.get()), (std::vector<int>{1, 3}));

    // An unknown or empty category: no reply.
    m_browsers.Send(browser, "{\"key\":\"<epreuve_load>\",\"epreuve\":\"U99\"}");
    m_browsers.Send(browser, "{\"key\":\"<epreuve_load>\"}");
    // Counts all the browser's commands so far: "<race_load>" before and after the upload, then
    // "<epreuve_load>" for U16, for U99 and without a category, 2 + 3 = 5. The reply count stays
    // at the two from before.
    ASSERT_TRUE(PumpUntil([&] { return m_commands.texts.size() == 5; }));
    PumpReady();
    EXPECT_EQ(m_browsers.Count(browser), 2u);
    // The function refers to the local bus, while m_commands belongs to the fixture and outlives
    // it, so it is cleared before the bus goes.
    m_commands.forward = nullptr;
}

TEST_F(LiveSessionNevarTest, TheTimingWorkstationFeedsTheBrowsersThroughItsOwnClient)
{
    // One workstation runs the session and, as a client of it, the timing
    // window: the session asks the client for the race, the frame's
    // subscribers answer with the runs and the ranking, the browsers load
    // them and receive the ranking broadcast after a finish.
    advLiveSessionNevar& session = Open();
    advNotificationServer bus(nullptr);
    session.AnswerOnBus(&bus);
    auto runs = Runs({"U16", "U18"});
    auto ranking = Ranking({{1, "U16"}, {2, "U18"}});
    // Answers for the timing window with the same two records a workstation uploads, but without a
    // token. The tables are borrowed and must outlive the bindings.
    struct Timing
    {
        sqlTable* runs;
        sqlTable* ranking;
        bool Race(const wxString&, luaTable*, luaTable* reply)
        {
            reply->SetString("key", "<race_load>");
            reply->GetTablePinned("tables", true).SetSqlTable(advLiveSessionNevar::RACE_TABLE, runs, false);
            return true;
        }
        bool Ranking(const wxString&, luaTable*, luaTable* reply)
        {
            reply->SetString("key", "<epreuve_load>");
            reply->SetSqlTable("ranking", ranking, false);
            return true;
        }
    } timing{runs.get(), ranking.get()};
    // The session bound first: it must leave a server's command to the frame.
    bus.BindNotify("<race_load>", &timing, &Timing::Race);
    bus.BindNotify("<epreuve_load>", &timing, &Timing::Ranking);
    TestAppServices services(&m_lines);
    // The client hands the session's requests to the frame through this function, and the
    // browsers' commands come through m_commands.forward below. Both reach the same bus with the
    // same keys, so the handlers bound there must tell the two directions apart.
    services.frameCommand = [&bus](luaTable* command, luaTable* reply) {
        return bus.SendNotify(command->GetString("key", ""), command, reply, false, 1, false) != 0;
    };
    m_commands.forward = [&bus](luaTable& command, luaTable& reply) {
        return bus.SendNotify(command.GetString("key", ""), &command, &reply, false, 1, false) != 0;
    };

    // Declared after the bus, the services and the tables, so it is destroyed before them and
    // cannot ask them for anything once they are gone.
    advLiveSessionClient client;
    // Open() was given no allowed address, so the session takes this client's uploads only by the
    // token.
    client.SetToken(kToken);
    EXPECT_EQ(client.Open("127.0.0.1", m_base, &m_commands, &m_lines, 7), 3);
    // There is no race base before the first upload, hence the null check. The "U18" table needs
    // both the runs and the ranking, so its presence shows that both requests were answered.
    ASSERT_TRUE(PumpUntil([&] { return session.GetRaceBase() && session.GetRaceBase()->GetTable("U18"); }));
    EXPECT_EQ(Bibs(session.GetRaceBase()->GetTable("U18")), std::vector<int>{2});

    auto* screen = Connected(m_base + 6, "lws_broadcast");
    auto* browser = Connected(m_base + 5, "lws_command");
    ASSERT_TRUE(PumpUntil([&] { return session.GetWebSocketServerBroadcast()->GetNbClients() == 1; }));
    m_browsers.Send(browser, "{\"key\":\"<epreuve_load>\",\"epreuve\":\"U16\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 1; }));
    // Timing::Ranking sets no such field, so this reply was made by the session from its stored
    // tables and not by the timing window's handler.
    EXPECT_NE(m_browsers.Received(browser)[0].find("\"Nb_porte\":14"), std::string::npos);
    // After a finish the timing window broadcasts its ranking through the client.
    ASSERT_TRUE(PumpUntil([&] { return client.GetSocketClientBroadcast()->IsConnected(); }));
    client.SendBroadcast("{\"key\":\"<ranking>\",\"bib\":1}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(screen) == 1; }));
    luaTable broadcast(luaTable::kReserve);
    const std::string broadcastText = m_browsers.Received(screen)[0];
    ASSERT_TRUE(broadcast.ParseJSONBytes(broadcastText.data(), broadcastText.size()));
    EXPECT_EQ(broadcast.GetString("key", ""), "<ranking>");
    EXPECT_EQ(broadcast.GetInt("bib", 0), 1);
    m_commands.forward = nullptr;
}

TEST_F(LiveSessionNevarTest, ABaseWhoseCommandPortIsRoutedToTheHandlerTableAnswersFromIt)
{
    // Base 16n + 4: P+5 has bits 0 and 3 set, so the browsers' commands go to
    // the session's own handlers there instead of a frame (no frame here).
    m_base = FreePortBlock(14) + 4;
    // With P = 16n + 4, P + 5 is 16n + 9, whose low four bits are 1001. The mask 9 keeps bits 3
    // and 0, and both are set.
    ASSERT_EQ((m_base + 5) & 9, 9);
    advLiveSessionNevar& session = Open();
    auto* browser = Connected(m_base + 5, "lws_command");
    m_browsers.Send(browser, "{\"key\":\"<race_load>\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_commands.texts.size() == 1; }));
    // This test sets no m_commands.forward, so a reply can come only from the session's own
    // handlers.
    PumpReady();
    EXPECT_EQ(m_browsers.Count(browser), 0u); // nothing uploaded yet

    RawSocket peer = Workstation();
    auto runs = Runs({"U16", "U18"});
    Upload(peer, RaceUpload(*runs), 1);
    auto ranking = Ranking({{1, "U16"}, {2, "U18"}});
    Upload(peer, RankingUpload(*ranking), 0, [&] { return session.GetRaceBase()->GetTable("U18") != nullptr; });
    // The race as it was kept, byte for byte.
    m_browsers.Send(browser, "{\"key\":\"<race_load>\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 1; }));
    // The text can be compared whole here. Through the bus the record is written anew and its keys
    // may change places, so that test compares single fields.
    EXPECT_EQ(m_browsers.Received(browser)[0], session.GetRaceText());
    m_browsers.Send(browser, "{\"key\":\"<epreuve_load>\",\"epreuve\":\"U18\"}");
    ASSERT_TRUE(PumpUntil([&] { return m_browsers.Count(browser) == 2; }));
    luaTable reply(luaTable::kReserve);
    const std::string text = m_browsers.Received(browser)[1];
    ASSERT_TRUE(reply.ParseJSONBytes(text.data(), text.size()));
    std::unique_ptr<sqlTable> got(reply.ToSqlTableByKey("ranking"));
    EXPECT_EQ(Bibs(got.get()), std::vector<int>{2});
    // Other keys find no handler there: no reply.
    m_browsers.Send(browser, "{\"key\":\"[connection]\"}");
    // The four commands are two "<race_load>", one "<epreuve_load>" and this one; only the second
    // and third were answered.
    ASSERT_TRUE(PumpUntil([&] { return m_commands.texts.size() == 4; }));
    PumpReady();
    EXPECT_EQ(m_browsers.Count(browser), 2u);
}
