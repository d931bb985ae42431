// Background jobs on their own copy of the competition database.
#include "myBaseThread.h"

#include <map>
#include <mutex>

#include "advMessage.h"
#include "advTools.h"
#include "myBase.h"
#include "sqlEngine.h"

std::atomic<int> myBaseThread::RunningCount{0};

namespace
{
std::mutex g_jobsLock;
std::map<wxString, myBaseThread::Job>& Jobs()
{
    static std::map<wxString, myBaseThread::Job> jobs;
    return jobs;
}
} // namespace

void myBaseThread::RegisterJob(const wxString& name, Job job)
{
    std::lock_guard<std::mutex> lock(g_jobsLock);
    Jobs()[name] = std::move(job);
}

// ---------------------------------------------------------------- the job's sink

void myBaseJobSink::Detach()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_target = nullptr;
}

bool myBaseJobSink::IsAttached() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_target != nullptr;
}

void myBaseJobSink::AddLine(const wxString& text, int type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_target)
        m_target->AddLine(text, type);
}

void myBaseJobSink::AddLines(const wxArrayString& lines)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_target)
        m_target->AddLines(lines);
}

wxString myBaseJobSink::GetProgression() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_target ? m_target->GetProgression() : wxString();
}

void myBaseJobSink::SetProgression(const wxString& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_target)
        m_target->SetProgression(text);
}

void myBaseJobSink::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_target)
        m_target->Clear();
}

void myBaseJobSink::SetCancelled(bool cancelled)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_cancelled = cancelled;
    if (m_target)
        m_target->SetCancelled(cancelled);
}

bool myBaseJobSink::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_target ? m_target->IsRunning() : !m_cancelled;
}

// ---------------------------------------------------------------- the thread

myBaseThread::myBaseThread(const myBase* source, luaTable* parameters)
    : myBaseThread(source, parameters, source && source->GetEngine() ? source->GetEngine()->Clone() : nullptr)
{
    advTools::Assert(m_base != nullptr);
}

myBaseThread* myBaseThread::Make(const myBase* source, luaTable* parameters)
{
    sqlEngine* clone = source && source->GetEngine() ? source->GetEngine()->Clone() : nullptr;
    return clone ? new myBaseThread(source, parameters, clone) : nullptr;
}

myBaseThread::myBaseThread(const myBase* source, luaTable* parameters, sqlEngine* clone) : wxThread(wxTHREAD_DETACHED)
{
    if (!clone)
        return;
    if (parameters)
        m_parametres.CopyFrom(*parameters, 0);
    m_base = new myBase(*source);
    m_base->SetEngine(clone);
    if (const PaneFactory factory = PaneFactoryHook::Get())
        m_sink = factory("Message");
    // Without a pane the lines go to the application's sink.
    clone->SetMessage(m_sink.get());
}

myBaseThread::~myBaseThread()
{
    if (m_base)
    {
        delete m_base->GetEngine();
        m_base->SetEngine(nullptr);
        delete m_base;
        m_base = nullptr;
    }
    // A job that never counted (no base, or never started) must not take
    // away another job's count.
    if (m_counted && advTools::Assert(RunningCount.load() > 0))
        --RunningCount;
}

wxThreadError myBaseThread::Start()
{
    if (m_base && !m_counted)
    {
        ++RunningCount;
        m_counted = true;
    }
    const wxThreadError error = Run();
    if (error != wxTHREAD_NO_ERROR && m_counted)
    {
        // Not started: the thread object stays the caller's to delete, and
        // the count goes back with it.
        --RunningCount;
        m_counted = false;
    }
    return error;
}

wxThread::ExitCode myBaseThread::Entry()
{
    if (!m_base)
        return nullptr;
    const wxString name = m_parametres.GetString("Entry");
    Job job;
    {
        std::lock_guard<std::mutex> lock(g_jobsLock);
        const auto found = Jobs().find(name);
        if (found != Jobs().end())
            job = found->second;
    }
    // An unknown name is the starter's fault, not the user's: no line.
    if (!advTools::Assert(static_cast<bool>(job)))
        return nullptr;
    SetPriority(50);
    // Only the job's own sink: the application's stays as its other work
    // left it (cancelling it would stop that work).
    if (m_sink)
        m_sink->SetCancelled(false);
    m_result = job(*m_base, m_parametres);
    if (m_sink)
        m_sink->SetCancelled(true);
    return nullptr;
}
