// The script interpreter's row conditions installed for the holder's life;
// the factory installed before comes back after.
#pragma once

#include "luaRowCondition.h"
#include "sqlRowCondition.h"

class testRowConditions
{
public:
    testRowConditions() : m_previous(sqlRowCondition::GetFactory()) { luaRowCondition::Install(); }
    ~testRowConditions() { sqlRowCondition::SetFactory(m_previous); }
    testRowConditions(const testRowConditions&) = delete;
    testRowConditions& operator=(const testRowConditions&) = delete;

private:
    sqlRowCondition::Factory m_previous;
};
