// What the race penalty dialogs propose: the level's values for national
// and telemark races (with the one-run giant slalom's floor), the points
// list's for the others (with their defaults), the table of circuit adders,
// the shown values and the title.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "luaTable.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myPenaltyProposal.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
const std::initializer_list<wxString> kPointsLists = {
    "Insert Into Liste_Discipline (Code_liste, Type_classement, Sexe, Adder1, Adder2, Adder3, Adder4, Maxpoints, "
    "Zvalue) Values (52, 'IASL', 'M', 12.5, 25, 30.9, Null, Null, Null)",
    "Insert Into Liste_Discipline (Code_liste, Type_classement, Sexe, Adder1, Maxpoints, Zvalue) "
    "Values (52, 'IADH', 'W', 8, 330.7, -4.9)",
};

class PenaltyProposalTest : public SQLiteCompetitionTest
{
protected:
    std::initializer_list<wxString> FirstStatements() const override { return kPointsLists; }
    // The records of an event and race as the caller loads them.
    void Race(const wxString& activity, const wxString& entity, const wxString& discipline, const wxString& sex,
              int runs)
    {
        Set("Evenement", {{"Code", "123"}, {"Code_activite", activity}, {"Code_entite", entity}, {"Code_liste", "52"}});
        Set("Epreuve", {{"Code_discipline", discipline},
                        {"Sexe", sex},
                        {"Code_niveau", "NJR"},
                        {"Code_categorie", "U16"},
                        {"Nombre_de_manche", wxString::Format("%d", runs)},
                        {"Penalite_calculee", "1.738"},
                        {"Penalite_appliquee", ""}});
        Set("Discipline", {{"Facteur_f", "1010"}});
        Set("Niveau", {{"Code", "NJR"},
                       {"Niveau", "3"},
                       {"Additif_de_circuit", "7.5"},
                       {"Pen_min", "15"},
                       {"Pen_max", "15"},
                       {"Note_forfaitaire", "140"},
                       {"Course_min_gs1", "20"}});
    }
    // Sets the record's columns; an empty text makes the column null.
    void Set(const char* table, std::initializer_list<std::pair<const char*, wxString>> values)
    {
        sqlRecord* record = base->GetRecord(table);
        ASSERT_NE(record, nullptr) << table;
        for (const auto& [column, value] : values)
        {
            ASSERT_GE(record->GetIndex(column), 0) << table << "." << column;
            if (value.empty())
                record->SetNullByName(column);
            else
                record->SetByName(column, value);
        }
    }
    static std::string Params(const myPenaltyProposal::Fields& f)
    {
        return (f.additif_circuit + " " + f.penalite_minimale + " " + f.penalite_maximale + " " + f.valeur_correction +
                " " + f.note_forfaitaire)
            .ToStdString();
    }
    static std::string Rows(const sqlTable& table)
    {
        std::string out;
        for (int row = 0; row < table.GetNbRows(); ++row)
        {
            for (int c = 0; c < table.GetNbColumns(); ++c)
                out += table.GetCell(c, row).ToStdString(wxConvUTF8) + (c + 1 < table.GetNbColumns() ? "," : "");
            out += ";";
        }
        return out;
    }
};
} // namespace

TEST_F(PenaltyProposalTest, NationalAndTelemarkRacesTakeTheLevel)
{
    struct Case
    {
        const char* activity;
        const char* entity;
        const char* discipline;
        int runs;
        const char* penMax;
        const char* expected;
    } cases[] = {
        // A one-run giant slalom: both bounds at least the floor of 20.
        {"ALP", "KVB", "GS", 1, "15", "7.50 20.00 20.00 0 140.00"},
        {"ALP", "KVB", "GS1", 2, "15", "7.50 20.00 20.00 0 140.00"},
        {"ALP", "KVB", "GS1", 2, "40", "7.50 20.00 40.00 0 140.00"},
        // Two runs: the level as it is.
        {"ALP", "KVB", "GS", 2, "15", "7.50 15.00 15.00 0 140.00"},
        {"TM", "FIS", "SL", 2, "15", "7.50 15.00 15.00 0 140.00"},
    };
    for (const Case& c : cases)
    {
        Race(c.activity, c.entity, c.discipline, "M", c.runs);
        Set("Niveau", {{"Pen_max", c.penMax}});
        EXPECT_EQ(Params(myPenaltyProposal::Alpine(*base)), c.expected) << c.discipline << " " << c.runs;
    }
}

TEST_F(PenaltyProposalTest, OtherRacesTakeThePointsListWithItsDefaults)
{
    // No flat-rate note in the list: the slalom's 165; no correction value,
    // no bounds in the level: 0, 15 and 999; a level outside 1-4: adder 3.
    Race("ALP", "FIS", "SL", "M", 2);
    Set("Niveau", {{"Niveau", "7"}, {"Pen_min", ""}, {"Pen_max", ""}});
    EXPECT_EQ(Params(myPenaltyProposal::Alpine(*base)), "3 15 999 0 165");
    // Level 1: the list's first adder, whole numbers cut toward zero; level
    // 3 its third, level 4 none in the list: 3.
    Set("Niveau", {{"Niveau", "1"}, {"Pen_min", "21.9"}, {"Pen_max", "300"}});
    EXPECT_EQ(Params(myPenaltyProposal::Alpine(*base)), "12 21 300 0 165");
    Set("Niveau", {{"Niveau", "3"}});
    EXPECT_EQ(myPenaltyProposal::Alpine(*base).additif_circuit, "30");
    Set("Niveau", {{"Niveau", "4"}});
    EXPECT_EQ(myPenaltyProposal::Alpine(*base).additif_circuit, "3");
    // A women's downhill: the list's note 330.7 and correction -4.9 cut.
    Race("ALP", "FIS", "DH", "F", 1);
    EXPECT_EQ(Params(myPenaltyProposal::Alpine(*base)), "3 15 15 -4 330");
    // No row of the list at all: the discipline's default note.
    for (const auto& [discipline, note] : {std::pair{"GS", "220"}, {"SG", "270"}, {"KO", "270"}})
    {
        Race("ALP", "FIS", discipline, "M", 2);
        EXPECT_EQ(myPenaltyProposal::Alpine(*base).note_forfaitaire, note) << discipline;
    }
}

TEST_F(PenaltyProposalTest, ShownValuesTitleAndParameters)
{
    Race("ALP", "KVB", "GS", "M", 2);
    const myPenaltyProposal::Fields fields = myPenaltyProposal::Alpine(*base);
    EXPECT_EQ(fields.niveau, "NJR (3)");
    EXPECT_EQ(fields.penalite_calculee, "1.74");
    EXPECT_EQ(fields.penalite_appliquee, "");
    EXPECT_EQ(fields.valeur_f, "1010.00");
    EXPECT_EQ(myPenaltyProposal::Title(*base),
              wxString::FromUTF8("Paramètres Course n°123 : ALP-KVB-GS / Liste 52, Niveau NJR, Catégorie U16, Sexe M"));
    Set("Evenement", {{"Code", ""}, {"Code_entite", ""}});
    EXPECT_EQ(myPenaltyProposal::Title(*base),
              wxString::FromUTF8("Paramètres Course : ALP-GS / Liste 52, Niveau NJR, Catégorie U16, Sexe M"));

    const myPenaltyProposal::Fields nordic = myPenaltyProposal::Nordic(*base);
    EXPECT_EQ(nordic.penalite_minimale + "/" + nordic.penalite_maximale + "/" + nordic.note_forfaitaire,
              "15.00/15.00/140.00");
    luaTable params;
    myPenaltyProposal::FillParams(params, nordic, false);
    EXPECT_EQ(params.GetString("id"), "penalite");
    EXPECT_EQ(params.GetString("note_forfaitaire"), "140.00");
    EXPECT_TRUE(params.IsNil("additif_circuit"));
}

TEST_F(PenaltyProposalTest, CircuitAdderRows)
{
    Race("ALP", "FIS", "SL", "M", 2);
    myPenaltyProposal::Alpine(*base);
    std::unique_ptr<sqlTable> fis(myPenaltyProposal::AdderRows(*base));
    // The list's four adders (the fourth empty).
    EXPECT_EQ(Rows(*fis), "SL,M,FIS,1,12.50;SL,M,FIS,2,25.00;SL,M,FIS,3,30.90;SL,M,FIS,4,;");
    EXPECT_EQ(fis->GetColumn(4)->GetLabel(), "Additif");
    EXPECT_EQ(fis->GetColumn(0)->GetAlignment(), 0x900);

    Race("ALP", "KVB", "GS", "F", 2);
    std::unique_ptr<sqlTable> national(myPenaltyProposal::AdderRows(*base));
    EXPECT_EQ(Rows(*national), "GS,F,KVB,1,5;GS,F,KVB,3,20;GS,F,KVB,4,20;");

    Race("TM", "KVB", "GS", "F", 2);
    std::unique_ptr<sqlTable> telemark(myPenaltyProposal::AdderRows(*base));
    EXPECT_EQ(telemark->GetNbRows(), 0);
}
