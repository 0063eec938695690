// SPDX-License-Identifier: GPL-3.0-or-later
// Watches on files: a folder filling up, a compositor's protocol log, and
// the opens of the files in a folder.
#pragma once

#include "Task.h"

#include <map>
#include <string>
#include <unordered_map>

namespace timer {

// Until the folder holds `count` new files named *.jpg (not hidden).
class FilesWatch final : public Task
{
public:
    FilesWatch(const std::string& folder, long count);
    int fd() const override { return fd_; }
    void turn(Clock::time_point now) override;
    bool finished() const override { return found_ >= wanted_; }

private:
    int fd_ = -1;
    long wanted_;
    long found_ = 0;
};

// Counts the opens of the files named *.jpg (not hidden) in the folder, by
// any process, from now on (inotify's IN_OPEN): how often a program reads
// its logo files, seen from outside it.
class OpenCount final : public Task
{
public:
    explicit OpenCount(const std::string& folder);
    int fd() const override { return fd_; }
    void turn(Clock::time_point now) override;

    long opens() const { return opens_; }
    long files() const { return long(perFile_.size()); }
    // The most opens of one file.
    long most() const;

private:
    int fd_ = -1;
    std::unordered_map<std::string, long> perFile_;
    long opens_ = 0;
};

// The lines a file gains from now on, as they come (inotify).
class LogTail
{
public:
    explicit LogTail(const std::string& file);
    int fd() const { return notify_; }
    // Calls `line` with each whole line written since the last call.
    template <typename LineFunction> void read(LineFunction line);

private:
    bool fill();

    int file_ = -1;
    int notify_ = -1;
    std::string pending_;
};

// Until the text is written to the file.
class LogWatch final : public Task
{
public:
    LogWatch(const std::string& file, std::string text);
    int fd() const override { return tail_.fd(); }
    void turn(Clock::time_point now) override;
    bool finished() const override { return seen_; }

private:
    LogTail tail_;
    std::string text_;
    bool seen_ = false;
};

// In a Wayland compositor's protocol log (WAYLAND_DEBUG=server): until the
// text is written, then the client commits the surface the text's request
// was made on, for a window's title the window's surface.
class LogCommitWatch final : public Task
{
public:
    LogCommitWatch(const std::string& file, std::string text);
    int fd() const override { return tail_.fd(); }
    void turn(Clock::time_point now) override;
    bool finished() const override { return seen_; }

private:
    void take(std::string_view line);

    LogTail tail_;
    std::string text_;
    // The surfaces behind each xdg_surface and xdg_toplevel, by object id.
    std::map<std::string, std::string> surfaceOf_;
    bool textSeen_ = false;
    std::string surface_; // "wl_surface@N", or empty for any surface
    bool seen_ = false;
};

} // namespace timer
