// The ski-school panes on Xvfb: a week loaded through the lessons web
// service (the test HTTPS server's recording route) onto the courses
// dashboard, its marks under clicks and their images, the week's labels,
// the timetables a selection sends and the pupils it lists with the banner;
// the pupils pane's record page (recording launcher) and points update
// (club site files on the HTTPS server); and the main window's ski-school
// command, refresh and scenario choice.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/aui/auibar.h>
#include <wx/config.h>
#include <wx/datectrl.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sstream.h>
#include <wx/timectrl.h>
#include <wx/xml/xml.h>

#include "advApp.h"
#include "advAuiFrame.h"
#include "advAuiManager.h"
#include "advConfig.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advFileTestSupport.h"
#include "advGridMessage.h"
#include "advGridRenderer.h"
#include "advPanelMessage.h"
#include "advTextCtrlButton.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "dialogChoixDate.h"
#include "myApp.h"
#include "myAuiFrameMain.h"
#include "myBase.h"
#include "myBaseContext.h"
#include "myBaseQRX.h"
#include "myMainMenu.h"
#include "myPanelNavigation.h"
#include "panelCoursQRX.h"
#include "panelEleveQRX.h"
#include "sqlCURL.h"
#include "sqlDate.h"
#include "sqlEngine.h"
#include "sqlSQLite.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testModalScript.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeAuiToolBar.h"

namespace
{
// 3 January 2024 is a Wednesday, and the dashboard's week runs from the given day, so Jour1 is
// this date and Jour7 is Tuesday the 9th. The slots served by SetUp fall on the 3rd to the 6th,
// which are Jour1 to Jour4.
const sqlDate kWednesday(2024, 1, 3);

// A data cell painted by its renderer into a bitmap of its size.
wxImage DrawCell(advGrid* grid, int row, int col)
{
    const wxRect rect(0, 0, grid->GetColSize(col), grid->GetRowSize(row));
    wxBitmap bitmap(rect.width, rect.height);
    {
        // The inner block ends the device context before the bitmap is read: a bitmap still
        // selected into a wxMemoryDC must not be used elsewhere, and the conversion below is such
        // a use.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        // Both the attribute and the renderer come back with a reference counted for the caller,
        // so each needs its own DecRef once the drawing is done.
        wxGridCellAttr* attr = grid->GetOrCreateCellAttr(row, col);
        wxGridCellRenderer* renderer = attr->GetRenderer(grid, row, col);
        renderer->Draw(*grid, *attr, dc, rect, row, col, false);
        renderer->DecRef();
        attr->DecRef();
    }
    return bitmap.ConvertToImage();
}

// The column labels painted into a bitmap as wide as every column.
wxImage DrawLabels(advGrid* grid)
{
    // The bitmap's width is the right edge of the last column, measured on row 0. The grid
    // therefore needs at least one row, which the callers ensure by loading data before they draw.
    const int last = grid->GetNumberCols() - 1;
    wxBitmap bitmap(grid->CellToRect(0, last).GetRight() + 1, grid->GetColLabelSize());
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        for (int col = 0; col <= last; ++col)
            grid->DrawColLabel(dc, col);
    }
    return bitmap.ConvertToImage();
}

// The number of distinct colours of an image (up to 64 counted).
int Colours(const wxImage& image)
{
    // Each pixel is packed as red, green, blue into one number, so pure white becomes 0xFFFFFF.
    // Both loops test the size, so the scan stops at the 64th colour. The callers only ask for
    // more than 2, enough to tell a painted cell from a flat background with a single fill.
    std::set<unsigned long> seen;
    for (int y = 0; y < image.GetHeight() && seen.size() < 64; ++y)
        for (int x = 0; x < image.GetWidth() && seen.size() < 64; ++x)
            seen.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
                        (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
    return static_cast<int>(seen.size());
}

// SetUp writes canned JSON replies into a folder that the HTTPS server exposes, Settings points
// the application at that folder, and Panes opens the connection and builds the windows. The
// application keeps its data path, configuration, settings and context globally, so SetUp saves
// what it replaces and TearDown puts it back for the next test.
class QRXPanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string https, files;
        // Two views of one server: RT_HTTPS_URL is the address the application calls, and
        // RT_HTTPS_FILES is the folder on disk where the tests write the replies that address
        // gives.
        RT_REQUIRE_SERVICE("RT_HTTPS_URL", https);
        RT_REQUIRE_SERVICE("RT_HTTPS_FILES", files);
        const char* authority = std::getenv("RT_TEST_CA");
        // getenv returns null when the variable is not set, and a null pointer must not reach
        // FromUTF8, hence the empty string in that case.
        sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
        m_previousData = advTools::GetDataPath();
        advTools::SetDataPath(folder.path);
        // wxConfigBase::Set hands back the previous object without deleting it. It is kept here so
        // that TearDown can reinstall it and delete the temporary one.
        m_previousConfig = wxConfigBase::Set(new advConfig(folder.File("test.ini")));
        m_previousSettings = *advApp::GetXmlSettings();
        // The process number and the test name together make the folder unique, so test processes
        // running side by side on the same server do not overwrite each other's replies.
        name = wxString::Format("rt-qrxpanes-%d-%s", static_cast<int>(getpid()),
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        served = wxString::FromUTF8(files) + "/" + name;
        // With wxPATH_MKDIR_FULL the parent folders are made too. This one call therefore also
        // creates the test's top folder, where Reply writes, and not only the club folder used by
        // ClubReply.
        ASSERT_TRUE(wxFileName::Mkdir(served + "/club/resultat/echange", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        url = wxString::FromUTF8(https);

        // The competition database: the club members' table and the
        // duplicates take its circuit list's form.
        myBase::SetDataFolder(resources);
        const wxString path = folder.File("base.db");
        ASSERT_TRUE(myBase::CreateDatabaseFile(path));
        database.AddAttribute("db", path);
        ASSERT_TRUE(myApp::GetContext()->OpenSQLite(&database));

        // Each script name is also the start of its wrapper's key: FindSpecialites answers
        // {"FindSpecialitesResult":{"SpecialiteDto":[{"Code":"A","Libelle":"a"}]}}. The single
        // code "A" is the one Slot puts in its place, nature, level and speciality fields, so a
        // change here must be made there too.
        for (const auto& [script, dto] : {std::pair{"FindNaturesPrestation", "NaturePrestationDto"},
                                          std::pair{"FindLieuxRendezVous", "LieuRendezVousDto"},
                                          std::pair{"FindNiveauxEnseignement", "NiveauEnseignementDto"},
                                          std::pair{"FindSpecialites", "SpecialiteDto"}})
            Reply(script,
                  std::string(R"({")") + script + R"(Result":{")" + dto + R"(":[{"Code":"A","Libelle":"a"}]}})");
        // Course P1: Wednesday (31) and Friday (33); P2: Thursday (32) and
        // Saturday (34, nobody booked).
        Reply("FindPrestations", R"({"FindPrestationsResult":{"PrestationDto":[)" + Slot("P2", "2024-01-04", 32) + "," +
                                     Slot("P1", "2024-01-03", 31) + "," + Slot("P1", "2024-01-05", 33) + "," +
                                     Slot("P2", "2024-01-06", 34) + "]}}");
        // Bookings join pupils to slots by IdHoraire: pupil 12 is on 31, 13 on 33 and 14 on 32.
        // Slot 34 has no booking, which gives the dashboard its one slot with a count of zero.
        Reply("FindElevesHoraires", R"({"FindElevesHorairesResult":{"EleveHoraireDto":[)" + Booking("12", 31) + "," +
                                        Booking("13", 33) + "," + Booking("14", 32) + "]}}");
        // The names and dates are used again by the tests. "Léa" has an accent that the club key
        // drops (DUPONT|LEA|F|2012), the year 2012 comes from her birth date, and BLANC sorts
        // before DUPONT and MARTIN although she is served last.
        Reply("FindEleves", R"({"FindElevesResult":{"EleveDto":[
            {"CodeSexe":"F","Courriel":"","DateNaissance":"2012-03-04","NoEleve":"12","Nom":"DUPONT","Prenom":"Léa"},
            {"CodeSexe":"M","Courriel":"","DateNaissance":"2011-03-04","NoEleve":"13","Nom":"MARTIN","Prenom":"Leo"},
            {"CodeSexe":"F","Courriel":"","DateNaissance":"2010-03-04","NoEleve":"14","Nom":"BLANC","Prenom":"Eve"}]}})");
    }
    void TearDown() override
    {
        // Destroying a top-level window only queues it for deletion at idle time, so the list can
        // be walked here without changing under the loop.
        for (wxWindow* window : wxTopLevelWindows)
            window->Destroy();
        // The queued windows are really deleted only while events are processed. They must be gone
        // before the databases are closed below, because the panes were built on the context's
        // base.
        PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 10);
        // The main window's status page follows the data folder at idle
        // time: the folder goes below.
        wxSetWorkingDirectory(resources);
        // The connections are closed while the temporary folder still exists: the database file
        // lies in it, and the folder object, a member of the fixture, is destroyed only after
        // TearDown.
        if (myBaseContext* context = myApp::GetContext())
        {
            context->CloseDatabaseQRX();
            context->CloseLocal();
        }
        myBase::SetDataFolder(wxString());
        *advApp::GetXmlSettings() = m_previousSettings;
        // Set returns the configuration installed by SetUp, so this one statement restores the
        // earlier object and deletes the temporary one.
        delete wxConfigBase::Set(m_previousConfig);
        advTools::SetDataPath(m_previousData);
        sqlCURL::SetCertificateAuthority(wxString());
        // The name is still empty if SetUp stopped before choosing it, and a recursive removal
        // must not start from an empty path.
        if (!served.empty())
            wxFileName::Rmdir(served, wxPATH_RMDIR_RECURSIVE);
    }

    // Makes one two-hour slot as JSON. Slot("P1", "2024-01-03", 31) runs from 2024-01-03T09:00:00
    // to 11:00:00 with IdHoraire 31. Slots with the same code belong to one course and share one
    // dashboard row. The arguments are pasted in without escaping, so they must not hold quotes or
    // backslashes.
    static std::string Slot(const char* code, const char* day, int slot)
    {
        return std::string(R"({"Code":")") + code +
               R"(","CodeEpreuve":"E","CodeLieuRendezVous":"A","CodeNaturePrestation":"A",)"
               R"("CodeNiveauEnseignement":"A","CodeSpecialite":"A","DateHeureDebut":")" +
               day + R"(T09:00:00","DateHeureFin":")" + day + R"(T11:00:00","IdHoraire":)" + std::to_string(slot) +
               R"(,"Libelle":"Cours"})";
    }
    // The slot is written as a number and the pupil as a quoted string, as in the other replies,
    // so that the two sides of each join have the same form. The instructor fields are null:
    // nobody is assigned.
    static std::string Booking(const char* pupil, int slot)
    {
        return R"({"Commentaire":"","IdHoraire":)" + std::to_string(slot) + R"(,"NoEleve":")" + pupil +
               R"(","NoMoniteur":null,"NomMoniteur":null,"PrenomMoniteur":null})";
    }
    void Reply(const char* script, const std::string& json)
    {
        // A fatal assertion in a helper only leaves the helper. The failure is recorded, but the
        // calling function goes on with its next line.
        ASSERT_TRUE(WriteBytes(served + "/" + script + ".php", json));
    }
    void ClubReply(const std::string& json)
    {
        // A second call replaces the earlier answer, so a test can change what the club site says
        // between two updates.
        ASSERT_TRUE(WriteBytes(served + "/club/resultat/echange/brisalp.php", json));
    }
    // The settings with the web profile of the lessons database (or none)
    // and the club site.
    void Settings(bool lessons)
    {
        // The club site is reached through the server's /files/ route, while the lessons profile
        // below goes through /record/. Both end in the test's own folder name. The lessons profile
        // starts on scenario S1, whose nature is "*"; S2 is limited to nature "A".
        wxString body = "<club_qrx server=\"" + url + "/files/" + name + "/club\"/>";
        if (lessons)
            body += "<database_qrx name=\"qrx_Zelk\"><qrx_Zelk engine=\"soap\" url=\"" + url + "/record/" + name +
                    "\" endpoint=\"https://service.example/Zelk.svc\" scenario_actif=\"S1\">"
                    "<scenario nom=\"S1\" nature=\"*\"/><scenario nom=\"S2\" nature=\"A\"/></qrx_Zelk></database_qrx>";
        // The settings go to disk first and are then loaded from there, so the document in memory
        // and the file agree at the start. The scenario test later reads the same file to see
        // whether a choice was saved.
        ASSERT_TRUE(WriteBytes(
            advXmlDocument::GetAppSettingsPath(),
            std::string(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main>" + body + "</main>").utf8_str())));
        ASSERT_TRUE(advApp::GetXmlSettings()->LoadAsAppSettings());
    }
    // A frame with both panes, the banner and the message pane.
    void Panes()
    {
        // The order matters: the connection is opened from the profile in the settings, and the
        // panes are then built on the context's base, so settings come first, connection second,
        // windows last.
        Settings(true);
        ASSERT_TRUE(myApp::GetContext()->ReopenDatabaseQRX());
        frame = new advAuiFrame(advContext().SetLabel("QRX").SetSize(wxSize(1200, 800)));
        advAuiManager* manager = frame->GetManager();
        // MessageLines looks for this pane in the frame, and without it would return an empty
        // list.
        manager->AddMainMessagePane();
        courses = new panelCoursQRX(advContext().SetParent(frame), myApp::GetContext()->GetBase());
        // Nothing in the fixture connects the courses pane to the pupils pane or to the banner.
        // What they share is the base and this frame with its named panes, so the names given here
        // must stay the classes' own constants.
        manager->AddPane(courses, wxAuiPaneInfo().Name(panelCoursQRX::PANE).CentrePane());
        pupils = new panelEleveQRX(advContext().SetParent(frame), myApp::GetContext()->GetBase());
        manager->AddPane(pupils, wxAuiPaneInfo().Name(panelEleveQRX::PANE).Bottom().MinSize(600, 300));
        banner = new vpeAuiToolBar(advContext().SetParent(frame));
        manager->AddPane(banner, wxAuiPaneInfo().Name(panelEleveQRX::BANNER).ToolbarPane().Top());
        // The wxAUI manager applies added panes only at Update, so it is called once after the
        // last AddPane.
        manager->Update();
        frame->Show();
        grid = courses->GetGrid();
    }
    int Col(const char* name) { return grid->GetColumnOf(name); }
    // "o" for the "ok" image, "k" for "ko", per day then Total.
    wxString CellImages(int row)
    {
        // The result has eight letters, Jour1 to Jour7 and then Total. "ookooook" means that Jour3
        // and Total are "ko". Image 1 reads as "o", and any other index as "k".
        wxString text;
        for (const char* column : {"Jour1", "Jour2", "Jour3", "Jour4", "Jour5", "Jour6", "Jour7", "Total"})
            text += grid->GetCellImage(row, Col(column)) == 1 ? "o" : "k";
        return text;
    }
    wxString LabelImages()
    {
        wxString text;
        for (const char* column : {"Jour1", "Jour2", "Jour3", "Jour4", "Jour5", "Jour6", "Jour7", "Total"})
            text += grid->GetLabelImage(Col(column)) == 1 ? "o" : "k";
        return text;
    }
    wxString Banner() const { return banner->GetContent().text; }
    std::vector<wxString> MessageLines() const
    {
        std::vector<wxString> lines;
        // When there is no message pane the table stays null, the loop does not run and the result
        // is empty, so a search for a line fails as a plain test failure.
        advPanelMessage* pane = advAuiFrame::FindAuiMessage(frame);
        const sqlTable* table = pane ? pane->GetGrid()->GetMessageTable() : nullptr;
        for (int r = 0; table && r < table->GetNbRows(); ++r)
            lines.push_back(table->GetCellByName("Text", r));
        return lines;
    }

    // Taken when the fixture is built, before SetUp moves the data path. TearDown returns to this
    // directory.
    const wxString resources = wxGetCwd();
    TempFolder folder{"rt-qrxpanes"};
    wxString name, served, url;
    wxXmlNode database{wxXML_ELEMENT_NODE, "sqlite"};
    // Answers are set before the call that asks and are used in order. The entries pile up through
    // a test unless it clears them, so the expected counts include earlier questions.
    RecordingPrompt prompt;
    // These pointers own nothing: the frame owns its child windows, and TearDown destroys the
    // frame through the list of top-level windows. They stay null until Panes has run.
    advAuiFrame* frame = nullptr;
    panelCoursQRX* courses = nullptr;
    panelEleveQRX* pupils = nullptr;
    vpeAuiToolBar* banner = nullptr;
    advGridCoursQRX* grid = nullptr;

private:
    wxString m_previousData;
    wxConfigBase* m_previousConfig = nullptr;
    advXmlDocument m_previousSettings;
};

TEST_F(QRXPanesTest, AWeekOnTheDashboardAndItsMarks)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    const sqlTable* table = grid->GetTable();
    // Four slots make two rows because a row is a course and its days are columns: P1 has slots 31
    // and 33, P2 has 32 and 34. P1 is expected first although the reply starts with P2.
    ASSERT_EQ(table->GetNbRows(), 2);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(table->GetCellByName("Code_prestation", 0), "P1");
    EXPECT_EQ(grid->GetWeekText(), "Du Mercredi 03/01/2024 Au Mardi 09/01/2024");
    const char* names[] = {"Mer", "Jeu", "Ven", "Sam", "Dim", "Lun", "Mar"};
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(grid->GetColLabelValue(Col(wxString::Format("Jour%d", day).c_str())), names[day - 1]);
    EXPECT_EQ(grid->GetColLabelValue(Col("Total")), "Tot.");
    EXPECT_EQ(grid->GetColLabelValue(Col("Code_langue")), "Info");

    // Every cell and lower label "ok" after a load.
    EXPECT_EQ(CellImages(0), "oooooooo");
    EXPECT_EQ(LabelImages(), "oooooooo");
    // A day click: "ko" in the cell, its label, the course's total and the
    // Total label; a second click restores everything.
    grid->ClickCell(0, Col("Jour3"));
    // Only the third and eighth letters change: the clicked day and the course's own total. The
    // other course keeps its marks, yet the column label turns "ko", so one "ko" cell in the
    // column is enough for that.
    EXPECT_EQ(CellImages(0), "ookooook");
    EXPECT_EQ(CellImages(1), "oooooooo");
    EXPECT_EQ(LabelImages(), "ookooook");
    grid->ClickCell(0, Col("Jour3"));
    EXPECT_EQ(CellImages(0), "oooooooo");
    EXPECT_EQ(LabelImages(), "oooooooo");
    // "Tot." toggles the course.
    grid->ClickCell(1, Col("Total"));
    EXPECT_EQ(CellImages(1), "kkkkkkkk");
    grid->ClickCell(1, Col("Total"));
    EXPECT_EQ(CellImages(1), "oooooooo");
    // A lower label inverts the column; the upper row and the labels before
    // Jour1 change nothing.
    grid->OnColCustomClick(1, Col("Jour2"));
    // The first argument of OnColCustomClick is the label row, 0 for the upper and 1 for the
    // lower. Both courses lose Jour2, and with it their totals, even P1, which has no slot on
    // Thursday.
    EXPECT_EQ(CellImages(0), "okoooook");
    EXPECT_EQ(CellImages(1), "okoooook");
    grid->OnColCustomClick(1, Col("Jour2"));
    EXPECT_EQ(LabelImages(), "oooooooo");
    grid->OnColCustomClick(0, Col("Jour2"));
    grid->OnColCustomClick(1, Col("Heure"));
    grid->OnColCustomClick(0, Col("Heure"));
    EXPECT_EQ(LabelImages(), "oooooooo");
    grid->ClickCell(0, Col("Heure"));
    EXPECT_EQ(CellImages(0), "oooooooo");

    // A 0 cell: grey, no number, still an image (Saturday of P2).
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(1, Col("Jour4"));
    // Slot 34 exists but nobody is booked on it, so this checks the zero count itself and not a
    // day without a slot.
    advGridCellContext* empty = SendCellContext(grid, 1, Col("Jour4"), attr, false);
    attr->DecRef();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text, "");
    EXPECT_EQ(empty->bkColorStart, wxColour(192, 192, 192));
    EXPECT_EQ(empty->bkColorEnd, wxColour(230, 230, 230));
    EXPECT_EQ(empty->bitmaps.GetCount(), 1u);
    attr = grid->GetOrCreateCellAttr(0, Col("Jour1"));
    advGridCellContext* full = SendCellContext(grid, 0, Col("Jour1"), attr, false);
    attr->DecRef();
    EXPECT_EQ(full->text, "1");
    EXPECT_EQ(full->bkColorStart, wxColour(255, 255, 255));
    EXPECT_TRUE(full->font.GetWeight() >= wxFONTWEIGHT_BOLD);

    // Smoke: the labels and cells are painted; the 0 cell is grey at its
    // top, a count white.
    const wxImage labels = DrawLabels(grid);
    const int left = grid->CellToRect(0, Col("Jour1")).x;
    const int right = grid->CellToRect(0, Col("Total")).GetRight();
    // The strip covers the top 10 pixels from the left of Jour1 to the right of Total. More than
    // two colours there means that text was drawn over the background and the fill.
    EXPECT_GT(Colours(labels.GetSubImage(wxRect(left, 0, right - left, 10))), 2) << "the week text over the days";
    const wxImage zero = DrawCell(grid, 1, Col("Jour4"));
    // The sample lies 3 pixels from the right edge and 2 from the top, away from the middle of the
    // cell. Equal red and blue mean grey, and the range 185 to 235 holds the gradient from 192 to
    // 230 with a few levels to spare for rounding.
    const int x = zero.GetWidth() - 3;
    EXPECT_EQ(zero.GetRed(x, 2), zero.GetBlue(x, 2));
    EXPECT_GE(zero.GetRed(x, 2), 185);
    EXPECT_LE(zero.GetRed(x, 2), 235);
    const wxImage count = DrawCell(grid, 0, Col("Jour1"));
    EXPECT_EQ(count.GetRed(count.GetWidth() / 2, 2), 255);
    EXPECT_GT(Colours(count), 2);
}

TEST_F(QRXPanesTest, SelectedRowsListTheirPupils)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    EXPECT_EQ(Banner(), "");
    // P1 keeps Wednesday and Friday, P2 Thursday only.
    for (const char* day : {"Jour2", "Jour4", "Jour5", "Jour6", "Jour7"})
        grid->ClickCell(0, Col(day));
    // P2 also loses Jour4, so slot 34 is left out of the selection sent below for its mark,
    // whatever its count.
    for (const char* day : {"Jour1", "Jour3", "Jour4", "Jour5", "Jour6", "Jour7"})
        grid->ClickCell(1, Col(day));
    grid->SelectRow(0, false);
    grid->SelectRow(1, true);
    // The slots come row by row, and by day inside a row: P1 gives 31 (Wednesday) and 33 (Friday),
    // then P2 gives 32 (Thursday). They are not sorted by number or by date across courses.
    EXPECT_EQ(grid->SendSelection(), (std::vector<int32_t>{31, 33, 32}));
    const sqlTable* listed = pupils->GetGrid()->GetTable();
    ASSERT_EQ(listed->GetNbRows(), 3);
    EXPECT_EQ(pupils->GetGrid()->GetNumberRows(), 3);
    // The list is ordered by name and not by slot: BLANC comes first although her slot, 32, was
    // sent last.
    EXPECT_EQ(listed->GetCellByName("Identite", 0), "BLANC,Eve");
    EXPECT_EQ(Banner(), "3 Eleves");
    grid->ClearSelection();
    grid->SelectRow(1, false);
    grid->SendSelection();
    EXPECT_EQ(Banner(), wxString::FromUTF8("1 Elève"));
    // Thursday was the only day left to the selected course, so the selection now holds no slot.
    // The pupils' grid must be emptied and not left showing the previous pupil.
    grid->ClickCell(1, Col("Jour2"));
    grid->SendSelection();
    EXPECT_EQ(Banner(), wxString::FromUTF8("Aucun Elève"));
    EXPECT_EQ(pupils->GetGrid()->GetNumberRows(), 0);
    grid->ClickCell(0, Col("Jour3"));
    grid->ClearSelection();
    grid->SelectRow(0, false);
    grid->SendSelection();
    EXPECT_EQ(Banner(), wxString::FromUTF8("1 Elève"));
}

TEST_F(QRXPanesTest, NothingChangesWithoutLessonsDatabase)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    myApp::GetContext()->CloseDatabaseQRX();
    // 8 January is a Monday, so a partial change would show as "Lun" in Jour1. The old rows, week
    // text and label together prove that a refused load leaves the whole dashboard as it was.
    EXPECT_FALSE(courses->SetWeek(sqlDate(2024, 1, 8), "S1"));
    EXPECT_EQ(grid->GetTable()->GetNbRows(), 2);
    EXPECT_EQ(grid->GetWeekText(), "Du Mercredi 03/01/2024 Au Mardi 09/01/2024");
    EXPECT_EQ(grid->GetColLabelValue(Col("Jour1")), "Mer");
    EXPECT_FALSE(pupils->GetGrid()->LoadEleves({31}));
    EXPECT_EQ(Banner(), "");
}

TEST_F(QRXPanesTest, WithoutBannerThePupilsStillLoad)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    // The manager has to let go of the pane before the window is destroyed, otherwise it would go
    // on laying out a window that no longer exists. The pointer is then cleared because Banner()
    // would follow it.
    frame->GetManager()->DetachPaneByName(panelEleveQRX::BANNER, true);
    banner->Destroy();
    banner = nullptr;
    grid->SelectRow(0, false);
    grid->SendSelection();
    EXPECT_EQ(pupils->GetGrid()->GetTable()->GetNbRows(), 2);
    EXPECT_EQ(pupils->GetGrid()->GetNumberRows(), 2);
}

TEST_F(QRXPanesTest, RecordPageOfTheSelectedPupil)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    grid->SelectRow(0, false);
    grid->SendSelection();
    advGridEleveQRX* list = pupils->GetGrid();
    ASSERT_EQ(list->GetTable()->GetNbRows(), 2);
    EXPECT_FALSE(pupils->GetToolBar()->GetToolEnabled(panelEleveQRX::ID_PALMARES));
    RecordingLauncher launcher;
    EXPECT_FALSE(pupils->OpenPalmares()) << "nothing selected";
    list->SelectRow(0, false);
    // The tool's state is refreshed by an explicit call after each change of selection in this
    // test, once when a row is selected and once when the selection is cleared.
    pupils->UpdateToolPalmares();
    EXPECT_TRUE(pupils->GetToolBar()->GetToolEnabled(panelEleveQRX::ID_PALMARES));
    ASSERT_TRUE(pupils->OpenPalmares());
    ASSERT_EQ(launcher.launched.size(), 1u);
    // The address is the last argument of the launched command. Row 0 is Léa Dupont, and her key
    // joins name, unaccented first name, sex and birth year with "|", which is written %7C inside
    // an address.
    EXPECT_EQ(launcher.launched[0].back(),
              url + "/files/" + name + "/club/resultat/palmares.php?key_open=DUPONT%7CLEA%7CF%7C2012");
    list->ClearSelection();
    pupils->UpdateToolPalmares();
    EXPECT_FALSE(pupils->GetToolBar()->GetToolEnabled(panelEleveQRX::ID_PALMARES));
    // Smoke: the pupils' cells and labels are painted.
    EXPECT_GT(Colours(DrawCell(list, 0, list->GetColIndex("Identite"))), 2);
    EXPECT_GT(Colours(DrawLabels(list)), 2);
}

TEST_F(QRXPanesTest, PointsFromTheClubSite)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    grid->SelectRow(0, false);
    grid->SelectRow(1, true);
    grid->SendSelection();
    sqlTable* listed = pupils->GetGrid()->GetTable();
    ASSERT_EQ(listed->GetNbRows(), 3);
    ClubReply(R"({"erreur":0,"brisalp":[{"Code_coureur":"QRX7","Key_Open":"DUPONT|LEA|F|2012","Nom":"DUPONT",)"
              R"("Prenom":"Léa","Sexe":"F","An":"2012","Pts":"44.5"}]})");
    // Refused: nothing asked of the site.
    prompt.answers = {wxNO};
    EXPECT_FALSE(pupils->UpdatePoints());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].caption, "Information");
    EXPECT_TRUE(
        prompt.entries[0].text.StartsWith(wxString::FromUTF8("Confirmation Mise à Jour des Points à partir du ")));
    // Rows follow the names: BLANC is 0, DUPONT 1 and MARTIN 2. Row 1 is the pupil the club's
    // reply knows, so a null here shows that refusing the question left her points alone.
    EXPECT_TRUE(listed->IsCellNullByName("Point_net", 1));
    prompt.answers = {wxYES};
    ASSERT_TRUE(pupils->UpdatePoints());
    EXPECT_EQ(listed->GetCellByName("Identite", 1), wxString::FromUTF8("DUPONT,Léa"));
    // The site sends the points as the text "44.5" and they are read back as a number. BLANC is
    // absent from the reply, so her points stay null and do not become 0.
    EXPECT_EQ(listed->GetCellDoubleByName("Point_net", 1), 44.5);
    EXPECT_TRUE(listed->IsCellNullByName("Point_net", 0));

    // Errors counted by the site: its messages in the message pane, the
    // grid as it was.
    ClubReply(R"({"erreur":2,"msg_erreur":["Clé inconnue","Saison close"]})");
    // The 44.5 of the successful update is removed first. The null checked after the failed
    // exchange can then only mean that nothing was written.
    listed->SetCellNullByName("Point_net", 1);
    prompt.answers = {wxYES};
    EXPECT_FALSE(pupils->UpdatePoints());
    const std::vector<wxString> lines = MessageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*** Nombre d'erreurs = 2 ***"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), wxString::FromUTF8("Clé inconnue")), lines.end());
    EXPECT_TRUE(listed->IsCellNullByName("Point_net", 1));
    // No "erreur": the exchange failed.
    ClubReply(R"({"brisalp":[]})");
    prompt.answers = {wxYES};
    EXPECT_FALSE(pupils->UpdatePoints());
    const std::vector<wxString> after = MessageLines();
    // A reply without "erreur" must not be read as zero errors: it counts as a failed exchange,
    // with its own message.
    EXPECT_NE(std::find(after.begin(), after.end(), "Echange Connexion Internet Impossible !"), after.end());
}

TEST_F(QRXPanesTest, RenumberingTheLessonsDatabaseIsAskedFirst)
{
    Panes();
    // A lessons database holding the member and circuit numbers.
    auto* lessons = new sqlSQLite("Base QRX / SQL-Server", false);
    // The engine is a local SQLite file with just the two tables and columns that the renumbering
    // touches. It is installed after Panes, which has already opened the web profile, and the test
    // keeps its pointer to count rows later, so it must stay installed to the end.
    ASSERT_TRUE(lessons->Connect(wxString(), folder.File("lessons.db3"), wxString(), wxString(), 0, wxString()));
    ASSERT_TRUE(lessons->Query("Create Table Adherent (Numero_Adherent varchar(20))"));
    ASSERT_TRUE(lessons->Query("Create Table Bris_Alp (Numero_Open varchar(20))"));
    ASSERT_TRUE(lessons->Query("Insert Into Adherent Values ('L00452')"));
    ASSERT_TRUE(lessons->Query("Insert Into Bris_Alp Values ('L00452')"));
    myApp::GetContext()->SetLessonsEngine(lessons);
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    grid->SelectRow(0, false);
    grid->SendSelection();
    ClubReply(R"({"erreur":0,"brisalp":[{"Code_coureur":"KVB00452","Key_Open":"DUPONT|LEA|F|2012","Nom":"DUPONT",)"
              R"("Prenom":"Léa","Sexe":"F","An":"2012","Pts":"12"}]})");
    // The default of -1 is a value that Count(*) cannot give, so it cannot be mistaken for a real
    // count.
    const auto count = [&](const char* sql) { return lessons->SelectInt(sql, -1); };
    // The points are taken; the renumbering is refused.
    prompt.answers = {wxYES, wxNO};
    // The two answers go to two questions, the update itself and then the renumbering. Refusing
    // the second does not undo the first: the call still succeeds, and the 12 points are in the
    // list.
    ASSERT_TRUE(pupils->UpdatePoints());
    ASSERT_EQ(prompt.entries.size(), 2u);
    // The club code KVB00452 leads from the short number L00452 to the long one, L and nine
    // digits: L000000452. The question must show both, since the change is made in the lessons
    // database.
    EXPECT_NE(prompt.entries[1].text.Find(wxString::FromUTF8("L00452 → L000000452")), wxNOT_FOUND)
        << prompt.entries[1].text;
    EXPECT_EQ(count("Select Count(*) From Adherent Where Numero_Adherent = 'L00452'"), 1);
    EXPECT_EQ(pupils->GetGrid()->GetTable()->GetCellDoubleByName("Point_net", 0), 12);
    // Accepted: both tables follow.
    prompt.answers = {wxYES, wxYES};
    // The earlier refusal left the old number in place, so the same reply raises the same question
    // again, and this time both tables must change together.
    ASSERT_TRUE(pupils->UpdatePoints());
    EXPECT_EQ(count("Select Count(*) From Adherent Where Numero_Adherent = 'L000000452'"), 1);
    EXPECT_EQ(count("Select Count(*) From Bris_Alp Where Numero_Open = 'L000000452'"), 1);
    const std::vector<wxString> lines = MessageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), wxString::FromUTF8("Adhérent L00452 renuméroté L000000452")),
              lines.end());
}

TEST_F(QRXPanesTest, ASilentClubSiteFailsWithinItsTimeLimit)
{
    Panes();
    ASSERT_TRUE(courses->SetWeek(kWednesday, "S1"));
    grid->SelectRow(0, false);
    grid->SendSelection();
    ClubReply(R"({"erreur":0,"brisalp":[]})");
    // The marker file sits beside the reply and carries its full name plus ".stall". The club
    // address is switched below from the /files/ route to /record/ for this test.
    ASSERT_TRUE(WriteBytes(served + "/club/resultat/echange/brisalp.php.stall", "5"));
    wxXmlNode* club = advApp::GetXmlSettings()->GetMainNode("club_qrx", false);
    ASSERT_NE(club, nullptr);
    // The address and the limit are changed in the loaded settings only, after the panes were
    // built, so the update has to read them when it runs and not when the pane is created.
    advXmlDocument::SetAttribute(club, "server", url + "/record/" + name + "/club");
    advXmlDocument::SetAttribute(club, "timeout_ms", "300");
    prompt.answers = {wxYES};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pupils->UpdatePoints());
    // The limit is 300 ms and the check allows 4 seconds, which leaves room for a slow machine.
    // The steady clock is used because a change of the system time would upset the measure.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    const std::vector<wxString> lines = MessageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Recherche Club QRX Impossible !"), lines.end());
    EXPECT_TRUE(pupils->GetGrid()->GetTable()->IsCellNullByName("Point_net", 0));
}

// ---------------------------------------------------------------- main window

class QRXMainWindowTest : public QRXPanesTest
{
protected:
    // Settings has to be called first, because the main window's commands rely on the loaded
    // profile. TearDown destroys the window along with the other top-level ones.
    void Open()
    {
        main = new myAuiFrameMain(advContext().SetLabel("main"));
        main->Show();
    }
    wxWindow* Pane(const char* pane) const
    {
        // For an unknown name GetPane returns an invalid pane record and not a null pointer, so
        // IsOk has to be asked before the window is used.
        const wxAuiPaneInfo& info = main->GetManager()->GetPane(pane);
        return info.IsOk() ? info.window : nullptr;
    }
    // Replaces the devices command with one that just reports success, so that no dialog can stop
    // the test. As a member it is in place before Open builds the window and lasts until the
    // fixture is destroyed.
    myAuiFrameMain::CommandMakerHook::Scope noDeviceDialog{myMainCommand::ID_DEVICES,
                                                           [](myAuiFrameMain&, int) { return true; }};
    myAuiFrameMain* main = nullptr;
};

TEST_F(QRXMainWindowTest, WithoutLessonsDatabaseTheBoxAndNoPane)
{
    Settings(false);
    Open();
    main->RunCommand(myMainCommand::ID_SKI_SCHOOL);
    // Exactly one message is expected, and none of the three panes may be left behind by the
    // command that failed.
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, wxString::FromUTF8("Aucune Connexion à la base Q.R.X. !"));
    EXPECT_EQ(prompt.entries[0].caption, "Erreur");
    EXPECT_EQ(Pane(panelCoursQRX::PANE), nullptr);
    EXPECT_EQ(Pane(panelEleveQRX::PANE), nullptr);
    EXPECT_EQ(Pane(myAuiFrameMain::PANE_COURSES_TOOLBAR), nullptr);
}

TEST_F(QRXMainWindowTest, PanesToolBarRefreshAndTheScenarioChoice)
{
    Settings(true);
    Open();
    main->RunCommand(myMainCommand::ID_SKI_SCHOOL);
    EXPECT_TRUE(prompt.entries.empty());
    auto* dashboard = dynamic_cast<panelCoursQRX*>(Pane(panelCoursQRX::PANE));
    ASSERT_NE(dashboard, nullptr);
    EXPECT_NE(dynamic_cast<panelEleveQRX*>(Pane(panelEleveQRX::PANE)), nullptr);
    EXPECT_NE(dynamic_cast<vpeAuiToolBar*>(Pane(panelEleveQRX::BANNER)), nullptr);
    EXPECT_EQ(main->GetManager()->GetPane(panelCoursQRX::PANE).caption, "Tableau de bord des cours");
    EXPECT_FALSE(main->GetManager()->GetPane(panelCoursQRX::PANE).HasCloseButton());
    ASSERT_NE(Pane(myAuiFrameMain::PANE_COURSES_TOOLBAR), nullptr);
    auto* date = dynamic_cast<wxDatePickerCtrl*>(main->FindWindow(myMainCommand::ID_COURSES_DATE));
    auto* choice = dynamic_cast<advTextCtrlButtonMultiChoice*>(main->FindWindow(myMainCommand::ID_COURSES_SCENARIO));
    ASSERT_NE(date, nullptr);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetValue(), "S1");
    EXPECT_EQ(date->GetValue().GetWeekDay(), wxDateTime::Sun) << "the school's default day";

    // An empty scenario text: nothing loads.
    choice->SetValue(wxString());
    // The refresh needs a scenario: with an empty text it returns false and the table stays empty.
    // The date and the scenario are then both set before the refresh that is meant to succeed.
    EXPECT_FALSE(main->RefreshCourses());
    EXPECT_EQ(dashboard->GetGrid()->GetTable()->GetNbRows(), 0);
    date->SetValue(kWednesday.GetDateTime());
    choice->SetValue("S1");
    // The courses menu's "&Rafraichir", once, before "&Sortie".
    wxMenuBar* menus = main->GetMenuBar();
    ASSERT_NE(menus, nullptr);
    const int cours = menus->FindMenu("Cours");
    ASSERT_NE(cours, wxNOT_FOUND);
    EXPECT_EQ(menus->FindMenu("Sortie"), cours + 1);
    ASSERT_NE(menus->GetMenu(static_cast<size_t>(cours))->FindItem(myMainCommand::ID_COURSES_REFRESH), nullptr);
    wxCommandEvent refresh(wxEVT_MENU, myMainCommand::ID_COURSES_REFRESH);
    // The event goes through the window's own handler, as a real menu choice does, and the command
    // is then run directly. Both must give 2 rows: a refresh replaces the week, and adding to it
    // would give 4.
    main->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(dashboard->GetGrid()->GetTable()->GetNbRows(), 2);
    main->RunCommand(myMainCommand::ID_COURSES_REFRESH);
    EXPECT_EQ(dashboard->GetGrid()->GetTable()->GetNbRows(), 2);
    EXPECT_EQ(dashboard->GetGrid()->GetWeekText(), "Du Mercredi 03/01/2024 Au Mardi 09/01/2024");

    // The multiple choice closes: its text is kept and saved.
    choice->SetValue("S1, S2");
    // No list was really opened, so the closing event is made by hand, with the control set as its
    // source.
    wxCommandEvent closeUp(wxEVT_COMBOBOX_CLOSEUP, myMainCommand::ID_COURSES_SCENARIO);
    closeUp.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(closeUp);
    // The choice is checked twice, in the loaded settings and then in the file on disk, since a
    // change kept only in memory would be lost at the next start.
    EXPECT_EQ(advXmlDocument::GetAttribute(myBaseQRX::GetConfigNode(), "scenario_actif", wxString()), "S1, S2");
    const std::string saved = ReadBytes(advXmlDocument::GetAppSettingsPath());
    EXPECT_NE(saved.find("scenario_actif=\"S1, S2\""), std::string::npos) << saved;

    // The command again builds the panes anew, once each.
    main->RunCommand(myMainCommand::ID_SKI_SCHOOL);
    // Panes are counted by name over the whole list, because GetPane stops at the first match and
    // would hide a duplicate. The dashboard pointer fetched earlier is not used again, since the
    // command has built new panes.
    int dashboards = 0;
    for (size_t i = 0; i < main->GetManager()->GetAllPanes().GetCount(); ++i)
        dashboards += main->GetManager()->GetAllPanes()[i].name == panelCoursQRX::PANE ? 1 : 0;
    EXPECT_EQ(dashboards, 1);
    int coursesMenus = 0;
    for (size_t i = 0; i < menus->GetMenuCount(); ++i)
        coursesMenus += menus->GetMenuLabelText(i) == "Cours" ? 1 : 0;
    EXPECT_EQ(coursesMenus, 1);
}

// The new race from the competitions tree (the date dialog answered) and
// the transfer command, through the main window.
TEST_F(QRXMainWindowTest, NewRaceFromTheTreeAndTheTransferCommand)
{
    Settings(true);
    Open();
    main->RunCommand(myMainCommand::ID_SKI_SCHOOL);
    auto* dashboard = dynamic_cast<panelCoursQRX*>(Pane(panelCoursQRX::PANE));
    ASSERT_NE(dashboard, nullptr);
    ASSERT_TRUE(dashboard->SetWeek(kWednesday, "S1"));
    dashboard->GetGrid()->SelectRow(0, false);
    dashboard->GetGrid()->SelectRow(1, true);
    dashboard->GetGrid()->SendSelection();
    auto* listed = dynamic_cast<panelEleveQRX*>(Pane(panelEleveQRX::PANE));
    // These three pupils are the basis of the later checks: the race made from the tree and the
    // transfer must each write 3 rows in Resultat.
    ASSERT_EQ(listed->GetGrid()->GetTable()->GetNbRows(), 3);
    sqlEngine* engine = myApp::GetContext()->GetEngine();
    // Disciplines are stored by season, so the two rows added below have to carry the active one
    // for the new races to find them.
    const wxString season = dashboard->GetBase()->GetActiveSaison();
    ASSERT_TRUE(engine->Query("Insert Into Discipline (Code_activite, Code_entite, Code_saison, Code, Libelle) Values "
                              "('QRX', 'QRX', '" +
                              season + "', 'GS', 'Geant'), ('QRX', 'QRX', '" + season + "', 'F', 'Libre')"));

    // The date dialog's layout from the data folder.
    std::error_code linked;
    // The data path points at the temporary folder, which has no layouts, so its "res" is linked
    // to the real one. The overload with an error code does not throw, and the assertion after it
    // reports the reason.
    std::filesystem::create_directory_symlink((resources + "/res").utf8_string(), (folder.path + "/res").utf8_string(),
                                              linked);
    ASSERT_FALSE(linked) << linked.message();
    main->RunCommand(myMainCommand::ID_COURSES_NEW_RACE);
    const wxAuiPaneInfo& pane = main->GetManager()->GetPane(myPanelNavigationCreation::PANE);
    auto* tree = dynamic_cast<myPanelNavigationCreation*>(pane.window);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(pane.IsFloating());
    EXPECT_FALSE(pane.IsDockable());
    EXPECT_EQ(pane.caption, wxString::FromUTF8("Arborescence des Compétitions"));

    wxXmlDocument navigation;
    wxStringInputStream text("<competition><folder circuit=\"BRISALP\" discipline=\"GS\"><item name=\"GS\"/>"
                             "</folder><folder><item name=\"libre\"/></folder></competition>");
    ASSERT_TRUE(navigation.Load(text));
    // The node given to Choose is the item inside a folder. The circuit and the discipline stand
    // on the folder and not on the item, so the choice has to look at the parent. The second
    // folder has neither and serves as the plain case.
    wxXmlNode* giant = navigation.GetRoot()->GetChildren()->GetChildren();
    wxXmlNode* plain = navigation.GetRoot()->GetChildren()->GetNext()->GetChildren();
    // Builds the function that plays the user: it runs while the modal dialog is open, sets 12
    // February 2024 and the given time, then closes the dialog with the given button.
    const auto answer = [](int hour, int minute, int button) {
        return [hour, minute, button](wxDialog* dialog) {
            auto* date = dynamic_cast<dialogChoixDate*>(dialog);
            ASSERT_NE(date, nullptr);
            date->GetDatePicker()->SetValue(wxDateTime(12, wxDateTime::Feb, 2024));
            date->GetTimePicker()->SetValue(wxDateTime(12, wxDateTime::Feb, 2024, hour, minute));
            dialog->EndModal(button);
        };
    };
    int code = -1;
    {
        // The script must exist before Choose is called, because Choose does not return until the
        // dialog is closed. The block limits the script to this one dialog.
        testModalScript script{answer(14, 5, wxID_OK)};
        code = tree->Choose(giant);
    }
    ASSERT_GT(code, 0);
    EXPECT_FALSE(main->GetManager()->GetPane(myPanelNavigationCreation::PANE).IsShown());
    ASSERT_FALSE(prompt.entries.empty());
    EXPECT_EQ(prompt.entries.back().text, wxString::Format(wxString::FromUTF8("Compétition n°%d ajoutée ..."), code));
    const wxString where = wxString::Format(" Where Code_evenement = %d", code);
    // The hour chosen in the dialog is stored as text with a two-digit minute: 14 and 5 give
    // "14h05". The discipline and the circuit come from the folder, GS and BRISALP.
    EXPECT_EQ(engine->SelectString("Select Tir From Epreuve" + where), "14h05");
    EXPECT_EQ(engine->SelectString("Select Code_discipline From Epreuve" + where), "GS");
    EXPECT_EQ(engine->SelectString("Select Info From Epreuve" + where), "BRISALP");
    EXPECT_EQ(engine->SelectInt("Select Count(*) From Resultat" + where), 3);

    // Cancelled: nothing is made and the pane closes all the same.
    const int events = engine->SelectInt("Select Count(*) From Evenement");
    // The command shows the pane again and the test goes on with the same tree pointer, so it
    // relies on the panel being hidden after a choice and not destroyed.
    main->RunCommand(myMainCommand::ID_COURSES_NEW_RACE);
    EXPECT_TRUE(main->GetManager()->GetPane(myPanelNavigationCreation::PANE).IsShown());
    {
        testModalScript script{answer(9, 30, wxID_CANCEL)};
        EXPECT_EQ(tree->Choose(plain), -1);
    }
    EXPECT_FALSE(main->GetManager()->GetPane(myPanelNavigationCreation::PANE).IsShown());
    EXPECT_EQ(engine->SelectInt("Select Count(*) From Evenement"), events);
    // Without discipline the race is "F".
    {
        testModalScript script{answer(9, 30, wxID_OK)};
        const int free = tree->Choose(plain);
        ASSERT_GT(free, 0);
        // The plain folder names no discipline, so "F" is the fallback. It is one of the two
        // disciplines inserted for the season above.
        EXPECT_EQ(engine->SelectString(
                      wxString::Format("Select Code_discipline From Epreuve Where Code_evenement = %d", free)),
                  "F");
    }

    // The transfer command: asked first, No by default.
    prompt.entries.clear();
    prompt.answers = {wxNO};
    EXPECT_FALSE(main->TransferPupilsTo(12));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              wxString::FromUTF8("Confirmation du Transfert des Elèves vers la Compétition 12 ?"));
    EXPECT_TRUE(prompt.entries[0].style & wxNO_DEFAULT);
    EXPECT_EQ(engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 12"), 0);
    prompt.answers = {wxYES};
    EXPECT_TRUE(main->TransferPupilsTo(12));
    // Three entries in all: the question that was refused, the same question asked again, and the
    // message that reports success.
    ASSERT_EQ(prompt.entries.size(), 3u);
    EXPECT_EQ(prompt.entries[2].text, wxString::FromUTF8("Transfert des Elèves vers la Compétition 12 Ok ..."));
    EXPECT_EQ(engine->SelectInt("Select Count(*) From Resultat Where Code_evenement = 12"), 3);
    // Without selected competition the command asks nothing.
    EXPECT_FALSE(main->TransferPupils());
    EXPECT_EQ(prompt.entries.size(), 3u);

    // A competition named after the selected course; none without course.
    const int before = engine->SelectInt("Select Count(*) From Evenement");
    // With no course selected there is nothing to name the competition after, so the call returns
    // false and the number of events must not move.
    dashboard->GetGrid()->ClearSelection();
    EXPECT_FALSE(dashboard->CreateCompetitionFromCours(sqlDate(2024, 2, 12)));
    EXPECT_EQ(engine->SelectInt("Select Count(*) From Evenement"), before);
    dashboard->GetGrid()->SelectRow(0, false);
    EXPECT_TRUE(dashboard->CreateCompetitionFromCours(sqlDate(2024, 2, 12)));
    // The new competition's code is not returned, so it is found as the highest one. This holds as
    // long as new events get growing codes and nothing else adds one in between.
    const int course = engine->SelectInt("Select Max(Code) From Evenement");
    EXPECT_NE(engine->SelectString(wxString::Format("Select Nom From Evenement Where Code = %d", course))
                  .Find(wxString::FromUTF8(" (N°")),
              wxNOT_FOUND);
    // Compared with the list as it stands now and not with a fixed 3, because the selection has
    // just been changed.
    EXPECT_EQ(engine->SelectInt(wxString::Format("Select Count(*) From Resultat Where Code_evenement = %d", course)),
              listed->GetGrid()->GetTable()->GetNbRows());
}
} // namespace
