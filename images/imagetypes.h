#pragma once
// The shared types of the picture window: image kinds, the displayed 16-bit image, the state
// of the displayed image, solved stars and plate solutions, the FITS image record.
#include "core/imagefiletypes.h"
#include "voz/voz.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace qor::images {

// ImageTypeCode and the one table of extensions (core/imagefiletypes.h).
using core::ImageType;
using enum core::ImageType;
using core::ImageTypeFromExtension;
using core::ImageTypeOfFile;

// 1, 4, 6, 7, 8: the image ends as 16-bit pixels (thresholds, palettes, star profiles).
bool Is16BitKind(int type);
// 2, 3, 5: only the picture is loaded.
bool IsPictureKind(int type);

// "-", "PIC", "GIF", "BMP", "FITS", "JPEG", "PPM", "PGM", "RAW"; empty for other codes.
QString ImageTypeName(int type);

// The displayed image: Width x Height 16-bit pixels, x fastest, row 0 the bottom row.
struct PixelImage {
    std::int16_t Width = 0;
    std::int16_t Height = 0;
    std::vector<std::int16_t> Pixels;
    // Count of every value, made on first need and dropped when the pixels change.
    voz::PixelCount Count;
    bool CountValid = false;

    const std::int16_t *data() const { return Pixels.data(); }
    // The pixel at column x, row y (row 0 at the bottom); 0 outside.
    std::int16_t at(int x, int y) const;
    // The count, made now when it is not valid.
    const voz::PixelCount &count();
    void pixelsChanged() { CountValid = false; }
};

// The remembered load request and what the display of the image uses.
struct DisplayedImageState {
    std::int16_t LastLoadType = 0;
    QString LastLoadPath;
    QString LastLoadTitle;
    std::int16_t LastLoadToBackground = 0;
    std::int16_t BackgroundEntryIndex = -1;
    std::int16_t CurrentImageType = 0;
    QString PicFilePath;
    QString ImageTitle;
    // The file the window shows: the last load that reached the window (LastLoadPath names
    // the last request, also one that failed and left the previous image shown).
    QString DisplayedPath;
    std::int16_t LowThreshold = 0;
    std::int16_t HighThreshold = 0;
    std::int16_t PaletteCode = 1;
    QString ImageCommentText;
    std::int16_t ChartMatchStatus = 0;
};

// One star of a plate solution.
struct SolvedStar {
    float X = 0;          // column, image pixels
    float Y = 0;          // row, image pixels (row 0 at the bottom)
    double RA = 0;        // hours
    double Dec = 0;       // degrees
    std::int16_t CatalogueStar = 0; // -1 matched to a catalogue star
    float Magnitude = 0;
    std::int16_t Saturated = 0;     // -1 saturated
    QString Name;
    QString CrossId;
};
using SolvedStarList = std::vector<SolvedStar>;

struct PlateSolution {
    std::int16_t CatalogueCode = 0;
    QString CatalogueName;
    std::int16_t BandCode = 0;
    QString BandName;
    double CentreRA = 0;  // hours
    double CentreDec = 0; // degrees
    double ScaleX = 0;    // arc seconds per pixel
    double ScaleY = 0;
};

// One analysed image: nine statistics (filled by the astrometry engine's analysis), then the
// 31 header values. A missing integer is -1, a missing real -1000 (the two scales and the
// focal length -1), a missing text empty.
struct FitsImageInfo {
    QString FileName;
    std::int16_t Rows = 0;
    std::int16_t Columns = 0;
    double FwhmPixels = 0;
    double SkyBackground = 0;
    double SkySigma = 0;
    double StatisticalMode = 0;
    std::int32_t HighestPixel = 0;
    std::int32_t LowestPixel = 0;

    std::int16_t Naxis1 = -1;
    std::int16_t Naxis2 = -1;
    double Airmass = -1000;
    std::int16_t XBinning = -1;
    std::int16_t YBinning = -1;
    double ScaleX = -1;
    double ScaleY = -1;
    QString Camera;
    double CcdTemperature = -1000;
    QString Email;
    double Exposure = -1000;
    QString DateObs;
    QString Filter;
    double FocalLength = -1;
    double Humidity = -1000;
    QString ImageType;
    QString Observatory;
    QString Observer;
    double PixelSizeX = -1000;
    double PixelSizeY = -1000;
    double Pressure = -1000;
    double SiderealTime = -1000;
    double SiteAltitude = -1000;
    double SiteLatitude = -1000;
    double SiteLongitude = -1000;
    double TargetDec = -1000;
    QString TargetName;
    double TargetRA = -1000;
    QString Telescope;
    double AmbientTemperature = -1000;
    double GuideExposure = -1000;

    // The 31 header fields back to their defaults; the statistics keep their values.
    void resetHeaderFields();
};

// The temporary files of the work folder.
inline constexpr const char *kRenderedBmp = "_Qorw_tmp.bmp";
inline constexpr const char *kConvertedPic = "_Qorw_tmp.pic";
inline constexpr const char *kRawPgm = "_Qorw_tmp.pgm";
// The header text of the shown FITS image, read by the star-list export: written only by the
// load that shows a FITS image (removed when the shown image has none) and read again from
// the shown file by the information dialog. Any other file's header is dumped elsewhere.
inline constexpr const char *kFitsHeaderText = "_Qorw_tmp.fti";
// The header texts of the files that come in without being shown: the sky-survey field, and
// each image the batch analysis lists.
inline constexpr const char *kSurveyHeaderText = "_Qorw_tmp_dss.fti";
inline constexpr const char *kAnalysisHeaderText = "_Qorw_tmp_imaa.fti";
inline constexpr const char *kAcquiredFits = "_Qorw_tmp_acq.fit";
// Where a load converts its image before it replaces the shown image's work files.
inline constexpr const char *kLoadingPic = "_Qorw_tmp_load.pic";
inline constexpr const char *kLoadingBmp = "_Qorw_tmp_load.bmp";
inline constexpr const char *kLoadingGif = "_Qorw_tmp_load.gif";
inline constexpr const char *kLoadingFits = "_Qorw_tmp_load.fit";
// The shown FITS image when it came from a file of the work folder (the camera's image): the
// solver, the information and the focus tool read this copy, which only the next such image
// shown replaces.
inline constexpr const char *kShownFits = "_Qorw_tmp_shown.fit";
// The shown image's GIF picture when it came from a file of the work folder (a sky-survey
// field): the window shows its own copy, which only the next such image shown replaces.
inline constexpr const char *kShownGif = "_Qorw_tmp.gif";
// The sky-survey download's own files: the reply (FITS or GIF) and the FITS field's PIC
// conversion. Rewritten by every request; a field shown in the picture window is copied into
// the shown image's files (kShownGif, kConvertedPic) as it is shown.
inline constexpr const char *kSurveyFits = "_Qorw_tmp_dss.fts";
inline constexpr const char *kSurveyGif = "_Qorw_tmp_dss.gif";
inline constexpr const char *kSurveyPic = "_Qorw_tmp_dss.pic";

} // namespace qor::images
