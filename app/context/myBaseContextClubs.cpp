// The clubs a national web profile may see, and the normal form of the
// ski-school circuit member numbers.
#include <wx/tokenzr.h>

#include "advString.h"
#include "advTools.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
wxString Literal(const wxString& text) { return "'" + sqlField::EscapeQuote(text) + "'"; }

// The access text's items: split at commas and trimmed; an empty item
// between two commas counts, an empty last one does not.
wxArrayString AccessItems(const wxString& access)
{
    wxArrayString items = wxSplit(access, ',', '\0');
    for (wxString& item : items)
        advString::TrimBoth(item);
    if (!items.empty() && items.Last().empty())
        items.RemoveAt(items.size() - 1);
    return items;
}
} // namespace

sqlTable* myBaseContext::GetClubsKVB()
{
    if (!m_clubs)
    {
        sqlTable* club = m_localBase ? m_localBase->GetTable("Club") : nullptr;
        m_clubs = club ? std::make_unique<sqlTable>(*club, false, true, true, true) : std::make_unique<sqlTable>("Club");
        m_clubsLogin = "\x01"; // never a login: the first call fills the list
    }
    sqlEngine* web = GetWebKVB(true);
    // The list is read again only when the login changes: it is asked for
    // at every drawing of the cells that depend on it.
    const wxString login = web ? web->GetProfile() + "\n" + web->GetGroup() + "\n" + web->GetAccess() : wxString();
    if (login == m_clubsLogin)
        return m_clubs.get();
    m_clubsLogin = login;
    m_clubs->RemoveAllRows();
    if (!web || web->GetGroup() == "KVB" || web->GetGroup() == "CR" || !m_local)
        return m_clubs.get();
    const wxArrayString items = AccessItems(web->GetAccess());
    if (items.empty())
        return m_clubs.get();
    wxString list;
    for (const wxString& item : items)
        list += (list.empty() ? "" : ",") + Literal(item);
    m_local->SelectIntoTable(m_clubs.get(), "Select * From Club Where Matric In (" + list + ")", true, -1);
    return m_clubs.get();
}

bool myBaseContext::RenumberAdherent(wxString& number)
{
    if (!number.StartsWith("L"))
        return false;
    // The leading digits after the letter; 0 when there are none.
    uint64_t value = 0;
    for (size_t i = 1; i < number.length() && wxIsdigit(number[i]); ++i)
        value = value < UINT64_MAX / 10 - 9 ? value * 10 + static_cast<uint64_t>(number[i].GetValue() - '0') : value;
    const wxString renumbered = wxString::Format("L%09llu", static_cast<unsigned long long>(value));
    if (renumbered == number)
        return false;
    // Only a membership number of the network's form reaches the lessons
    // database, as bound values.
    if (m_lessons && renumbered.length() == 10)
    {
        sqlRecord values;
        values.AddField(new sqlField(new sqlChar(sqlTypeText, renumbered), "new"));
        values.AddField(new sqlField(new sqlChar(sqlTypeText, number), "old"));
        m_lessons->QueryBound("Update Adherent Set Numero_Adherent = ? Where Numero_Adherent = ?", values);
        m_lessons->QueryBound("Update Bris_Alp Set Numero_Open = ? Where Numero_Open = ?", values);
    }
    number = renumbered;
    return true;
}
