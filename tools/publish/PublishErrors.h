#pragma once

#include "Exceptions.h"

#include <string>
#include <vector>

namespace quelmor {

// A command line that cannot be understood; the message says what was wrong.
class UsageError : public Exception
{
public:
    using Exception::Exception;
};

// The stations file or its logos are not fit to publish. Every problem found is
// kept, each naming its line, so that one run shows the publisher all of them.
class InputError : public Exception
{
public:
    explicit InputError(std::vector<std::string> problems);

    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

// The output folder could not be written; the message names the file and the
// system's reason.
class OutputError : public Exception
{
public:
    OutputError(const std::string& what, int error);
};

} // namespace quelmor
