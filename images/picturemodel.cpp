#include "images/picturemodel.h"

#include "core/fileio.h"
#include "core/picturefiles.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "images/fitsheader.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <filesystem>

namespace qor::images {

using core::DblKey;
using core::StrKey;

namespace {

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Texts of the load's failures.
constexpr int kTextUnknownType = 5079;
constexpr int kTextOpen = 93;
constexpr int kTextGif = 223;
constexpr int kTextBmp = 5080;
constexpr int kTextTemporary = 101;
constexpr int kTextJpegMissing = 5718;
constexpr int kTextJpegRead = 5719;
constexpr int kTextRawMissing = 5888;
constexpr int kTextRawTimeout = 5889;
constexpr int kTextRawFailed = 5890;
constexpr int kTextFitsConversion = 6098;
constexpr int kTextFitsHeader = 5061;
// The status the FITS conversion gives when its PIC cannot be written (CFITSIO's WRITE_ERROR).
constexpr int kFitsWriteStatus = 106;
// The status of an image beyond the bound or whose memory could not be had (CFITSIO's
// MEMORY_ALLOCATION).
constexpr int kFitsNoMemoryStatus = 113;
// An image's comment text (its .txt beside it) is read up to this size.
constexpr qint64 kMaxCommentBytes = 1 << 20;

// Puts `from` in the place of `to` in one step (same folder): a reader of `to` sees the old
// file or the new one, never neither.
bool replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(local(from)), std::filesystem::path(local(to)), error);
    return !error;
}

// A copy of the regular file `from` in the place of `to` (a staged file of the work folder): a
// FIFO or a device is never read, and a copy left by an earlier load is replaced.
bool stageCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return core::IsRegularFile(from) && QFile::copy(from, to);
}

// The rendered picture of a JPEG (a 24-bit BMP), written from the picture shown.
bool writeRenderedPicture(const QImage &picture, const QString &path)
{
    return voz::WriteBmp24(local(path), reinterpret_cast<const std::uint32_t *>(picture.constBits()), picture.width(),
                           picture.height(), picture.bytesPerLine(), voz::Durability::Scratch) == voz::kOk;
}

} // namespace

PictureControls ControlsForKind(int type, bool commentEmpty, int backgroundIndex, int startMode)
{
    PictureControls c;
    const bool bits16 = Is16BitKind(type);
    const bool picture = IsPictureKind(type);
    c.thresholds = c.palettes = c.autoThresholds = c.pixelValue = c.starProfile = bits16;
    c.info = bits16 || !commentEmpty;
    if (bits16)
        c.imageBack = backgroundIndex < 0 && startMode == 0;
    else if (picture)
        c.imageBack = startMode == 0;
    c.updateImageBack = bits16 && backgroundIndex >= 0;
    c.print = c.zoom = bits16 || picture;
    c.load = true;
    c.astrometry = type == FitsImage;
    c.astrometryExport = false;
    return c;
}

PictureModel::PictureModel(core::Messages &messages, core::ParamStore &params, PictureEnvironment env)
    : m_messages(messages), m_params(params), m_env(std::move(env)),
      m_renderer(messages, [this] { return workFile(kRenderedBmp); })
{
    m_controls = ControlsForKind(NoImage, true, -1, m_env.startMode);
}

QString PictureModel::workFile(const char *name) const
{
    return QDir(m_env.workFolder).filePath(QString::fromLatin1(name));
}

bool PictureModel::isWorkScratch(const QString &path) const
{
    // The program's own temporary files of the work folder: "_Qorw_tmp" and a name.
    if (m_env.workFolder.isEmpty())
        return false;
    const QFileInfo file(path);
    return file.fileName().startsWith(QLatin1String("_Qorw_tmp"))
           && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(m_env.workFolder).absoluteFilePath());
}

void PictureModel::setBusy(bool on)
{
    if (busy)
        busy(on);
}

bool PictureModel::OpenFile(const QString &path)
{
    const int type = ImageTypeOfFile(path);
    if (type < 0) {
        out().MsgResText(kTextUnknownType, QFileInfo(path).fileName(), -1);
        return false;
    }
    m_state.ChartMatchStatus = 0;
    return LoadImageFile(type, path, QFileInfo(path).fileName(), 0, -1, 0, QString(), 0, 0, 0);
}

bool PictureModel::TryLoadImageFile(int type, const QString &path,
                                    std::vector<core::RecordingMessageSink::Box> &failure)
{
    core::RecordingMessageSink recording;
    core::Messages quiet(m_messages.texts(), recording);
    m_quiet = &quiet;
    const bool loaded = LoadImageFile(type, path, QFileInfo(path).fileName(), 0, -1, 0, QString(), 0, 0, 0);
    m_quiet = nullptr;
    failure = recording.boxes();
    return loaded;
}

bool PictureModel::LoadImageFile(int type, const QString &givenPath, const QString &title, int toBackground,
                                 int backgroundIndex, int listNavigation, const QString &commentFile,
                                 int useGivenThresholds, int lowThreshold, int highThreshold)
{
    // The path is kept for later (reopened, solved, measured, handed to the converters and to
    // solve-field, which run in folders of their own): the whole path from the folder the
    // program runs in.
    const QString path =
        type == NoImage || givenPath.isEmpty() ? givenPath : QFileInfo(givenPath).absoluteFilePath();
    // What the shown picture stands on, as it was: a load that does not reach the window
    // leaves it so (the chart-match status is the shown image's, whatever the caller set
    // before calling).
    DisplayedImageState shown = m_state;
    shown.ChartMatchStatus = m_shownChartMatchStatus;
    m_state.LastLoadType = std::int16_t(type);
    m_state.LastLoadPath = path;
    m_state.LastLoadTitle = title;
    m_state.LastLoadToBackground = std::int16_t(toBackground);
    m_state.BackgroundEntryIndex = std::int16_t(backgroundIndex);
    // An image for the chart's background never reaches the window: the shown image keeps its
    // solved stars and its place in the object's list, and the request is remembered.
    const bool background = toBackground == -1 && m_state.ChartMatchStatus == 0 && type != NoImage;

    QString comment;
    QByteArray commentBytes;
    if (!commentFile.isEmpty() && core::ReadRegularFile(commentFile, commentBytes, kMaxCommentBytes) == core::FileReadStatus::Read) {
        QTextStream in(&commentBytes, QIODevice::ReadOnly | QIODevice::Text);
        QStringList lines;
        while (!in.atEnd())
            lines << in.readLine();
        comment = lines.join(QStringLiteral("\r\n"));
    }
    m_state.ImageCommentText = comment;
    const auto ended = [&](LoadEnd end) {
        if (end == LoadEnd::Shown) {
            // The new image is shown: the solved stars were the old one's.
            m_solved.clear();
            m_controls.astrometryExport = false;
            m_previous = m_next = false;
            if (listNavigation == -1) {
                const auto [index, count] =
                    listPosition ? listPosition() : std::pair{userFiles.index, userFiles.count()};
                m_previous = index > 1;
                m_next = index < count;
            }
            m_shownChartMatchStatus = m_state.ChartMatchStatus;
            // An image without a FITS header: the header text of the one shown before goes.
            if (m_state.CurrentImageType != FitsImage)
                QFile::remove(workFile(kFitsHeaderText));
        } else if (end == LoadEnd::UnderChart) {
            // Laid under the chart: the request is remembered, the shown image keeps the rest.
            m_state.ImageCommentText = shown.ImageCommentText;
            m_state.ChartMatchStatus = shown.ChartMatchStatus;
        } else {
            m_state = shown;
        }
        return end == LoadEnd::Shown;
    };

    // What stands at the path is said before any reader is handed it: a missing file, or a
    // FIFO, a device or a folder in its place (the readers would only give a code).
    if (type != NoImage) {
        const core::FileReadStatus found = core::RegularFileStatus(path);
        if (found == core::FileReadStatus::Missing || found == core::FileReadStatus::NotRegular) {
            const int text = found == core::FileReadStatus::Missing && type == JpegImage ? kTextJpegMissing : kTextOpen;
            out().MsgText(out().texts().text(text) + core::kCrLf + native(path) + core::kCrLf
                                   + core::FileReadStatusText(out().texts(), found),
                               -1);
            return ended(LoadEnd::Failed);
        }
    }

    switch (type) {
    case NoImage:
        m_state.CurrentImageType = NoImage;
        m_controls = ControlsForKind(NoImage, comment.isEmpty(), backgroundIndex, m_env.startMode);
        m_image.Width = m_image.Height = 0;
        m_picture = QImage();
        m_state.DisplayedPath.clear();
        return ended(LoadEnd::Shown);
    case GifImage:
    case BmpImage:
    case JpegImage:
        return ended(loadPicture(type, path, title, background));
    case PicImage:
    case FitsImage:
    case PpmImage:
    case PgmImage:
    case RawImage:
        return ended(load16Bit(type, path, title, background, useGivenThresholds == -1, lowThreshold, highThreshold));
    default:
        return ended(LoadEnd::Failed);
    }
}

PictureModel::LoadEnd PictureModel::loadPicture(int type, const QString &path, const QString &title, bool toBackground)
{
    // A JPEG is decoded straight into the picture shown; its rendered picture (the work file
    // a background laid from it copies) takes the shown image's place once it has been read
    // whole, written after the frame. A GIF or BMP picture of the work folder (a sky-survey
    // field, rewritten by the next request) is shown from a copy of its own, staged the same
    // way: the shown GIF file, or the rendered picture for a BMP.
    const bool takeOver = !toBackground && (type == GifImage || type == BmpImage) && isWorkScratch(path);
    const QString rendered = workFile(kRenderedBmp);
    const QString staged = workFile(type == GifImage ? kLoadingGif : kLoadingBmp);
    const QString target = type == GifImage ? workFile(kShownGif) : rendered;
    const auto fail = [&](int text) {
        out().MsgRes(text, -1);
        if (takeOver)
            QFile::remove(staged);
        return LoadEnd::Failed;
    };
    // A picture beyond the bound, or whose memory could not be had, says so with its size; a
    // file cut short says so with the reason.
    const auto refuseText = [&](const QString &text) {
        out().MsgText(text, -1);
        if (takeOver)
            QFile::remove(staged);
        return LoadEnd::Failed;
    };
    const auto refuse = [&](core::PictureFit fit, qint64 width, qint64 height) {
        return refuseText(core::PictureSizeText(out().texts(), fit, width, height, path));
    };
    QString picturePath = path;
    const int failureText = type == GifImage ? kTextGif : kTextBmp;
    if (takeOver) {
        // The file may be one the renderer still has to write.
        m_renderer.flush();
        if (!stageCopy(path, staged))
            return fail(failureText);
        picturePath = staged;
    }
    QImage picture;
    if (type == JpegImage) {
        voz::JpegConversionInfo jpeg;
        jpeg.JpegPath = local(path);
        int r = voz::GetJpegImageInfo(jpeg);
        if (r == voz::kNoMemory) {
            std::int64_t w = 0, h = 0;
            voz::DeclaredImageSize(JpegImage, jpeg.JpegPath, w, h);
            return refuse(core::PictureFit::TooLarge, w, h);
        }
        if (r == voz::kOk) {
            picture = QImage(jpeg.Value1, jpeg.Value2, QImage::Format_RGB32);
            if (picture.isNull())
                return refuse(core::PictureFit::NoMemory, jpeg.Value1, jpeg.Value2);
            setBusy(true);
            r = voz::ReadJpegPixels(jpeg, reinterpret_cast<std::uint32_t *>(picture.bits()), picture.bytesPerLine());
            setBusy(false);
        }
        if (r == voz::kEmpty)
            return fail(kTextJpegMissing);
        if (r != voz::kOk) {
            const QString cut = core::PictureCutReason(out().texts(), JpegImage, path);
            if (!cut.isEmpty())
                return refuseText(core::CutPictureText(out().texts().text(kTextJpegRead), path, cut));
            out().MsgResText(kTextJpegRead, QString::fromStdString(jpeg.ErrorText), -1);
            return LoadEnd::Failed;
        }
        // The shown image's rendered picture, written or pending, gives way to this one's.
        m_renderer.pending().drop(rendered);
        m_renderer.forget(rendered);
        if (toBackground) {
            if (!writeRenderedPicture(picture, rendered)) {
                out().MsgRes(kTextTemporary, -1);
                return LoadEnd::Failed;
            }
        } else {
            m_renderer.pending().add({rendered, [picture, rendered] { return writeRenderedPicture(picture, rendered); },
                                      99, QString()});
        }
        picturePath = rendered;
    } else {
        // A picture for the chart's background is only checked here: the chart reads it.
        const core::DecodedPicture d =
            toBackground ? core::ReadRegularPictureSize(picturePath) : core::ReadRegularPicture(picturePath);
        if (d.fit != core::PictureFit::Fits)
            return refuseText(core::PictureRefusalText(out().texts(), d, out().texts().text(failureText), path));
        if (toBackground ? d.file != core::FileReadStatus::Read : d.image.isNull())
            return fail(failureText);
        picture = d.image;
    }
    if (takeOver) {
        // The staged picture becomes the shown one's file: what was pending for the rendered
        // picture (the shown image's rendering) is replaced.
        if (target == rendered)
            m_renderer.pending().drop(rendered);
        if (!replaceFile(staged, target))
            return fail(kTextTemporary);
        if (target == rendered)
            m_renderer.forget(rendered);
        picturePath = target;
    }
    if (toBackground) {
        if (addBackgroundImage)
            addBackgroundImage(title, picturePath, QString());
        keepShownWorkFiles();
        return LoadEnd::UnderChart;
    }
    m_state.CurrentImageType = std::int16_t(type);
    m_params.set(StrKey::Image_path, picturePath);
    m_controls = ControlsForKind(type, m_state.ImageCommentText.isEmpty(), m_state.BackgroundEntryIndex,
                                 m_env.startMode);
    m_state.ImageTitle = title;
    // A picture taken over is read again from its own copy (the information, the readers).
    m_state.DisplayedPath = takeOver ? picturePath : path;
    m_picture = picture;
    m_image.Width = std::int16_t(picture.width());
    m_image.Height = std::int16_t(picture.height());
    return LoadEnd::Shown;
}

bool PictureModel::refusedForSize(int kind, const QString &file, const QString &path, bool memoryFailed)
{
    const QString text = core::LibraryRefusalText(out().texts(), kind, file, path, memoryFailed);
    if (text.isEmpty())
        return false;
    out().MsgText(text, -1);
    return true;
}

bool PictureModel::refusedAsCut(int kind, const QString &file, const QString &path, const QString &lead)
{
    const QString reason = core::PictureCutReason(out().texts(), kind, file);
    if (reason.isEmpty())
        return false;
    out().MsgText(core::CutPictureText(lead, path, reason), -1);
    return true;
}

bool PictureModel::refusedAsCut(int kind, const QString &file, const QString &path, int lead)
{
    return refusedAsCut(kind, file, path, out().texts().text(lead));
}

bool PictureModel::convertRaw(const QString &path)
{
    const QString converter = QDir(m_env.programFolder).filePath(QStringLiteral("qor_raw2pgm"));
    if (!QFileInfo(converter).isExecutable()) {
        out().MsgRes(kTextRawMissing, -1);
        return false;
    }
    // The converter reads the file by name: a FIFO or a device never reaches it.
    if (!core::IsRegularFile(path)) {
        out().MsgRes(kTextRawFailed, -1);
        return false;
    }
    const QString pgm = workFile(kRawPgm);
    QFile::remove(pgm);
    // The user's path is one argument of the converter, never part of a command line.
    QProcess process;
    process.setProgram(converter);
    process.setArguments({path, pgm});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    process.start();
    deadline.start(m_env.rawTimeoutMs);
    // The windows keep painting while the converter runs; the user's input waits.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (timedOut) {
        process.kill();
        process.waitForFinished(2000);
        out().MsgRes(kTextRawTimeout, -1);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        process.error() == QProcess::FailedToStart) {
        out().MsgRes(process.exitCode() == 2 ? kTextRawTimeout : kTextRawFailed, -1);
        return false;
    }
    return true;
}

bool PictureModel::readPic(const QString &path, const QString &picPath, PixelImage &next, int &lo, int &hi)
{
    voz::PixelImageInfo info;
    info.FileName = local(picPath);
    const int variant = voz::GetPicImageInfo(info);
    if (variant == voz::kUnsupported) {
        out().MsgResText(95, native(path), -1);
        return false;
    }
    if (variant == voz::kEmpty) {
        out().MsgResText(94, native(path), -1);
        return false;
    }
    if (variant < 0 || variant > 3) {
        if (!refusedForSize(PicImage, picPath, path, false))
            out().MsgResText(93, native(path), -1);
        return false;
    }
    const int r = voz::ReadPicPixels(info, variant, next.Pixels);
    if (r == voz::kNoMemory) {
        if (!refusedForSize(PicImage, picPath, path, true))
            out().MsgResText(97, native(picPath), -1);
        return false;
    }
    if (r != voz::kOk) {
        if (!refusedAsCut(PicImage, picPath, picPath, 96))
            out().MsgResText(96, native(picPath), -1);
        return false;
    }
    next.Width = info.Width;
    next.Height = info.Height;
    lo = info.LowThreshold;
    hi = info.HighThreshold;
    return true;
}

PictureModel::LoadEnd PictureModel::load16Bit(int type, const QString &path, const QString &title, bool toBackground,
                             bool givenThresholds, int low, int high)
{
    const QString convertedPic = workFile(kConvertedPic);
    // A PIC load leaves the last conversion's PIC written as it stood.
    if (type == PicImage)
        m_renderer.flush();
    // A PIC or FITS image of the work folder (a sky-survey field, a camera's image: rewritten
    // by the next request or exposure, whether that one is shown or not) is shown from a copy
    // of its own. A PIC takes the place of the shown image's converted PIC as a converted image
    // does; a FITS file becomes the shown FITS file that the solver, the information and the
    // focus tool read.
    const bool takeOver = !toBackground && (type == PicImage || type == FitsImage) && isWorkScratch(path);
    const QString stagedFits = workFile(kLoadingFits);
    const QString shownFits = workFile(kShownFits);
    // The new image is decoded into the spare buffer and converted into a file of its own; the
    // shown image, its pixels and its work files (written or still pending) are not touched
    // until the new one has been read and rendered.
    PixelImage &next = m_spare;
    next.pixelsChanged();
    const QString staged = workFile(kLoadingPic);
    QString picPath = path;
    int lo = 0, hi = 0;
    voz::PixelImageInfo fitsInfo;
    const auto fail = [&] {
        QFile::remove(staged);
        if (type == FitsImage && takeOver)
            QFile::remove(stagedFits);
        return LoadEnd::Failed;
    };
    if (type == FitsImage) {
        QString source = path;
        if (takeOver) {
            if (!stageCopy(path, stagedFits)) {
                out().MsgResText(kTextFitsConversion, QString::number(kFitsWriteStatus), -1);
                return fail();
            }
            source = stagedFits;
        }
        setBusy(true);
        const int r = voz::ReadFitsPixels(local(source), 0.0, fitsInfo, next.Pixels);
        setBusy(false);
        if (r != voz::kOk) {
            if (!refusedForSize(FitsImage, source, path, r == kFitsNoMemoryStatus) &&
                !refusedAsCut(FitsImage, source, path,
                              out().texts().text(kTextFitsConversion) + core::kCrLf + QString::number(r)))
                out().MsgResText(kTextFitsConversion, QString::number(r), -1);
            return fail();
        }
        next.Width = fitsInfo.Width;
        next.Height = fitsInfo.Height;
        picPath = convertedPic;
    } else {
        if (type != PicImage) {
            // A PIC left by an earlier load must never stand in for this one.
            QFile::remove(staged);
            setBusy(true);
            QString source = path;
            int kind = type;
            if (type == RawImage) {
                if (!convertRaw(path)) {
                    setBusy(false);
                    return fail();
                }
                source = workFile(kRawPgm);
                kind = PgmImage;
            }
            const int r = voz::PpmPgm2pic(kind, local(source), local(staged), voz::Durability::Scratch);
            setBusy(false);
            if (r != voz::kOk) {
                if ((r != voz::kNoMemory || !refusedForSize(kind, source, path, true)) &&
                    (r != voz::kReadError || !refusedAsCut(kind, source, path, kTextOpen)))
                    out().MsgResText(kTextOpen, native(path), -1);
                return fail();
            }
        } else if (takeOver) {
            if (!stageCopy(path, staged)) {
                out().MsgResText(93, native(path), -1);
                return fail();
            }
        }
        const bool ownFile = type != PicImage || takeOver;
        if (!readPic(path, ownFile ? staged : path, next, lo, hi))
            return fail();
        if (ownFile)
            picPath = convertedPic;
    }
    if (givenThresholds) {
        lo = std::int16_t(low);
        hi = std::int16_t(high);
    }
    const int palette = m_state.PaletteCode;
    const QString rendered = workFile(kRenderedBmp);
    int result;
    if (lo != 0 || hi != 0)
        result = m_renderer.RenderImageToBmp(next, lo, hi, palette, rendered, -1, -1, -1, -1, picPath,
                                             voz::Durability::Scratch);
    else
        result = m_renderer.AutoThresholds(next, palette, rendered, lo, hi, false, 4, picPath, voz::Durability::Scratch);
    if (result < 0)
        return fail();
    // From here the new rendering is pending for the rendered picture's file: a failure puts
    // the shown image's back.
    const auto failRendered = [&] {
        m_renderer.pending().drop(rendered);
        keepShownWorkFiles();
        return fail();
    };
    QImage picture;
    if (!toBackground) {
        picture = m_renderer.renderedPicture(rendered);
        if (picture.isNull())
            return failRendered();
    }
    if (type == FitsImage && takeOver && !replaceFile(stagedFits, shownFits)) {
        out().MsgResText(kTextFitsConversion, QString::number(kFitsWriteStatus), -1);
        return failRendered();
    }
    // The file the shown image is read again from.
    const QString displayed = !takeOver ? path : type == FitsImage ? shownFits : convertedPic;

    // The new image's work files take the place of the shown image's: the converted PIC
    // (written now for the chart's background, which copies it, after the frame otherwise)
    // and the rendered picture already pending.
    if (type != PicImage || takeOver) {
        m_renderer.pending().drop(convertedPic);
        if (type == FitsImage) {
            fitsInfo.FileName = local(convertedPic);
            if (toBackground && voz::writepic(fitsInfo, next.data(), voz::Durability::Scratch) != voz::kOk) {
                out().MsgResText(kTextFitsConversion, QString::number(kFitsWriteStatus), -1);
                return failRendered();
            }
        } else if (!replaceFile(staged, convertedPic)) {
            out().MsgResText(93, native(path), -1);
            return failRendered();
        }
    }
    if (toBackground) {
        // The chart's background takes this image's work files (the table copies them); the
        // picture window keeps the image it shows, with its pixels, thresholds and controls.
        m_renderer.flush();
        if (addBackgroundImage)
            addBackgroundImage(title, rendered, picPath);
        keepShownWorkFiles();
        return LoadEnd::UnderChart;
    }

    m_state.CurrentImageType = std::int16_t(type);
    m_state.PicFilePath = picPath;
    m_params.set(StrKey::Image_path, rendered);
    m_controls = ControlsForKind(type, m_state.ImageCommentText.isEmpty(), m_state.BackgroundEntryIndex,
                                 m_env.startMode);
    std::swap(m_image, m_spare);
    if (type == FitsImage) {
        // The converted image goes to its work file after the frame, as the file road wrote
        // it: a plain PIC with both thresholds 0. The pixels stay put until a later load
        // replaces them, which drops or writes this first.
        const voz::PixelImageInfo info = fitsInfo;
        const std::int16_t *pixels = m_image.data();
        m_renderer.pending().add({convertedPic,
                                  [info, pixels] { return voz::writepic(info, pixels, voz::Durability::Scratch) == voz::kOk; },
                                  kTextFitsConversion, QString::number(kFitsWriteStatus)});
    }
    m_state.LowThreshold = std::int16_t(lo);
    m_state.HighThreshold = std::int16_t(hi);
    m_low = lo;
    m_high = hi;

    if (type == FitsImage) {
        const QString header = workFile(kFitsHeaderText);
        if (voz::FitsInfo(local(displayed), local(header), voz::Durability::Scratch) != voz::kOk) {
            // The header text left there is the image shown before: it never stands for this one.
            QFile::remove(header);
            out().MsgRes(kTextFitsHeader, -1);
        } else {
            double v = 0;
            if (GetFitsNumericKeyword(header, QStringLiteral("QORCTRRA"), v, nullptr))
                m_params.set(DblKey::FITS_center_ra, v);
            if (GetFitsNumericKeyword(header, QStringLiteral("QORCTRDE"), v, nullptr))
                m_params.set(DblKey::FITS_center_de, v);
            if (GetFitsNumericKeyword(header, QStringLiteral("QORSCLX"), v, nullptr))
                m_params.set(DblKey::FITS_scale_x, v);
            if (GetFitsNumericKeyword(header, QStringLiteral("QORSCLY"), v, nullptr))
                m_params.set(DblKey::FITS_scale_y, v);
        }
    }
    m_state.ImageTitle = title;
    m_state.DisplayedPath = displayed;
    m_picture = picture;
    return LoadEnd::Shown;
}

void PictureModel::keepShownWorkFiles()
{
    // A load for the chart's background wrote its own image into the work files; the shown
    // image's are written again (after the frame, as every rendering's), so that the window's
    // commands that read them (lay under the chart, update the background) take what it shows.
    const QString rendered = workFile(kRenderedBmp);
    if (Is16BitKind(m_state.CurrentImageType) && m_image.Width > 0) {
        m_renderer.RenderImageToBmp(m_image, m_low, m_high, m_state.PaletteCode, rendered, -1, -1, -1, -1,
                                    m_state.PicFilePath, voz::Durability::Scratch);
        const QString convertedPic = workFile(kConvertedPic);
        if (m_state.PicFilePath == convertedPic) {
            // As the conversion wrote it: a plain PIC with both thresholds 0.
            voz::PixelImageInfo info;
            info.FileName = local(convertedPic);
            info.Width = m_image.Width;
            info.Height = m_image.Height;
            const std::int16_t *pixels = m_image.data();
            m_renderer.pending().add({convertedPic,
                                      [info, pixels] {
                                          return voz::writepic(info, pixels, voz::Durability::Scratch) == voz::kOk;
                                      },
                                      kTextFitsConversion, QString::number(kFitsWriteStatus)});
        }
    } else if (m_state.CurrentImageType == JpegImage && !m_picture.isNull()) {
        const QImage shown = m_picture;
        m_renderer.pending().add(
            {rendered, [shown, rendered] { return writeRenderedPicture(shown, rendered); }, 99, QString()});
    }
}

bool PictureModel::Render(int low, int high)
{
    if (!Is16BitKind(m_state.CurrentImageType) || m_image.Width <= 0)
        return false;
    const QString rendered = workFile(kRenderedBmp);
    if (m_renderer.RenderImageToBmp(m_image, low, high, m_state.PaletteCode, rendered, -1, -1, -1, -1,
                                    m_state.PicFilePath, voz::Durability::Scratch) < 0)
        return false;
    m_low = low;
    m_high = high;
    m_picture = m_renderer.renderedPicture(rendered);
    return true;
}

bool PictureModel::SetPalette(int palette)
{
    m_state.PaletteCode = std::int16_t(palette);
    return Render(m_low, m_high);
}

bool PictureModel::AutoLevel(int level, bool negative)
{
    if (!Is16BitKind(m_state.CurrentImageType) || m_image.Width <= 0)
        return false;
    const QString rendered = workFile(kRenderedBmp);
    int lo = 0, hi = 0;
    if (m_renderer.AutoThresholds(m_image, m_state.PaletteCode, rendered, lo, hi, negative, level,
                                  m_state.PicFilePath, voz::Durability::Scratch) < 0)
        return false;
    m_low = lo;
    m_high = hi;
    m_picture = m_renderer.renderedPicture(rendered);
    return true;
}

bool PictureModel::ResetThresholds()
{
    // The grey palette with the thresholds found at load.
    m_state.PaletteCode = 1;
    return Render(m_state.LowThreshold, m_state.HighThreshold);
}

bool PictureModel::SaveAs(const QString &path, int format)
{
    if (!Is16BitKind(m_state.CurrentImageType) || m_image.Width <= 0)
        return false;
    if (format == 1)
        return m_renderer.RenderImageToBmp(m_image, m_low, m_high, m_state.PaletteCode, path, -1, -1, -1, -1,
                                           m_state.PicFilePath, voz::Durability::Kept) == 0;
    return SavePic(path);
}

bool PictureModel::StepUserFiles(int direction)
{
    const int next = StepUserFile(userFiles, direction);
    if (next == 0)
        return false;
    const int shown = userFiles.index;
    const bool previous = m_previous, nextOn = m_next;
    const QString shownComment = m_state.ImageCommentText;
    userFiles.index = next;
    const UserFileEntry e = userFiles.entries[size_t(next - 1)];
    const QString comment = !e.commentPath.isEmpty() && QFileInfo::exists(e.commentPath) ? e.commentPath : QString();
    m_state.ChartMatchStatus = 0;
    if (LoadImageFile(e.type, e.path, userFiles.objectName, 0, -1, -1, comment, 0, 0, 0))
        return true;
    // The shown image stays; so do its place and the two buttons.
    userFiles.index = shown;
    m_state.ImageCommentText = shownComment;
    m_previous = previous;
    m_next = nextOn;
    return false;
}

bool PictureModel::SavePic(const QString &path)
{
    if (!Is16BitKind(m_state.CurrentImageType) || m_image.Width <= 0)
        return false;
    return m_renderer.SaveImageAsPic(m_image, m_low, m_high, path, voz::Durability::Kept);
}

PictureModel::StarProfile PictureModel::Profile(int x1, int y1, int x2, int y2) const
{
    StarProfile p;
    if (!Is16BitKind(m_state.CurrentImageType) || m_image.Width <= 0)
        return p;
    voz::Compute_PSF(x1, y1, x2, y2, m_image.data(), m_image.Width, m_image.Height, p.fwhmX, p.fwhmY, p.x, p.y,
                     p.background, p.intensity);
    // The fit gives a centre of 0, 0 and no width for a window without a star.
    p.found = p.fwhmX > 0 && p.fwhmY > 0 && p.x >= 1 && p.y >= 1;
    if (!p.found)
        p = StarProfile{};
    return p;
}

} // namespace qor::images
