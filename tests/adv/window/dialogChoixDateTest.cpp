// The date and time choice built from the shipped panel "choice_date": the
// time picker starts on the current hour; Escape cancels.
#include <wx/datectrl.h>
#include <wx/timectrl.h>

#include "advContext.h"
#include "dialogChoixDate.h"
#include "dialogTestSupport.h"

namespace
{
class dialogChoixDateTest : public DialogTest
{
};
} // namespace

TEST_F(dialogChoixDateTest, TheTimeStartsOnTheHourAndEscapeCancels)
{
    const wxDateTime before = wxDateTime::Now();
    dialogChoixDate dialog(advContext().SetParent(frame));
    const wxDateTime after = wxDateTime::Now();
    EXPECT_EQ(dialog.GetTitle(), wxString(L"Sélection Date et Heure"));
    ASSERT_NE(dialog.GetDatePicker(), nullptr);
    ASSERT_NE(dialog.GetTimePicker(), nullptr);
    const wxDateTime time = dialog.GetTimePicker()->GetValue();
    EXPECT_EQ(time.GetMinute(), 0);
    EXPECT_EQ(time.GetSecond(), 0);
    // The hour at opening (the clock may have turned an hour meanwhile).
    EXPECT_TRUE(time.GetHour() == before.GetHour() || time.GetHour() == after.GetHour()) << time.GetHour();

    EXPECT_EQ(RunModal(dialog, [&] { PressKey(dialog, WXK_ESCAPE); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog, [&] { Post(dialog, wxID_OK); }), wxID_OK);
}
