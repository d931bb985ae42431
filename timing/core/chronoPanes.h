// What the timing frame and the impulse routing ask of the panes of a timing
// window. The pane windows implement these beside their window class; the
// frame finds them among its panes (and the windows floated out of it) by
// these kinds, never by pane name.
//
// A passage pane stands for one timing point: 0 the start, -1 the finish,
// n >= 1 the intermediate point n. It turns the impulses the frame hands it
// into stored passage rows.
#pragma once

#include <cstdint>

#include <wx/string.h>

class luaTable;

enum class chronoPaneKind
{
    Passage,
    Start,
    InRace,
    Finish,
    Ranking
};

class chronoPane
{
public:
    virtual ~chronoPane() = default;
    virtual chronoPaneKind GetChronoPaneKind() const = 0;
};

class chronoPassagePane : public chronoPane
{
public:
    // The traffic light's states.
    static constexpr int LIGHT_GREEN = 0;
    static constexpr int LIGHT_ORANGE = 1;
    static constexpr int LIGHT_RED = 2;

    chronoPaneKind GetChronoPaneKind() const override { return chronoPaneKind::Passage; }

    virtual int GetPassage() const = 0;
    // A routed impulse ("<passage_add>" record), read and never written (it
    // is the sender's record, handed on in place); true when it was taken.
    virtual bool AddPassage(luaTable& impulse) = 0;
    // A keyboard impulse at a time of day (device clock), or now when negative.
    virtual bool AddPassageKeyboard(int32_t time) = 0;
    // A status row for the bib of the bib field; false when it is empty.
    virtual bool SendDns() = 0;
    virtual bool SendDnf() = 0;
    // A DNF row for a given bib (the in-race pane's maximum time); false
    // when nothing was stored.
    virtual bool SendDnfBib(const wxString& /*bib*/) { return false; }
    virtual bool CancelLastPassage() = 0;
    // A copy of the newest row without bib.
    virtual bool DuplicatePassage() = 0;
    virtual void FocusBib() = 0;
    virtual void FocusLastRow() = 0;
    // A row stored or changed on another workstation ("<passage_insert>",
    // "<passage_update>" records).
    virtual bool AddPassageRow(luaTable& record) = 0;
    virtual bool UpdatePassageRow(luaTable& record) = 0;
    virtual int GetTrafficLight() const = 0;
    virtual void SetTrafficLight(int state) = 0;
    // The banner's colours as 0xRRGGBB.
    virtual void SetBannerColours(uint32_t start, uint32_t end, uint32_t font) = 0;
};
