// What a docking frame sends to the live-results servers and clients: the
// live session (websocket servers on the broadcast, flow and binary flow
// channels) and the live-session client (sockets to a remote session) both
// implement it. Records arrive as compact JSON text in UTF-8; framing (a
// zero byte after the text on the client's sockets, one socket message for
// binary data) is the implementation's. Called on the main thread; an
// implementation hands the bytes to its own threads.
#pragma once

#include <cstddef>
#include <string>

class advNotificationServer;

class advLiveOutput
{
public:
    virtual ~advLiveOutput() = default;

    virtual void SendBroadcast(const std::string& json) = 0;
    virtual void SendFlow(const std::string& json) = 0;
    virtual void SendFlowBinary(const void* data, size_t length) = 0;
    // A frame that keeps this output lets it answer, on the frame's bus, the
    // requests of live-results clients that reach the frame (the live
    // session answers "<race_load>" and "<epreuve_load>"); nothing by
    // default. The bus may go first: the output keeps no pointer to it.
    virtual void AnswerOnBus(advNotificationServer* bus) { (void)bus; }
};
