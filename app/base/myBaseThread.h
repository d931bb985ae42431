// A background job of the competition database (the federation's downloads
// and imports): a detached thread with its own copy of the caller's base on
// its own clone of the engine, so that it never touches the caller's tables
// or connection. Its progress and errors go to a message pane of its own.
#pragma once

#include <atomic>
#include <functional>

#include <wx/string.h>
#include <wx/thread.h>

#include "advHook.h"
#include "luaTable.h"

class advMessage;
class myBase;

class myBaseThread : public wxThread
{
public:
    // A job body, chosen by the parameter "Entry"; runs on the job thread
    // with the thread's base and parameters. Its answer is the job's.
    using Job = std::function<bool(myBase& base, luaTable& parameters)>;
    // The message pane of a job (caption "Message"), made by the window
    // layer; none when the application has no frame to put it in.
    using PaneFactory = advMessage* (*)(const wxString& caption);

    // Copies the parameters and, when the source base's engine can be
    // cloned, builds the thread's base on the clone (else the base stays
    // none, with a consistency report, and the job will find no base).
    myBaseThread(const myBase* source, luaTable* parameters);
    // Deletes the clone and the base copy; gives back the running count
    // this job took, and only that.
    ~myBaseThread() override;

    // Counts the job as running when it has a base, then starts it. The
    // count is taken here, on the starting thread, so that the main window
    // can never see a started job that does not count yet.
    wxThreadError Start();

    myBase* GetBase() const { return m_base; }
    luaTable& GetParametres() { return m_parametres; }
    bool IsCounted() const { return m_counted; }
    // The job's answer once Entry has returned.
    bool GetResult() const { return m_result; }

    // Jobs running now; the main window refuses to close while positive.
    static int GetRunningCount() { return RunningCount.load(); }
    static std::atomic<int> RunningCount;

    // The job bodies by name (the exchange registers its jobs).
    static void RegisterJob(const wxString& name, Job job);
    using PaneFactoryHook = advHook<struct myBaseThreadPaneFactoryTag, PaneFactory>;
    static PaneFactory SetPaneFactory(PaneFactory factory) { return PaneFactoryHook::Set(factory); }

protected:
    // Runs the job named by "Entry"; nothing without a base.
    ExitCode Entry() override;

private:
    myBase* m_base = nullptr;
    luaTable m_parametres{1024};
    bool m_counted = false;
    bool m_result = false;
};
