// The report preview frame under a real window library: its parts and their
// places, the page control, zoom and mode commands, the editor's
// notifications, closing the frames of one process, the rulers and the
// status window as drawn, printing through a printout driven onto a
// PostScript device context at 600 dpi, the export menu through answered
// save dialogs (pdftotext, the workbook's sheets, CSV bytes), the text
// search with its stepping, and a laid-out report printed and exported.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/weakref.h>

#include "advContext.h"
#include "advSearchCtrl.h"
#include "advTemplateConsole.h"
#include "luaAppConsole.h"
#include "reportStartList.h"
#include "sqlTable.h"
#include "vpeContainer.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeFrameParts.h"
#include "vpeObject.h"
#include "windowTestSupport.h"

namespace
{
// Errors and warnings of the window library's log while it lives.
class LogLines : public wxLog
{
public:
    // SetActiveTarget returns the target it replaces, which the destructor puts back, so objects
    // of this class must end in reverse order of their creation. The member lines is declared
    // before m_previous and is therefore already constructed when this object becomes the active
    // target.
    LogLines() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LogLines() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<wxString> lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        // wxLog numbers its levels from the gravest upwards, so this keeps fatal errors, errors
        // and warnings and drops messages, status and information lines.
        if (level <= wxLOG_Warning)
            lines.push_back(text);
    }

private:
    wxLog* m_previous;
};

// Binary mode keeps CR LF and single-byte accents as written, which the CSV comparison needs. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string FileText(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page count pdfinfo reads, -1 when it reads none.
int PdfPages(const wxString& path)
{
    const std::string info = RunCommand("pdfinfo '" + path.utf8_string() + "'");
    const size_t at = info.find("Pages:");
    // "Pages:" has six characters; atoi then skips the blanks before the number.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after the last find, so overlapping occurrences count too:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// What the print run saw.
struct PrintRun
{
    int minPage = 0, maxPage = 0, fromPage = 0, toPage = 0;
    bool allPages = false;
    wxPrintOrientation orientation = wxPORTRAIT;
    wxPaperSize paper = wxPAPER_NONE;
    wxSize ppi;
    int printed = 0;
};

// Runs the printout as the toolkit's printer does, onto a PostScript file.
// An asked file is recorded with its wildcard as its one choice, no caption.
bool IsFileAsked(const RecordingPrompt::Entry& entry)
{
    return entry.caption.empty() && entry.choices.size() == 1;
}

// The boxes a prompt showed, without the files it was asked for.
std::vector<RecordingPrompt::Entry> Boxes(const RecordingPrompt& prompt)
{
    std::vector<RecordingPrompt::Entry> boxes;
    for (const RecordingPrompt::Entry& entry : prompt.entries)
        if (!IsFileAsked(entry))
            boxes.push_back(entry);
    return boxes;
}

// The title and filter of the last file asked.
wxString LastFileAsked(const RecordingPrompt& prompt)
{
    // Walks backwards, so the newest file request wins and message boxes shown after it are passed
    // over. IsFileAsked has made sure that choices[0] exists.
    for (auto entry = prompt.entries.rbegin(); entry != prompt.entries.rend(); ++entry)
        if (IsFileAsked(*entry))
            return entry->text + " " + entry->choices[0];
    return wxString();
}

// Stands in for the print dialog and printer: it notes what the dialog would have been given,
// hands the printout its device context, resolutions and page sizes, and then makes the printout's
// calls in the order prepare, page info, begin printing, begin document, pages, end document, end
// printing. What it sees goes into run, which stays partly filled when it returns an error early.
wxPrinterError PrintToPostScript(wxPrintDialogData& data, wxPrintout& printout, const wxString& file, PrintRun& run)
{
    // These two limits come from the dialog data and are overwritten by GetPageInfo below, so
    // after a complete run they hold the printout's own answer.
    run.minPage = data.GetMinPage();
    run.maxPage = data.GetMaxPage();
    run.allPages = data.GetAllPages();
    run.orientation = data.GetPrintData().GetOrientation();
    run.paper = data.GetPrintData().GetPaperId();
    // A copy, so that the file name and the file mode are set for this run without touching the
    // caller's data.
    wxPrintData print = data.GetPrintData();
    print.SetFilename(file);
    print.SetPrintMode(wxPRINT_MODE_FILE);
    wxPostScriptDC dc(print);
    if (!dc.IsOk())
        return wxPRINTER_ERROR;
    run.ppi = dc.GetPPI();
    // The printout only borrows this local device context. It has to be set before the calls
    // below, because the stock OnBeginDocument starts the document on it.
    printout.SetDC(&dc);
    printout.SetPPIPrinter(dc.GetPPI());
    printout.SetPPIScreen(96, 96);
    const wxSize pixels = dc.GetSize();
    printout.SetPageSizePixels(pixels.x, pixels.y);
    const wxSize mm = dc.GetSizeMM();
    printout.SetPageSizeMM(mm.x, mm.y);
    printout.OnPreparePrinting();
    // Asked after OnPreparePrinting, which is where a printout may still work out its page count.
    printout.GetPageInfo(&run.minPage, &run.maxPage, &run.fromPage, &run.toPage);
    printout.OnBeginPrinting();
    if (!printout.OnBeginDocument(run.fromPage, run.toPage))
        return wxPRINTER_ERROR;
    // Two conditions end the run: the last page of the range and the first page the printout says
    // it does not have. Such a page stops the loop, it is not skipped.
    for (int page = run.fromPage; page <= run.toPage && printout.HasPage(page); ++page)
    {
        dc.StartPage();
        // A page that fails is left out of the count but does not stop the run, so printed equals
        // the page total only when each page succeeded.
        if (printout.OnPrintPage(page))
            ++run.printed;
        dc.EndPage();
    }
    printout.OnEndDocument();
    printout.OnEndPrinting();
    // The device context dies with this function, so the printout must not keep its pointer.
    printout.SetDC(nullptr);
    return wxPRINTER_NO_ERROR;
}

class VpeFrameTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        myLibraries::Install({"vpe_wnd", "adv_complete", "lua_graphics", "lua_page", "adv_template", "lua_template"});
    }

    // Destroy on a top-level window only schedules the deletion, so events are pumped until each
    // weak reference has gone null. This comes before the base class takes down its own part,
    // since the frames have the test frame as parent. Frames that a test has already closed show
    // up as null and are skipped.
    void TearDown() override
    {
        for (wxWeakRef<vpeFrame>& made : m_made)
            if (made)
                made->Destroy();
        PumpUntil([this] {
            for (wxWeakRef<vpeFrame>& made : m_made)
                if (made)
                    return false;
            return true;
        });
        WindowTest::TearDown();
    }

    // A created frame over the test frame, its editor paged, shown with a
    // client area of that size.
    vpeFrame* MakeFrame(long extraStyle = -1, const wxSize& client = wxSize(1000, 700))
    {
        // The editor is fetched and put into document mode 1 before Create, so the window is
        // created with the mode already set.
        auto* made = new vpeFrame();
        made->GetEditor(true)->SetDocumentMode(1);
        advContext record;
        record.SetParent(frame).SetLabel("Classement").SetStyleEx(extraStyle);
        EXPECT_TRUE(made->Create(record));
        made->Show();
        made->SetClientSize(client);
        // The window manager may apply a new size late. Waiting for it and then laying out by hand
        // gives the position checks a settled client area.
        PumpUntil([&] { return made->GetClientSize() == client; }, 5);
        made->DoLayout();
        // Held weakly because a frame may close, and so delete itself, before the test ends.
        m_made.emplace_back(made);
        return made;
    }

    // A text of a template band on a page.
    static vpeObject* Text(vpeEditor* editor, const wxString& text, const wxString& band, int page, int y = 100)
    {
        // The band name becomes a group identifier through the editor's template, which is how the
        // search and the exports can tell "body" from "header" or "label". The rectangle starts at
        // x 100 and is 800 wide and 50 high, so texts meant for separate rows on one page need
        // different y values.
        vpeContext context;
        context.SetTextObject(text).SetRect(100, y, 800, 50).SetGroupId(editor->GetTemplate(true)->GetGroupId(band));
        // Both calls come before CreateObject, which is given no page number of its own. GetPage
        // also brings a missing page into being: the page control test gets three pages from
        // GetPage(3) alone.
        editor->GetContainer()->SetPageCurrent(page);
        editor->GetContainer()->GetPage(page);
        return editor->CreateObject(context);
    }

    std::vector<wxWeakRef<vpeFrame>> m_made;
};
} // namespace

TEST_F(VpeFrameTest, PartsAndTheirPlaces)
{
    vpeFrame* made = MakeFrame();
    EXPECT_EQ(made->GetName(), "vpeFrame");
    // The extra style -1 that MakeFrame passes by default ends up as flags 15, that is bits 1, 2,
    // 4 and 8. Bit 16 is not among them, so the layer tool bar checked below is null here.
    EXPECT_EQ(made->GetFlags(), 15);
    EXPECT_TRUE(made->GetIcon().IsOk());
    ASSERT_TRUE(made->GetToolBarNavigation() && made->GetRulerCorner() && made->GetStatusWindow());
    EXPECT_EQ(made->GetToolBar(), made->GetToolBarNavigation());
    EXPECT_EQ(made->GetToolBarLayer(), nullptr);
    EXPECT_EQ(made->GetStatusWindow()->GetName(), "vpeStatusBar");
    // In a client area of 1000 x 700 each ruler takes 24 pixels. The editor is left with 1000 - 24
    // = 976 across and, with the status window's 24 also gone, 700 - 24 - 24 = 652 down. The
    // status window's top is at 700 - 24 - 1 = 675.
    EXPECT_EQ(made->GetRulerCorner()->GetRect(), wxRect(0, 0, 24, 24));
    EXPECT_EQ(made->GetRulerHorizontal()->GetRect(), wxRect(24, 0, 976, 24));
    EXPECT_EQ(made->GetRulerVertical()->GetRect(), wxRect(0, 24, 24, 652));
    EXPECT_EQ(made->GetEditor(false)->GetRect(), wxRect(24, 24, 976, 652));
    EXPECT_EQ(made->GetStatusWindow()->GetRect(), wxRect(0, 675, 1000, 24));

    // The corner only exists while both rulers do. Without the vertical one, the horizontal ruler
    // and the editor start at x 0 and take the full 1000, while the editor's height stays at 652.
    ASSERT_TRUE(made->ShowRulerVertical(false));
    EXPECT_EQ(made->GetRulerCorner(), nullptr);
    EXPECT_EQ(made->GetRulerHorizontal()->GetRect(), wxRect(0, 0, 1000, 24));
    EXPECT_EQ(made->GetEditor(false)->GetRect(), wxRect(0, 24, 1000, 652));
    ASSERT_TRUE(made->ShowRulerVertical(true));
    EXPECT_NE(made->GetRulerCorner(), nullptr);

    vpeEditor* editor = made->GetEditor(false);
    // The zoom command tests rely on these values: a step of 10 and limits of 10 and 1000.
    EXPECT_EQ(editor->GetZoom(), 120);
    EXPECT_EQ(editor->GetZoomStep(), 10);
    EXPECT_EQ(editor->GetZoomMax(), 1000);
    EXPECT_EQ(editor->GetZoomMin(), 10);
    EXPECT_EQ(editor->GetZoomReference(), 100);

    // The tool bar's short helps, in order.
    wxToolBarBase* bar = made->GetToolBarNavigation();
    std::vector<wxString> helps;
    // IsButton leaves out separators and embedded controls, such as the page control and the
    // search box, so the list holds only clickable tools. Moving or adding a button means changing
    // the expected list at the same place.
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        if (const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i)); tool->IsButton())
            helps.push_back(tool->GetShortHelp());
    const std::vector<wxString> expected = {"Imprimer - Enregistrer",
                                            L"Pleine page",
                                            L"Echelle \u00e0 hauteur de page",
                                            L"Echelle \u00e0 largeur de page",
                                            "Agrandissement",
                                            L"R\u00e9duction",
                                            L"Premi\u00e8re page",
                                            L"Page pr\u00e9c\u00e9dente",
                                            "Page suivante",
                                            L"Derni\u00e8re Page",
                                            "Respecter la casse",
                                            "Recherche suivante (F3)",
                                            L"Recherche pr\u00e9c\u00e9dente (Shift-F3)",
                                            "Configuration",
                                            "Mode",
                                            L"Rafra\u00eechissement",
                                            "Fin de Visualisation"};
    EXPECT_EQ(helps, expected);
    EXPECT_EQ(made->GetSearchBox()->GetDescriptiveText(), "Recherche ...");

    // A frame made whole for the homologation page: shown, its editor paged.
    advContext record;
    record.SetParent(frame).SetLabel("Homologation");
    vpeFrame* whole = vpeFrame::NewMaximized(record);
    ASSERT_NE(whole, nullptr);
    // This frame did not come from MakeFrame, so it is registered by hand for TearDown to destroy.
    m_made.emplace_back(whole);
    EXPECT_TRUE(whole->IsShown());
    EXPECT_EQ(whole->GetEditor(false)->GetDocumentMode(), 1);
    EXPECT_EQ(whole->GetEditor(false)->GetZoom(), 120);
    EXPECT_EQ(whole->GetTitle(), "Homologation");

    // Status window and layer tool bar only: the editor under the layer bar.
    vpeFrame* layered = MakeFrame(4 | 16);
    ASSERT_NE(layered->GetToolBarLayer(), nullptr);
    EXPECT_EQ(layered->GetToolBar(), nullptr);
    EXPECT_EQ(layered->GetRulerHorizontal(), nullptr);
    EXPECT_EQ(layered->GetEditor(false)->GetPosition().y, layered->GetToolBarLayer()->GetBestSize().y + 2);
}

TEST_F(VpeFrameTest, PageControlZoomAndModes)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // Asking for page 3 gives the document three pages, so 3 is the upper limit in the cases
    // below.
    editor->GetContainer()->GetPage(3);
    wxSpinCtrl* spin = made->GetPageControl();
    struct Case
    {
        const char* typed;
        int page;
        int control;
    };
    spin->SetValue(2);
    // The cases build on each other. "0" and "-4" are raised to page 1 and "9" is lowered to 3;
    // "abc" and the empty text are not numbers and leave the page as it is, which is 3 only
    // because "9" came just before. Reordering the rows changes what they should expect.
    const Case cases[] = {{"0", 1, 1}, {"-4", 1, 1}, {"9", 3, 3}, {"abc", 3, 3}, {"", 3, 3}};
    for (const Case& c : cases)
    {
        made->PageTyped(c.typed);
        EXPECT_EQ(editor->GetPagePreview(), c.page) << c.typed;
        EXPECT_EQ(spin->GetValue(), c.control) << c.typed;
    }
    // A spin position of 0 shows page 1; every page change sets the range.
    AssertCounter asserts;
    made->PageSpun(0);
    EXPECT_EQ(editor->GetPagePreview(), 1);
    EXPECT_EQ(spin->GetValue(), 1);
    // An out-of-range value handed to a control can raise a toolkit assertion; none may occur
    // here.
    EXPECT_EQ(asserts.Count(), 0);
    made->RunCommand(vpeFrame::CMD_PAGE_LAST);
    EXPECT_EQ(spin->GetValue(), 3);
    EXPECT_EQ(spin->GetMax(), 3);

    // 995 + 10 would be 1005 and is held at the maximum of 1000; below, 15 - 10 would be 5 and is
    // held at the minimum of 10.
    editor->SetZoom(995);
    made->RunCommand(vpeFrame::CMD_ZOOM_IN);
    EXPECT_EQ(editor->GetZoom(), 1000);
    editor->SetZoom(15);
    made->RunCommand(vpeFrame::CMD_ZOOM_OUT);
    EXPECT_EQ(editor->GetZoom(), 10);

    int modeEvents = 0;
    made->Bind(EDITOR_MODE, [&modeEvents](wxCommandEvent&) { ++modeEvents; });
    // The menu is not attached to a menu bar or window, so the caller has to delete it.
    std::unique_ptr<wxMenu> menu(made->BuildModeMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_TRUE(menu->IsChecked(vpeFrame::CommandId(vpeFrame::CMD_MODE_PREVIEW)));
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Mode Edition");
    made->RunCommand(vpeFrame::CMD_MODE_EDIT);
    EXPECT_EQ(editor->GetMode(), 1);
    EXPECT_EQ(modeEvents, 1);
    // The check marks are those of the moment the menu was built, so a mode change is only visible
    // in a newly built menu.
    menu.reset(made->BuildModeMenu());
    EXPECT_TRUE(menu->IsChecked(vpeFrame::CommandId(vpeFrame::CMD_MODE_EDIT)));
    EXPECT_FALSE(menu->IsChecked(vpeFrame::CommandId(vpeFrame::CMD_MODE_PREVIEW)));
    // The layer choice cancelled: nothing changes.
    RecordingPrompt prompt;
    prompt.answers = {-1};
    made->RunCommand(vpeFrame::CMD_MODE_LAYER);
    EXPECT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(editor->GetEditableGroup(), "");
    made->RunCommand(vpeFrame::CMD_MODE_PREVIEW);
    EXPECT_EQ(editor->GetMode(), 0);
    // An unknown command does nothing.
    made->RunCommand(9999);
    made->EnableEditorMode(false);
    EXPECT_FALSE(made->GetToolBarNavigation()->GetToolEnabled(vpeFrame::CommandId(vpeFrame::CMD_MODE)));
}

TEST_F(VpeFrameTest, FocusedObjectShowsThePropertyDialog)
{
    std::vector<int> filled;
    // Gives the editor a plain dialog instead of its usual property dialog. The editor is its
    // parent, so the dialog goes when the editor does.
    vpeEditor::PropertyDialogHook::Scope maker(
        [](vpeEditor* parent, const wxString& title, long style, const wxSize& size) {
        return new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, style);
    });
    vpeFrame::PropertyFillHook::Scope fill([&filled](wxDialog*, vpeEditor*, int id) { filled.push_back(id); });
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    vpeObject* text = Text(editor, "DUPONT", "body", 1);
    auto* line = new vpeObject();
    editor->GetContainer()->AddObject(line, 1);

    // Focus on an object shows the dialog, focus on -1 hides it, and the next focus shows it
    // again.
    editor->SendObjectEvent(OBJECT_FOCUS, text->GetId());
    wxDialog* dialog = editor->GetDialogProperty(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    editor->SendObjectEvent(OBJECT_FOCUS, -1);
    EXPECT_FALSE(dialog->IsShown());
    editor->SendObjectEvent(OBJECT_FOCUS, line->GetId());
    EXPECT_TRUE(dialog->IsShown());
    // Three focus events lead to two fills, the first with the text's identifier and the second
    // with -1. The plain object's own identifier does not reach the hook.
    EXPECT_EQ(filled, (std::vector<int>{text->GetId(), -1}));
}

TEST_F(VpeFrameTest, FramesOfOneProcessCloseTogether)
{
    auto* process = new luaAppConsole(-1, 10, true);
    vpeFrame* first = MakeFrame();
    vpeFrame* second = MakeFrame();
    vpeFrame* other = MakeFrame();
    first->AttachProcess(process, false);
    second->AttachProcess(process, false);
    // The raw pointers dangle once the frames are deleted; the weak references turn null instead
    // and can be polled.
    wxWeakRef<vpeFrame> a(first), b(second), c(other);
    // Only the first frame is told to close. The second must go with it because both were attached
    // to the same process, while the third, attached to none, must still be there after the
    // pumping.
    EXPECT_TRUE(first->Close(false));
    EXPECT_TRUE(PumpUntil([&] { return !a && !b; }, 10));
    EXPECT_TRUE(c);
    // Without a process only the frame closes.
    EXPECT_TRUE(other->Close(false));
    EXPECT_TRUE(PumpUntil([&] { return !c; }, 10));
}

TEST_F(VpeFrameTest, RulersAndStatusAsDrawn)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // Page 12 is created and page 3 shown, which gives the "3/12" read from the status window
    // further down.
    editor->GetContainer()->GetPage(12);
    editor->SetPagePreview(3);
    // The mouse far to the right: no marker over the probed ticks.
    editor->WarpPointer(900, 600);

    const wxSize size(400, 24);
    // Draws the ruler at one zoom into a fresh bitmap and tells whether one pixel is pure black.
    // The zoom has to be set first because DocToDevice depends on it. Ticks rise from the bottom
    // edge, so the probe height selects the kind of tick: 14 from the bottom is row 24 - 14 = 10,
    // which only a long tick reaches, while 9 and 4 are rows 15 and 20.
    const auto drawn = [&](int zoom, int docX, int fromBottom) {
        editor->SetZoom(zoom);
        wxBitmap bitmap(size);
        wxMemoryDC dc(bitmap);
        made->GetRulerHorizontal()->Render(dc, size);
        wxColour colour;
        dc.GetPixel(editor->DocToDevice(docX), size.y - fromBottom, &colour);
        return colour == *wxBLACK;
    };
    // 25 %: the centimetre tick only.
    EXPECT_TRUE(drawn(25, 100, 14));
    EXPECT_FALSE(drawn(25, 50, 9));
    // 50 %: the half centimetre; 60 %: the millimetre.
    EXPECT_TRUE(drawn(50, 50, 9));
    EXPECT_FALSE(drawn(50, 10, 4));
    EXPECT_TRUE(drawn(60, 10, 4));

    vpeStatusBar* status = made->GetStatusWindow();
    editor->SetZoom(120);
    EXPECT_EQ(status->CellText(vpeFrameRules::CELL_ZOOM), "120%");
    EXPECT_EQ(status->CellText(vpeFrameRules::CELL_PAGE), "3/12");
    EXPECT_EQ(status->CellText(vpeFrameRules::CELL_MESSAGE), wxString::FromUTF8("Prêt ..."));
    made->OpenProgressBar("Calcul", 50);
    EXPECT_TRUE(status->GetGauge()->IsShown());
    EXPECT_EQ(status->GetGauge()->GetRect(), wxRect(272, 1, 363, 22));
    EXPECT_EQ(status->GetGauge()->GetRange(), 50);
    // An empty text moves the gauge and leaves the earlier message standing.
    made->SetProgressBar(20, "");
    EXPECT_EQ(status->GetMessage(), "Calcul");
    EXPECT_EQ(status->GetGauge()->GetValue(), 20);
    made->CloseProgressBar(wxString::FromUTF8("Prêt"));
    EXPECT_FALSE(status->GetGauge()->IsShown());
    EXPECT_EQ(status->GetMessage(), wxString::FromUTF8("Prêt"));
    // The editor's progress events reach the status window.
    editor->OpenProgressBar("Tri", 10);
    EXPECT_EQ(status->GetMessage(), "Tri");
    EXPECT_TRUE(status->GetGauge()->IsShown());
    editor->CloseProgressBar("Fin");
    EXPECT_FALSE(status->GetGauge()->IsShown());

    // The message drawn from x 289 once the gauge is gone.
    wxBitmap bitmap(wxSize(1000, 24));
    wxMemoryDC dc(bitmap);
    status->Draw(dc);
    bool dark = false;
    // Text smoothing may leave no pixel purely black, so any pixel with all three colours below 80
    // counts. The search stops at the first one.
    for (int x = 289; x < 320 && !dark; ++x)
        for (int y = 4; y < 20 && !dark; ++y)
        {
            wxColour colour;
            dc.GetPixel(x, y, &colour);
            dark = colour.Red() < 80 && colour.Green() < 80 && colour.Blue() < 80;
        }
    EXPECT_TRUE(dark);
}

TEST_F(VpeFrameTest, PrintsEveryPageAtThePrintersResolution)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // One text per page, and creating it also creates the page, so the document ends up with
    // twelve.
    for (int page = 1; page <= 12; ++page)
        Text(editor, wxString::Format("Classement page %d", page), "body", page);
    // Orientation 2 is the toolkit's value for landscape, which the print data and the PostScript
    // header must both show.
    editor->SetPaperOrientation(2);

    vpePrintout printout(made);
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(std::vector<int>({minPage, maxPage, from, to}), std::vector<int>({1, 12, 1, 12}));
    // Pages count from 1, so 0 and 13 lie just outside both ends of the twelve.
    EXPECT_FALSE(printout.HasPage(0));
    EXPECT_TRUE(printout.HasPage(12));
    EXPECT_FALSE(printout.HasPage(13));
    EXPECT_FALSE(printout.OnPrintPage(1)); // no device context

    PrintRun run;
    const wxString file = folder.File("r.ps");
    {
        // The hook takes the place of the dialog and the real printer. The inner block ends both
        // the hook and the log target before the loop below sets up its own.
        vpeFrame::PrintHook::Scope hook([&](wxWindow*, wxPrintDialogData& data, wxPrintout& out) {
            return PrintToPostScript(data, out, file, run);
        });
        LogLines log;
        made->RunCommand(vpeFrame::CommandOfExport(vpeFrameRules::EXPORT_PRINT));
        EXPECT_TRUE(log.lines.empty());
    }
    EXPECT_EQ(run.minPage, 1);
    EXPECT_EQ(run.maxPage, 12);
    // No page range was chosen, so the print data has to ask for all pages.
    EXPECT_TRUE(run.allPages);
    EXPECT_EQ(run.orientation, wxLANDSCAPE);
    EXPECT_EQ(run.paper, wxPAPER_A4);
    EXPECT_EQ(run.ppi, wxSize(600, 600));
    EXPECT_EQ(run.printed, 12);
    const std::string ps = FileText(file);
    // The colon and the blank matter: the header's "%%Pages:" line does not contain "%%Page: " and
    // so is not counted as a page.
    EXPECT_EQ(Count(ps, "%%Page: "), 12u);
    EXPECT_NE(ps.find("%%Orientation: Landscape"), std::string::npos);
    EXPECT_NE(ps.find("Classement page 12"), std::string::npos);

    // A failing printer is logged, a cancelled print is not.
    for (const auto& [result, logged] : {std::pair{wxPRINTER_ERROR, true}, std::pair{wxPRINTER_CANCELLED, false}})
    {
        // The lambda takes its own copy of the result; capturing a structured binding directly is
        // only standard since C++20.
        vpeFrame::PrintHook::Scope hook(
            [result = result](wxWindow*, wxPrintDialogData&, wxPrintout&) { return result; });
        LogLines log;
        made->SavePrinter();
        // ASSERT rather than EXPECT, because the next check reads the first line, which must
        // exist.
        ASSERT_EQ(log.lines.size(), logged ? 1u : 0u);
        if (logged)
        {
            EXPECT_EQ(log.lines[0], "There was a problem printing. Perhaps your current printer is not set correctly?");
        }
    }
    // A paper the toolkit's table lacks goes by its size.
    editor->SetPaperSize(wxPAPER_A2);
    EXPECT_EQ(made->MakePrintData().GetPaperId(), wxPAPER_NONE);
    // 420 x 594 is A2 in millimetres, given upright although the editor is still set to landscape.
    EXPECT_EQ(made->MakePrintData().GetPaperSize(), wxSize(420, 594));
}

TEST_F(VpeFrameTest, ExportMenuWritesThroughTheSaveDialog)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // One label and two body texts on two pages are the source of all expected results below: two
    // PDF pages, three CSV rows and two sheets.
    Text(editor, "Nom", "label", 1, 100);
    Text(editor, L"Dupont L\u00e9a", "body", 1, 200);
    Text(editor, "Martin Paul", "body", 2, 200);

    std::unique_ptr<wxMenu> menu(made->BuildExportMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Imprimante");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Tableur");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetHelp(), "Tableur (.xlsx)");
    ASSERT_NE(menu->FindItemByPosition(3)->GetSubMenu(), nullptr);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetSubMenu()->GetMenuItemCount(), 2u);

    RecordingPrompt prompt;
    RecordingLauncher launcher;
    // Each call replaces the list of file answers, so a path left over from one export cannot
    // serve the next.
    const auto exportTo = [&](int command, const wxString& path) {
        prompt.files = {path};
        made->RunCommand(vpeFrame::CommandOfExport(command));
    };

    // Cancelled: nothing written, no box; the file was asked with no name.
    made->RunCommand(vpeFrame::CommandOfExport(vpeFrameRules::EXPORT_PDF));
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(LastFileAsked(prompt), "Fichier PDF Fichier PDF (*.pdf)|*.pdf");
    EXPECT_EQ(prompt.filesAsked, std::vector<wxString>{wxString()});
    EXPECT_EQ(prompt.fileParents, std::vector<wxWindow*>{made});
    EXPECT_TRUE(Boxes(prompt).empty());

    // No is the answer to the question whether to open the written file, so the launcher must
    // still be empty after the export.
    prompt.answers = {wxNO, wxNO, wxNO, wxNO};
    exportTo(vpeFrameRules::EXPORT_PDF, folder.File("r.pdf"));
    EXPECT_EQ(PdfPages(folder.File("r.pdf")), 2);
    // The dash makes pdftotext write to standard output. The text looked for is on page 2, so
    // finding it shows that the second page has its content too.
    EXPECT_NE(RunCommand("pdftotext '" + folder.File("r.pdf").utf8_string() + "' -").find("Martin Paul"),
              std::string::npos);
    ASSERT_EQ(Boxes(prompt).size(), 1u);
    EXPECT_EQ(Boxes(prompt)[0].text, L"Le fichier " + folder.File("r.pdf") +
                                          L" a \u00e9t\u00e9 g\u00e9n\u00e9r\u00e9. Voulez vous l'\u00e9diter ?");
    EXPECT_TRUE(launcher.launched.empty());

    exportTo(vpeFrameRules::EXPORT_CSV_GRID, folder.File("grid.csv"));
    // One byte E9 stands for the accented letter, so the file is in a single-byte encoding and not
    // UTF-8. Each cell ends with a bar and each row with CR LF. The literal is split after \xE9
    // because the "a" that follows would otherwise be read as another hexadecimal digit.
    EXPECT_EQ(FileText(folder.File("grid.csv")), "Nom|\r\nDupont L\xE9"
                                                 "a|\r\nMartin Paul|\r\n");
    exportTo(vpeFrameRules::EXPORT_XLSX_REPORT, folder.File("report.xlsx"));
    // A workbook is a zip archive, and its sheet names stand in xl/workbook.xml. The script prints
    // them as a Python list, one sheet per page here. Standard error is merged in, so a script
    // that fails shows its reason in the failed comparison.
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys,zipfile,re;"
                         "print(re.findall(r'<sheet name=\\\"([^\\\"]*)\\\"',"
                         "zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()))\" '" +
                         folder.File("report.xlsx").utf8_string() + "' 2>&1"),
              "['Page 1', 'Page 2']\n");
    EXPECT_EQ(LastFileAsked(prompt), "Fichier XLSX Fichier XLSX (*.xlsx)|*.xlsx");

    // No data table: the error naming the path, no question.
    prompt.entries.clear();
    exportTo(vpeFrameRules::EXPORT_CSV_COMPLETE, folder.File("body.csv"));
    // The entries were cleared first, so a count of one means that the error box came instead of
    // the question, not in addition to it.
    ASSERT_EQ(Boxes(prompt).size(), 1u);
    EXPECT_TRUE(Boxes(prompt)[0].text.Contains(folder.File("body.csv")));
    EXPECT_EQ(Boxes(prompt)[0].caption, "Erreur");
    EXPECT_FALSE(wxFileExists(folder.File("body.csv")));
    // An unwritable path: the error.
    prompt.entries.clear();
    exportTo(vpeFrameRules::EXPORT_PDF, "/nonexistent/r.pdf");
    ASSERT_EQ(Boxes(prompt).size(), 1u);
    EXPECT_EQ(Boxes(prompt)[0].caption, "Erreur");
}

TEST_F(VpeFrameTest, SearchFindsStepsAndTellsTheStatus)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    // The identifiers are kept because the hit list holds object identifiers in the order the
    // search steps through them. The third text gets none, as it only matters for the number of
    // hits.
    const int header = Text(editor, "Classement DUPONT", "header", 1, 50)->GetId();
    const int marie = Text(editor, "DUPONT Marie", "body", 1)->GetId();
    Text(editor, "Martin DUPOND", "body", 1, 200);
    const int lea = Text(editor, wxString::FromUTF8("dupont léa"), "body", 2)->GetId();
    editor->SetPagePreview(1);
    advSearchCtrl* box = made->GetSearchBox();
    vpeStatusBar* status = made->GetStatusWindow();
    wxMenu* options = box->GetMenu();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsChecked(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_BODY)));
    EXPECT_TRUE(options->IsChecked(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_BEGINS)));

    // With the default options the search looks at body texts that begin with the typed text and
    // ignores case. "DUPONT Marie" and "dupont léa" match; "Martin DUPOND" does not begin with it,
    // and "Classement DUPONT" is in the header. The status shows the text in capitals.
    box->SetValue("dup");
    made->Search();
    EXPECT_EQ(made->GetSearchState().GetHits(), (std::vector<int>{marie, lea}));
    EXPECT_EQ(status->GetMessage(), "Recherche DUP :  1/2");
    EXPECT_TRUE(editor->IsSelected(editor->GetObject(marie)));
    // Stepping to a hit on another page changes the page shown and moves the selection, so one
    // object is selected and not two.
    made->SearchNext();
    EXPECT_EQ(editor->GetPagePreview(), 2);
    EXPECT_EQ(editor->GetSelectedCount(), 1);
    EXPECT_TRUE(editor->IsSelected(editor->GetObject(lea)));
    // Already at the last hit, so the step stays at 2/2 and does not wrap round.
    made->SearchNext();
    EXPECT_EQ(status->GetMessage(), "Recherche DUP :  2/2");
    // The first step back reaches 1/2 and the second stays there; wrapping round would show 2/2
    // again.
    made->SearchPrevious();
    made->SearchPrevious();
    EXPECT_EQ(status->GetMessage(), "Recherche DUP :  1/2");
    EXPECT_EQ(editor->GetPagePreview(), 1);

    // How to match and where to look are separate choices. Matching anywhere finds "DUPON" in all
    // three body texts; widening the scope to the document adds the header text, which comes first
    // in the hits.
    options->Check(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_CONTAINS), true);
    box->SetValue("DUPON");
    made->Search();
    EXPECT_EQ(made->GetSearchState().GetHits().size(), 3u);
    options->Check(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_DOCUMENT), true);
    made->Search();
    EXPECT_EQ(made->GetSearchState().GetHits().size(), 4u);
    EXPECT_EQ(made->GetSearchState().GetHits().front(), header);

    // Both choices go back to their defaults so that case sensitivity is tested alone.
    options->Check(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_BEGINS), true);
    options->Check(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_BODY), true);
    made->GetToolBarNavigation()->ToggleTool(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_CASE), true);
    box->SetValue("dup");
    made->Search();
    // With case respected only "dupont léa" begins with "dup", and the status shows the text as
    // typed, no longer in capitals.
    EXPECT_EQ(made->GetSearchState().GetHits(), std::vector<int>{lea});
    EXPECT_EQ(status->GetMessage(), "Recherche dup :  1/1");
    made->GetToolBarNavigation()->ToggleTool(vpeFrame::CommandId(vpeFrame::CMD_SEARCH_CASE), false);

    box->SetValue("ZZZ");
    made->Search();
    EXPECT_EQ(status->GetMessage(), wxString::FromUTF8("Aucun texte trouvé (ZZZ) ..."));
    // A search without a hit also clears the selection left by the one before.
    EXPECT_EQ(editor->GetSelectedCount(), 0);
    // Unbalanced as a regular expression; such input must simply give no hits.
    box->SetValue("(.*[");
    made->Search();
    EXPECT_TRUE(made->GetSearchState().GetHits().empty());
    box->SetValue("");
    made->Search();
    EXPECT_EQ(status->GetMessage(), wxString::FromUTF8("Prêt ..."));

    // A changed text and F3 away from the search box: nothing until Return there.
    box->SetValue("dup");
    made->Search();
    box->SetValue("martin");
    editor->SetFocus();
    made->SearchNext();
    // The remembered text is the one last searched, in capitals because case is ignored. "martin"
    // was typed but never submitted.
    EXPECT_EQ(made->GetSearchState().GetLastText(), "DUP");
}

// The main road: a start list laid out by its report in the frame, printed
// and written to PDF from the export menu.
TEST_F(VpeFrameTest, ReportLaidOutIsPrintedAndExported)
{
    const wxString file = folder.Write("edition.xml", std::string(reportStartList::kHead) + reportStartList::kTemplate);
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    sqlTable table;
    // The rows used as landmarks below are NOM0150 and NOM0200; the latter, looked for in the PDF,
    // shows that the rows were carried through that far.
    reportStartList::Fill(table, 200, 50);
    advTemplateConsole* layout = editor->GetTemplate(true);
    ASSERT_NE(layout, nullptr);
    // The console is given the table's address under the name "body", so the table has to be
    // filled and registered before the report is loaded and must stay alive while it is laid out.
    layout->GetLuaConsole(true)->SetGlobalSqlTable("body", &table);
    made->OpenProgressBar(wxString::FromUTF8("Préparation Edition start ..."), 100);
    ASSERT_TRUE(layout->LoadTemplateReportXML(file, "edition/report", "id", "start"));
    made->CloseProgressBar(wxString::FromUTF8("Prêt"));
    // The number of pages depends on the layout, so it is read once here and the printed file and
    // the PDF are compared with it. More than two makes sure that page breaks really happened.
    const int pages = editor->GetPageCount();
    ASSERT_GT(pages, 2);

    PrintRun run;
    vpeFrame::PrintHook::Scope hook([&](wxWindow*, wxPrintDialogData& data, wxPrintout& out) {
        return PrintToPostScript(data, out, folder.File("start.ps"), run);
    });
    // Called directly, not through the menu command, and still ends up in the hook set above.
    made->SavePrinter();
    EXPECT_EQ(run.printed, pages);
    EXPECT_EQ(Count(FileText(folder.File("start.ps")), "%%Page: "), static_cast<size_t>(pages));

    RecordingPrompt prompt;
    prompt.files = {folder.File("start.pdf")};
    prompt.answers = {wxNO};
    made->RunCommand(vpeFrame::CommandOfExport(vpeFrameRules::EXPORT_PDF));
    EXPECT_EQ(PdfPages(folder.File("start.pdf")), pages);
    const std::string text = RunCommand("pdftotext -layout '" + folder.File("start.pdf").utf8_string() + "' -");
    EXPECT_NE(text.find("NOM0200"), std::string::npos);
    EXPECT_NE(text.find("Liste de d"), std::string::npos);

    // The search over the laid-out body.
    made->GetSearchBox()->SetValue("nom0150");
    made->Search();
    // Typed in small letters and found once, since case is ignored by default and each name in the
    // table has its own number.
    EXPECT_EQ(made->GetSearchState().GetHits().size(), 1u);
    EXPECT_EQ(made->GetStatusWindow()->GetMessage(), "Recherche NOM0150 :  1/1");
}

// A report without body rows has no grid to write; a frame without editor
// writes nothing after its dialog.
TEST_F(VpeFrameTest, NothingToWriteAsksNothing)
{
    vpeFrame* made = MakeFrame();
    vpeEditor* editor = made->GetEditor(false);
    Text(editor, "Nom", "label", 1, 100);
    Text(editor, "Classement", "header", 1, 50);
    RecordingPrompt prompt;
    // Two paths are ready, so an export that did ask for a file would be given one and could write
    // it. Neither file may appear, and no box either.
    prompt.files = {folder.File("csv"), folder.File("xlsx")};
    made->RunCommand(vpeFrame::CommandOfExport(vpeFrameRules::EXPORT_CSV_GRID));
    made->RunCommand(vpeFrame::CommandOfExport(vpeFrameRules::EXPORT_XLSX_GRID));
    EXPECT_FALSE(wxFileExists(folder.File("csv")));
    EXPECT_FALSE(wxFileExists(folder.File("xlsx")));
    EXPECT_TRUE(Boxes(prompt).empty());

    // Only constructed, never created, so it has no window and no editor.
    vpeFrame bare;
    prompt.files = {folder.File("pdf")};
    bare.Export(vpeFrameRules::EXPORT_PDF);
    EXPECT_FALSE(wxFileExists(folder.File("pdf")));
    EXPECT_TRUE(Boxes(prompt).empty());
    // Declared after the frame it refers to and so destroyed before it. Without an editor there is
    // not even a page 1.
    vpePrintout printout(&bare);
    EXPECT_FALSE(printout.HasPage(1));
}
