/*
 * Keeps the number and the null flag of times and ranks in step: making either null stores -1, and
 * storing -1 in a time makes it null.
 */
#include "sqlChrono.h"

#include "advString.h"

void sqlChrono::SetNull(bool flag)
{
    m_null = flag;
    if (flag)
        m_value = -1;
}

wxString sqlChrono::GetSQL() const
{
    return advString::FromLong(m_null ? -1 : m_value);
}

int32_t sqlChrono::GetLong(int32_t) const
{
    return m_null ? -1 : m_value;
}

bool sqlChrono::SetLong(int32_t value)
{
    m_value = value;
    m_null = value == -1;
    return true;
}

void sqlRanking::SetNull(bool flag)
{
    m_null = flag;
    if (flag)
        m_value = -1;
}
