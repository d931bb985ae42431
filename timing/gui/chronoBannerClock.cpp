/*
 * Builds a banner holding a single text object and rewrites that object's text on each timer tick.
 * Create must succeed before anything shows: it adds the object, connects the handler and starts
 * the timer. From then on OnTimer calls UpdateClock, which looks the object up again at index 0.
 * The text stays empty until the first tick or a direct call to UpdateClock.
 */
#include "chronoBannerClock.h"

#include "advContext.h"
#include "chronoAuiFrame.h"
#include "chronoClock.h"
#include "vpeObject.h"

wxIMPLEMENT_DYNAMIC_CLASS(chronoBannerClock, vpeBanner);

chronoBannerClock::chronoBannerClock() = default;

chronoBannerClock::chronoBannerClock(const advContext& context)
{
    Create(context);
}

chronoBannerClock::~chronoBannerClock()
{
    m_timer.Stop();
}

bool chronoBannerClock::Create(const advContext& context)
{
    if (!vpeBanner::Create(context))
        return false;
    vpeContext style = *m_editor->GetContext();
    style.SetTextObject(wxString())
        .SetBackgroundMode(vpeBACKGROUND_GRADIENT_VERT)
        .SetBackgroundColorStart(vpeColor(0, 0, 0))
        .SetBackgroundColorEnd(vpeColor(0, 0, 0))
        .SetFontName("Calibri")
        .SetFontSize(18)
        .SetFontWeight(92)
        .SetFontColor(vpeColor(0, 255, 0))
        .SetAlignHorz(0x100)
        .SetFontAdjust(0)
        .SetRect(0, 0, 150, 32);
    m_editor->CreateObject(style);
    // Handler and owner are set before the start, so the first tick already has somewhere to go.
    Bind(wxEVT_TIMER, &chronoBannerClock::OnTimer, this);
    m_timer.SetOwner(this);
    m_timer.Start(kTickMs);
    return true;
}

void chronoBannerClock::SetTickInterval(int ms)
{
    // The owner is null until Create has run, so an earlier call does nothing; later, Start
    // restarts a running timer with the new interval.
    if (m_timer.GetOwner())
        m_timer.Start(ms);
}

void chronoBannerClock::OnTimer(wxTimerEvent& event)
{
    event.Skip(false);
    if (m_timer.IsRunning())
        UpdateClock();
}

bool chronoBannerClock::UpdateClock()
{
    auto* text = dynamic_cast<vpeObjectText*>(m_editor->GetObject(0));
    if (!text)
        return false;
    text->SetText(chronoClock::ClockText(chronoClock::Now(), chronoAuiFrame::GetClockOffsetOf(this)));
    UpdateVirtualSize();
    return true;
}

wxString chronoBannerClock::GetClockText() const
{
    auto* text = dynamic_cast<vpeObjectText*>(m_editor->GetObject(0));
    return text ? text->GetText() : wxString();
}
