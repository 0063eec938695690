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

std::string controlFileEntry(const PublishedStation& station)
{
    std::string entry;
    entry += station.name;
    entry += "\r\n";
    entry += station.logoDigest;
    entry += ' ';
    entry += quoteField(station.streamUrl);
    entry += "\r\n";
    return entry;
}

std::string digestFileText(const Md5Digest& controlFile)
{
    return digestText(controlFile) + "\r\n";
}

} // namespace quelmor
