// The competition commands without window: the tool bar's rules for the four
// kinds of list with and without login, lock and selection, the context
// menu, the command table, the question texts, the export file stem, the
// import kind, the results address; then on competition databases: the
// calendar copy, deletion, duplication with the season question, locking in
// one transaction (a failing update leaves every competition as it was),
// saving one or several competitions, importing each kind of file, copying
// and pasting through the backup text, and refused inputs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "advTools.h"
#include "myBase.h"
#include "myBaseTestSupport.h"
#include "myCompetitionCommands.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace competitionCommandsTest
{
using namespace myCompetitionCommands;
using Texts = std::vector<wxString>;

// The enabled tools, in the tool bar's order, as their numbers.
std::vector<int> Enabled(const ToolState& state)
{
    // The result follows the order of RuledTools(), not numeric order, so an expected list must be
    // written in that order too: 6056 stands before 6053 in the cases below.
    std::vector<int> ids;
    for (int id : RuledTools())
        if (state.enabled.at(id))
            ids.push_back(id);
    return ids;
}

// The names of a ZIP file's entries.
Texts ZipEntries(const wxString& path)
{
    Texts names;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    // GetNextEntry() hands over a heap object that the caller owns, hence the unique_ptr; a null
    // entry marks the end of the archive and ends the loop. Names come out in archive order, so a
    // comparison also checks the order in which the entries were written.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()})
        names.push_back(entry->GetName());
    return names;
}

// Fixture for the cases that need a competition database, run once per engine, with GetParam()
// naming the engine. It adds what these cases share: an active season, a data folder of their own,
// a builder for a complete event and readers that bring stored rows into a comparable form.
class CompetitionCommandsBaseTest : public CompetitionTest
{
protected:
    void SetUp() override
    {
        CompetitionTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so its outcome has to
        // be checked here before `base` and `folder` are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // This is also the default season of Event(), so an event built without a season belongs
        // to the active one and its duplication raises no season question.
        base->SetActiveSaison("2027");
        // The program's temporary folder is the case's own.
        const wxString data = folder.File("data");
        ASSERT_TRUE(wxMkdir(data));
        // The override is built only now because its path depends on the case's folder. As a
        // member of the derived class it is destroyed before the members of the base class.
        m_data.emplace(data);
    }
    int Count(const wxString& sql) const { return db->engine->SelectInt(sql, -1); }
    Texts Rows(const wxString& sql) const { return StoredRows(*db->engine, sql); }
    // Event `code`: one race, three competitors with bibs, four passages.
    void Event(int code, const char* name = "Coupe", const char* entity = "KVB", const char* season = "2027")
    {
        // Names, entity and season are put into the SQL as they are, so an argument must not
        // contain a single quote. Competitor C with bib 3 gets no passage, so the rows hold both
        // competitors with and without times. A failing ASSERT here leaves only this helper; the
        // calling test goes on.
        ASSERT_TRUE(db->Run(
            {wxString::Format("Insert Into Evenement (Code, Nom, Code_activite, Code_entite, Code_saison, Codex) "
                              "Values (%d, '%s', 'ALP', '%s', '%s', 'ABC.12')",
                              code, name, entity, season),
             wxString::Format("Insert Into Epreuve (Code_evenement, Code_epreuve, Code_activite, Code_entite, "
                              "Code_saison, Code_discipline, Nombre_de_manche, Fichier_transfert) Values "
                              "(%d, 1, 'ALP', '%s', '%s', 'SL', 2, 'T%d.xml')",
                              code, entity, season, code),
             wxString::Format("Insert Into Resultat (Code_evenement, Code_coureur, Dossard, Nom) Values "
                              "(%d, 'A', 1, 'ALPHA'), (%d, 'B', 2, 'BRAVO'), (%d, 'C', 3, 'CHARLIE')",
                              code, code, code),
             wxString::Format("Insert Into Resultat_Chrono (Code_evenement, Code_manche, Seq, Id, Heure, Dossard) "
                              "Values (%d, 1, 1, 0, 1000, '1'), (%d, 1, 2, -1, 61000, '1'), (%d, 1, 3, 0, 2000, "
                              "'2'), (%d, 1, 4, -1, 62500, '2')",
                              code, code, code, code)}));
    }
    // The rows of an event in the competitor and passage tables.
    Texts EventRows(int code) const
    {
        // The event code is left out of the selected columns, so the rows of an original and of
        // its copy can be compared with a plain equality. Competitors come first, then passages,
        // each sorted by its own key to make the order independent of the engine.
        Texts rows = Rows(wxString::Format(
            "Select Code_coureur, Dossard, Nom From Resultat Where Code_evenement = %d Order By Code_coureur", code));
        for (const wxString& row : Rows(wxString::Format("Select Seq, Id, Heure, Dossard From Resultat_Chrono Where "
                                                         "Code_evenement = %d Order By Seq",
                                                         code)))
            rows.push_back(row);
        return rows;
    }
    int Events() const { return Count("Select Count(*) From Evenement"); }
    // This finds the event just created only as long as new codes are taken above all existing
    // ones; callers check that with a comparison against the codes they inserted.
    int NewestCode() const { return Count("Select Max(Code) From Evenement"); }

private:
    std::optional<DataFolder> m_data;
};
} // namespace competitionCommandsTest
using namespace competitionCommandsTest;

// ---------------------------------------------------------------- Rules

TEST(myCompetitionCommands, ToolBarRulesOfTheFourListKinds)
{
    const std::vector<int> none;
    struct Case
    {
        const char* name;
        ToolInput input;
        std::vector<int> enabled;
    };
    // Fills only what the lists without login rules need; engine, login, registration and rights
    // keep the defaults of ToolInput and are set by hand in the web cases.
    const auto input = [](const char* db, int rows, bool locked) {
        ToolInput in;
        in.db = db;
        in.selectedRows = rows;
        in.locked = locked;
        in.firstActivity = "ALP";
        return in;
    };
    // Adding (6001) and importing (6005) need no selection on the local database. A lock takes
    // away 6002, 6003, 6004, 6051, 6052 and 6056 but leaves 6053 and 6006, which a selection had
    // enabled.
    std::vector<Case> cases = {
        // Calendar: copying one race only.
        {"calend, one row", input("calend", 1, false), {6001}},
        {"calend, a block of two", input("calend", 2, false), none},
        {"calend, none", input("calend", 0, false), none},
        // Local database.
        {"local, none", input("", 0, false), {6001, 6005}},
        {"local, selection", input("", 2, false), {6001, 6002, 6003, 6004, 6051, 6052, 6056, 6053, 6005, 6006}},
        {"local, locked", input("", 2, true), {6001, 6053, 6005, 6006}},
        {"central, selection",
         input("web_zdpl", 1, false),
         {6001, 6002, 6003, 6004, 6051, 6052, 6056, 6053, 6005, 6006}},
    };
    // National web: not logged, codex "L" gives only Concurrent.
    ToolInput web = input("web_kvb", 1, false);
    // One input is changed step by step and copied into the list at each push_back, so each case
    // builds on the assignments before it. Moving or inserting a line changes the meaning of the
    // cases that follow.
    web.hasEngine = true;
    web.nationalWeb = true;
    web.codexObligatoire = "L";
    cases.push_back({"web_kvb, not logged, codex L", web, {6004}});
    // The codex condition is reset before the login cases; otherwise 6004 would already be enabled
    // by "L" and the logged case would prove nothing about the login.
    web.codexObligatoire = "";
    cases.push_back({"web_kvb, not logged", web, none});
    // Logged: Concurrent; Edition with registration; rights add Paramètres,
    // and Supprimer with registration.
    web.logged = true;
    cases.push_back({"web_kvb, logged", web, {6004}});
    web.registration = true;
    cases.push_back({"web_kvb, logged, registered", web, {6004, 6053}});
    web.rowRights = true;
    cases.push_back({"web_kvb, logged, registered, rights", web, {6002, 6003, 6004, 6053}});
    web.registration = false;
    cases.push_back({"web_kvb, logged, rights", web, {6002, 6004}});
    // Compared with the case of a logged user with registration and rights, the lock alone removes
    // 6002, 6003 and 6004; 6053 remains.
    web.locked = true;
    web.registration = true;
    cases.push_back({"web_kvb, logged, rights, locked", web, {6053}});
    // Login, rights and registration are still set here, so the empty result shows that a missing
    // engine overrides them.
    web.hasEngine = false;
    cases.push_back({"web_kvb, no engine", web, none});
    // Ski-school web: the training group may add.
    ToolInput school = input("web_qrx", 0, false);
    // No row is selected in these two cases, so the group is the only thing that changes between
    // them and it alone decides about 6001.
    school.hasEngine = true;
    school.schoolWeb = true;
    school.group = "VKTRN";
    cases.push_back({"web_qrx, VKTRN", school, {6001}});
    school.group = "VKSKI";
    cases.push_back({"web_qrx, other group", school, none});
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(ToolBarState(c.input)), c.enabled) << c.name;
}

TEST(myCompetitionCommands, TheStartListToolFollowsTheFirstActivity)
{
    // An empty label is the signal to leave the shown text alone, so the test distinguishes three
    // results: the two texts and "no change". Both an empty selection and the web_kvb list give
    // the last one.
    ToolInput in;
    in.selectedRows = 1;
    in.firstActivity = "CHA-CMB";
    EXPECT_EQ(ToolBarState(in).startListLabel, wxString::FromUTF8("Gestion des Compétitions"));
    in.firstActivity = "ALP";
    EXPECT_EQ(ToolBarState(in).startListLabel, wxString::FromUTF8("Liste de Départ"));
    // No selection: the label shown stays.
    in.selectedRows = 0;
    EXPECT_EQ(ToolBarState(in).startListLabel, wxString());
    in.selectedRows = 1;
    in.db = "web_kvb";
    EXPECT_EQ(ToolBarState(in).startListLabel, wxString());
}

TEST(myCompetitionCommands, ContextMenuByRightsEntityAndActivity)
{
    // Flattens a menu into numbers: an item gives its identifier, a separator 0, the start of a
    // submenu -1 and the remaining kind, its end, -2. The nesting is thus part of the comparison:
    // "-1, 6007, 0, 6010, 0, 6008, 6009, -2" is one submenu with its contents.
    const auto ids = [](const std::vector<MenuItem>& items) {
        std::vector<int> out;
        for (const MenuItem& item : items)
            out.push_back(item.kind == MenuItem::kItem        ? item.id
                          : item.kind == MenuItem::kSeparator ? 0
                          : item.kind == MenuItem::kSubMenu   ? -1
                                                              : -2);
        return out;
    };
    MenuInput in;
    in.entity = "QRX";
    in.clubSite = "club.example";
    // Without national rights: only the club site's items.
    EXPECT_EQ(ids(ContextMenu(in)), (std::vector<int>{6011, 6018, 0}));
    EXPECT_EQ(ContextMenu(in)[0].label, "Envoi vers club.example");
    // Without national rights the entity KVB gets no menu at all, not even a separator, whereas
    // QRX gets its two items followed by one.
    in.entity = "KVB";
    EXPECT_TRUE(ContextMenu(in).empty());
    in.national = true;
    in.activity = "CHA-CMB";
    const std::vector<MenuItem> full = ContextMenu(in);
    EXPECT_EQ(ids(full),
              (std::vector<int>{6016, 6017, 0,    6005, -1, 6007, 0,    6010, 0,    6008, 6009, -2, 0,    6045, 6046, 0,
                                -1,   6047, 6048, -2,   0,  6049, 6050, 0,    6014, 0,    6015, -1, 6012, 6013, -2}));
    // Without selection the selection's items are disabled.
    for (const MenuItem& item : full)
    {
        // Items such as 6005 stay usable without a selection, so only 6045, 6049 and the submenus
        // are tested. The search submenu "Recherche" is excepted because it does not work on
        // selected rows.
        if (item.id == 6045 || item.id == 6049 || (item.kind == MenuItem::kSubMenu && item.label != "Recherche"))
        {
            EXPECT_FALSE(item.enabled) << item.label;
        }
    }
    // Entity and activity change together here: 6016 and 6017 leave the menu, and the export
    // submenu shrinks to 6007 alone, without 6010, 6008 and 6009.
    in.entity = "ZDPL";
    in.activity = "ALP";
    EXPECT_EQ(ids(ContextMenu(in)), (std::vector<int>{6005, -1,   6007, -2, 0,    6045, 6046, 0,  -1,   6047, 6048, -2,
                                                      0,    6049, 6050, 0,  6014, 0,    6015, -1, 6012, 6013, -2}));
    // The export pop-up.
    EXPECT_EQ(ids(ExportMenu("QRX", "club.example")), (std::vector<int>{6007, 6011}));
    EXPECT_EQ(ids(ExportMenu("KVB", "club.example")), (std::vector<int>{6007, 0, 6010, 6008}));
}

TEST(myCompetitionCommands, EveryIdentifierRoutesToItsCommand)
{
    // Several identifiers lead to the same command, for example 6047 and 6058 to the total
    // duplication and 6053 and 6054 to the edition list, so the mapping cannot be inverted. 6000
    // and 6019 lie just outside the run 6001 to 6018 and must give None.
    const std::pair<int, Command> table[] = {
        {5101, Command::ClosePane},
        {6001, Command::Add},
        {6002, Command::Edit},
        {6003, Command::Delete},
        {6004, Command::Competitors},
        {6005, Command::Import},
        {6006, Command::ExportMenu},
        {6007, Command::Save},
        {6008, Command::ExportXmlFIS},
        {6009, Command::ExportXmlKVB},
        {6010, Command::Transfer},
        {6011, Command::SendClubQRX},
        {6012, Command::SearchCode},
        {6013, Command::SearchCodex},
        {6014, Command::Fixation},
        {6015, Command::Reload},
        {6016, Command::ConfigureMatrix},
        {6017, Command::SelectionMatrix},
        {6018, Command::ResultsQRX},
        {6045, Command::Lock},
        {6046, Command::Unlock},
        {6047, Command::DuplicateTotal},
        {6058, Command::DuplicateTotal},
        {6048, Command::DuplicateHeader},
        {6057, Command::DuplicateHeader},
        {6049, Command::Copy},
        {6050, Command::Paste},
        {6051, Command::Timing},
        {6052, Command::StartList},
        {6053, Command::EditionList},
        {6054, Command::EditionList},
        {6055, Command::EditionPlugin},
        {6056, Command::DupliFusion},
        {6059, Command::DupliFusion},
        {6000, Command::None},
        {6019, Command::None},
    };
    for (const auto& [id, command] : table)
        EXPECT_EQ(CommandOf(id), command) << id;
}

TEST(myCompetitionCommands, QuestionsStemsKindsAndAddresses)
{
    // The texts are compared to the last character, including the space after the question mark.
    // One competition gets a singular sentence without a number; with several, the count is
    // written into the text.
    EXPECT_EQ(DeleteQuestion(1), wxString::FromUTF8("Confirmation de la suppression de cette Compétition ? "));
    EXPECT_EQ(DeleteQuestion(3),
              wxString::FromUTF8("Confirmation de la suppression des 3 Compétitions sélectionnées ? "));
    EXPECT_EQ(LockQuestion(true, 1), wxString::FromUTF8("Confirmation du Verrouillage pour la course sélectionnée ?"));
    EXPECT_EQ(LockQuestion(false, 4),
              wxString::FromUTF8("Confirmation du Déverrouillage pour les 4 courses sélectionnées ?"));

    // The stem is the part of the codex before its dot, then "_" and the event code: "ABC.123"
    // with 42 gives "ABC_42", and the transfer file is ignored. A dot in first position does not
    // cut, so ".ABC" stays whole. Only an empty codex falls back on the transfer file's name,
    // "F1234.xml" giving "F1234"; with both empty, "_42" remains.
    EXPECT_EQ(TransferStem("ABC.123", "T.xml", 42), "ABC_42");
    EXPECT_EQ(TransferStem("", "", 42), "_42");
    EXPECT_EQ(TransferStem(".ABC", "", 42), ".ABC_42");
    EXPECT_EQ(TransferStem("", "F1234.xml", 42), "F1234_42");

    EXPECT_EQ(SaveFileName({7}), "sos7.sav");
    // The archive is named after the first code of the list, not the smallest, so the order of the
    // selection shows in the name.
    EXPECT_EQ(SaveFileName({7, 3}), "sos7.zip");

    // The last extension decides, whatever its case: "x.zip.sav" is a backup and "x.xml.zip" an
    // archive. A name without extension counts as a backup, and a dot in a folder name, as in
    // "/d.zip/notes.sav", plays no part.
    const std::pair<const char*, ImportKind> kinds[] = {
        {"/d/sos1.sav", ImportKind::Backup},
        {"/d/sos1.SAV", ImportKind::Backup},
        {"/d/x.zip.sav", ImportKind::Backup},
        {"/d/a.zip", ImportKind::Zip},
        {"/d/A.ZIP", ImportKind::Zip},
        {"/d/liste.xml", ImportKind::Xml},
        {"/d/x.xml.zip", ImportKind::Zip},
        {"/d/notes", ImportKind::Backup},
        {"/d.zip/notes.sav", ImportKind::Backup},
    };
    for (const auto& [path, kind] : kinds)
        EXPECT_EQ(ImportKindOf(path), kind) << path;

    // The activity chooses the page, and the codex is percent-encoded so that it stays one
    // parameter: ":" becomes %3A, the space %20 and "&" %26. The base address may end with a slash
    // or not; the result has just one there.
    EXPECT_EQ(ResultsAddressQRX("https://tech.example/", "1:2 &x", "CHA/ALP"),
              "https://tech.example/resultat/resultat_moniteur.php?codex=1%3A2%20%26x");
    EXPECT_EQ(ResultsAddressQRX("https://tech.example", "7", "ALP"),
              "https://tech.example/resultat/resultat.php?codex=7");
    // An empty address means there is nothing to open; it is returned for an address that is not
    // https and for an empty codex.
    EXPECT_EQ(ResultsAddressQRX("http://tech.example", "7", "ALP"), "");
    EXPECT_EQ(ResultsAddressQRX("https://tech.example", "", "ALP"), "");
}

// ---------------------------------------------------------------- Operations

TEST_P(CompetitionCommandsBaseTest, CalendarCopyDeleteAndDuplicate)
{
    // Calendar events carry negative codes. The copy has to leave that range, which is why its
    // code is compared with 12, the highest one present. Event() also gives this one three
    // competitors, so the zero count further down shows that only the race is taken over.
    Event(-5, "Calendrier");
    Event(12);
    // The calendar event copied under a new code and told.
    const int copy = CopyCalendar(*base, -5);
    ASSERT_GT(copy, 12);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::Format(wxString::FromUTF8("Compétition n°%d ajoutée ..."), copy));
    EXPECT_EQ(Count(wxString::Format("Select Count(*) From Epreuve Where Code_evenement = %d", copy)), 1);
    EXPECT_EQ(Count(wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", copy)), 0);

    // Deleting asks first: No keeps, Yes deletes.
    prompt.entries.clear();
    // The answers are used up in order, one per question: the first call gets No, the second Yes.
    // Three events therefore remain after the first call (-5, 12 and the copy) and only 12 after
    // the second.
    prompt.answers = {wxNO, wxYES};
    EXPECT_FALSE(DeleteCompetitions(*base, {copy, -5}));
    EXPECT_EQ(Events(), 3);
    EXPECT_TRUE(DeleteCompetitions(*base, {copy, -5}));
    EXPECT_EQ(prompt.entries[1].text,
              wxString::FromUTF8("Confirmation de la suppression des 2 Compétitions sélectionnées ? "));
    EXPECT_EQ(Rows("Select Code From Evenement"), (Texts{"12"}));

    // A duplication in the active season asks nothing; the total one keeps
    // the results, the header one does not.
    prompt.entries.clear();
    const int total = DuplicateCompetition(*base, 12, "2027", true);
    ASSERT_GT(total, 12);
    EXPECT_TRUE(prompt.entries.empty());
    // Compares passages as well as competitors, so a total duplication that dropped the times
    // would fail here.
    EXPECT_EQ(EventRows(total), EventRows(12));
    const int header = DuplicateCompetition(*base, 12, "2027", false);
    ASSERT_GT(header, total);
    EXPECT_EQ(Count(wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", header)), 0);
    // Another season: the question, and Yes moves the copy.
    ASSERT_TRUE(db->Run({"Update Evenement Set Code_saison = '2025' Where Code = 12"}));
    // No question has been recorded since the last clear, so exactly one entry proves that the
    // season question came from this call.
    prompt.answers = {wxYES};
    const int moved = DuplicateCompetition(*base, 12, "2025", false);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Cette compétition est marquée en Saison 2025 !, Voulez "
                                                         "vous passer en saison 2027 lors de cette Duplication ? "));
    EXPECT_EQ(prompt.entries[0].caption, "Information Duplication");
    EXPECT_EQ(db->engine->SelectString(wxString::Format("Select Code_saison From Evenement Where Code = %d", moved)),
              "2027");
}

TEST_P(CompetitionCommandsBaseTest, LockIsOneTransaction)
{
    // Three codes are used so that the failure further down can hit the middle one, with one
    // update before it and one still to come.
    for (int code : {21, 22, 23})
        Event(code);
    prompt.answers = {wxYES};
    EXPECT_TRUE(LockCompetitions(*db->engine, {21, 22, 23}, true));
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Confirmation du Verrouillage pour les 3 courses "
                                                         "sélectionnées ?"));
    EXPECT_EQ(Count("Select Count(*) From Evenement Where Lock_flag = 'X'"), 3);
    prompt.answers = {wxYES};
    EXPECT_TRUE(LockCompetitions(*db->engine, {21, 22, 23}, false));
    EXPECT_EQ(Count("Select Count(*) From Evenement Where Lock_flag = 'X'"), 0);
    // Refused: nothing written.
    prompt.answers = {wxNO};
    EXPECT_FALSE(LockCompetitions(*db->engine, {21}, true));
    EXPECT_EQ(Count("Select Count(*) From Evenement Where Lock_flag = 'X'"), 0);

    // The second update fails: the first one is undone.
    if (GetParam() == "sqlite")
        ASSERT_TRUE(db->Run({"Create Trigger Refuse22 Before Update On Evenement When New.Code = 22 Begin "
                             "Select Raise(Abort, 'refused'); End"}));
    else
        ASSERT_TRUE(db->Run({"Create Trigger Refuse22 Before Update On Evenement For Each Row Begin If New.Code = 22 "
                             "Then Signal Sqlstate '45000' Set Message_text = 'refused'; End If; End"}));
    prompt.answers = {wxYES};
    EXPECT_FALSE(LockCompetitions(*db->engine, {21, 22, 23}, true));
    EXPECT_EQ(Count("Select Count(*) From Evenement Where Lock_flag = 'X'"), 0);
    // The connection is usable again.
    EXPECT_TRUE(db->Run({"Update Evenement Set Nom = 'Encore' Where Code = 21"}));
}

TEST_P(CompetitionCommandsBaseTest, SaveOneOrSeveralAndImportEachKind)
{
    Event(12);
    Event(13, "Treize");
    // Snapshot of the temporary entries, compared after saving and again after importing, since
    // both go through temporary files for an archive.
    const auto before = UserTempEntries();
    // One: a backup file.
    const wxString sav = folder.File("sos12.sav");
    ASSERT_TRUE(SaveCompetitions(*base, sav, {12}));
    EXPECT_TRUE(myBase::IsFichierSauvegarde(sav));
    // Several: a ZIP of one backup file each, the temporary files gone.
    const wxString zip = folder.File("sos12.zip");
    ASSERT_TRUE(SaveCompetitions(*base, zip, {12, 13}));
    EXPECT_EQ(ZipEntries(zip), (Texts{"sos12.sav", "sos13.sav"}));
    EXPECT_EQ(UserTempEntries(), before);

    // Each kind restores the competitions under new codes.
    ASSERT_TRUE(ImportCompetition(*base, sav));
    // The code is not returned by ImportCompetition, so the restored event is looked up as the
    // highest code; the check against 13 makes sure that it is not one of the originals.
    const int restored = NewestCode();
    EXPECT_GT(restored, 13);
    EXPECT_EQ(EventRows(restored), EventRows(12));
    // A ".zip.sav" name is a backup file, not an archive.
    const wxString twice = folder.File("x.zip.sav");
    ASSERT_TRUE(wxCopyFile(sav, twice));
    ASSERT_TRUE(ImportCompetition(*base, twice));
    EXPECT_EQ(EventRows(NewestCode()), EventRows(12));
    const int events = Events();
    // The archive holds two backup files, and each becomes a competition of its own, hence two
    // more events.
    ASSERT_TRUE(ImportCompetition(*base, zip));
    EXPECT_EQ(Events(), events + 2);
    EXPECT_EQ(UserTempEntries(), before);
}

TEST_P(CompetitionCommandsBaseTest, CopyThenPasteMakesANewCompetitionWithTheSameRows)
{
    Event(12);
    const wxString text = BackupText(*base, 12);
    ASSERT_FALSE(text.empty());
    // No event 99 exists; the empty text is how BackupText reports that.
    EXPECT_TRUE(BackupText(*base, 99).empty());
    const int code = PasteBackupText(*base, text);
    ASSERT_GT(code, 12);
    EXPECT_EQ(EventRows(code), EventRows(12));
    EXPECT_EQ(db->engine->SelectString(wxString::Format("Select Nom From Evenement Where Code = %d", code)), "Coupe");
    // Characters outside Windows-1252 pass through the clipboard's UTF-8.
    ASSERT_TRUE(db->Run({wxString::FromUTF8("Update Resultat Set Nom = 'ŁUKASZ €' Where Code_evenement = 12 And "
                                            "Code_coureur = 'A'")}));
    // Event 12 is copied again after its change, not the first paste, so the new name has to
    // travel through text and back.
    const int second = PasteBackupText(*base, BackupText(*base, 12));
    ASSERT_GT(second, code);
    const auto name = [this](int event) {
        return db->engine->SelectString(
            wxString::Format("Select Nom From Resultat Where Code_evenement = %d And Code_coureur = 'A'", event));
    };
    // Comparing with the stored name of the source holds on both engines, even where the database
    // itself could not keep a character. The literal is checked only where the column can hold it.
    EXPECT_EQ(name(second), name(12));
    // (A SQLite database holds Windows-1252 texts: the "Ł" is already "?" there.)
    if (GetParam() == "mariadb")
    {
        EXPECT_EQ(name(second), wxString::FromUTF8("ŁUKASZ €"));
    }
}

TEST_P(CompetitionCommandsBaseTest, RefusedInputsWriteNothing)
{
    Event(12);
    // Taken once, before the first refused input; each refusal below must leave this count
    // unchanged.
    const int events = Events();
    // A clipboard without backup text.
    EXPECT_LT(PasteBackupText(*base, "Bonjour\r\nrien ici\r\n"), 0);
    EXPECT_LT(PasteBackupText(*base, wxString()), 0);
    EXPECT_TRUE(std::any_of(sink.lines.begin(), sink.lines.end(), [](const auto& line) {
        return line.first == wxString::FromUTF8("Les données ne proviennent pas d'un fichier de sauvegarde valide !");
    }));
    EXPECT_EQ(Events(), events);

    // A backup file cut in the middle: no partial event.
    const wxString sav = folder.File("sos12.sav");
    ASSERT_TRUE(SaveCompetitions(*base, sav, {12}));
    std::string bytes;
    {
        std::ifstream in(sav.utf8_string(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The text ends after the first competitor of three.
    const size_t block = bytes.find("\\{Resultat}\\3\r\n");
    ASSERT_NE(block, std::string::npos);
    // The inner search finds the line end of the header, and adding 2 moves to the start of the
    // first competitor's row. The outer search finds the end of that row, and its 2 keeps the line
    // break. The cut file thus announces three rows and contains one complete row.
    const size_t end = bytes.find("\r\n", bytes.find("\r\n", block) + 2) + 2;
    const wxString cut = folder.File("cut.sav");
    ASSERT_EQ(advTools::WriteBytes(cut, bytes.data(), end), end);
    EXPECT_FALSE(ImportCompetition(*base, cut));
    EXPECT_TRUE(std::any_of(sink.lines.begin(), sink.lines.end(), [](const auto& line) {
        return line.first.StartsWith(wxString::FromUTF8("Sauvegarde incomplète"));
    }));
    EXPECT_EQ(Events(), events);
    // Counting events would not reveal competitor rows left behind without their event, so these
    // are checked separately.
    EXPECT_EQ(Count("Select Count(*) From Resultat Where Code_evenement <> 12"), 0);

    // An archive entry that would leave its folder is not extracted.
    const wxString zip = folder.File("evil.zip");
    {
        // The inner block closes both streams before the import reads the file; Close() is what
        // writes the archive's directory. The entry contains the complete, valid backup, so the
        // import can fail only because of the entry's name.
        wxFFileOutputStream file(zip);
        wxZipOutputStream out(file);
        ASSERT_TRUE(out.PutNextEntry("../x.sav"));
        out.Write(bytes.data(), bytes.size());
        ASSERT_TRUE(out.Close());
    }
    // This is where "../x.sav" would land when extracted in a folder directly below the user data
    // path.
    const wxString outside = advTools::GetUserDataPath() + "/x.sav";
    EXPECT_FALSE(ImportCompetition(*base, zip));
    EXPECT_EQ(Events(), events);
    EXPECT_FALSE(wxFileExists(outside));
}

TEST_P(CompetitionCommandsBaseTest, ExportsAreForFederationRacesAndTransfersForLoggedUsers)
{
    Event(42);
    wxString stem;
    // The first flag asks for a transfer, the second tells whether the user is logged in. Without
    // a transfer no login is needed, and the stem comes from the codex "ABC.12" and the code 42.
    ASSERT_TRUE(PrepareExport(*base, 42, false, false, stem));
    EXPECT_EQ(stem, "ABC_42");
    // The transfer needs the login, asked before any file.
    EXPECT_FALSE(PrepareExport(*base, 42, true, false, stem));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Transfert FTP non autorisé ! Vous devez être connecté sur le Web KVB ... "));
    EXPECT_TRUE(PrepareExport(*base, 42, true, true, stem));
    // A race without transfer file refuses the transfer.
    ASSERT_TRUE(db->Run({"Update Epreuve Set Fichier_transfert = '' Where Code_evenement = 42"}));
    prompt.entries.clear();
    EXPECT_FALSE(PrepareExport(*base, 42, true, true, stem));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_TRUE(prompt.entries[0].text.StartsWith(wxString::FromUTF8("L'épreuve 1 a un codex vide")));
    // Another entity: told, never silently nothing.
    Event(43, "Locale", "ZDPL");
    prompt.entries.clear();
    // Even a plain export without transfer is refused for this entity, with a message naming it.
    EXPECT_FALSE(PrepareExport(*base, 43, false, false, stem));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_TRUE(prompt.entries[0].text.Contains("ZDPL"));
    // The transfer's backup file is written before its upload.
    Event(44);
    const wxString path = folder.File("ABC_44.sav");
    // The assertion concerns only the file left on disk; the outcome of the upload is not checked.
    RunExport(*base, path, 44, true, false, "profil");
    EXPECT_TRUE(myBase::IsFichierSauvegarde(path));
}

// The TEST_P cases above get their engine parameter from this instantiation; the plain TEST cases
// need no database and run once.
RT_ON_EVERY_ENGINE(CompetitionCommandsBaseTest);
