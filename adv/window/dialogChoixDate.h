// Asks a date and a time of day, for example the date of a competition made
// from a ski-school course. The time picker starts on the current hour
// (minutes and seconds 0); the date picker keeps the layout's value. The
// caller reads both pickers after "Valider" (5100); "Annuler" and Escape
// end it with 5101. The layout is the panel "choice_date" of ./res/res.xml
// (date picker "date", time picker "time", tool bar "tb"); a control it
// leaves out is skipped.
#pragma once

#include "advDialog.h"

class wxDatePickerCtrl;
class wxTimePickerCtrl;
class advToolBar;

class dialogChoixDate : public advDialog
{
public:
    explicit dialogChoixDate(const advContext& context);

    wxDatePickerCtrl* GetDatePicker() const { return m_date; }
    wxTimePickerCtrl* GetTimePicker() const { return m_time; }

private:
    wxDatePickerCtrl* m_date = nullptr;
    wxTimePickerCtrl* m_time = nullptr;
    advToolBar* m_toolBar = nullptr;
};
