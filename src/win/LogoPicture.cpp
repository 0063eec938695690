// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/LogoPicture.h"

#include "platform/windows/WideText.h"

#include <algorithm>
#include <cstdio>
#include <limits>
// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
// clang-format on

namespace quelmor::win {
namespace {

// COM interfaces released when they go out of scope.
template <typename T> class ComPtr
{
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (p_)
            p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// WIC's reasons, which the system's message table may not have.
struct KnownReason
{
    HRESULT result;
    const char* reason;
};
constexpr KnownReason kKnownReasons[] = {
    {WINCODEC_ERR_COMPONENTNOTFOUND, "no JPEG picture"},
    {WINCODEC_ERR_UNKNOWNIMAGEFORMAT, "no JPEG picture"},
    {WINCODEC_ERR_BADHEADER, "the picture's header is damaged"},
    {WINCODEC_ERR_BADIMAGE, "the picture data is damaged"},
    {WINCODEC_ERR_BADSTREAMDATA, "the picture data is damaged"},
    {WINCODEC_ERR_STREAMREAD, "the picture ends early"},
    {WINCODEC_ERR_STREAMNOTAVAILABLE, "the picture ends early"},
    {WINCODEC_ERR_FRAMEMISSING, "the file holds no picture"},
    {WINCODEC_ERR_IMAGESIZEOUTOFRANGE, "the picture is too large"},
    {WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, "the picture's colours are of a kind not decoded"},
    {E_OUTOFMEMORY, "not enough memory"},
    // Wine's decoder says no more than this of damaged data.
    {E_FAIL, "the picture could not be decoded"},
};

std::string reasonFor(HRESULT result)
{
    for (const KnownReason& known : kKnownReasons)
        if (known.result == result)
            return known.reason;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? windows::utf8Text(std::wstring_view(text, length)) : "";
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "the picture was refused" : reason;
}

void check(HRESULT result)
{
    if (FAILED(result))
        throw PictureError(result, reasonFor(result));
}

std::string messageFor(long result, std::string_view reason)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return "JPEG error " + std::string(code) + " (" + std::string(reason) + ")";
}

// COM for this thread, for as long as the thread runs: a worker's first
// decode makes it ready, and it stays so.
void comForThisThread()
{
    thread_local const HRESULT ready = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // RPC_E_CHANGED_MODE: the thread has COM already, in the window's
    // single-threaded way, which WIC takes as well.
    if (FAILED(ready) && ready != RPC_E_CHANGED_MODE)
        check(ready);
}

// The thread's factory, made by its first decode and kept for as long as the
// thread runs. It is never released: a release as the thread ends may come
// after the program has begun to end and WIC is gone (seen under Wine).
IWICImagingFactory* factory()
{
    comForThisThread();
    thread_local IWICImagingFactory* made = nullptr;
    if (!made)
        check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWICImagingFactory, reinterpret_cast<void**>(&made)));
    return made;
}

} // namespace

PictureError::PictureError(long result, std::string_view reason)
    : Error(messageFor(result, reason)), result_(result)
{}

LogoPicture decodeLogoPart(std::string_view jpeg, int maxWidth, int maxHeight)
{
    // A stream over memory takes a 32-bit size; a logo is far smaller.
    if (jpeg.size() > std::numeric_limits<DWORD>::max())
        throw PictureError(WINCODEC_ERR_IMAGESIZEOUTOFRANGE,
                           reasonFor(WINCODEC_ERR_IMAGESIZEOUTOFRANGE));
    IWICImagingFactory* wic = factory();
    ComPtr<IWICStream> stream;
    check(wic->CreateStream(stream.out()));
    // WIC only reads from the buffer.
    check(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(jpeg.data())),
                                       static_cast<DWORD>(jpeg.size())));
    // The JPEG decoder itself, so that a picture of another format (which
    // the Linux launcher's JPEG library refuses too) is refused here.
    ComPtr<IWICBitmapDecoder> decoder;
    check(wic->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.out()));
    check(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand));
    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.out()));
    UINT width = 0;
    UINT height = 0;
    check(frame->GetSize(&width, &height));
    ComPtr<IWICFormatConverter> converter;
    check(wic->CreateFormatConverter(converter.out()));
    check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom));
    LogoPicture picture;
    picture.width = static_cast<int>(std::min<UINT>(width, static_cast<UINT>(maxWidth)));
    picture.height = static_cast<int>(std::min<UINT>(height, static_cast<UINT>(maxHeight)));
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    if (picture.pixels.empty())
        return picture;
    const WICRect part{0, 0, picture.width, picture.height};
    const UINT stride = static_cast<UINT>(picture.width) * 4;
    check(converter->CopyPixels(&part, stride, stride * static_cast<UINT>(picture.height),
                                reinterpret_cast<BYTE*>(picture.pixels.data())));
    return picture;
}

} // namespace quelmor::win
