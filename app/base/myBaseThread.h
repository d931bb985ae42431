// A background job of the competition database (the federation's downloads
// and imports): a detached thread with its own copy of the caller's base on
// its own clone of the engine, so that it never touches the caller's tables
// or connection. Its progress and errors go to a message pane of its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/string.h>
#include <wx/thread.h>

#include "advHook.h"
#include "advMessage.h"
#include "luaTable.h"

class myBase;
class sqlEngine;

// The sink a job writes to: it hands every call on to its target (the job's
// message pane) while the target exists. The pane detaches it when it is
// destroyed, so a pane closed while its job still runs is never called;
// the job's own running flag then answers for it.
class myBaseJobSink : public advMessage
{
public:
    explicit myBaseJobSink(advMessage* target) : m_target(target) {}
    // The target is going away: no call reaches it afterwards.
    void Detach();
    bool IsAttached() const;

    void AddLine(const wxString& text, int type) override;
    void AddLines(const wxArrayString& lines) override;
    wxString GetProgression() const override;
    void SetProgression(const wxString& text) override;
    void Clear() override;
    void SetCancelled(bool cancelled) override;
    bool IsRunning() const override;

private:
    mutable std::mutex m_lock;
    advMessage* m_target;
    std::atomic<bool> m_cancelled{false};
};

class myBaseThread : public wxThread
{
public:
    // A job body, chosen by the parameter "Entry"; runs on the job thread
    // with the thread's base and parameters. Its answer is the job's.
    using Job = std::function<bool(myBase& base, luaTable& parameters)>;
    // The message pane of a job (caption "Message"), made by the window
    // layer, reached through the sink it gives; none when the application
    // has no frame to put it in.
    using PaneFactory = std::shared_ptr<myBaseJobSink> (*)(const wxString& caption);

    // Copies the parameters and, when the source base's engine can be
    // cloned, builds the thread's base on the clone (else the base stays
    // none, with a consistency report, and the job will find no base).
    myBaseThread(const myBase* source, luaTable* parameters);
    // The same when the engine gives a second connection; none (nothing
    // reported) when it gives none, so that the caller may run the job
    // itself.
    static myBaseThread* Make(const myBase* source, luaTable* parameters);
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
    // The sink of the job's pane; none without a pane.
    const std::shared_ptr<myBaseJobSink>& GetSink() const { return m_sink; }

    // Jobs running now; the main window refuses to close while positive.
    static int GetRunningCount() { return RunningCount.load(); }
    static std::atomic<int> RunningCount;

    // The job bodies by name (the exchange registers its jobs).
    static void RegisterJob(const wxString& name, Job job);
    using PaneFactoryHook = advHook<struct myBaseThreadPaneFactoryTag, PaneFactory>;
    static PaneFactory SetPaneFactory(PaneFactory factory) { return PaneFactoryHook::Set(factory); }

protected:
    // Marks the sink running, runs the job named by "Entry" (an unknown
    // name runs nothing, reported as a consistency fault), then marks the
    // sink cancelled; nothing without a base.
    ExitCode Entry() override;

private:
    myBaseThread(const myBase* source, luaTable* parameters, sqlEngine* clone);
    std::shared_ptr<myBaseJobSink> m_sink;
    myBase* m_base = nullptr;
    luaTable m_parametres{1024};
    bool m_counted = false;
    bool m_result = false;
};
