#pragma once
// The deep-sky image atlas on disk: the edition (PIC or GIF), the hour folder that holds an
// object's picture, the object's numbered images, the information text of each image
// (description and hot spots) and, for the PIC edition, the 16-bit pixels read through the
// image library and rendered into the bitmap the atlas picture window shows.
//
// Atlas folder: BT_images_path, or <Catalog_path>/atlas when that setting is empty; hour
// folders 00H..23H; an object's images lie in the folder of its right-ascension hour or of
// the next or previous hour.
#include "images/imagetypes.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::atlas {

// A hot spot of an image, in twips: X from the image's left edge, Y from its bottom edge.
struct AtlasHotSpot {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    QString Text; // lines joined by CR LF
};

inline constexpr int kMaxAtlasImages = 20;

struct AtlasState {
    // Edition.
    std::int16_t FormatCode = 2; // 1 PIC, 2 GIF
    QString Extension = QStringLiteral(".GIF");
    // Selection.
    QString ImageBaseName, ObjectName;
    std::int16_t RaHour = 0;
    QString HourFolder, MainImagePath, IndexPath;
    // Image list, slots 1..20.
    std::array<QString, kMaxAtlasImages + 1> ImagePaths, ImageNames;
    std::int16_t ImageCount = 0, CurrentImage = 0;
    // Display values of the current image.
    std::int16_t DefaultLowThreshold = 0, DefaultHighThreshold = 0;
    std::int16_t Palette = 1; // 1 grey, 2 orange, 3 rainbow
    QString DisplayedFile;
    QString Description;
    QVector<AtlasHotSpot> HotSpots;
    std::int16_t HotSpotCount = 0;
    QString InfScratchPath;
    // Window state.
    std::int16_t ScrollDragging = 0, Loading = 0;
    float MinimumWidth = 0, FittedWidth = 0, FittedHeight = 0;
};

// Reads an INF text (Windows-1252, UTF-8 accepted) into the description and hot spots;
// pixel values are multiplied by tx (X) and ty (Y). False at a line that does not read
// (a "#" line whose four fields are not numbers each followed by one blank): what was read
// before that line is kept.
bool ParseAtlasInf(const QByteArray &text, double tx, double ty, QString &description,
                   QVector<AtlasHotSpot> &hotSpots);

class AtlasFiles {
public:
    // workFolder: where _Qorw_tmp.img and _Qorw_tmp.idx are written. tx, ty: twips per
    // screen pixel.
    AtlasFiles(core::ParamStore &params, core::Messages &messages, const QString &workFolder, double tx = 15,
               double ty = 15);
    // The same with the screen's twips per pixel read at each use (x, y): the program measures
    // the screen after it has made its atlas.
    AtlasFiles(core::ParamStore &params, core::Messages &messages, const QString &workFolder,
               std::function<QPointF()> twipsPerPixel);

    AtlasState &state() { return m_state; }
    const AtlasState &state() const { return m_state; }
    images::PixelImage &image() { return m_image; }
    core::ParamStore &params() { return m_params; }
    core::Messages &messages() { return m_messages; }
    double twipsX() const;
    double twipsY() const;

    // BT_images_path, or <Catalog_path>/atlas when it is empty; without a trailing "/".
    QString imagesFolder() const;

    // FormatCode and Extension from Bt_format (0 GIF edition, other values PIC).
    void SetAtlasImageFormat();
    // HourFolder, MainImagePath and IndexPath for the object's hour (tried: hour, hour + 1,
    // hour - 1); -1, or 0 after message 158 when the atlas folder cannot be reached.
    std::int16_t LocateAtlasIndexFile(std::int16_t &hour);
    // The object's main image and its numbered variants; false when more than 20 exist.
    bool BuildAtlasImageList();
    // Description and hot spots of image CurrentImage; shows its own messages.
    void ReadAtlasImageInfo();
    // The PIC reading sequence of image CurrentImage (header, pixels, first rendering into
    // DisplayedFile); false after its message.
    bool ReadCurrentPic();
    // The picture at `path`, decoded only from a regular file; a null image after a box of
    // UI text `failureText` naming the file and, when a FIFO, a device or a folder stands
    // there or the file is missing, saying so.
    QImage ReadAtlasPicture(const QString &path, int failureText);
    // Renders the pixels into `target` (DisplayedFile when empty): 0, or -1 after a message.
    std::int16_t RenderAtlasImage(std::int16_t low, std::int16_t high, std::int16_t palette, const QString &target);

    // The display of an object's image, from the caller's first step: an empty image base
    // name gives status 9 and nothing else; otherwise the picture is located, listed and
    // `show` is called. Status codes go through `status`. True when `show` ran.
    bool DisplayAtlasObject(const QString &objectName, const QString &imageBase, double raRadians,
                            const std::function<void()> &show);
    // The same with the right ascension's whole hours (ComputeRADetailsLp) already known.
    bool DisplayAtlasObjectAtHour(const QString &objectName, const QString &imageBase, std::int16_t raHour,
                                  const std::function<void()> &show);

    // SetStatusText codes; unset: nothing.
    std::function<void(int)> status;
    // Whether a file exists (FileExists); unset: the file system.
    std::function<bool(const QString &)> fileExists;

private:
    bool exists(const QString &path) const;
    QString hourFolder(int hour) const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    std::function<QPointF()> m_twipsPerPixel;
    AtlasState m_state;
    images::PixelImage m_image;
    // The pixels of the picture before the one shown: the next picture is read into them (a
    // buffer of the right size is neither cleared nor faulted in again), then swapped in.
    std::vector<std::int16_t> m_spare;
};

} // namespace qor::atlas
