// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LauncherTexts.h"

#include "core/Error.h"
#include "core/TerminalText.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace quelmor {
namespace {

// UTF-8 of Latin-1's capitals U+00C0 to U+00DE, but for the sign U+00D7:
// their small letters are 0x20 further on, within the same lead byte.
constexpr unsigned char kLatin1Lead = 0xC3;
constexpr unsigned char kFirstLatin1Capital = 0x80;
constexpr unsigned char kLastLatin1Capital = 0x9E;
constexpr unsigned char kMultiplicationSign = 0x97;
constexpr unsigned char kCaseDistance = 0x20;

// Lowers ASCII and Latin-1 capitals in place. `from` must be the start of a character; each letter
// keeps its byte length, so the text's size never changes.
void lowerLetters(std::string& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        auto& byte = reinterpret_cast<unsigned char&>(text[i]);
        if (byte >= 'A' && byte <= 'Z') {
            byte += kCaseDistance;
        } else if (byte == kLatin1Lead && i + 1 < text.size()) {
            auto& next = reinterpret_cast<unsigned char&>(text[i + 1]);
            // É, C3 89, becomes é, C3 A9, while C3 97 stays as it is.
            if (next >= kFirstLatin1Capital && next <= kLastLatin1Capital &&
                next != kMultiplicationSign)
                next += kCaseDistance;
            ++i;
        }
    }
}

} // namespace

int refuseCommandLine(const std::string& what)
{
    logLine(what);
    std::fwrite(kUsageLine.data(), 1, kUsageLine.size(), stderr);
    std::fputs("Try 'quelmor --help' for more.\n", stderr);
    return kUsageExitStatus;
}

// The title ends at the first dot after the last slash of either kind: /opt/QUELMOR.bin gives
// Quelmor, and a name that starts with a dot gives an empty title.
std::string applicationTitleOf(std::string_view programPath)
{
    if (const auto slash = programPath.find_last_of("/\\"); slash != std::string_view::npos)
        programPath.remove_prefix(slash + 1);
    std::string title(programPath.substr(0, programPath.find('.')));
    // The first character stays as it is, however many bytes it takes.
    const std::size_t first = std::max<std::size_t>(utf8CharacterLength(title), 1);
    // The bound keeps the offset within an empty title, where `first` is still 1.
    lowerLetters(title, std::min(first, title.size()));
    return title;
}

// `error` must hold an exception, since rethrowing a null one is undefined. What is not an Error
// gives an empty text.
std::string exceptionDisplayText(const std::exception_ptr& error)
{
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        text = e.message();
    } catch (...) {
        return {};
    }
    // Letters, digits and the bytes of UTF-8 characters lie above '.' and get a full stop; a
    // closing '.', '!' or ')' does not. Without the cast, UTF-8 bytes would be negative where char
    // is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

std::string exceptionDetails(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.details();
    } catch (...) {
        return {};
    }
}

} // namespace quelmor
