/*
 * Copies in-memory content between values. CopyTo hands the content itself to a target of the same
 * class; any other target loads the holder's UnLoad text, which is empty, so the content does not
 * reach it. The setters leave the target's null flag alone.
 */
#include "sqlAny.h"

#include "advAny.h"

bool sqlAny::Load(const wxString& text)
{
    m_any = advString(text);
    return true;
}

bool sqlAny::SetAny(const wxAny& content)
{
    // GetAny gives out a reference to m_any, so the content passed in may be the member itself.
    if (&content != &m_any)
        m_any = content;
    return true;
}

bool sqlAny::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    if (target == this)
        return true;
    if (auto* any = dynamic_cast<sqlAny*>(target))
        return any->SetAny(m_any);
    return target->Load(UnLoad());
}

bool sqlObject::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    if (auto* object = dynamic_cast<sqlObject*>(target))
        return object->SetObject(m_object);
    return target->Load(UnLoad());
}

void sqlNode::SetNull(bool flag)
{
    // Clearing the flag does not bring a forgotten node back; SetNode has to supply it again.
    m_null = flag;
    if (flag)
        m_node = nullptr;
}

bool sqlNode::CopyTo(sqlData* target) const
{
    if (!target)
        return false;
    if (auto* node = dynamic_cast<sqlNode*>(target))
        return node->SetNode(m_node);
    return target->Load(UnLoad());
}
