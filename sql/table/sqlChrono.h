// Times in milliseconds and ranks.
//
// A time of zero or below is not a duration but a ranking status: 0 is the
// status "zero", -1 is both "no time" (a null time always holds -1) and the
// status "ko", and every other negative number is a status of the
// ranking-status table (sqlRankingStatus). Times are shown and typed through
// the chrono format language, a small pattern language such as
// "[P10]%-1h%-1m%2s.%2f": an optional precision marker [Pn] followed by
// literal text and directives (%2h %1h %-1h %2m %1m %-1m %xs %2s %1s %3f %2f
// %1f, and the markers %zero %inv %en). A pattern holding "[DIFF]" writes
// signed differences.
#pragma once

#include "sqlData.h"

class sqlChrono : public sqlLong
{
public:
    sqlChrono() { m_value = -1; }
    // Null when the number is -1.
    explicit sqlChrono(int32_t ms) { SetLong(ms); }
    sqlChrono(const sqlChrono& other) : sqlLong() { SetLong(other.GetLong(-1)); m_null = other.IsNull(); }

    void SetNull(bool flag = true) override;
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    // Always the number: a null time is written -1, never "null".
    wxString GetSQL() const override;
    sqlType GetType() const override { return sqlTypeChrono; }
    // The stored number; -1 when null, whatever the default.
    int32_t GetLong(int32_t def = -1) const override;
    // Today at the time of day of the number; for a number below 0 the
    // default (today at midnight when the default is invalid).
    wxDateTime GetDateTime(const wxDateTime& def = wxDefaultDateTime) const override;
    int GetWidth() const override { return 7; }
    // The time of day of the date-time, not null.
    bool SetDateTime(const wxDateTime& value) override;
    // Null exactly when the number is -1.
    bool SetLong(int32_t value) override;
    // An empty text makes the value null; an empty pattern reads the free
    // form, any other pattern reads the digits by the pattern's precision.
    // Status words and codes are accepted in both forms.
    bool SetString(const wxString& text, const wxString& pattern = wxString()) override;
    // Canonical text: the leading decimal number, stored as it is (the text
    // "-1" gives a time that is not null but holds -1).
    bool Load(const wxString& text) override;
    sqlData* Clone() const override { return new sqlChrono(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlChrono)
    int Compare(const sqlData& other) const override;

    // ---------------------------------------------------------------- Formatting
    // The value made from the number (null when -1) formatted with the
    // pattern and an empty null text.
    static wxString FormatChrono(int32_t ms, const wxString& pattern);
    // The directive interpreter on a number of any sign (an empty pattern is
    // "[P10]%-1h%-1m%2s.%2f").
    static wxString FormatTime(int32_t ms, const wxString& pattern);
    // The n of a leading [Pn] marker; 1 without a marker.
    static int GetPrecision(const wxString& pattern);
    // The pattern of differences to times written with the pattern.
    static wxString GetDiffFormat(const wxString& pattern);

    // ---------------------------------------------------------------- Precision
    static int32_t Truncate(int32_t ms, int precision);
    static int32_t Round(int32_t ms, int precision);
    void SetTruncated(int precision);
    void SetRounded(int precision);
    void SetRoundedToFormat(const wxString& pattern);

    // ---------------------------------------------------------------- Parts of a time
    // All 0 and false when null.
    bool GetTime(int& hours, int& minutes, int& seconds, int& ms) const;
    static bool SplitTime(int32_t value, int& hours, int& minutes, int& seconds, int& ms);
    void SetTime(int hours, int minutes, int seconds, int ms);

    // ---------------------------------------------------------------- Times of day
    // Times of day are taken modulo 24 h: midnight is 0 (a valid time of
    // day), and no clock shows 24:00:01.
    static constexpr int32_t kDayMs = 86'400'000;
    // The time of day of a number of milliseconds of any sign, from 0 to
    // kDayMs - 1.
    static int32_t TimeOfDay(int64_t ms);
    // From a start time of day to a finish time of day: a finish below the
    // start crossed midnight and adds a day. 0 when they are equal.
    static int32_t ElapsedOfDay(int32_t start, int32_t finish);

    // ---------------------------------------------------------------- Statuses
    static int32_t GetDnf();
    static int32_t GetDns();
    static int32_t GetDsq();
    static int32_t GetStatusValue(const wxString& word);
    // Values of 2 ms and more are times; below are the ranking statuses (1
    // "ok", 0 "zero", -1 no time, the others negative). Every rule that
    // tells times from statuses uses this one threshold.
    static constexpr int32_t kFirstTime = 2;
    static bool IsTime(int32_t value) { return value >= kFirstTime; }
    // The smaller of two times; a value that is no time yields the other.
    static int32_t MinTime(int32_t a, int32_t b);
    // A status word in its normal upper-case form ("NT" gives "KO", a time
    // gives "OK").
    static wxString NormaliseStatus(const wxString& word);

    // ---------------------------------------------------------------- Order of times and statuses
    // Times in increasing order; statuses placed among times, and status
    // groups against each other, by the table's order; inside a status group
    // by position. A strict weak order whatever the table holds.
    static int CompareValues(int32_t a, int32_t b);
    // 1 for times; -1 for 0 and -1; a status's number rounded toward zero to
    // a multiple of 100.
    static int32_t GetStatusGroup(int32_t value);
    // The number itself for 0 and above, 0 for -1, the magnitude modulo 100
    // for other statuses.
    static int32_t GetStatusPosition(int32_t value);
    // 1 for times; the table's order for statuses, "zero" included.
    static int OrderKey(int32_t value);
    // The key by which that order places a number (reversed: the order of
    // sqlChronoInv): two numbers compared major first, then minor, give the
    // sign CompareValues gives. Sorts read it once per cell.
    static void GetSortKey(int32_t value, bool reversed, int64_t& major, int64_t& minor);

    // ---------------------------------------------------------------- Parsers
    // The free form: the last part after '.', ':', ',' or ';' is the
    // fraction, then seconds, minutes and hours. False (number 0) when the
    // fraction has more than three characters.
    bool ParseFree(const wxString& text);
    // The digits of the text read from the right by the precision.
    bool ParsePattern(const wxString& text, int precision, const wxString& pattern);
    // Durations and clock times typed by operators ("1h02m03,4", "12:34").
    void ParseElapsed(const wxString& text);
    void ParseClockTime(const wxString& text);

protected:
    // Both parsers begin here: "KO" and the statuses known by word or code.
    bool SetStatusText(const wxString& text);
    static int CompareOrdered(int32_t a, int32_t b, bool reversed);
    // Typed durations (with a fraction) and clock times (without).
    void ParseTyped(const wxString& text, bool withFraction);
    // Stores a sum of parts, saturated to 32 bits, not null.
    void StoreSum(int64_t sum);
};

// The same time sorted the other way round inside each group: larger times
// first, statuses still placed by the table's order.
class sqlChronoInv : public sqlChrono
{
public:
    sqlChronoInv() = default;
    explicit sqlChronoInv(int32_t ms) : sqlChrono(ms) {}
    sqlChronoInv(const sqlChronoInv& other) = default;

    sqlType GetType() const override { return sqlTypeChronoInv; }
    sqlData* Clone() const override { return new sqlChronoInv(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlChronoInv)
    int Compare(const sqlData& other) const override;

    static int CompareValues(int32_t a, int32_t b);
};

// A rank: above 0 a place, 0 or below no rank (-1 usually).
class sqlRanking : public sqlLong
{
public:
    sqlRanking() : sqlLong(-1) {}
    explicit sqlRanking(int32_t rank) : sqlLong(rank) {}
    // A null rank stays null (holding -1).
    sqlRanking(const sqlRanking& other) : sqlLong(other) { m_value = other.m_value; }

    void SetNull(bool flag = true) override;
    // A rank above 0 with the pattern (default "%-ld"); otherwise the null text.
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    sqlType GetType() const override { return sqlTypeRanking; }
    sqlData* Clone() const override { return new sqlRanking(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlRanking)
    // Ranks in increasing order before every value without rank; those
    // follow in decreasing order (0 before -1).
    int Compare(const sqlData& other) const override;
};
