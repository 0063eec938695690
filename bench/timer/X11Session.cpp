// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Session.h"

#include "Task.h"

#include <algorithm>
#include <cstring>

namespace timer {
namespace {

// WM_PROTOCOLS lists a few atoms; more would be no window's.
constexpr std::uint32_t kMaxProtocols = 64;

} // namespace

X11Session::X11Session()
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_))
        fail("cannot reach the X server");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // SubstructureNotify tells of the windows mapped on the root. Qt answers a
    // _NET_WM_PING by sending it to the root for StructureNotify and
    // SubstructureRedirect: the first of these shows the answer. Never
    // SubstructureRedirect itself, which would make this the window manager
    // and change how the program's windows are mapped.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    netWmPid_ = atom("_NET_WM_PID");
    wmProtocols_ = atom("WM_PROTOCOLS");
}

X11Session::~X11Session()
{
    xcb_disconnect(connection_);
}

xcb_atom_t X11Session::atom(const char* name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::uint32_t X11Session::pidOf(xcb_window_t window)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

void X11Session::read(const std::function<void(const xcb_client_message_event_t&)>& message)
{
    while (const ReplyPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        // The top bit marks an event sent by a client (SendEvent).
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            // The program sets _NET_WM_PID before it maps a window; menus and
            // tooltips (override-redirect) are not its windows in this sense.
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (map->event == root_ && !map->override_redirect && pid_t(pidOf(map->window)) == pid_)
                windows_.push_back(map->window);
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            // Both carry the window at the same place.
            const auto* gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get());
            std::erase(windows_, gone->window);
            break;
        }
        case XCB_CLIENT_MESSAGE:
            if (message)
                message(*reinterpret_cast<const xcb_client_message_event_t*>(event.get()));
            break;
        default:
            break;
        }
    }
    if (xcb_connection_has_error(connection_))
        fail("lost the X server");
}

bool X11Session::takes(xcb_window_t window, xcb_atom_t protocol)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, wmProtocols_, XCB_ATOM_ATOM, 0, kMaxProtocols),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const auto count = std::size_t(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    return std::find(atoms, atoms + count, protocol) != atoms + count;
}

void X11Session::sendProtocol(xcb_window_t window, xcb_atom_t protocol)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = wmProtocols_;
    message.data.data32[0] = protocol;
    // A window manager would pass the time of the click; the program takes
    // CurrentTime as "now" and moves no clock of its own by it.
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    // With no event mask it goes to the window's owner alone.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

} // namespace timer
