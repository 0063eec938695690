// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFiles.h"

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
// clang-format on

#include <stdexcept>
#include <vector>

namespace quelmor::win {
namespace {

// Turns a failed step into an exception that names it, so a test stops there and does not go on
// with a null pointer. Success codes other than S_OK pass.
void check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw std::runtime_error(std::string("WIC: ") + what);
}

// Releases its COM pointer when the scope ends, also when check() throws halfway. Locals go in
// reverse order, so the frame is released before its encoder and the encoder before the stream it
// writes to.
template <typename T> struct Released
{
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

} // namespace

std::string encodedPicture(PictureFormat format, int width, int height,
                           const std::function<std::uint32_t(int x, int y)>& colour)
{
    // A thread that already runs COM in another mode gets an error here but can go on using COM,
    // so the result does not end the function.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Released<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(&factory.p)),
          "factory");
    Released<IStream> memory;
    // TRUE ties the memory to the stream: it is freed on the stream's release, so the bytes are
    // copied out before the function returns.
    check(CreateStreamOnHGlobal(nullptr, TRUE, &memory.p), "stream");
    Released<IWICBitmapEncoder> encoder;
    check(factory.p->CreateEncoder(format == PictureFormat::Jpeg ? GUID_ContainerFormatJpeg
                                                                 : GUID_ContainerFormatPng,
                                   nullptr, &encoder.p),
          "encoder");
    check(encoder.p->Initialize(memory.p, WICBitmapEncoderNoCache), "initialise");
    Released<IWICBitmapFrameEncode> frame;
    check(encoder.p->CreateNewFrame(&frame.p, nullptr), "frame");
    check(frame.p->Initialize(nullptr), "frame initialise");
    check(frame.p->SetSize(UINT(width), UINT(height)), "size");
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat24bppBGR;
    check(frame.p->SetPixelFormat(&pixelFormat), "pixel format");
    // SetPixelFormat may replace the format asked for with one the encoder supports, so the bytes
    // per pixel follow from what it wrote back.
    const int bytesPerPixel = pixelFormat == GUID_WICPixelFormat32bppBGRA ? 4 : 3;
    const UINT stride = UINT(width * bytesPerPixel);
    std::vector<BYTE> pixels(std::size_t(stride) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            BYTE* p = &pixels[std::size_t(y) * stride + std::size_t(x * bytesPerPixel)];
            // Blue comes first in memory: 0xFF2040C0 is stored as C0 40 20, with FF after it only
            // in the four-byte format.
            p[0] = BYTE(c & 0xFF);
            p[1] = BYTE((c >> 8) & 0xFF);
            p[2] = BYTE((c >> 16) & 0xFF);
            if (bytesPerPixel == 4)
                p[3] = BYTE(c >> 24);
        }
    check(frame.p->WritePixels(UINT(height), stride, UINT(pixels.size()), pixels.data()), "pixels");
    // The frame has to be committed before the encoder, which finishes the file.
    check(frame.p->Commit(), "frame commit");
    check(encoder.p->Commit(), "commit");
    HGLOBAL global = nullptr;
    check(GetHGlobalFromStream(memory.p, &global), "memory");
    STATSTG stat{};
    // The memory block can be larger than what was written, so the length comes from the stream.
    check(memory.p->Stat(&stat, STATFLAG_NONAME), "stat");
    const auto* bytes = static_cast<const char*>(GlobalLock(global));
    std::string encoded(bytes, std::size_t(stat.cbSize.QuadPart));
    GlobalUnlock(global);
    return encoded;
}

} // namespace quelmor::win
