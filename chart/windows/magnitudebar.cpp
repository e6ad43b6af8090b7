#include "chart/windows/magnitudebar.h"
#include "core/unwired.h"

#include "chart/interaction/keycodes.h"
#include "chart/view/legendlayout.h"
#include "chart/windows/mainchartsurface.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {

// The 13 x 13-pixel LED pictures: 1 green, 2 red, 3 yellow, 4 light grey, 5 dark red.
QPixmap ledPicture(chart::Led led)
{
    static const QColor colours[] = {QColor(0, 220, 0), QColor(255, 0, 0), QColor(255, 230, 0),
                                     QColor(200, 200, 200), QColor(128, 0, 0)};
    QPixmap pm(13, 13);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(colours[int(led) - 1]);
    p.drawEllipse(QRectF(1, 1, 11, 11));
    return pm;
}

int buttonNumber(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

} // namespace

MagnitudeBar::MagnitudeBar(const core::ServiceContext &context, ChartEngine &engine, MainChartSurface &surface,
                           Links links)
    : m_ctx(context), m_engine(engine), m_surface(surface), m_links(std::move(links)),
      m_controls(context.params, engine)
{
    MagnitudeControlHooks &h = m_controls.hooks;
    const core::ServiceContext &ctx = m_ctx;
    h.text = [&ctx](int n) { return ctx.texts.text(n); };
    h.askText = [this](const QString &prompt, const QString &title) {
        return QInputDialog::getText(m_surface.surfaceWindow(), title, prompt);
    };
    h.message = [&ctx](int n) { ctx.messages.MsgRes(n, 0); };
    h.showTip = [this](const QString &text, int index) {
        if (m_links.showTip)
            m_links.showTip(text, m_buttons[index]);
    };
    h.userCatalogueDisplayed = [this] { return m_links.userCataloguesShown && m_links.userCataloguesShown(); };
    h.dynamicCatalogueDisplayed = [&ctx, &engine] {
        const DynamicCatalogueFlags &d = engine.dynamicCatalogues();
        return ctx.params.get(core::IntKey::Display_dynamic_catalogues) != 0 &&
               (d.beStars.displayed == -1 || d.exoplanetTransits.displayed == -1 || d.meteorShowers.displayed == -1);
    };
    h.deepSkyFilterActive = [this] { return m_links.deepSkyFilterActive && m_links.deepSkyFilterActive(); };
    h.readNumber = [](const QString &t, double &v) {
        bool ok = false;
        v = QLocale().toDouble(t.trimmed(), &ok);
        return ok;
    };

    QWidget *w = m_surface.surfaceWindow();
    auto *row = w ? w->findChild<QWidget *>(QStringLiteral("legendRow")) : nullptr;
    auto *layout = row ? qobject_cast<QHBoxLayout *>(row->layout()) : nullptr;
    if (!layout)
        return;
    auto indicator = [&](const char *name) {
        auto *l = new QLabel(row);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedSize(13, 20);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        return l;
    };
    m_star = indicator("picStarMagFilter");
    m_deepSky = indicator("picDeepSkyMagFilter");
    // The row's layout holds the view labels and the centre and field boxes. What stands
    // right of them (the indicators, the date labels, the Moon-phase picture, the sliders,
    // the magnitude buttons, the clock labels and the cursor read-out) is placed by
    // arrangeLegends at the strip's own offsets.
    for (const char *block : {"dateBlock", "clockBlock"}) {
        auto *b = row->findChild<QLayout *>(QString::fromLatin1(block));
        if (!b)
            continue;
        layout->removeItem(b);
        while (QLayoutItem *item = b->takeAt(0))
            delete item;
        delete b;
    }
    for (const char *name : {"picMoonPhase", "txtLgdPos"})
        if (QWidget *x = row->findChild<QWidget *>(QString::fromLatin1(name)))
            layout->removeWidget(x);
    auto slider = [&](const char *name, int low, int high) {
        auto *s = new QSlider(Qt::Horizontal, row);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        s->setPageStep(1);
        s->setFixedWidth(70);
        // The sliders never keep the keyboard.
        s->setFocusPolicy(Qt::NoFocus);
        s->installEventFilter(this);
        return s;
    };
    m_sizeShift = slider("sldSizeShift", -5, 5);
    m_lut = slider("sldLUT", 0, 5);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), row);
        b->setObjectName(QStringLiteral("cmdMagAdjust(%1)").arg(i));
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoFillBackground(true);
        b->installEventFilter(this);
        m_buttons[i] = b;
    }
    m_row = row;
    // A label whose text grows asks the row for a new layout: its place and width follow.
    row->installEventFilter(this);
    // The row's height is known before the window first shows, so the first chart is
    // computed at its final size.
    arrange(false);
    showSettings();
    refreshIndicators();
    // Each chart drawing refreshes the indicators; each resize arranges the row.
    m_surface.chartPicture()->installEventFilter(this);
    w->installEventFilter(this);
}

void MagnitudeBar::arrangeLegends()
{
    arrange(true);
}

void MagnitudeBar::arrange(bool mayShow)
{
    QWidget *w = m_surface.surfaceWindow();
    if (!w || !m_row)
        return;
    if (QLayout *layout = m_row->layout())
        layout->activate();
    const float tx = m_ctx.windows.twipsPerPixelX();
    const float ty = m_ctx.windows.twipsPerPixelY();
    // A control's own size: its fixed size, else what its text asks.
    auto size = [](const QWidget *x) {
        const QSize hint = x->sizeHint().expandedTo(x->minimumSize());
        return QSize(x->minimumWidth() == x->maximumWidth() ? x->minimumWidth() : hint.width(),
                     x->minimumHeight() == x->maximumHeight() ? x->minimumHeight() : hint.height());
    };
    // Places in twips from the window's top left corner; the boxes and indicators the row's
    // layout holds at their present size, the placed controls at their own.
    auto rect = [&](const QWidget *x, bool laidOut = false) {
        chart::LegendRect r;
        if (!x)
            return r;
        const QPoint at = x->mapTo(w, QPoint());
        const QSize s = laidOut ? x->size() : size(x);
        r.left = float(at.x()) * tx;
        r.top = float(at.y()) * ty;
        r.width = float(s.width()) * tx;
        r.height = float(s.height()) * ty;
        return r;
    };
    auto label = [this](const char *name) -> QWidget * { return m_surface.label(QString::fromLatin1(name)); };
    QWidget *date = label("lblDate"), *place = label("lblLoc"), *moon = label("picMoonPhase");
    QWidget *jd = label("lblJD"), *st = label("lblST");
    QWidget *cursor = m_surface.legendBox(QStringLiteral("txtLgdPos"));
    QWidget *firstBox = m_surface.legendBox(QStringLiteral("txtLgdEquaPos(0)"));
    LegendControls l;
    l.fieldBox8 = rect(m_surface.legendBox(QStringLiteral("txtLgdEquaPos(8)")), true);
    l.fieldText = rect(m_surface.legendBox(QStringLiteral("txtLgdField")), true);
    l.starPicture = rect(m_star);
    l.deepSkyPicture = rect(m_deepSky);
    l.cursorBox = rect(cursor);
    l.date = rect(date);
    l.place = rect(place);
    l.moon = rect(moon);
    l.sizeShift = rect(m_sizeShift);
    l.lut = rect(m_lut);
    l.magButton0 = rect(m_buttons[0]);
    l.magButton1 = rect(m_buttons[1]);
    l.julianDay = rect(jd);
    l.siderealTime = rect(st);
    const bool square = m_ctx.params.get(core::IntKey::Field_square) != 0;
    QWidget *picture = m_surface.chartPicture();
    const float chartBottom = float(picture->mapTo(w, QPoint(0, picture->height())).y()) * ty;
    // The thick window frames of the present desktops.
    const float margin = 20;
    ArrangeLegends(l, chartBottom, float(w->width()) * tx, square, tx, margin);

    // From window twips to the row's pixels. The controls keep their offsets from one
    // another; the highest of them (the upper slider, a little above the chart's bottom)
    // starts at the row's top.
    auto px = [](float twips, float perPixel) { return int(std::lround(twips / perPixel)); };
    const QPoint row = m_row->mapTo(w, QPoint());
    const int top =
        px(std::min({l.sizeShift.top, l.date.top, l.moon.top, l.magButton0.top, l.julianDay.top}), ty);
    int bottom = 0;
    auto put = [&](QWidget *x, const LegendRect &r, int lowest = 0) {
        if (!x)
            return 0;
        const QSize s = size(x);
        const QRect g(px(r.left, tx) - row.x(), std::max(lowest, px(r.top, ty) - top), s.width(), s.height());
        if (x->geometry() != g)
            x->setGeometry(g);
        bottom = std::max(bottom, g.bottom() + 1);
        return g.bottom() + 1;
    };
    put(date, l.date);
    put(place, l.place);
    put(moon, l.moon);
    // The lower slider never covers the upper one, whatever the style's slider height.
    put(m_lut, l.lut, put(m_sizeShift, l.sizeShift));
    put(m_buttons[0], l.magButton0);
    put(m_buttons[1], l.magButton1);
    put(jd, l.julianDay);
    put(st, l.siderealTime);
    // The indicators and the cursor read-out on the line of the centre and field boxes.
    if (firstBox)
        for (QWidget *x : {static_cast<QWidget *>(m_star), static_cast<QWidget *>(m_deepSky)}) {
            const QRect g(px(x == m_star ? l.starPicture.left : l.deepSkyPicture.left, tx) - row.x(),
                          firstBox->y() + (firstBox->height() - x->height()) / 2, x->width(), x->height());
            if (x->geometry() != g)
                x->setGeometry(g);
        }
    if (cursor && firstBox) {
        const QRect g(px(l.cursorBox.left, tx) - row.x(), firstBox->y(), cursor->width(), firstBox->height());
        if (cursor->geometry() != g)
            cursor->setGeometry(g);
    }

    auto apply = [mayShow](QWidget *x, bool visible) {
        if (x && x->isVisibleTo(x->parentWidget()) != visible && (mayShow || !visible))
            x->setVisible(visible);
    };
    apply(date, l.date.visible);
    apply(place, l.place.visible);
    apply(moon, l.moon.visible);
    apply(m_sizeShift, l.sizeShift.visible);
    apply(m_lut, l.lut.visible);
    if (mayShow && l.sizeShift.visible)
        showSettings();
    apply(m_buttons[0], l.magButton0.visible);
    apply(m_buttons[1], l.magButton1.visible);
    apply(jd, l.julianDay.visible);
    apply(st, l.siderealTime.visible);

    // The row never holds the window wider than its boxes and the indicators at their least
    // width with the read-out following them; it is as high as the placed controls.
    QLayout *layout = m_row->layout();
    const LegendRect &anchor = square ? l.fieldBox8 : l.fieldText;
    const int width = (layout ? layout->minimumSize().width() : 0) +
                      px(l.deepSkyPicture.right() - anchor.right() + 50 + 100 + margin, tx) +
                      (cursor ? cursor->width() : 0);
    const int height = std::max(layout ? layout->minimumSize().height() : 0, bottom);
    if (m_row->minimumSize() != QSize(width, height))
        m_row->setMinimumSize(width, height);
}

void MagnitudeBar::showSettings()
{
    if (m_sizeShift)
        m_sizeShift->setValue(m_ctx.params.get(core::IntKey::SizeShift));
    if (m_lut)
        m_lut->setValue(m_ctx.params.get(core::IntKey::StarLut));
}

void MagnitudeBar::setLed(QLabel *box, int &shown, Led led)
{
    if (!box || shown == int(led))
        return;
    shown = int(led);
    box->setPixmap(ledPicture(led));
}

void MagnitudeBar::refreshIndicators()
{
    const MagnitudeIndicatorInputs in = m_controls.indicatorInputs();
    setLed(m_deepSky, m_deepSkyLed, DeepSkyIndicatorLed(in));
    const StarIndicator star = StarIndicatorLed(in);
    setLed(m_star, m_starLed, star.led);
    for (QPushButton *b : m_buttons) {
        if (!b)
            continue;
        b->setEnabled(star.buttonsEnabled);
        QPalette pal = b->palette();
        const QColor colour = star.buttonColour == kButtonFace
                                  ? QApplication::palette().color(QPalette::Button)
                                  : QColor(int(star.buttonColour & 0xFF), int((star.buttonColour >> 8) & 0xFF),
                                           int((star.buttonColour >> 16) & 0xFF));
        if (pal.color(QPalette::Button) != colour) {
            pal.setColor(QPalette::Button, colour);
            b->setPalette(pal);
        }
    }
}

void MagnitudeBar::chartFocus()
{
    if (QWidget *picture = m_surface.chartPicture())
        picture->setFocus();
}

bool MagnitudeBar::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *w = m_surface.surfaceWindow();
    if (w && watched == w && event->type() == QEvent::Resize) {
        arrangeLegends();
        return false;
    }
    if (watched == m_row && event->type() == QEvent::Resize) {
        // The row has its new width only after the window's: the boxes' places are final now.
        arrangeLegends();
        return false;
    }
    if (watched == m_row && event->type() == QEvent::LayoutRequest) {
        // A text changed: places and widths follow; what no longer fits is hidden.
        arrange(false);
        return false;
    }
    if (watched == m_surface.chartPicture()) {
        if (event->type() == QEvent::Paint)
            refreshIndicators();
        return false;
    }
    if ((watched == m_star || watched == m_deepSky) && event->type() == QEvent::MouseButtonRelease) {
        const int tab = watched == m_star ? 0 : 1;
        if (openOptions)
            openOptions(tab);
        else
            // The program's wiring connects it: unconnected is a fault of the program.
            core::MsgUnwired(m_ctx.messages, core::PlainCaption(m_ctx.texts.text(tab == 0 ? 1417 : 1418)));
        return true;
    }
    for (int i = 0; i < 2; ++i)
        if (watched == m_buttons[i] && event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            m_controls.MagAdjust(i, buttonNumber(m->button()), ShiftBits(m->modifiers()));
            chartFocus();
            return false;
        }
    if ((watched == m_lut || watched == m_sizeShift) && event->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(event);
        auto *s = static_cast<QSlider *>(watched);
        const int button = buttonNumber(m->button());
        const int value = watched == m_lut ? m_controls.LutReleased(button, s->value())
                                           : m_controls.SizeShiftReleased(button, s->value());
        s->setValue(value);
        chartFocus();
        return false;
    }
    return false;
}

} // namespace qor::chart
