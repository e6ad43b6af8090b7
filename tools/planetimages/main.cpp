// Draws Qor's own pictures of the planets, mercury.gif .. neptune.gif, seen with north up:
// a disc filling the picture (Saturn: the ball across the middle half, its rings to the
// edges, since the chart draws Saturn's picture at twice the ball's radius). The corner
// pixel's colour is the transparent key of the chart, so the sky shows around the disc.
// Drawn without anti-aliasing so that no edge pixel blends with the key colour. GIF is
// written through FreeImage (8-bit palette, Wu quantisation).
#include <FreeImage.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 128;
const QColor kKey(255, 0, 255); // transparent key, far from every planet colour

void disc(QPainter &p, const QPointF &c, double r, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

// Horizontal bands clipped to the disc: each (centre y from -1 to 1, half height, colour).
void bands(QPainter &p, const QPointF &c, double r, std::initializer_list<std::tuple<double, double, QColor>> list)
{
    QPainterPath clip;
    clip.addEllipse(c, r, r);
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    for (const auto &[y, h, colour] : list) {
        p.setBrush(colour);
        p.drawRect(QRectF(c.x() - r, c.y() + (y - h) * r, 2 * r, 2 * h * r));
    }
    p.restore();
}

QImage draw(const char *name)
{
    QImage img(kSize, kSize, QImage::Format_RGB32);
    img.fill(kKey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPointF c(kSize / 2.0, kSize / 2.0);
    const double r = kSize / 2.0 - 1;
    const std::string n = name;
    if (n == "mercury") {
        disc(p, c, r, QColor(168, 160, 152));
        bands(p, c, r, {{-0.4, 0.08, QColor(140, 132, 126)}, {0.3, 0.1, QColor(150, 142, 134)}});
        disc(p, c + QPointF(-0.3 * r, 0.1 * r), 0.15 * r, QColor(128, 122, 116));
        disc(p, c + QPointF(0.35 * r, -0.25 * r), 0.1 * r, QColor(190, 184, 176));
    } else if (n == "venus") {
        disc(p, c, r, QColor(236, 226, 196));
        bands(p, c, r, {{-0.3, 0.15, QColor(226, 214, 180)}, {0.35, 0.12, QColor(230, 220, 188)}});
    } else if (n == "mars") {
        disc(p, c, r, QColor(200, 96, 56));
        bands(p, c, r, {{0.1, 0.12, QColor(150, 72, 44)}, {-0.2, 0.06, QColor(160, 80, 48)},
                        {-0.92, 0.12, QColor(245, 245, 240)}, {0.95, 0.06, QColor(235, 235, 230)}});
    } else if (n == "jupiter") {
        disc(p, c, r, QColor(226, 206, 170));
        bands(p, c, r, {{-0.22, 0.1, QColor(176, 128, 92)}, {0.22, 0.11, QColor(168, 120, 86)},
                        {-0.55, 0.06, QColor(190, 156, 120)}, {0.55, 0.07, QColor(186, 150, 116)},
                        {-0.85, 0.15, QColor(200, 180, 150)}, {0.85, 0.15, QColor(196, 176, 146)}});
        p.setBrush(QColor(196, 92, 64));
        p.drawEllipse(c + QPointF(0.3 * r, 0.35 * r), 0.16 * r, 0.09 * r); // the Great Red Spot (south)
    } else if (n == "saturn") {
        const double ball = kSize / 4.0;
        const double outer = kSize / 2.0 - 1, inner = ball * 1.25;
        const double tilt = 0.38; // ring opening b/a
        auto ring = [&](bool front) {
            QPainterPath path;
            path.addEllipse(c, outer, outer * tilt);
            QPainterPath hole;
            hole.addEllipse(c, inner, inner * tilt);
            path = path.subtracted(hole);
            QPainterPath half;
            half.addRect(QRectF(0, front ? c.y() : 0, kSize, kSize / 2.0));
            path = path.intersected(half);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(206, 190, 150));
            p.drawPath(path);
        };
        ring(false);
        disc(p, c, ball, QColor(226, 204, 150));
        bands(p, c, ball, {{-0.3, 0.1, QColor(196, 170, 118)}, {0.25, 0.08, QColor(204, 180, 128)}});
        ring(true);
    } else if (n == "uranus") {
        disc(p, c, r, QColor(170, 224, 230));
        bands(p, c, r, {{-0.8, 0.2, QColor(190, 234, 238)}});
    } else if (n == "neptune") {
        disc(p, c, r, QColor(70, 110, 220));
        bands(p, c, r, {{-0.25, 0.08, QColor(56, 92, 196)}, {0.4, 0.06, QColor(90, 130, 232)}});
        p.setBrush(QColor(40, 60, 150));
        p.drawEllipse(c + QPointF(-0.2 * r, 0.2 * r), 0.12 * r, 0.07 * r);
    }
    return img;
}

bool writeGif(const QImage &image, const QString &path)
{
    FIBITMAP *rgb = FreeImage_Allocate(image.width(), image.height(), 24);
    if (!rgb)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        // FreeImage rows run from the bottom; its pixels are BGR.
        BYTE *row = FreeImage_GetScanLine(rgb, image.height() - 1 - y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb v = image.pixel(x, y);
            row[x * 3 + FI_RGBA_RED] = BYTE(qRed(v));
            row[x * 3 + FI_RGBA_GREEN] = BYTE(qGreen(v));
            row[x * 3 + FI_RGBA_BLUE] = BYTE(qBlue(v));
        }
    }
    FIBITMAP *indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
    FreeImage_Unload(rgb);
    if (!indexed)
        return false;
    const QByteArray temp = (path + QStringLiteral(".tmp")).toLocal8Bit();
    const bool ok = FreeImage_Save(FIF_GIF, indexed, temp.constData(), 0) != 0;
    FreeImage_Unload(indexed);
    return ok && std::rename(temp.constData(), path.toLocal8Bit().constData()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor_make_planet_images <outdir>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "qor_make_planet_images: cannot create %s\n", argv[1]);
        return 1;
    }
    FreeImage_Initialise(FALSE);
    int status = 0;
    for (const char *name : {"mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"}) {
        const QString path = QDir(outDir).filePath(QString::fromLatin1(name) + QStringLiteral(".gif"));
        if (!writeGif(draw(name), path)) {
            std::fprintf(stderr, "qor_make_planet_images: cannot write %s\n", qPrintable(path));
            status = 1;
        }
    }
    FreeImage_DeInitialise();
    if (status == 0)
        std::printf("qor_make_planet_images: wrote the planet pictures into %s\n", qPrintable(outDir));
    return status;
}
