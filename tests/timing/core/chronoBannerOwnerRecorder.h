// A passage pane as its banners see it: records every command a click runs,
// answers the settings dialog from a queue (Cancel when empty) and keeps a
// title that RefreshTitle takes from `nextTitle`.
#pragma once

#include <deque>
#include <vector>

#include <wx/string.h>

#include "chronoBanners.h"

class RecordingBannerOwner : public chronoBannerOwner
{
public:
    explicit RecordingBannerOwner(int passage = 0) : passage(passage) {}

    int GetPassage() const override { return passage; }
    bool AddPassageKeyboard(int32_t time) override
    {
        keyboard.push_back(time);
        return true;
    }
    bool CancelLastPassage() override { return Record("cancel"); }
    bool DuplicatePassage() override { return Record("duplicate"); }
    bool SendDns() override { return Record("dns"); }
    bool SendDnf() override { return Record("dnf"); }
    int ShowPassageSettings() override
    {
        Record("settings");
        if (dialogAnswers.empty())
            return 5101;
        const int answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    }
    void RefreshTitle() override
    {
        Record("title");
        title = nextTitle;
    }
    bool SaveSettings() override { return Record("save"); }
    bool FlushPendingPassages() override { return Record("flush"); }

    bool Record(const char* what)
    {
        calls.push_back(what);
        return true;
    }

    int passage;
    std::vector<int32_t> keyboard;
    std::vector<wxString> calls;
    std::deque<int> dialogAnswers;
    wxString title = "Depart";
    wxString nextTitle;
};
