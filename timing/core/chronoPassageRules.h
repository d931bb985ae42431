// The rules of a passage pane, without window: how an impulse's bib is
// cleaned, when a device impulse comes too close to the previous one, which
// letters a bib takes when it may pass several times, how a typed list of
// bibs is cut, the pane's title and settings record (its INI group, its
// defaults and ranges), the minimum-gap setting's attribute, the filters of
// its bib list, and the index that answers "which rows hold this bib" and
// "how many rows hold this number" without scanning the rows.
//
// Times of day are milliseconds since midnight and lie on a 24-hour circle:
// 23:59:59.800 and 00:00:00.100 are 300 ms apart. 00:00:00.000 is a time.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

class advConfig;
class sqlRow;
class sqlTable;

namespace chronoPassageRules
{
// The bib modes of a pane.
constexpr int BIB_MANUAL = 0;
constexpr int BIB_AUTOMATIC = 1;
constexpr int BIB_MULTI = 2;

// The device name of keyboard and status impulses.
inline const wxString kKeyboard{L"keyboard"};
// The characters that end a bib in a typed list of bibs.
inline const wxString kMultiSeparators = wxString::FromUTF8("?,.;/:!§*+-");

// The bib of an impulse: trimmed; a bib that reads as the integer 0 ("0",
// "00") is no bib.
wxString CleanBib(const wxString& bib);

// The distance of two times of day on the 24-hour circle (both >= 0).
int32_t CircleDistance(int32_t a, int32_t b);
// Whether a device impulse at `time` comes too close after the previous
// device impulse at `last` (-1: none yet) for a minimum gap in ms (0: never).
bool IsTooClose(int32_t last, int32_t time, int gapMs);

// The number part of a bib ("12", "12B" → 12); false for a bib that does not
// start with digits forming a number above 0.
bool BibNumber(const wxString& bib, int& number);
// The bib a new passage takes when a bib may pass `bibCountMax` times and
// `count` rows already hold its number: the number followed by the letters
// of count + 1 (12A, 12B ...) while count is below the maximum; else the bib
// as it came.
wxString LetteredBib(const wxString& bib, int count, int bibCountMax);

// A typed list of bibs ("12,15,17"): cut at the first separator; `taken` is
// the part before it, `rest` the part after it, both trimmed, `cut` the
// number of characters removed from the front. False (nothing cut) without
// separator: a bib typed last is not taken until a separator follows it.
bool SplitMultiBib(const wxString& text, wxString& taken, wxString& rest, int& cut);

// The pane's title: the caption followed by " (Auto)", " (Multi-Dossards)"
// or " (Manu)" by bib mode; the caption alone for another mode.
wxString Title(const wxString& caption, int bibMode);
// The settings dialog's title for a timing point.
wxString SettingsTitle(int passage);

// The minimum gap setting: the attribute of the settings section "chrono"
// ("delay_<mode>_<passage>") and its default in tenths of a second ("10" on
// the start pane in mode 0, else "4").
inline const wxString kDelaySection{L"chrono"};
wxString DelayAttribute(int mode, int passage);
wxString DefaultDelay(int mode, int passage);
// The spin's range.
constexpr int kDelayMin = 0;
constexpr int kDelayMax = 99;

// The Lua conditions of the bib lists: the start pane lists the competitors
// not started and not finished, the other panes those on course.
wxString BibListFilter(int passage);
// The visible columns of a bib list: the ranking's standard columns, then
// the real start time, or for the start pane the ranking's start columns.
wxString BibListColumns(int passage, const wxString& standard, const wxString& start);
// The order of the bib list of the panes other than the start pane.
inline const wxString kCourseOrder{L"Heure_depart_reelle, Dossard"};

// The settings record of a timing point.
struct Settings
{
    static constexpr int kDuplicationMax = 9999;
    static constexpr int kBibCountMax = 9999;

    int bibMode = BIB_AUTOMATIC;
    int duplication = 0;
    int bibCountMax = 1;
    bool orderDesc = true;
    wxString sound;

    // The values brought into the dialog's ranges (duplication 0-9999, bib
    // count 1-9999): an INI file typo never makes thousands of rows per impulse.
    void Clamp();
    // Reads the INI group (each key defaults to the current value), clamped.
    void Read(advConfig& config, const wxString& group);
    // Writes bib_mode, duplication, bib_count_max, order_desc and sound.
    bool Write(advConfig& config, const wxString& group) const;
    bool operator==(const Settings&) const = default;
};

// Which rows of a pane's passage table hold which bib, by Seq, and how many
// rows hold each bib number. Rows are the table's (stable) row pointers; the
// pane tells the index every change of a row's bib.
class BibIndex
{
public:
    // Rebuilds from the table's "Dossard" and "Seq" columns.
    void Rebuild(const sqlTable& table);
    void Clear();
    // A row took a bib (empty: none) / gave one up.
    void Add(const sqlRow* row, const wxString& bib, int32_t seq);
    void Remove(const sqlRow* row, const wxString& bib);
    // The oldest (lowest Seq) and newest row holding exactly the bib; null when none.
    const sqlRow* Oldest(const wxString& bib) const;
    const sqlRow* Newest(const wxString& bib) const;
    bool Has(const wxString& bib) const { return m_rows.count(bib) != 0; }
    // The rows holding exactly the bib, oldest first.
    std::vector<const sqlRow*> RowsOf(const wxString& bib) const;
    // The rows whose bib is the number, with or without letters.
    int CountNumber(int number) const;
    // The row of a Seq (Rebuild and AddSeq know them); null when none.
    void AddSeq(const sqlRow* row, int32_t seq);
    void RemoveSeq(int32_t seq) { m_seqs.erase(seq); }
    const sqlRow* BySeq(int32_t seq) const;

private:
    struct Held
    {
        int32_t seq;
        const sqlRow* row;
    };
    std::unordered_map<wxString, std::vector<Held>> m_rows;
    std::unordered_map<int, int> m_numbers;
    std::unordered_map<int32_t, const sqlRow*> m_seqs;
};
} // namespace chronoPassageRules
