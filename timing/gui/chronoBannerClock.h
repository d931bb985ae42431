// The clock of the timing window's tool bar: the time of day on the timing
// devices' clock (the PC's time of day plus the clock offset of the timing
// frame above it), hours, minutes and seconds, green on black, refreshed
// every second. Before the frame's clock is synchronised the offset is 0 and
// it shows the PC's time; a new synchronisation shows at the next tick. The
// time is the text of the one object of the banner's page editor.
#pragma once

#include <wx/timer.h>

#include "vpeBanner.h"

class chronoBannerClock : public vpeBanner
{
public:
    static constexpr int kTickMs = 1000;

    // Without window (class factory).
    chronoBannerClock();
    explicit chronoBannerClock(const advContext& context);
    // Stops the timer: no tick reaches a banner that is gone.
    ~chronoBannerClock() override;

    // The banner and its text object, then the timer; false (nothing else
    // done) when the banner cannot be made.
    bool Create(const advContext& context);
    // Shows the time now; false when there is no text object.
    bool UpdateClock();
    // The text shown.
    wxString GetClockText() const;
    // The interval of the ticks (tests lower it).
    void SetTickInterval(int ms);
    bool IsTicking() const { return m_timer.IsRunning(); }

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer m_timer;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoBannerClock);
};
