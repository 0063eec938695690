// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/MemorySink.h"

#include "core/Error.h"

#include <algorithm>

namespace quelmor {

void MemorySink::write(std::string_view bytes)
{
    const std::size_t room = limit_ - std::min(limit_, bytes_.size());
    bytes_.append(bytes.substr(0, std::min(room, bytes.size())));
    if (bytes.size() <= readLimit_ - read_) {
        read_ += bytes.size();
        return;
    }
    cutShort_ = true;
    // Ends the transfer; what is kept is all that was wanted of it.
    throw Error("read as far as wanted");
}

} // namespace quelmor
