// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/StreamUrls.h"

#include "core/StreamAddress.h"

namespace quelmor {

bool isPublishableStreamUrl(std::string_view url)
{
    // Empty text is accepted here, so isNetworkStreamAddress is asked only about other text.
    return url.empty() || isNetworkStreamAddress(url);
}

} // namespace quelmor
