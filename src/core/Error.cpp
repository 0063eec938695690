#include "core/Error.h"

namespace quelmor {

OpenError::OpenError(std::string_view path) : Error("Cannot open file " + std::string(path)) {}

CreateError::CreateError(std::string_view path) : Error("Cannot create file " + std::string(path))
{}

ListIndexError::ListIndexError(std::size_t index)
    : Error("List index out of bounds (" + std::to_string(index) + ")")
{}

} // namespace quelmor
