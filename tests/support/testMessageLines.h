// Where tests read what the code reported: a message sink that keeps every
// line with its type, and the window library's log lines with their level.
#pragma once

#include <utility>
#include <vector>

#include <wx/log.h>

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

// Lines kept as above; the work is cancelled once it has reported its first
// progression (a cancel in the middle of a long import).
class CancelAfterFirstProgression : public MessageLines
{
public:
    bool IsRunning() const override { return progressions < 1; }
    void SetProgression(const wxString& text) override
    {
        ++progressions;
        MessageLines::SetProgression(text);
    }
    int progressions = 0;
};

// Takes the window library's log for its lifetime and keeps its lines.
class RecordingLog : public wxLog
{
public:
    RecordingLog() { m_previous = wxLog::SetActiveTarget(this); }
    ~RecordingLog() override { wxLog::SetActiveTarget(m_previous); }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    std::vector<std::pair<wxString, wxLogLevel>> lines;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        lines.push_back({text, level});
    }

private:
    wxLog* m_previous = nullptr;
};
