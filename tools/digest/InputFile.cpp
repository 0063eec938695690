// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/InputFile.h"

namespace quelmor {

// Builds the message of a failed open or read from name and reason, and settles how the name "-"
// is recognised and shown.
FileError::FileError(const std::string& name, const std::string& reason, bool missing)
    : Error(name + ": " + reason), missing_(missing)
{}

bool isStandardInput(const std::string& name)
{
    return name == "-";
}

std::string InputFile::displayName() const
{
    return isStandardInput(name_) ? std::string("standard input") : name_;
}

} // namespace quelmor
