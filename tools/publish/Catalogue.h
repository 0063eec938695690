#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

struct PublishOptions;

// Every file of a catalogue, whole and checked, before any of it is written.
struct Catalogue
{
    std::map<std::string, std::string> logos; // digest text -> the logo's bytes
    std::string controlFile;
    std::string digestFile;
    std::optional<std::string> distributeUrl;
    std::vector<std::string> notes; // things worth a look that do not stop publishing
};

// Reads the stations file and every logo it names. Raises InputError with every
// problem found when anything is unfit, and then nothing has been written.
Catalogue prepareCatalogue(const PublishOptions& options);

} // namespace quelmor
