// SPDX-License-Identifier: GPL-3.0-or-later
// What launch_timer watches for, and does, on an X server.
#pragma once

#include "Task.h"
#include "X11Session.h"

#include <map>
#include <optional>
#include <string>

namespace timer {

// Until a window on the display carries the title.
class X11TitleWatch final : public Task
{
public:
    explicit X11TitleWatch(std::string title);
    int fd() const override { return session_.fd(); }
    void turn(Clock::time_point now) override;
    bool finished() const override { return seen_; }

private:
    bool hasTitle(xcb_window_t window);

    X11Session session_;
    std::string title_;
    xcb_atom_t wmName_ = XCB_ATOM_NONE;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    bool seen_ = false;
};

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// "RRGGBB" in hexadecimal, or nothing.
std::optional<Rgb> parseRgb(const std::string& text);

// Until a top-level window of the program shows, at (x, y) inside it, a
// pixel of about the colour: what is on the screen, read back from the X
// server every 2 ms once a window is mapped.
class X11PixelWatch final : public Task
{
public:
    X11PixelWatch(int x, int y, Rgb colour);
    void follow(pid_t pid, Clock::time_point started) override;
    int fd() const override { return session_.fd(); }
    Clock::time_point wakeAt() const override;
    void turn(Clock::time_point now) override;
    bool finished() const override { return seen_; }

private:
    struct Format
    {
        std::uint32_t red = 0;
        std::uint32_t green = 0;
        std::uint32_t blue = 0;
    };
    std::optional<Rgb> pixel(xcb_window_t window);

    X11Session session_;
    int x_;
    int y_;
    Rgb colour_;
    std::map<xcb_visualid_t, Format> formats_;
    std::map<std::uint8_t, std::uint8_t> bitsPerPixel_; // by depth
    Clock::time_point nextLook_;
    bool seen_ = false;
};

// Sends _NET_WM_PING to the program's first window from when it is mapped,
// every 5 ms, and keeps the longest time until the answer: the longest the
// program's event loop was held.
class X11Pinger final : public Task
{
public:
    X11Pinger();
    void follow(pid_t pid, Clock::time_point started) override;
    int fd() const override { return session_.fd(); }
    Clock::time_point wakeAt() const override;
    void turn(Clock::time_point now) override;
    // The longest round trip so far, counting one still unanswered.
    Milliseconds longest(Clock::time_point now) const;
    long answered() const { return answered_; }

private:
    X11Session session_;
    xcb_atom_t ping_ = XCB_ATOM_NONE;
    xcb_window_t window_ = 0;
    std::optional<Clock::time_point> unanswered_; // when the ping out was sent
    Clock::time_point lastSent_;
    Milliseconds longest_{0};
    long answered_ = 0;
};

// Closes the program's first window as a window manager's close button does
// (WM_DELETE_WINDOW), once it is mapped, `at` after the program's start and
// once armed, whichever comes last.
class X11Closer final : public Task
{
public:
    explicit X11Closer(Clock::duration at);
    void follow(pid_t pid, Clock::time_point started) override;
    int fd() const override { return session_.fd(); }
    Clock::time_point wakeAt() const override;
    void turn(Clock::time_point now) override;
    void arm() { armed_ = true; }
    std::optional<Clock::time_point> sentAt() const { return sentAt_; }

private:
    X11Session session_;
    Clock::duration after_;
    Clock::time_point at_;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
    xcb_window_t window_ = 0;
    bool armed_ = false;
    std::optional<Clock::time_point> sentAt_;
};

} // namespace timer
