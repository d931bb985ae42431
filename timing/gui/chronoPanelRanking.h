// The ranking panes of the timing window: "Classement", whose rows a finish
// time re-sorts and lights, and in the timing mode net_time "Rang de
// Départ", which keeps the bib order and scrolls to each competitor who gets
// a time, keeping a few rows of context above and below
// ("main/offset_ranking", 4 by default). Intermediate times and ski-jumping
// marks fill their columns; the ski-school medals follow the forerunners'
// base time. The pane never reads the database: it asks the timing window
// ("<ranking_load>", "<bib_load>") and computes times, ranks, differences
// and medals through it (chronoAuiFrame's result hooks). Main thread only.
#pragma once

#include "chronoPanelOrder.h"

class chronoPanelRanking;

// The ranking grid: hot rows fade in its row-label column (type 5); no cell
// editor ever opens.
class chronoGridRanking : public chronoGridOrder
{
public:
    chronoGridRanking() = default;
    explicit chronoGridRanking(chronoPanelRanking* owner);

private:
    void OnEditorShown(wxGridEvent& event);
    void OnCellChangedRanking(wxGridEvent& event);
    bool m_changing = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGridRanking);
};

class chronoPanelRanking : public chronoPanelOrder
{
public:
    chronoPanelRanking() = default;
    // The context's label is the caption; `order` empty takes the answer's
    // order_ranking; `ranking` re-sorts on finish times (and the blue
    // banner); `follow` scrolls to each finisher.
    chronoPanelRanking(const advContext& context, const wxString& order, bool ranking, bool follow, bool editing);

    chronoPaneKind GetChronoPaneKind() const override { return chronoPaneKind::Ranking; }
    bool Reload();
    bool AddBib(const wxString& bib);
    int FindBib(const wxString& bib) const;
    const wxString& GetOrder() const { return m_order; }
    int GetFollowOffset() const { return m_offset; }
    bool IsRankingFlag() const { return m_ranking; }
    bool IsFollowFlag() const { return m_follow; }
    const wxString& GetEntity() const { return m_entity; }
    void PrepareCell(advGridCellContext& context, int row, const wxString& column) override;
    // The rows a followed pane scrolled to at the last finish (-1: none).
    const chronoOrderPaneRules::FollowRows& GetLastFollow() const { return m_lastFollow; }

    bool OnNbInter(const wxString& key, luaTable* record, luaTable* reply);
    bool OnRunErase(const wxString& key, luaTable* record, luaTable* reply);
    bool OnPassageAdd(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibNext(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibTime(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibPenalty(const wxString& key, luaTable* record, luaTable* reply);
    bool OnBibNote(const wxString& key, luaTable* record, luaTable* reply);
    bool OnForerunnerBestBaseTime(const wxString& key, luaTable* record, luaTable* reply);
    // "<penalty_add>" handed on by the timing window: changes nothing.
    bool OnPenaltyAdd(const wxString& key, luaTable* record);

private:
    void FollowRow(int row);

    wxString m_order;
    bool m_ranking = true;
    bool m_follow = false;
    int m_offset = 4;
    wxString m_entity;
    wxString m_activity;
    chronoOrderPaneRules::FollowRows m_lastFollow{-1, -1};

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoPanelRanking);
};
