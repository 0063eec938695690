#pragma once

#include <string_view>

namespace quelmor {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF. The launcher shows only such text as the characters
// it stands for.
bool isValidUtf8(std::string_view text);

} // namespace quelmor
