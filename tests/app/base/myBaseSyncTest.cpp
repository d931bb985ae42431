// Licence holders stored from the federation's file without an older file
// overwriting a newer synchronisation, and the season grids written for the
// next season, on SQLite and on the test MariaDB.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
class SyncTest : public CompetitionTest
{
protected:
    std::vector<std::string> Rows(const wxString& sql) const
    {
        std::vector<std::string> out;
        for (const wxString& row : StoredRows(*db->engine, sql))
            out.push_back(row.utf8_string());
        return out;
    }

    // The incoming licence holder in the record of the base's Coureur.
    sqlTable* Incoming(const char* code, const char* name, const wxDateTime& synchronised,
                       const wxDateTime& valid = wxDefaultDateTime)
    {
        sqlTable* coureur = base->GetTable("Coureur");
        sqlRecord* record = coureur->GetRecord();
        record->SetNull(-1, true);
        record->SetByName("Code_coureur", wxString::FromUTF8(code));
        record->SetByName("Nom", wxString::FromUTF8(name));
        if (synchronised.IsValid())
            record->SetDateTimeByName("Date_synchronisation", synchronised);
        if (valid.IsValid())
            record->SetDateTimeByName("Date_validite", valid);
        return coureur;
    }

    static wxDateTime Day(int day, wxDateTime::Month month, int year) { return wxDateTime(day, month, year, 9, 30); }
};

const char* const kHolders = "Select Code_coureur, Nom, Naissance, Date_validite, Info From Coureur "
                             "Order By Code_coureur";
} // namespace

TEST_P(SyncTest, AnOlderFileNeverOverwritesANewerSynchronisation)
{
    ASSERT_TRUE(db->Run({"Insert Into Coureur (Code_coureur, Nom, Naissance, Date_validite, Date_synchronisation, "
                         "Info) Values ('A', 'Stored', '2008-05-01', '2024-03-10', '2024-03-10 08:00:00', 'OLD'), "
                         "('B', 'Undated', '2009-01-01', null, null, 'OLD')"}));
    myBase& b = *base;
    // Older by a day: nothing changes, Info included.
    b.SynchronisationCoureur(Incoming("A", "Older", Day(9, wxDateTime::Mar, 2024)), "NEW");
    // Without a date against a dated row: nothing either.
    b.SynchronisationCoureur(Incoming("A", "Undated", wxDefaultDateTime), "NEW");
    EXPECT_EQ(Rows(kHolders),
              (std::vector<std::string>{"A/Stored/2008/05/01/2024/03/10/OLD", "B/Undated/2009/01/01//OLD"}));

    // A stored row without date takes any file, as the file has it: the
    // birth date and information it leaves empty become empty, the validity
    // is the file's date.
    b.SynchronisationCoureur(Incoming("B", "Dated", Day(1, wxDateTime::Jan, 2020)), wxString());
    // The same day is not older.
    b.SynchronisationCoureur(
        Incoming("A", "Same'day\\", Day(10, wxDateTime::Mar, 2024), Day(30, wxDateTime::Jun, 2024)), "NEW");
    // A new holder is inserted with the same defaults.
    b.SynchronisationCoureur(Incoming("C'1", "New", Day(2, wxDateTime::Feb, 2024)), "INFO");
    EXPECT_EQ(Rows(kHolders), (std::vector<std::string>{"A/Same'day\\//2024/06/30/NEW", "B/Dated//2020/01/01/",
                                                        "C'1/New//2024/02/02/INFO"}))
        << SinkLines(sink);
}

TEST_P(SyncTest, TheSeasonGridsAreWrittenForTheNextSeason)
{
    ASSERT_TRUE(db->Run(
        {"Delete From Categorie Where Code_entite = 'QRX'",
         "Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, Libelle, An_min, An_max) "
         "Values ('ALP', 'QRX', '2021', 'G', 'U12', 'Poussins', 2008, 2009), "
         "('ALP', 'QRX', '2021', 'G', 'ALL', 'Tous', null, 2007), "
         "('ALP', 'QRX', '2020', 'G', 'OLD', 'Ancien', 2000, 2001)",
         wxString::FromUTF8("Insert Into Categorie (Code_activite, Code_entite, Code_saison, Code_grille, Code, "
                            "Libelle, An_min, An_max) Values ('ALP', 'QRX', '2021', 'G', 'SNOW', 'Œuf ☃', 1, 2)")}));
    myBase& b = *base;
    myBase::SetDataFolder(folder.path);
    b.ExportGrillesSaison();
    myBase::SetDataFolder(Resources());
    const wxString path = folder.path + "/maj/2022/Categorie_QRX.txt";
    wxFFile file(path, "rb");
    ASSERT_TRUE(file.IsOpened()) << path;
    wxString bytes;
    ASSERT_TRUE(file.ReadAll(&bytes, wxCSConv(wxFONTENCODING_CP1252)));
    const wxArrayString lines = wxSplit(bytes, '\n');
    ASSERT_GE(lines.size(), 5u) << bytes;
    EXPECT_TRUE(lines[0].StartsWith("Code_activite|Code_entite|Code_saison|Code_grille|Code|")) << lines[0];
    std::set<std::string> sorted;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        EXPECT_TRUE(lines[i].empty() || lines[i].EndsWith("\r")) << i;
        const wxArrayString fields = wxSplit(lines[i].BeforeLast('\r'), '|');
        if (fields.size() > 7)
            sorted.insert((fields[2] + "/" + fields[4] + "/" + fields[5] + "/" + fields[6] + "/" + fields[7] + ";")
                              .utf8_string());
    }
    std::string rows;
    for (const std::string& row : sorted)
        rows += row;
    // Each category a year later in season 2022; a character the set cannot
    // hold as "?" with one warning, no row dropped.
    EXPECT_EQ(rows, "2022/ALL/Tous/1/2008;2022/SNOW/\xC5\x92uf ?/2/3;2022/U12/Poussins/2009/2010;");
    // (SQLite holds Windows-1252 texts: the character was lost when stored.)
    if (GetParam() == "mariadb")
    {
        EXPECT_FALSE(sink.lines.empty());
    }
    // The base's own table is left alone, and so is the database.
    EXPECT_EQ(b.GetTable("Categorie")->GetNbRows(), 0);
    EXPECT_EQ(Rows("Select An_min From Categorie Where Code = 'U12' And Code_entite = 'QRX'"),
              std::vector<std::string>{"2008"});
    EXPECT_TRUE(wxFileExists(folder.path + "/maj/2022/Place_Valeur_QRX.txt"));
}

RT_ON_EVERY_ENGINE(SyncTest);
