/*
 * Turns plain values (light state, timing point, mode, count, flag) into the pictures, colours and
 * texts of a passage pane's banners, keeping no state between calls. RunClick is the one function
 * that acts: it matches a clicked id against the banner's ids and hands the command to the owner,
 * whose result it returns.
 */
#include "chronoBanners.h"

#include "advString.h"
#include "chronoFrameRules.h"

namespace chronoBanners
{
bool IsLight(int state)
{
    // Relies on green being the lowest and red the highest of three consecutive constants.
    return state >= LIGHT_GREEN && state <= LIGHT_RED;
}

int NextLight(int state)
{
    switch (state)
    {
    case LIGHT_ORANGE: return LIGHT_GREEN;
    case LIGHT_GREEN: return LIGHT_RED;
    case LIGHT_RED: return LIGHT_ORANGE;
    default: return state;
    }
}

wxString LightPicture(int state)
{
    switch (state)
    {
    case LIGHT_GREEN: return "./res/chrono32x32_accept.png";
    case LIGHT_ORANGE: return "./res/chrono32x32_orange.png";
    case LIGHT_RED: return "./res/chrono32x32_stop.png";
    default: return wxString();
    }
}

bool HasDns(int passage, int mode)
{
    return passage == 0 && !chronoFrameRules::IsModeParallel(mode);
}

bool HasDnf(int passage, int mode)
{
    return passage == -1 && !chronoFrameRules::IsModeParallel(mode);
}

bool RunClick(const PassageIds& ids, int id, chronoBannerOwner& owner)
{
    // Absent objects hold -1 in PassageIds, so without this test a click that hit nothing could
    // match one of them and run its command.
    if (id < 0)
        return false;
    if (id == ids.manual)
        return owner.AddPassageKeyboard(-1);
    if (id == ids.cancel)
        return owner.CancelLastPassage();
    if (id == ids.duplicate)
        return owner.DuplicatePassage();
    if (id == ids.dns)
        return owner.SendDns();
    if (id == ids.dnf)
        return owner.SendDnf();
    if (id == ids.title)
    {
        // Another end code leaves both title and saved settings alone; after validation, the
        // result is that of the save.
        if (owner.ShowPassageSettings() != chronoBannerOwner::SETTINGS_VALIDATED)
            return false;
        owner.RefreshTitle();
        return owner.SaveSettings();
    }
    if (id == ids.pending)
        return owner.FlushPendingPassages();
    return false;
}

Colours PendingColours(int count, const Colours& title)
{
    return count != 0 ? kPending : title;
}

wxString PendingText(int count)
{
    return count != 0 ? advString::FromInt(count) : wxString();
}

bool HasPassageTime(int mode)
{
    return mode == 3 || mode == 4 || mode == 7;
}

Colours DifferenceColours(int flag)
{
    switch (flag)
    {
    case -1: return kBehind;
    case 1: return kAhead;
    default: return kNeutral;
    }
}
} // namespace chronoBanners
