// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor {

// The URL a catalogue folder is served at, as --base-url and --check take it:
// an absolute http or https URL with a host, no query or fragment (file names
// are appended to it), no user name (the launcher sends none), no white space
// or control characters. It comes back with the final "/" the launcher's logo
// base URL needs. Raises UsageError naming `option` and what is wrong.
std::string checkedBaseUrl(std::string_view option, std::string_view url);

// Whether the text names a URL rather than a folder: it starts with a scheme
// and "://".
bool looksLikeUrl(std::string_view text);

} // namespace quelmor
