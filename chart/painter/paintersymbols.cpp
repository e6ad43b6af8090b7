// The chart's own symbol pictures (tags, meteor-shower radiants, view symbols) and the
// deep-sky icons per object kind, drawn once and kept.
#include "chart/painter/chartpainter.h"
#include "core/fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace qor::chart {

namespace {
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// A tag: a coloured badge with a white letter in one corner and a pointer to the centre.
QImage tag(int size, QColor colour, QChar letter, int corner, bool badge)
{
    QImage img = blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int bw = 11, bh = 12;
    const int bx = (corner == 1 || corner == 2) ? size - bw - 1 : 1;
    const int by = (corner == 2) ? size - bh - 1 : 1;
    const QPoint c(size / 2, size / 2);
    const QPoint near(bx + (bx < c.x() ? bw : 0), by + (by < c.y() ? bh : 0));
    const QPoint tip(c.x() + (near.x() < c.x() ? -3 : 3), c.y() + (near.y() < c.y() ? -3 : 3));
    p.setPen(QPen(colour, 1));
    p.drawLine(near, tip);
    QFont f = core::ProgramFont(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    if (badge) {
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect(bx, by, bw, bh), 3, 3);
        p.setPen(Qt::white);
    } else {
        p.setPen(colour);
    }
    p.drawText(QRect(bx, by, bw, bh), Qt::AlignCenter, QString(letter));
    return img;
}

QImage radiant(bool highlighted)
{
    QImage img = blank(19, 19);
    QPainter p(&img);
    const QColor teal(0, 128, 128);
    if (highlighted) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 66, 66));
        p.drawPie(QRect(1, 1, 17, 17), 0, 90 * 16);
        p.drawPie(QRect(1, 1, 17, 17), 180 * 16, 90 * 16);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(teal, 1));
    p.drawEllipse(QRect(1, 1, 16, 16));
    p.drawLine(9, 0, 9, 18);
    p.drawLine(0, 9, 18, 9);
    return img;
}
} // namespace

const std::array<QImage, 8> &ChartPainter::builtInSymbols()
{
    if (m_symbolsBuilt)
        return m_symbols;
    m_symbolsBuilt = true;
    {
        // Horizon symbol: a ground line with a rising arc, pasted by exclusive OR.
        QImage img = blank(26, 14);
        QPainter p(&img);
        p.setPen(QPen(QColor(0, 160, 0), 1));
        p.drawLine(0, 12, 25, 12);
        p.drawArc(QRect(5, 3, 16, 18), 0, 180 * 16);
        m_symbols[0] = img;
    }
    {
        // Compass symbol: a small dark disc with a grey ring; the strokes are drawn over it.
        QImage img = blank(31, 31);
        QPainter p(&img);
        p.setPen(QPen(QColor(96, 96, 96), 1));
        p.setBrush(QColor(16, 16, 16));
        p.drawEllipse(QRect(1, 1, 28, 28));
        m_symbols[1] = img;
    }
    m_symbols[2] = tag(32, QColor(255, 0, 0), QLatin1Char('M'), 0, true);
    m_symbols[3] = tag(32, QColor(0, 128, 0), QLatin1Char('i'), 1, true);
    m_symbols[4] = tag(32, QColor(128, 0, 128), QLatin1Char('O'), 2, true);
    m_symbols[5] = tag(25, QColor(192, 192, 192), QLatin1Char('U'), 0, false);
    m_symbols[6] = radiant(false);
    m_symbols[7] = radiant(true);
    return m_symbols;
}

const QImage &ChartPainter::deepSkyIcon(int kind, int level)
{
    if (!m_iconsBuilt) {
        m_iconsBuilt = true;
        for (int lv = 0; lv < 3; ++lv) {
            const int h = lv == 0 ? 6 : (lv == 1 ? 5 : 4);
            const int n = 2 * h + 1;
            for (int k = 0; k < KindCount; ++k) {
                QImage img(n, n, QImage::Format_ARGB32);
                img.fill(Qt::transparent);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing, false);
                const QColor c = QColor::fromRgb(kindColours()[std::size_t(k)]);
                p.setPen(QPen(c, 1));
                p.setBrush(Qt::NoBrush);
                const QRect full(0, 0, n - 1, n - 1);
                const QPoint m(h, h);
                switch (k) {
                case 8: case 9: // galaxy (cluster): a flat ellipse
                    if (k == 9) p.setPen(QPen(c, 1, Qt::DotLine));
                    p.drawEllipse(QRect(0, h - h / 2, n - 1, h));
                    break;
                case 10: // open cluster: a dotted circle
                    p.setPen(QPen(c, 1, Qt::DotLine));
                    p.drawEllipse(full);
                    break;
                case 11: case 26: // globular cluster: circle with a cross
                    p.drawEllipse(full);
                    p.drawLine(m.x(), 0, m.x(), n - 1);
                    p.drawLine(0, m.y(), n - 1, m.y());
                    break;
                case 12: case 16: // diffuse nebula: a square
                    p.drawRect(QRect(1, 1, n - 3, n - 3));
                    break;
                case 13: // dark nebula: a dotted square
                    p.setPen(QPen(c, 1, Qt::DotLine));
                    p.drawRect(QRect(0, 0, n - 1, n - 1));
                    break;
                case 14: // planetary nebula: a small circle with four rays
                    p.drawEllipse(QRect(h - h / 2, h - h / 2, h, h));
                    p.drawLine(m.x(), 0, m.x(), h - h / 2);
                    p.drawLine(m.x(), h + h / 2, m.x(), n - 1);
                    p.drawLine(0, m.y(), h - h / 2, m.y());
                    p.drawLine(h + h / 2, m.y(), n - 1, m.y());
                    break;
                case 15: case 27: // cluster with nebula: dotted circle in a square
                    p.drawRect(QRect(0, 0, n - 1, n - 1));
                    p.setPen(QPen(c, 1, Qt::DotLine));
                    p.drawEllipse(QRect(2, 2, n - 5, n - 5));
                    break;
                case 17: // supernova: an asterisk
                    p.drawLine(m.x(), 0, m.x(), n - 1);
                    p.drawLine(0, m.y(), n - 1, m.y());
                    p.drawLine(2, 2, n - 3, n - 3);
                    p.drawLine(2, n - 3, n - 3, 2);
                    break;
                case 18: case 19: // pulsar, quasar: a diamond
                    p.drawPolygon(QPolygon({QPoint(m.x(), 0), QPoint(n - 1, m.y()), QPoint(m.x(), n - 1), QPoint(0, m.y())}));
                    break;
                case 20: // user object: a cross in a circle
                    p.drawEllipse(full);
                    p.drawLine(2, 2, n - 3, n - 3);
                    p.drawLine(2, n - 3, n - 3, 2);
                    break;
                default: // stars, solar-system and unknown objects: a small circle with a dot
                    p.drawEllipse(QRect(h - 3, h - 3, 6, 6));
                    p.drawPoint(m);
                    break;
                }
                p.end();
                m_icons[std::size_t(lv)][std::size_t(k)] = img;
            }
        }
    }
    const int lv = std::clamp(level, 0, 2), k = std::clamp(kind, 0, KindCount - 1);
    return m_icons[std::size_t(lv)][std::size_t(k)];
}

} // namespace qor::chart
