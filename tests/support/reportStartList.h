// The start list the report tests and benchmarks print: the common header
// under "edition", a first header, a footer with the page count, a break on
// Categ with its title band, and the body doubling as the column labels.
// Row heights are constants (tenths of a millimetre), so the positions do
// not depend on any font.
#pragma once

#include <wx/string.h>

#include "sqlTable.h"

namespace reportStartList
{
inline const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

inline const char kTemplate[] = R"X(<edition>
  <header><row h="80c"/><col p="1"/><text cell="a1">Course de test</text></header>
  <report id="start">
    <margin top="100" bottom="100" left="100" right="100"/>
    <rupture key="Categ"><before><row h="60c"/><col p="1"/><font weight="bold"/><text cell="a1">('Catégorie ' .. $(Categ))</text></before></rupture>
    <first_header><row h="100c"/><col p="1"/><font size="14"/><text cell="a1">Liste de départ</text></first_header>
    <footer><row h="50c"/><col p="1"/><text cell="a1">('Page ' .. editor:GetPageCurrent() .. ' / ' .. editor:GetPageCountLabel())</text></footer>
    <body><row h="40c"/><col w="2cm"/><col p="1"/>
      <text cell="a1" label="Dossard">$(Dossard)</text><text cell="b1" label="Nom">$(Nom)</text></body>
  </report>
</edition>)X";

// `rows` competitors numbered from 1, Categ changing every `perCategory`
// rows ("C00", "C01"...), names "NOM0001 Prénom"...
inline void Fill(sqlTable& table, int rows, int perCategory)
{
    table.AddColumnLong("Dossard");
    table.AddColumnChar("Nom", 40);
    table.AddColumnChar("Categ", 8);
    for (int i = 0; i < rows; ++i)
    {
        const int row = table.AddRow();
        table.SetCellInt(0, row, i + 1);
        table.SetCell(1, row, wxString::Format("NOM%04d ", i + 1) + wxString::FromUTF8("Prénom"));
        table.SetCell(2, row, wxString::Format("C%02d", i / perCategory));
    }
}
} // namespace reportStartList
