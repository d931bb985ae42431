// The header editor's race pages under Xvfb over a SQLite competition
// database: the cross-country page's race rows, start modes, slopes,
// timing-device completion, run count and first save; the race-ticket
// page's modes, range banner, checks and count; the homologation page's
// rows, ticks, accident report and report choice; the re-homologation
// dialog's banner, stamp, refusals and last try.
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "advAutoCompleteFrame.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advTemplate.h"
#include "advTemplateMatrix.h"
#include "advTextCtrl.h"
#include "dialogPenaParam.h"
#include "dialogReHomologation.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "panelEpreuveNordique.h"
#include "panelHomologation.h"
#include "panelTicketCourse.h"
#include "setupPages.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "testTextLines.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace setupRacePagesTest
{
// Drives the race pages and the re-homologation dialog without a user: a test writes its event and
// races to the database, builds a page on the loaded base, sets controls by name, calls the
// handlers directly, then reads back controls, recorded messages or stored rows. Event() comes
// first, because the pages are built from the event it loads. The static helpers reach controls
// through the page's template, and the matrix helpers give a control's column or the number of
// rows in the race box.
class RacePagesTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        host = new advDialog(advContext());
    }

    // Event 1 of the activity with races 1..races (codex and state of each
    // given by the caller afterwards).
    void Event(const char* activity, int races, const char* committee = "MB")
    {
        // Fails the test through ASSERT_TRUE, which leaves this helper but not the calling test.
        ASSERT_TRUE(db->Run({wxString::Format("Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, "
                                              "Station, Code_comite) Values (1, '%s', 'KVB', '2027', 'Val', '%s')",
                                              activity, committee)}));
        // The values follow the race number, so a mixed-up row shows: race 2 is U12 over 10km,
        // race 3 is U13 over 15km. Start time, Codex_obligatoire and Code_gestion are left null
        // for the tests to fill.
        for (int race = 1; race <= races; ++race)
            ASSERT_TRUE(db->Run({wxString::Format(
                "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, "
                "Code_categorie, Sexe, Distance, Nombre_de_manche) Values (1, %d, '%s', 'KVB', '2027', 'U%d', 'F', "
                "'%dkm', 1)",
                race, activity, 10 + race, 5 * race)}));
        // Several tests change races in the database after this load and expect a page built later
        // to show the change, so a page cannot rely on this load alone.
        base->LoadEvenement(1);
        base->LoadEpreuve(1, 1);
    }
    advContext Context() const { return advContext().SetParent(host); }

    static wxObject* Object(advPanel* page, const wxString& name)
    {
        // A missing layout and an unknown name both give null. A test that expects a control to be
        // absent therefore also checks one that must be there.
        advTemplateConsole* layout = page->GetTemplate(false);
        return layout ? layout->GetObjectByName(name) : nullptr;
    }
    static wxString Text(advPanel* page, const wxString& name)
    {
        return Object(page, name) ? setupPages::TextOf(page->GetTemplate(false), name) : wxString("<none>");
    }
    static void Type(advPanel* page, const wxString& name, const wxString& text)
    {
        setupPages::SetTextOf(page->GetTemplate(false), name, text);
    }
    // The matrix column of a race control of the page's static box.
    static int ColumnOf(advPanel* page, const wxString& name)
    {
        // Goes from the static box to its matrix and then to the cell holding the control. A
        // failed step gives -1, which cannot be taken for a real column.
        auto* box = dynamic_cast<advStaticBox*>(Object(page, "staticbox_epreuve"));
        advTemplateMatrix* matrix = box ? box->GetTemplateMatrix(false, page->GetTemplate(false)) : nullptr;
        advTemplateCell* cell = matrix ? matrix->FindCell(Object(page, name)) : nullptr;
        return cell ? cell->GetColStart() : -1;
    }
    static int MatrixRows(advPanel* page)
    {
        auto* box = dynamic_cast<advStaticBox*>(Object(page, "staticbox_epreuve"));
        advTemplateMatrix* matrix = box ? box->GetTemplateMatrix(false, page->GetTemplate(false)) : nullptr;
        // Counts one row more than there are races: three races give 4.
        return matrix ? static_cast<int>(matrix->GetRowCount()) : -1;
    }

    // The last preview frame opened.
    static vpeFrame* PreviewFrame()
    {
        vpeFrame* frame = nullptr;
        // There is no break, so the last match wins; wx appends new top-level windows to this
        // list, which makes the last one the newest. Null when no preview is open.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<vpeFrame*>(window))
                frame = found;
        return frame;
    }

    // Parent of the pages built with Context(). wx destroys child windows with their parent, so a
    // page that a test does not destroy itself stays alive as long as this dialog.
    advDialog* host = nullptr;
};

TEST_F(RacePagesTest, NordicRowsFollowTheRacesAndTheActivity)
{
    Event("FOND", 3);
    auto* page = new panelEpreuveNordique(Context(), base.get());
    EXPECT_EQ(MatrixRows(page), 4);
    EXPECT_EQ(Text(page, "Code_categorie_2"), "U12");
    EXPECT_EQ(Text(page, "Distance_3"), "15km");
    // Without shooting fields the start time is in column 8; in biathlon the two shooting columns
    // take 8 and 9 and push it to 10.
    EXPECT_EQ(ColumnOf(page, "Heure_depart_1"), 8);
    EXPECT_EQ(Object(page, "Tir_1"), nullptr);
}

TEST_F(RacePagesTest, BiathlonRowsHaveTheShootingFields)
{
    Event("BIATH", 2);
    auto* page = new panelEpreuveNordique(Context(), base.get());
    EXPECT_EQ(MatrixRows(page), 3);
    // Checked on race 2, so the shooting fields are shown to exist beyond the first row as well.
    EXPECT_EQ(ColumnOf(page, "Tir_2"), 8);
    EXPECT_EQ(ColumnOf(page, "Penalite_tir_2"), 9);
    EXPECT_EQ(ColumnOf(page, "Heure_depart_2"), 10);
}

TEST_F(RacePagesTest, NordicStartModeSlopesDevicesAndSave)
{
    Event("FOND", 2);
    const struct
    {
        // Holds an SQL literal with its own quotes, so that the last case can insert a real null.
        // An unknown code such as 'X' and a null both select the individual start.
        const char* depart;
        const char* selected;
    } modes[] = {{"'L'", "radio_depart_en_ligne"},
                 {"'A'", "radio_depart_alpin"},
                 {"'X'", "radio_depart_individuel"},
                 {"null", "radio_depart_individuel"}};
    for (const auto& c : modes)
    {
        // The row is replaced before the page is built, because the page takes the start mode from
        // the database when it opens.
        ASSERT_TRUE(db->Run({"Delete From Epreuve_Nordique",
                             wxString::Format("Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Depart) "
                                              "Values (1, 1, %s)",
                                              c.depart)}));
        auto* page = new panelEpreuveNordique(Context(), base.get());
        auto* radio = dynamic_cast<wxRadioButton*>(Object(page, c.selected));
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(radio->GetValue()) << c.depart;
        page->Destroy();
    }

    // Removing the cross-country row lets the place fall back to the event's station and leaves
    // the row for Save to create. Race 2 starts at 3600000 ms, one o'clock, so that setting
    // midnight later is a real change.
    ASSERT_TRUE(
        db->Run({"Delete From Epreuve_Nordique", "Update Epreuve Set Heure_depart = 3600000 Where Code_epreuve = 2",
                 "Insert Into Pistes (Matricule, Code_activite, Nom_piste, Nom_station, Homologation_kvb) "
                 "Values (1, 'NOR', 'Boucle', 'Val', 'K-1'), (2, 'NOR', 'Haut', 'Autre', 'K-2'), "
                 "(-1, 'NOR', 'Libre', null, null), (3, 'ALP', 'Noire', 'Val', null)"}));
    auto* page = new panelEpreuveNordique(Context(), base.get());
    // The place defaults to the event's station.
    EXPECT_EQ(Text(page, "lieu"), "Val");
    Type(page, "lieu", "");
    ASSERT_TRUE(page->RefreshPistes());
    // The three 'NOR' slopes; the alpine one is left out even with no place to filter by.
    EXPECT_EQ(page->GetBase()->GetTable("Pistes")->GetNbRows(), 3);
    Type(page, "lieu", "Au");
    ASSERT_TRUE(page->RefreshPistes());
    // "Au" keeps 'Haut', whose station is 'Autre', and also 'Libre', whose station is null: a
    // slope without a station passes the place filter. 'Boucle' at 'Val' is dropped.
    EXPECT_EQ(page->GetBase()->GetTable("Pistes")->GetNbRows(), 2);
    Type(page, "lieu", "Val");
    ASSERT_TRUE(page->RefreshPistes());
    auto* combo = dynamic_cast<advComboTable*>(Object(page, "combo_piste"));
    ASSERT_NE(combo, nullptr);
    combo->SetValue("Boucle");
    wxFocusEvent left(wxEVT_KILL_FOCUS);
    // Called by hand, since setting the combo's value in code does not move the focus. Leaving the
    // combo copies the chosen slope's number, K-1 for 'Boucle'.
    page->OnPisteKillFocus(left);
    EXPECT_EQ(Text(page, "homologation"), "K-1");

    // Devices whose code holds the typed text; an empty text hides the list.
    auto* device = dynamic_cast<advSearchCtrlButton*>(Object(page, "search_chrono"));
    ASSERT_NE(device, nullptr);
    // The shipped list: HT-101, HT-114, HT-220, HT-231, HT-305.
    const struct
    {
        // The text may stand anywhere in the code and case counts. "1" finds HT-101, HT-114 and
        // HT-231, "22" finds HT-220 alone, and "ht" finds nothing.
        const char* typed;
        int rows;
    } typed[] = {{"22", 1}, {"HT-1", 2}, {"1", 3}, {"ht", 0}};
    for (const auto& c : typed)
    {
        ASSERT_TRUE(page->GetAutoCompleteFrame()->Open(device->GetSearchCtrl(), c.typed));
        EXPECT_EQ(page->GetBase()->GetTable("autocomplete_Chrono")->GetNbRows(), c.rows) << c.typed;
    }
    // An event without a string stands for a cleared search field.
    wxCommandEvent cleared(advEVT_AUTOCOMPLETE);
    page->OnAutoComplete(cleared);
    EXPECT_FALSE(page->GetAutoCompleteFrame()->IsShown());

    // Individual start, two runs for every race, a start at midnight.
    dynamic_cast<wxRadioButton*>(Object(page, "radio_depart_individuel"))->SetValue(true);
    // The page has one run count for the whole event; Save must write it to both races, which the
    // count of 2 below checks.
    dynamic_cast<wxSpinCtrl*>(Object(page, "spin_nb_phase"))->SetValue(2);
    dynamic_cast<wxTimePickerCtrl*>(Object(page, "Heure_depart_2"))->SetTime(0, 0, 0);
    dynamic_cast<wxTimePickerCtrl*>(Object(page, "Heure_depart_1"))->SetTime(10, 30, 15);
    Type(page, "Montee_tot_1", "140");
    // No Epreuve_Nordique row is left at this point, so Save has to insert one rather than update
    // it.
    ASSERT_TRUE(page->Save());
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve Where Nombre_de_manche = 2"), 2);
    EXPECT_EQ(db->engine->SelectString("Select Depart From Epreuve_Nordique Where Code_evenement = 1 And "
                                       "Code_epreuve = 1"),
              "I");
    EXPECT_EQ(db->engine->SelectString("Select Lieu From Epreuve_Nordique"), "Val");
    EXPECT_EQ(db->engine->SelectString("Select Piste From Epreuve_Nordique"), "Boucle");
    // Start times are stored in milliseconds since midnight: 10:30:15 is 37815 seconds, hence
    // 37815000.
    EXPECT_EQ(db->engine->SelectInt("Select Heure_depart From Epreuve Where Code_epreuve = 1"), 37815000);
    // Read as text, so that a stored zero can be told from an empty result.
    EXPECT_EQ(db->engine->SelectString("Select Heure_depart From Epreuve Where Code_epreuve = 2"), "0");
    EXPECT_EQ(db->engine->SelectInt("Select Montee_tot From Epreuve Where Code_epreuve = 1"), 140);

    // A race without start time keeps none when its picker is left alone.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Heure_depart = null Where Code_epreuve = 1"}));
    // Built after the start time was set to null, because the page must know from its loading that
    // race 1 had none: a time picker shows some time in any case.
    auto* untouched = new panelEpreuveNordique(Context(), base.get());
    ASSERT_TRUE(untouched->Save());
    // Null and a negative number both mean no start time; zero does not, as it is midnight.
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve Where Code_epreuve = 1 And (Heure_depart Is Null Or "
                                    "Heure_depart < 0)"),
              1);

    // Reopened, midnight shows as midnight.
    auto* again = new panelEpreuveNordique(Context(), base.get());
    // Starting from -1 keeps an unread time from passing as midnight: the sum would be -3661, not
    // 0.
    int hour = -1, minute = -1, second = -1;
    dynamic_cast<wxTimePickerCtrl*>(Object(again, "Heure_depart_2"))->GetTime(&hour, &minute, &second);
    EXPECT_EQ(hour * 3600 + minute * 60 + second, 0);

    // A failing run-count update fails the save.
    ASSERT_TRUE(db->Run({"Alter Table Epreuve Drop Column Nombre_de_manche"}));
    // This page was loaded while the column still existed, so it is Save alone that meets the
    // missing column.
    EXPECT_FALSE(again->Save());
}

TEST_F(RacePagesTest, TicketModesBannerChecksAndCount)
{
    Event("ALP", 1);
    // The event has no ticket row yet, so the page opens in the other mode with its number field
    // disabled.
    auto* other = new panelTicketCourse(Context(), base.get());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Object(other, "radio_autre"))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxWindow*>(Object(other, "num_depart"))->IsEnabled());
    EXPECT_EQ(Text(other, "banner"), "");
    // The other mode is written whatever the fields hold.
    Type(other, "num_depart", "12");
    // The number 12 breaks the nine-digit rule tested below, yet this mode stores it unchecked and
    // sets Liasse to 0.
    ASSERT_TRUE(other->Save());
    EXPECT_EQ(db->engine->SelectString("Select Liasse From Evenement_TicketCourse Where Code_evenement = 1"), "0");
    other->Destroy();

    // Set directly in the database, so the next page has to choose its mode from the stored value.
    ASSERT_TRUE(db->Run({"Update Evenement_TicketCourse Set Liasse = 1"}));
    auto* page = new panelTicketCourse(Context(), base.get());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Object(page, "radio_liasse"))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxWindow*>(Object(page, "nb"))->IsEnabled());
    Type(page, "num_depart", "610000000");
    Type(page, "nb", "50");
    page->RefreshBanner();
    // The last ticket is first + count - 1: 610000000 + 50 - 1 = 610000049. Without a count there
    // is no range, so the banner is empty.
    EXPECT_EQ(Text(page, "banner"), wxString::FromUTF8("Plage de 610000000 à 610000049"));
    Type(page, "nb", "");
    page->RefreshBanner();
    EXPECT_EQ(Text(page, "banner"), "");

    const struct
    {
        // Each number breaks one rule: 61000000 starts with 61 but has 8 digits, 620000000 has 9
        // digits but starts with 62. The count field is still empty here, and the number's message
        // is still the single one shown.
        const char* number;
        const char* message;
    } refused[] = {{"61000000", "Erreur : Longueur Numéro de Départ Incorrect ! (9 Chiffres) "},
                   {"620000000", "Erreur : Numéro de Départ doit commencer par 61 ! "}};
    for (const auto& c : refused)
    {
        prompt.entries.clear();
        Type(page, "num_depart", c.number);
        EXPECT_FALSE(page->Save());
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8(c.message));
        EXPECT_EQ(prompt.entries[0].caption, "Information Ticket Course");
    }
    // The 12 saved earlier in the other mode is still there, so a refused save leaves the stored
    // row as it was.
    EXPECT_EQ(db->engine->SelectString("Select Numero_Depart From Evenement_TicketCourse"), "12");

    Type(page, "num_depart", "610000000");
    Type(page, "nb", "50");
    ASSERT_TRUE(page->Save());
    // A new page shows the range at once from the stored values, without a call to RefreshBanner.
    auto* reopened = new panelTicketCourse(Context(), base.get());
    EXPECT_EQ(Text(reopened, "nb"), "50");
    EXPECT_EQ(Text(reopened, "banner"), wxString::FromUTF8("Plage de 610000000 à 610000049"));

    // Switching to the other mode empties the banner and disables the fields.
    dynamic_cast<wxRadioButton*>(Object(reopened, "radio_autre"))->SetValue(true);
    // wxRadioButton::SetValue sends no event, so the handler has to be called for the page to
    // notice the new mode.
    wxCommandEvent radio(wxEVT_RADIOBUTTON);
    reopened->OnRadio(radio);
    EXPECT_EQ(Text(reopened, "banner"), "");
    EXPECT_FALSE(dynamic_cast<wxWindow*>(Object(reopened, "nb"))->IsEnabled());
}

TEST_F(RacePagesTest, HomologationRowsTicksAndAccident)
{
    Event("ALP", 4);
    // Covers the codex values 'O', empty and 'o'. The tick and penalty button exist for a capital
    // 'O' alone. Code_gestion 11 opens unticked and 12 ticked, as races 1 and 4 show.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Codex_obligatoire = 'O', Code_gestion = 11 Where Code_epreuve = 1",
                         "Update Epreuve Set Codex_obligatoire = '' Where Code_epreuve = 2",
                         "Update Epreuve Set Codex_obligatoire = 'o' Where Code_epreuve = 3",
                         "Update Epreuve Set Codex_obligatoire = 'O', Code_gestion = 12 Where Code_epreuve = 4"}));
    auto* page = new panelHomologation(Context(), base.get());
    // Races 2 and 3 keep their rows although they have no homologation controls, so four races
    // still give five rows.
    EXPECT_EQ(MatrixRows(page), 5);
    // The alpine rows have no distance: the transfer file is in column 2.
    EXPECT_EQ(ColumnOf(page, "Fichier_transfert_1"), 2);
    EXPECT_EQ(Object(page, "Distance_1"), nullptr);
    for (int race : {2, 3})
    {
        EXPECT_EQ(Object(page, wxString::Format("check_homologation_%d", race)), nullptr) << race;
        EXPECT_EQ(Object(page, wxString::Format("btn_pena_%d", race)), nullptr) << race;
    }
    auto* check = dynamic_cast<wxCheckBox*>(Object(page, "check_homologation_1"));
    auto* button = dynamic_cast<wxButton*>(Object(page, "btn_pena_1"));
    ASSERT_TRUE(check && button);
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ(check->GetLabel(), "Homologation - NON");
    EXPECT_FALSE(button->IsEnabled());
    auto* forward = dynamic_cast<wxCheckBox*>(Object(page, "check_homologation_4"));
    ASSERT_NE(forward, nullptr);
    EXPECT_TRUE(forward->GetValue());
    EXPECT_EQ(forward->GetLabel(), "Homologation - OUI");

    check->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX);
    // SetValue sends no event, and the handler serves the ticks of several races, so the event
    // must carry the box it comes from.
    click.SetEventObject(check);
    page->OnHomologationCheck(click);
    EXPECT_EQ(check->GetLabel(), "Homologation - OUI");
    EXPECT_TRUE(button->IsEnabled());
    ASSERT_TRUE(page->Save());
    // The tick turns 11 into 12 in the database once the page is saved.
    EXPECT_EQ(db->engine->SelectInt("Select Code_gestion From Epreuve Where Code_epreuve = 1"), 12);
    // No transfer row before: inserted with the unticked accident report.
    EXPECT_EQ(db->engine->SelectString("Select Declaration_accident From Epreuve_Transfert Where Code_evenement = 1 "
                                       "And Code_epreuve = 1"),
              "N");
    EXPECT_EQ(panelHomologation::ReportId("ALP"), "homologation_alp");
    EXPECT_EQ(panelHomologation::ReportId("FOND"), "homologation_nor");
}

TEST_F(RacePagesTest, NordicHomologationRowsHaveTheDistance)
{
    Event("FOND", 2);
    auto* page = new panelHomologation(Context(), base.get());
    // The distance takes column 2 and moves the transfer file to 3, one further than on the alpine
    // page.
    EXPECT_EQ(ColumnOf(page, "Distance_1"), 2);
    EXPECT_EQ(ColumnOf(page, "Fichier_transfert_2"), 3);
    EXPECT_EQ(Text(page, "Distance_2"), "10km");
}

TEST_F(RacePagesTest, ReHomologationStampsOnTheRightCode)
{
    Event("ALP", 1);
    // The rule is shared state outside the dialog. Fixing its numbers here lets the test compute
    // the expected code, and the reset at the end keeps them from later tests.
    myHeaderRules::SetReHomologationRule({500, 40, 11});
    auto* page = new panelHomologation(Context(), base.get());
    myBase* pageBase = page->GetBase();
    dialogReHomologation dialog(advContext().SetParent(page), pageBase);
    EXPECT_EQ(dialog.GetBanner(), wxString::FromUTF8("Comité : MB"));
    const wxString key = dialog.GetKey();
    ASSERT_TRUE(key.StartsWith("MB"));
    // Computed from the dialog's own key with the numbers set above, so no code is written out
    // here.
    const wxString right = wxString::Format("%d", myHeaderRules::ReHomologationCode(key, {500, 40, 11}));

    prompt.entries.clear();
    // One more digit always makes another number: 52 would become 521. The refusal must give one
    // message and write nothing.
    setupPages::SetTextOf(dialog.GetTemplate(false), "pwd", right + "1");
    wxCommandEvent validate(wxEVT_MENU, wxID_OK);
    dialog.OnValider(validate);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Mot de passe invalide !");
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Transfert"), 0);

    setupPages::SetTextOf(dialog.GetTemplate(false), "pwd", right);
    dialog.OnValider(validate);
    // The dialog is never run modally here; the handler is called directly and the outcome is read
    // from the return code.
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // The table was empty after the refused try, so accepting the code has to insert the transfer
    // row as well as stamp it.
    const wxString stamp = db->engine->SelectString("Select Mot_de_passe From Epreuve_Transfert Where "
                                                    "Code_evenement = 1 And Code_epreuve = 1");
    EXPECT_TRUE(stamp.StartsWith("RHO-MB")) << stamp;
    EXPECT_LE(stamp.length(), 15u);
    myHeaderRules::ResetReHomologationRule();
}

TEST_F(RacePagesTest, ReHomologationEndsAfterTheLastTry)
{
    Event("ALP", 1, "");
    myHeaderRules::SetReHomologationRule({500, 40, 11});
    dialogReHomologation dialog(advContext().SetParent(host), base.get());
    // With an empty committee the banner is the bare label.
    EXPECT_EQ(dialog.GetBanner(), wxString::FromUTF8("Comité : "));
    prompt.entries.clear();
    // Text that is not a number counts as a failed try too.
    setupPages::SetTextOf(dialog.GetTemplate(false), "pwd", "abc");
    wxCommandEvent validate(wxEVT_MENU, wxID_OK);
    // Seven calls for five messages: the last two find the dialog already ended and must stay
    // silent.
    for (int attempt = 0; attempt < 7; ++attempt)
        dialog.OnValider(validate);
    // The sixth try is never offered.
    EXPECT_EQ(prompt.entries.size(), 5u);
    // The counter stops at the limit instead of following the seven calls.
    EXPECT_EQ(dialog.GetFailures(), myHeaderRules::kReHomologationTries);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(db->engine->SelectInt("Select Count(*) From Epreuve_Transfert"), 0);
    myHeaderRules::ResetReHomologationRule();
}

TEST_F(RacePagesTest, HomologationReportIsPrinted)
{
    Event("FOND", 2);
    auto* page = new panelHomologation(Context(), base.get());
    wxCommandEvent print(wxEVT_MENU, 5010);
    page->OnPrint(print);
    // The handler returns no frame, so the preview is looked up among the top-level windows.
    vpeFrame* frame = PreviewFrame();
    ASSERT_NE(frame, nullptr);
    vpeEditor* editor = frame->GetEditor(false);
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->GetEngine()->GetPageCount(), 1);
    // Its PDF names the races' categories and is not blank.
    TempFolder out;
    const wxString pdf = out.path + "/homologation.pdf";
    ASSERT_TRUE(editor->ExportPDF(pdf, false));
    // Uses the pdftotext command, which must be installed. U11 and U12 are the categories Event()
    // gives races 1 and 2, and 10km is the distance of race 2.
    const std::string text = RunCommand("pdftotext -layout '" + pdf.utf8_string() + "' -");
    EXPECT_NE(text.find("U11"), std::string::npos) << text;
    EXPECT_NE(text.find("U12"), std::string::npos) << text;
    EXPECT_NE(text.find("10km"), std::string::npos) << text;
    ExpectPdfInsideSideMargins(pdf.utf8_string());
    // Dark pixels on the first page: something was drawn.
    const std::string dark =
        RunCommand("pdftoppm -r 20 -f 1 -l 1 -gray '" + pdf.utf8_string() +
                   "' | tail -n +4 | od -An -v -tu1 | tr -s ' ' '\\n' | awk '$1 != \"\" && $1 < 128' "
                   "| wc -l");
    // The command renders page 1 in grey at 20 dpi, skips the three header lines of the image and
    // counts the values below 128. Empty output is read as 0, because std::stoi throws on it.
    EXPECT_GT(std::stoi(dark.empty() ? "0" : dark), 0);
}
TEST_F(RacePagesTest, RacesNotNumberedFromOneAreReportedAndTheirClicksIgnored)
{
    Event("ALP", 1);
    ASSERT_TRUE(db->Run({"Insert Into Epreuve (Code_evenement, Code_epreuve, Codex_obligatoire, Code_gestion) Values "
                         "(1, 3, 'O', 11)"}));
    // Must exist before the page, since the assertions are raised while the page is being built.
    AssertCounter asserts;
    auto* page = new panelHomologation(Context(), base.get());
    // Reported, by the page and by the matrix for each control of the row.
    EXPECT_GE(asserts.Count(), 1);
    // Controls are named after the race number, so this is race 3 although it is the second race
    // loaded.
    auto* check = dynamic_cast<wxCheckBox*>(Object(page, "check_homologation_3"));
    ASSERT_NE(check, nullptr);
    check->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX);
    click.SetEventObject(check);
    page->OnHomologationCheck(click);
    // The label and the loaded row both keep their old state. Row 1 is race 3, the second row
    // counted from zero.
    EXPECT_EQ(check->GetLabel(), "Homologation - NON");
    EXPECT_EQ(page->GetBase()->GetTable("Epreuve")->GetCellByName("Code_gestion", 1), "11");
}

TEST_F(RacePagesTest, MissingReportFileLeavesAnEmptyPreview)
{
    Event("ALP", 1);
    TempFolder empty;
    // Built before the data folder changes, so that the printing alone meets the empty one.
    auto* page = new panelHomologation(Context(), base.get());
    {
        DataFolder folder(empty.path);
        wxCommandEvent print(wxEVT_MENU, 5010);
        page->OnPrint(print);
    }
    vpeFrame* frame = PreviewFrame();
    ASSERT_NE(frame, nullptr);
    // The preview frame still opens under its title when the report cannot be loaded.
    EXPECT_EQ(frame->GetTitle(), "Report Homologation");
}

TEST_F(RacePagesTest, TicketNumbersTakeDigitsOnlyAndTheDialogItsTitle)
{
    Event("ALP", 1);
    auto* page = new panelTicketCourse(Context(), base.get());
    for (const char* name : {"num_depart", "nb"})
    {
        auto* field = dynamic_cast<advTextCtrl*>(Object(page, name));
        ASSERT_NE(field, nullptr) << name;
        // The filter limits which characters can be typed; the length and the leading 61 are left
        // to Save.
        EXPECT_EQ(field->GetCharFilter(), advCHAR_FILTER_DIGITS) << name;
    }
    dialogReHomologation dialog(Context(), base.get());
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Ré-Homologation"));
}
TEST_F(RacePagesTest, CalculOpensThePenaltyDialogOfTheActivityAndRefreshesThePenalties)
{
    Event("FOND", 1);
    // Needs no Where clause, as the event has a single race. Code_gestion 12 makes the button
    // enabled on opening, and the starting penalty of 10 differs from the one written later.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Codex_obligatoire = 'O', Code_gestion = 12, Penalite_calculee = 10"}));
    auto* page = new panelHomologation(Context(), base.get());
    auto* button = dynamic_cast<wxButton*>(Object(page, "btn_pena_1"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsEnabled());
    bool nordic = false;
    // Queued before the button is handled, because OnPenaltyButton blocks in the dialog's modal
    // loop and this code runs inside that loop. The captured local outlives the call, as the
    // handler returns before the test ends.
    page->CallAfter([this, &nordic] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<dialogPenaNordiqueParam*>(window); dialog && dialog->IsModal())
            {
                nordic = true;
                // What the calculation writes while the dialog is open.
                db->Run({"Update Epreuve Set Penalite_calculee = 42.5, Penalite_appliquee = 40"});
                // Closed with Cancel on purpose for the checks below: the page must read the
                // penalties again whatever the dialog returns.
                dialog->EndModal(wxID_CANCEL);
            }
    });
    wxCommandEvent click(wxEVT_BUTTON);
    click.SetEventObject(button);
    page->OnPenaltyButton(click);
    EXPECT_TRUE(nordic);
    // Compares the beginning of the text, so the number of decimals shown does not matter.
    EXPECT_TRUE(Text(page, "Penalite_calculee_1").StartsWith("42.5")) << Text(page, "Penalite_calculee_1");
    EXPECT_TRUE(Text(page, "Penalite_appliquee_1").StartsWith("40")) << Text(page, "Penalite_appliquee_1");
}
} // namespace setupRacePagesTest
