// A UDP endpoint that sends to one fixed peer. The local end is bound to the
// address given at construction; nothing is read back.
#pragma once

#include <cstddef>

#include <wx/socket.h>
#include <wx/string.h>

class advDatagramSocket : public wxDatagramSocket
{
public:
    // The largest datagram IPv4 carries (65,535 less the IP and UDP headers).
    static constexpr size_t kMaxDatagram = 65507;

    advDatagramSocket(const wxIPV4address& local, const wxIPV4address& peer, wxSocketFlags flags);
    advDatagramSocket(const advDatagramSocket&) = delete;
    advDatagramSocket& operator=(const advDatagramSocket&) = delete;
    ~advDatagramSocket() override;

    // Each sends one datagram to the peer and returns the bytes sent (0 on
    // failure, and for more than kMaxDatagram bytes).
    int SendByte(unsigned char byte);
    int SendBytes(const void* data, size_t length);
    // The text in UTF-8, or in the local 8-bit set when utf8 is false.
    int SendText(const wxString& text, bool utf8);

    const wxIPV4address& GetPeerAddress() const { return m_peer; }

private:
    wxIPV4address m_peer;
};
