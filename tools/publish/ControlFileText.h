// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// One entry of the control file as the launcher reads it back.
struct PublishedStation
{
    std::string name;       // never holds CR, LF or NUL
    std::string logoDigest; // 32 lowercase hexadecimal characters
    std::string streamUrl;  // never holds CR, LF or NUL
};

// The field as the launcher's field rules read it back unchanged: quoted, with
// every double quote doubled, when it is empty, holds a separator (codes 1 to
// 32) or a double quote; as it is otherwise.
std::string quoteField(std::string_view field);

// Two lines per station, each ending in CR LF: the name whole, then the logo's
// digest text, a space and the stream URL.
std::string controlFileText(const std::vector<PublishedStation>& stations);

// The digest text of the control file, then CR LF: what a launcher compares its
// local control file with.
std::string digestFileText(std::string_view controlFile);

} // namespace quelmor
