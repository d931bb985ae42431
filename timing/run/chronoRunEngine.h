// The run-time engine of a timing window: the arithmetic of one run being
// timed, without window. It stores the passage rows of the panes in the
// competition database, turns a bib's stored passages into run,
// intermediate, lap and forerunner times, writes them with their ranks into
// the run's ranking table and the database, keeps the best row and the
// forerunners' base time, and announces every result on the window's bus
// ("<bib_insert>", "<bib_time>", "<best_time>", ...) for the panes, the
// device scripts, the other workstations and the live-results clients.
//
// Rules kept here whatever the caller:
// - A bib's passages are read in Seq order; a rejected row (State "X")
//   counts in no computation.
// - A finish time of day below its start crossed midnight: one day is added
//   (23:59:50 to 00:00:10 is 20 s); an equal one gives no time (-1).
// - A finish "time" of -1 (none) becomes the clock's time of day plus the
//   frame's offset; a status value is kept as it is.
// - A real time is 2 ms or more (sqlChrono::IsTime); differences and the
//   best row are taken on the run time Tps<r> (totals on Tps), the
//   intermediate differences to the run leader's time there.
// - A database write that fails leaves the in-memory row as it was (the
//   engine reports the line); a base that does not write stores nothing and
//   the notifications go out all the same.
// - Bibs are checked before anything is done: digits a competitor (1 to 9
//   digits), digits and up to 99 laps in letters a lap, a letter followed by
//   letters or digits a forerunner; anything else is ignored.
//
// Timing modes: 0 "std", 1 "net_time", 2 "parallel_diff", 3
// "parallel_total", 4 "parallel_lnt", 5 "kosystem", 6 "team_event_diff", 7
// "team_event_total", 8 "duel". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "advHook.h"
#include "chronoNotify.h"
#include "chronoRunBoards.h"

class advNotificationServer;
class luaTable;
class myBase;
class sqlRow;
class sqlTable;

// Some stored passage rows of one bib: row indexes into a table of
// Resultat_Chrono rows, in Seq order.
struct chronoPassages
{
    const sqlTable* table = nullptr;
    std::vector<int> rows;

    // Every row of the table.
    static chronoPassages All(const sqlTable* table);
};

class chronoRunEngine
{
public:
    // The timing modes.
    static constexpr int MODE_STD = 0;
    static constexpr int MODE_NET_TIME = 1;
    static constexpr int MODE_PARALLEL_DIFF = 2;
    static constexpr int MODE_PARALLEL_TOTAL = 3;
    static constexpr int MODE_PARALLEL_LNT = 4;
    static constexpr int MODE_KOSYSTEM = 5;
    static constexpr int MODE_TEAM_EVENT_DIFF = 6;
    static constexpr int MODE_TEAM_EVENT_TOTAL = 7;
    static constexpr int MODE_DUEL = 8;
    // The most laps a lap bib may carry (its letters).
    static constexpr int kMaxLap = 99;

    // The bus is not owned (null: nothing is announced); the host may be
    // null (offset 0, one start for every lap, no panes, no broadcast).
    chronoRunEngine(advNotificationServer* bus, chronoRunHost* host, int mode);
    ~chronoRunEngine();
    chronoRunEngine(const chronoRunEngine&) = delete;
    chronoRunEngine& operator=(const chronoRunEngine&) = delete;

    // ---------------------------------------------------------------- the run

    // Loads the run on the base (not owned): the event with its race and
    // run, the ranking table (owned, rows mapped by "Dossard"), the
    // intermediate count, the shooting stages, the best row on the run time.
    // Race -1 loads every race of the event (the race code is then 1). An
    // intermediate count of 0 or more replaces the race data's before the
    // ranking table is built on it. False, with nothing loaded, without base
    // or ranking table.
    bool LoadRun(myBase* base, int event, int race, int run, int nbInter = -1);
    // A base and a ranking table that another window owns (a board's).
    void AttachRun(myBase* base, sqlTable* ranking, int event, int race, int run);

    int GetMode() const { return m_mode; }
    myBase* GetBase() const { return m_base; }
    sqlTable* GetTableRanking() const { return m_ranking; }
    sqlRow* GetBestRow() const { return m_best; }
    // No best row until a new time gives one (the run was erased).
    void ClearBestRow() { m_best = nullptr; }
    int32_t GetBaseTime() const { return m_baseTime; }
    void SetBaseTime(int32_t time) { m_baseTime = time; }
    int GetCodeEvenement() const { return m_event; }
    int GetCodeEpreuve() const { return m_race; }
    int GetCodeManche() const { return m_run; }
    // The run number of the column names: 1 in "kosystem" and "duel" (whose
    // run code is a heat key), else the run code.
    int GetRunNumber() const { return GetRunNumberOf(m_run); }
    int GetNbInter() const { return m_nbInter; }
    void SetNbInter(int count) { m_nbInter = count; }
    int GetNbManche() const { return m_nbManche; }
    int GetNbPena() const { return m_nbPena; }
    const wxString& GetCodeActivite() const { return m_activity; }
    // The ranking row of a bib (its text as it stands), null when none.
    sqlRow* FindBibRow(const wxString& bib) const;

    // ---------------------------------------------------------------- stored rows

    // Stores row `row` of a pane's passage table (-1: its record) as a new
    // timing record of the run and answers its Seq (-1 when nothing was
    // stored, also on a base that does not write). With `released` (a row of
    // the same pane, its bib already moved to Dossard_anc) the release is
    // written with it: a failed store releases nothing, a failed release
    // keeps no new row. In the standard modes, where the base numbers the
    // passage in a transaction the engine can extend (myBase::
    // BeginPassageStore), the times the new row gives a ranked competitor
    // are written in that transaction too; nothing is shown or announced
    // then: the row's "<passage_insert>" does it (RecomputeBib), without
    // writing them again. A commit that fails leaves neither the row nor
    // the times, and the ranking as it was.
    int32_t StorePassage(sqlTable* table, int row, sqlTable* released = nullptr, int releasedRow = -1);
    // Writes a changed row back; true when the database took exactly it.
    bool UpdatePassage(sqlTable* table, int row);
    // Writes two changed rows of a table back in one transaction (a row and
    // the one that gave its bib up to it); true when both were taken.
    bool UpdatePassages(sqlTable* table, int row, int otherRow);

    // ---------------------------------------------------------------- notifications

    // "<passage_insert>" and "<passage_update>", by the timing mode; false
    // only without record.
    bool OnPassageInsert(luaTable* record);
    bool OnPassageUpdate(luaTable* record);
    bool PassageInsertStandard(luaTable* record);
    bool PassageUpdateStandard(luaTable* record);

    // ---------------------------------------------------------------- recomputation

    // While a bib just stored or typed is announced and recomputed, the
    // panes that ask for its passages and the recomputation share one read
    // of them: its rows, else null (outside that time, for another bib, or
    // once a passage was written meanwhile).
    const sqlTable* GetHeldPassages(const wxString& bib) const;
    // A passage written or erased outside the engine: the shared read ends,
    // and with it what the last store wrote for its "<passage_insert>".
    void ForgetHeldPassages();

    // Recomputes one bib from its stored passages (one read): a competitor's
    // finish and intermediates, a forerunner's time or a lap bib's laps.
    bool RecomputeBib(const wxString& bib);
    // Every bib of the ranking table from one read of the run's passages;
    // answers the bibs recomputed.
    int RecomputeAllBibs();
    // SetBibTime with the elapsed time of a passage (0 refused).
    bool ComputeBibPassage(sqlRow* row, const chronoPassages& passages, int passage);
    // The time from the start row to the passage row: ms, -1 or a status.
    int32_t GetElapsedTime(const chronoPassages& passages, int start, int passage) const;
    // The start time of day of a lap (lap 0: the first start row), -1 when none.
    int32_t GetLapStartTime(const chronoPassages& passages, int passage, int lap) const;
    // A finish (-1) or intermediate time of a competitor: stored, ranked and
    // announced; true when something changed.
    bool SetBibTime(sqlRow* row, int passage, int32_t time);
    bool SetLapTime(sqlTable* table, int passage, int lap, int row, int32_t time);
    // A "<bib_time>" of an intermediate into a pane's table row.
    bool SetInterTime(sqlTable* table, int row, luaTable& record);

    // ---------------------------------------------------------------- forerunners

    bool SetForerunnerTime(const wxString& bib, const chronoPassages& passages, int passage);
    // The forerunner's row in Epreuve_Alpine_Manche_Ouvreur (made when
    // missing); a start time above 0 goes to Reserve. Negative on failure.
    int GetForerunnerRow(const wxString& bib, int32_t start);
    void SendForerunnerBestBaseTime();

    // ---------------------------------------------------------------- others

    // A placeholder competitor "EXT<bib>" for an integer bib missing from the
    // ranking table.
    bool CreateUnknownBib(const wxString& bib);
    void SendBestTime();
    // The counts of the run's raw times into the record ("total", "ok",
    // "dns", "dnf", "dsq", "ko"), counted over the whole ranking table.
    bool GetStatRanking(luaTable& record) const;
    // "<stat_ranking>": in the standard modes the counts of the last count
    // carried from finish to finish (each finish moves its row's raw time
    // from one count to another) while the table keeps its rows; else
    // counted again.
    void SendStatRanking();
    // The best row on the run time (Tps<r>), or on the total Tps from run 2
    // of a race of several runs.
    void ResetBestRow();
    // A new start for the bib: the last start rank, its rows given up.
    bool ReRunBib(const wxString& bib);

    // The race's report panel: "./edition/edition" + activity + ".xml",
    // opened through the edition maker; false, with a line, for an activity
    // code that cannot name a file, or without maker.
    using EditionMaker = std::function<bool(const wxString& file, const wxString& caption, int event)>;
    using EditionMakerHook = advHook<struct chronoRunEditionTag, EditionMaker>;
    bool ShowEdition();

    // ---------------------------------------------------------------- heats (chronoRunHeats.cpp)

    void AttachParallelBoard(chronoParallelBoard* board) { m_parallel = board; }
    void AttachDuelBoard(chronoDuelBoard* board) { m_duel = board; }
    bool PassageInsertDuel(luaTable* record);
    bool PassageInsertKoSystem(luaTable* record) { return PassageInsertDuel(record); }
    bool PassageInsertParallelDiff(luaTable* record);
    bool PassageInsertParallelTotal(luaTable* record);
    bool ComputeParallelDiff();
    bool ComputeParallelTotal();
    bool ComputeParallelTotalLeft();
    bool ComputeParallelTotalRight();
    bool ComputeKoSystemDiff();
    bool StoreParallelTime(const wxString& bib, int32_t time, int32_t passage, bool left);
    bool StoreParallelChrono(const wxString& bib, int32_t chrono, bool left);
    bool ReloadKoSystem(chronoParallelBoard* board, int tour, int duel, int run, const wxString& left,
                        const wxString& right);
    bool ReloadParallelStandard(chronoParallelBoard* board, int tour, int duel, int run, const wxString& left,
                                const wxString& right);
    bool ReloadParallelTotal(chronoParallelBoard* board, int tour, int duel, int run, const wxString& left,
                             const wxString& right);
    void ResetBestRowRun1();

private:
    enum class BibKind
    {
        None,
        Competitor,
        Lap,
        Forerunner
    };
    static BibKind KindOf(const wxString& bib);
    // The shared read of a bib's passages, for the life of the object.
    class PassageHold;
    // A pane's passage row copied into a Resultat_Chrono row by column
    // name, the names matched once for the pane's columns.
    class PassageCopy;
    // The tables StorePassage and UpdatePassage write through, made again
    // for another structure or when its columns changed.
    void KeepStoreTables(const sqlTable& structure);
    int GetRunNumberOf(int run) const;
    void Send(const wxString& key, luaTable& record);
    void SendBroadcastToo(luaTable& record);
    // The bib's stored passages in Seq order, into the engine's table.
    chronoPassages LoadPassages(const wxString& bib);
    bool RecomputeFrom(const wxString& bib, const chronoPassages& passages);
    bool RecomputeLaps(const wxString& bib, int number, const chronoPassages& rows);
    // The ranking table's columns of the run that the times of an impulse
    // read and write, found by name once for the table (RunColumns).
    class RunColumns;
    RunColumns& Columns() const;
    // A finish (-1) or intermediate time of a row to be set: what the row
    // held, the new value, whether the database took it.
    struct TimeChange
    {
        sqlRow* row = nullptr;
        int passage = 0;
        int32_t time = -1;
        int32_t old = -1;
        bool stored = false;
        // Written (or refused) already, by the store of the new row.
        bool sent = false;
    };
    // A time set in three steps: the change, if any, made out (the
    // intermediate's shooting penalties added); written to the database
    // first, so that a refused write changes nothing in memory; then put in
    // the row with its ranks and announced.
    // The columns go with the calls while nothing is announced: a handler
    // of an announcement may change the table's columns, so they are found
    // again (Columns()) after each.
    bool MakeTimeChange(RunColumns& columns, sqlRow* row, int passage, int32_t time, TimeChange& change);
    // The elapsed times of a competitor's passages: the finish, then each
    // intermediate (GetElapsedTime).
    void GetElapsedTimes(const chronoPassages& passages, std::vector<int32_t>& times) const;
    // The changes these elapsed times make: the finish, then the
    // intermediates; unchanged times left out.
    void MakeBibChanges(RunColumns& columns, sqlRow* row, const std::vector<int32_t>& times,
                        std::vector<TimeChange>& changes);
    bool WriteTimeChange(const RunColumns& columns, TimeChange& change);
    void ApplyTimeChange(RunColumns& columns, const TimeChange& change);
    void ApplyFinishTime(RunColumns& columns, sqlRow* row, int32_t time, int32_t old);
    void ApplyIntermediateTime(RunColumns& columns, sqlRow* row, int passage, int32_t time, int32_t old);
    // The raw times counted over the whole table (the counts kept), and a
    // finish's raw time moved from one count to another.
    bool CountStatRanking(chronoStatRanking& stat) const;
    void MoveStatRanking(int32_t before, int32_t after);
    // The times StorePassage wrote with the new row (StoredTimes): the
    // bib's passages read in the store's transaction, its time changes
    // written there (refused ones kept too). False when the transaction
    // ended on the way (the row went with it).
    bool WriteStoredTimes(const wxString& bib, sqlRow* row, int32_t seq);
    // Whether the "<passage_insert>" of this Seq and bib is the row the last
    // store wrote times for, the bib still on the same ranking row;
    // otherwise they are dropped.
    bool TakeStoredTimes(int32_t seq, const wxString& bib);
    void DropStoredTimes();
    // The change made already by the store, as it was made: taken as
    // stored or refused without writing it again.
    bool FindStoredChange(const wxString& bib, TimeChange& change) const;
    // "<bib_time>" of a row's finish (with `single`: then the statistics, the
    // best row and the heat) or intermediate, from the row's cells.
    void AnnounceFinish(RunColumns& columns, sqlRow* row, bool single);
    void AnnounceInter(RunColumns& columns, sqlRow* row, int passage);
    // The row of an integer bib, made as a placeholder when missing.
    sqlRow* FindOrCreateBibRow(const wxString& bib);
    // The real start or finish time of the bib's row.
    void SetRealTime(const wxString& bib, int passage, int32_t time, bool create, bool clear);
    // "time" of a finish: -1 becomes the device clock's time of day.
    int32_t FinishTimeOfDay(int32_t time) const;
    void ClearRun();
    // Heats: the lane's course of the run, the tour's gap.
    bool HeatParts(int& tour, int& duel, int& run) const;
    static int Course(int run, bool left);
    void UpdateHeatOfFinish(sqlRow* row, int32_t time);
    bool ComputeFinishDiff(int leftPane, int rightPane, bool totalsOnLastRun);
    bool ComputeLane(int startPane, int finishPane, bool left);
    bool StoreHeatValues(const wxString& bib, bool left, const std::vector<std::pair<wxString, int32_t>>& values);
    bool ReloadHeat(chronoParallelBoard* board, int tour, int duel, int run);

    advNotificationServer* m_bus;
    chronoRunHost* m_host;
    // The records of the announcements made at every impulse.
    chronoRecordPool m_records;
    int m_mode;
    myBase* m_base = nullptr;
    sqlTable* m_ranking = nullptr;
    std::unique_ptr<sqlTable> m_ownedRanking;
    sqlRow* m_best = nullptr;
    int32_t m_baseTime = -1;
    int m_event = 0;
    int m_race = 1;
    int m_run = 1;
    int m_nbInter = -1;
    int m_nbManche = 1;
    int m_nbPena = 0;
    wxString m_activity;
    // The event's entity gives medals (QRX): read with the activity.
    bool m_medals = false;
    // The passages of the bib being recomputed.
    std::unique_ptr<sqlTable> m_passages;
    // The rows StorePassage writes (the new row, the row giving its bib up)
    // and the row UpdatePassage writes, made with the columns of
    // `m_storeStructure` (KeepStoreTables).
    std::unique_ptr<sqlTable> m_storeRows;
    std::unique_ptr<sqlTable> m_storeReleased;
    std::unique_ptr<PassageCopy> m_storeCopy;
    std::unique_ptr<sqlTable> m_updateRows;
    std::unique_ptr<PassageCopy> m_updateCopy;
    const sqlTable* m_storeStructure = nullptr;
    // Shared reads under way (PassageHold); whether m_passages holds the
    // passages of m_heldBib as stored, read under one of them.
    int m_holding = 0;
    bool m_heldValid = false;
    wxString m_heldBib;
    // What the last store wrote beyond its row, for that row's
    // "<passage_insert>" (StoredTimes): its Seq, bib and ranking row, the
    // time changes it made; `read` while m_passages holds the bib's passages read in the
    // store's transaction (and `elapsed` its elapsed times); `active` while
    // that "<passage_insert>" is handled.
    struct StoredTimes
    {
        bool valid = false;
        bool read = false;
        bool active = false;
        int32_t seq = -1;
        wxString bib;
        const sqlRow* row = nullptr;
        std::vector<int32_t> elapsed;
        std::vector<TimeChange> changes;
    };
    StoredTimes m_stored;
    // RecomputeAllBibs: the times are written, the rows ranked once, then
    // announced (row, passage).
    bool m_batch = false;
    struct BatchRow
    {
        sqlRow* row;
        int passage;
        int32_t old; // the time before, put back when the writes are undone
    };
    std::vector<BatchRow> m_batchRows;
    // Rows whose "no time" was announced (the time column keeps -1 as null).
    std::unordered_set<const sqlRow*> m_noTime;
    mutable std::unique_ptr<RunColumns> m_columns;
    // The counts of the last count of the raw times, the table and row list
    // (stamp) they were made on; kept only while finishes of the engine
    // alone changed raw times since.
    mutable chronoStatRanking m_stat;
    mutable int32_t m_statuses[3] = {}; // DNS, DNF, DSQ
    mutable const sqlTable* m_statTable = nullptr;
    mutable uint64_t m_statStamp = 0;
    mutable bool m_statKept = false;
    chronoParallelBoard* m_parallel = nullptr;
    chronoDuelBoard* m_duel = nullptr;
};
