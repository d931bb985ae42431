// The ski-jumping window's run and its answers, without window: the window's
// own copy of the competition database, the ranking table of the event with
// the start order of the run being judged (start-order choice and limitation
// applied), the current bib, and the five notifications the window takes on
// its bus before any page: "<race_load>", "<ranking_load>" and "<bib_load>"
// (answered with copies the reply owns), "<bib_next>" (the bib being judged
// published in the event row) and "<bib_save>" (a relayed jump stored, the
// ranking and start order rebuilt, the live results told).
//
// Outside input is held to what it may do: a "filter" of "<ranking_load>" is
// a row condition run in the restricted interpreter, and one that came from
// another workstation ("socket") is ignored; a relayed jump is written only
// when it came through the relay client's proven link, names a competitor of
// the ranking, and every mark is 0 to 20 in halves and every number parses;
// values are bound, never spliced. The report of the event is opened only
// for an activity code of the right form that exists in Activite.
//
// The page rules of the start-order and ranking pages (their columns, order
// and cell looks) are here too. The window binds the handlers and implements
// the host; tests drive them with a recording host. Main thread only.
#pragma once

#include <memory>

#include <wx/string.h>

class advMessage;
class advNotificationServer;
class luaTable;
class myBase;
class sqlTable;
class wxObject;

// What the run asks of the window around it.
class mySautRunHost
{
public:
    virtual ~mySautRunHost() = default;
    // The workstation follows another one (it has a relay client) and that
    // link has proved the shared secret.
    virtual bool HasRelayClient() = 0;
    virtual bool IsRelayClientProven() = 0;
    // A live-results session or client exists; the record's JSON text sent
    // to them.
    virtual bool HasBroadcast() = 0;
    virtual bool SendBroadcast(luaTable& record) = 0;
    // A modal error box (through advPrompt) or a status-bar text.
    virtual void ShowError(const wxString& text, const wxString& caption) = 0;
    virtual void ShowStatus(const wxString& text) = 0;
    // Where refusals are written (null: the database's sink).
    virtual advMessage* GetSink() = 0;
};

class mySautRun
{
public:
    // Start-order choices.
    static constexpr int kOrderBib = 0;
    static constexpr int kOrderReverseRun1 = 1;
    static constexpr int kOrderReverseMassStart = 2;
    static constexpr int kNoLimit = 999;

    // A copy of `source` is taken; the host is not owned and may be null.
    mySautRun(const myBase& source, int event, int run, int choice, int limit, mySautRunHost* host);
    ~mySautRun();
    mySautRun(const mySautRun&) = delete;
    mySautRun& operator=(const mySautRun&) = delete;

    // The first ranking, then the event named as the one being judged
    // (Parametre_Evenement "SAUT_EVENEMENT") and its run (Etat_inscription);
    // a failed write is the engine's report and opening goes on.
    void Open();
    // The "<mode_chrono>" record to the live results, when there are any.
    void BroadcastModeChrono();
    // The five keys on the bus, in the window's order.
    void BindNotifications(advNotificationServer& bus, const void* owner, wxObject* window);

    // Loads the event, checks the hill's gate table (the error box once per
    // opening, then the status bar), rebuilds the ranking table with the
    // start order of the run and its row maps.
    bool LoadRanking();
    // The same after a jump: with `wholeEvent` false (and a ranking built
    // before), only what a jump ranking reads is read again
    // (myBase::LoadEvenementDataSaut).
    bool RebuildRanking(bool wholeEvent);

    // The run's jumps erased (every competitor of the event), the ranking
    // rebuilt, then "<run_erase>" sent on the bus; nothing after a failed
    // delete (false).
    bool ResetRun(advNotificationServer* bus);

    // The handlers.
    bool OnRaceLoad(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnRankingLoad(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnBibLoad(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnBibNext(const wxString& key, luaTable* payload, luaTable* reply);
    bool OnBibSave(const wxString& key, luaTable* payload, luaTable* reply);

    // Whether a relayed jump may be written: its competitor in the ranking,
    // every mark empty or 0 to 20 in halves, every number empty or a number
    // (',' read as '.'); `why` says what failed.
    bool CheckJump(luaTable& payload, wxString& why) const;
    // The jump's Resultat_Saut row written (update or insert), its values bound.
    bool StoreJump(luaTable& payload);
    // The same on any base: the row of the payload's "code_coureur" for the
    // event's run, every other column null; with "note_ordre" of 1 or more
    // (1 when absent) also the jump's numbers the payload holds.
    static bool WriteJump(myBase& base, int event, int run, luaTable& payload);
    // A payload value as text: a string as it is, a number in its shortest
    // form, anything else empty.
    static wxString PayloadText(luaTable& payload, const char* key);

    // "./edition/edition" + activity + ".xml" under the folder; empty, with
    // an error line, for a code of the wrong form or absent from Activite.
    wxString GetReportFile(const wxString& folder) const;
    // The window title: event name, code, run and race date.
    wxString GetTitle() const;

    myBase* GetBase() const { return m_base.get(); }
    sqlTable* GetRanking() const { return m_ranking.get(); }
    int GetCodeEvenement() const { return m_event; }
    int GetCodeManche() const { return m_run; }
    int GetChoice() const { return m_choice; }
    int GetLimitation() const { return m_limit; }
    wxString GetBib() const { return m_bib; }

private:
    advMessage* Sink() const;
    void Refuse(const wxString& why) const;
    // The enriched "<bib_save>" then the whole ranking, to the live results.
    void BroadcastSave(luaTable& payload, const wxString& bib);

    std::unique_ptr<myBase> m_base;
    std::unique_ptr<sqlTable> m_ranking;
    int m_event;
    int m_run;
    int m_choice;
    int m_limit;
    wxString m_bib;
    mySautRunHost* m_host;
    // The gate-table error has been shown in a box during this opening.
    bool m_compensationShown = false;
};

// The rules of the start-order and ranking pages.
namespace mySautPages
{
// The start-rank column of a run: Rang1 for run 1, Rang2 for any later one
// (where the start order writes it).
wxString StartRankColumn(int run);
// The visible columns of each page for a run.
wxString StartOrderColumns(int run);
wxString RankingColumns(int run);
// The ranking page's row order for a run.
wxString RankingOrder(int run);

// A distance in tenths of a metre shown in metres ("%-.1f"); empty stays empty.
wxString DistanceText(const wxString& tenths);

struct CellLook
{
    bool distance = false; // the text is a distance in tenths
    bool bold = false;
    double scale = 1.0;
};
// How each page draws a cell of a column.
CellLook StartOrderLook(const wxString& column);
CellLook RankingLook(const wxString& column);
} // namespace mySautPages
