#pragma once

#include <cstdint>
#include <string>

namespace quelmor {

// The six distribution settings, process-wide, read from distribute.url in the
// working directory by ReadDistributionSettings.
extern std::string ControlFileUrl;
extern std::string DigestUrl;
extern std::string LogoBaseUrl;
extern std::int32_t GridColumns;
extern std::int32_t GridRows;
extern std::string WindowCaption;

// Lines 1 to 6 of ./distribute.url become the six settings; a missing file
// leaves them all as they are. Raises EFOpenError when the file exists but
// cannot be opened, and EStringListError "List index out of bounds (%d)" at the
// first missing line (the settings before it are already set).
void ReadDistributionSettings();

// Back to the values the program starts with.
void ResetDistributionSettings();

} // namespace quelmor
