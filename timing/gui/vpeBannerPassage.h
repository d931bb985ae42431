// The passage banners: thin bands of page objects along a passage pane.
//
// vpeBannerLight, the traffic light: one picture whose state says how the
// pane takes impulses (0 green: the bib comes from the bib field; 1 orange,
// as built: stored without bib; 2 red: keyboard impulses only). A click
// turns it orange → green → red → orange; nothing is sent: the pane reads
// the state when the next impulse comes.
//
// vpeBannerPassage: the pane's title, the count of impulses waiting while a
// grid cell is edited, and the pane's commands as pictures (DNS on the start
// pane, DNF on the finish pane, outside the parallel timing modes; manual
// impulse, cancel last, duplicate last). A click runs its command on the
// pane through chronoBannerOwner (the rules are chronoBanners').
//
// vpeBannerParallel: in the parallel and team timing modes, a lane's passage
// time (modes 3, 4 and 7 only) and its difference to the other lane,
// coloured by who is ahead.
//
// A missing picture leaves its object empty and reports one line.
//
// Main thread only.
#pragma once

#include "chronoBanners.h"
#include "vpeBanner.h"

class vpeObjectImage;
class vpeObjectText;

class vpeBannerLight : public vpeBanner
{
public:
    // Without window (class factory).
    vpeBannerLight();
    // The band H by H (H: the record's height), orange.
    explicit vpeBannerLight(const advContext& context);

    bool Create(const advContext& context);
    int GetLight() const { return m_state; }
    // A state of 0, 1 or 2 and its picture; false (nothing changed) otherwise.
    bool SetLight(int state);
    // The picture of the state, redrawn now; false without picture object
    // or for a state outside 0-2 (picture kept).
    bool UpdateImage();
    // Background start, end and picture frame colours (the pane's, from the timing frame).
    void SetColours(const chronoBanners::Colours& colours);
    vpeObjectImage* GetImageObject() const;

private:
    void OnObjectLeftDown(wxCommandEvent& event);

    int m_state = chronoBanners::LIGHT_ORANGE;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeBannerLight);
};

class vpeBannerPassage : public vpeBanner
{
public:
    vpeBannerPassage();
    // The band (64 by H, the record's label as title); its clicks reach
    // `owner`, or the parent when it is a chronoBannerOwner, else nothing.
    explicit vpeBannerPassage(const advContext& context, chronoBannerOwner* owner = nullptr);

    bool Create(const advContext& context, chronoBannerOwner* owner = nullptr);
    const chronoBanners::PassageIds& GetIds() const { return m_ids; }
    bool SetTitle(const wxString& title);
    // The number of queued impulses (0 clears); false without title and count.
    bool SetPendingCount(int count);
    int GetPendingCount() const { return m_pending; }
    // Every object's colours (the pending count's while nothing waits).
    void SetColours(const chronoBanners::Colours& colours);
    vpeObjectText* GetText(int id) const;

private:
    void OnObjectLeftDown(wxCommandEvent& event);

    chronoBannerOwner* m_owner = nullptr;
    chronoBanners::PassageIds m_ids;
    int m_pending = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeBannerPassage);
};

class vpeBannerParallel : public vpeBanner
{
public:
    vpeBannerParallel();
    // The band (64 by 32) for a timing mode.
    vpeBannerParallel(const advContext& context, int mode);

    bool Create(const advContext& context, int mode);
    int GetPassageTimeId() const { return m_timeId; }
    int GetDifferenceId() const { return m_diffId; }
    // The difference and its colours by flag (-1 red, 1 green, else grey).
    bool SetResult(const wxString& text, int flag);
    // Nothing in the modes without passage time.
    bool SetPassageTime(const wxString& text);
    vpeObjectText* GetText(int id) const;

private:
    int m_timeId = -1;
    int m_diffId = -1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(vpeBannerParallel);
};
