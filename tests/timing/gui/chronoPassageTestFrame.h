// A timing frame for the passage panes' tests: it stores and updates the
// panes' rows through a run-time engine on a real competition database,
// computes the run times on "<passage_insert>" (and on "<passage_update>"
// when asked), answers "<passage_load>",
// "<ranking_load>" (the Lua filter over the run's ranking table) and
// "<bib_load>", copies passages of another competition on import, and keeps
// every key sent on its bus with a copy of its record.
#pragma once

#include <memory>
#include <vector>

#include "advContext.h"
#include "advNotificationServer.h"
#include "chronoAuiFrame.h"
#include "chronoNotify.h"
#include "chronoRunEngine.h"
#include "../run/chronoSentRecords.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlTable.h"

class chronoPassageTestFrame : public chronoAuiFrame, public chronoSentRecords
{
public:
    chronoPassageTestFrame(myBase* base, int mode = MODE_STD)
        : chronoAuiFrame(Context(), mode), engine(GetNotificationServer(), nullptr, mode), m_base(base)
    {
        engine.LoadRun(base, 1, 1, 1);
        advNotificationServer* bus = GetNotificationServer();
        Listen(*bus, this);
        bus->BindNotifyHandler(chronoNotify::PASSAGE_INSERT, this, nullptr,
                               [this](const wxString&, luaTable* payload, luaTable*) {
            return engine.OnPassageInsert(payload);
        });
        bus->BindNotifyHandler(chronoNotify::PASSAGE_UPDATE, this, nullptr,
                               [this](const wxString&, luaTable* payload, luaTable*) {
            return recomputeOnUpdate && engine.OnPassageUpdate(payload);
        });
        bus->BindNotifyHandler(chronoNotify::PASSAGE_LOAD, this, nullptr,
                               [this](const wxString&, luaTable* payload, luaTable* reply) {
            return answer && AnswerPassages(payload, reply);
        });
        bus->BindNotifyHandler(chronoNotify::RANKING_LOAD, this, nullptr,
                               [this](const wxString&, luaTable* payload, luaTable* reply) {
            return answer && AnswerRanking(payload, reply);
        });
        bus->BindNotifyHandler(chronoNotify::BIB_LOAD, this, nullptr,
                               [this](const wxString&, luaTable* payload, luaTable* reply) {
            return answer && AnswerBib(payload, reply);
        });
    }

    int32_t StorePassage(sqlTable* table, int row) override { return engine.StorePassage(table, row); }
    bool UpdatePassage(sqlTable* table, int row) override { return !failUpdates && engine.UpdatePassage(table, row); }
    bool UpdatePassageReleasing(sqlTable* table, int row, int releasedRow) override
    {
        return !failUpdates && engine.UpdatePassages(table, row, releasedRow);
    }
    bool ReRunBib(const wxString& bib) override { return engine.ReRunBib(bib); }
    int32_t StorePassageReleasing(sqlTable* table, int row, sqlTable* released, int releasedRow) override
    {
        return engine.StorePassage(table, row, released, releasedRow);
    }
    myBase* GetBase() const override { return m_base; }
    bool ImportPassages(int sourceEvent, int sourcePassage, int passage) override
    {
        int last = 0;
        return passage == sourcePassage && m_base->CopyResultatChrono(sourceEvent, 1, sourcePassage, 1, 1, last);
    }
    bool ReloadRun() override { return ++reloads > 0; }


    chronoRunEngine engine;
    // Requests are answered (false: nobody answers, as before the timing window lands).
    bool answer = true;
    // The passage a "<passage_load>" reply names (-99: the one asked).
    int replyPassage = -99;
    int reloads = 0;
    // Every write back of a changed row fails (a lost database).
    bool failUpdates = false;
    // "<passage_update>" is computed as the timing window does (its
    // "<bib_delete>" and "<bib_insert>" reach the panes).
    bool recomputeOnUpdate = false;

private:
    static advContext Context()
    {
        advContext context;
        context.SetLabel(L"Chronométrage").SetSize(wxSize(1000, 700));
        return context;
    }
    bool AnswerPassages(luaTable* payload, luaTable* reply)
    {
        if (!payload || !reply)
            return false;
        chronoPassageLoad load;
        load.Read(*payload);
        reply->SetInt("passage", replyPassage == -99 ? load.passage : replyPassage);
        reply->SetSqlTable("table_passage", m_base->GetTableChronoPassage(1, 1, load.passage, load.orderDesc), true);
        return true;
    }
    bool AnswerRanking(luaTable* payload, luaTable* reply)
    {
        sqlTable* ranking = engine.GetTableRanking();
        if (!payload || !reply || !ranking)
            return false;
        chronoRankingLoad load;
        load.Read(*payload);
        sqlTable* copy = load.filter.empty()
                             ? new sqlTable(*ranking, true, false, false, true)
                             : ranking->CopyWhere(load.filter, new sqlTable(*ranking, false, false, false, true));
        reply->SetSqlTable("ranking", copy, true);
        reply->SetString("columns_std", "Dossard, Nom, Prenom");
        reply->SetString("columns_start", "");
        reply->SetString("order_start", "Dossard");
        return true;
    }
    bool AnswerBib(luaTable* payload, luaTable* reply)
    {
        sqlTable* ranking = engine.GetTableRanking();
        if (!payload || !reply || !ranking)
            return false;
        chronoBibLoad load;
        load.Read(*payload);
        if (sqlRow* row = engine.FindBibRow(load.bib))
        {
            auto* one = new sqlTable(*ranking, false, false, false, true);
            one->AddRowCopy(row);
            reply->SetSqlTable("ranking", one, true);
        }
        return true;
    }

    myBase* m_base;
};
