// Values that carry in-memory content through tables and records: any value
// of the window library's wxAny, a pointer to an object, a pointer to an XML
// node. They have no display text, canonical text or SQL literal of their own
// and never leave memory.
#pragma once

#include <wx/any.h>

#include "sqlData.h"

class wxObject;
class wxXmlNode;

// Common behaviour of the three holders. Each starts null, also when made
// with a content and when cloned; only SetNull changes the flag.
class sqlHolder : public sqlData
{
public:
    int GetSize() const override { return -1; }
    void* GetBuffer() override { return nullptr; }
    wxString Format(const wxString& = wxString(), const wxString& nullText = wxString()) const override
    {
        return nullText;
    }
    wxString GetSQL() const override { return "null"; }
    int GetWidth() const override { return -1; }
    wxString UnLoad() const override { return Format(wxString(), wxString()); }

protected:
    sqlHolder() = default;
    sqlHolder(const sqlHolder&) : sqlData() {}
};

// Holds a copy of a wxAny; owns it.
class sqlAny : public sqlHolder
{
public:
    sqlAny() = default;
    explicit sqlAny(const wxAny& content) : m_any(content) {}
    sqlAny(const sqlAny& other) : sqlHolder(other), m_any(other.m_any) {}
    sqlAny& operator=(const sqlAny&) = delete;

    sqlType GetType() const override { return sqlTypeAny; }
    // The content becomes the text, held as an advString.
    bool Load(const wxString& text) override;
    sqlData* Clone() const override { return new sqlAny(*this); }
    SQL_DATA_PLACEMENT(sqlAny)
    bool CopyTo(sqlData* target) const override;

    bool SetAny(const wxAny& content);
    const wxAny& GetAny() const { return m_any; }
    wxAny& GetAny() { return m_any; }

private:
    wxAny m_any;
};

// Points to an object it does not own.
class sqlObject : public sqlHolder
{
public:
    sqlObject() = default;
    explicit sqlObject(wxObject* object) : m_object(object) {}
    sqlObject(const sqlObject& other) : sqlHolder(other), m_object(other.m_object) {}
    sqlObject& operator=(const sqlObject&) = delete;

    sqlType GetType() const override { return sqlTypeObject; }
    // Not supported: the base's error box, false.
    bool Load(const wxString& text) override { return sqlData::SetString(text, wxString()); }
    sqlData* Clone() const override { return new sqlObject(*this); }
    SQL_DATA_PLACEMENT(sqlObject)
    bool CopyTo(sqlData* target) const override;

    bool SetObject(wxObject* object)
    {
        m_object = object;
        return true;
    }
    wxObject* GetObject() const { return m_object; }

private:
    wxObject* m_object = nullptr;
};

// Points to an XML node that belongs to its document.
class sqlNode : public sqlHolder
{
public:
    sqlNode() = default;
    explicit sqlNode(wxXmlNode* node) : m_node(node) {}
    sqlNode(const sqlNode& other) : sqlHolder(other), m_node(other.m_node) {}
    sqlNode& operator=(const sqlNode&) = delete;

    // Setting the flag also forgets the node.
    void SetNull(bool flag = true) override;
    sqlType GetType() const override { return sqlTypeNode; }
    bool Load(const wxString& text) override { return sqlData::SetString(text, wxString()); }
    sqlData* Clone() const override { return new sqlNode(*this); }
    SQL_DATA_PLACEMENT(sqlNode)
    bool CopyTo(sqlData* target) const override;

    bool SetNode(wxXmlNode* node)
    {
        m_node = node;
        return true;
    }
    wxXmlNode* GetNode() const { return m_node; }

private:
    wxXmlNode* m_node = nullptr;
};
