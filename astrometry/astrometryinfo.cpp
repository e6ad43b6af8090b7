/*
 * Builds the rows of a table that describes one image, and the same table as plain text.
 * AstrometryInfoRows walks the image info in a fixed order and asks InfoScale for the factor that
 * turns the star width from pixels into arc seconds. A header value that still holds its figure
 * for "absent" gives no row, so the table's length varies from image to image. AstrometryInfoText
 * works on the finished rows alone and needs neither settings nor texts.
 */
#include "astrometry/astrometryinfo.h"

#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

namespace qor::astrometry {

using core::SngKey;

bool InfoScale(const core::ParamStore &params, int sampling, double &sx, double &sy)
{
    // Both stay 0 on a false return, so a caller must test the result before it uses them.
    sx = sy = 0;
    if (sampling == 0) {
        const double x = params.get(core::DblKey::FITS_scale_x), y = params.get(core::DblKey::FITS_scale_y);
        if (x > 0 && y > 0) {
            sx = x;
            sy = y;
            return true;
        }
        return false;
    }
    const double f = params.get(SngKey::Fm_ccd_foc), px = params.get(SngKey::Fm_ccd_pix_x),
                 py = params.get(SngKey::Fm_ccd_pix_y);
    // Pixels of 9 micrometres at 1.0 m give 9 * 206 / 1000 = 1.854 arc seconds. The test also
    // keeps a focal length of 0 out of the division.
    if (f > 0 && px > 0 && py > 0) {
        // Pixel sizes in micrometres, focal length in metres; 206 arc seconds per mm at 1 m.
        sx = px * 206 / (f * 1000);
        sy = py * 206 / (f * 1000);
        return true;
    }
    return false;
}

std::vector<InfoRow> AstrometryInfoRows(const images::FitsImageInfo &i, const core::ParamStore &params, int sampling,
                                        const core::UiTexts &texts)
{
    const QColor file(255, 187, 187), width(207, 255, 207), stat(255, 255, 192);
    auto fixed = [](double v, const char *pattern) { return core::FormatNumber(v, QString::fromLatin1(pattern)); };
    auto plain = [](double v) { return core::NumberText(v); };
    std::vector<InfoRow> rows;
    rows.push_back({texts.text(7430), i.FileName, file});
    rows.push_back({texts.text(7431), core::NumberText(std::int64_t(i.Rows)), {}});
    rows.push_back({texts.text(7432), core::NumberText(std::int64_t(i.Columns)), {}});
    rows.push_back({texts.text(7433), fixed(i.FwhmPixels, "0.00"), stat});
    double sx = 0, sy = 0;
    // The condition runs first and fills sx and sy, which the chosen branch then reads. Scales of
    // 1.8 and 2.0 with a width of 2.5 pixels give 1.9 * 2.5 = 4.75; without a scale the cell holds
    // a text instead of a number.
    rows.push_back({texts.text(7468),
                    InfoScale(params, sampling, sx, sy) ? fixed((sx + sy) / 2 * i.FwhmPixels, "0.00") : texts.text(7469),
                    width});
    rows.push_back({texts.text(7434), fixed(i.SkyBackground, "0.00"), stat});
    rows.push_back({texts.text(7435), fixed(i.SkySigma, "0.00"), stat});
    rows.push_back({texts.text(7436), plain(i.StatisticalMode), stat});
    rows.push_back({texts.text(7437), core::NumberText(std::int64_t(i.HighestPixel)), stat});
    rows.push_back({texts.text(7438), core::NumberText(std::int64_t(i.LowestPixel)), stat});

    auto text = [&](int label, const QString &v) {
        if (!v.isEmpty())
            rows.push_back({texts.text(label), v, {}});
    };
    // The bound itself counts as absent: -1000 gives no row, while -999.9 or a temperature of 0
    // does. Without a pattern the number is written by NumberText.
    auto real = [&](int label, double v, const char *pattern, double above = -1000) {
        if (v > above)
            rows.push_back({texts.text(label), pattern ? fixed(v, pattern) : plain(v), {}});
    };
    if (i.XBinning >= 0)
        rows.push_back({texts.text(7440), core::NumberText(std::int64_t(i.XBinning)), {}});
    if (i.YBinning >= 0)
        rows.push_back({texts.text(7441), core::NumberText(std::int64_t(i.YBinning)), {}});
    real(7445, i.Exposure, nullptr);
    real(7464, i.GuideExposure, nullptr);
    text(7446, i.DateObs);
    text(7463, i.ImageType);
    real(7452, i.SiderealTime, "0.00000");
    real(7443, i.CcdTemperature, "0.00");
    real(7460, i.AmbientTemperature, "0.00");
    real(7451, i.Pressure, "0.0");
    real(7448, i.Humidity, "0.0");
    text(7447, i.Filter);
    text(7442, i.Camera);
    real(7461, i.PixelSizeX, "0.0");
    real(7462, i.PixelSizeY, "0.0");
    // The scales and the focal length use -1 for absent, not -1000, so they pass their own bound.
    real(7516, i.ScaleX, nullptr, -1);
    real(7517, i.ScaleY, nullptr, -1);
    text(7459, i.Telescope);
    real(7515, i.FocalLength, nullptr, -1);
    text(7449, i.Observatory);
    real(7454, i.SiteLatitude, "0.00000");
    real(7455, i.SiteLongitude, "0.00000");
    real(7453, i.SiteAltitude, "0");
    text(7450, i.Observer);
    text(7444, i.Email);
    text(7457, i.TargetName);
    real(7458, i.TargetRA, "0.00000");
    real(7456, i.TargetDec, "0.00000");
    real(7439, i.Airmass, "0.0");
    return rows;
}

QString AstrometryInfoText(const std::vector<InfoRow> &rows)
{
    QStringList lines;
    for (const InfoRow &r : rows)
        lines << r.label + QLatin1Char('\t') + r.value;
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace qor::astrometry
