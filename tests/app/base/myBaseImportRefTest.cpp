// Reference rows brought with an event, on SQLite and on the test MariaDB:
// only the missing rows are inserted, with their defaults; the categories of
// an official grid never; the points per place only after a new grid.
#include <memory>

#include <gtest/gtest.h>

#include "myBase.h"
#include "myBaseTestSupport.h"
#include "sqlRecord.h"

namespace
{
using Texts = std::vector<wxString>;

// Rows are put in the base's own tables by Incoming, handed to an Import method of myBase, then
// read back from the database by Rows. The rows already stored are inserted with plain SQL first,
// so each test can tell a kept row from a new one.
class ImportRefTest : public CompetitionTest
{
protected:
    // One text per row, its columns joined by "/"; a column without a value shows as nothing, so
    // "DH//DHX" is a row without Libelle.
    std::vector<wxString> Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }

    // The base's table of that name holding the given rows (texts by
    // column name; "null" leaves a cell null).
    sqlTable* Incoming(const char* name, std::initializer_list<std::vector<std::pair<const char*, const char*>>> rows)
    {
        // The table belongs to the base and is not a copy: a second call with the same name
        // replaces the rows of the first, and the caller must not delete the pointer.
        sqlTable* table = base->GetTable(name);
        table->RemoveAllRows();
        for (const auto& cells : rows)
        {
            sqlRecord record(*table->GetRecord(), true);
            // Cells start null so that a column the test does not name reaches the import as
            // missing. The defaults checked below, such as Sexe "T", depend on it.
            record.SetNull(-1, true);
            const int row = table->AddRow(&record);
            for (const auto& [column, text] : cells)
                if (wxString(text) != "null")
                    table->SetCellByName(column, row, text);
        }
        return table;
    }
    // The four columns that identify a discipline, a grouping, a level or a grid here. The queries
    // below filter on the season 2027 where only these rows are wanted.
    static std::vector<std::pair<const char*, const char*>> Key(const char* code)
    {
        return {{"Code_activite", "ALP"}, {"Code_entite", "KVB"}, {"Code_saison", "2027"}, {"Code", code}};
    }
    // The key is taken by value, so the added columns go to this row alone.
    static std::vector<std::pair<const char*, const char*>> With(
        std::vector<std::pair<const char*, const char*>> key,
        std::initializer_list<std::pair<const char*, const char*>> more)
    {
        key.insert(key.end(), more);
        return key;
    }
};
} // namespace

TEST_P(ImportRefTest, DisciplinesGroupingsAndLevelsOnlyWhenMissing)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
                         "('ALP', 'KVB', '2027', 'GS', 'Stocke')",
                         "Insert Into Niveau (Code_activite, Code_entite, Code_saison, Code, Libelle, Sexe) Values "
                         "('ALP', 'KVB', '2027', 'N1', 'Stocke', 'M')"}));
    // GS is stored already and keeps "Stocke" despite the incoming "Autre". SL brings no
    // Code_international and gets its own code there, while DH keeps the "DHX" it brings.
    EXPECT_TRUE(b.ImportDiscipline(
        Incoming("Discipline", {With(Key("GS"), {{"Libelle", "Autre"}}), With(Key("SL"), {{"Libelle", "Slalom"}}),
                                With(Key("DH"), {{"Code_international", "DHX"}})})))
        << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code, Libelle, Code_international From Discipline Where Code_saison = '2027' "
                   "Order By Code"),
              (Texts{"DH//DHX", "GS/Stocke/", "SL/Slalom/SL"}));

    EXPECT_TRUE(b.ImportRegroupement(Incoming("Regroupement", {With(Key("RG"), {{"Libelle", "Groupe"}})})));
    EXPECT_EQ(Rows("Select Code, Libelle From Regroupement Where Code_saison = '2027'"), Texts{"RG/Groupe"});

    // N1 is stored and stays as it is, even its empty Niveau and Officiel. N2 gets the defaults T,
    // -1 and N; N3 keeps its F and 3 and gets only the N.
    EXPECT_TRUE(b.ImportNiveau(
        Incoming("Niveau", {With(Key("N1"), {{"Libelle", "Autre"}}), With(Key("N2"), {{"Code_calendrier", "CAL'2"}}),
                            With(Key("N3"), {{"Sexe", "F"}, {"Niveau", "3"}})})))
        << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code, Libelle, Sexe, Niveau, Officiel From Niveau Where Code_saison = '2027' "
                   "Order By Code"),
              (Texts{"N1/Stocke/M//", "N2//T/-1/N", "N3//F/3/N"}));
    // The calendar type named by N2 is created along with the level, its code serving as label.
    // The quote in the code checks that it is escaped on the way.
    EXPECT_EQ(Rows("Select Code, Libelle From Type_Calendrier Where Code = 'CAL''2'"), Texts{"CAL'2/CAL'2"});
}

TEST_P(ImportRefTest, CategoriesOfAnOfficialGridAreNeverInserted)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Grille_Categorie (Code_activite, Code_entite, Code_saison, Code, Officiel) "
                         "Values ('ALP', 'KVB', '2027', 'OFF', 'O'), ('ALP', 'KVB', '2027', 'LOC', 'N')"}));
    // A grid that is new is stored with Officiel "N" even when it comes in as "O", as NEW does;
    // the stored OFF keeps its "O".
    EXPECT_TRUE(b.ImportGrilleCategorie(
        Incoming("Grille_Categorie", {With(Key("OFF"), {{"Libelle", "x"}}), With(Key("NEW"), {{"Officiel", "O"}})})));
    EXPECT_EQ(Rows("Select Code, Officiel From Grille_Categorie Order By Code"), (Texts{"LOC/N", "NEW/N", "OFF/O"}));

    const auto category = [](const char* grid, const char* code) {
        return std::vector<std::pair<const char*, const char*>>{{"Code_activite", "ALP"},
                                                                {"Code_entite", "KVB"},
                                                                {"Code_saison", "2027"},
                                                                {"Code_grille", grid},
                                                                {"Code", code}};
    };
    // Only U10 is left out, its grid OFF being stored as official. U14 goes in because NEW was
    // stored as "N", and U16 goes in although no grid GONE is stored. Leaving a row out is no
    // failure: the result is still true.
    EXPECT_TRUE(b.ImportCategorie(Incoming("Categorie", {category("OFF", "U10"), category("LOC", "U12"),
                                                         category("NEW", "U14"), category("GONE", "U16")})))
        << SinkLines(sink);
    EXPECT_EQ(Rows("Select Code_grille, Code From Categorie Order By Code"), (Texts{"LOC/U12", "NEW/U14", "GONE/U16"}));
}

TEST_P(ImportRefTest, PointsPerPlaceAreWrittenAfterANewGridOnly)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Grille_Point_Place (Code_activite, Code_entite, Code_saison, Code) Values "
                         "('ALP', 'KVB', '2027', 'PTS')",
                         "Insert Into Place_Valeur (Code_activite, Code_entite, Code_saison, Code_grille, Place, "
                         "Valeur) Values ('ALP', 'KVB', '2027', 'PTS', 1, 100)"}));
    // Both rows belong to the grid PTS, whichever grid is being restored. Place 1 is already
    // stored with 100 and comes in with 120; place 2 is new.
    const auto places = [this]() {
        return Incoming("Place_Valeur", {{{"Code_activite", "ALP"},
                                          {"Code_entite", "KVB"},
                                          {"Code_saison", "2027"},
                                          {"Code_grille", "PTS"},
                                          {"Place", "1"},
                                          {"Valeur", "120"}},
                                         {{"Code_activite", "ALP"},
                                          {"Code_entite", "KVB"},
                                          {"Code_saison", "2027"},
                                          {"Code_grille", "PTS"},
                                          {"Place", "2"},
                                          {"Valeur", "80"}}});
    };
    // As a backup is read: the values only when a grid was new.
    const auto restore = [&](const char* grid) {
        // The result tells here whether a grid was inserted, so false for a known grid is no error
        // and is not checked as one.
        if (b.ImportGrillePointPlace(Incoming("Grille_Point_Place", {Key(grid)})))
        {
            EXPECT_TRUE(b.ImportPlaceValeur(places())) << SinkLines(sink);
        }
    };
    // PTS is known, so the values are not imported: place 1 keeps 100 and place 2 is not added.
    restore("PTS");
    EXPECT_EQ(Rows("Select Place, Valeur From Place_Valeur Order By Place"), Texts{"1/100.000000"});
    // PTS2 is new, and that is enough for the values of PTS to be written too. Unlike the other
    // imports here, this one replaces a stored row: place 1 goes from 100 to 120.
    restore("PTS2");
    EXPECT_EQ(Rows("Select Place, Valeur From Place_Valeur Order By Place"), (Texts{"1/120.000000", "2/80.000000"}));
    EXPECT_EQ(Rows("Select Code From Grille_Point_Place Order By Code"), (Texts{"PTS", "PTS2"}));
}

TEST_P(ImportRefTest, MissingSlopeIsMarkedAsEnteredByHand)
{
    myBase& b = *base;
    ASSERT_TRUE(db->Run({"Insert Into Pistes (Matricule, Code_activite, Nom_piste) Values (4, 'ALP', 'Stockee')"}));
    // A slope is known by Matricule and Code_activite together: 4/ALP is stored and keeps its name
    // and empty remark, while 4/FOND counts as missing and is inserted like 7/ALP.
    EXPECT_TRUE(b.ImportPistes(Incoming("Pistes", {{{"Matricule", "4"}, {"Code_activite", "ALP"}, {"Nom_piste", "x"}},
                                                   {{"Matricule", "4"}, {"Code_activite", "FOND"}},
                                                   {{"Matricule", "7"}, {"Code_activite", "ALP"}}})))
        << SinkLines(sink);
    EXPECT_EQ(Rows("Select Matricule, Code_activite, Nom_piste, Code_gestionnaire, Remarque From Pistes "
                   "Order By Matricule, Code_activite"),
              (Texts{"4/ALP/Stockee//", "4/FOND//KVBSKI/INSERTION MANUELLE - KVBSKI",
                     "7/ALP//KVBSKI/INSERTION MANUELLE - KVBSKI"}));
}

// An insert that fails is no success.
TEST_P(ImportRefTest, FailedInsertIsReported)
{
    myBase& b = *base;
    // Without its table the grouping cannot be stored; the import must then return false and leave
    // at least one line in the sink.
    ASSERT_TRUE(db->Run({"Drop Table Regroupement"}));
    EXPECT_FALSE(b.ImportRegroupement(Incoming("Regroupement", {Key("RG")})));
    EXPECT_FALSE(sink.lines.empty());
}

// A TEST_P body runs only for the parameters it is instantiated with, so the tests above need this
// line to run at all.
RT_ON_EVERY_ENGINE(ImportRefTest);
