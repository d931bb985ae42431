// The update thread: runs the update procedure away from the main thread and
// deletes itself when done. While one runs, the main window stays open and
// no second update starts (GetRunningCount).
#pragma once

#include <atomic>

#include <wx/event.h>
#include <wx/thread.h>

#include "advUpdate.h"

class advApp;
class advMessage;

// Queued on the application once an update is installed: the restart.
wxDECLARE_EVENT(advEVT_APP_UPDATE, wxThreadEvent);

class advAppThread : public wxThread
{
public:
    // The work named by `entry` ("AUTO_UPDATE"), with what it needs read on
    // the main thread beforehand.
    advAppThread(advApp* application, const wxString& entry, const advUpdate::Settings& settings,
                 advMessage* sink);
    ~advAppThread() override;
    advAppThread(const advAppThread&) = delete;
    advAppThread& operator=(const advAppThread&) = delete;

    // Update threads at work now.
    static int GetRunningCount() { return s_running.load(); }

protected:
    ExitCode Entry() override;

private:
    advApp* m_application;
    wxString m_entry;
    advUpdate::Settings m_settings;
    advMessage* m_sink;
    bool m_counted = false;
    static std::atomic<int> s_running;
};
