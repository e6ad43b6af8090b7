#include "chart/layers/syntheticstarimages.h"

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {

// Peak brightness of the faintest image of each set: a sharp profile puts its light into
// one pixel, a wide one spreads it.
constexpr std::array<double, 4> kFaintPeak = {195.0, 150.0, 110.0, 78.0};
// Brightest class: the profile's peak before clipping and the growth of its width (pixels).
constexpr double kBrightPeak = 4000.0;
constexpr double kBrightSpread = 3.0;

int firstDistinctClass(int set) { return set == 3 ? 13 : 12; }

// Intensity (0..~4000) of the profile at distance r pixels for a set and class.
double profile(int set, int sizeClass, double r)
{
    const int c0 = firstDistinctClass(set);
    const double t = sizeClass <= c0 ? 0.0 : double(sizeClass - c0) / double(kSyntheticSizeClasses - c0);
    const double peak = kFaintPeak[std::size_t(set)] * std::pow(kBrightPeak / kFaintPeak[std::size_t(set)], t);
    const double sigma = kSyntheticSigma[std::size_t(set)] + kBrightSpread * std::pow(t, 1.5);
    return peak * std::exp(-r * r / (2.0 * sigma * sigma));
}

// Star colours by colour class, from hot blue-white to cool red (B-V about -0.3 to +2).
constexpr std::array<QRgb, 9> kTints = {
    qRgb(155, 176, 255), qRgb(170, 191, 255), qRgb(202, 215, 255), qRgb(248, 247, 255), qRgb(255, 244, 234),
    qRgb(255, 230, 190), qRgb(255, 210, 161), qRgb(255, 190, 127), qRgb(255, 160, 100)};

QImage render(int set, int sizeClass, QRgb tint)
{
    QImage img(kSyntheticImageSide, kSyntheticImageSide, QImage::Format_RGB32);
    const int c = kSyntheticImageSide / 2;
    for (int y = 0; y < kSyntheticImageSide; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kSyntheticImageSide; ++x) {
            const double i = profile(set, sizeClass, std::hypot(x - c, y - c));
            // The tint scales the light; what exceeds full scale whitens the core.
            const double over = std::max(0.0, i - 255.0) * 0.5;
            const auto channel = [&](int t) { return std::clamp(int(std::lround(t * i / 255.0 + over)), 0, 255); };
            line[x] = qRgb(channel(qRed(tint)), channel(qGreen(tint)), channel(qBlue(tint)));
        }
    }
    return img;
}

// Byte sizes of size classes 1..25 per set; the nine colour classes of a size class share it.
constexpr int kSizes[4][25] = {
    {843, 843, 843, 843, 843, 843, 843, 843, 843, 843, 843, 843, 846, 852, 865, 876, 887, 901, 907, 927, 933,
     932, 948, 952, 958},
    {851, 851, 851, 851, 851, 851, 851, 851, 851, 851, 851, 851, 856, 867, 886, 910, 932, 964, 990, 1005, 1022,
     1029, 1063, 1053, 1084},
    {863, 863, 863, 863, 863, 863, 863, 863, 863, 863, 863, 863, 871, 885, 908, 945, 972, 1007, 1049, 1084, 1104,
     1111, 1167, 1154, 1196},
    {903, 903, 903, 903, 903, 903, 903, 903, 903, 903, 903, 903, 903, 926, 940, 972, 998, 1025, 1038, 1070, 1089,
     1091, 1122, 1124, 1154},
};

// CRC-32 of PNG chunks (ISO 3309, polynomial 0xEDB88320), as the PNG standard defines it.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray chunk(const char type[4], const QByteArray &data)
{
    QByteArray out;
    char len[4];
    qToBigEndian<quint32>(quint32(data.size()), len);
    out.append(len, 4);
    QByteArray body(type, 4);
    body += data;
    out += body;
    char crc[4];
    qToBigEndian<quint32>(crc32Of(body), crc);
    out.append(crc, 4);
    return out;
}

} // namespace

QImage SyntheticGreyImage(int set, int sizeClass) { return render(set, sizeClass, qRgb(255, 255, 255)); }

QImage SyntheticColourImage(int set, int sizeClass, int colourClass)
{
    return render(set, sizeClass, kTints[std::size_t(std::clamp(colourClass, 1, 9) - 1)]);
}

int SyntheticStoreSize(int k)
{
    if (k < 0 || k >= kSyntheticPictures)
        return 0;
    const int set = k / kSyntheticPicturesPerSet;
    const int n = k % kSyntheticPicturesPerSet + 1;
    const int sizeClass = (n - 1) / kSyntheticColourClasses + 1;
    return kSizes[set][sizeClass - 1];
}

qint64 SyntheticStoreOffset(int k)
{
    qint64 offset = 0;
    for (int i = 0; i < k && i < kSyntheticPictures; ++i)
        offset += SyntheticStoreSize(i);
    return offset;
}

int SyntheticPictureNumber(int sizeClass, int colourClass) { return sizeClass * 9 + colourClass - 9; }

QByteArray EncodeSyntheticPicture(const QImage &image, int size)
{
    QByteArray png;
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_Indexed8}) {
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage converted = format == QImage::Format_Indexed8
                               ? image.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither)
                               : image.convertToFormat(format);
        converted.save(&buffer, "PNG", 0);
        if (png.size() + 12 <= size)
            break;
    }
    if (png.size() + 12 > size)
        return {};
    // The padding chunk goes just before IEND (the last 12 bytes). Its type "qrPd" marks it
    // ancillary and private, so every PNG reader skips it.
    const QByteArray pad(size - png.size() - 12, '\0');
    png.insert(png.size() - 12, chunk("qrPd", pad));
    return png;
}

} // namespace qor::chart
