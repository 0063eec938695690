// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/CheckLine.h"

#include "tools/digest/NameEscape.h"

#include <algorithm>

namespace quelmor {
namespace {

constexpr std::size_t kDigestLength = 32;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::optional<CheckLine> parseCheckLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // md5sum's mark of a line whose name is written with escapes.
    const bool escaped = line.starts_with('\\');
    if (escaped)
        line.remove_prefix(1);
    // The digest text, a space, the mode mark, and a name of at least one byte.
    if (line.size() < kDigestLength + 3)
        return std::nullopt;
    const std::string_view digest = line.substr(0, kDigestLength);
    if (!std::all_of(digest.begin(), digest.end(), isHexDigit))
        return std::nullopt;
    if (line[kDigestLength] != ' ' ||
        (line[kDigestLength + 1] != ' ' && line[kDigestLength + 1] != '*'))
        return std::nullopt;
    const std::string_view written = line.substr(kDigestLength + 2);
    std::optional<std::string> name =
        escaped ? unescapeName(written) : std::optional<std::string>(written);
    // A file name cannot hold a zero byte; such a name would open another file.
    if (!name || name->find('\0') != std::string::npos)
        return std::nullopt;
    return CheckLine{std::string(digest), std::move(*name)};
}

} // namespace quelmor
