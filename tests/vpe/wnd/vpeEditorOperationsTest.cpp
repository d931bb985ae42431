// The page editor's document operations under a real window library: page
// breaks and the page events, the flow tests, measured sizes of objects
// still to be made, the dialogs' life, the window shape, and the exports
// written through the engine with their error and their offer to open the
// file (prompt and launcher recorded).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "testX11.h"
#include "vpeEditorTestSupport.h"

namespace
{
// The helpers build a small report and read its export back. The tests also lean on what the base
// fixture records: Take() hands over the events seen so far and empties the list, so a bare Take()
// before a step clears what the set-up sent.
class VpeEditorOperationsTest : public VpeEditorTest
{
protected:
    // A text of the template band (label or body) on the current page.
    static vpeObject* Text(vpeEditor* editor, const wxString& text, int x, int y, const wxString& band)
    {
        vpeContext context;
        // GetTemplate(true) makes the template when there is none, so the first call of this
        // helper also gives the editor its template. The group id found by band name is what
        // places the text in a label or body row of the grid exports.
        context.SetTextObject(text).SetRect(x, y, 200, 50).SetGroupId(editor->GetTemplate(true)->GetGroupId(band));
        return editor->CreateObject(context);
    }
    // What python's zipfile lists of a workbook, with the sheet names.
    static std::string WorkbookSheets(const wxString& file)
    {
        // The quotes pass through three readers: \\\" here is \" for the shell and a plain " for
        // python, giving the pattern <sheet name="([^"]*)". Python prints the list itself,
        // brackets and line end included, and 2>&1 puts its error text in the compared string when
        // the workbook cannot be read.
        return RunCommand("/usr/bin/python3 -c \"import sys,zipfile,re;"
                          "print(re.findall(r'<sheet name=\\\"([^\\\"]*)\\\"',"
                          "zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()))\" '" +
                          file.utf8_string() + "' 2>&1");
    }
};

TEST_F(VpeEditorOperationsTest, PageBreaksAnnounceTheNewPage)
{
    vpeEditor* editor = MakeEditor(1, 2);
    // Asking the container for page 2 makes it, and SetPageCurrent(2) needs it to exist. The break
    // then goes from current page 2 to a new page 3, while the previewed page stays at 1.
    editor->GetContainer()->GetPage(2);
    ASSERT_TRUE(editor->SetPageCurrent(2));
    Take();
    EXPECT_TRUE(editor->PageBreak());
    EXPECT_EQ(editor->GetPageCount(), 3);
    EXPECT_EQ(editor->GetPageCurrent(), 3);
    EXPECT_EQ(editor->GetPagePreview(), 1);
    EXPECT_EQ(Take(), (std::vector<Seen>{{PAGE_CHANGED, editor->GetId()}}));
    EXPECT_EQ(lastInt, -1);
    // Outside the pages: false, nothing sent.
    for (int page : {0, 9})
    {
        // Declared inside the loop so that the count starts again for each page: one assertion for
        // 0, below the first page, and one for 9, above the third.
        AssertCounter asserts;
        EXPECT_FALSE(editor->SetPagePreview(page));
        EXPECT_EQ(asserts.Count(), 1);
    }
    EXPECT_TRUE(Take().empty());

    // Shown on the new last page: the window is painted again.
    ASSERT_TRUE(editor->SetPagePreview(3));
    int painted = 0;
    editor->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        ++painted;
        // A handler added with Bind runs before the editor's own. Without Skip the event would
        // stop here and the editor would not paint.
        event.Skip();
    });
    // The condition is never met and the limit is zero: this lets the paint still due from
    // SetPagePreview(3) arrive before the counter is reset, so that a later paint can be put down
    // to the page break.
    PumpUntil([] { return false; }, 0);
    painted = 0;
    Take();
    editor->PageBreak();
    EXPECT_EQ(editor->GetPageCount(), 4);
    EXPECT_TRUE(PumpUntil([&painted] { return painted > 0; }, 5));

    // A flow test that breaks the page says so; one that fits does not.
    editor->SetPagePreview(1);
    Take();
    editor->ResetCursor();
    EXPECT_FALSE(editor->Need(100));
    EXPECT_TRUE(Take().empty());
    // Twice the page height fits on no page, yet one break is made and the count goes from 4 to 5:
    // the test does not go on breaking until the height fits.
    EXPECT_TRUE(editor->Need(editor->GetPageHeight() * 2));
    EXPECT_EQ(editor->GetPageCount(), 5);
    EXPECT_EQ(Take(), (std::vector<Seen>{{PAGE_CHANGED, editor->GetId()}}));
    const int y = editor->GetCursorY();
    // Skip answers like Need, false when the page was not broken, but it also moves the cursor,
    // here by the 100 asked for.
    EXPECT_FALSE(editor->Skip(100));
    EXPECT_EQ(editor->GetCursorY(), y + 100);
    EXPECT_TRUE(Take().empty());

    // Margins of the base context, read for a page to come.
    editor->SetMarginLeft(150, 0);
    // The document has 5 pages at this point, so page 6 does not exist yet and answers with the
    // 150 set through page 0.
    EXPECT_EQ(editor->GetMarginLeft(6), 150);
    EXPECT_EQ(editor->GetMarginPageWidth(6), editor->GetPageWidth() - 150 - editor->GetMarginRight(6));
}

TEST_F(VpeEditorOperationsTest, OtherModesPreviewWithoutTheRelease)
{
    // Mode 0 also reports the release, mode 1 edits and mode 3 inserts an image. These three
    // values, a negative one included, behave as a preview whose list lacks OBJECT_LEFT_UP.
    for (int mode : {2, 7, -1})
    {
        SCOPED_TRACE(mode);
        // A new editor for each mode: OBJECT_ENTER is sent when the hovered object changes, so an
        // editor used again with the mouse still over its object would not send it.
        vpeEditor* editor = MakeEditor(0, 1);
        const int a = AddRect(editor, wxRect(10, 10, 40, 40))->GetId();
        editor->SetMode(mode, false);
        Send(editor, wxEVT_MOTION, wxPoint(20, 20));
        Send(editor, wxEVT_LEFT_DOWN, wxPoint(20, 20), true);
        Send(editor, wxEVT_LEFT_UP, wxPoint(20, 20));
        Send(editor, wxEVT_LEFT_DCLICK, wxPoint(20, 20));
        EXPECT_EQ(Take(),
                  (std::vector<Seen>{
                      {OBJECT_MOUSE_MOVE, a}, {OBJECT_ENTER, a}, {OBJECT_LEFT_DOWN, a}, {OBJECT_LEFT_DCLICK, a}}));
        editor->Destroy();
    }
    // Before Create: object events are reported and count as handled, the
    // others are not sent; the document still works.
    vpeEditor loose(1, 1);
    vpeObject* object = AddRect(&loose, wxRect(10, 10, 40, 40));
    AssertCounter asserts;
    EXPECT_TRUE(loose.SelectObject(object, true, false));
    EXPECT_GT(asserts.Count(), 0);
    EXPECT_TRUE(loose.IsSelected(object));
    EXPECT_TRUE(loose.PageBreak());
    EXPECT_EQ(loose.GetPageCount(), 2);
    // The same call gives true on a created editor whose message is handled. Here the message is
    // not sent, so nobody can handle it.
    EXPECT_FALSE(loose.OpenProgressBar("x", 10));
    EXPECT_TRUE(seen.empty());
}

TEST_F(VpeEditorOperationsTest, SizesOfObjectsToBeMade)
{
    vpeEditor* editor = MakeEditor(0, 1);
    const int before = editor->GetCountObjects();
    vpeContext text;
    text.SetTextObject("Classement").SetPenSize(4).SetBorder(15).SetSpacing(3);
    const wxSize content = editor->GetObjectSize(text, vpeSIZE_CONTENT);
    EXPECT_GT(content.GetWidth(), content.GetHeight());
    EXPECT_GT(content.GetHeight(), 0);
    // The spacing of 3 counts on both sides, 2 x 3 = 6 in width and in height.
    EXPECT_EQ(editor->GetObjectSize(text, vpeSIZE_CONTENT | vpeSIZE_SPACING), content + wxSize(6, 6));
    // Without the content flag the text does not count. The pen of 4 adds 4 to each dimension in
    // all, not 4 per side.
    EXPECT_EQ(editor->GetObjectSize(text, vpeSIZE_BORDER), wxSize(4, 4));

    TempFolder pictures("rt-editor-size");
    const wxString file = pictures.File("p.png");
    ASSERT_TRUE(wxImage(40, 30).SaveFile(file, wxBITMAP_TYPE_PNG));
    vpeContext image;
    image.SetImageObject(file);
    // This kind of document counts in pixels, so the size read from the picture file comes back
    // unchanged.
    EXPECT_EQ(editor->GetObjectSize(image, vpeSIZE_CONTENT), wxSize(40, 30));

    // Placed after the text and image measures so that the one assertion counted below belongs to
    // the line, which has no size of its own to give.
    AssertCounter asserts;
    vpeContext line;
    line.SetLineObject();
    EXPECT_EQ(editor->GetObjectSize(line, vpeSIZE_ALL), wxSize(0, 0));
    EXPECT_EQ(asserts.Count(), 1);
    // Nothing was put on a page.
    EXPECT_EQ(editor->GetCountObjects(), before);
    EXPECT_EQ(editor->GetLastObjectRect(), wxRect());
}

TEST_F(VpeEditorOperationsTest, DialogsLiveUntilTheCloseEvent)
{
    vpeEditor* editor = MakeEditor(1, 2);
    {
        // No dialog library, whatever an earlier case installed.
        vpeEditor::ConfigDialogHook::Scope none(nullptr);
        EXPECT_EQ(editor->GetDialogConfig(true), nullptr);
    }
    std::vector<wxString> titles;
    auto maker = [&titles](vpeEditor* parent, const wxString& title, long style, const wxSize& size) {
        titles.push_back(title);
        return new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, style);
    };
    vpeEditor::ConfigDialogHook::Scope config(maker);
    vpeEditor::PropertyDialogHook::Scope property(maker);
    // With false the dialog is looked up and not made, even though a maker is now installed.
    EXPECT_EQ(editor->GetDialogConfig(false), nullptr);
    wxDialog* first = editor->GetDialogConfig(true);
    ASSERT_TRUE(first);
    EXPECT_EQ(editor->GetDialogConfig(true), first);
    EXPECT_EQ(first->GetSize(), wxSize(600, 500));
    EXPECT_TRUE(first->HasFlag(wxRESIZE_BORDER));
    ASSERT_TRUE(editor->GetDialogProperty(true));
    // Two titles for three calls with true: the second request for the configuration dialog gave
    // back the first one without calling the maker.
    EXPECT_EQ(titles, (std::vector<wxString>{"Configuration Edition", L"Propri\u00e9t\u00e9 Objet"}));

    // A weak reference, because the editor forgets its dialogs during the close event while the
    // window itself is deleted later, from the event loop. The plain pointer would give no sign of
    // that.
    wxWeakRef<wxDialog> gone = first;
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, editor->GetId());
    close.SetEventObject(editor);
    // The event is handed straight to the editor and the window is not destroyed, which is why a
    // dialog can be asked for again below.
    editor->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(editor->GetDialogConfig(false), nullptr);
    EXPECT_EQ(editor->GetDialogProperty(false), nullptr);
    EXPECT_TRUE(PumpUntil([&gone] { return !gone; }, 5));
    wxDialog* again = editor->GetDialogConfig(true);
    EXPECT_TRUE(again);
    editor->DeleteDialogs();
    EXPECT_EQ(editor->GetDialogConfig(false), nullptr);
}

TEST_F(VpeEditorOperationsTest, ShapeOfTheVisibleObjects)
{
    auto* shaped =
        new wxFrame(nullptr, wxID_ANY, "forme", wxPoint(100, 100), wxSize(200, 200), wxFRAME_SHAPED | wxBORDER_NONE);
    auto* editor = new vpeEditor(1, 0);
    {
        // Sized before its window is made: nothing is asked of a window that is not there.
        const ToolkitCriticals criticals;
        // The buffer has the size of the frame, so object coordinates are also the click
        // coordinates probed below. It must survive Create, as the buffer size check shows.
        editor->SetGraphicsMode(3, 200, 200);
        EXPECT_EQ(criticals.Count(), 0);
    }
    advContext record;
    record.SetParent(shaped).SetSize(wxSize(200, 200));
    ASSERT_TRUE(editor->Create(record));
    ASSERT_EQ(editor->GetEngine()->GetBufferSize(), wxSize(200, 200));
    shaped->Show();
    AddRect(editor, wxRect(20, 20, 50, 50));
    AddRect(editor, wxRect(120, 120, 50, 50))->SetStyle(0x08); // hidden
    editor->SetShape();
    // Neither answer expected of a probe, so a -1 in the failure message means that the probe gave
    // no usable result.
    int inside = -1, hidden = -1;
    // The new shape reaches the display with a delay, hence the repeated probes. (40, 40) lies in
    // the visible rectangle, 20 to 69, and (140, 140) in the hidden one, 120 to 169.
    EXPECT_TRUE(PumpUntil(
        [&] {
        inside = ClickReachesWindow(shaped, 40, 40);
        hidden = ClickReachesWindow(shaped, 140, 140);
        return inside == 1 && hidden == 0;
        },
        10))
        << inside << " " << hidden;
    // Nothing visible inside the buffer: the 1 x 1 shape at the corner.
    editor->GetObject(0)->SetRect(wxRect(300, 300, 50, 50));
    editor->SetShape();
    EXPECT_TRUE(PumpUntil([&] { return ClickReachesWindow(shaped, 40, 40) == 0; }, 10));
    EXPECT_EQ(ClickReachesWindow(shaped, 0, 0), 1);

    // A parent that is not shaped is left alone, reported.
    vpeEditor* plain = MakeEditor(0, 3);
    plain->ResizeMemoryDC(50, 50);
    AssertCounter asserts;
    plain->SetShape();
    EXPECT_EQ(asserts.Count(), 1);
    // This frame was made by the test and not by the fixture, so it is destroyed here, and its
    // child editor with it.
    shaped->Destroy();
}

TEST_F(VpeEditorOperationsTest, PdfExportOffersToOpenTheWrittenFile)
{
    vpeEditor* editor = MakeEditor(1, 2);
    Text(editor, "Classement", 100, 100, "body");
    const wxString path = folder.File("r.pdf");
    const struct
    {
        bool ask;
        int answer;
        bool opened;
    } cases[] = {{true, wxYES, true}, {true, wxNO, false}, {false, wxYES, false}};
    // The third case holds a yes that must stay unused: without the question the file is not
    // opened.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ask << " " << c.answer);
        // The file of the previous case would satisfy the %PDF- check even if this export wrote
        // nothing.
        if (wxFileExists(path))
            wxRemoveFile(path);
        RecordingPrompt prompt;
        prompt.answers = {c.answer};
        RecordingLauncher launcher;
        EXPECT_TRUE(editor->ExportPDF(path, c.ask));
        EXPECT_EQ(FileBytes(path.utf8_string()).substr(0, 5), "%PDF-");
        ASSERT_EQ(prompt.entries.size(), c.ask ? 1u : 0u);
        if (c.ask)
        {
            EXPECT_EQ(prompt.entries[0].caption, "Confirmation");
        }
        EXPECT_EQ(launcher.launched.size(), c.opened ? 1u : 0u);
        if (c.opened)
        {
            EXPECT_EQ(launcher.launched[0], (std::vector<wxString>{"xdg-open", path}));
        }
    }
    // An unwritable path: the error, no question, no opening.
    RecordingPrompt prompt;
    // The error message goes through the same prompt and takes the first answer. The second yes is
    // there so that a question wrongly asked after it would lead to a recorded launch.
    prompt.answers = {wxYES, wxYES};
    RecordingLauncher launcher;
    EXPECT_FALSE(editor->ExportPDF("/nonexistent/r.pdf", true));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              L"Impossible d'\u00e9crire le fichier /nonexistent/r.pdf : le dossier /nonexistent n'existe pas");
    EXPECT_TRUE(launcher.launched.empty());
}

TEST_F(VpeEditorOperationsTest, TableExportsWriteTheReportAndTheBody)
{
    vpeEditor* editor = MakeEditor(1, 2);
    RecordingPrompt prompt;
    RecordingLauncher launcher;
    // No template, no report table: nothing written, nothing asked.
    EXPECT_FALSE(editor->ExportCSVGrid(folder.File("none.csv"), true));
    EXPECT_FALSE(wxFileExists(folder.File("none.csv")));
    EXPECT_TRUE(prompt.entries.empty());

    // Texts at the same height make one row: the labels at y = 100 come first, the body at y = 200
    // second, with the cells from left to right.
    Text(editor, "Nom", 100, 100, "label");
    Text(editor, "Temps", 400, 100, "label");
    Text(editor, L"L\u00e9a", 100, 200, "body");
    Text(editor, "1:02.34", 400, 200, "body");
    ASSERT_TRUE(editor->ExportCSVGrid(folder.File("grid.csv"), false));
    // A bar follows each cell, the last included, and rows end with CR LF. The accented letter is
    // the single byte E9, not its two UTF-8 bytes. The literal is cut after it because the "a"
    // would otherwise be read as another hexadecimal digit.
    EXPECT_EQ(FileBytes(folder.File("grid.csv").utf8_string()), "Nom|Temps|\r\nL\xE9"
                                                                "a|1:02.34|\r\n");
    ASSERT_TRUE(editor->ExportXLSXReport(folder.File("report.xlsx"), false));
    EXPECT_EQ(WorkbookSheets(folder.File("report.xlsx")), "['Page 1']\n");
    ASSERT_TRUE(editor->ExportXLSXGrid(folder.File("grid.xlsx"), false));
    EXPECT_EQ(WorkbookSheets(folder.File("grid.xlsx")), "['Donn\xC3\xA9"
                                                        "es']\n");
    EXPECT_TRUE(prompt.entries.empty());

    // The script's "body" table: missing, the error; present, the files.
    EXPECT_FALSE(editor->ExportXLSXComplete(folder.File("body.xlsx"), true));
    EXPECT_FALSE(editor->ExportCSVComplete(folder.File("body.csv"), true));
    ASSERT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(prompt.entries[1].text, L"Impossible d'\u00e9crire le fichier " + folder.File("body.csv") +
                                          L" : aucune donn\u00e9e \u00e0 exporter");
    // Drops the two errors so that the count of 2 further down stands for the two questions.
    prompt.entries.clear();
    sqlTable body("body");
    body.AddColumnChar("Nom", 1);
    body.GetRecord()->Set(0, "DUPONT");
    // The values are first set in the table's own record. AddRow(nullptr) then adds them as a row,
    // the DUPONT line of the CSV file.
    body.AddRow(nullptr);
    editor->GetTemplate(false)->GetLuaConsole(true)->SetGlobalSqlTable("body", &body);
    // Answers are taken in call order, yes for the workbook and no for the CSV file, so a single
    // launch is expected.
    prompt.answers = {wxYES, wxNO};
    ASSERT_TRUE(editor->ExportXLSXComplete(folder.File("body.xlsx"), true));
    EXPECT_EQ(WorkbookSheets(folder.File("body.xlsx")), "['Donn\xC3\xA9"
                                                        "es Format\xC3\xA9"
                                                        "es', 'Donn\xC3\xA9"
                                                        "es Brutes']\n");
    ASSERT_TRUE(editor->ExportCSVComplete(folder.File("body.csv"), true));
    EXPECT_EQ(FileBytes(folder.File("body.csv").utf8_string()), "Nom|\r\nDUPONT|\r\n");
    EXPECT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(launcher.launched, (std::vector<std::vector<wxString>>{{"xdg-open", folder.File("body.xlsx")}}));
    // The script's name was given the address of a local table, so it is cleared while that table
    // still exists.
    editor->GetTemplate(false)->GetLuaConsole(false)->SetGlobalNil("body");

    // The template link: dropped, the report table goes with it; another
    // one given to the engine; a template file that does not load.
    editor->DeleteTemplate();
    EXPECT_EQ(editor->GetTemplate(false), nullptr);
    EXPECT_EQ(editor->GetReportTable(), nullptr);
    EXPECT_FALSE(editor->ReloadReport());
    auto* console = new advTemplateConsole(editor->GetEngine());
    editor->SetTemplate(console);
    EXPECT_EQ(editor->GetTemplate(false), console);
    EXPECT_FALSE(editor->ReloadReport()); // nothing to run again
    AssertCounter asserts;
    EXPECT_FALSE(editor->LoadTemplate(folder.File("absent.xml"), "root/report", "name", "x"));
}
} // namespace
