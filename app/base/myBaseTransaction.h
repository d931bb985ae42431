// The transaction of one operation of the competition database: opened when
// the caller holds none, committed at the end, rolled back on failure or
// when the operation leaves early. Only the database object's own units,
// the competitor window's bib rules (myConcurrentRules) and list page
// (myConcurrentList), the setup dialogs' save (myBaseSetupSave), the header
// pages (myHeaderRules) and the ski-school pupils' transfer
// (myCoursQRXTransfer) include it.
//
// Inside the caller's transaction nothing is opened or ended (the caller
// decides); on the web database, whose Begin opens nothing, a rollback
// undoes nothing. CanUndo tells the operation whether it must remove what
// it wrote itself.
#pragma once

#include "sqlEngine.h"

class myBaseTransaction
{
public:
    explicit myBaseTransaction(sqlEngine& engine) : m_engine(engine)
    {
        m_owned = engine.GetTransactionDepth(true) == 0;
        m_open = !m_owned || engine.Begin();
        m_real = m_owned && m_open && engine.GetTransactionDepth(true) > 0;
    }
    myBaseTransaction(const myBaseTransaction&) = delete;
    myBaseTransaction& operator=(const myBaseTransaction&) = delete;
    ~myBaseTransaction()
    {
        if (Pending())
            m_engine.Rollback();
    }

    // False when the transaction could not be opened (reported).
    bool IsOpen() const { return m_open; }
    // Whether Rollback undoes what was written since the start.
    bool CanUndo() const { return m_real; }
    // The outcome of the operation: its own transaction committed, else
    // rolled back; false when the commit failed (rolled back then).
    bool End(bool ok)
    {
        if (!Pending())
            return ok;
        m_ended = true;
        if (ok && m_engine.Commit(false))
            return true;
        m_engine.Rollback();
        return false;
    }

private:
    bool Pending() const { return m_owned && m_open && !m_ended && m_real; }

    sqlEngine& m_engine;
    bool m_owned = false;
    bool m_open = false;
    bool m_real = false;
    bool m_ended = false;
};
