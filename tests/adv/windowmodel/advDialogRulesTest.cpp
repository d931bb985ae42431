// The rules of the small framework dialogs, without a window: run choice,
// login, date choice, socket client and server.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advDialogRules.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "testSupport.h"
#include "testTempFolder.h"

namespace
{
// The settings file of the application in a folder of the case's own.
class SettingsFolder
{
public:
    // The member initialiser reads the current data path before the body replaces it, so
    // `m_previous` holds the path to give back. `folder` is declared ahead of it and is already
    // built when the body uses `folder.path`.
    SettingsFolder() : m_previous(advTools::GetDataPath()) { advTools::SetDataPath(folder.path); }
    // The path is put back while `folder` still exists, because members are destroyed only after
    // this body has run.
    ~SettingsFolder() { advTools::SetDataPath(m_previous); }
    // A copy would put the old path back when it died, while the first object was still in use.
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    // The helpers are static but count on a live `SettingsFolder`: without one, the data path is
    // not the case's own and `Write` would go elsewhere.
    static wxString Path() { return advXmlDocument::GetAppSettingsPath(); }
    static std::string Bytes() { return FileBytes(Path().ToStdString()); }
    static void Write(const std::string& text) { advTools::WriteBytes(Path(), text.data(), text.size()); }

    TempFolder folder;

private:
    wxString m_previous;
};
} // namespace

// A count below 1 is raised to 1, and the label shows the raised value: 0 and -3 both end in
// "(1-1)", never "(1-0)".
TEST(advRunChoice, RunCountAndLabel)
{
    const struct
    {
        int count;
        int offered;
        const wchar_t* label;
    } cases[] = {{2, 2, L"Numéro de la Manche : (1-2)"},
                 {1, 1, L"Numéro de la Manche : (1-1)"},
                 {12, 12, L"Numéro de la Manche : (1-12)"},
                 {0, 1, L"Numéro de la Manche : (1-1)"},
                 {-3, 1, L"Numéro de la Manche : (1-1)"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(advRunChoice::RunCount(c.count), c.offered) << c.count;
        EXPECT_EQ(advRunChoice::RunLabel(c.count), wxString(c.label)) << c.count;
    }
}

// An absent attribute and an empty one differ: without `base_time`, or without `chrono` at all,
// the answer is true, while `base_time=""` is false like any text other than "1".
TEST(advRunChoice, BaseTimeIsCheckedOnlyForOneOrNothing)
{
    const struct
    {
        const char* settings;
        bool baseTime;
    } cases[] = {{"<main><chrono base_time=\"1\"/></main>", true},    {"<main><chrono base_time=\"0\"/></main>", false},
                 {"<main><chrono base_time=\"yes\"/></main>", false}, {"<main><chrono base_time=\"\"/></main>", false},
                 {"<main><chrono readonly=\"1\"/></main>", true},     {"<main/>", true}};
    for (const auto& c : cases)
    {
        advXmlDocument settings;
        ASSERT_TRUE(settings.LoadFromString(c.settings));
        EXPECT_EQ(advRunChoice::IsBaseTime(&settings), c.baseTime) << c.settings;
    }
    // This document was never loaded; it and a null pointer both count as having no setting, hence
    // true.
    advXmlDocument empty;
    EXPECT_TRUE(advRunChoice::IsBaseTime(&empty));
    EXPECT_TRUE(advRunChoice::IsBaseTime(nullptr));
}

TEST(advRunChoice, SaveWritesBothOptionsAndKeepsTheRest)
{
    SettingsFolder files;
    // The start content covers three situations: `base_time` must change from 1 to 0, `readonly`
    // must be created, and `other` and `trace` must survive.
    SettingsFolder::Write("<main>\n  <option trace=\"1\"/>\n  <chrono base_time=\"1\" other=\"x\"/>\n</main>\n");
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadAsAppSettings());
    ASSERT_TRUE(advRunChoice::Save(&settings, false, true));
    // A second document reads the file again, so the checks see what reached the disk and not what
    // `settings` holds in memory.
    advXmlDocument back;
    ASSERT_TRUE(back.LoadAsAppSettings());
    EXPECT_EQ(back.GetMainAttribute("chrono", "base_time"), "0");
    EXPECT_EQ(back.GetMainAttribute("chrono", "readonly"), "1");
    EXPECT_EQ(back.GetMainAttribute("chrono", "other"), "x");
    EXPECT_EQ(back.GetMainAttribute("option", "trace"), "1");
    EXPECT_FALSE(advRunChoice::IsBaseTime(&back));
    EXPECT_FALSE(advRunChoice::Save(nullptr, true, true));
}

TEST(advRunChoice, AMissingOrUnreadableFileIsWrittenAnew)
{
    // The cast lets both list elements deduce as `const char*`; a bare `nullptr` beside a string
    // literal would not compile. Null stands for no file, the other text for XML whose `chrono` is
    // never closed.
    for (const char* content : {static_cast<const char*>(nullptr), "<main><chrono></main>"})
    {
        SCOPED_TRACE(content ? content : "missing");
        SettingsFolder files;
        if (content)
            SettingsFolder::Write(content);
        // The same object goes from the failed load to `IsBaseTime` and `Save`, which must cope
        // with what that load left behind.
        advXmlDocument settings;
        {
            // One warning line: the program goes on with its defaults.
            wxLogNull quiet;
            EXPECT_FALSE(settings.LoadAsAppSettings());
        }
        EXPECT_TRUE(advRunChoice::IsBaseTime(&settings));
        // Counting starts just before `Save`, which has to build the `main` root without setting
        // off an assertion.
        AssertCounter asserts;
        ASSERT_TRUE(advRunChoice::Save(&settings, true, false));
        EXPECT_EQ(asserts.Count(), 0);
        advXmlDocument back;
        ASSERT_TRUE(back.LoadAsAppSettings());
        EXPECT_EQ(back.GetRoot()->GetName(), "main");
        EXPECT_EQ(back.GetMainAttribute("chrono", "base_time"), "1");
        EXPECT_EQ(back.GetMainAttribute("chrono", "readonly"), "0");
    }
}

// Keys match exactly, case included: "zdpl", an unknown key and an empty one all fall back to
// "KVB".
TEST(advLoginRules, OrganisationValidateAndAccountPage)
{
    const struct
    {
        const char* key;
        const char* organisation;
    } keys[] = {{"ZDPL", "ZDPL"}, {"XJDT", "XJDT"}, {"QRX", "QRX"}, {"KVB", "KVB"},
                {"ABC", "KVB"},   {"zdpl", "KVB"},  {"", "KVB"}};
    for (const auto& c : keys)
        EXPECT_EQ(advLoginRules::Organisation(c.key), c.organisation) << c.key;

    EXPECT_TRUE(advLoginRules::CanValidate("a@b.c", "x"));
    EXPECT_FALSE(advLoginRules::CanValidate("", "x"));
    EXPECT_FALSE(advLoginRules::CanValidate("a@b.c", ""));

    using Action = advLoginRules::AccountAction;
    // Only http and https addresses open. An empty one does nothing, and the rest are refused,
    // even "example.org/compte", which merely lacks its scheme.
    const struct
    {
        const char* url;
        Action action;
    } pages[] = {{"", Action::Nothing},
                 {"https://example.org/compte", Action::Open},
                 {"http://127.0.0.1/compte", Action::Open},
                 {"file:///etc/passwd", Action::Refuse},
                 {"javascript:alert(1)", Action::Refuse},
                 {"ssh://host", Action::Refuse},
                 {"example.org/compte", Action::Refuse}};
    for (const auto& c : pages)
        EXPECT_EQ(advLoginRules::AccountPage(c.url), c.action) << c.url;
    // Only the end of the message is checked, so its wording may change as long as the refused
    // address closes it.
    EXPECT_TRUE(advLoginRules::AccountRefusal("file:///etc/passwd").EndsWith("file:///etc/passwd"));
}

TEST(advDateChoice, ThePickerStartsOnTheHour)
{
    // The 250 milliseconds matter: the comparison is exact, so clearing only minutes and seconds
    // would fail. 14:37:52.250 must become 14:00:00.000.
    const wxDateTime now(14, wxDateTime::Mar, 2025, 14, 37, 52, 250);
    const wxDateTime start = advDateChoice::InitialTime(now);
    EXPECT_EQ(start, wxDateTime(14, wxDateTime::Mar, 2025, 14, 0, 0, 0));
    // One second past midnight goes back to midnight of the same day.
    EXPECT_EQ(advDateChoice::InitialTime(wxDateTime(1, wxDateTime::Jan, 2025, 0, 0, 1)),
              wxDateTime(1, wxDateTime::Jan, 2025, 0, 0, 0));
}

// Activation decides whether the fields are enabled. When it is on, OK needs a port, and for a
// client an address too; when it is off, empty fields don't hold OK back.
TEST(advSocketRules, ActivationAddressAndPort)
{
    const struct
    {
        bool server, activation;
        const char *ip, *port;
        bool fields, ok;
    } cases[] = {
        {true, true, "", "7000", true, true},   // a server needs only its port
        {false, true, "", "7000", true, false}, // a client needs both
        {false, true, "10.0.0.2", "7000", true, true},
        {false, true, "10.0.0.2", "", true, false},
        {true, true, "10.0.0.2", "", true, false},
        {false, false, "", "", false, true}, // inactive: greyed out, may be confirmed
        {true, false, "", "", false, true},
    };
    for (const auto& c : cases)
    {
        const advSocketRules::Controls controls = advSocketRules::Update(c.server, c.activation, c.ip, c.port);
        EXPECT_EQ(controls.fieldsEnabled, c.fields) << c.server << c.activation << c.ip << "/" << c.port;
        EXPECT_EQ(controls.okEnabled, c.ok) << c.server << c.activation << c.ip << "/" << c.port;
    }
}
