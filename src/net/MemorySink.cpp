#include "net/MemorySink.h"

#include <algorithm>

namespace quelmor {

void MemorySink::write(std::string_view bytes)
{
    const std::size_t room = limit_ - std::min(limit_, bytes_.size());
    bytes_.append(bytes.substr(0, std::min(room, bytes.size())));
}

} // namespace quelmor
