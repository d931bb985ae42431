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

myBaseThread::myBaseThread(const myBase* source, luaTable* parameters) : wxThread(wxTHREAD_DETACHED)
{
    sqlEngine* engine = source ? source->GetEngine() : nullptr;
    sqlEngine* clone = engine ? engine->Clone() : nullptr;
    if (!advTools::Assert(clone != nullptr))
        return;
    if (parameters)
        m_parametres.CopyFrom(*parameters, 0);
    m_base = new myBase(*source);
    m_base->SetEngine(clone);
    if (const PaneFactory factory = PaneFactoryHook::Get())
        if (advMessage* pane = factory("Message"))
            clone->SetMessage(pane);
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
    if (!job)
    {
        m_base->GetEngine()->ErrorLine("myBaseThread::Entry : traitement inconnu " + name);
        return nullptr;
    }
    m_result = job(*m_base, m_parametres);
    return nullptr;
}
