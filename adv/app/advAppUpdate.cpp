// The application's update check: the settings it reads, the update thread,
// and the restart once the new files are in place.
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "advApp.h"
#include "advAppThread.h"
#include "advTools.h"

wxDEFINE_EVENT(advEVT_APP_UPDATE, wxThreadEvent);

std::atomic<int> advAppThread::s_running{0};

// Detached: the thread object frees itself once Entry returns, so it must come from new and must
// not be touched after a successful Run.
advAppThread::advAppThread(advApp* application, const wxString& entry, const advUpdate::Settings& settings,
                           advMessage* sink)
    : wxThread(wxTHREAD_DETACHED), m_application(application), m_entry(entry), m_settings(settings), m_sink(sink)
{
}

advAppThread::~advAppThread()
{
    // A thread whose Run failed is deleted without having reached Entry; it never raised the
    // count, so it must not lower it.
    if (m_counted)
        --s_running;
}

wxThread::ExitCode advAppThread::Entry()
{
    if (!m_application)
        return nullptr;
    ++s_running;
    m_counted = true;
    if (m_sink)
        m_sink->SetCancelled(false);
    // AUTO_UPDATE is the one entry known here; another name only raises the assertion, and the
    // sink is still marked cancelled afterwards.
    if (m_entry == "AUTO_UPDATE")
        m_application->AutoUpdate(m_settings, m_sink);
    else
        advTools::Assert(false);
    if (m_sink)
        m_sink->SetCancelled(true);
    return nullptr;
}

// ---------------------------------------------------------------- advApp

advUpdate::Settings advApp::GetUpdateSettings()
{
    advUpdate::Settings settings;
    settings.server = GetOption("update_server", wxString());
    settings.contact = GetOption("update_mail", wxString());
    settings.app = GetAppName();
    settings.version = GetVersion();
    settings.platform = advTools::GetPlatformName();
    // The files replace those of the running program, wherever its data is.
    settings.folder = wxFileName(advTools::GetExecutablePath()).GetPath();
    return settings;
}

bool advApp::CheckUpdate(bool inThread)
{
    if (!inThread)
        return AutoUpdate();
    auto* thread = new advAppThread(this, "AUTO_UPDATE", GetUpdateSettings(), GetPanelMessageLast());
    if (thread->Run() != wxTHREAD_NO_ERROR)
    {
        // A thread that never started cannot delete itself. True from this method means only that
        // the thread started, not that an update was installed.
        delete thread;
        return false;
    }
    return true;
}

bool advApp::AutoUpdate() { return AutoUpdate(GetUpdateSettings(), GetPanelMessageLast()); }

bool advApp::AutoUpdate(const advUpdate::Settings& settings, advMessage* sink)
{
    if (!advTools::Assert(GetNbFrames() > 0))
        return false;
    if (advUpdate::Run(settings, sink) != advUpdate::INSTALLED)
        return false;
    // Queued, not called: this may be the update thread, while the restart touches windows. The
    // queue takes ownership of the event.
    QueueEvent(new wxThreadEvent(advEVT_APP_UPDATE));
    return true;
}

void advApp::OnAppUpdate(wxThreadEvent&)
{
    // The last frame may have closed between the queueing and this call; nothing is restarted
    // then.
    if (GetNbFrames() == 0)
        return;
    const wxString executable = advTools::GetExecutablePath();
    wxArrayString arguments;
    arguments.Add(executable);
    if (m_relaunch)
        m_relaunch(arguments);
    else
    {
        // An argument vector: the path is never read by a shell.
        const wxCharBuffer path = executable.utf8_str();
        // The list must end with a null pointer, and the named buffer keeps the path's bytes alive
        // during the call.
        const char* argv[] = {path.data(), nullptr};
        wxExecute(argv, wxEXEC_ASYNC);
    }
    advMessage::SafeAddLine(GetPanelMessageLast(), executable, advMESSAGE_PLAIN);
    // Set before the frame is destroyed, so that the main loop ends when the last top-level window
    // goes.
    SetExitOnFrameDelete(true);
    if (advAppFrame* frame = GetLastFrame())
        frame->GetFrameWindow()->Destroy();
}
