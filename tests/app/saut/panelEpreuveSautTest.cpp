// The ski-jumping settings page under Xvfb, in a dialog that saves it as
// the header dialog does: the new race's defaults, the hill's values, the
// meter value by K point with its bounds, overlaps and gaps, the factor,
// and the writes limited to the current race and the page's columns.
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "advComboTable.h"
#include "advContext.h"
#include "advDialog.h"
#include "myBase.h"
#include "panelEpreuveSaut.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"

namespace sautSettingsTest
{
// A dialog whose save is the page's, as the header dialog's is.
class SautSettingsDialog : public advDialog
{
public:
    SautSettingsDialog(const myBase& base, int race) : advDialog(advContext().SetLabel("Paramètres"))
    {
        // The dialog is passed as the page's parent, so by the wxWidgets ownership rule the page
        // is destroyed with the dialog, and the raw pointer must not be used after that.
        page = new panelEpreuveSaut(advContext().SetParent(this), base, race);
    }
    bool Save() override
    {
        // Counted before the page is asked, so a save that the page refuses is counted too.
        ++saves;
        return page->Save();
    }
    panelEpreuveSaut* page = nullptr;
    int saves = 0;
};

// Two races of one event serve the cases: race 1 has a run count and a nordic row, race 2 has a
// null run count and no nordic row, so whatever its page displays at first is a default.
class SautSettingsTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        // The three lookup tables are emptied first, so the ranges and hills matched later are
        // exactly these rows. In PointMetre, 60-79 and 70-99 overlap on purpose, and nothing
        // covers 170 to 184.
        for (const char* sql : {
                 "Delete From PointMetre",
                 "Delete From PointMinute",
                 "Delete From Tremplin",
                 "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values "
                 "(1, 'SAUT', 'FIS', '2025', 'Grand Prix')",
                 "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_categorie, "
                 "Nombre_de_manche) Values (1, 1, 'SAUT', 'SEN', 1), (1, 2, 'SAUT', 'U16', Null)",
                 "Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste, Depart, Point_k, Nb_temps_inter) "
                 "Values (1, 1, 'T0', '-', 60, 3)",
                 "Insert Into Tremplin (Code, Nom, Certificat_KVB, P, K, HS) Values ('T1', 'Le Grand', 'KVB-123', 80, "
                 "90, 100), ('T2', 'Le Petit', 'KVB-7', 30, 40, 45)",
                 "Insert Into PointMetre (Lg_mini, Lg_maxi, Valeur) Values (20, 59, 2.4), (60, 79, 2.2), "
                 "(70, 99, 2.0), (100, 169, 1.8), (185, 999, 1.2)",
                 "Insert Into PointMinute (Ordre, Point) Values (1, 15), (2, 12)",
             })
            ASSERT_TRUE(db->Run({sql}));
        // The header dialog's base holds the event and its races.
        base->LoadEvenement(1);
        base->LoadEpreuve(1, 0);
    }
    void TearDown() override
    {
        // The unique_ptr must give up the dialog before the base class destroys the remaining
        // top-level windows. In the other order the dialog would be deleted twice.
        dialog.reset();
        CompetitionWindowTest::TearDown();
    }
    // The returned page belongs to the dialog held by the fixture and is valid until the next Open
    // or TearDown.
    panelEpreuveSaut* Open(int race)
    {
        dialog = std::make_unique<SautSettingsDialog>(*base, race);
        // wxWidgets transfers the data when a dialog is initialised for showing. This one is never
        // shown, so the transfer is called by hand.
        dialog->page->TransferDataToWindow();
        return dialog->page;
    }
    wxString Text(const char* name)
    {
        // The name is tried as a combo first and as a plain text field otherwise. It must exist in
        // the page's layout as one of the two, since the second lookup is used without a null
        // test.
        if (auto* combo = dialog->page->GetTemplateObject<advComboTable>(name))
            return combo->GetValue();
        return dialog->page->GetTemplateObject<wxTextCtrl>(name)->GetValue();
    }
    void Type(const char* name, const char* text) { dialog->page->GetTemplateObject<wxTextCtrl>(name)->SetValue(text); }
    wxString Row(const char* table, const char* columns, int race)
    {
        // The columns go into the statement as they are, so an SQL expression works as well as a
        // column name. The "-" is the default answer, which looks the same as a stored Depart of
        // "-".
        return db->engine->SelectString(
            wxString::Format("Select %s From %s Where Code_evenement = 1 And Code_epreuve = %d", columns, table, race),
            "-");
    }

    std::unique_ptr<SautSettingsDialog> dialog;
};

TEST_F(SautSettingsTest, ANewRaceOpensWithTwoRunsAndCompensation)
{
    panelEpreuveSaut* page = Open(2);
    // Race 2 is opened although the event also has race 1, so a page that fell back on the first
    // race would fail here.
    EXPECT_EQ(page->GetCodeEpreuve(), 2);
    EXPECT_EQ(page->GetTemplateObject<wxSpinCtrl>("nombre_de_manche")->GetValue(), 2);
    EXPECT_TRUE(page->GetTemplateObject<wxCheckBox>("check_compensation")->GetValue());
    EXPECT_EQ(Text("combo_tremplin"), "");
    EXPECT_FALSE(page->ShowNomTremplin());
    // The race opened is the one saved; race 1 keeps its values.
    wxCommandEvent ok(wxEVT_MENU, wxID_OK);
    // The command goes through the toolbar's event handler, as a click would. The dialog's counter
    // then proves that the tool calls the dialog's save and not only the page's.
    page->GetTemplateObject<wxWindow>("tb")->GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(dialog->saves, 1);
    // Nothing was edited, so the stored values are the defaults on display: two runs, and "C" for
    // the ticked compensation box.
    EXPECT_EQ(Row("Epreuve", "Nombre_de_manche", 2), "2");
    EXPECT_EQ(Row("Epreuve_Nordique", "Depart", 2), "C");
    EXPECT_EQ(Row("Epreuve", "Nombre_de_manche", 1), "1");
    // Depart is joined with Piste because "-" alone could also be the default answer of Row; "-T0"
    // can only come from the stored row.
    EXPECT_EQ(Row("Epreuve_Nordique", "Depart || Piste", 1), "-T0");
}

TEST_F(SautSettingsTest, AHillBringsItsValuesTheMeterValueAndTheFactor)
{
    panelEpreuveSaut* page = Open(1);
    EXPECT_FALSE(page->GetTemplateObject<wxCheckBox>("check_compensation")->GetValue());
    // Setting the hill is the only action taken here; the fields checked below must follow from it
    // without a further call.
    page->GetTemplateObject<advComboTable>("combo_tremplin")->SetValue("T1");
    EXPECT_EQ(Text("homologation"), "KVB-123");
    EXPECT_EQ(Text("point_k"), "90.0");
    EXPECT_EQ(Text("point_p"), "80.0");
    // The jury point takes the hill's HS, 100, while point_p takes its P, 80.
    EXPECT_EQ(Text("point_jury"), "100.0");
    EXPECT_EQ(page->GetTemplateObject<wxStaticText>("nom_tremplin")->GetLabel(), "Le Grand");
    double meter = 0;
    EXPECT_TRUE(Text("combo_point_metre").ToCDouble(&meter));
    // K 90 lies in 70-99 alone, which gives 2.0.
    EXPECT_DOUBLE_EQ(meter, 2.0);
    // The number fits 0.03 x jury point x meter value: 0.03 x 100 x 2.0 = 6.00. The factor is
    // filled in although this race has its compensation box unticked.
    EXPECT_EQ(Text("facteur_compensation"), "6.00");
    EXPECT_TRUE(prompt.entries.empty());

    // Bounds belong to their range, overlaps go to the lower Lg_mini, gaps
    // and texts that are no number match nothing.
    struct Case
    {
        const char* k;
        double meter; // 0: no range, the value kept
    };
    // 70 and 79 lie in both 60-79 and 70-99, and the range starting at 60 wins with 2.2. 59,0 is
    // the upper bound of 20-59, whereas 59,5 falls between 59 and 60, and 175 between 169 and 185.
    // The comma is accepted as decimal mark.
    for (const Case& c : {Case{"99", 2.0}, Case{"70", 2.2}, Case{"79", 2.2}, Case{"100", 1.8}, Case{"59,0", 2.4},
                          Case{"59,5", 0}, Case{"175", 0}, Case{"abc", 0}})
    {
        prompt.entries.clear();
        Type("point_k", c.k);
        // Read after typing and before the call, so the later comparison isolates what
        // SelectPointMetre itself does to the field.
        const wxString before = Text("combo_point_metre");
        EXPECT_EQ(page->SelectPointMetre(), c.meter != 0) << c.k;
        if (c.meter == 0)
        {
            ASSERT_EQ(prompt.entries.size(), 1u) << c.k;
            EXPECT_EQ(prompt.entries[0].text, "Valeur du Point K Incorrecte !");
            EXPECT_EQ(prompt.entries[0].caption, "Information Saut");
            EXPECT_EQ(Text("combo_point_metre"), before) << c.k;
        }
        else
        {
            EXPECT_TRUE(Text("combo_point_metre").ToCDouble(&meter)) << c.k;
            EXPECT_DOUBLE_EQ(meter, c.meter) << c.k;
        }
    }
    // An empty K point empties the meter value and the factor, and says so.
    prompt.entries.clear();
    // The three misses above left the 2.4 found for 59,0 in place, so the empty value expected
    // next shows that it was really cleared. An empty text is thus handled differently from "abc",
    // which keeps the old value.
    Type("point_k", "");
    EXPECT_FALSE(page->SelectPointMetre());
    EXPECT_EQ(Text("combo_point_metre"), "");
    EXPECT_EQ(Text("facteur_compensation"), "");
    EXPECT_EQ(prompt.entries.size(), 1u);
}

TEST_F(SautSettingsTest, SavingWritesTheCurrentRacesColumnsOnly)
{
    // Race 2 gets a nordic row with its own Nb_temps_inter, so a save that replaced the row
    // instead of updating its columns would lose the 4 checked below.
    ASSERT_TRUE(db->engine->Query("Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste, Nb_temps_inter) "
                                  "Values (1, 2, 'T0', 4)"));
    panelEpreuveSaut* page = Open(2);
    page->GetTemplateObject<advComboTable>("combo_tremplin")->SetValue("T2");
    page->GetTemplateObject<advComboTable>("combo_point_minute")->SetValue("12");
    page->GetTemplateObject<wxCheckBox>("check_compensation")->SetValue(false);
    page->GetTemplateObject<wxSpinCtrl>("nombre_de_manche")->SetValue(3);
    EXPECT_TRUE(page->Save());
    EXPECT_EQ(Row("Epreuve_Nordique", "Piste || '/' || Homologation || '/' || Depart", 2), "T2/KVB-7/-");
    // The casts avoid comparing formatted doubles, and the meter value is multiplied by ten to
    // keep its decimal. Hill T2 has K 40 and HS 45; K 40 lies in 20-59, so the meter value 2.4
    // reads as 24.
    EXPECT_EQ(Row("Epreuve_Nordique",
                  "Cast(Point_k As Integer) || '/' || Cast(Point_jury As Integer) || '/' || "
                  "Cast(Point_suppl As Integer) || '/' || Cast(Point_metre * 10 As Integer)",
                  2),
              "40/45/12/24");
    EXPECT_EQ(Row("Epreuve", "Nombre_de_manche", 2), "3");
    // Columns the page does not edit, and race 1, are as they were.
    EXPECT_EQ(Row("Epreuve_Nordique", "Nb_temps_inter", 2), "4");
    EXPECT_EQ(Row("Epreuve", "Code_categorie", 2), "U16");
    EXPECT_EQ(Row("Epreuve_Nordique", "Piste || Depart || Cast(Point_k As Integer)", 1), "T0-60");
    EXPECT_EQ(Row("Epreuve", "Nombre_de_manche", 1), "1");
}
} // namespace sautSettingsTest
