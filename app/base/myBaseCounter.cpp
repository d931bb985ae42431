// The database-wide counter, the club site's circuit members table and the
// points-list code in the form a licence's Info holds.
#include <cstdlib>

#include "advTools.h"
#include "myBase.h"
#include "sqlEngine.h"
#include "sqlField.h"
#include "sqlTable.h"

int myBase::GetNewCompteur()
{
    if (!m_engine)
        return -1;
    // The identity comes from this connection's own insert: two workstations
    // inserting at once each read their own row's number.
    if (!m_engine->Query("Insert Into Compteur (Info) Values (1)"))
        return -1;
    const int32_t id = m_engine->LastInsertId();
    if (id <= 0)
    {
        m_engine->ErrorLine("Compteur : identifiant non lu !");
        return -1;
    }
    // One row stays, the last: the next identity stays above it even on an
    // engine that reuses the identities of deleted rows.
    m_engine->Query(wxString::Format("Delete From Compteur Where Id < %d", static_cast<int>(id)));
    return static_cast<int>(id);
}

sqlTable* myBase::GetTableBrisalpWebClub()
{
    if (sqlTable* table = GetTable("BrisalpWebClubQRX"))
        return table;
    const sqlTable* brisalp = GetTable("Brisalp");
    auto* table = brisalp ? new sqlTable(*brisalp, false, true, true, true) : new sqlTable();
    table->SetName("BrisalpWebClubQRX");
    int column = table->AddColumnLong("Code_Eleve");
    table->SetColumnLabel(column, wxString::FromUTF8("N°Eleve"));
    table->SetColumnWidth(column, 10);
    table->SetColumnAlignment(column, wxALIGN_RIGHT);
    column = table->AddColumnChar("Key_Open", 80);
    table->SetColumnWidth(column, 20);
    column = table->AddColumnChar("Code_coureur", 15);
    table->SetColumnLabel(column, "Code");
    table->SetColumnWidth(column, 15);
    column = table->AddColumnLong("An");
    table->SetColumnWidth(column, 4);
    // The circuit points the exchange answers ("Pts"); the circuit list
    // itself has no points column.
    if (table->GetIndexColumn("Point") < 0)
    {
        column = table->AddColumnDouble("Point");
        table->SetColumnWidth(column, 8);
    }
    AddTable(table);
    return table;
}

bool myBase::ReorderCodeListe(wxString& code)
{
    code.Trim(true);
    if (code.length() < 2)
    {
        code.clear();
        return false;
    }
    const long number = std::atol(code.utf8_str());
    const size_t moved = number < 1000 ? 1 : 2;
    code = code.Mid(moved) + code.Left(moved);
    return true;
}
