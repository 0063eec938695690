// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/SocketWatch.h"

#include "platform/windows/MessageWindow.h"

#include <unordered_map>

namespace quelmor::windows {
namespace {

struct Watched
{
    SOCKET socket;
    SocketListener* listener;
};

// The watches by message number; the loop's thread only. Never destroyed,
// so a watch that outlives main() finds it.
std::unordered_map<UINT, Watched>& watches()
{
    static auto* const map = new std::unordered_map<UINT, Watched>;
    return *map;
}

// The next message number not in use, going round the range: one is given
// again only after thousands of others, when nothing is queued for it.
UINT freeMessage()
{
    static UINT last = kLastSocketMessage;
    do
        last = last == kLastSocketMessage ? kFirstSocketMessage : last + 1;
    while (watches().contains(last));
    return last;
}

} // namespace

SocketWatch::SocketWatch(SOCKET socket, long events, SocketListener& listener) : socket_(socket)
{
    if (watches().size() > kLastSocketMessage - kFirstSocketMessage) {
        error_ = WSAEMFILE;
        return;
    }
    message_ = freeMessage();
    if (WSAAsyncSelect(socket, messageWindow(), message_, events) != 0) {
        error_ = WSAGetLastError();
        return;
    }
    watches()[message_] = {socket, &listener};
}

SocketWatch::~SocketWatch()
{
    if (error_ != 0)
        return;
    WSAAsyncSelect(socket_, messageWindow(), 0, 0);
    watches().erase(message_);
}

void socketMessage(UINT message, WPARAM socket, LPARAM event)
{
    const auto watched = watches().find(message);
    if (watched == watches().end() || watched->second.socket != SOCKET(socket))
        return;
    watched->second.listener->socketEvent(SOCKET(socket), WSAGETSELECTEVENT(event),
                                          WSAGETSELECTERROR(event));
}

} // namespace quelmor::windows
