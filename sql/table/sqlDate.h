// Dates and date-times: calendar dates, date-times to the millisecond and
// date-times shown to the minute, with their French format language, their
// two fixed-position parsers and day arithmetic.
#pragma once

#include "sqlData.h"

// The parts of a date or date-time, laid out as the ODBC date and timestamp
// structures so that an engine can bind a value's storage directly (a date
// binds the first six bytes).
struct sqlDateParts
{
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint32_t millisecond = 0;
};

class sqlGenericDate : public sqlData
{
public:
    sqlGenericDate() = default;
    explicit sqlGenericDate(const sqlData* other) : sqlData(other) {}

    bool IsDate() const override { return true; }
    void* GetBuffer() override { return &m_parts; }
    // The null text when null; else the pattern in the date format language
    // (empty: the class's display form).
    wxString Format(const wxString& pattern = wxString(), const wxString& nullText = wxString()) const override;
    wxString GetSQL() const override;
    // Local date-time of the parts; the default when null or when the parts
    // do not make a real date.
    wxDateTime GetDateTime(const wxDateTime& def = wxDefaultDateTime) const override;
    bool SetDateTime(const wxDateTime& value) override;
    // Empty text: null. Day-first order when the pattern (empty: chosen from
    // the text) begins with "%2D/%2M/", else SQL order.
    bool SetString(const wxString& text, const wxString& pattern = wxString()) override;
    wxString UnLoad() const override;
    bool Load(const wxString& text) override { return SetSQLString(text); }
    bool CopyTo(sqlData* target) const override;
    int Compare(const sqlData& other) const override;
    // 'M' the later of the two (the first when equal), 'm' the earlier (the
    // second when equal); anything else, or a null operand, gives null.
    void Calc(char op, const sqlData& first, const sqlData& second) override;

    // Current local date and time, with milliseconds.
    virtual bool SetNow();
    virtual int GetYear() const { return m_parts.year; }
    virtual int GetMonth() const { return m_parts.month; }
    virtual int GetDay() const { return m_parts.day; }
    virtual int GetHour() const { return 0; }
    virtual int GetMinute() const { return 0; }
    virtual int GetSecond() const { return 0; }
    virtual int GetMillisecond() const { return 0; }
    // Brings every part into its range and clears the null flag. A day the
    // month does not have (31 February) makes the value null instead, and the
    // answer is false.
    virtual bool Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int64_t millisecond = 0) = 0;

    // SQL order: year, month, day, hour, minute, second, millisecond.
    bool SetSQLString(const wxString& text);
    // Days since 1900-01-01 (day 0); a date before 1900 counts only its place
    // within its year.
    int GetDayNumber() const;
    // The date n days after 1900-01-01, time 0 (n of 0 or less: 1900-01-01).
    void SetDayNumber(int n);
    void AddDays(int n);
    // 1 for Monday to 7 for Sunday.
    int GetDayOfWeek() const;
    // "lu" 1 ... "di" 7 from the first two characters; -1 otherwise.
    static int DayOfWeekFromText(const wxString& text);

    static int YearLength(int year);
    static int MonthLength(int year, int month);
    static int DayNumber(int year, int month, int day);
    // Renders the parts with a pattern of the date format language.
    static wxString FormatParts(const wxString& pattern, const sqlDateParts& parts);

protected:
    sqlGenericDate(const sqlGenericDate&) = default;
    // Display form (empty pattern), canonical text and SQL literal pattern.
    virtual const char* DisplayPattern() const = 0;
    virtual const char* CanonicalPattern() const = 0;
    virtual const char* SQLPattern() const = 0;
    // Stores parts already read; `withTime` false keeps only the date.
    bool StoreParts(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                    int64_t millisecond, bool withTime);
    // Set from parts read out of a text, kept within what Set takes.
    bool SetParts(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                  int64_t millisecond);
    // Takes the parts of another date through this class's Set.
    bool SetFrom(const sqlGenericDate& other);

    sqlDateParts m_parts;
};

class sqlDate : public sqlGenericDate
{
public:
    sqlDate() = default;
    sqlDate(int year, int month, int day) { Set(year, month, day); }
    explicit sqlDate(const wxDateTime& value) { SetDateTime(value); }
    sqlDate(const sqlDate& other) = default;
    sqlDate& operator=(const sqlDate&) = delete;

    int GetSize() const override { return 6; }
    sqlType GetType() const override { return sqlTypeDate; }
    int GetWidth() const override { return 8; }
    sqlData* Clone() const override { return new sqlDate(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlDate)
    bool Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int64_t millisecond = 0) override;

    // Today formatted with the pattern (empty: "%2D/%2M/%4Y").
    static wxString FormatToday(const wxString& pattern = wxString());

protected:
    const char* DisplayPattern() const override { return "%2D/%2M/%4Y"; }
    const char* CanonicalPattern() const override { return "%4Y/%2M/%2D"; }
    const char* SQLPattern() const override { return "%4Y/%2M/%2D"; }
};

class sqlDatetime : public sqlGenericDate
{
public:
    sqlDatetime() = default;
    sqlDatetime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    {
        Set(year, month, day, hour, minute, second, millisecond);
    }
    sqlDatetime(const sqlDatetime& other) = default;
    sqlDatetime& operator=(const sqlDatetime&) = delete;

    int GetSize() const override { return 16; }
    sqlType GetType() const override { return sqlTypeDatetime; }
    int GetWidth() const override { return 16; }
    sqlData* Clone() const override { return new sqlDatetime(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlDatetime)
    int GetHour() const override { return m_parts.hour; }
    int GetMinute() const override { return m_parts.minute; }
    int GetSecond() const override { return m_parts.second; }
    int GetMillisecond() const override { return static_cast<int>(m_parts.millisecond); }
    bool Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int64_t millisecond = 0) override;

    // Moves the time by n seconds (either way), across days; milliseconds
    // become 0.
    void AddSeconds(int64_t n);
    // Milliseconds since midnight.
    int64_t GetTimeOfDay() const;

protected:
    const char* DisplayPattern() const override { return "%2D/%2M/%4Y %2h:%2m:%2s.%-f"; }
    const char* CanonicalPattern() const override { return "%4Y/%2M/%2D %2h:%2m:%2s.%3f"; }
    const char* SQLPattern() const override { return "%4Y/%2M/%2D %2h:%2m:%2s.%3f"; }
};

// A date-time shown and written to the minute. It reports type 12 like
// sqlDatetime; 11 is only the column type under which it is created, which
// whoever writes a column's type down (the key-value text form) writes for
// it, found through sqlField::GetSmallDatetime.
class sqlSmallDatetime : public sqlDatetime
{
public:
    sqlSmallDatetime() = default;
    sqlSmallDatetime(int year, int month, int day, int hour, int minute, int second, int millisecond)
        : sqlDatetime(year, month, day, hour, minute, second, millisecond)
    {
    }
    sqlSmallDatetime(const sqlDatetime& other) : sqlDatetime(other) {}
    sqlSmallDatetime(const sqlSmallDatetime& other) = default;

    sqlData* Clone() const override { return new sqlSmallDatetime(*this); }
    SQL_DATA_PLAIN_PLACEMENT(sqlSmallDatetime)

protected:
    const char* DisplayPattern() const override { return "%2D/%2M/%4Y %2h:%2m"; }
    const char* CanonicalPattern() const override { return "%4Y/%2M/%2D %2h:%2m"; }
};
