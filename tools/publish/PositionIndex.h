// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelmor {

// Finds entries kept in a vector elsewhere by a hash of their key: a table of
// their positions, open addressing, at most half full. Four to eight bytes an
// entry, where a map node holding a copy of the key takes some fifty: it
// indexes a catalogue's logos by content and by file for every station.
class PositionIndex
{
public:
    // The position of the entry that `matches` (a position -> bool) among
    // those added under `hash`; none when no entry matches.
    template <class Matches>
    std::optional<std::uint32_t> find(std::uint64_t hash, const Matches& matches) const
    {
        if (slots_.empty())
            return std::nullopt;
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            const std::uint32_t slot = slots_[at];
            if (slot == kEmpty)
                return std::nullopt;
            if (matches(slot))
                return slot;
        }
    }

    // Adds a position, found under hashOf(position) from then on. The table
    // grows by doubling, placing every position again by its hash.
    template <class HashOf> void add(std::uint32_t position, const HashOf& hashOf)
    {
        if (2 * (count_ + 1) > slots_.size()) {
            std::vector<std::uint32_t> old(std::max<std::size_t>(kFirstSize, 2 * slots_.size()),
                                           kEmpty);
            old.swap(slots_);
            for (const std::uint32_t slot : old)
                if (slot != kEmpty)
                    place(slot, hashOf(slot));
        }
        place(position, hashOf(position));
        ++count_;
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static constexpr std::size_t kFirstSize = 64;

    std::size_t mask() const { return slots_.size() - 1; }

    void place(std::uint32_t position, std::uint64_t hash)
    {
        std::size_t at = hash & mask();
        while (slots_[at] != kEmpty)
            at = (at + 1) & mask();
        slots_[at] = position;
    }

    std::vector<std::uint32_t> slots_; // a power of two of them, or none
    std::size_t count_ = 0;
};

} // namespace quelmor
