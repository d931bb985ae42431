// A libwebsockets context serviced on a thread of its own, from its making
// until Stop: the test clients' and the benchmarks' bare servers' loop.
#pragma once

#include <atomic>
#include <thread>

#include <libwebsockets.h>

class LwsServiceThread
{
public:
    LwsServiceThread() = default;
    ~LwsServiceThread() { Stop(); }
    LwsServiceThread(const LwsServiceThread&) = delete;
    LwsServiceThread& operator=(const LwsServiceThread&) = delete;

    // Makes the context and starts servicing it; whether it was made.
    bool Start(const lws_context_creation_info& info)
    {
        m_context = lws_create_context(&info);
        if (m_context)
            m_thread = std::thread([this] {
                while (!m_stop.load() && lws_service(m_context, 0) >= 0)
                {
                }
            });
        return m_context != nullptr;
    }
    // Ends the thread and the context (the owner calls it before what its
    // callbacks use goes).
    void Stop()
    {
        m_stop.store(true);
        if (!m_context)
            return;
        lws_cancel_service(m_context);
        m_thread.join();
        lws_context_destroy(m_context);
        m_context = nullptr;
    }
    lws_context* Context() const { return m_context; }

private:
    lws_context* m_context = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
