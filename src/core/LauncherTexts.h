// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>
#include <string_view>

// What every launcher window says, whatever draws it: the texts a user sees
// before the catalogue has its own, the failure message, the title of its
// message boxes and the way an error is shown in one.
namespace quelmor {

// The window's caption until the catalogue's replaces it.
inline constexpr std::string_view kDesignedCaption = "Quelmor 0.0.1";
// The status label's text until the update says what it does.
inline constexpr std::string_view kInitialStatus = "Initializing";
// The status label's last text, after a verified update and after a failed one.
inline constexpr std::string_view kUpdateCompleteStatus = "Update Complete";
// What the launcher says when no verified control file could be had.
inline constexpr std::string_view kFailureMessage =
    "Unable to get control file from server. Please try again in a few minutes.";

// The exit status of a command line that is not understood.
inline constexpr int kUsageExitStatus = 2;
// The launcher's command line, as --help and a refusal show it.
inline constexpr std::string_view kUsageLine =
    "Usage: quelmor [--help] [--version] [--install-settings SOURCE [--force]]\n";
// What --help ends with, before the files this user has: the exit statuses.
inline constexpr std::string_view kExitStatusHelp =
    "Exit status: 0 when the window is closed after a start that showed its grid,\n"
    "or during the update; 1 after the failure message or an error; 2 for a\n"
    "command line that is not understood.\n";

// Refuses a command line: says what is wrong and how it is written on the
// standard error; the exit status for it.
int refuseCommandLine(const std::string& what);

// The caption of every message box: the program file's name without its
// folder ("/" or "\") and without everything from its first ".", every
// character after the first in lower case. Lower case is made for the
// letters of ASCII and of Latin-1 (the accented letters of western European
// names); other letters stay as they are.
std::string applicationTitleOf(std::string_view programPath);

// The text the exception display shows: the message of one of our exceptions
// with "." appended when it is not empty and its last byte sorts after "."
// (so a message ending in ")" or "," gets none); an exception that is not ours
// shows an empty text.
std::string exceptionDisplayText(const std::exception_ptr& error);

// The details the exception carries for the curious, lines of 8-bit text;
// empty for an exception that is not ours.
std::string exceptionDetails(const std::exception_ptr& error);

} // namespace quelmor
