// The floor of the live results' benchmarks: a bare libwebsockets server of
// the broadcast protocol, one context on its own thread. Send queues a
// message and wakes the thread; every connection writes the messages sent
// since it opened, in order, one lws_write each.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <libwebsockets.h>

#include "lwsServiceThread.h"

// Hands each message to every open connection through a numbered queue shared by two threads. Send
// numbers and stores the message, then wakes the service thread; there Callback finds the
// connections that are behind and writes them one message per writable event. The lock guards the
// queue, the counters and the connection map, which both threads use. The object cannot be copied,
// because the running context keeps pointers to it and to its protocol array.
class BareBroadcast
{
public:
    // `frameBytes`: the largest message, taken in one write.
    BareBroadcast(int port, size_t frameBytes)
    {
        // The last field lets libwebsockets send a whole message at once; left at 0, the limit
        // would fall back to the 4096 of the receive buffer.
        m_protocols[0] = {"lws_broadcast", &Callback, 0, 4096, 0, nullptr, frameBytes};
        // libwebsockets finds the end of the protocol list by this null name.
        m_protocols[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = port;
        info.iface = "127.0.0.1";
        info.protocols = m_protocols;
        info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
        info.user = this;
        info.pt_serv_buf_size = static_cast<unsigned int>(frameBytes);
        // -1 keeps the process's user and group; the 0 left by memset would name root.
        info.gid = -1;
        info.uid = -1;
        m_service.Start(info);
    }
    ~BareBroadcast()
    {
        // Stopped in the body, while the map, the queue and the lock used by Callback still exist:
        // they are declared after m_service, so they are destroyed before it.
        m_service.Stop();
    }
    BareBroadcast(const BareBroadcast&) = delete;
    BareBroadcast& operator=(const BareBroadcast&) = delete;

    bool IsOk() const { return m_service.Context() != nullptr; }
    int Connections()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(m_connections.size());
    }
    void Send(const std::string& bytes)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The messages every connection has written are dropped.
            uint64_t written = m_sequence;
            // The slowest connection sets the limit. With messages 1 to 3 queued and connections
            // at 2 and 3, written is 2: messages 1 and 2 go, m_first becomes 3, and the new
            // message is number 4. With no connection, the whole queue goes.
            for (const auto& [connection, sent] : m_connections)
                written = std::min(written, sent);
            while (m_first <= written && !m_frames.empty())
            {
                m_frames.pop_front();
                ++m_first;
            }
            // lws_write puts the frame header in the LWS_PRE bytes ahead of the payload, so each
            // message is stored with that room.
            std::vector<unsigned char> frame(LWS_PRE + bytes.size(), 0);
            std::memcpy(frame.data() + LWS_PRE, bytes.data(), bytes.size());
            m_frames.push_back(std::move(frame));
            ++m_sequence;
        }
        // The one libwebsockets call meant for other threads; it raises
        // LWS_CALLBACK_EVENT_WAIT_CANCELLED on the service thread, where writes may be requested.
        lws_cancel_service(m_service.Context());
    }

private:
    static int Callback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t length)
    {
        auto* self = static_cast<BareBroadcast*>(lws_context_user(lws_get_context(wsi)));
        if (!self)
            return 0;
        switch (reason)
        {
        case LWS_CALLBACK_ESTABLISHED:
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            // Starting at the current number skips older messages: a connection opened after
            // message 5 first writes message 6.
            self->m_connections[wsi] = self->m_sequence;
            return 0;
        }
        case LWS_CALLBACK_CLOSED:
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            self->m_connections.erase(wsi);
            return 0;
        }
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        {
            // The pointers stay valid once the lock is released, since connections close on this
            // same thread.
            std::vector<lws*> writers;
            {
                std::lock_guard<std::mutex> guard(self->m_lock);
                for (const auto& [connection, sent] : self->m_connections)
                    if (sent < self->m_sequence)
                        writers.push_back(connection);
            }
            for (lws* connection : writers)
                lws_callback_on_writable(connection);
            return 0;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE:
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            auto it = self->m_connections.find(wsi);
            if (it == self->m_connections.end() || it->second >= self->m_sequence)
                return 0;
            // Message n (from 1) is m_frames[n - m_first].
            std::vector<unsigned char>& frame = self->m_frames[it->second + 1 - self->m_first];
            // Counted before the write, yet Send cannot drop the frame meanwhile: the lock is held
            // until the return.
            ++it->second;
            // One write per writable event, so a connection still behind asks for another.
            if (it->second < self->m_sequence)
                lws_callback_on_writable(wsi);
            const size_t size = frame.size() - LWS_PRE;
            // A failed write returns -1, which makes libwebsockets close the connection.
            return lws_write(wsi, frame.data() + LWS_PRE, size, LWS_WRITE_TEXT) < 0 ? -1 : 0;
        }
        default: return lws_callback_http_dummy(wsi, reason, nullptr, in, length);
        }
    }

    lws_protocols m_protocols[2];
    LwsServiceThread m_service;
    std::mutex m_lock;
    // Each connection: the number of the last message it wrote.
    std::map<lws*, uint64_t> m_connections;
    // Messages m_first to m_sequence.
    std::deque<std::vector<unsigned char>> m_frames;
    uint64_t m_first = 1;
    uint64_t m_sequence = 0;
};
