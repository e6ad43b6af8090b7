#pragma once
// Rendering of the 16-bit image through thresholds and a palette (RenderImageToBmp,
// AutoThresholds, SaveImageAsPic) and the rendered picture it leaves.
//
// A rendering into the rendered-picture file (Image_path) is made in memory, shown at once,
// and its BMP file written afterwards: the write is pending until the frame has been painted
// (the window asks for it through writesQueued) or until someone needs the file (flush()),
// whichever comes first. Renderings into
// any other file are written before the call returns. Two 8-bit buffers alternate so that
// rendering never touches the picture on screen and reuses its memory.
#include "images/imagetypes.h"
#include "vur/atomicfile.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::images {

// Files whose writing waits until after the frame; flush() writes them, in order.
class PendingWrites {
public:
    struct Write {
        QString path;
        std::function<bool()> write;
        int failureText = 99; // UI text shown with the path when the write fails
        QString failureArgument; // shown instead of the path when not empty
    };
    // Replaces a pending write of the same path.
    void add(Write w);
    // Writes everything pending; failures are reported (when messages is given). False when
    // one failed.
    bool flush(core::Messages *messages);
    // Forgets what is pending for path (it is about to be replaced).
    void drop(const QString &path);
    bool pending(const QString &path) const;
    bool empty() const { return m_writes.empty(); }
    // Called when a write is added to an empty list: whoever shows the frame arranges for
    // flush() once it has been painted.
    std::function<void()> writesQueued;

private:
    std::vector<Write> m_writes;
};

// The equal-threshold rule of the rendering records: equal thresholds are separated by one,
// the high one raised (the low one lowered at 32767).
void SeparateThresholds(int &low, int &high);

// The thresholds of an automatic level (1..7: background + 8, 4, 2, 1, 1/2, 1/4, 1/8 sigma,
// at most 32767); a failed background gives 0 and 1. negative exchanges them (equal values
// then separated keeping the order).
struct AutoLevel {
    int low = 0;
    int high = 0;
};
AutoLevel AutoThresholdValues(bool backgroundOk, int background, double sigma, int level, bool negative);

class PictureRenderer {
public:
    PictureRenderer(core::Messages &messages, std::function<QString()> imagePath);

    // Renders the whole image (x1 <= 0) or the window of 1-based corners into fileName (empty:
    // Image_path), a file of the class `durability` (Image_path and the work pictures are
    // Scratch). 0, or -1 after reporting 98, 99 or 100 (with picFilePath).
    int RenderImageToBmp(const PixelImage &image, int low, int high, int palette, const QString &fileName, int x1,
                         int y1, int x2, int y2, const QString &picFilePath, vur::files::Durability durability);
    // Background and deviation of the image, thresholds of the level, rendering of the whole
    // image into fileName; low and high are the thresholds used (low > high for a negative).
    int AutoThresholds(PixelImage &image, int palette, const QString &fileName, int &low, int &high, bool negative,
                       int level, const QString &picFilePath, vur::files::Durability durability);
    // Writes the 16-bit image with the two thresholds as a PIC file; a failure is reported
    // with UI text 5113 and the path. True when written.
    bool SaveImageAsPic(const PixelImage &image, int low, int high, const QString &fileName,
                        vur::files::Durability durability);

    // The picture of the last rendering into path, when one was made since it was last
    // written by anyone else; null otherwise.
    QImage renderedPicture(const QString &path) const;
    // Pending file writes (the rendered picture and the converted PIC).
    PendingWrites &pending() { return m_pending; }
    bool flush() { return m_pending.flush(&m_messages); }
    // The rendered file was replaced from outside (JPEG, GIF, BMP road): forget the memory.
    void forget(const QString &path);

private:
    QString target(const QString &fileName) const;
    QImage &nextBuffer(int width, int height);

    core::Messages &m_messages;
    std::function<QString()> m_imagePath;
    QImage m_buffers[2];
    int m_next = 0;
    QImage m_last;
    QString m_lastPath;
    PendingWrites m_pending;
};

} // namespace qor::images
