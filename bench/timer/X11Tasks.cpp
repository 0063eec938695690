// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Tasks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string_view>

namespace timer {
namespace {

// How often the pixel is read back once a window is mapped: a frame at
// 60 Hz is 16.7 ms, so the figure is at most 2 ms late for a few dozen small
// requests per frame to the X server.
constexpr auto kLookInterval = std::chrono::milliseconds(2);

// How far, per channel of 0 to 255, the pixel on the screen may lie from the
// colour asked for: two JPEG decoders (Qt's and the launcher's) may round
// the inverse DCT and the chroma upsampling differently by a few levels,
// while the window behind a logo is a plain grey, far from a coloured pixel.
constexpr int kColourTolerance = 12;

// How often a ping goes: the longest hold is found to within this.
constexpr auto kPingInterval = std::chrono::milliseconds(5);

// A window's title is a line of text; a longer property is no title we look for.
constexpr std::uint32_t kMaxTitleWords = 1024;

// One channel of a pixel value, scaled to 0..255.
int channel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t most = mask >> shift;
    return int(((value & mask) >> shift) * 255 / most);
}

} // namespace

// Any window's title, the program's or not: the watch reads the events of
// its session itself, for the windows made and the titles they take.
X11TitleWatch::X11TitleWatch(std::string title)
    : title_(std::move(title)), wmName_(session_.atom("WM_NAME")),
      netWmName_(session_.atom("_NET_WM_NAME"))
{}

void X11TitleWatch::turn(Clock::time_point)
{
    xcb_connection_t* connection = session_.connection();
    while (const ReplyPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto window =
                reinterpret_cast<const xcb_create_notify_event_t*>(event.get())->window;
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
            seen_ = seen_ || hasTitle(window);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (change->atom == wmName_ || change->atom == netWmName_)
                seen_ = seen_ || hasTitle(change->window);
        }
    }
    xcb_flush(connection);
}

bool X11TitleWatch::hasTitle(xcb_window_t window)
{
    xcb_connection_t* connection = session_.connection();
    for (const xcb_atom_t property : {netWmName_, wmName_}) {
        const ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTitleWords),
                                   nullptr));
        if (!reply)
            continue;
        const std::string_view value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     std::size_t(xcb_get_property_value_length(reply.get())));
        if (value == title_)
            return true;
    }
    return false;
}

std::optional<Rgb> parseRgb(const std::string& text)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    const auto value = std::stoul(text, nullptr, 16);
    return Rgb{int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff)};
}

X11PixelWatch::X11PixelWatch(int x, int y, Rgb colour) : x_(x), y_(y), colour_(colour)
{
    // Some grey lies within the tolerance of such a colour on every channel:
    // it could be the unpainted window (black), a plain background or text.
    const auto [least, most] = std::minmax({colour.red, colour.green, colour.blue});
    if (most - least <= 2 * kColourTolerance)
        fail("the colour is too near a grey to be told from an unpainted window or its "
             "background; choose a point where the picture is in colour");
    const xcb_setup_t* setup = xcb_get_setup(session_.connection());
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth))
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual))
                formats_[visual.data->visual_id] = {visual.data->red_mask, visual.data->green_mask,
                                                    visual.data->blue_mask};
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        bitsPerPixel_[format.data->depth] = format.data->bits_per_pixel;
}

void X11PixelWatch::follow(pid_t pid, Clock::time_point)
{
    session_.follow(pid);
}

Clock::time_point X11PixelWatch::wakeAt() const
{
    return session_.windows().empty() ? Clock::time_point::max() : nextLook_;
}

void X11PixelWatch::turn(Clock::time_point now)
{
    session_.read();
    if (seen_ || session_.windows().empty() || now < nextLook_)
        return;
    nextLook_ = now + kLookInterval;
    for (const xcb_window_t window : session_.windows()) {
        const auto shown = pixel(window);
        if (shown && std::abs(shown->red - colour_.red) <= kColourTolerance &&
            std::abs(shown->green - colour_.green) <= kColourTolerance &&
            std::abs(shown->blue - colour_.blue) <= kColourTolerance)
            seen_ = true;
    }
}

std::optional<Rgb> X11PixelWatch::pixel(xcb_window_t window)
{
    xcb_connection_t* connection = session_.connection();
    xcb_generic_error_t* error = nullptr;
    const ReplyPtr<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                          std::int16_t(x_), std::int16_t(y_), 1, 1, ~0u),
                            &error));
    // The window may be smaller than the point as yet, or gone.
    std::free(error);
    if (!image)
        return std::nullopt;
    const auto format = formats_.find(image->visual);
    const int bytes = bitsPerPixel_[image->depth] / 8;
    if (format == formats_.end() || format->second.red == 0 || bytes < 2 || bytes > 4 ||
        xcb_get_image_data_length(image.get()) < bytes)
        fail("the window's pixels are in a format without colour masks");
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const bool lsbFirst = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(data[i]) << (8 * (lsbFirst ? i : bytes - 1 - i));
    return Rgb{channel(value, format->second.red), channel(value, format->second.green),
               channel(value, format->second.blue)};
}

X11Pinger::X11Pinger() : ping_(session_.atom("_NET_WM_PING")) {}

void X11Pinger::follow(pid_t pid, Clock::time_point)
{
    session_.follow(pid);
}

Clock::time_point X11Pinger::wakeAt() const
{
    // While a ping is out its answer, not the clock, brings the next turn.
    return window_ == 0 || unanswered_ ? Clock::time_point::max() : lastSent_ + kPingInterval;
}

// One ping is out at a time: while the loop is held, further pings would only
// queue behind it, and the one out already times the hold. The program
// answers by sending the message back to the root window, where the session
// sees it.
void X11Pinger::turn(Clock::time_point now)
{
    session_.read([this, now](const xcb_client_message_event_t& message) {
        if (unanswered_ && message.window == session_.root() && message.data.data32[0] == ping_ &&
            message.data.data32[2] == window_) {
            longest_ = std::max(longest_, Milliseconds(now - *unanswered_));
            unanswered_.reset();
            ++answered_;
        }
    });
    if (window_ == 0 && !session_.windows().empty()) {
        window_ = session_.windows().front();
        if (!session_.takes(window_, ping_))
            fail("the program's window does not answer _NET_WM_PING");
    }
    if (window_ == 0 || unanswered_ || now < lastSent_ + kPingInterval)
        return;
    session_.sendProtocol(window_, ping_);
    lastSent_ = Clock::now();
    unanswered_ = lastSent_;
}

Milliseconds X11Pinger::longest(Clock::time_point now) const
{
    return unanswered_ ? std::max(longest_, Milliseconds(now - *unanswered_)) : longest_;
}

X11Closer::X11Closer(Clock::duration at)
    : after_(at), deleteWindow_(session_.atom("WM_DELETE_WINDOW"))
{}

void X11Closer::follow(pid_t pid, Clock::time_point started)
{
    session_.follow(pid);
    at_ = started + after_;
}

Clock::time_point X11Closer::wakeAt() const
{
    return armed_ && !sentAt_ && window_ != 0 ? at_ : Clock::time_point::max();
}

void X11Closer::turn(Clock::time_point now)
{
    session_.read();
    if (window_ == 0 && !session_.windows().empty()) {
        window_ = session_.windows().front();
        // A window manager sends WM_DELETE_WINDOW only to a window that takes
        // it (and kills the client of any other). Asked when the window is
        // mapped, so that no request waits on the X server when it is sent.
        if (!session_.takes(window_, deleteWindow_))
            fail("the program's window does not take WM_DELETE_WINDOW");
    }
    if (sentAt_ || !armed_ || window_ == 0 || now < at_)
        return;
    session_.sendProtocol(window_, deleteWindow_);
    sentAt_ = Clock::now();
}

} // namespace timer
