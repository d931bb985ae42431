// The notifications of a timing window: every key that its frame, panes,
// timing window, device scripts and the other workstations exchange on the
// window's bus, whether it is an event or a request, and the record of each
// key with fixed fields, written and read here only, with the defaults every
// handler reads (a missing field never matches a real timing point or bib).
//
// Records are luaTable records. Conventions of their fields:
// - "passage": 0 the start, -1 the finish, n >= 1 the intermediate point n;
//   read with -99 (no such pane) when absent.
// - "time": milliseconds since midnight, -1 none. An integer, or a text read
//   in base 10 ("<passage_update>" with the change "time" writes it as text).
// - "bib": text; digits a competitor, digits and letters a lap, anything
//   else a forerunner.
// - "signature", "owner": "sig:%p" of the sender (advNotificationServer::MakeSignature).
// - "socket": true on a record that came from another workstation (written
//   by the relay, absent on local records).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "luaTablePool.h"

class luaTable;

class chronoNotify
{
public:
    // ---------------------------------------------------------------- keys
    // Impulses and passages.
    static inline const wxString PASSAGE_ADD{L"<passage_add>"};
    static inline const wxString OFFSET_TIME{L"<offset_time>"};
    static inline const wxString OFFSET_TIME_LOAD{L"<offset_time_load>"};
    static inline const wxString OFFSET_TIME_RESET{L"<offset_time_reset>"};
    static inline const wxString PASSAGE_INSERT{L"<passage_insert>"};
    static inline const wxString PASSAGE_UPDATE{L"<passage_update>"};
    static inline const wxString PASSAGE_ERASE{L"<passage_erase>"};
    static inline const wxString PASSAGE_RELOAD{L"<passage_reload>"};
    static inline const wxString PASSAGE_LOAD{L"<passage_load>"};
    // Bibs and times.
    static inline const wxString BIB_INSERT{L"<bib_insert>"};
    static inline const wxString BIB_DELETE{L"<bib_delete>"};
    static inline const wxString BIB_NEXT{L"<bib_next>"};
    static inline const wxString BIB_NEXT_LOAD{L"<bib_next_load>"};
    static inline const wxString BIB_LOAD{L"<bib_load>"};
    static inline const wxString BIB_TIME{L"<bib_time>"};
    static inline const wxString BIB_TIME_LAP{L"<bib_time_lap>"};
    static inline const wxString BIB_PENALTY{L"<bib_penalty>"};
    static inline const wxString PENALTY_ADD{L"<penalty_add>"};
    static inline const wxString PENALTY_ACK{L"<penalty_ack>"};
    static inline const wxString BIB_NOTE{L"<bib_note>"};
    static inline const wxString BIB_RUNNING{L"<bib_running>"};
    static inline const wxString NET_TIME_ADD{L"<net_time_add>"};
    static inline const wxString ON_COURSE{L"<on_course>"};
    // Run and race.
    static inline const wxString NB_INTER{L"<nb_inter>"};
    static inline const wxString RUN_ERASE{L"<run_erase>"};
    static inline const wxString RUN_RELOAD{L"<run_reload>"};
    static inline const wxString RACE_LOAD{L"<race_load>"};
    static inline const wxString RANKING_LOAD{L"<ranking_load>"};
    static inline const wxString STAT_RANKING{L"<stat_ranking>"};
    static inline const wxString STAT_RANKING_LOAD{L"<stat_ranking_load>"};
    static inline const wxString BEST_TIME{L"<best_time>"};
    static inline const wxString BEST_TIME_LOAD{L"<best_time_load>"};
    // Forerunners.
    static inline const wxString FORERUNNER_TIME{L"<forerunner_time>"};
    static inline const wxString FORERUNNER_BEST_BASE_TIME{L"<forerunner_best_base_time>"};
    static inline const wxString FORERUNNER_LOAD{L"<forerunner_load>"};
    static inline const wxString MEDALS_LOAD{L"<medals_load>"};

    // The kinds of key: an event goes without reply to every subscriber; a
    // request comes with a reply record its handler fills (one key is
    // answered in its own record); the live message never travels on the bus.
    enum class Kind
    {
        Event,
        Request,
        RequestInRecord,
        LiveMessage
    };
    struct Entry
    {
        const wxString* key;
        Kind kind;
    };
    // Every key of the catalogue, in its order.
    static const std::vector<Entry>& Catalogue();
    // The kind of a key; false for a key outside the catalogue.
    static bool FindKind(const wxString& key, Kind& kind);

    // Timing points.
    static constexpr int32_t PASSAGE_START = 0;
    static constexpr int32_t PASSAGE_FINISH = -1;
    // Read for an absent "passage": no pane has it.
    static constexpr int32_t PASSAGE_NONE = -99;
    // The changes of "<passage_update>".
    static inline const wxString CHANGE_BIB_DELETED{L"bib_deleted"};
    static inline const wxString CHANGE_BIB_INSERTED{L"bib_inserted"};
    static inline const wxString CHANGE_TIME{L"time"};

    // ---------------------------------------------------------------- field readers
    // An integer field: an integer, or a text read in base 10; the default
    // when absent or not a whole number.
    static int32_t ReadInt(luaTable& record, const char* field, int32_t def);
    // A text field; a number is given as its decimal text.
    static wxString ReadText(luaTable& record, const char* field, const wxString& def = wxString());
    static bool ReadBool(luaTable& record, const char* field, bool def);
    // "passage" with the default PASSAGE_NONE.
    static int32_t ReadPassage(luaTable& record) { return ReadInt(record, "passage", PASSAGE_NONE); }
    // "socket": whether the record came from another workstation.
    static bool IsRelayed(luaTable& record) { return ReadBool(record, "socket", false); }
};

// ==================================================================== impulses

// "<passage_add>": one timing impulse, before it is stored.
struct chronoPassageAdd
{
    int32_t time = -1;
    wxString signature; // the sending script instance
    int32_t passage = chronoNotify::PASSAGE_NONE;
    std::optional<wxString> bib; // the bib the device read, when it sent one
    wxString bibOld;
    wxString device;
    wxString tag;
    int32_t log = -1;
    bool socket = false;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<offset_time>": the timing clock was synchronised.
struct chronoOffsetTime
{
    int32_t offset = 0; // device clock minus PC time of day
    int32_t time = -1;  // the device time that synchronised it

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<offset_time_load>": answered in the request record itself.
struct chronoOffsetTimeLoad
{
    int32_t offset = 0; // 0 before the first synchronisation
    int32_t time = -1;  // PC time of day plus the offset

    void Read(luaTable& record);
    // Also writes "key".
    void Write(luaTable& record) const;
};

// "<offset_time_reset>": its handler writes "reset" true into the record.
struct chronoOffsetTimeReset
{
    bool reset = false;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// A stored passage row: the record of "<passage_insert>", and of
// "<bib_insert>" and "<bib_delete>", which copy the record that caused them.
struct chronoPassageRow
{
    int32_t passage = chronoNotify::PASSAGE_NONE;
    int32_t seq = 0; // the row's Seq, 0 when none
    wxString bib;    // empty when none
    int32_t time = -1;
    wxString device;
    wxString tag;
    int32_t log = -1;
    wxString state; // empty, or "X" for a rejected impulse
    bool socket = false;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<passage_update>": a stored passage row changed.
struct chronoPassageUpdate
{
    wxString change; // CHANGE_BIB_DELETED, CHANGE_BIB_INSERTED or CHANGE_TIME
    wxString bib;    // the bib taken off or put on the row
    int32_t passage = chronoNotify::PASSAGE_NONE;
    int32_t seq = 0;
    int32_t time = 0;                    // written as text for the change "time"
    std::optional<int32_t> timePrevious; // the former time (change "time")
    wxString device;
    wxString tag;
    int32_t log = -1;
    wxString state;
    bool socket = false;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<passage_erase>": every passage of a timing point was erased.
struct chronoPassageErase
{
    int32_t passage = chronoNotify::PASSAGE_NONE;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<passage_load>" request: the stored rows of a timing point.
struct chronoPassageLoad
{
    int32_t passage = chronoNotify::PASSAGE_NONE;
    bool orderDesc = true; // newest first
    int32_t seq = -1;      // one row by its Seq
    int32_t order = -1;    // only the order-th row by ascending Seq

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// ==================================================================== bibs and times

// "<bib_next>": the next bib to start; "<bib_next_load>" answers the same
// fields.
struct chronoBibNext
{
    int32_t passage = chronoNotify::PASSAGE_START;
    wxString bib;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
    // The reply of "<bib_next_load>", with its "key".
    void WriteLoadReply(luaTable& reply) const;
};

// "<bib_load>" request.
struct chronoBibLoad
{
    wxString bib;
    wxString signature;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<bib_time>": a competitor's time changed, at the finish (passage -1:
// integer ranks) or at an intermediate point (text ranks).
struct chronoBibTime
{
    int32_t passage = chronoNotify::PASSAGE_NONE;
    wxString bib;
    wxString codeActivite;
    int32_t codeManche = 0;
    int32_t nbManche = 0;
    int32_t timeChrono = -1;
    int32_t time = -1;
    int32_t totalTime = -1;
    std::optional<int32_t> diff;      // present when both times are positive
    std::optional<int32_t> totalDiff; // the same on the totals
    // Finish only.
    int32_t rankChrono = 0;
    int32_t rankCategChrono = 0;
    int32_t nbPena = 0;
    int32_t baseTime = -1;
    int32_t rank = 0;
    int32_t rankCateg = 0;
    int32_t totalRank = 0;
    int32_t totalRankCateg = 0;
    wxString penalite;
    wxString medal;
    // Intermediate point only: ranks as texts.
    wxString rankText;
    wxString rankCategText;
    wxString totalRankText;

    bool IsFinish() const { return passage == chronoNotify::PASSAGE_FINISH; }
    void Read(luaTable& record);
    // Also writes "key".
    void Write(luaTable& record) const;
};

// "<bib_time_lap>": one lap of a lap bib.
struct chronoBibTimeLap
{
    int32_t bib = 0;     // without its letters
    int32_t passage = 0; // the Id of the lap's passage row
    int32_t lap = 0;     // 1 for A, 2 for B, ...
    int32_t time = -1;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<bib_penalty>": a penalty for a gate or shooting stage.
struct chronoBibPenalty
{
    wxString signature; // a record without it is ignored
    int32_t col = -1;
    int32_t value = -1; // negative clears the penalty
    wxString bib;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<bib_note>": a ski-jumping jump was judged. Every field is a text.
struct chronoBibNote
{
    wxString bib;
    wxString codeManche;
    wxString nbManche;
    wxString plateforme;
    wxString vitesse;
    wxString longueur;
    wxString juges[5]; // "juge_a" to "juge_e"
    wxString noteLongueur;
    wxString noteStyle;
    wxString noteCompensation;
    wxString note; // a real as text; empty: no mark

    // The mark as a number, -1 when empty or not a number.
    double GetNote() const;
    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<penalty_add>" request, and its reply "<penalty_ack>" (same fields but
// "owner").
struct chronoPenaltyAdd
{
    wxString owner;
    int32_t bib = 0;
    int32_t gate = 0;
    int32_t penalty = -1;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
    // The acknowledgement with "key" "<penalty_ack>".
    void WriteAck(luaTable& reply) const;
};

// "<net_time_add>": a net time from an outside source.
struct chronoNetTimeAdd
{
    wxString signature;
    int32_t time = -1; // -1 or 0: ignored
    wxString bib;
    int32_t passage = chronoNotify::PASSAGE_FINISH;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// ==================================================================== run and race

// "<nb_inter>": the number of intermediate timing points.
struct chronoNbInter
{
    int32_t nb = 0;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<run_erase>": the run's times were erased.
struct chronoRunErase
{
    int32_t codeEvenement = 0;
    int32_t codeManche = 0;

    void Read(luaTable& record);
    // Also writes "key".
    void Write(luaTable& record) const;
};

// "<ranking_load>" request.
struct chronoRankingLoad
{
    wxString filter;        // a condition over the column names
    wxString filterEpreuve; // a race code, used when "filter" is empty
    wxString signature;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<race_load>" request.
struct chronoRaceLoad
{
    wxString filterEpreuve;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<stat_ranking>" and the reply of "<stat_ranking_load>".
struct chronoStatRanking
{
    int32_t total = 0;
    int32_t ok = 0;
    int32_t dns = 0;
    int32_t dnf = 0;
    int32_t dsq = 0;
    int32_t ko = 0;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<best_time_load>" request.
struct chronoBestTimeLoad
{
    bool force = true; // recompute the best row first

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<forerunner_time>": a forerunner finished.
struct chronoForerunnerTime
{
    int32_t passage = chronoNotify::PASSAGE_FINISH;
    wxString bib; // the forerunner's code
    int32_t time = -1;
    int32_t totalTime = -1;
    int32_t codeManche = 0;
    int32_t nbManche = 0;
    wxString nom;
    wxString prenom;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<forerunner_best_base_time>": the forerunners' base time was
// recomputed. Only "passage" when no forerunner gives a base time above 0.
struct chronoForerunnerBestBaseTime
{
    int32_t passage = chronoNotify::PASSAGE_FINISH;
    bool hasBase = false; // the fields below are there
    wxString bib;         // the forerunner's Info
    int32_t time = -1;
    int32_t totalTime = -1;
    int32_t baseTime = -1;
    int32_t codeManche = 0;
    double handicap = 0.0;
    wxString nom;
    wxString prenom;
    wxString matric;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// "<forerunner_load>" request.
struct chronoForerunnerLoad
{
    bool onlyBest = true;

    void Read(luaTable& record);
    void Write(luaTable& record) const;
};

// The records of the events a sender announces at every impulse, kept and
// emptied for the next announcement (luaTablePool), each with room for the
// fields of the largest announcement ("<bib_time>" of a finish).
class chronoRecordPool : public luaTablePool
{
public:
    static constexpr int kFields = 32;
    chronoRecordPool() : luaTablePool(kFields) {}
};
