// The penalty settings of the races of an event, as the run-time computation
// with penalties reads them: the shooting stages and the penalty per miss of
// a biathlon race (Epreuve.Tir, Epreuve.Penalite_tir), the penalty stages and
// the time of one penalty point of a telemark race (Epreuve.Point_bas,
// Epreuve.Point_haut).
//
// One object serves one computation: each race is read from the database the
// first time it is asked for, with one statement, and kept; thousands of
// rows of one race cost one read. The incremental rank update keeps one for
// as long as the race settings do not change (Clear forgets them).
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include <wx/string.h>

class sqlEngine;

class myBaseRaceSettings
{
public:
    // The settings of one race as stored; all empty or 0 when the race has
    // no row (or there is no engine).
    struct Race
    {
        bool found = false;
        wxString tir;         // Tir
        wxString penaliteTir; // Penalite_tir
        double pointBas = 0;  // Point_bas
        double pointHaut = 0; // Point_haut
    };

    // More penalty stages than this are read as this many: a stage count
    // typed by mistake must not make every row walk millions of stages.
    static constexpr int kMaxStages = 99;

    explicit myBaseRaceSettings(sqlEngine* engine) : m_engine(engine) {}

    // The race's settings, read on the first request.
    const Race& Get(int event, int race);
    // Forgets every race read.
    void Clear() { m_races.clear(); }
    // How many races were read from the database.
    int GetReads() const { return m_reads; }

    // The number of penalty stages of a run of the race: Point_bas for "TM"
    // (0 when null); for "BIATH" the stage letters "c" and "d" at the even
    // positions of Tir (any case), read until another character, which
    // makes the list invalid unless it is "-" or a blank; 0 otherwise.
    // `valid` is set false for an invalid list, left alone otherwise.
    int GetStages(const wxString& activity, int event, int race, bool& valid);
    // The time of one penalty in milliseconds in run `run`: Point_haut for
    // "TM"; for "BIATH" the seconds of Penalite_tir ("a", or "a/b" with b
    // for the runs after the first, 0 when b is missing) times 1000; 0
    // otherwise.
    int32_t GetPenalty(const wxString& activity, int event, int race, int run);

    // The rules on settings already read.
    static int Stages(const wxString& activity, const Race& race, bool& valid);
    static int32_t Penalty(const wxString& activity, const Race& race, int run);

private:
    sqlEngine* m_engine;
    std::map<std::pair<int, int>, Race> m_races;
    int m_reads = 0;
};
