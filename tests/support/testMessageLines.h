// A message sink for tests that keeps every line with its type.
#pragma once

#include <utility>
#include <vector>

#include "advMessage.h"

class MessageLines : public advMessage
{
public:
    void AddLine(const wxString& text, int type) override { lines.push_back({text, type}); }
    void AddLines(const wxArrayString& texts) override
    {
        for (const wxString& t : texts)
            AddLine(t, advMESSAGE_PLAIN);
    }
    wxString GetProgression() const override { return lines.empty() ? wxString() : lines.back().first; }
    void SetProgression(const wxString&) override {}
    void Clear() override { lines.clear(); }
    void SetCancelled(bool) override {}
    bool IsRunning() const override { return true; }

    std::vector<std::pair<wxString, int>> lines;
};
