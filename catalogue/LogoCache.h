#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// The folder of the running executable; the logo cache lies in it.
std::string ProgramFolder();
// Tests run the program's code from their own binary; they point this elsewhere.
void SetProgramFolder(std::string folder);

// The folder `images` in the program folder.
std::string LogoFolder();

// The file <digest text>.jpg in the logo folder; none for a digest text holding
// "/" or "\", which could name a file elsewhere.
std::optional<std::string> LogoPath(std::string_view digest);

// LogoBaseUrl, the digest text and ".jpg", joined as they are.
std::string LogoUrl(std::string_view digest);

} // namespace quelmor
