// Schemas read into databases in memory, and the handle that pairs a
// database in memory with its engine.
#include "advTools.h"
#include "sqlBase.h"
#include "sqlEngine.h"

sqlBase* sqlEngine::GetNewBase(const wxString& label, const wxString& filter)
{
    auto* base = new sqlBase();
    GetBase(base, label, filter);
    return base;
}

// The old definition is dropped before the filtered read, so a table that GetBase does not bring
// back is simply absent from the base afterwards.
sqlTable* sqlEngine::ReloadTableSchema(sqlBase* base, const wxString& name)
{
    if (!advTools::Assert(base != nullptr))
        return nullptr;
    base->RemoveTable(name);
    GetBase(base, wxString(), name);
    return base->GetTable(name);
}

void sqlBaseEngine::Release()
{
    // The flags decide what is deleted, but both pointers are cleared either way; a second call
    // then merely deletes null.
    if (m_ownerFlags & kOwnsBase)
        delete m_base;
    if (m_ownerFlags & kOwnsEngine)
        delete m_engine;
    m_base = nullptr;
    m_engine = nullptr;
}

// An owned engine is destroyed here, not handed back to the caller; a borrowed one is just
// forgotten.
bool sqlBaseEngine::DetachEngine()
{
    if (!m_engine)
        return false;
    if (m_ownerFlags & kOwnsEngine)
        delete m_engine;
    m_engine = nullptr;
    m_ownerFlags &= ~kOwnsEngine;
    return true;
}

void sqlBaseEngine::SetOwnedBase(sqlBase* base)
{
    // Passing the base already held must not delete it, since it stays in use.
    if ((m_ownerFlags & kOwnsBase) && m_base != base)
        delete m_base;
    m_base = base;
    m_ownerFlags |= kOwnsBase;
}

bool sqlBaseEngine::DeleteBase()
{
    if (!m_base)
        return false;
    delete m_base;
    m_base = nullptr;
    return true;
}

bool sqlBaseEngine::DeleteEngine()
{
    if (!m_engine)
        return false;
    delete m_engine;
    m_engine = nullptr;
    return true;
}
