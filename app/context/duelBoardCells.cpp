/*
 * Lays out a duel board as one flat list of cells and finds a cell again by shape, by name or by
 * position. Build fills the list in a fixed order: a round's title, then for each duel its button
 * followed by its lanes, five cells each. The lookups compute an index from that order, so Add
 * calls and LaneCell's arithmetic must change together. Names are parsed back to numbers by Find,
 * and the text accessors by name go through it. Indexes hold until the next Build or Clear.
 */
#include "duelBoardCells.h"

#include <algorithm>
#include <cstring>

#include <wx/defs.h>

namespace
{
constexpr const char* kTourPrefix = "label_tour_";
constexpr const char* kDuelPrefix = "btn_duel_";
constexpr const char* kLanePrefixes[] = {"rk_", "bib_", "identity_", nullptr, "time_"};

// Fixed widths of the lane columns; the identity takes the rest.
constexpr int kRankWidth = 30;
constexpr int kBibWidth = 40;
constexpr int kInfoWidth = 80;
constexpr int kTimeWidth = 100;
constexpr int kIdentityMin = 40;

// "<n>_<n>..." into `count` numbers of at least 1; false otherwise.
bool ReadNumbers(const wxString& text, size_t from, int count, int* numbers)
{
    // value is -1 until a digit is seen, which tells a missing number from a zero; both are
    // refused when the "_" comes.
    int read = 0;
    long value = -1;
    for (size_t i = from; i <= text.length(); ++i)
    {
        // An imagined "_" after the last character closes the last number, so "2_3_1" gives 2, 3,
        // 1 with no special case. A real trailing "_" leaves an empty number and fails.
        const wxUniChar c = i < text.length() ? text[i] : wxUniChar('_');
        if (c >= '0' && c <= '9')
        {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            // Stops long before a long could overflow, however many digits follow.
            if (value > 1000000)
                return false;
            continue;
        }
        // A number beyond `count` fails here; too few fail at the final test.
        if (c != '_' || value < 1 || read == count)
            return false;
        numbers[read++] = static_cast<int>(value);
        value = -1;
    }
    return read == count;
}
} // namespace

// The info prefix survives, so Find and GetInfoPrefix still have a valid pointer on an empty
// board.
void duelBoardCells::Clear()
{
    m_cells.clear();
    m_duelFirst.clear();
    m_tourFirst.clear();
    m_lanes.clear();
    m_size = wxSize();
}

void duelBoardCells::Build(const std::vector<std::vector<int>>& lanes, const Geometry& geometry, const char* info)
{
    Clear();
    // Only the pointer is kept, here and in the cells, so the text must outlive the board's use of
    // it; a string literal does.
    m_info = info;
    m_lanes = lanes;
    // A first pass counts cells and the tallest round. Lanes {{2, 2}, {1}} give 2 titles + 3
    // buttons + 5 lanes of 5 cells = 30 cells, and 7 rows (1 + 3 + 3) for the first round. A
    // negative lane count adds no lanes.
    size_t count = 0;
    int rows = 1;
    for (const std::vector<int>& tour : lanes)
    {
        int tourRows = 1;
        for (const int lane : tour)
        {
            count += 1 + static_cast<size_t>(std::max(lane, 0)) * kLaneColumns;
            tourRows += 1 + std::max(lane, 0);
        }
        count += 1;
        rows = std::max(rows, tourRows);
    }
    m_cells.reserve(count);

    // The other four columns take 250 pixels: a width of 400 leaves 150 for the identity, while
    // 200 would leave -50 and gets the minimum 40, so the round is then 290 wide, more than was
    // asked.
    const int identity = std::max(geometry.width - (kRankWidth + kBibWidth + kInfoWidth + kTimeWidth), kIdentityMin);
    const int widths[kLaneColumns] = {kRankWidth, kBibWidth, identity, kInfoWidth, kTimeWidth};
    const int tourWidth = kRankWidth + kBibWidth + identity + kInfoWidth + kTimeWidth;
    const int aligns[kLaneColumns] = {wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT, wxALIGN_LEFT, wxALIGN_LEFT, wxALIGN_LEFT};
    const int height = std::max(geometry.rowHeight, 1);
    for (size_t t = 0; t < lanes.size(); ++t)
    {
        const int tour = static_cast<int>(t) + 1;
        // With a round width of 400 and a gap of 20, round 2 starts at 420.
        const int left = static_cast<int>(t) * (tourWidth + geometry.separator);
        int row = 0;
        // The title takes row 0; the buttons and lanes below count on from there.
        m_tourFirst.push_back(Add(kTourPrefix, tour, 0, 0, Style::Label, wxALIGN_CENTRE_HORIZONTAL,
                                  wxRect(left, 0, tourWidth, height)));
        m_duelFirst.emplace_back();
        for (size_t d = 0; d < lanes[t].size(); ++d)
        {
            const int duel = static_cast<int>(d) + 1;
            ++row;
            m_duelFirst.back().push_back(Add(kDuelPrefix, tour, duel, 0, Style::Button, wxALIGN_CENTRE_HORIZONTAL,
                                             wxRect(left, row * height, tourWidth, height)));
            for (int lane = 1; lane <= lanes[t][d]; ++lane)
            {
                ++row;
                int x = left;
                // Columns are added in the order of the Column enum with none skipped, as LaneCell
                // uses the column as an offset.
                for (int column = 0; column < kLaneColumns; ++column)
                {
                    const char* prefix = column == kInfo ? info : kLanePrefixes[column];
                    Add(prefix, tour, duel, lane, column == kTime ? Style::Field : Style::Label, aligns[column],
                        wxRect(x, row * height, widths[column], height));
                    x += widths[column];
                }
            }
        }
    }
    const int tours = static_cast<int>(lanes.size());
    // The gap counts only between rounds: two of 400 with a gap of 20 make 820. Without rounds the
    // width is 0 but the height is still one row.
    m_size = wxSize(tours > 0 ? tours * tourWidth + (tours - 1) * geometry.separator : 0, rows * height);
}

int duelBoardCells::Add(const char* prefix, int tour, int duel, int lane, Style style, int align, const wxRect& rect)
{
    // The reference is good only until the next emplace_back, so it must not be kept past this
    // call.
    Cell& cell = m_cells.emplace_back();
    cell.prefix = prefix;
    cell.tour = tour;
    cell.duel = duel;
    cell.lane = lane;
    cell.style = style;
    cell.align = align;
    cell.rect = rect;
    cell.fore = style == Style::Button ? Colour::ButtonText : Colour::WindowText;
    cell.back = style == Style::Field ? Colour::Window : Colour::ButtonFace;
    return static_cast<int>(m_cells.size()) - 1;
}

int duelBoardCells::GetNbDuel(int tour) const
{
    return tour >= 1 && tour <= GetNbTour() ? static_cast<int>(m_lanes[static_cast<size_t>(tour - 1)].size()) : 0;
}

int duelBoardCells::GetNbCouloir(int tour, int duel) const
{
    // GetNbDuel gives 0 for a round outside the board, so this one test guards both subscripts.
    return duel >= 1 && duel <= GetNbDuel(tour)
               ? m_lanes[static_cast<size_t>(tour - 1)][static_cast<size_t>(duel - 1)]
               : 0;
}

int duelBoardCells::TourLabel(int tour) const
{
    return tour >= 1 && tour <= GetNbTour() ? m_tourFirst[static_cast<size_t>(tour - 1)] : -1;
}

int duelBoardCells::DuelButton(int tour, int duel) const
{
    return duel >= 1 && duel <= GetNbDuel(tour)
               ? m_duelFirst[static_cast<size_t>(tour - 1)][static_cast<size_t>(duel - 1)]
               : -1;
}

int duelBoardCells::LaneCell(int tour, int duel, int lane, Column column) const
{
    // A wrong round or duel has 0 lanes and is refused here too, so DuelButton below cannot return
    // -1.
    if (lane < 1 || lane > GetNbCouloir(tour, duel) || column < 0 || column >= kLaneColumns)
        return -1;
    // On a board whose first duel has two lanes, the title is 0, the button 1, lane 1 takes 2 to 6
    // and lane 2 takes 7 to 11: its time is 1 + 1 + 5 + 4 = 11.
    return DuelButton(tour, duel) + 1 + (lane - 1) * kLaneColumns + column;
}

int duelBoardCells::Find(const wxString& name) const
{
    int numbers[3] = {0, 0, 0};
    // The null test comes first because Build may have been given no info prefix.
    const auto starts = [&name](const char* prefix) { return prefix && name.StartsWith(prefix); };
    if (starts(kTourPrefix))
        return ReadNumbers(name, std::strlen(kTourPrefix), 1, numbers) ? TourLabel(numbers[0]) : -1;
    if (starts(kDuelPrefix))
        return ReadNumbers(name, std::strlen(kDuelPrefix), 2, numbers) ? DuelButton(numbers[0], numbers[1]) : -1;
    for (int column = 0; column < kLaneColumns; ++column)
    {
        // The table holds null at kInfo; that column's prefix is the one given to Build.
        const char* prefix = column == kInfo ? m_info : kLanePrefixes[column];
        if (starts(prefix) && ReadNumbers(name, std::strlen(prefix), 3, numbers))
            return LaneCell(numbers[0], numbers[1], numbers[2], static_cast<Column>(column));
    }
    return -1;
}

int duelBoardCells::HitTest(const wxPoint& point) const
{
    // Compared by hand: the rectangle's own test lives in a window library.
    for (size_t i = 0; i < m_cells.size(); ++i)
    {
        const wxRect& rect = m_cells[i].rect;
        // Right and bottom edges are excluded, so a point on a shared edge belongs to one cell:
        // with rows of 24, y = 24 is the first button, not the title. The gap between rounds gives
        // -1.
        if (point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.width && point.y < rect.y + rect.height)
            return static_cast<int>(i);
    }
    return -1;
}

wxString duelBoardCells::GetName(int index) const
{
    const Cell* cell = GetCell(index);
    if (!cell)
        return wxString();
    // Zero numbers are left out, which makes "label_tour_2" for a title, "btn_duel_2_1" for a
    // button and "bib_2_1_3" for a lane cell.
    wxString name = wxString(cell->prefix) << cell->tour;
    if (cell->duel > 0)
        name << "_" << cell->duel;
    if (cell->lane > 0)
        name << "_" << cell->lane;
    return name;
}

const duelBoardCells::Cell* duelBoardCells::GetCell(int index) const
{
    // The pointer dies with the next Build or Clear.
    return index >= 0 && index < static_cast<int>(m_cells.size()) ? &m_cells[static_cast<size_t>(index)] : nullptr;
}

wxString duelBoardCells::GetText(const wxString& name, const wxString& missing) const
{
    const Cell* cell = GetCell(Find(name));
    return cell ? cell->text : missing;
}

bool duelBoardCells::SetText(int index, const wxString& text)
{
    if (!GetCell(index))
        return false;
    m_cells[static_cast<size_t>(index)].text = text;
    return true;
}

bool duelBoardCells::SetText(const wxString& name, const wxString& text)
{
    // An unknown name becomes -1, which the overload by index refuses.
    return SetText(Find(name), text);
}
