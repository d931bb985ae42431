// The program's live-results session: every server of the port block, and
// the race that the timing workstation uploads, kept so that browsers can
// load it.
//
// A workstation that connects to P is asked at once for its race
// ({"key": "<race_load>"}); its reply (the runs table
// "Competition_Course_Phase_Manche_Epreuve" under "tables") is kept as text
// and in a base of its own, and the workstation is asked for the ranking
// ({"key": "<epreuve_load>"}); the ranking ("ranking") is kept whole as
// "_scratch_" and split into one table per category, named by the runs'
// short labels ("Libelle_court"), each holding the rows whose
// "Code_categorie" is that label. Uploads are taken only from the addresses
// of the settings' allow-list or with the shared token, up to 8 MiB.
//
// A browser's "<race_load>" on P+5 reaches the most recent frame, which
// delivers it on its bus, where the session answers it with the race text
// kept; its "<epreuve_load>" with "epreuve" = a category is answered with
// that category's ranking. The frames that keep the session give it their
// bus (AnswerOnBus). The same handlers serve the handler table of P+5 for a
// base port whose P+5 is routed there.
//
// Main thread, but for the binary forwarding of the framework session.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <wx/arrstr.h>

#include "advLiveSession.h"

class sqlBase;
class sqlTable;

class advLiveSessionNevar : public advLiveSession
{
public:
    static const char* const RACE_TABLE;    // "Competition_Course_Phase_Manche_Epreuve"
    static const char* const SCRATCH_TABLE; // "_scratch_"
    // The largest upload a workstation may send on P.
    static constexpr size_t kMaxUpload = 0x800000;

    advLiveSessionNevar();
    ~advLiveSessionNevar() override;

    // The race text kept (compact JSON in UTF-8), empty before the first
    // upload; the race base, null before it. Main thread.
    std::string GetRaceText() const;
    sqlBase* GetRaceBase() const { return m_raceBase.get(); }

    // The handlers of P (the workstation's uploads) and P+1.
    void OnCommandConnection(advSocketServer& server, wxSocketBase* socket);
    void OnRaceLoad(luaTable& record, advSocketServer& server, wxSocketBase* socket);
    void OnEpreuveLoad(luaTable& record, advSocketServer& server, wxSocketBase* socket);
    void OnUnknownCommand(luaTable& record, advSocketServer& server, wxSocketBase* socket);
    void OnBroadcast(luaTable& record, advSocketServer& server, wxSocketBase* socket);

    // The answers to a browser: the race kept; the ranking of the category
    // named by the request's "epreuve" (a copy of the request with "ranking",
    // "Nb_inter" 0 and "Nb_porte" 14). False when there is nothing to say.
    bool AnswerRaceLoad(luaTable& reply);
    bool AnswerEpreuveLoad(luaTable& request, luaTable& reply);

    // advLiveOutput: answers "<race_load>" and "<epreuve_load>" on the bus
    // (except those of a server of this workstation's live-session client).
    void AnswerOnBus(advNotificationServer* bus) override;

    // The ranking's rows split by "Code_categorie": one new table per label
    // (its columns, its rows in order), added to the base under the label's
    // name. One pass over the rows; labels repeated count once; labels that
    // name the race or scratch tables are skipped.
    static void SplitByCategory(const sqlTable& ranking, const wxArrayString& labels, sqlBase& base);

protected:
    // Every server whenever the flags are not 0.
    bool IsWanted(int bit) const override { return GetFlags() != 0 && bit != 0; }
    void InstallSocketHandlers(advSocketServer& server, int bit) override;
    void InstallWebSocketHandlers(advWebSocketServerCommand& server, int bit) override;

private:
    mutable std::mutex m_raceLock; // the race text and base
    std::string m_raceText;
    std::unique_ptr<sqlBase> m_raceBase;
    // Expires with the session: the bus handlers check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
