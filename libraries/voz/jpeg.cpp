// JPEG images through FreeImage, converted to 24-bit BMP files. FreeImage reads the file
// through a stream of a descriptor opened on the regular file only (never by name: a FIFO
// in the picture's place would hold its open).
#include "voz/voz.h"
#include "vur/atomicfile.h"
#include "vur/regularfile.h"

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

// The JPEG file as a stdio stream, or none when it is missing or not a regular file.
class JpegStream {
public:
    explicit JpegStream(const std::string &path)
    {
        const int fd = path.empty() ? -1 : vur::files::OpenRegular(path);
        if (fd >= 0 && !(m_file = ::fdopen(fd, "rb")))
            ::close(fd);
    }
    ~JpegStream()
    {
        if (m_file)
            std::fclose(m_file);
    }
    JpegStream(const JpegStream &) = delete;
    JpegStream &operator=(const JpegStream &) = delete;
    explicit operator bool() const { return m_file != nullptr; }
    FREE_IMAGE_FORMAT type()
    {
        FreeImageIO io = functions();
        return FreeImage_GetFileTypeFromHandle(&io, m_file, 0);
    }
    FIBITMAP *load(int flags)
    {
        FreeImageIO io = functions();
        std::rewind(m_file);
        return FreeImage_LoadFromHandle(FIF_JPEG, &io, m_file, flags);
    }

private:
    static FreeImageIO functions()
    {
        FreeImageIO io{};
        io.read_proc = [](void *buffer, unsigned size, unsigned count, fi_handle h) -> unsigned {
            return unsigned(std::fread(buffer, size, count, static_cast<std::FILE *>(h)));
        };
        io.write_proc = [](void *, unsigned, unsigned, fi_handle) -> unsigned { return 0; };
        io.seek_proc = [](fi_handle h, long offset, int origin) -> int {
            return std::fseek(static_cast<std::FILE *>(h), offset, origin);
        };
        io.tell_proc = [](fi_handle h) -> long { return std::ftell(static_cast<std::FILE *>(h)); };
        return io;
    }
    std::FILE *m_file = nullptr;
};

int fail(JpegConversionInfo &jpeg, const std::string &text)
{
    jpeg.ErrorText = text.substr(0, 127);
    return kReadError;
}

// 0 when the file is a regular file and a JPEG of a size the records can hold; fills the
// sizes. kEmpty when it is missing, unreadable or not a regular file.
int checkJpeg(JpegConversionInfo &jpeg, JpegStream &stream)
{
    if (!stream)
        return kEmpty;
    std::string message;
    MessageCapture capture(message);
    if (stream.type() != FIF_JPEG)
        return fail(jpeg, message.empty() ? "not a JPEG file" : message);
    FIBITMAP *header = stream.load(FIF_LOAD_NOPIXELS);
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
    JpegStream stream(jpeg.JpegPath);
    return checkJpeg(jpeg, stream);
}

int ReadJpegImage(JpegConversionInfo &jpeg, Durability durability)
{
    jpeg.ErrorText.clear();
    JpegStream stream(jpeg.JpegPath);
    if (const int r = checkJpeg(jpeg, stream); r != kOk)
        return r;
    std::string message;
    MessageCapture capture(message);
    FIBITMAP *image = stream.load(JPEG_ACCURATE);
    if (!image)
        return fail(jpeg, message.empty() ? "unreadable JPEG data" : message);
    FIBITMAP *rgb = FreeImage_ConvertTo24Bits(image);
    FreeImage_Unload(image);
    if (!rgb)
        return fail(jpeg, "conversion to 24 bits failed");
    // Encoded in memory, then written through the one writer (a temporary file renamed
    // over the bitmap).
    FIMEMORY *memory = FreeImage_OpenMemory();
    bool saved = memory && !jpeg.BitmapPath.empty() && FreeImage_SaveToMemory(FIF_BMP, rgb, memory, BMP_DEFAULT);
    FreeImage_Unload(rgb);
    BYTE *bytes = nullptr;
    DWORD size = 0;
    saved = saved && FreeImage_AcquireMemory(memory, &bytes, &size);
    if (saved) {
        vur::files::AtomicFile file(durability);
        saved = file.Open(jpeg.BitmapPath) && file.Write(bytes, size) && file.Commit();
    }
    if (memory)
        FreeImage_CloseMemory(memory);
    if (!saved)
        return fail(jpeg, message.empty() ? "cannot write the bitmap file" : message);
    return kOk;
}

} // namespace voz
