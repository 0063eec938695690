// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"
#include "tools/common/UsageError.h"

#include <string>
#include <vector>

namespace quelmor {

// The stations file or its logos are not fit to publish. Every problem found is
// kept, each naming its line, so that one run shows the publisher all of them.
class InputError : public Error
{
public:
    explicit InputError(std::vector<std::string> problems);

    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

// The output folder could not be written; the message names the file and the
// system's reason.
class OutputError : public Error
{
public:
    OutputError(const std::string& what, int error);
};

} // namespace quelmor
