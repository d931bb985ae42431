// The race day's fixture, shared by the race-day test (myRaceDayTest.cpp)
// and its benchmark (bench/myRaceDayBench.cpp): the impulses of the two runs
// in the line chronometer's format and their ranking computed from the raw
// times, the event stored through the program's import, the device and the
// program folder, the timing window of a run, the live screen and the
// timekeeper typing bibs. Runs inside the program (main thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "wsTestClients.h"

class TempFolder;
class myAuiFrameChrono;
class myBase;
class sqlEngine;

constexpr int kRaceDayBibs = 30;
constexpr int kRaceDayDns = 7;
constexpr int kRaceDayDnf = 12;
constexpr int kRaceDayDsq = 20;
constexpr int32_t kRaceDayDay = 86400000;
constexpr size_t kRaceDayRun2Starters = 15;

// One impulse as the chronometer sends it: timing point (0 start, -1
// finish) and time of day; `line` is what goes on the wire.
struct RaceDayImpulse
{
    int passage;
    int32_t time;
    std::string line;
    int bib;
};

// The line of an impulse: "CC HH:MM:SS.mmm\r\n" (99 for the finish; the time
// taken modulo a day).
std::string RaceDayLine(int passage, int32_t time);

// Run 1 in bib order: a start every 40 s from 23:40:00.000, runs of 61 to
// 79 s, so two competitors are on course at once and only the last one
// finishes after midnight; bib 7 does not start, bib 12 does not finish. The
// impulses in the order the chronometer sends them (by time).
std::vector<RaceDayImpulse> RaceDayRun1();

// A ranked competitor of a run: bib and run time.
struct RaceDayRanked
{
    int bib;
    int32_t time;
};

// A run's times computed from the raw impulses alone: finish minus start (a
// day added across midnight) cut to the hundredth, by time then bib; the
// disqualified bib left out.
std::vector<RaceDayRanked> RaceDayRanking(const std::vector<RaceDayImpulse>& impulses);

// Run 2: the best 15 of run 1 in reverse order (the program's start order
// of a later run); a start every 40 s from 10:00:00.000.
std::vector<RaceDayImpulse> RaceDayRun2(const std::vector<RaceDayRanked>& run1);

// The event as an import prepares it (one giant slalom of two runs, the
// competitors 1 to `bibs` in three categories), stored by the program: its
// code.
int RaceDayCreateEvent(myBase& base, int bibs = kRaceDayBibs);

// The impulses of the run stored so far.
int RaceDayStored(sqlEngine& engine, int event, int run);

// The configured line chronometer on COM<port>, added to the running
// program's settings (the timing window opens the devices of its settings).
void RaceDayAddDevice(int port = 7);

// Opens the timing window of a run as the competitions list opens it.
myAuiFrameChrono* RaceDayOpenRun(int event, int run);

// A screen of the live results (a browser of the session's broadcast
// server) and the program's command channel, both of this machine.
struct RaceDayLive
{
    WsBrowsers browsers;
    WsBrowsers::Browser* screen = nullptr;
    WsBrowsers::Browser* command = nullptr;
    // The longest wait, in ms, from a finish's bib typed to its time on the
    // screen.
    long longest = 0;
    // Whether the screen has shown that finish after message `from`; with
    // `at`, when the screen received it.
    bool Shows(size_t from, int bib, std::chrono::steady_clock::time_point* at = nullptr);
    // The screen and the command browser joined to the program's live
    // results (its "websocket" setting), within a bound.
    bool Join();
};

// Runs the main loop until the condition holds or the bound passes, as the
// program's loop runs: the idle handlers run after a turn that handled
// events (or while they ask for more), not at every turn of a wait, and
// between turns the loop waits for its next event, at most the pause (in
// whole milliseconds, at least one). Whether the condition held.
bool RaceDayPumpUntil(const std::function<bool()>& done, int seconds, std::chrono::microseconds pause);

// The row of the run's pane of that timing point holding the impulse's
// time, -1 while there is none.
int RaceDayRow(myAuiFrameChrono& frame, const RaceDayImpulse& impulse);

// The timekeeper types the impulse's bib on its row (found again by its
// time). Whether the bib was taken.
bool RaceDayEditBib(myAuiFrameChrono& frame, const RaceDayImpulse& impulse);

// The timekeeper types the impulse's bib on its row; a finish is waited for
// on the live screen (the main loop run with that pause between turns).
// Whether the bib was taken. With `typing`: the time the typing itself took
// (the bib stored, ranked and announced), added to it. With `shown`: when
// the screen received the finish (as the screen's own thread stamped it,
// not when the main loop saw it), left as it was for a start.
bool RaceDayTypeBib(myAuiFrameChrono& frame, const RaceDayImpulse& impulse, RaceDayLive& live,
                    std::chrono::microseconds pause = std::chrono::milliseconds(1),
                    std::chrono::steady_clock::duration* typing = nullptr,
                    std::chrono::steady_clock::time_point* shown = nullptr);

// A program folder: the shipped resources (from the current folder) beside a
// settings file holding the database profile (the program's SQLite database
// unless given) and the extra settings. False when it could not be made.
extern const char* const kRaceDaySQLite;
bool RaceDayFolder(const TempFolder& folder, const std::string& extra, const std::string& profile = kRaceDaySQLite);
