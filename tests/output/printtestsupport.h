/*
 * Records what the chart printer draws and asks for, so that tests can compare it with numbers
 * worked out by hand. A FakeTarget notes the printer settings requested of it and hands out its
 * PaperRecorder member when the document begins. From then on beginLayer sets the current layer,
 * and each drawing call becomes an Op stamped with that layer and the colours, styles and font in
 * force. Tests read the ops back by layer, kind or text. The failure switches are plain public
 * members and have to be set before printing starts.
 */
#pragma once
// What the printed chart's tests share: a page that records every drawing call with the
// drawing state it was made in, a printer that can be told to fail at any stage, and a chart
// of a known view (the painter tests' TestChart) ready to print.
#include "chart/painter_testchart.h"
#include "chart/painter/chartsurface.h"
#include "output/chartprint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <vector>

namespace qor::output::test {

using chart::DrawStyle;
using chart::FillStyle;

// One recorded call. The kind decides which geometry fields mean something, and the others keep
// their defaults: a Sector uses r, aspect, start and end, a Text only its start point and its
// string. A layer of -1 marks a call made before the first beginLayer.
struct Op {
    enum Kind { Line, Polyline, Box, FilledBox, FilledPolygon, FillPath, Circle, Ellipse, Sector, Pset, Text };
    Kind kind = Line;
    int layer = -1;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line ends, box corners, centre (x1, y1)
    float r = 0, aspect = 1;
    double start = 0, end = 0;
    QRgb colour = 0;
    FillStyle fill = FillStyle::Transparent;
    QRgb fillColour = 0;
    DrawStyle draw = DrawStyle::Solid;
    int width = 1;
    QString text;
    QFont font;
    QRgb fore = 0;
    // A filled polygon stores its bounding rectangle here as well; the single points of either
    // shape are not kept.
    QRectF bounds; // of a filled path
};

// Fills in kind and coordinates only. Layer, colour and drawing state are stamped later by add, so
// an Op made here is incomplete until it has gone through there.
inline Op makeOp(Op::Kind kind, float x1 = 0, float y1 = 0, float x2 = 0, float y2 = 0)
{
    Op o;
    o.kind = kind;
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    return o;
}

// A page of W x H twips that records its drawing. Text measures: 100 twips per character
// and 200 twips a line, so that placements can be checked by hand.
class PaperRecorder : public chart::ChartSurface {
public:
    PaperRecorder(float w, float h, float tx = 15.0f, float ty = 15.0f) : ChartSurface(tx, ty), m_w(w), m_h(h)
    {
        // The background is a member of the base class, which is why it is set in the body and not
        // in the initialiser list.
        m_backColour = qRgb(255, 255, 255);
    }
    float width() const override { return m_w; }
    float height() const override { return m_h; }
    // The fraction is cut off: at 15 twips a pixel, 12000 by 16000 twips give 800 by 1066 pixels.
    int pixelWidth() const override { return int(m_w / m_tx); }
    int pixelHeight() const override { return int(m_h / m_ty); }
    void setFont(const QString &name, float size, bool bold, bool italic) override
    {
        QFont f(name);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        m_font = f;
    }
    // Clearing leaves no Op and removes none, so whatever was recorded before it stays.
    void cls() override {}
    void line(float x1, float y1, float x2, float y2, QRgb c) override { add(makeOp(Op::Line, x1, y1, x2, y2), c); }
    void polyline(const QPointF *p, int n, QRgb c) override
    {
        // A run of n points becomes n - 1 separate ops, one a segment, and 0 or 1 points record
        // nothing. A test that counts Polyline ops is therefore counting segments, not calls.
        for (int i = 1; i < n; ++i)
            add(makeOp(Op::Polyline, float(p[i - 1].x()), float(p[i - 1].y()), float(p[i].x()), float(p[i].y())), c);
    }
    void box(float x1, float y1, float x2, float y2, QRgb c) override { add(makeOp(Op::Box, x1, y1, x2, y2), c); }
    void filledBox(float x1, float y1, float x2, float y2, QRgb c) override
    {
        add(makeOp(Op::FilledBox, x1, y1, x2, y2), c);
    }
    void filledPolygon(const QPolygonF &p, QRgb c) override
    {
        Op o = makeOp(Op::FilledPolygon);
        o.bounds = p.boundingRect();
        add(o, c);
    }
    void fillPath(const QPainterPath &path) override
    {
        Op o = makeOp(Op::FillPath);
        o.bounds = path.boundingRect();
        // A path is filled with the fill style and carries no pen colour. The 0 passed here ends
        // up as opaque black in colour, so look at fillColour for these ops.
        add(o, 0);
    }
    void circle(float x, float y, float r, QRgb c) override
    {
        Op o = makeOp(Op::Circle, x, y);
        o.r = r;
        add(o, c);
    }
    void ellipse(float x, float y, float r, QRgb c, float aspect) override
    {
        Op o = makeOp(Op::Ellipse, x, y);
        o.r = r;
        o.aspect = aspect;
        add(o, c);
    }
    void sector(float x, float y, float r, QRgb c, float aspect, double start, double end) override
    {
        Op o = makeOp(Op::Sector, x, y);
        o.r = r;
        o.aspect = aspect;
        o.start = start;
        o.end = end;
        add(o, c);
    }
    // Besides recording the point, this moves the text position: a print that follows starts at x,
    // y.
    void pset(float x, float y, QRgb c) override
    {
        add(makeOp(Op::Pset, x, y), c);
        m_curX = x;
        m_curY = y;
    }
    // Writes at the current position, then goes to the start of the next line. After pset(500,
    // 1000), two prints land at (500, 1000) and (0, 1200). The position moves on even when a
    // failed page records nothing.
    void print(const QString &text) override
    {
        Op o = makeOp(Op::Text, m_curX, m_curY);
        o.text = text;
        add(o, m_foreColour);
        m_curX = 0;
        m_curY += textHeight();
    }
    void printStatic(const QStaticText &t) override { print(t.text()); }
    float textWidth(const QString &text) override { return 100.0f * float(text.size()); }
    float textHeight() override { return 200.0f; }
    void beginLayer(int layer) override
    {
        m_layer = layer;
        // The layer is noted before the failure is decided. With failAtLayer at 5 the list still
        // shows 5, but no op of that layer is kept. The comparison is >=, so a printer that skips
        // the number fails at the next higher one, and the failure is not taken back.
        layers.push_back(layer);
        if (failAtLayer >= 0 && layer >= failAtLayer)
            m_failed = true;
    }
    bool failed() const override { return m_failed; }
    void setTransparentText(bool t) override { transparentText = t; }

    // Calls of a layer (all layers with -2), of a kind (any with -1 cast).
    std::vector<Op> of(int layer, int kind = -1) const
    {
        std::vector<Op> r;
        for (const Op &o : ops)
            if ((layer == -2 || o.layer == layer) && (kind < 0 || o.kind == kind))
                r.push_back(o);
        return r;
    }
    std::vector<Op> texts(int layer = -2) const { return of(layer, Op::Text); }
    // Finds the first op with exactly this string, or null. The pointer leads into ops and is good
    // until the next drawing call, which may move the vector.
    const Op *text(const QString &t) const
    {
        for (const Op &o : ops)
            if (o.kind == Op::Text && o.text == t)
                return &o;
        return nullptr;
    }

    std::vector<Op> ops;
    std::vector<int> layers;
    int failAtLayer = -1;
    bool transparentText = true;

private:
    void add(Op o, QRgb colour)
    {
        // A failed page stays silent, so ops ends with the last call before the failure.
        if (m_failed)
            return;
        o.layer = m_layer;
        // The alpha byte is forced to opaque, so callers that pass a bare RGB value and callers
        // that use qRgb compare equal.
        o.colour = colour | 0xFF000000u;
        o.fill = m_fillStyle;
        o.fillColour = m_fillColour;
        o.draw = m_drawStyle;
        o.width = m_drawWidth;
        o.font = m_font;
        o.fore = m_foreColour;
        ops.push_back(o);
    }
    float m_w, m_h;
    int m_layer = -1;
    bool m_failed = false;
};

// A printer that fails where it is told to, and says what was asked of it.
class FakeTarget : public PrintTarget {
public:
    FakeTarget(float w = 12000, float h = 16000) : page(w, h) {}
    bool setColourMode(bool c) override
    {
        // The request is noted before the answer is given, here and in the other calls that can
        // refuse. A test can thus see what was asked for even when the answer was no.
        colour = c;
        return !failColour;
    }
    bool setPaperSize(std::int16_t code) override
    {
        paper = code;
        return !refusePaper;
    }
    bool setOrientation(bool p) override
    {
        portrait = p;
        return true;
    }
    int printQuality() const override { return quality; }
    bool setHighQuality() override
    {
        highQualitySet = true;
        return true;
    }
    QSizeF pageTwips() const override { return {page.width(), page.height()}; }
    // The page belongs to this target, and the caller must not delete it. A refusal returns null
    // but still sets begun, so begun means asked, not opened.
    chart::ChartSurface *beginDocument() override
    {
        begun = true;
        return refuseBegin ? nullptr : &page;
    }
    bool endDocument() override
    {
        ended = true;
        return !failEnd;
    }
    void abortDocument() override { aborted = true; }

    PaperRecorder page;
    bool failColour = false, refusePaper = false, refuseBegin = false, failEnd = false;
    // What printQuality reports. Asking for high quality sets its own flag and leaves this number
    // alone.
    int quality = 600;
    bool colour = false, portrait = false, highQualitySet = false, begun = false, ended = false, aborted = false;
    int paper = 0;
};

} // namespace qor::output::test
