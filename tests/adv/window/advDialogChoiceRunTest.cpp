// The run and timing-mode choice: the run bounds, the base-time box from the
// settings file, the read-only box unchecked at every opening, and the file
// written on "Valider" only.
#include <cstring>

#include <wx/collpane.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advDialogChoiceRun.h"
#include "advXmlDocument.h"
#include "dialogTestSupport.h"

namespace
{
class advDialogChoiceRunTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_previousData = advTools::GetDataPath();
        advTools::SetDataPath(folder.path);
    }
    void TearDown() override
    {
        advTools::SetDataPath(m_previousData);
        DialogTest::TearDown();
    }

    // The settings file holds the text (none when null) and the application's
    // document is read from it, as at start-up.
    void Settings(const char* text)
    {
        const wxString path = advXmlDocument::GetAppSettingsPath();
        if (text)
            advTools::WriteBytes(path, text, strlen(text));
        else if (wxFileExists(path))
            wxRemoveFile(path);
        wxLogNull quiet;
        settings = advXmlDocument();
        settings.LoadAsAppSettings();
    }
    static std::string FileText() { return FileBytes(advXmlDocument::GetAppSettingsPath().ToStdString()); }

    advXmlDocument settings;
    TestAppServices app;

private:
    wxString m_previousData;
};
} // namespace

TEST_F(advDialogChoiceRunTest, OptionsComeFromTheSettingsAndValiderWritesThem)
{
    app.settings = &settings;
    const struct
    {
        const char* file;
        bool baseTime;
    } starts[] = {{"<main><chrono base_time=\"0\" readonly=\"1\"/></main>", false},
                  {"<main><chrono base_time=\"yes\"/></main>", false},
                  {"<main><chrono base_time=\"1\" readonly=\"1\"/></main>", true},
                  {"<main/>", true},
                  {nullptr, true},          // no file
                  {"<main><chrono", true}}; // unreadable file
    for (const auto& s : starts)
    {
        SCOPED_TRACE(s.file ? s.file : "no file");
        Settings(s.file);
        advDialogChoiceRun dialog(advContext().SetParent(frame), 2);
        EXPECT_EQ(dialog.IsBaseTime(), s.baseTime);
        // Never read-only at opening, whatever was chosen last time.
        EXPECT_FALSE(dialog.IsReadOnly());
        EXPECT_TRUE(dialog.GetAdvancedPane()->IsCollapsed());
    }

    // Two runs: the label and the bounds.
    Settings("<main><option trace=\"1\"/><chrono base_time=\"1\"/></main>");
    advDialogChoiceRun dialog(advContext().SetParent(frame), 2);
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Mode Chronométrage"));
    EXPECT_EQ(dialog.GetRunLabel()->GetLabel(), wxString(L"Numéro de la Manche : (1-2)"));
    EXPECT_EQ(dialog.GetRun(), 1);
    EXPECT_EQ(dialog.GetRunControl()->GetMin(), 1);
    EXPECT_EQ(dialog.GetRunControl()->GetMax(), 2);
    dialog.GetRunControl()->SetValue(3);
    EXPECT_EQ(dialog.GetRun(), 2);
    dialog.GetRunControl()->SetValue(0);
    EXPECT_EQ(dialog.GetRun(), 1);

    // "Annuler" and Escape leave the file as it was, byte for byte.
    const std::string before = FileText();
    dialog.GetBaseTimeBox()->SetValue(false);
    dialog.GetReadOnlyBox()->SetValue(true);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
    EXPECT_EQ(FileText(), before);

    // "Valider" writes both options and keeps the rest of the file.
    dialog.GetRunControl()->SetValue(2);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(dialog.GetRun(), 2);
    advXmlDocument back;
    ASSERT_TRUE(back.LoadAsAppSettings());
    EXPECT_EQ(back.GetMainAttribute("chrono", "base_time"), "0");
    EXPECT_EQ(back.GetMainAttribute("chrono", "readonly"), "1");
    EXPECT_EQ(back.GetMainAttribute("option", "trace"), "1");
}

TEST_F(advDialogChoiceRunTest, WithoutRunsOrFileOneRunIsOfferedAndTheFileIsWritten)
{
    app.settings = &settings;
    for (const int count : {0, -3})
    {
        Settings(nullptr);
        advDialogChoiceRun dialog(advContext().SetParent(frame), count);
        EXPECT_EQ(dialog.GetRunLabel()->GetLabel(), wxString(L"Numéro de la Manche : (1-1)")) << count;
        EXPECT_EQ(dialog.GetRunControl()->GetMax(), 1);
        EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);
        advXmlDocument back;
        ASSERT_TRUE(back.LoadAsAppSettings());
        EXPECT_EQ(back.GetMainAttribute("chrono", "base_time"), "1");
        EXPECT_EQ(back.GetMainAttribute("chrono", "readonly"), "0");
    }
}
