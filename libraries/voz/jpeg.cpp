// JPEG images through FreeImage, converted to 24-bit BMP files.
#include "voz/voz.h"

#include <FreeImage.h>

#include <cstdio>
#include <unistd.h>

namespace voz {

namespace {

// FreeImage reports its failures through one process-wide callback; the text of the last
// one is kept for ErrorText while a call runs.
thread_local std::string *g_lastMessage = nullptr;

void DLL_CALLCONV keepMessage(FREE_IMAGE_FORMAT, const char *message)
{
    if (g_lastMessage && message)
        *g_lastMessage = message;
}

class MessageCapture {
public:
    explicit MessageCapture(std::string &target)
    {
        g_lastMessage = &target;
        FreeImage_SetOutputMessage(keepMessage);
    }
    ~MessageCapture() { g_lastMessage = nullptr; }
};

int fail(JpegConversionInfo &jpeg, const std::string &text)
{
    jpeg.ErrorText = text.substr(0, 127);
    return kReadError;
}

// 0 when the file exists and is a JPEG of a size the records can hold; fills the sizes.
int checkJpeg(JpegConversionInfo &jpeg)
{
    if (jpeg.JpegPath.empty() || ::access(jpeg.JpegPath.c_str(), R_OK) != 0)
        return kEmpty;
    std::string message;
    MessageCapture capture(message);
    if (FreeImage_GetFileType(jpeg.JpegPath.c_str(), 0) != FIF_JPEG)
        return fail(jpeg, message.empty() ? "not a JPEG file" : message);
    FIBITMAP *header = FreeImage_Load(FIF_JPEG, jpeg.JpegPath.c_str(), FIF_LOAD_NOPIXELS);
    if (!header)
        return fail(jpeg, message.empty() ? "unreadable JPEG header" : message);
    const unsigned w = FreeImage_GetWidth(header);
    const unsigned h = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    if (w == 0 || h == 0 || w > unsigned(kMaxSide) || h > unsigned(kMaxSide) ||
        std::int64_t(w) * std::int64_t(h) > kMaxPixels)
        return fail(jpeg, "image size out of range");
    jpeg.Value1 = std::int16_t(w);
    jpeg.Value2 = std::int16_t(h);
    return kOk;
}

} // namespace

int GetJpegImageInfo(JpegConversionInfo &jpeg)
{
    jpeg.ErrorText.clear();
    return checkJpeg(jpeg);
}

int ReadJpegImage(JpegConversionInfo &jpeg)
{
    jpeg.ErrorText.clear();
    if (const int r = checkJpeg(jpeg); r != kOk)
        return r;
    std::string message;
    MessageCapture capture(message);
    FIBITMAP *image = FreeImage_Load(FIF_JPEG, jpeg.JpegPath.c_str(), JPEG_ACCURATE);
    if (!image)
        return fail(jpeg, message.empty() ? "unreadable JPEG data" : message);
    FIBITMAP *rgb = FreeImage_ConvertTo24Bits(image);
    FreeImage_Unload(image);
    if (!rgb)
        return fail(jpeg, "conversion to 24 bits failed");
    const std::string temporary = jpeg.BitmapPath + ".part" + std::to_string(::getpid());
    const bool saved = !jpeg.BitmapPath.empty() && FreeImage_Save(FIF_BMP, rgb, temporary.c_str(), BMP_DEFAULT);
    FreeImage_Unload(rgb);
    if (!saved || std::rename(temporary.c_str(), jpeg.BitmapPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return fail(jpeg, message.empty() ? "cannot write the bitmap file" : message);
    }
    return kOk;
}

} // namespace voz
