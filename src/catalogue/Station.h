// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quelmor {

// One entry of the station catalogue.
struct Station
{
    std::string name;       // shown while the catalogue loads
    std::string logoDigest; // the digest text that names the station's logo
    std::string streamUrl;  // what the player is started on

    bool operator==(const Station&) const = default;
};

} // namespace quelmor
