/*
 * Shows nine Sun times of one date under a drawn picture of the Sun's positions, with buttons to
 * change the date. The settings hold the date, and the window keeps no copy: each date button ends
 * in setShownDate(), which stores day, month and year and calls RefreshSunTimes(), and this reads
 * them back, has the times computed by a hook and fills the labels. Index 0 to 8 means the same
 * event in the picture, the label texts, the times and the labels, so these orders must stay in
 * step.
 */
#include "planning/visibility/windows/sunrisesetwindow.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "planning/visibility/visibilitytext.h"
#include "planning/visibility/windows/windowplace.h"
#include "vur/vur.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace qor::planning {

using core::IntKey;
using core::SngKey;

namespace {

// The width also sets the spacing of the discs and the width of the time labels, which keeps both
// in nine equal columns.
constexpr int kPictureWidth = 700, kPictureHeight = 250;

// Disc i (0 morning astronomical twilight .. 8 evening one): its centre and its depth below
// the horizon in degrees (the transit high above it).
QPointF discCentre(int i)
{
    // Each disc stands in the middle of its ninth of the width: disc 4 is at 4.5 x 700 / 9 = 350.
    const double x = (i + 0.5) * kPictureWidth / 9.0;
    // Must equal the 110 used for sky, ground and horizon line in NineSunsPicture().
    const double horizon = 110.0;
    static const double depth[9] = {18, 12, 6, 0, -18, 0, 6, 12, 18};
    // Four pixels per degree, with y growing downward: depth 18 gives 182, depth 0 lies on the
    // line at 110, and the transit's -18 gives 38.
    return {x, horizon + depth[i] * 4.0};
}

} // namespace

QImage NineSunsPicture(const core::UiTexts &texts)
{
    // A new QImage has undefined pixels. The sky and ground rectangles together cover the whole
    // area, so nothing of that remains.
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 110);
    sky.setColorAt(0, QColor(20, 40, 120));
    sky.setColorAt(1, QColor(110, 150, 220));
    p.fillRect(0, 0, kPictureWidth, 110, sky);
    p.fillRect(0, 110, kPictureWidth, kPictureHeight - 110, QColor(96, 96, 96));
    p.setPen(QPen(QColor(220, 220, 220), 1));
    p.drawLine(0, 110, kPictureWidth, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 0));
    for (int i = 0; i < 9; ++i)
        p.drawEllipse(discCentre(i), 9, 9);
    // Labels: the twilight depths under their discs, rise, transit and set above theirs.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::white);
    // The three twilight texts are used twice, mirrored around the transit; rise, transit and set
    // have their own.
    const int labelText[9] = {9701, 9702, 9703, 9704, 9705, 9706, 9703, 9702, 9701};
    for (int i = 0; i < 9; ++i) {
        const QPointF c = discCentre(i);
        // The boxes are 76 wide, just under the 77.8 of a column, so neighbouring labels cannot
        // run into each other. Only discs 3 and 5 have the text above, from 110 - 30 = 80. The
        // others start 12 below the centre, so the transit's starts at 50 and the lowest ones end
        // at 182 + 12 + 48 = 242, inside the 250.
        const QRectF box(c.x() - 38, i == 3 || i == 5 ? c.y() - 30 : c.y() + 12, 76, 48);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, texts(labelText[i]));
    }
    return image;
}

SunRiseSetWindow::SunRiseSetWindow(core::ParamStore &params, const core::UiTexts &texts, SunRiseSetHooks hooks,
                                   QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_texts(texts), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmSunRiseSet"));
    setWindowTitle(texts(7924));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSunRiseSetFR"));
    picture->setPixmap(QPixmap::fromImage(NineSunsPicture(texts)));
    picture->setFixedSize(kPictureWidth, kPictureHeight);

    auto *times = new QGridLayout;
    // With no gaps and labels of 700 / 9 = 77 pixels, each time stands about under its disc.
    times->setHorizontalSpacing(0);
    for (int i = 0; i < 9; ++i) {
        m_times[i] = new QLabel(this);
        m_times[i]->setObjectName(QStringLiteral("lblSunRiseSet(%1)").arg(i));
        m_times[i]->setAlignment(Qt::AlignCenter);
        m_times[i]->setFixedWidth(kPictureWidth / 9);
        QFont bold = m_times[i]->font();
        bold.setBold(true);
        m_times[i]->setFont(bold);
        times->addWidget(m_times[i], 0, i);
    }

    // A width of 0 leaves the button at its natural size, as for the close button with its longer
    // caption.
    auto button = [this](const QString &name, const QString &caption, int width = 0) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (width > 0)
            b->setFixedWidth(width);
        return b;
    };
    QPushButton *previous = button(QStringLiteral("cmdIncrDecr(0)"), QStringLiteral("<"), 32);
    QPushButton *next = button(QStringLiteral("cmdIncrDecr(1)"), QStringLiteral(">"), 32);
    m_mapDate = button(QStringLiteral("cmdSunRiseSetMapDate"), texts(7925), 32);
    m_now = button(QStringLiteral("cmdSunRiseSetNow"), QStringLiteral("!"), 32);
    m_calendar = button(QStringLiteral("imgSunRiseSetDate"), QString(), 32);
    m_calendar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_close = button(QStringLiteral("cmdSunRiseSetClose"), texts(8052));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("lblSunRiseSetCurrentDate"));
    m_date->setAlignment(Qt::AlignCenter);
    // The minimum width keeps the arrow buttons from moving as the date text changes length, so
    // they can be clicked repeatedly.
    m_date->setMinimumWidth(150);
    QFont big = m_date->font();
    big.setBold(true);
    m_date->setFont(big);
    m_localTime = new QCheckBox(texts(7927), this);
    m_localTime->setObjectName(QStringLiteral("chkSunRiseSetLocalTime"));
    auto *caution = new QLabel(texts(8616), this);
    caution->setObjectName(QStringLiteral("lblCaution"));
    caution->setWordWrap(true);

    connect(previous, &QPushButton::clicked, this, [this] { cmdIncrDecr_Click(0); });
    connect(next, &QPushButton::clicked, this, [this] { cmdIncrDecr_Click(1); });
    connect(m_mapDate, &QPushButton::clicked, this, &SunRiseSetWindow::cmdSunRiseSetMapDate_Click);
    connect(m_now, &QPushButton::clicked, this, &SunRiseSetWindow::cmdSunRiseSetNow_Click);
    connect(m_calendar, &QPushButton::clicked, this, &SunRiseSetWindow::imgSunRiseSetDate_Click);
    connect(m_close, &QPushButton::clicked, this, &SunRiseSetWindow::cmdSunRiseSetClose_Click);
    // Ticks set by activate() are ignored here. For a click by the user the setting is stored
    // first, because RefreshSunTimes() reads it and not the box.
    connect(m_localTime, &QCheckBox::toggled, this, [this](bool on) {
        if (m_activating)
            return;
        m_params.set(IntKey::Sunriseset_localtime, on ? 1 : 0);
        RefreshSunTimes();
    });

    auto *row = new QHBoxLayout;
    row->addWidget(previous);
    row->addWidget(m_date);
    row->addWidget(next);
    row->addSpacing(12);
    row->addWidget(m_mapDate);
    row->addWidget(m_now);
    row->addWidget(m_calendar);
    row->addSpacing(12);
    row->addWidget(m_localTime);
    row->addStretch();
    row->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(times);
    layout->addLayout(row);
    layout->addWidget(caution);
    // The window takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    core::RestoreWindowPlace(*this, params, SngKey::Sunriseset_left, SngKey::Sunriseset_top, kTwipsPerPixel);
}

vur::DateRecord SunRiseSetWindow::shownDate() const
{
    vur::DateRecord d;
    d.Day = m_params.get(IntKey::Sunriseset_day);
    d.Month = m_params.get(IntKey::Sunriseset_month);
    d.Year = m_params.get(IntKey::Sunriseset_year);
    return d;
}

// Stores the three parts before refreshing, as the refresh reads them from the settings. The
// values are not checked here, only narrowed to 16 bits.
void SunRiseSetWindow::setShownDate(int day, int month, int year)
{
    m_params.set(IntKey::Sunriseset_day, std::int16_t(day));
    m_params.set(IntKey::Sunriseset_month, std::int16_t(month));
    m_params.set(IntKey::Sunriseset_year, std::int16_t(year));
    RefreshSunTimes();
}

void SunRiseSetWindow::RefreshSunTimes()
{
    const vur::DateRecord d = shownDate();
    // A month outside 1 to 12 is replaced by 1 for the label only, so that the text number stays
    // within 5083 to 5094. The computation still gets the stored date as it is.
    const int month = d.Month >= 1 && d.Month <= 12 ? d.Month : 1;
    m_date->setText(QStringLiteral("%1 %2 %3").arg(d.Day).arg(m_texts(5082 + month)).arg(d.Year));
    // The hook takes its flag as -1 or 0, while the setting uses 1 for local time.
    const std::int16_t local = m_params.get(IntKey::Sunriseset_localtime) == 1 ? -1 : 0;
    SunTimes t;
    if (m_hooks.computeSunTimes)
        t = m_hooks.computeSunTimes(d, local);
    // Put in the order of the labels, so that i = 3 is the rise and i = 5 the set in the test
    // below.
    const double times[9] = {t.astronomicalMorningStart, t.nauticalMorningStart, t.civilMorningStart,
                             t.rise, t.transit, t.set, t.civilEveningEnd, t.nauticalEveningEnd,
                             t.astronomicalEveningEnd};
    for (int i = 0; i < 9; ++i) {
        // Rise and set need the status 0; each twilight shows whenever the Sun crosses its
        // depth that day (polar night keeps its civil and nautical twilights).
        const bool missing = times[i] < 0 || ((i == 3 || i == 5) && t.status != 0);
        m_times[i]->setText(missing ? QStringLiteral("------") : SunTimeText(times[i]));
    }
}

// i is not checked and must lie between 0 and 8.
QString SunRiseSetWindow::timeText(int i) const { return m_times[i]->text(); }
QString SunRiseSetWindow::dateText() const { return m_date->text(); }

void SunRiseSetWindow::cmdIncrDecr_Click(int index)
{
    vur::DateRecord d = shownDate();
    // Going through the Julian day lets the conversion back carry over months and years: one day
    // after 31 December comes 1 January of the next year. Index 0 goes back, any other index
    // forward.
    const double jd = vur::Date2JulianDay(d) + (index == 0 ? -1.0 : 1.0);
    vur::JulianDay2Date(jd, 0, d);
    setShownDate(d.Day, d.Month, d.Year);
}

void SunRiseSetWindow::cmdSunRiseSetMapDate_Click()
{
    if (!m_hooks.chartDate)
        return;
    // The chart's date is copied once, at the click. Its time of day is not used.
    const vur::DateRecord d = m_hooks.chartDate();
    setShownDate(d.Day, d.Month, d.Year);
}

void SunRiseSetWindow::cmdSunRiseSetNow_Click()
{
    // The hook can supply another "today"; without it the system clock's date is taken.
    const QDate today = m_hooks.today ? m_hooks.today() : QDate::currentDate();
    setShownDate(today.day(), today.month(), today.year());
}

void SunRiseSetWindow::imgSunRiseSetDate_Click()
{
    vur::DateRecord d = shownDate();
    // The dialog changes d in place, and the settings are touched only when it returns true. After
    // a cancel, the shown date and times stay as they are.
    if (m_hooks.chooseDate && m_hooks.chooseDate(d))
        setShownDate(d.Day, d.Month, d.Year);
}

void SunRiseSetWindow::cmdSunRiseSetClose_Click()
{
    // hide() sends no close event, so the position must be stored here too.
    core::StoreWindowPlace(*this, m_params, SngKey::Sunriseset_left, SngKey::Sunriseset_top, kTwipsPerPixel);
    m_params.set(IntKey::Sunriseset_localtime, m_localTime->isChecked() ? 1 : 0);
    hide();
}

// Runs on each showing and each time the window becomes active, so changes made to the settings
// elsewhere appear without a click.
void SunRiseSetWindow::activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    m_close->setToolTip(tips ? m_texts(2307) : QString());
    m_now->setToolTip(tips ? m_texts(2308) : QString());
    m_mapDate->setToolTip(tips ? m_texts(2309) : QString());
    m_calendar->setToolTip(tips ? m_texts(2310) : QString());
    m_localTime->setToolTip(tips ? m_texts(2311) : QString());
    // setChecked() emits toggled when the state changes. The flag keeps that handler from storing
    // the value again and computing the times an extra time before the refresh below.
    m_activating = true;
    m_localTime->setChecked(m_params.get(IntKey::Sunriseset_localtime) == 1);
    m_activating = false;
    RefreshSunTimes();
}

void SunRiseSetWindow::showEvent(QShowEvent *event)
{
    // Filling the labels first means that the window does not appear with empty or old times.
    activate();
    QWidget::showEvent(event);
}

void SunRiseSetWindow::changeEvent(QEvent *event)
{
    // Losing the focus raises the same event, but needs no new computation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
    QWidget::changeEvent(event);
}

void SunRiseSetWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape does the same as the close button, so the position is stored.
        cmdSunRiseSetClose_Click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SunRiseSetWindow::closeEvent(QCloseEvent *event)
{
    // Covers closing from the title bar. The local time setting needs no storing here, as each
    // click on its box has already saved it.
    core::StoreWindowPlace(*this, m_params, SngKey::Sunriseset_left, SngKey::Sunriseset_top, kTwipsPerPixel);
    QWidget::closeEvent(event);
}

} // namespace qor::planning
