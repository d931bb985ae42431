// What the timing frame's window tests share: passage panes and other panes
// that record what the frame asks of them (the real panes come with their
// own library), their maker, and a timing frame that stores rows in memory
// in place of the competition database.
#pragma once

#include <memory>
#include <vector>

#include <wx/panel.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "chronoAuiFrame.h"
#include "chronoNotify.h"
#include "chronoPanes.h"
#include "luaTable.h"
#include "sqlTable.h"

// A passage pane: an impulse becomes a row stored through its timing frame
// (found from the pane, floated or not) and announced with "<passage_insert>".
class RecordingPassagePane : public wxPanel, public chronoPassagePane
{
public:
    RecordingPassagePane(wxWindow* parent, int passage) : wxPanel(parent, wxID_ANY), m_passage(passage)
    {
        text = new wxTextCtrl(this, wxID_ANY);
    }

    int GetPassage() const override { return m_passage; }
    bool AddPassage(luaTable& impulse) override
    {
        chronoPassageAdd taken;
        taken.Read(impulse);
        impulses.push_back(taken);
        chronoAuiFrame* frame = chronoAuiFrame::GetChronoFrame(this);
        if (!frame)
            return false;
        const int32_t seq = frame->StorePassage(nullptr, -1);
        if (seq < 0)
            return false;
        chronoPassageRow row;
        row.passage = m_passage;
        row.seq = seq;
        row.time = taken.time;
        row.bib = taken.bib.value_or(wxString());
        row.device = taken.device;
        luaTable record;
        row.Write(record);
        frame->GetNotificationServer()->SendNotify(chronoNotify::PASSAGE_INSERT, &record, nullptr, true, -1, true);
        return true;
    }
    bool AddPassageKeyboard(int32_t time) override
    {
        keyboard.push_back(time);
        return true;
    }
    bool SendDns() override { return ++dns > 0; }
    bool SendDnf() override { return ++dnf > 0; }
    bool CancelLastPassage() override { return ++cancels > 0; }
    bool DuplicatePassage() override { return ++duplicates > 0; }
    void FocusBib() override { ++bibFocus; }
    void FocusLastRow() override { ++rowFocus; }
    bool AddPassageRow(luaTable& record) override
    {
        chronoPassageRow row;
        row.Read(record);
        rows.push_back(row);
        return true;
    }
    bool UpdatePassageRow(luaTable& record) override
    {
        chronoPassageUpdate update;
        update.Read(record);
        updates.push_back(update);
        return true;
    }
    int GetTrafficLight() const override { return light; }
    void SetTrafficLight(int state) override { light = state; }
    void SetBannerColours(uint32_t start, uint32_t end, uint32_t font) override { colours = {start, end, font}; }

    wxTextCtrl* text = nullptr;
    std::vector<chronoPassageAdd> impulses;
    std::vector<int32_t> keyboard;
    std::vector<chronoPassageRow> rows;
    std::vector<chronoPassageUpdate> updates;
    std::vector<uint32_t> colours;
    int dns = 0, dnf = 0, cancels = 0, duplicates = 0, bibFocus = 0, rowFocus = 0;
    int light = chronoPassagePane::LIGHT_GREEN;

private:
    int m_passage;
};

// The start-order, in-race, finish-order and ranking panes.
class RecordingPane : public wxPanel, public chronoPane
{
public:
    RecordingPane(wxWindow* parent, const chronoPaneRequest& made) : wxPanel(parent, wxID_ANY), request(made) {}
    chronoPaneKind GetChronoPaneKind() const override { return request.kind; }
    chronoPaneRequest request;
};

// Installs a maker of recording panes for its lifetime and keeps the requests.
class RecordingPaneMaker
{
public:
    RecordingPaneMaker()
    {
        m_previous = chronoAuiFrame::SetPaneMaker([this](chronoAuiFrame& frame, const chronoPaneRequest& request) {
            requests.push_back(request);
            if (request.kind == chronoPaneKind::Passage)
                return static_cast<wxWindow*>(new RecordingPassagePane(&frame, request.passage));
            return static_cast<wxWindow*>(new RecordingPane(&frame, request));
        });
    }
    ~RecordingPaneMaker() { chronoAuiFrame::SetPaneMaker(std::move(m_previous)); }
    RecordingPaneMaker(const RecordingPaneMaker&) = delete;
    RecordingPaneMaker& operator=(const RecordingPaneMaker&) = delete;

    std::vector<chronoPaneRequest> requests;

private:
    chronoPaneMaker m_previous;
};

// A timing frame whose stored rows are counted in memory.
class StoreFrame : public chronoAuiFrame
{
public:
    explicit StoreFrame(int mode, advNotificationServer* server = nullptr) : chronoAuiFrame(Context(), mode, server) {}
    int32_t StorePassage(sqlTable*, int) override { return ++stored; }
    bool UpdatePassage(sqlTable*, int) override { return ++updated > 0; }

    RecordingPassagePane* Passage(int passage) { return dynamic_cast<RecordingPassagePane*>(GetPanelPassage(passage)); }

    int stored = 0;
    int updated = 0;

private:
    static advContext Context()
    {
        advContext context;
        context.SetLabel(L"Chronométrage").SetSize(wxSize(1200, 800));
        return context;
    }
};
