/*
 * Sends bytes or encoded text as single UDP datagrams to the peer fixed at construction; the byte
 * and text forms both end in SendBytes, which checks the size.
 */
#include "advDatagramSocket.h"

#include <string>

#include "advCharset.h"
#include "advHandleTokens.h"

advDatagramSocket::advDatagramSocket(const wxIPV4address& local, const wxIPV4address& peer, wxSocketFlags flags)
    : wxDatagramSocket(local, flags), m_peer(peer)
{
}

advDatagramSocket::~advDatagramSocket()
{
    advHandleTokens::Retire(this);
    // Notification stops first, so the close raises no event for an object being destroyed.
    Notify(false);
    Close();
}

int advDatagramSocket::SendByte(unsigned char byte)
{
    return SendBytes(&byte, 1);
}

int advDatagramSocket::SendBytes(const void* data, size_t length)
{
    if (!IsOk() || length == 0 || length > kMaxDatagram)
        return 0;
    SendTo(m_peer, data, static_cast<wxUint32>(length));
    return Error() ? 0 : static_cast<int>(LastWriteCount());
}

int advDatagramSocket::SendText(const wxString& text, bool utf8)
{
    const std::string bytes = advCharset::Encode(text, utf8);
    return SendBytes(bytes.data(), bytes.size());
}
