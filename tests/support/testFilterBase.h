// The competition base of the filter dialogs' tests: a new SQLite file with
// event 1 (two races of one run: U12 of both sexes, U14 of girls) and six
// competitors, loaded as a report loads it, its ranking table added to the
// base as "body".
//
//   code sex year bib  club          points categ time
//   A    F   2014 10   L'Envol\2     0.5    U12   50 s
//   B    M   2014 20   Ski<LF>Club   45.5   U12   51 s
//   C    F   2012 21   L'Envol       -      U14   52 s
//   D    M   2013 -    Autre         12     U14   53 s
//   E    F   2008 9    (empty)       100    U16   54 s
//   F    F   2013 15   X             3      U14   49 s
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/string.h>

#include "myBase.h"
#include "sqlSQLite.h"
#include "sqlTable.h"

class testFilterBase
{
public:
    // False when the file cannot be made or a statement fails.
    bool Open(const wxString& folder)
    {
        const wxString path = folder + "/filter.db";
        // The schema comes from the data folder (the tests run in resources/).
        myBase::SetDataFolder(wxGetCwd());
        if (!myBase::CreateDatabaseFile(path))
            return false;
        engine = std::make_unique<sqlSQLite>("Base SQLite-" + path, false);
        if (!engine->Connect(wxString(), path, wxString(), wxString(), 0, wxString()))
            return false;
        for (const char* sql : kStatements)
            if (!engine->Query(wxString::FromUTF8(sql)))
                return false;
        base = std::make_unique<myBase>(engine.get());
        base->LoadEvenementData(1, 0, 1);
        sqlTable* body = base->CreateTableRanking(1, wxString(), wxString(), true);
        if (!body)
            return false;
        body->SetName("body");
        base->AddTable(body);
        return true;
    }

    ~testFilterBase()
    {
        base.reset();
        engine.reset();
        myBase::SetDataFolder(wxString());
    }

    sqlTable* Body() const { return base->GetTable("body"); }
    sqlTable* Races() const { return base->GetTable("Epreuve"); }

    // The codes of the table's rows, sorted, joined by " ".
    static std::string Codes(const sqlTable& table, const wxString& column = "Code_coureur")
    {
        std::vector<std::string> codes;
        for (int row = 0; row < table.GetNbRows(); ++row)
            codes.push_back(table.GetCellByName(column, row).utf8_string());
        std::sort(codes.begin(), codes.end());
        std::string out;
        for (const std::string& code : codes)
            out += (out.empty() ? "" : " ") + code;
        return out;
    }
    // "code:rank" of every row, sorted.
    static std::string Ranks(const sqlTable& table)
    {
        std::vector<std::string> cells;
        for (int row = 0; row < table.GetNbRows(); ++row)
            cells.push_back(
                (table.GetCellByName("Code_coureur", row) + ":" + table.GetCellByName("Clt", row)).utf8_string());
        std::sort(cells.begin(), cells.end());
        std::string out;
        for (const std::string& cell : cells)
            out += (out.empty() ? "" : " ") + cell;
        return out;
    }

    std::unique_ptr<sqlSQLite> engine;
    std::unique_ptr<myBase> base;

private:
    static constexpr const char* kStatements[] = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison) Values (1, 'ALP', 'FFS', '2025')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
        "Code_discipline, Code_grille_categorie, Code_categorie, Sexe, Distance, Nombre_de_manche) Values "
        "(1, 1, 'ALP', 'FFS', '2025', 'SL', 'G', 'U12', 'T', '', 1), "
        "(1, 2, 'ALP', 'FFS', '2025', 'SL', 'G', 'U14', 'F', '', 1)",
        "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Type, Sexe, An_min, "
        "An_max, Ordre) Values "
        "('ALP', 'FFS', '2025', 'G', 'U12', 'C', 'T', 2014, 2015, 1), "
        "('ALP', 'FFS', '2025', 'G', 'U14', 'C', 'T', 2012, 2013, 2)",
        "Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom, Prenom, Sexe, An, Club, Point, Categ) "
        "Values "
        "(1, 'A', 10, 'A', 'a', 'F', 2014, 'L''Envol\\2', 0.5, 'U12'), "
        "(1, 'B', 20, 'B', 'b', 'M', 2014, 'Ski' || char(10) || 'Club', 45.5, 'U12'), "
        "(1, 'C', 21, 'C', 'c', 'F', 2012, 'L''Envol', Null, 'U14'), "
        "(1, 'D', Null, 'D', 'd', 'M', 2013, 'Autre', 12, 'U14'), "
        "(1, 'E', 9, 'E', 'e', 'F', 2008, '', 100, 'U16'), "
        "(1, 'F', 15, 'F', 'f', 'F', 2013, 'X', 3, 'U14')",
        "Insert Into Resultat_Manche (Code_evenement, Code_manche, Code_coureur, Tps_chrono) Values "
        "(1, 1, 'A', 50000), (1, 1, 'B', 51000), (1, 1, 'C', 52000), (1, 1, 'D', 53000), (1, 1, 'E', 54000), "
        "(1, 1, 'F', 49000)",
    };
};
