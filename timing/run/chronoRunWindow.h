// The timing window's run and its answers, without window: the competition
// database object the window works through (its own copy, or a board's), the
// run loaded for the window (the run-time engine's load completed by the
// window's own steps: the timekeeper's intermediate count kept, default start
// ranks, lap columns, the forerunners' base time), and the seventeen
// notifications the window takes on its bus: the panes' requests
// ("<ranking_load>", "<bib_load>", "<passage_load>" ...), answered in the
// reply record with copies the reply owns, and the changes of stored data
// (penalties, net times, erased passages), which are accepted only from a
// sender the window knows.
//
// Who may change results ("<bib_penalty>", "<penalty_add>",
// "<net_time_add>"): a record relayed from another workstation (the relay
// only delivers records of peers that proved the shared secret), or one
// signed by a device of the window's bus or by a pane or window of this
// window (chronoRunWindowHost::IsOwnSender). Anything else changes nothing
// and leaves one line naming the sender. "<passage_erase>" and
// "<run_reload>" act for local senders and relayed records alike (the bus
// itself is local); a row filter is refused on a relayed record, and every
// filter runs in the restricted row-condition interpreter.
//
// The window binds the handlers (BindNotifications) and implements the host;
// tests drive them with a recording host. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/object.h>
#include <wx/string.h>

#include "chronoRunEngine.h"

class advMessage;
class advNotificationServer;
class luaTable;
class myBase;
class sqlRow;
class sqlTable;

// What the answers ask of the window around them.
class chronoRunWindowHost
{
public:
    virtual ~chronoRunWindowHost() = default;

    // The window's own bus signature (advNotificationServer::MakeSignature
    // of the window).
    virtual wxString GetOwnSignature() = 0;
    // Whether the signature is the window's, one of its panes' or of another
    // window it holds (the bus's devices are checked apart).
    virtual bool IsOwnSender(const wxString& signature) = 0;
    // A relayed stored or changed passage row, to the pane of its timing
    // point; false when there is none.
    virtual bool ForwardPassageInsert(luaTable* record) = 0;
    virtual bool ForwardPassageUpdate(luaTable* record) = 0;
    // "<penalty_add>" handed to the first and second ranking panes.
    virtual void ForwardToRankingPanes(const wxString& key, luaTable* record) = 0;
    // The intermediate count applied again: in the mode "std" the passage
    // panes of the start, the intermediates and the finish are built again.
    virtual void ApplyNbInter(int count) = 0;
    // The school of the ski-school network (its code and signature text).
    virtual wxString GetCodeEcoleQRX() = 0;
    virtual wxString GetSignatureEcoleQRX() = 0;
    // Whether the request on the bus is a live-results client's command
    // (answered by the live session, never with the window's race tables).
    virtual bool IsRemoteCommand() = 0;
    // Where refusals are written (null: the database's sink).
    virtual advMessage* GetSink() = 0;
};

class chronoRunWindow
{
public:
    // The bus and the hosts are not owned; the run host may be null.
    chronoRunWindow(advNotificationServer* bus, chronoRunHost* runHost, chronoRunWindowHost* host, int mode);
    ~chronoRunWindow();
    chronoRunWindow(const chronoRunWindow&) = delete;
    chronoRunWindow& operator=(const chronoRunWindow&) = delete;

    // ---------------------------------------------------------------- data

    // The window's own database object (owned from now on), or a board's.
    void SetOwnBase(std::unique_ptr<myBase> base);
    void SetBase(myBase* base);
    bool OwnsData() const { return m_ownBase != nullptr; }
    myBase* GetBase() const { return m_base; }
    sqlTable* GetRankingTable() const { return m_engine.GetTableRanking(); }
    chronoRunEngine& GetEngine() { return m_engine; }
    int GetMode() const { return m_engine.GetMode(); }
    int GetCodeEvenement() const { return m_event; }
    int GetCodeEpreuve() const { return m_race; }
    int GetCodeManche() const { return m_run; }
    void SetCodes(int event, int run)
    {
        m_event = event;
        m_run = run;
    }
    // The intermediate count, -1 until a run gives one.
    int GetNbInter() const { return m_nbInter; }
    void SetNbInter(int count);
    int GetNbTir() const { return m_nbTir; }
    const wxString& GetBibNext() const { return m_bibNext; }
    // The race's codes (empty, with an assertion, without database).
    wxString GetCodeActivite() const;
    wxString GetCodeEntite() const;
    wxString GetCodeDiscipline() const;

    // The run in the standard modes with a database: LoadRun; otherwise
    // nothing (the previous ranking table stays). False when nothing loaded.
    bool ReloadRun();
    // The event's races and the run, the ranking table mapped on
    // "Code_coureur" and "Dossard", the kept intermediate count (else the
    // run's), the start order of a later run drawn from run 1 when nobody
    // has one (myBase::FixationRangManche, the best 15 in reverse order),
    // start ranks of run 1 from the bibs when no row has one, the
    // best row, lap columns of the timing points that take several passages
    // per bib, the forerunners' base time of a ski-school race; the base's
    // result tables are emptied afterwards.
    bool LoadRun();
    // The shooting stages of the race (the database's stage count).
    void ReadNbTir();

    // A board's database and ranking table (not owned).
    void AttachDuelBoard(chronoDuelBoard* board, int tour, int duel);
    void AttachParallelBoard(chronoParallelBoard* board);

    // "Chronométrage / Compétition n°12, Manche n°1 / SL du <date>": the
    // date is Date_epreuve of the first race row (empty without one).
    wxString MakeTitle() const;

    // ---------------------------------------------------------------- notifications

    // Subscribes the seventeen handlers on the bus, in their order, for
    // `owner` (the window, which the bus may unbind).
    void BindNotifications(advNotificationServer& bus, const void* owner, wxObject* window);

    bool OnPassageLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnRankingLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnStatRankingLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnMedalsLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnForerunnerLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnBibLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnRaceLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnBestTimeLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnBibNextLoad(const wxString& key, luaTable* request, luaTable* reply);
    bool OnPassageUpdate(const wxString& key, luaTable* request, luaTable* reply);
    bool OnPassageInsert(const wxString& key, luaTable* request, luaTable* reply);
    bool OnPassageErase(const wxString& key, luaTable* request, luaTable* reply);
    bool OnNetTimeAdd(const wxString& key, luaTable* request, luaTable* reply);
    bool OnBibPenalty(const wxString& key, luaTable* request, luaTable* reply);
    bool OnPenaltyAdd(const wxString& key, luaTable* request, luaTable* reply);
    bool OnBibNext(const wxString& key, luaTable* request, luaTable* reply);
    bool OnRunReload(const wxString& key, luaTable* request, luaTable* reply);

    // ---------------------------------------------------------------- commands

    // The timekeeper erases the run: its passages, times and intermediate
    // times go in one transaction; only then the run is loaded again, the
    // best row cleared, "<run_erase>" sent (relayed and broadcast), then the
    // best time and the status counts. False, nothing reloaded or sent, when
    // the erase failed.
    bool EraseRun();
    // The difference columns of a ranking table after a time reached it
    // ("<bib_time>" request): each difference is measured from the best row
    // of its own time column (the run's raw time, its time with penalties,
    // the totals, an intermediate). False (assertion) without table, row or
    // request, or for a passage 0 or below -1.
    bool ComputeRankingDiffs(sqlTable* table, sqlRow* row, luaTable* request);
    // A finish "<bib_time>" request into a pane's copy of the ranking table:
    // the raw time "time_chrono" with its ranks, run time and totals
    // (myBase::SetTpsChronoMancheParams), the differences
    // (ComputeRankingDiffs), and in a ski-school race ("QRX") the row's
    // medal against "base_time" of run "code_manche". False without
    // database or for a row outside the table.
    bool SetRankingFinishTime(sqlTable* table, int row, luaTable& request, const sqlTable* medals,
                              const wxString& discipline);
    // An intermediate "time" of the request ("code_manche", "passage") with
    // its ranks over the pane's table; false without database.
    bool SetRankingInterTime(sqlTable* table, int row, luaTable& request);
    // Every row's medal of a run against a base time; false without database.
    bool ComputeMedals(sqlTable* table, int run, int32_t baseTime, const sqlTable* medals,
                       const wxString& discipline);
    // The race's number of runs (1, with an assertion, without database).
    int GetNombreDeManche() const;
    // The time of day of the bib's last stored passage at a timing point of
    // the run; `def` when there is none or without database.
    int32_t GetPassageTime(int passage, const wxString& bib, int32_t def) const;

    // ---------------------------------------------------------------- rules

    // The column lists and orders of "<ranking_load>" for a run.
    struct RankingColumns
    {
        wxString std;
        wxString start;
        wxString inrace;
        wxString ranking;
        wxString orderStart;
        wxString orderRanking;
    };
    static RankingColumns MakeRankingColumns(int run, int nbManche, int nbInter, int nbPena, bool qrx, bool parallel);
    // "_ALP_M2_I1_P0" in the standard modes, "_" + the mode's word otherwise.
    static wxString MakeKeyContext(int mode, const wxString& activity, int run, int nbInter, int nbPena);
    // A pane's filter text as a row chunk: an expression is returned, a
    // chunk with its own "return" stays as it is; empty stays empty.
    static wxString MakeFilterChunk(const wxString& filter);
    // Whether a record that changes results comes from a sender the window
    // knows: relayed (authenticated peer), a device of the bus, or the
    // window's own panes and windows. Writes one line otherwise.
    bool IsTrustedSender(luaTable& record, const wxString& signature, const wxString& what);

private:
    bool CheckKey(const wxString& key, const wxString& own) const;
    advMessage* Sink() const;
    // A one-row copy of a ranking row (the table's columns, the row added).
    sqlTable* CopyRankingRow(const sqlRow* row) const;
    // The run number of the column names.
    int RunNumber() const { return m_engine.GetRunNumber(); }

    chronoRunWindowHost* m_host;
    chronoRunEngine m_engine;
    advNotificationServer* m_bus;
    chronoRunHost* m_runHost;
    std::unique_ptr<myBase> m_ownBase;
    myBase* m_base = nullptr;
    int m_event = 0;
    int m_race = 1;
    int m_run = 1;
    int m_nbInter = -1;
    int m_nbTir = 0;
    wxString m_bibNext;
};
