// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Fields.h"

namespace quelmor {
namespace {

bool isSeparator(char c)
{
    const auto code = static_cast<unsigned char>(c);
    // NUL and bytes from 128 up separate nothing, so UTF-8 characters stay whole.
    return code >= 1 && code <= 32;
}

} // namespace

std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && isSeparator(line[i]))
            ++i;
        if (i >= n)
            break;

        std::string field;
        if (line[i] == '"') {
            for (++i; i < n; ++i) {
                if (line[i] != '"') {
                    field += line[i];
                } else if (i + 1 < n && line[i + 1] == '"') {
                    // One quote is kept and the second skipped: "a""b" gives a"b.
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            // The byte at `start` is no separator, so an unquoted field is never empty.
            const std::size_t start = i;
            while (i < n && !isSeparator(line[i]))
                ++i;
            field.assign(line.substr(start, i - start));
        }
        // Pushed even when empty, so "" counts as a field, and "a"b gives a, then b.
        fields.push_back(std::move(field));
    }
    return fields;
}

} // namespace quelmor
