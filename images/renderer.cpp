/*
 * Turns 16-bit pixel images into 8-bit palette pictures through a lookup table built from two
 * thresholds, and writes them as BMP files, or the pixels themselves as PIC files. The displayed
 * picture takes a deferred path: it is rendered into a reused buffer, remembered as the last
 * picture, and its file write is queued until flush runs. Windows of an image and other target
 * files are written at once. Every immediate write first drops a queued write to the same path
 * and, on success, forgets a remembered picture of that path, so neither outlives the file it
 * stood for.
 */
#include "images/renderer.h"

#include "core/messages.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace qor::images {

namespace {

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QList<QRgb> colourTable(int palette)
{
    const auto colours = voz::PaletteColours(palette);
    QList<QRgb> table(256);
    // Setting the alpha byte makes each entry opaque, as QRgb needs.
    for (int i = 0; i < 256; ++i)
        table[i] = 0xff000000u | colours[std::size_t(i)];
    return table;
}

// The row stride is passed apart from the width because QImage pads rows to 4 bytes: a picture 101
// pixels wide has rows of 104 bytes.
int writeBmp(const QImage &image, const QString &path, int palette, vur::files::Durability durability)
{
    return voz::WriteBmp8(local(path), image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                          voz::PaletteColours(palette), durability);
}

} // namespace

// A path has at most one queued write, the newest. writesQueued fires only when the list was empty
// after the drop, so replacing the sole entry signals again, while adding a second path does not.
void PendingWrites::add(Write w)
{
    drop(w.path);
    const bool first = m_writes.empty();
    m_writes.push_back(std::move(w));
    if (first && writesQueued)
        writesQueued();
}

// Runs every queued write even after one fails, and returns false if any did. A failed write is
// not queued again. With null messages the failures show only in the result.
bool PendingWrites::flush(core::Messages *messages)
{
    bool ok = true;
    // A write may not add another while it runs; take the list first.
    std::vector<Write> writes;
    writes.swap(m_writes);
    for (Write &w : writes) {
        if (w.write())
            continue;
        ok = false;
        if (messages) {
            if (w.failureText == 99)
                messages->MsgRes(99, -1);
            else
                messages->MsgResText(w.failureText,
                                     w.failureArgument.isEmpty() ? QDir::toNativeSeparators(w.path) : w.failureArgument,
                                     -1);
        }
    }
    return ok;
}

void PendingWrites::drop(const QString &path)
{
    m_writes.erase(std::remove_if(m_writes.begin(), m_writes.end(), [&](const Write &w) { return w.path == path; }),
                   m_writes.end());
}

bool PendingWrites::pending(const QString &path) const
{
    return std::any_of(m_writes.begin(), m_writes.end(), [&](const Write &w) { return w.path == path; });
}

// Equal thresholds are moved one apart within the 16-bit range: 100/100 becomes 100/101, and
// 32767/32767 becomes 32766/32767. Low above high passes unchanged, since that order means a
// negative.
void SeparateThresholds(int &low, int &high)
{
    if (low != high)
        return;
    if (high < 32767)
        high = low + 1;
    else
        low = high - 1;
}

// The span above the background is a multiple of sigma that halves with each level: with
// background 200 and sigma 10, level 1 gives 200 to 280 and level 7 gives 200 to 201. Without a
// usable background the result is 0/1, or 1/0 for the negative.
AutoLevel AutoThresholdValues(bool backgroundOk, int background, double sigma, int level, bool negative)
{
    static const double k[] = {8, 4, 2, 1, 0.5, 0.25, 0.125};
    int b = 0, top = 0;
    if (backgroundOk) {
        b = background;
        top = level >= 1 && level <= 7 ? b + int(std::floor(k[level - 1] * sigma)) : 0;
        top = std::min(top, 32767);
    }
    AutoLevel r;
    if (!negative) {
        r.low = b;
        r.high = top;
        if (r.low == r.high) {
            if (r.high < 32767)
                ++r.high;
            else
                --r.low;
        }
    } else {
        // The negative swaps the two ends, so a tie is split by raising low or lowering high,
        // which keeps low above high.
        r.low = top;
        r.high = b;
        if (r.low == r.high) {
            if (r.low < 32767)
                ++r.low;
            else
                --r.high;
        }
    }
    return r;
}

PictureRenderer::PictureRenderer(core::Messages &messages, std::function<QString()> imagePath)
    : m_messages(messages), m_imagePath(std::move(imagePath))
{
}

QString PictureRenderer::target(const QString &fileName) const
{
    return fileName.isEmpty() ? m_imagePath() : fileName;
}

// Alternates between buffers, so a new rendering normally leaves the previous one intact for
// whoever still shows it. The result is a null image when allocation fails.
QImage &PictureRenderer::nextBuffer(int width, int height)
{
    QImage &b = m_buffers[m_next];
    // A buffer still shown elsewhere is left to its holder: rendering into it would copy it.
    if (b.width() != width || b.height() != height || b.format() != QImage::Format_Indexed8 || !b.isDetached())
        b = QImage(width, height, QImage::Format_Indexed8);
    m_next ^= 1;
    return b;
}

// Returns 0 on success and -1 after reporting a failure. For the displayed picture, 0 means
// rendered and queued; a failed write is reported later, by the flush.
int PictureRenderer::RenderImageToBmp(const PixelImage &image, int low, int high, int palette,
                                      const QString &fileName, int x1, int y1, int x2, int y2,
                                      const QString &picFilePath, vur::files::Durability durability)
{
    SeparateThresholds(low, high);
    const QString path = target(fileName);
    const int w = image.Width, h = image.Height;
    // RenderRows reads the pixels unchecked by this function, so the buffer must hold the full
    // width times height first.
    if (w <= 0 || h <= 0 || image.Pixels.size() < std::size_t(w) * std::size_t(h)) {
        m_messages.MsgResText(100, QDir::toNativeSeparators(picFilePath), -1);
        return -1;
    }
    std::array<std::uint8_t, 65536> table;
    voz::BuildRenderTable(low, high, table);
    const bool temporary = path == m_imagePath();

    // A positive x1 selects a window, with 1-based corners in either order, clamped to the image.
    // In an image 100 wide, x1 = 120 and x2 = 90 give columns 90 to 100, 11 pixels.
    if (x1 > 0) {
        int ax = std::clamp(std::min(x1, x2), 1, w), bx = std::clamp(std::max(x1, x2), 1, w);
        int ay = std::clamp(std::min(y1, y2), 1, h), by = std::clamp(std::max(y1, y2), 1, h);
        QImage window(bx - ax + 1, by - ay + 1, QImage::Format_Indexed8);
        voz::RenderRows(image.data(), w, ax - 1, ay - 1, bx - 1, by - 1, table, window.bits(), window.bytesPerLine());
        window.setColorTable(colourTable(palette));
        // A write left queued for this path would run later and overwrite the new file.
        m_pending.drop(path);
        if (writeBmp(window, path, palette, durability) != voz::kOk) {
            if (temporary)
                m_messages.MsgRes(99, -1);
            else
                m_messages.MsgResText(5113, QDir::toNativeSeparators(path), -1);
            return -1;
        }
        forget(path);
        return 0;
    }

    if (!temporary) {
        QImage out(w, h, QImage::Format_Indexed8);
        if (out.isNull()) {
            m_messages.MsgResText(100, QDir::toNativeSeparators(picFilePath), -1);
            return -1;
        }
        voz::RenderRows(image.data(), w, 0, 0, w - 1, h - 1, table, out.bits(), out.bytesPerLine());
        m_pending.drop(path);
        if (writeBmp(out, path, palette, durability) != voz::kOk) {
            m_messages.MsgResText(5113, QDir::toNativeSeparators(path), -1);
            return -1;
        }
        forget(path);
        return 0;
    }

    QImage &out = nextBuffer(w, h);
    if (out.isNull()) {
        // The file keeps what was rendered into it last, written or still pending.
        m_messages.MsgResText(100, QDir::toNativeSeparators(picFilePath), -1);
        return -1;
    }
    m_pending.drop(path);
    voz::RenderRows(image.data(), w, 0, 0, w - 1, h - 1, table, out.bits(), out.bytesPerLine());
    out.setColorTable(colourTable(palette));
    m_last = out;
    m_lastPath = path;
    // This copy shares the pixels and keeps the buffer from counting as detached, so nextBuffer
    // cannot reuse it before the write has run or been dropped.
    const QImage shown = out;
    m_pending.add({path,
                   [shown, path, palette, durability] { return writeBmp(shown, path, palette, durability) == voz::kOk; },
                   99, QString()});
    return 0;
}

// low and high receive the thresholds even if the rendering fails. The -1 corners ask for the
// whole image.
int PictureRenderer::AutoThresholds(PixelImage &image, int palette, const QString &fileName, int &low, int &high,
                                    bool negative, int level, const QString &picFilePath,
                                    vur::files::Durability durability)
{
    std::int16_t b = 0;
    double s = 0;
    const bool ok = image.Width > 0 && image.Height > 0 && voz::BackgroundFromCount(image.count(), b, s) == voz::kOk;
    const AutoLevel t = AutoThresholdValues(ok, b, s, level, negative);
    low = t.low;
    high = t.high;
    return RenderImageToBmp(image, low, high, palette, fileName, -1, -1, -1, -1, picFilePath, durability);
}

bool PictureRenderer::SaveImageAsPic(const PixelImage &image, int low, int high, const QString &fileName,
                                     vur::files::Durability durability)
{
    SeparateThresholds(low, high);
    const QString path = target(fileName);
    voz::PixelImageInfo info;
    info.FileName = local(path);
    info.Width = image.Width;
    info.Height = image.Height;
    info.LowThreshold = std::int16_t(low);
    info.HighThreshold = std::int16_t(high);
    info.Palette = 0;
    m_pending.drop(path);
    // Negative sizes become 0 before the unsigned multiplication, and a buffer that is too short
    // stops the test before writepic reads it.
    if (image.Pixels.size() < std::size_t(std::max<int>(0, image.Width)) * std::size_t(std::max<int>(0, image.Height)) ||
        voz::writepic(info, image.data(), durability) != voz::kOk) {
        m_messages.MsgResText(5113, QDir::toNativeSeparators(path), -1);
        return false;
    }
    forget(path);
    return true;
}

// Gives the last displayed rendering from memory, even while its file is still queued, and a null
// image for any other path.
QImage PictureRenderer::renderedPicture(const QString &path) const
{
    return path == m_lastPath ? m_last : QImage();
}

void PictureRenderer::forget(const QString &path)
{
    if (path == m_lastPath) {
        m_last = QImage();
        m_lastPath.clear();
    }
}

} // namespace qor::images
