// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Files.h"

#include <memory>
#include <string>

// An existing file held open by someone else for as long as this lives, in
// the share mode another program would hold it with: Exclusive as one that
// writes it, DenyWrite as a reader that lets no one write, DenyNone as a
// plain reader.
class HeldFile
{
public:
    HeldFile(const std::string& path, quelmor::ShareMode share);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Whether the file could be had in that mode.
    bool isHeld() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether share modes bind every open of a file, as Windows' own do: then an
// exclusive holder keeps out even a plain reader (DenyNone), and a plain
// reader an exclusive open. Linux's advisory locks bind only those who take
// them.
bool shareModesBindEveryOpen();
