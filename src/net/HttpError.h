#pragma once

#include "core/Error.h"

namespace quelmor {

// A transfer failed, or the server answered with an error status (the message
// is then the answer's reason phrase).
class HttpError : public Error
{
public:
    using Error::Error;
};

} // namespace quelmor
