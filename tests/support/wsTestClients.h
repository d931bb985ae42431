// Browsers for the tests and benchmarks of the websocket servers: clients of
// the same library, all on one client context that a thread of its own
// services. The test's thread asks (open, send, close) through a queue and
// a cancel of the context's wait; the browsers' received messages are read
// under the set's lock. Links libwebsockets.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <libwebsockets.h>

#include "lwsServiceThread.h"

// Runs websocket client connections from one libwebsockets context and keeps what each receives.
// Open, Send and Close only note a request under m_lock and wake the service thread, which picks
// it up in Handle: new browsers go to Connect, those with work ask for a writable callback, and
// the writing or closing happens there. Requests return before they take effect, so callers poll
// IsConnected, IsClosed or Count. A Browser pointer stays good until the set is destroyed, as
// m_browsers never drops an entry.
class WsBrowsers
{
public:
    struct Browser
    {
        int port = 0;
        std::string protocol;
        std::string path;
        lws* wsi = nullptr;
        // Stays true after the connection ends, which is why IsConnected also looks at `closed`.
        bool connected = false;
        bool closed = false; // closed, or the connection failed
        bool closeAsked = false;
        std::vector<std::string> received;
        // Runs parallel to `received` and `receivedAt`: index i is the same message in all three.
        std::vector<bool> binary;
        // When each received message was whole.
        std::vector<std::chrono::steady_clock::time_point> receivedAt;
        // Bytes of the message still arriving; Count and Received don't see them until it is
        // whole.
        std::string partial;
        // Fragments to write, each with whether it ends its message and
        // whether it continues one.
        struct Piece
        {
            std::string bytes;
            bool first = true;
            bool last = true;
            bool binary = false;
        };
        std::deque<Piece> toSend;
    };

    // Large messages arrive in few pieces.
    static constexpr size_t kReceiveBuffer = 65536;

    WsBrowsers()
    {
        static const char* const names[] = {"lws_command", "lws_broadcast", "lws_flow", "lws_flow_binary"};
        for (int i = 0; i < 4; ++i)
            m_protocols[i] = {names[i], &Callback, 0, kReceiveBuffer, 0, nullptr, 0};
        // The entry without a name ends the table for the library, hence five slots for four
        // protocols.
        m_protocols[4] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
        lws_context_creation_info info;
        std::memset(&info, 0, sizeof info);
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = m_protocols;
        info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
        // Callback gets this pointer back through lws_context_user.
        info.user = this;
        info.gid = -1;
        info.uid = -1;
        m_service.Start(info);
    }
    ~WsBrowsers()
    {
        // The callbacks use m_lock, m_browsers and m_toOpen, which are declared after m_service
        // and so destroyed before it; the service has to stop while they still exist.
        m_service.Stop();
    }
    WsBrowsers(const WsBrowsers&) = delete;
    WsBrowsers& operator=(const WsBrowsers&) = delete;

    // Ask this before the first Open: the requests pass the context on without checking it.
    bool IsOk() const { return m_service.Context() != nullptr; }

    // A browser that opens "ws://127.0.0.1:port<path>" with the protocol.
    Browser* Open(int port, const std::string& protocol, const std::string& path = "/")
    {
        auto browser = std::make_unique<Browser>();
        browser->port = port;
        browser->protocol = protocol;
        browser->path = path;
        Browser* raw = browser.get();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_browsers.push_back(std::move(browser));
            m_toOpen.push_back(raw);
        }
        // The wake comes after the lock is released, so the service thread need not wait for it.
        lws_cancel_service(m_service.Context());
        return raw;
    }
    // One text message, or several fragments of `fragment` bytes.
    void Send(Browser* browser, const std::string& text, size_t fragment = 0, bool binary = false)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Ten bytes with a fragment of 4 give pieces of 4, 4 and 2: only the one at 0 is
            // first, only the one at 8 is last (8 + 4 >= 10). An empty text still makes one piece.
            if (fragment == 0 || text.size() <= fragment)
                browser->toSend.push_back({text, true, true, binary});
            else
                for (size_t at = 0; at < text.size(); at += fragment)
                    browser->toSend.push_back(
                        {text.substr(at, fragment), at == 0, at + fragment >= text.size(), binary});
        }
        lws_cancel_service(m_service.Context());
    }
    void Close(Browser* browser)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Overtakes the queue: pieces not yet written when the writable callback comes are not
            // sent.
            browser->closeAsked = true;
        }
        lws_cancel_service(m_service.Context());
    }

    bool IsConnected(Browser* browser)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return browser->connected && !browser->closed;
    }
    bool IsClosed(Browser* browser)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return browser->closed;
    }
    size_t Count(Browser* browser)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return browser->received.size();
    }
    std::vector<std::string> Received(Browser* browser)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return browser->received;
    }
    std::vector<std::chrono::steady_clock::time_point> ReceivedAt(Browser* browser)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return browser->receivedAt;
    }
    // False also for an index past the last message.
    bool IsBinary(Browser* browser, size_t i)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return i < browser->binary.size() && browser->binary[i];
    }
    void Forget(Browser* browser)
    {
        // `partial` is left alone, so a message half arrived now is still recorded whole later.
        std::lock_guard<std::mutex> guard(m_lock);
        browser->received.clear();
        browser->binary.clear();
        browser->receivedAt.clear();
    }

private:
    static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t length)
    {
        auto* self = static_cast<WsBrowsers*>(lws_context_user(lws_get_context(wsi)));
        return self ? self->Handle(wsi, reason, static_cast<Browser*>(user), in, length) : 0;
    }

    int Handle(lws* wsi, lws_callback_reasons reason, Browser* browser, void* in, size_t length)
    {
        switch (reason)
        {
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        {
            // Gathered under the lock but acted on after it: Connect takes m_lock itself, and the
            // mutex is not recursive.
            std::vector<Browser*> opening, writing;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // The library delivers this event once per protocol; the swap leaves the later
                // deliveries nothing to open, so no browser is connected twice.
                opening.swap(m_toOpen);
                for (auto& b : m_browsers)
                    if (b->wsi && b->connected && !b->closed && (!b->toSend.empty() || b->closeAsked))
                        writing.push_back(b.get());
            }
            for (Browser* b : opening)
                Connect(b);
            for (Browser* b : writing)
                lws_callback_on_writable(b->wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (browser)
                browser->connected = true;
            // Requests made during the handshake were passed over by the wake, so they are taken
            // up here.
            if (browser && (!browser->toSend.empty() || browser->closeAsked))
                lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_RECEIVE:
        {
            if (!browser)
                return 0;
            std::lock_guard<std::mutex> guard(m_lock);
            browser->partial.append(static_cast<const char*>(in), length);
            // Both tests are needed: a message may span several frames, and a large frame may
            // arrive over several callbacks.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0)
            {
                browser->received.push_back(std::move(browser->partial));
                browser->binary.push_back(lws_frame_is_binary(wsi) != 0);
                browser->receivedAt.push_back(std::chrono::steady_clock::now());
                // A moved-from string has no guaranteed content, and the next message appends to
                // it.
                browser->partial.clear();
            }
            return 0;
        }
        case LWS_CALLBACK_CLIENT_WRITEABLE:
        {
            if (!browser)
                return 0;
            Browser::Piece piece;
            bool more = false;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // A negative result makes the library close the connection.
                if (browser->closeAsked)
                    return -1;
                if (browser->toSend.empty())
                    return 0;
                piece = std::move(browser->toSend.front());
                browser->toSend.pop_front();
                more = !browser->toSend.empty();
            }
            // The client masks in place: a copy of its own with the room.
            std::vector<unsigned char> buffer(LWS_PRE + piece.bytes.size());
            // The library writes the frame header into the LWS_PRE bytes before the payload.
            std::memcpy(buffer.data() + LWS_PRE, piece.bytes.data(), piece.bytes.size());
            // A text in three pieces goes out as TEXT with NO_FIN, CONTINUATION with NO_FIN, then
            // plain CONTINUATION; `binary` counts only on the first.
            int flags = !piece.first ? LWS_WRITE_CONTINUATION : piece.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
            if (!piece.last)
                flags |= LWS_WRITE_NO_FIN;
            if (lws_write(wsi, buffer.data() + LWS_PRE, piece.bytes.size(), static_cast<lws_write_protocol>(flags)) < 0)
                return -1;
            // One write per writable callback, so the next piece needs a new request.
            if (more)
                lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        case LWS_CALLBACK_CLIENT_CLOSED:
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (browser)
            {
                browser->closed = true;
                // The library frees the connection after this callback; the messages received stay
                // readable.
                browser->wsi = nullptr;
            }
            return 0;
        }
        default: return 0;
        }
    }

    // Runs on the service thread and without m_lock, since the library may call Handle from inside
    // the connect call.
    void Connect(Browser* browser)
    {
        lws_client_connect_info info;
        std::memset(&info, 0, sizeof info);
        info.context = m_service.Context();
        info.address = "127.0.0.1";
        info.port = browser->port;
        info.path = browser->path.c_str();
        info.host = info.address;
        info.origin = info.address;
        info.protocol = browser->protocol.c_str();
        info.local_protocol_name = browser->protocol.c_str();
        info.ietf_version_or_minus_one = -1;
        // Comes back as the `user` argument of this connection's callbacks, which is how Handle
        // knows the browser.
        info.userdata = browser;
        lws* wsi = lws_client_connect_via_info(&info);
        std::lock_guard<std::mutex> guard(m_lock);
        if (wsi)
        {
            // A failure may already have been reported during the call; the dead connection must
            // not be stored then.
            if (!browser->closed)
                browser->wsi = wsi;
        }
        else
            browser->closed = true;
    }

    lws_protocols m_protocols[5];
    LwsServiceThread m_service;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Browser>> m_browsers;
    std::vector<Browser*> m_toOpen;
};
