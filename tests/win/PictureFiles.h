// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quelmor::win {

enum class PictureFormat
{
    Jpeg,
    Png
};

// A picture of the size, each pixel (0xAARRGGBB) as `colour` gives it,
// encoded by WIC: the logos of the tests.
std::string encodedPicture(PictureFormat format, int width, int height,
                           const std::function<std::uint32_t(int x, int y)>& colour);

} // namespace quelmor::win
