// The timing frame's rules without its window: mode words and families, heat
// keys, the passage panes' names, places and layers, the layouts' panes, the
// settings group of a timing point, the traffic light's toggle and the
// timing keys.
#include <vector>

#include <wx/defs.h>

#include <gtest/gtest.h>

#include "chronoFrameRules.h"
#include "testSupport.h"

namespace
{
using R = chronoFrameRules;
using A = chronoFrameRules::KeyAction;
} // namespace

TEST(ChronoFrameRulesTest, ModeWordsFamiliesAndHeatKeys)
{
    // The index is the mode number. The word also ends the settings group of a timing point, so
    // moving or renaming an entry would point that mode at another group.
    const char* const words[] = {"std",          "net_time", "parallel_diff",   "parallel_total",
                                 "parallel_lnt", "kosystem", "team_event_diff", "team_event_total",
                                 "duel"};
    for (int mode = 0; mode <= 8; ++mode)
    {
        EXPECT_EQ(R::GetTimingModeWord(mode), words[mode]);
        // Mode 8, the duel, belongs to neither family here: parallel covers 2 to 7 and standard
        // only 0 and 1. The banner rules differ, since they give mode 8 the same DNS and DNF
        // objects as the standard modes.
        EXPECT_EQ(R::IsModeParallel(mode), mode >= 2 && mode <= 7) << mode;
        EXPECT_EQ(R::IsModeStandard(mode), mode < 2) << mode;
    }
    // Counts the failed checks that the out-of-range calls below raise on purpose. Each of the
    // three calls adds one, and the settings group adds the fourth through its missing word.
    AssertCounter asserts;
    EXPECT_EQ(R::GetTimingModeWord(9), "");
    EXPECT_EQ(R::GetTimingModeWord(-1), "");
    EXPECT_FALSE(R::IsModeParallel(9));
    EXPECT_EQ(asserts.Count(), 3);
    // A mode outside the table leaves the group without its word.
    EXPECT_EQ(R::PassageSettingsGroup(-1, 9), "/chrono_passage_-1_mode_");
    EXPECT_EQ(asserts.Count(), 4);

    // The parts are packed in decimal: 1 × 100,000 + 2 × 1,000 + 3 = 102,003. The tour therefore
    // has two digits and the duel three.
    EXPECT_EQ(R::MakeCodeDuel(1, 2, 3), 102003);
    int first = 0, tour = 0, duel = 0, run = 0;
    R::SplitCodeDuel(102003, first, tour, duel);
    EXPECT_EQ((std::vector<int>{first, tour, duel}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(R::GetTourDuel(102003), 2);
    EXPECT_EQ(R::GetDuelDuel(102003), 3);
    // The parallel code has another layout: 2 × 100,000 + 3 × 10 + 1 = 200,031. The run has a
    // single digit and the duel four, so a code must be split by the function of its own family.
    EXPECT_EQ(R::MakeCodeParallel(2, 3, 1), 200031);
    R::SplitCodeParallel(200031, tour, duel, run);
    EXPECT_EQ((std::vector<int>{tour, duel, run}), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(R::GetTourParallel(200031), 2);
    EXPECT_EQ(R::GetDuelParallel(200031), 3);
    EXPECT_EQ(R::GetRunParallel(200031), 1);
    // Larger parts still split back.
    R::SplitCodeDuel(R::MakeCodeDuel(12, 99, 999), first, tour, duel);
    // 99 and 999 fill their digits completely, giving 1,299,999; one more in either would carry
    // into the part above. The first part has no such limit from the layout, so 12 splits back
    // too.
    EXPECT_EQ((std::vector<int>{first, tour, duel}), (std::vector<int>{12, 99, 999}));
    R::SplitCodeParallel(R::MakeCodeParallel(7, 9999, 9), tour, duel, run);
    // The same limit for the parallel code: 7, 9999 and 9 give 799,999, and a run of 10 would be
    // read as one more duel with run 0.
    EXPECT_EQ((std::vector<int>{tour, duel, run}), (std::vector<int>{7, 9999, 9}));
}

TEST(ChronoFrameRulesTest, PassagePanesNamesCaptionsPlacesLayersAndSettings)
{
    struct Case
    {
        int passage;
        const char* name;
        const wchar_t* caption;
        int position, sideLayer;
        const char* group;
    };
    // The finish is point -1, but its position 999 and layer 9999 place it after the intermediate
    // points, whose position and side layer are simply their number. Captions are wide literals
    // because of their accents.
    const Case cases[] = {
        {0, "chrono_panel_passage_0", L"Départ", 0, 0, "/chrono_passage_0_mode_std"},
        {1, "chrono_panel_passage_1", L"Inter 1", 1, 1, "/chrono_passage_1_mode_std"},
        {2, "chrono_panel_passage_2", L"Inter 2", 2, 2, "/chrono_passage_2_mode_std"},
        {12, "chrono_panel_passage_12", L"Inter 12", 12, 12, "/chrono_passage_12_mode_std"},
        {-1, "chrono_panel_passage_-1", L"Arrivée", 999, 9999, "/chrono_passage_-1_mode_std"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(R::PassagePaneName(c.passage), c.name);
        EXPECT_EQ(R::PassageCaption(c.passage), c.caption);
        EXPECT_EQ(R::PassagePosition(c.passage), c.position) << c.passage;
        // With true every pane shares layer 0 and only the position orders them; with false each
        // timing point gets its own layer.
        EXPECT_EQ(R::PassageLayer(c.passage, true), 0) << c.passage;
        EXPECT_EQ(R::PassageLayer(c.passage, false), c.sideLayer) << c.passage;
        EXPECT_EQ(R::PassageSettingsGroup(c.passage, R::MODE_STD), c.group);
    }
    // Only the last word changes with the mode, so one timing point keeps separate settings for
    // each mode.
    EXPECT_EQ(R::PassageSettingsGroup(-1, R::MODE_DUEL), "/chrono_passage_-1_mode_duel");
    EXPECT_EQ(R::PassageSettingsGroup(3, 5), "/chrono_passage_3_mode_kosystem");
}

TEST(ChronoFrameRulesTest, TheLayoutsBuildTheirPanesInOrder)
{
    R::LayoutSizes sizes;
    // The sizes all differ, so a height handed to the wrong pane shows up in the checks below.
    sizes.startWidth = 960;
    sizes.startHeight = 200;
    sizes.inRaceHeight = 210;
    sizes.finishHeight = 220;
    sizes.rankingHeight = 230;
    // Reduces a layout to its captions in order, so that one comparison catches a missing, extra
    // or misplaced pane.
    const auto captions = [](const std::vector<chronoPaneRequest>& panes) {
        std::vector<wxString> found;
        for (const chronoPaneRequest& pane : panes)
            found.push_back(pane.caption);
        return found;
    };
    // The second argument is the number of intermediate points and the third becomes `newestFirst`
    // on the passage panes. "Départ" appears twice in the result, once as the passage pane of
    // point 0 and once as the start list, so the kinds are checked separately.
    const std::vector<chronoPaneRequest> standard = R::StandardLayout(R::MODE_STD, 2, true, sizes);
    EXPECT_EQ(captions(standard), (std::vector<wxString>{L"Départ", "Inter 1", "Inter 2", L"Arrivée", L"Départ",
                                                         "En Course", L"Ordre d'Arrivée", "Classement"}));
    // The finish comes after the last intermediate point although its number is the lowest;
    // sorting by number would put it first.
    const std::vector<int> points{0, 1, 2, -1};
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(standard[i].kind, chronoPaneKind::Passage);
        EXPECT_EQ(standard[i].passage, points[i]);
        EXPECT_TRUE(standard[i].newestFirst);
    }
    EXPECT_EQ(standard[4].kind, chronoPaneKind::Start);
    EXPECT_EQ(standard[4].minWidth, 960);
    EXPECT_EQ(standard[4].minHeight, 200);
    EXPECT_EQ(standard[5].kind, chronoPaneKind::InRace);
    EXPECT_EQ(standard[5].minHeight, 210);
    EXPECT_EQ(standard[6].kind, chronoPaneKind::Finish);
    EXPECT_EQ(standard[6].minHeight, 220);
    EXPECT_EQ(standard[7].kind, chronoPaneKind::Ranking);
    EXPECT_EQ(standard[7].minHeight, 230);
    EXPECT_TRUE(standard[7].firstFlag);
    EXPECT_FALSE(standard[7].secondFlag);
    EXPECT_EQ(standard[7].sortColumn, "");
    // Without intermediate points, and with the oldest row first.
    const std::vector<chronoPaneRequest> plain = R::StandardLayout(R::MODE_STD, 0, false, sizes);
    // Six panes remain: the start and finish passages plus the four lists. The finish moves up to
    // index 1, so its index depends on the number of intermediate points.
    EXPECT_EQ(plain.size(), 6u);
    EXPECT_EQ(plain[1].passage, -1);
    EXPECT_FALSE(plain[0].newestFirst);
    // The parallel modes build the same panes.
    EXPECT_EQ(captions(R::StandardLayout(3, 2, true, sizes)), captions(standard));

    // Net time: no passage pane, two rankings first.
    const std::vector<chronoPaneRequest> net = R::StandardLayout(R::MODE_NET_TIME, 2, true, sizes);
    // The two intermediate points asked for are ignored in this mode.
    EXPECT_EQ(captions(net),
              (std::vector<wxString>{"Classement", L"Rang de Départ", L"Départ", "En Course", L"Ordre d'Arrivée"}));
    for (const chronoPaneRequest& pane : net)
        EXPECT_NE(pane.kind, chronoPaneKind::Passage);
    // Both rankings are told apart by more than their caption: this one sorts on "Dossard" and has
    // the second flag set, where the standard layout's ranking has the first flag and no sort
    // column.
    EXPECT_EQ(net[1].sortColumn, "Dossard");
    EXPECT_FALSE(net[1].firstFlag);
    EXPECT_TRUE(net[1].secondFlag);

    // Duel: the standard panes without the ranking.
    const std::vector<chronoPaneRequest> duel = R::DuelLayout(1, true, sizes);
    EXPECT_EQ(captions(duel),
              (std::vector<wxString>{L"Départ", "Inter 1", L"Arrivée", L"Départ", "En Course", L"Ordre d'Arrivée"}));
}

TEST(ChronoFrameRulesTest, TheLightTogglesFromGreenToOrangeAndElseToGreen)
{
    // A two-state switch, unlike the three-step cycle of the banner's light: red is left for green
    // and is not reached from here.
    EXPECT_EQ(R::ToggledLight(chronoPassagePane::LIGHT_GREEN), chronoPassagePane::LIGHT_ORANGE);
    EXPECT_EQ(R::ToggledLight(chronoPassagePane::LIGHT_ORANGE), chronoPassagePane::LIGHT_GREEN);
    EXPECT_EQ(R::ToggledLight(chronoPassagePane::LIGHT_RED), chronoPassagePane::LIGHT_GREEN);
}

TEST(ChronoFrameRulesTest, EachTimingKeyActsOnItsPaneWithCtrlBeforeShift)
{
    constexpr int none = chronoNotify::PASSAGE_NONE;
    struct Case
    {
        // `passage` is the timing point the key acts on, and `second` is the other point of an
        // impulse given to two at once; it stays `none` for the other actions.
        int code;
        bool ctrl, shift;
        A action;
        int passage, second;
    };
    // Shift alone changes the result for two keys only: F2 gives an impulse to points 0 and 1
    // together, F7 to -1 and 2. Ctrl is tested first, so Ctrl+Shift+F2 reaches intermediate 1
    // alone and must not stamp the start as well.
    const Case cases[] = {
        // Space: the finish, whatever the modifiers.
        {WXK_SPACE, false, false, A::Impulse, -1, none},
        {WXK_SPACE, true, false, A::Impulse, -1, none},
        {WXK_SPACE, false, true, A::Impulse, -1, none},
        // F1 to F5: the start, with Ctrl intermediate 1, with Shift as without.
        {WXK_F1, false, false, A::FocusBib, 0, none},
        {WXK_F1, true, false, A::FocusBib, 1, none},
        {WXK_F1, false, true, A::FocusBib, 0, none},
        {WXK_F2, false, false, A::Impulse, 0, none},
        {WXK_F2, true, false, A::Impulse, 1, none},
        {WXK_F2, false, true, A::ImpulseTogether, 0, 1},
        {WXK_F2, true, true, A::Impulse, 1, none}, // Ctrl+Shift acts as Ctrl
        {WXK_F3, false, false, A::CancelLast, 0, none},
        {WXK_F3, true, false, A::CancelLast, 1, none},
        {WXK_F3, false, true, A::CancelLast, 0, none},
        {WXK_F4, false, false, A::FocusLastRow, 0, none},
        {WXK_F4, true, false, A::FocusLastRow, 1, none},
        {WXK_F5, false, false, A::Duplicate, 0, none},
        {WXK_F5, true, false, A::Duplicate, 1, none},
        // F6 to F10: the finish, with Ctrl intermediate 2.
        {WXK_F6, false, false, A::FocusBib, -1, none},
        {WXK_F6, true, false, A::FocusBib, 2, none},
        {WXK_F7, false, false, A::Impulse, -1, none},
        {WXK_F7, true, false, A::Impulse, 2, none},
        {WXK_F7, false, true, A::ImpulseTogether, -1, 2},
        {WXK_F7, true, true, A::Impulse, 2, none},
        {WXK_F8, false, false, A::CancelLast, -1, none},
        {WXK_F8, true, false, A::CancelLast, 2, none},
        {WXK_F9, false, false, A::FocusLastRow, -1, none},
        {WXK_F9, true, false, A::FocusLastRow, 2, none},
        {WXK_F10, false, false, A::Duplicate, -1, none},
        {WXK_F10, true, false, A::Duplicate, 2, none},
        {WXK_F10, false, true, A::Duplicate, -1, none},
        // F11 DNS, F12 DNF: with Shift as without, with Ctrl not used.
        {WXK_F11, false, false, A::Dns, 0, none},
        {WXK_F11, false, true, A::Dns, 0, none},
        {WXK_F11, true, false, A::NotUsed, none, none},
        {WXK_F11, true, true, A::NotUsed, none, none},
        {WXK_F12, false, false, A::Dnf, -1, none},
        {WXK_F12, false, true, A::Dnf, -1, none},
        {WXK_F12, true, false, A::NotUsed, none, none},
        // Ctrl+F: the traffic light; F alone is text.
        {'F', true, false, A::ToggleLight, none, none},
        {'F', true, true, A::ToggleLight, none, none},
        {'F', false, false, A::NotUsed, none, none},
        {'F', false, true, A::NotUsed, none, none},
        // Any other key.
        {'A', false, false, A::NotUsed, none, none},
        {'A', true, false, A::NotUsed, none, none},
        {WXK_RETURN, false, false, A::NotUsed, none, none},
        {WXK_F13, false, false, A::NotUsed, none, none},
    };
    for (const Case& c : cases)
    {
        const R::KeyCommand command = R::ResolveKey(c.code, c.ctrl, c.shift);
        // Names the key and its modifiers in a failure message, since many rows share the same
        // code and the loop gives no row number.
        const std::string what = std::to_string(c.code) + (c.ctrl ? " ctrl" : "") + (c.shift ? " shift" : "");
        EXPECT_EQ(command.action, c.action) << what;
        EXPECT_EQ(command.IsUsed(), c.action != A::NotUsed) << what;
        // For an unused key and the light toggle the points have no meaning, so the `none` values
        // in those rows are filler and are not compared.
        if (c.action != A::NotUsed && c.action != A::ToggleLight)
        {
            EXPECT_EQ(command.passage, c.passage) << what;
            EXPECT_EQ(command.second, c.second) << what;
        }
    }
}
