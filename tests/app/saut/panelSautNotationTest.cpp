// The judging page inside the ski-jumping window under Xvfb: the race read
// from the window, the jumper loaded from the start order, typed values
// checked, the jump stored and announced, statuses, the gate compensation
// that blocks a save, the tablets' marks and the measured length.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advDevice.h"
#include "advNotificationServer.h"
#include "luaAppConsole.h"
#include "luaTable.h"
#include "myAuiFrameSaut.h"
#include "myBase.h"
#include "mySautRun.h"
#include "panelSautNotation.h"
#include "panelSautPages.h"
#include "sqlChrono.h"
#include "sqlRankingStatus.h"
#include "sqlTable.h"
#include "testCompetitionWindow.h"
#include "testRowConditions.h"

namespace sautNotationTest
{
// Event 1, ski jumping of two runs on hill T1 (K 90, meter value 2.0, HS
// 90, gate compensation on), gates 06 to 11; jumpers J1 to J3, bibs 1 to
// 3; J2 jumped run 1 from gate 08.
std::vector<wxString> SautNotationEvent(const char* depart)
{
    // The race's jury point is 90 while the hill's HS is 100, so the factor of 5.4 expected later
    // can only come from the race's own value. The depart argument turns compensation on with "C"
    // and off with "-". Longueur is in tenths of a metre: 905 is 90.5.
    std::vector<wxString> sql = {
        "Insert Into Evenement (Code, Code_activite, Code_entite, Code_saison, Nom) Values "
        "(1, 'SAUT', 'FIS', '2025', 'Grand Prix')",
        "Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, Code_saison, Code_discipline, "
        "Code_categorie, Sexe, Nombre_de_manche) Values (1, 1, 'SAUT', 'FIS', '2025', 'HS', 'SEN', 'T', 2)",
        wxString::Format("Insert Into Epreuve_Nordique (Code_evenement, Code_epreuve, Piste, Point_k, Point_metre, "
                         "Point_jury, Depart) Values (1, 1, 'T1', 90, 2.0, 90, '%s')",
                         depart),
        "Insert Into Tremplin (Code, Nom, K, HS) Values ('T1', 'Le Tremplin', 90, 100)",
        "Insert Into Tremplin_Compensation (Code_tremplin, Plateforme, Distance) Values ('T1', 6, 45), ('T1', 7, 40), "
        "('T1', 8, 30), ('T1', 9, 50), ('T1', 10, 60), ('T1', 11, 55)",
        "Insert Into Resultat_Saut (Code_evenement, Code_manche, Code_coureur, Note, Note_ordre, Plateforme, Longueur) "
        "Values (1, 1, 'J2', 110, 1, 8, 905)",
    };
    for (int bib = 1; bib <= 3; ++bib)
        sql.push_back(wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Code_epreuve, Dossard, "
                                       "Nom, Prenom, Sexe, Categ) Values (1, 'J%d', 1, %d, 'NOM%d', 'P', 'M', 'SEN')",
                                       bib, bib, bib));
    return sql;
}

class SautNotationTest : public CompetitionWindowTest
{
protected:
    void SetUp() override
    {
        CompetitionWindowTest::SetUp();
        // The hook is shared by the whole process, so its former value is kept before Install
        // replaces it, and put back at the end of the case.
        previous = myAuiFrameSaut::JudgingPageHook::Get();
        panelSautNotation::Install();
    }
    void TearDown() override
    {
        // The windows are destroyed first, while the hook they were built with is still installed;
        // only then is the former one restored.
        CompetitionWindowTest::TearDown();
        myAuiFrameSaut::JudgingPageHook::Set(previous);
    }
    void Make(const char* depart = "C")
    {
        // Make has to run before Open, since the page takes its race from the database when the
        // window is built. A failed ASSERT in a helper leaves the helper only, not the test that
        // called it.
        for (const wxString& sql : SautNotationEvent(depart))
            ASSERT_TRUE(db->Run({sql}));
    }
    panelSautNotation* Open(int run)
    {
        advContext context;
        context.SetLabel("Saut");
        // The frame is not deleted by the fixture: as a top-level window it is destroyed in the
        // base class's TearDown, and the page pointer dies with it.
        frame = new myAuiFrameSaut(context, *base, 1, run, mySautRun::kOrderBib, mySautRun::kNoLimit);
        frame->SetSize(1200, 900);
        frame->Init();
        frame->Show();
        // The result is null when the hook did not supply a page of this type, which is why the
        // tests wrap Open in ASSERT_TRUE.
        page = dynamic_cast<panelSautNotation*>(frame->GetJudgingPage());
        // Listens on the window's own server, so saved holds the announced bibs in order. A
        // notification without payload is recorded as "?" and so cannot pass for a bib.
        if (page)
            frame->GetNotificationServer()->BindNotifyHandler("<bib_save>", &saved, nullptr,
                                                              [this](const wxString&, luaTable* payload, luaTable*) {
                saved.push_back(payload ? payload->GetString("bib") : wxString("?"));
                return false;
            });
        return page;
    }
    bool Next(const char* bib)
    {
        luaTable payload;
        payload.SetString("bib", bib);
        frame->GetNotificationServer()->SendNotify("<bib_next>", &payload, nullptr, false);
        // The result compares the page's bib after the notification, so a bib that was not found
        // shows up as false with the former jumper still in place.
        return page->GetBib() == bib;
    }
    // For text fields only: the gates are combo boxes, on which this lookup would give null, hence
    // the separate Gate helper.
    wxString Field(const char* name) { return page->GetTemplateObject<wxTextCtrl>(name)->GetValue(); }
    void Type(const char* name, const char* text) { page->GetTemplateObject<wxTextCtrl>(name)->SetValue(text); }
    void Gate(const char* name, const char* text) { page->GetTemplateObject<wxComboBox>(name)->SetValue(text); }
    wxString Stored(const char* column, const char* competitor, int run = 1)
    {
        // The column may be an SQL expression. "-" stands for a jumper without a row in that run,
        // which is how the tests check that nothing was stored.
        return db->engine->SelectString(wxString::Format("Select %s From Resultat_Saut Where Code_evenement = 1 And "
                                                         "Code_manche = %d And Code_coureur = '%s'",
                                                         column, run, competitor),
                                        "-");
    }
    // Five deductions typed and checked, a length and the gates.
    void Judge(const char* length, const char* gate, const char* reference)
    {
        // A deduction of 2 gives a mark of 18 for each of the five judges, so the style points do
        // not depend on which marks are dropped.
        for (const char* field :
             {"note_a_decompte", "note_b_decompte", "note_c_decompte", "note_d_decompte", "note_e_decompte"})
        {
            Type(field, "2");
            ASSERT_TRUE(page->CheckNote(field));
        }
        Type("longueur", length);
        ASSERT_TRUE(page->CheckLongueur());
        Gate("plateforme", gate);
        Gate("plateforme_ref", reference);
        // Called last, because the total needs the marks, the length and both gates together.
        page->ComputeNote();
    }

    myAuiFrameSaut::JudgingPageMaker previous;
    testRowConditions conditions;
    myAuiFrameSaut* frame = nullptr;
    panelSautNotation* page = nullptr;
    std::vector<wxString> saved;
};

TEST_F(SautNotationTest, ThePageReadsTheRaceAndTheReferenceGateFromTheWindow)
{
    Make();
    ASSERT_TRUE(Open(2));
    EXPECT_EQ(page->GetCodeEvenement(), 1);
    EXPECT_EQ(page->GetCodeManche(), 2);
    EXPECT_DOUBLE_EQ(page->GetRace().meterValue, 2.0);
    EXPECT_DOUBLE_EQ(page->GetRace().pointK, 90);
    EXPECT_TRUE(page->GetRace().compensation);
    // Fits 0.03 x jury point 90 x meter value 2.0 = 5.4; the hill's HS of 100 would have given
    // 6.0.
    EXPECT_DOUBLE_EQ(page->GetRace().factor, 5.4);
    auto* gates = page->GetTemplateObject<wxComboBox>("plateforme");
    ASSERT_TRUE(gates);
    // The list follows the six Tremplin_Compensation rows of hill T1, with the gate numbers padded
    // to two digits.
    ASSERT_EQ(gates->GetCount(), 6u);
    EXPECT_EQ(gates->GetString(0), "06");
    EXPECT_EQ(gates->GetString(5), "11");
    // Run 2: the reference is the gate of run 2's last jumper that has one:
    // none yet.
    EXPECT_EQ(page->GetTemplateObject<wxComboBox>("plateforme_ref")->GetValue(), "");
    // Deductions are the default way of entry, so their fields are open and the mark fields are
    // locked, being derived from them.
    EXPECT_TRUE(page->GetTemplateObject<wxCheckBox>("decompte")->GetValue());
    EXPECT_TRUE(page->GetTemplateObject<wxTextCtrl>("note_a_decompte")->IsEnabled());
    EXPECT_FALSE(page->GetTemplateObject<wxTextCtrl>("note_a")->IsEnabled());
    EXPECT_EQ(page->GetDisplayText("note"), "");
}

TEST_F(SautNotationTest, AJudgedJumpIsStoredAnnouncedAndTheNextJumperLoaded)
{
    Make();
    ASSERT_TRUE(Open(1));
    // In run 1 the reference is J2's gate, the only one used so far; the run 2 case above finds
    // none.
    EXPECT_EQ(page->GetTemplateObject<wxComboBox>("plateforme_ref")->GetValue(), "08");
    ASSERT_TRUE(Next("1"));
    EXPECT_EQ(page->GetDisplayText("title"), "1 - NOM1 P");
    // The length is typed with a comma and off the K point, and the gate differs from the
    // reference, so all three parts of the note are at work.
    Judge("95,5", "10", "08");
    EXPECT_EQ(Field("note_a"), "18.0");
    EXPECT_EQ(Field("longueur"), "95.5");
    // 60 points at K 90, plus 5.5 m x 2.0 = 11, make 71.0.
    EXPECT_EQ(page->GetDisplayText("note_longueur"), "71.0");
    // Three marks of 18 make 54: of the five, the highest and the lowest are not counted.
    EXPECT_EQ(page->GetDisplayText("note_style"), "54.0");
    // Going from gate 08 up to 10 adds the distances of gates 9 and 10, 50 + 60 = 110, or 1.10 m.
    // Times the factor 5.4 that is 5.94, shown as 5.9 and negative because the jumper started
    // higher than the reference.
    EXPECT_EQ(page->GetDisplayText("note_compensation"), "-5.9");
    // 71.0 + 54.0 - 5.9 = 119.1.
    EXPECT_EQ(page->GetDisplayText("note"), "119.1");
    // The speed is rounded to one decimal, not cut: 88,46 becomes 88.5 and not 88.4.
    Type("vitesse", "88,46");
    EXPECT_TRUE(page->FormatVitesse());
    EXPECT_EQ(Field("vitesse"), "88.5");

    // F2 of the window saves.
    EXPECT_TRUE(frame->ProcessKey(WXK_F2, false));
    EXPECT_EQ(saved, (std::vector<wxString>{"1"}));
    // Tenths: the engine writes doubles with six decimals.
    EXPECT_EQ(Stored("Cast(Round(Note * 10) As Integer)", "J1"), "1191");
    // Back in tenths of a metre: 95.5 is stored as 955.
    EXPECT_EQ(Stored("Cast(Longueur As Integer)", "J1"), "955");
    EXPECT_EQ(Stored("Plateforme", "J1"), "10");
    // Round comes before Cast because the cast truncates, and a product such as -58.999 would
    // otherwise read as -58.
    EXPECT_EQ(Stored("Cast(Round(NoteCompensation * 10) As Integer)", "J1"), "-59");
    // The expected number is taken from sqlRankingStatus, so the test pins down the status of the
    // row and not a literal order value.
    EXPECT_EQ(Stored("Note_ordre", "J1"), wxString::Format("%d", sqlRankingStatus::Order(1)));
    // The start order moved on: bib 2 is current, with its run-1 jump.
    EXPECT_EQ(page->GetBib(), "2");
    EXPECT_EQ(page->GetCodeCoureur(), "J2");
    EXPECT_EQ(Field("longueur"), "90.5");
    EXPECT_EQ(page->GetTemplateObject<wxComboBox>("plateforme")->GetValue(), "08");
    // J2's row has a note and a length but no judges' marks, so the field must be empty. A
    // leftover from J1 would read 18.0.
    EXPECT_EQ(Field("note_a"), "");

    // A status rewrites a scored jumper's row with its order alone.
    ASSERT_TRUE(Next("1"));
    EXPECT_EQ(Field("longueur"), "95.5");
    EXPECT_EQ(Field("note_c"), "18.0");
    EXPECT_EQ(page->GetDisplayText("note"), "119.1");
    // The tool's id is asked from the page and the event sent to its handler, which takes the same
    // path as a click in the toolbar.
    wxCommandEvent absent(wxEVT_MENU, page->GetToolAbsent());
    page->GetEventHandler()->ProcessEvent(absent);
    EXPECT_EQ(Stored("Note_ordre", "J1"), wxString::Format("%d", sqlRankingStatus::Order(sqlChrono::GetDns())));
    // Coalesce returns the first value that is not null, so the text 'null' appears only if note,
    // length and first mark have all been cleared.
    EXPECT_EQ(Stored("Coalesce(Note, Longueur, NoteA, 'null')", "J1"), "null");
    // The status is announced as well: one notification for the jump and one for the absence.
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(SautNotationTest, ValuesThatAreNoNumbersOrOffTheHalfAreRefused)
{
    // Compensation is off here, so a refusal below can only come from the typed value and never
    // from the gates.
    Make("-");
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Next("3"));
    EXPECT_FALSE(page->GetRace().compensation);
    // 17.3 and 17.25 are not on a half, -0.5 and 20.5 are halves outside 0 to 20, and abc is no
    // number.
    for (const char* text : {"17.3", "17.25", "-0.5", "20.5", "abc"})
    {
        prompt.entries.clear();
        Type("note_b_decompte", text);
        EXPECT_FALSE(page->CheckNote("note_b_decompte")) << text;
        ASSERT_EQ(prompt.entries.size(), 1u) << text;
        EXPECT_EQ(prompt.entries[0].text, wxString("Valeur de la Note Incorrecte ! ") + text);
        EXPECT_EQ(prompt.entries[0].caption, "Information Saut");
        // The refused text stays in the field, so the operator can correct it instead of typing it
        // again.
        EXPECT_EQ(Field("note_b_decompte"), text) << "left as typed";
    }
    // Deduction 2.5 gives the mark 17.5, and back.
    Type("note_b_decompte", "2,5");
    EXPECT_TRUE(page->CheckNote("note_b_decompte"));
    page->ComputeNote();
    EXPECT_EQ(Field("note_b"), "17.5");
    // SetValue on a wxCheckBox sends no event, so the switch of the fields has to be called by
    // hand.
    page->GetTemplateObject<wxCheckBox>("decompte")->SetValue(false);
    page->EnableDeductions(false);
    Type("note_b", "16");
    // With deductions off ComputeNote works the other way round, from the mark to the deduction:
    // 20 - 16 = 4.0.
    page->ComputeNote();
    EXPECT_EQ(Field("note_b_decompte"), "4.0");

    prompt.entries.clear();
    Type("longueur", "95.3");
    EXPECT_FALSE(page->CheckLongueur());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Valeur de la Longueur Incorrecte ! 95.3");
    // A save with a refused value left in a field stores nothing.
    prompt.entries.clear();
    // The length 95.3 is still in its field. Save checks the values itself and does not rely on an
    // earlier check having been obeyed, so it refuses with a single message.
    EXPECT_FALSE(page->Save(1));
    EXPECT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(Stored("Note_ordre", "J3"), "-");
    EXPECT_TRUE(saved.empty());

    // A measured length is shown as received, off the half metre too.
    luaTable distance;
    distance.SetString("bib", "3").SetString("distance", "95.3");
    // The same 95.3 that was refused when typed is accepted from the measuring side, and the
    // points follow: 60 + 5.3 x 2.0 = 70.6.
    EXPECT_TRUE(page->OnBibDistance("<bib_distance>", &distance, nullptr));
    EXPECT_EQ(Field("longueur"), "95.3");
    EXPECT_EQ(page->GetDisplayText("note_longueur"), "70.6");
    luaTable other;
    other.SetString("bib", "2").SetString("distance", "99");
    // A length for a bib other than the current one is not taken and must leave the displayed
    // jumper's length alone.
    EXPECT_FALSE(page->OnBibDistance("<bib_distance>", &other, nullptr));
    EXPECT_EQ(Field("longueur"), "95.3");
}

TEST_F(SautNotationTest, AJumpWhoseCompensationCannotBeMadeIsNotStored)
{
    Make();
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Next("1"));
    // The reference 99 is not among the gates of hill T1, so no distance can be summed up to it.
    // The length is exactly K, which keeps the rest at 60 + 54.
    Judge("90", "10", "99");
    EXPECT_EQ(page->GetDisplayText("note_compensation"), "");
    // The note stays empty too: showing 114.0 would hide that the compensation is still to be
    // made.
    EXPECT_EQ(page->GetDisplayText("note"), "");
    EXPECT_FALSE(page->Save(1));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Information Saut");
    // Only the gate number is looked for, so the wording around it may change without breaking the
    // test.
    EXPECT_NE(prompt.entries[0].text.Find("99"), wxNOT_FOUND);
    EXPECT_EQ(Stored("Note_ordre", "J1"), "-");
    EXPECT_TRUE(saved.empty());
    // A refused save must not move the start order on, or the jump would be lost from view.
    EXPECT_EQ(page->GetBib(), "1");

    // Equal gates: no compensation to make.
    Gate("plateforme_ref", "10");
    page->ComputeNote();
    // "0.0" is a computed compensation, unlike the empty text above, so the note is complete: 60 +
    // 54 + 0 = 114.0.
    EXPECT_EQ(page->GetDisplayText("note_compensation"), "0.0");
    EXPECT_EQ(page->GetDisplayText("note"), "114.0");
    // An empty gate: compensation and note empty, the jump stored as "ko".
    Gate("plateforme", "");
    page->ComputeNote();
    EXPECT_EQ(page->GetDisplayText("note"), "");
    // An empty gate is treated differently from an unknown one: the save goes through, but the row
    // carries the order of status -1 instead of a ranked jump.
    EXPECT_TRUE(page->Save(1));
    EXPECT_EQ(Stored("Note_ordre", "J1"), wxString::Format("%d", sqlRankingStatus::Order(-1)));
}

TEST_F(SautNotationTest, AFailedWriteKeepsTheJumperAndAnnouncesNothing)
{
    Make();
    // The trigger makes SQLite abort an insert into the result table. J3 has no row yet, so
    // storing the jump needs that insert.
    ASSERT_TRUE(db->engine->Query("Create Trigger refuse_saut Before Insert On Resultat_Saut "
                                  "Begin Select Raise(Abort, 'refused'); End"));
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Next("3"));
    // Equal gates and valid values leave the failing write as the only reason for the refusal.
    Judge("90", "08", "08");
    EXPECT_FALSE(page->Save(1));
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(page->GetBib(), "3");
    ASSERT_FALSE(prompt.entries.empty());
    // The last message is the one compared, so a message from the database layer may come before
    // it.
    EXPECT_EQ(prompt.entries.back().text, wxString::FromUTF8("Le saut du dossard 3 n'est pas enregistré"));
}

TEST_F(SautNotationTest, TabletMarksComeOnlyFromTheirJudgesTablet)
{
    Make();
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Next("2"));
    // The table maps a tablet to its judge with a text key and a lower-case letter, then with a
    // number key and a capital. The cases below send the tablet as text and mix the letter case,
    // so both forms have to be matched.
    folder.Write("tablettes.lua", "device = {GetInformation = function() return {} end, OnInit = function() end, "
                                  "OnClose = function() end}\n"
                                  "juge_tablette = {T3 = 'c', [5] = 'E'}\n"
                                  "function OnRefreshNotation() refreshed = true end\n");
    auto* device = new advDevice();
    luaTable parameters;
    ASSERT_TRUE(device->OpenScript(nullptr, folder.File("tablettes.lua"), parameters));
    ASSERT_TRUE(frame->GetNotificationServer()->AddDevice(device));
    // The signature is built from the device's own Lua host, the same way a message of that device
    // would be identified.
    const wxString signature = advNotificationServer::MakeSignature(device->GetLuaHost());

    struct Case
    {
        const char* bib;
        const char* judge;
        const char* note;
        const char* tablet;
        const char* signature; // null: the device's
        bool taken;
        const char* why;
    };
    // The refused cases come first because each of them checks that note_c is still empty; after
    // the first accepted mark that check would fail.
    const Case cases[] = {
        {"2", "F", "18", "T3", nullptr, false, "no judge F"},
        {"2", "C", "20.5", "T3", nullptr, false, "above 20"},
        {"2", "C", "17.3", "T3", nullptr, false, "not a half"},
        {"2", "D", "18", "T3", nullptr, false, "the tablet is judge C's"},
        {"2", "C", "18", "T3", "sig:other", false, "not a device of the window"},
        {"1", "C", "18", "T3", nullptr, false, "another bib"},
        {"2", "C", "18", "T3", nullptr, true, "judge C"},
        {"2", "e", "16,5", "5", nullptr, true, "judge E by a numbered tablet"},
    };
    for (const Case& c : cases)
    {
        luaTable payload;
        payload.SetString("bib", c.bib).SetString("judge", c.judge).SetString("note", c.note);
        // A null signature in the case means the device's real one; only the "sig:other" case
        // presents a foreign one.
        payload.SetString("tablet", c.tablet).SetString("signature", c.signature ? wxString(c.signature) : signature);
        EXPECT_EQ(page->OnBibNote("<bib_note>", &payload, nullptr), c.taken) << c.why;
        if (!c.taken)
        {
            EXPECT_EQ(Field("note_c"), "") << c.why;
        }
    }
    EXPECT_EQ(Field("note_c"), "18.0");
    // An accepted mark fills the deduction as well, although deductions are the active way of
    // entry: 20 - 18 = 2.0 and 20 - 16.5 = 3.5.
    EXPECT_EQ(Field("note_c_decompte"), "2.0");
    EXPECT_EQ(Field("note_e"), "16.5");
    EXPECT_EQ(Field("note_e_decompte"), "3.5");

    // The refresh tool runs the tablets' script.
    wxCommandEvent refresh(wxEVT_MENU, wxID_REFRESH);
    page->GetEventHandler()->ProcessEvent(refresh);
    // The global is set by OnRefreshNotation in the script above, so it proves that the function
    // really ran in the device's Lua state.
    EXPECT_TRUE(device->GetLuaHost()->GetGlobalBool("refreshed", false));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Information Saut Notation");
}

TEST_F(SautNotationTest, ARaceWithoutItsNordicRowKeepsTheDefaults)
{
    Make();
    // The row is removed after the full set-up, so the hill and its gates still exist; what is
    // lost is the link to them.
    ASSERT_TRUE(db->engine->Query("Delete From Epreuve_Nordique"));
    ASSERT_TRUE(Open(1));
    EXPECT_DOUBLE_EQ(page->GetRace().meterValue, 1.0);
    EXPECT_DOUBLE_EQ(page->GetRace().pointK, 1.0);
    EXPECT_FALSE(page->GetRace().compensation);
    // The hill code comes from the nordic row, so without it no gate can be listed even though the
    // Tremplin_Compensation rows are there.
    EXPECT_EQ(page->GetTemplateObject<wxComboBox>("plateforme")->GetCount(), 0u);
    // A bib the window cannot find keeps the jumper.
    ASSERT_TRUE(Next("2"));
    // Bib 44 is not in the start list. Bib 2 was loaded just before, so staying on 2 shows that
    // the failed search did not clear the page.
    EXPECT_FALSE(Next("44"));
    EXPECT_EQ(page->GetBib(), "2");
}
} // namespace sautNotationTest
