// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/MemorySink.h"

#include <algorithm>

namespace quelmor {

bool MemorySink::write(std::string_view body)
{
    const std::size_t room = limit_ - std::min(limit_, bytes_.size());
    bytes_.append(body.substr(0, std::min(room, body.size())));
    if (body.size() <= readLimit_ - read_) {
        read_ += body.size();
        return true;
    }
    // What is kept is all that was wanted of it.
    cutShort_ = true;
    return false;
}

} // namespace quelmor
