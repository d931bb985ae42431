// The rules of a passage pane's banners, without window: the traffic light's
// states and pictures, which command objects a passage banner carries for a
// timing point and a timing mode, what a click on each object does to its
// pane (through chronoBannerOwner, which the passage pane implements), and
// the colours of the pending count and of the parallel difference.
//
// Colours are 0xRRGGBB; every banner background is a vertical gradient from
// its start colour to its end colour.
#pragma once

#include <cstdint>

#include <wx/string.h>

// What the passage banner's objects do on their pane.
class chronoBannerOwner
{
public:
    // The end code of the timing point settings dialog when it was validated.
    static constexpr int SETTINGS_VALIDATED = 5100;

    virtual ~chronoBannerOwner() = default;
    // The pane's timing point: 0 the start, -1 the finish, n >= 1 an intermediate.
    virtual int GetPassage() const = 0;
    // A keyboard impulse at a time of day, or now when negative.
    virtual bool AddPassageKeyboard(int32_t time) = 0;
    // The newest row with a bib gives its bib up.
    virtual bool CancelLastPassage() = 0;
    // A copy of the newest row without bib.
    virtual bool DuplicatePassage() = 0;
    // A status row for the bib of the bib field.
    virtual bool SendDns() = 0;
    virtual bool SendDnf() = 0;
    // The timing point settings dialog, modal, with the pane as parent; its end code.
    virtual int ShowPassageSettings() = 0;
    virtual void RefreshTitle() = 0;
    virtual bool SaveSettings() = 0;
    // Stores the impulses queued while a grid cell was edited.
    virtual bool FlushPendingPassages() = 0;
};

namespace chronoBanners
{
struct Colours
{
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t text = 0;
    bool operator==(const Colours&) const = default;
};

// As built (orange), and as the timing frame sets them on start and finish panes.
constexpr Colours kBuilt{0xFF8000, 0xFF4000, 0xFFFFFF};
constexpr Colours kStart{0x00C000, 0x008000, 0xFFFFFF};
constexpr Colours kFinish{0xC00000, 0x800000, 0xFFFFFF};
// The pending count while impulses wait.
constexpr Colours kPending{0xFFFF00, 0xE0E000, 0x000000};
// The parallel banner as built, and a difference by its flag.
constexpr Colours kNeutral{0xE6E6E6, 0xE6E6E6, 0x000000};
constexpr Colours kBehind{0xC00000, 0x800000, 0xFFFFFF};
constexpr Colours kAhead{0x00C000, 0x008000, 0xFFFFFF};

// ---- Traffic light: 0 green, 1 orange, 2 red ----
constexpr int LIGHT_GREEN = 0;
constexpr int LIGHT_ORANGE = 1;
constexpr int LIGHT_RED = 2;
bool IsLight(int state);
// A click: orange, green, red, orange …; a state outside 0-2 stays.
int NextLight(int state);
// The picture of a state; empty outside 0-2.
wxString LightPicture(int state);

// ---- Passage banner ----
// The objects of a passage banner; -1 for one it does not carry.
struct PassageIds
{
    int title = -1;
    int pending = -1;
    int dns = -1;
    int dnf = -1;
    int manual = -1;
    int cancel = -1;
    int duplicate = -1;
};
// DNS on the start pane, DNF on the finish pane, neither in the parallel
// timing modes (2 to 7).
bool HasDns(int passage, int mode);
bool HasDnf(int passage, int mode);
// Runs on the owner what a click on object `id` asks; false when the id is
// no object of the banner (-1: the click hit none) or the command did nothing.
bool RunClick(const PassageIds& ids, int id, chronoBannerOwner& owner);
// The pending count's colours and text: the pending colours and the count,
// or the title's colours and no text for 0.
Colours PendingColours(int count, const Colours& title);
wxString PendingText(int count);

// ---- Parallel banner ----
// The passage time object exists in modes 3 (parallel_total), 4
// (parallel_lnt) and 7 (team_event_total).
bool HasPassageTime(int mode);
// -1 (the lane is behind) red, 1 (ahead) green, anything else grey.
Colours DifferenceColours(int flag);
} // namespace chronoBanners
