/*
 * Builds the message texts of the system's errors around the path or number given, so index 7
 * yields "List index out of bounds (7)".
 */
#include "Exceptions.h"

namespace quelmor {

EFOpenError::EFOpenError(std::string_view path) : Exception("Cannot open file " + std::string(path))
{}

EFCreateError::EFCreateError(std::string_view path)
    : Exception("Cannot create file " + std::string(path))
{}

EStringListError::EStringListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")")
{}

EJPEG::EJPEG(int code) : Exception("JPEG error #" + std::to_string(code)) {}

} // namespace quelmor
