#include "chart/windows/magnitudebar.h"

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
#include <vector>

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
    h.userCatalogueDisplayed = [&ctx] { return ctx.params.get(core::IntKey::Display_user_catalogues) != 0; };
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
    // The indicators follow the field boxes; the sliders and the two buttons stand between
    // the Moon-phase picture and the Julian-day and sidereal-time labels.
    auto indexOf = [layout, row](const char *block) {
        auto *b = row->findChild<QLayout *>(QString::fromLatin1(block));
        const int i = b ? layout->indexOf(b) : -1;
        return i < 0 ? layout->count() : i;
    };
    int at = indexOf("dateBlock");
    layout->insertWidget(at, m_star);
    layout->insertWidget(at + 1, m_deepSky);

    auto *sliders = new QWidget(row);
    sliders->setObjectName(QStringLiteral("magnitudeSliders"));
    auto *v = new QVBoxLayout(sliders);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto slider = [&](const char *name, int low, int high) {
        auto *s = new QSlider(Qt::Horizontal, sliders);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        s->setPageStep(1);
        s->setFixedWidth(70);
        // The sliders never keep the keyboard.
        s->setFocusPolicy(Qt::NoFocus);
        s->installEventFilter(this);
        v->addWidget(s);
        return s;
    };
    m_sizeShift = slider("sldSizeShift", -5, 5);
    m_lut = slider("sldLUT", 0, 5);
    at = indexOf("clockBlock");
    layout->insertWidget(at++, sliders);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), row);
        b->setObjectName(QStringLiteral("cmdMagAdjust(%1)").arg(i));
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoFillBackground(true);
        b->installEventFilter(this);
        layout->insertWidget(at++, b);
        m_buttons[i] = b;
    }
    showSettings();
    refreshIndicators();
    // Each chart drawing refreshes the indicators; each resize arranges the row.
    m_surface.chartPicture()->installEventFilter(this);
    w->installEventFilter(this);
}

void MagnitudeBar::arrangeLegends()
{
    QWidget *w = m_surface.surfaceWindow();
    if (!w || !m_lut)
        return;
    const float tpp = m_ctx.windows.twipsPerPixelX();
    auto rect = [tpp](const QWidget *widget) {
        chart::LegendRect r;
        if (!widget)
            return r;
        const int width = std::max(widget->minimumWidth(), widget->sizeHint().width());
        r.left = float(widget->x()) * tpp;
        r.width = float(width) * tpp;
        r.height = float(std::max(widget->minimumHeight(), widget->sizeHint().height())) * tpp;
        return r;
    };
    auto label = [this](const char *name) -> QWidget * { return m_surface.label(QString::fromLatin1(name)); };
    QWidget *sliders = m_lut->parentWidget();
    LegendControls l;
    l.fieldBox8 = rect(m_surface.legendBox(QStringLiteral("txtLgdEquaPos(8)")));
    l.fieldText = rect(m_surface.legendBox(QStringLiteral("txtLgdField")));
    l.starPicture = rect(m_star);
    l.deepSkyPicture = rect(m_deepSky);
    l.cursorBox = rect(m_surface.legendBox(QStringLiteral("txtLgdPos")));
    l.date = rect(label("lblDate"));
    l.place = rect(label("lblLoc"));
    l.sizeShift = l.lut = rect(sliders);
    l.magButton0 = rect(m_buttons[0]);
    l.magButton1 = rect(m_buttons[1]);
    l.julianDay = rect(label("lblJD"));
    l.siderealTime = rect(label("lblST"));
    const bool square = m_ctx.params.get(core::IntKey::Field_square) != 0;
    const QRect picture = m_surface.chartPicture()->geometry();
    ArrangeLegends(l, float(picture.bottom() + 1) * m_ctx.windows.twipsPerPixelY(), float(w->width()) * tpp, square, tpp,
                   20);
    auto apply = [](QWidget *widget, bool visible) {
        if (widget && widget->isVisibleTo(widget->parentWidget()) != visible)
            widget->setVisible(visible);
    };
    apply(label("lblDate"), l.date.visible);
    apply(label("lblLoc"), l.place.visible);
    apply(label("picMoonPhase"), l.moon.visible);
    if (l.sizeShift.visible && !sliders->isVisibleTo(sliders->parentWidget()))
        showSettings();
    apply(sliders, l.sizeShift.visible);
    apply(m_buttons[0], l.magButton0.visible);
    apply(m_buttons[1], l.magButton1.visible);
    apply(label("lblJD"), l.julianDay.visible);
    apply(label("lblST"), l.siderealTime.visible);
    keepLegendWithinWindow();
}

void MagnitudeBar::keepLegendWithinWindow()
{
    QWidget *w = m_surface.surfaceWindow();
    QWidget *row = m_lut ? m_lut->parentWidget()->parentWidget() : nullptr;
    auto *layout = row ? qobject_cast<QBoxLayout *>(row->layout()) : nullptr;
    if (!w || !layout)
        return;
    auto label = [this](const char *name) -> QWidget * { return m_surface.label(QString::fromLatin1(name)); };
    // The controls that give way, from the right end of the strip; the boxes, the
    // indicators and the cursor read-out always stay.
    const std::vector<QWidget *> givesWay = {label("lblST"), label("lblJD"),  m_buttons[1],       m_buttons[0],
                                             m_lut->parentWidget(), label("picMoonPhase"), label("lblLoc"),
                                             label("lblDate")};
    // The strip holds the window no wider than what always stays: the window can shrink
    // until the rule above hides the rest.
    const QMargins margins = layout->contentsMargins();
    int always = margins.left() + margins.right();
    int items = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QWidget *widget = item->widget();
        if (item->layout() || item->spacerItem() || !widget || widget->isHidden() ||
            std::find(givesWay.begin(), givesWay.end(), widget) != givesWay.end())
            continue;
        always += item->minimumSize().width();
        ++items;
    }
    always += std::max(0, items - 1) * layout->spacing();
    if (row->minimumWidth() != always)
        row->setMinimumWidth(always);
    // Beyond the rule's own measure, nothing of the strip is ever squeezed: what does not
    // fit in the window's width is hidden, from the right end.
    for (QWidget *widget : givesWay) {
        layout->invalidate();
        if (layout->minimumSize().width() <= w->width())
            break;
        if (widget && !widget->isHidden())
            widget->hide();
    }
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
            m_ctx.messages.MsgInfoText(m_ctx.texts.text(tab == 0 ? 1417 : 1418) +
                                       QStringLiteral(" : pas encore disponible"));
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
