// The scenario combo box of the courses tool bar filled from the lessons
// database: the scenario names, then the saved selection as its text.
#include <memory>

#include <wx/frame.h>

#include "advContext.h"
#include "advControls.h"
#include "advXmlDocument.h"
#include "myBaseQRX.h"
#include "myLibraries.h"
#include "testMessageLines.h"
#include "testSupport.h"

namespace scenarioChoiceTest
{
TEST(ScenarioChoice, ComboBoxTakesTheNamesAndTheSelection)
{
    myLibraries::Install({"adv_gui"});
    MessageLines sink;
    TestAppServices services(&sink);
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString(R"(<main><database_qrx name="qrx_Zelk"><qrx_Zelk engine="soap" )"
                                        R"(scenario_actif="Hors liste"><scenario nom="Hiver"/><scenario nom="Ete"/>)"
                                        R"(</qrx_Zelk></database_qrx></main>)"));
    services.settings = &settings;
    std::unique_ptr<wxFrame> frame(new wxFrame(nullptr, wxID_ANY, "scenarios"));
    advContext context;
    context.SetParent(frame.get());
    auto* combo = new advComboBox(context);
    combo->Append("ancien");
    myBaseQRX lessons(myBaseQRX::GetConfigNode(), nullptr, "042");
    lessons.FillScenarioChoice(combo);
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(0), "Hiver");
    EXPECT_EQ(combo->GetString(1), "Ete");
    EXPECT_EQ(combo->GetValue(), "Hors liste") << "shown even when it names no scenario";

    // No active profile: an assertion, an empty list.
    ASSERT_TRUE(settings.LoadFromString("<main/>"));
    AssertCounter missing;
    lessons.FillScenarioChoice(combo);
    EXPECT_EQ(missing.Count(), 1);
    EXPECT_EQ(combo->GetCount(), 0u);
}
} // namespace scenarioChoiceTest
