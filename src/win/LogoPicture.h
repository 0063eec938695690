// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quelmor::win {

// What a cell shows of a logo: the top-left part of its picture, at most
// 192 by 64 pixels, as 32-bit pixels with premultiplied alpha (GDI's
// BGRA order), rows from the top.
struct LogoPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// A JPEG that the system's decoder (WIC) refuses: its reason, and the
// HRESULT it gave, which a person can look up.
class PictureError : public Error
{
public:
    PictureError(long result, std::string_view reason);
    long result() const { return result_; }

private:
    long result_;
};

// Decodes the top-left part of the JPEG, at most `maxWidth` by `maxHeight`,
// with WIC's JPEG decoder. Raises PictureError when WIC refuses the bytes (no
// JPEG, a damaged header or damaged picture data). Any thread may call it;
// COM is made ready for the calling thread when it is not.
LogoPicture decodeLogoPart(std::string_view jpeg, int maxWidth, int maxHeight);

} // namespace quelmor::win
