// The rules around a document export, without any window: the error that
// names the path and the reason, the question after a written file only,
// and the opening of the file as one argument (recorded, nothing runs).
#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeExportOffer.h"

namespace
{
// A writer that creates the file (or fails, leaving a partial file behind)
// and counts its calls.
struct FakeWriter
{
    bool succeed = true;
    int calls = 0;
    vpeExportOffer::Writer Get()
    {
        return [this](const wxString& path) {
            ++calls;
            wxLogNull quiet;
            wxFile(path, wxFile::write).Write("x");
            return succeed;
        };
    }
};
} // namespace

TEST(VpeExportOfferTest, QuestionAfterAWrittenFileOnly)
{
    TempFolder folder("rt-export");
    const wxString path = folder.File("r.pdf");
    const wxString question =
        L"Le fichier " + path + L" a \u00e9t\u00e9 g\u00e9n\u00e9r\u00e9. Voulez vous l'\u00e9diter ?";
    const struct
    {
        bool ask;
        int answer;
        bool opened;
    } cases[] = {{true, wxYES, true}, {true, wxNO, false}, {false, wxYES, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ask << " " << c.answer);
        RecordingPrompt prompt;
        prompt.answers = {c.answer};
        RecordingLauncher launcher;
        FakeWriter writer;
        EXPECT_TRUE(vpeExportOffer::WriteAndOffer(path, c.ask, true, "pdf", writer.Get()));
        EXPECT_EQ(writer.calls, 1);
        EXPECT_TRUE(wxFileExists(path));
        ASSERT_EQ(prompt.entries.size(), c.ask ? 1u : 0u);
        if (c.ask)
        {
            EXPECT_EQ(prompt.entries[0].text, question);
            EXPECT_EQ(prompt.entries[0].caption, "Confirmation");
            EXPECT_EQ(prompt.entries[0].style & (wxYES_NO | wxICON_INFORMATION), wxYES_NO | wxICON_INFORMATION);
        }
        if (c.opened)
            EXPECT_EQ(launcher.launched, (std::vector<std::vector<wxString>>{{"xdg-open", path}}));
        else
            EXPECT_TRUE(launcher.launched.empty());
    }
}

TEST(VpeExportOfferTest, AFailedWriteIsReportedAndNothingOffered)
{
    TempFolder folder("rt-export");
    const struct
    {
        wxString path;
        bool hasData;
        bool writerCalled;
        wxString reason;
    } cases[] = {
        {"/nonexistent/r.pdf", true, true, "le dossier /nonexistent n'existe pas"},
        {folder.File("r.pdf"), true, true, L"l'\u00e9criture a \u00e9chou\u00e9"},
        {folder.File("r.csv"), false, false, L"aucune donn\u00e9e \u00e0 exporter"},
        {folder.path, true, true, L"le chemin d\u00e9signe un dossier"},
        {"", true, false, "aucun nom de fichier"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        RecordingPrompt prompt;
        prompt.answers = {wxYES, wxYES};
        RecordingLauncher launcher;
        FakeWriter writer;
        writer.succeed = false;
        EXPECT_FALSE(vpeExportOffer::WriteAndOffer(c.path, true, c.hasData, "pdf", writer.Get()));
        EXPECT_EQ(writer.calls, c.writerCalled ? 1 : 0);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, L"Impossible d'\u00e9crire le fichier " + c.path + " : " + c.reason);
        EXPECT_NE(prompt.entries[0].style & wxICON_ERROR, 0);
        EXPECT_TRUE(launcher.launched.empty());
    }
    // A folder that cannot be written (root writes anywhere).
    if (wxGetUserId() != "root")
    {
        const wxString locked = folder.File("locked");
        ASSERT_TRUE(wxMkdir(locked, 0555));
        EXPECT_EQ(vpeExportOffer::FailureReason(locked + "/r.pdf", true), L"acc\u00e8s refus\u00e9");
    }
}

TEST(VpeExportOfferTest, TheOpenerTakesThePathAsOneArgument)
{
    TempFolder folder("rt-export");
    RecordingLauncher launcher;
    // Shell syntax in a file name stays part of the name.
    for (const wxString name : {"a;touch pwned;.pdf", "$(touch pwned).pdf", "it's \"q\".pdf", "`id`.csv"})
    {
        SCOPED_TRACE(name);
        const wxString path = folder.File(name);
        launcher.launched.clear();
        EXPECT_FALSE(vpeExportOffer::OpenWritten(path, "pdf")); // missing: not opened
        EXPECT_TRUE(launcher.launched.empty());
        ASSERT_TRUE(wxFile(path, wxFile::write).IsOpened());
        EXPECT_TRUE(vpeExportOffer::OpenWritten(path, "pdf"));
        EXPECT_EQ(launcher.launched, (std::vector<std::vector<wxString>>{{"xdg-open", path}}));
    }
    EXPECT_FALSE(wxFileExists(folder.File("pwned")));
    // A launcher that cannot start answers false.
    launcher.answer = false;
    EXPECT_FALSE(vpeExportOffer::OpenWritten(folder.File("`id`.csv"), "csv"));
}
