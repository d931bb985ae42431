// The engine's progress events reach its owner window with the engine's
// serial number as identifier.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include <wx/frame.h>

#include "vpeEditorEngine.h"

// Tries to open progress with no owner, which must report false, then makes a frame the owner and
// runs open, step and close. The handlers append to one local list, so the final comparison checks
// order as well as content. No event loop runs in between, so delivery has to happen inside each
// call.
TEST(VpeEngineProgressTest, ProgressEventsReachTheOwnerWindow)
{
    vpeEditorEngine engine(3, 1);
    EXPECT_FALSE(engine.OpenProgressBar("Calcul", 50)); // no owner window
    auto* frame = new wxFrame(nullptr, wxID_ANY, "progress");
    std::vector<std::tuple<wxEventType, int, int, wxString>> seen;
    for (wxEventType type : {PROGRESS_OPEN, PROGRESS_STEP, PROGRESS_CLOSE})
        frame->Bind(wxEventTypeTag<wxCommandEvent>(type), [&seen](wxCommandEvent& event) {
            seen.emplace_back(event.GetEventType(), event.GetId(), event.GetInt(), event.GetString());
        });
    engine.SetOwnerWindow(frame);
    EXPECT_TRUE(engine.OpenProgressBar("Calcul", 50));
    EXPECT_TRUE(engine.SetProgressBar(20, "Page 2"));
    EXPECT_TRUE(engine.CloseProgressBar("Fin"));
    const int id = engine.GetSerialNumber();
    EXPECT_GT(id, 0);
    EXPECT_NE(vpeEditorEngine().GetSerialNumber(), id);
    EXPECT_EQ(seen, (std::vector<std::tuple<wxEventType, int, int, wxString>>{{PROGRESS_OPEN, id, 50, "Calcul"},
                                                                              {PROGRESS_STEP, id, 20, "Page 2"},
                                                                              {PROGRESS_CLOSE, id, 0, "Fin"}}));
    // The engine outlives this line, so it lets go of the frame before the frame is destroyed.
    engine.SetOwnerWindow(nullptr);
    frame->Destroy();
}
