// Helpers of the SQL Server engine tests: a message sink that keeps every
// line with its type.
#pragma once

#include <utility>
#include <vector>

#include <wx/string.h>

#include "advMessage.h"

class OdbcSink : public advMessage
{
public:
    void AddLine(const wxString& text, int type) override { lines.emplace_back(text, type); }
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

    // Index of the first line that starts with the text (and has the type
    // when one is given); -1 when none.
    int Find(const wxString& start, int type = -1) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].first.StartsWith(start) && (type < 0 || lines[i].second == type))
                return static_cast<int>(i);
        return -1;
    }
    bool Has(const wxString& start, int type = -1) const { return Find(start, type) >= 0; }

    std::vector<std::pair<wxString, int>> lines;
};
