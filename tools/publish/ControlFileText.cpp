// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/ControlFileText.h"

#include "digest/Md5.h"

#include <algorithm>

namespace quelmor {
namespace {

bool needsQuotes(std::string_view field)
{
    // A quote needs quoting only at the start of a field, where the reader
    // would take the field as a quoted one; quoting it everywhere is simpler
    // and reads back the same.
    return field.empty() || std::ranges::any_of(field, [](char c) {
               const auto code = static_cast<unsigned char>(c);
               return (code >= 1 && code <= 32) || c == '"';
           });
}

} // namespace

std::string quoteField(std::string_view field)
{
    if (!needsQuotes(field))
        return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::string controlFileText(const std::vector<PublishedStation>& stations)
{
    std::string text;
    for (const auto& station : stations) {
        text += station.name;
        text += "\r\n";
        text += station.logoDigest;
        text += ' ';
        text += quoteField(station.streamUrl);
        text += "\r\n";
    }
    return text;
}

std::string digestFileText(std::string_view controlFile)
{
    return digestTextOf(controlFile) + "\r\n";
}

} // namespace quelmor
