// The race day run inside the program started as a probe (scenarios
// "raceday", "raceday_kill" and "raceday_restart"): it reports "raceday.*"
// lines that myRaceDayTest.cpp checks.
#pragma once

#include <string>

// Whether the scenario is one of the race day's.
inline bool IsRaceDayScenario(const std::string& scenario)
{
    return scenario.rfind("raceday", 0) == 0;
}
// Runs in the program's main thread once the program has started.
void RaceDayProbe(const std::string& scenario);
