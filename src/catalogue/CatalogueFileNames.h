// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quelmor {

// The names of a catalogue's files: the same on the publisher's server, in the
// folder quelmor-publish writes, and in a launcher's folders.
inline const std::string kSettingsFileName = "distribute.url";
inline const std::string kControlFileName = "quelmor.ctl";
inline const std::string kDigestFileName = "quelmor.dig";
inline const std::string kLogoFolderName = "images";

} // namespace quelmor
