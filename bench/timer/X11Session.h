// SPDX-License-Identifier: GPL-3.0-or-later
// A connection to the X server on $DISPLAY that follows the top-level windows
// one process maps, as a window manager would see them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

namespace timer {

// A reply or event from xcb, which the caller frees.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

class X11Session
{
public:
    // Connects and asks for the root's SubstructureNotify events, so that no
    // window made from now on goes unseen; it must be made before the
    // program starts.
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    void follow(pid_t pid) { pid_ = pid; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int fd() const { return xcb_get_file_descriptor(connection_); }
    xcb_atom_t atom(const char* name);

    // Reads the events that have come: windows mapped and unmapped, and
    // client messages, which go to `message`.
    void read(const std::function<void(const xcb_client_message_event_t&)>& message = {});
    // The followed process's top-level windows now mapped, first mapped first.
    const std::vector<xcb_window_t>& windows() const { return windows_; }
    // Whether the window lists `protocol` in its WM_PROTOCOLS.
    bool takes(xcb_window_t window, xcb_atom_t protocol);
    // Sends a WM_PROTOCOLS client message, as a window manager does.
    void sendProtocol(xcb_window_t window, xcb_atom_t protocol);

private:
    std::uint32_t pidOf(xcb_window_t window);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmPid_ = XCB_ATOM_NONE;
    xcb_atom_t wmProtocols_ = XCB_ATOM_NONE;
    pid_t pid_ = -1;
    std::vector<xcb_window_t> windows_;
};

} // namespace timer
