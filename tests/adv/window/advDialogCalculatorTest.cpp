// The time calculator built from the shipped panel "calculator": the
// selected choice decides the computed (and disabled) field, "Calculer"
// computes without closing, leaving a field writes it again, "Fermer" ends.
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advDialogCalculator.h"
#include "dialogTestSupport.h"

namespace
{
class advDialogCalculatorTest : public DialogTest
{
protected:
    struct Fields
    {
        wxTextCtrl* start;
        wxTextCtrl* finish;
        wxTextCtrl* time;
    };
    static Fields FieldsOf(advDialogCalculator& dialog)
    {
        return {dialog.GetTemplateObject<wxTextCtrl>("hour_start"), dialog.GetTemplateObject<wxTextCtrl>("hour_finish"),
                dialog.GetTemplateObject<wxTextCtrl>("time")};
    }
    // The radio button chosen as a click does: selected, then its event.
    static void Choose(advDialogCalculator& dialog, const char* name)
    {
        auto* radio = dialog.GetTemplateObject<wxRadioButton>(name);
        ASSERT_NE(radio, nullptr) << name;
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(event);
    }
    static void Leave(wxTextCtrl* field)
    {
        wxFocusEvent event(wxEVT_KILL_FOCUS, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    }
};
} // namespace

TEST_F(advDialogCalculatorTest, TheSelectedChoiceIsComputedFromTheOtherTwo)
{
    advDialogCalculator dialog(advContext().SetParent(frame));
    EXPECT_EQ(dialog.GetTitle(), "Calculatrice");
    ASSERT_TRUE(dialog.HasControls());
    const Fields f = FieldsOf(dialog);
    // The running time is computed at opening: its field is the disabled one.
    EXPECT_EQ(dialog.GetComputed(), advTimeCalculator::Computed::Time);
    EXPECT_TRUE(f.start->IsEnabled());
    EXPECT_TRUE(f.finish->IsEnabled());
    EXPECT_FALSE(f.time->IsEnabled());

    const struct
    {
        const char* choice;
        const char* start;
        const char* finish;
        const char* time;
        const char* result;
    } cases[] = {
        {"radio_hour_finish", "10:00:00.000", "", "0:01:02.345", "10h01:02.345"},
        {"radio_time", "23:59:00.000", "00:01:00.000", "", "2:00.000"},     // across midnight
        {"radio_time", "10:00:00.000", "10:00:00.000", "5.000", ""},        // equal: emptied
        {"radio_hour_start", "9:00.000", "1:00.000", "1:00.000", "00.000"}, // a start of 0 is written
        {"radio_time", "", "10:00:00.000", "5.000", ""},                    // no start: emptied
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.choice) + " " + c.start + " " + c.finish + " " + c.time);
        Choose(dialog, c.choice);
        f.start->ChangeValue(c.start);
        f.finish->ChangeValue(c.finish);
        f.time->ChangeValue(c.time);
        EXPECT_TRUE(Command(dialog, wxID_OK)); // "Calculer"
        wxTextCtrl* computed = c.choice == std::string("radio_hour_start")    ? f.start
                               : c.choice == std::string("radio_hour_finish") ? f.finish
                                                                              : f.time;
        EXPECT_EQ(computed->GetValue(), c.result);
        EXPECT_FALSE(computed->IsEnabled());
        for (wxTextCtrl* other : {f.start, f.finish, f.time})
        {
            if (other != computed)
            {
                EXPECT_TRUE(other->IsEnabled());
            }
        }
    }

    // Leaving the start with a text that is no time empties it and
    // recomputes; a readable one is written with the pattern.
    Choose(dialog, "radio_time");
    f.start->ChangeValue("10:00:00.000");
    f.finish->ChangeValue("10:00:30.000");
    Leave(f.finish);
    EXPECT_EQ(f.time->GetValue(), "30.000");
    f.start->ChangeValue("abc");
    Leave(f.start);
    EXPECT_EQ(f.start->GetValue(), "");
    EXPECT_EQ(f.time->GetValue(), "");
    f.start->ChangeValue("9:59:30.000");
    Leave(f.start);
    EXPECT_EQ(f.start->GetValue(), "9h59:30.000");
    EXPECT_EQ(f.time->GetValue(), "1:00.000");

    // "Calculer" leaves the dialog open; "Fermer" ends it with Cancel.
    bool stayed = false;
    EXPECT_EQ(RunModal(
                  dialog,
                  [&] {
        Post(dialog, wxID_OK);
        dialog.CallAfter([&] {
            stayed = dialog.IsModal();
            Post(dialog, wxID_CANCEL);
        });
                  }),
              wxID_CANCEL);
    EXPECT_TRUE(stayed);
}
