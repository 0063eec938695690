// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "digest/Md5.h"

#include <string>
#include <string_view>

namespace quelmor {

// One entry of the control file as the launcher reads it back.
struct PublishedStation
{
    std::string_view name;       // never holds CR, LF or NUL
    std::string_view logoDigest; // 32 lowercase hexadecimal characters
    std::string_view streamUrl;  // never holds CR, LF or NUL
};

// The field as the launcher's field rules read it back unchanged: quoted, with
// every double quote doubled, when it is empty, holds a separator (codes 1 to
// 32) or a double quote; as it is otherwise.
std::string quoteField(std::string_view field);

// A station's entry in the control file, two lines each ending in CR LF: the
// name whole, then the logo's digest text, a space and the stream URL.
std::string controlFileEntry(const PublishedStation& station);

// The control file's digest text, then CR LF: what a launcher compares its
// local control file with.
std::string digestFileText(const Md5Digest& controlFile);

} // namespace quelmor
