// Times in milliseconds and ranks. A time of zero or below is a ranking
// status; a null time always holds -1.
#pragma once

#include "sqlData.h"

class sqlChrono : public sqlLong
{
public:
    sqlChrono() { m_value = -1; }
    // Goes through SetLong so that -1 gives a null time.
    explicit sqlChrono(int32_t ms) { SetLong(ms); }
    // The flag is copied last because SetLong derives it from the number, and would overwrite a
    // flag set earlier.
    sqlChrono(const sqlChrono& other) : sqlLong() { SetLong(other.GetLong(-1)); m_null = other.IsNull(); }

    void SetNull(bool flag = true) override;
    wxString GetSQL() const override;
    sqlType GetType() const override { return sqlTypeChrono; }
    // The stored number; -1 when null, whatever the default.
    int32_t GetLong(int32_t def = -1) const override;
    int GetWidth() const override { return 7; }
    bool SetLong(int32_t value) override;
    sqlData* Clone() const override { return new sqlChrono(*this); }
    SQL_DATA_PLACEMENT(sqlChrono)
};

// Differs from sqlChrono in the type it reports. Clone is overridden too, since the inherited one
// would return a plain sqlChrono and lose that type.
class sqlChronoInv : public sqlChrono
{
public:
    sqlChronoInv() = default;
    explicit sqlChronoInv(int32_t ms) : sqlChrono(ms) {}
    sqlChronoInv(const sqlChronoInv& other) = default;

    sqlType GetType() const override { return sqlTypeChronoInv; }
    sqlData* Clone() const override { return new sqlChronoInv(*this); }
    SQL_DATA_PLACEMENT(sqlChronoInv)
};

// A rank starts at -1. Unlike sqlChrono, it keeps the SetLong and GetLong of sqlLong, so the rule
// that -1 means null is not applied by this class when a number is stored.
class sqlRanking : public sqlLong
{
public:
    sqlRanking() : sqlLong(-1) {}
    explicit sqlRanking(int32_t rank) : sqlLong(rank) {}
    sqlRanking(const sqlRanking& other) : sqlLong(other.GetLong(0)) {}

    void SetNull(bool flag = true) override;
    sqlType GetType() const override { return sqlTypeRanking; }
    sqlData* Clone() const override { return new sqlRanking(*this); }
    SQL_DATA_PLACEMENT(sqlRanking)
};
