// The cells of a duel board, which the board draws itself in its one window:
// each round a column with its title, then for each duel its button and one
// row per lane (rank, bib, identity, the presentation's column, time). A
// cell keeps its text, colours and rectangle (in the board's scrolled
// coordinates); the board finds it by position (clicks) or by the name the
// board's code and scripts use: "label_tour_<t>", "btn_duel_<t>_<d>" and, for
// a lane, "rk_", "bib_", "identity_", the presentation's prefix ("club_",
// "nation_", "team_" or "progression_") and "time_", each followed by
// "<t>_<d>_<l>". Names are made on request, never stored. Colours are kept
// as roles, which the board turns into its theme's colours when it draws.
// Links no window library (the geometry types are plain values).
#pragma once

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class duelBoardCells
{
public:
    // The cells of a lane, left to right.
    enum Column
    {
        kRank,
        kBib,
        kIdentity,
        kInfo,
        kTime,
        kLaneColumns
    };
    // The colours of a cell, by role: the window's text and background,
    // the buttons' text and face.
    enum class Colour
    {
        WindowText,
        Window,
        ButtonText,
        ButtonFace
    };
    enum class Style
    {
        Label,  // text on the board's background
        Button, // a push button (a duel's timing)
        Field   // an entry field with its status button at the right end
    };
    struct Cell
    {
        const char* prefix = "";
        int tour = 0;
        int duel = 0; // 0: not part of the name
        int lane = 0; // 0: not part of the name
        Style style = Style::Label;
        int align = 0; // wxALIGN_LEFT, wxALIGN_RIGHT or wxALIGN_CENTRE_HORIZONTAL
        wxRect rect;
        wxString text;
        Colour fore = Colour::WindowText;
        Colour back = Colour::ButtonFace;
    };
    // Sizes of the layout: a round's width (its five lane columns: 30, 40,
    // the rest with at least 40, 80, 100 pixels), the gap between rounds, a
    // row's height and the inner padding of a text.
    struct Geometry
    {
        int width = 400;
        int separator = 20;
        int rowHeight = 24;
    };
    static constexpr int kPadding = 2;
    // The status button at a time field's right end, as wide as the entry
    // field's own.
    static constexpr int kFieldButtonWidth = 32;

    // Lanes per duel of each round (lanes[t - 1][d - 1]); `info` the prefix
    // of the fourth lane column. Every text empty.
    void Build(const std::vector<std::vector<int>>& lanes, const Geometry& geometry, const char* info);
    void Clear();

    int GetNbTour() const { return static_cast<int>(m_duelFirst.size()); }
    int GetNbDuel(int tour) const;
    int GetNbCouloir(int tour, int duel) const;
    const char* GetInfoPrefix() const { return m_info; }
    // The whole board's size.
    wxSize GetSize() const { return m_size; }

    // Indexes into GetCells(); -1 outside the shape.
    int TourLabel(int tour) const;
    int DuelButton(int tour, int duel) const;
    int LaneCell(int tour, int duel, int lane, Column column) const;
    // The cell of that name; -1 for none.
    int Find(const wxString& name) const;
    // The cell under a point of the board; -1 for none.
    int HitTest(const wxPoint& point) const;
    wxString GetName(int index) const;

    const std::vector<Cell>& GetCells() const { return m_cells; }
    const Cell* GetCell(int index) const;
    // The text of the named cell, `missing` without one.
    wxString GetText(const wxString& name, const wxString& missing = wxString()) const;
    // False for an index or name of no cell.
    bool SetText(int index, const wxString& text);
    bool SetText(const wxString& name, const wxString& text);

private:
    int Add(const char* prefix, int tour, int duel, int lane, Style style, int align, const wxRect& rect);

    std::vector<Cell> m_cells;
    // Index of each round's title and of each duel's button, by round.
    std::vector<std::vector<int>> m_duelFirst;
    std::vector<int> m_tourFirst;
    std::vector<std::vector<int>> m_lanes;
    const char* m_info = "club_";
    wxSize m_size;
};
