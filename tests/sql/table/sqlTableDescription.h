// A table described cell by cell, and the SHA-256 of a text, so that tests
// can compare what a faster path builds with fingerprints recorded from the
// path it replaced.
#pragma once

#include <string>
#include <typeinfo>

#include "advCharset.h"
#include "advTools.h"
#include "sqlTable.h"

namespace sqlTableTesting
{
// Every cell with its class, null flag, text and literal, in row order with
// each row's id, state and mark, then (unless left out) the column record.
inline std::string DescribeTable(const sqlTable& t, bool withRecord = true)
{
    wxString out;
    auto value = [&](const sqlData* v) {
        if (!v)
            out << "none|";
        else
            out << typeid(*v).name() << ":" << v->IsNull() << ":" << v->UnLoad() << ":" << v->GetSQL() << "|";
    };
    for (int r = 0; r < t.GetNbRows(); ++r)
    {
        out << t.GetRowId(r) << "," << t.GetRowState(r) << "," << t.GetRowMark(r) << ":";
        for (int c = 0; c < t.GetNbColumns(); ++c)
            value(t.GetCellData(c, r));
        out << "\n";
    }
    const sqlRecord* record = t.GetRecord();
    for (int c = 0; withRecord && c < record->GetCount(); ++c)
        value(record->GetValue(c));
    return advCharset::ToUTF8(out);
}

// The SHA-256 of UTF-8 text, in hexadecimal.
inline std::string Fingerprint(const std::string& text)
{
    return advTools::GetSHA256(wxString::FromUTF8(text)).ToStdString();
}
} // namespace sqlTableTesting
