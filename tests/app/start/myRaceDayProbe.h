// The race day run inside the program started as a probe (scenario
// "raceday"): it reports "raceday.*" lines that myRaceDayTest.cpp checks.
#pragma once

// Runs in the program's main thread once the program has started.
void RaceDayProbe();
