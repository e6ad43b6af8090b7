#include "planner/windows/plannerwindow.h"

#include "core/numbertext.h"
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "planner/plannerfiles.h"
#include "planner/plannersettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace qor::planner {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr int Twips = 15;
QRect tw(int l, int t, int w, int h) { return QRect(l / Twips, t / Twips, w / Twips, h / Twips); }

void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor backgroundOf(Background b)
{
    return b == Background::Window ? QApplication::palette().color(QPalette::Base)
                                   : QApplication::palette().color(QPalette::Button);
}

} // namespace

// ---- the grid model --------------------------------------------------------------------

int PlannerGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(int(m_list.count), 19);
}

int PlannerGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 7; }

QVariant PlannerGridModel::data(const QModelIndex &index, int role) const
{
    const auto &cols = PlannerColumns(display.source);
    if (!index.isValid() || index.row() >= m_list.count || index.column() >= int(cols.size()))
        return {};
    const PlannerCell cell = PlannerCellOf(m_list.at(index.row()), cols[std::size_t(index.column())].content, display);
    if (role == Qt::DisplayRole)
        return cell.text;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (cell.align == CellAlign::Left    ? Qt::AlignLeft
                                       : cell.align == CellAlign::Right ? Qt::AlignRight
                                                                        : Qt::AlignHCenter));
    return {};
}

QVariant PlannerGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const auto &cols = PlannerColumns(display.source);
    if (section >= int(cols.size()))
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const PlannerColumn &c = cols[std::size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return m_texts.text(c.header);
    case Qt::ForegroundRole: return c.sortKey == sortKey ? QColor(192, 0, 0) : QColor(Qt::black);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    default: return {};
    }
}

// ---- the window ------------------------------------------------------------------------

int ButtonCaptionWidth(const QAbstractButton *b)
{
    const bool radio = qobject_cast<const QRadioButton *>(b) != nullptr;
    const QStyle *st = b->style();
    const int indicator = st->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b);
    const int spacing = st->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                        nullptr, b);
    int text = 0;
    for (const QString &line : b->text().split(QLatin1Char('\n')))
        text = std::max(text, b->fontMetrics().horizontalAdvance(line));
    return indicator + spacing + text;
}

void FitButtonCaption(QAbstractButton *b)
{
    const QString caption = b->text();
    if (caption.isEmpty() || ButtonCaptionWidth(b) <= b->width())
        return;
    const int lineHeight = b->fontMetrics().height();
    if (b->height() >= 2 * lineHeight) {
        // Break at the blank nearest to the middle.
        int best = -1;
        for (int i = 0; i < caption.size(); ++i)
            if (caption.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
                best = i;
        if (best > 0) {
            b->setText(caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1));
            if (ButtonCaptionWidth(b) <= b->width())
                return;
            b->setText(caption);
        }
    }
    QFont f = b->font();
    while (ButtonCaptionWidth(b) > b->width() && f.pointSizeF() > 6.0) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        b->setFont(f);
    }
}

PlannerWindow::PlannerWindow(PlannerList &list, core::ParamStore &params, const core::UiTexts &texts,
                             core::Messages &messages, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_list(list), m_params(params), m_texts(texts),
      m_messages(messages)
{
    setObjectName(QStringLiteral("fmPlanner"));
    build();
    loaded = -1;
    LoadPlannerParameters();
    placeFromSettings();
    resetGrid();
}

QString PlannerWindow::text(int n) const { return m_texts.text(n); }

QString PlannerWindow::message() const { return m_message->text(); }

void PlannerWindow::build()
{
    setWindowTitle(text(5480));
    // The layout is in twips for an 8-point interface font.
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);
    int height = 9705;
    int gridHeight = 3375, messageTop = 9420;
    if (QScreen *s = screen(); s && s->geometry().height() < 675) {
        height -= 1200;
        gridHeight -= 1200;
        messageTop -= 1200;
    }
    setFixedSize(8430 / Twips, height / Twips);
    const auto reg = [this](QWidget *x, const QString &name, int tip = 0) {
        x->setObjectName(name);
        m_w[name] = x;
        if (tip)
            m_tips[x] = tip;
        return x;
    };
    const auto frame = [&](QWidget *parent, const QString &name, int caption, QRect r) {
        auto *g = new QGroupBox(caption ? text(caption) : QString(), parent);
        reg(g, name);
        g->setGeometry(r);
        return g;
    };
    const auto radio = [&](QWidget *parent, QButtonGroup *g, int id, const QString &name, const QString &caption,
                           QRect r, int tip) {
        auto *b = new QRadioButton(caption, parent);
        reg(b, name, tip);
        b->setGeometry(r);
        g->addButton(b, id);
        return b;
    };
    const auto check = [&](QWidget *parent, const QString &name, const QString &caption, QRect r, int tip) {
        auto *b = new QCheckBox(caption, parent);
        reg(b, name, tip);
        b->setGeometry(r);
        return b;
    };
    const auto box = [&](QWidget *parent, const QString &name, QRect r, int tip) {
        auto *e = new QLineEdit(parent);
        reg(e, name, tip);
        e->setGeometry(r);
        e->installEventFilter(this);
        return e;
    };
    const auto label = [&](QWidget *parent, const QString &name, const QString &caption, QRect r) {
        auto *l = new QLabel(caption, parent);
        reg(l, name);
        l->setGeometry(r);
        return l;
    };
    const auto button = [&](QWidget *parent, const QString &name, const QString &caption, QRect r, int tip) {
        auto *b = new QPushButton(caption, parent);
        reg(b, name, tip);
        b->setGeometry(r);
        b->setAutoDefault(false);
        return b;
    };

    // Objects.
    QGroupBox *objects = frame(this, QStringLiteral("fraPlnrObjects"), 5566, tw(0, 0, 4635, 3195));
    m_source = new QButtonGroup(this);
    radio(objects, m_source, 0, QStringLiteral("optPlnrObjectType(0)"), text(5567), tw(120, 240, 2100, 255), 1683);
    const int solsysTexts[] = {5569, 5570, 5571}, solsysTips[] = {1685, 1686, 1687};
    for (int i = 0; i < 3; ++i)
        check(objects, QStringLiteral("chkPlnrSolsys(%1)").arg(i), text(solsysTexts[i]),
              tw(300, 480 + 270 * i, 1970, 255), solsysTips[i]);
    const int srcTexts[] = {6915, 6916, 6917, 7185}, srcTips[] = {2074, 2075, 2076, 2172};
    const int srcTops[] = {1320, 1575, 1845, 2100};
    for (int i = 0; i < 4; ++i)
        radio(objects, m_source, i + 2, QStringLiteral("optPlnrObjectType(%1)").arg(i + 2), text(srcTexts[i]),
              tw(120, srcTops[i], 2100, 255), srcTips[i]);
    button(objects, QStringLiteral("cmdPlnrObjectAll"), text(5578), tw(120, 2460, 900, 315), 1694);
    button(objects, QStringLiteral("cmdPlnrObjectNone"), text(5579), tw(1080, 2460, 900, 315), 1695);
    radio(objects, m_source, 1, QStringLiteral("optPlnrObjectType(1)"), text(5568), tw(2280, 240, 2250, 255), 1684);
    const int dsTexts[] = {5572, 5573, 5574, 5575, 5576, 5577}, dsTips[] = {1688, 1689, 1690, 1691, 1692, 1693};
    check(objects, QStringLiteral("chkPlnrDeepsky(0)"), text(dsTexts[0]), tw(2400, 480, 1400, 255), dsTips[0]);
    button(objects, QStringLiteral("cmdGalaxyClass(0)"), QStringLiteral("+"), tw(3900, 480, 255, 255), 0);
    button(objects, QStringLiteral("cmdGalaxyClass(1)"), QStringLiteral("-"), tw(4200, 480, 255, 255), 0);
    const int gcTexts[] = {8383, 8384, 8385, 8386, 8387, 8388, 8389, 8390};
    for (int i = 0; i < 8; ++i)
        check(objects, QStringLiteral("chkGalaxyClass(%1)").arg(i), text(gcTexts[i]),
              tw(i % 2 ? 3555 : 2640, 780 + 210 * (i / 2), i % 2 ? 885 : 915, 225), 2353 + i);
    for (int i = 1; i < 6; ++i)
        check(objects, QStringLiteral("chkPlnrDeepsky(%1)").arg(i), text(dsTexts[i]),
              tw(2400, 1620 + 240 * (i - 1), 2200, 255), dsTips[i]);
    check(objects, QStringLiteral("chkPlnrIgnoreLogbookObjects"), text(8438), tw(120, 2880, 4395, 255), 2365);

    // Search zone.
    QGroupBox *zone = frame(this, QStringLiteral("fraPlnrSearchZone"), 5584, tw(4680, 0, 3735, 3195));
    check(zone, QStringLiteral("chkPlnrSearchEverywhere"), text(5585), tw(120, 240, 3500, 255), 1706);
    QGroupBox *centre = frame(zone, QStringLiteral("fraPlnrSearchZoneCenter"), 5586, tw(60, 480, 3615, 1575));
    m_centre = new QButtonGroup(this);
    const int cTexts[] = {5587, 5588, 7218}, cTips[] = {1707, 1708, 1709};
    for (int i = 0; i < 3; ++i)
        radio(centre, m_centre, i, QStringLiteral("optPlnrSearchZoneCenter(%1)").arg(i), text(cTexts[i]),
              tw(120, 240 + 240 * i, i == 0 ? 3400 : 1950, 240), cTips[i]); // the first one runs above fraRaHa
    QGroupBox *raHa = frame(centre, QStringLiteral("fraRaHa"), 0, tw(2100, 600, 1455, 435));
    m_raHa = new QButtonGroup(this);
    radio(raHa, m_raHa, 0, QStringLiteral("optRaHa(0)"), QStringLiteral("RA"), tw(90, 150, 600, 240), 2188);
    radio(raHa, m_raHa, 1, QStringLiteral("optRaHa(1)"), QStringLiteral("HA"), tw(750, 150, 600, 240), 2189);
    label(centre, QStringLiteral("lblPlnrRA"), text(5590), tw(60, 1230, 330, 255));
    const char *units[] = {"h", "m", "s", "°", "'", "\""};
    const char *centreBoxes[] = {"txtPlnrRAh", "txtPlnrRAm", "txtPlnrRAs", "txtPlnrDEd", "txtPlnrDEm", "txtPlnrDEs"};
    const int centreTips[] = {1710, 1711, 1712, 0, 0, 0};
    label(centre, QStringLiteral("lblPlnrDE"), QStringLiteral("DE"), tw(1800, 1230, 300, 255));
    for (int i = 0; i < 6; ++i) {
        const int left = (i < 3 ? 390 : 2100) + 480 * (i % 3);
        box(centre, QString::fromLatin1(centreBoxes[i]), tw(left, 1230, 420, 285), centreTips[i]);
        label(centre, QStringLiteral("lbl") + QString::fromLatin1(centreBoxes[i]).mid(3), QString::fromUtf8(units[i]),
              tw(left + 120, 990, 240, 240));
    }
    QGroupBox *diam = frame(zone, QStringLiteral("fraPlnrSearchZoneDiam"), 5591, tw(60, 2100, 3615, 1035));
    m_diam = new QButtonGroup(this);
    const int dTexts[] = {5592, 5593, 5589, 7215}, dTips[] = {1713, 1714, 1715, 2184};
    const QRect dRects[] = {tw(120, 240, 1500, 240), tw(120, 480, 1500, 240), tw(120, 720, 800, 240),
                            tw(900, 720, 900, 240)};
    for (int i = 0; i < 4; ++i)
        radio(diam, m_diam, i, QStringLiteral("optPlnrSearchZoneDiam(%1)").arg(i), text(dTexts[i]), dRects[i], dTips[i]);
    label(diam, QStringLiteral("lblPlnrValRa"), text(5590), tw(1800, 300, 330, 255));
    label(diam, QStringLiteral("lblPlnrValDe"), QStringLiteral("DE"), tw(1800, 690, 330, 255));
    const char *diamBoxes[] = {"txtPlnrValRaH", "txtPlnrValRaM", "txtPlnrValRaS",
                               "txtPlnrValDeD", "txtPlnrValDeM", "txtPlnrValDeS"};
    const int diamTips[] = {2185, 2186, 2187, 1716, 1717, 1718};
    for (int i = 0; i < 6; ++i)
        box(diam, QString::fromLatin1(diamBoxes[i]), tw(2160 + 480 * (i % 3), i < 3 ? 270 : 660, 420, 285),
            diamTips[i]);

    // Position.
    QGroupBox *pos = frame(this, QStringLiteral("fraPlnrPosCriteria"), 5580, tw(0, 3240, 2055, 2355));
    const struct {
        const char *frame, *key, *hp;
        int caption, tipMin, tipMax, clearMin, clearMax, tipHp, top;
    } axes[] = {{"fraPlnrPosAz", "Az", "chkAzHighPrecision", 5582, 1696, 1697, 1698, 1699, 1700, 300},
                {"fraPlnrPosAlt", "Alt", "chkAltHighPrecision", 5583, 1701, 1702, 1703, 1704, 1705, 1320}};
    for (const auto &a : axes) {
        QGroupBox *f = frame(pos, QString::fromLatin1(a.frame), a.caption, tw(60, a.top, 1935, 975));
        const QString k = QString::fromLatin1(a.key);
        label(f, QStringLiteral("lblPlnrPos%1Min").arg(k), QStringLiteral("Min :"), tw(60, 270, 480, 255));
        label(f, QStringLiteral("lblPlnrPos%1Max").arg(k), QStringLiteral("Max :"), tw(60, 570, 480, 255));
        box(f, QStringLiteral("txtPlnrPos%1Min").arg(k), tw(540, 240, 615, 285), a.tipMin);
        box(f, QStringLiteral("txtPlnrPos%1Max").arg(k), tw(540, 540, 615, 285), a.tipMax);
        button(f, QStringLiteral("cmdPlnrPos%1MinClear").arg(k), QStringLiteral("x"), tw(1170, 240, 255, 285), a.clearMin);
        button(f, QStringLiteral("cmdPlnrPos%1MaxClear").arg(k), QStringLiteral("x"), tw(1170, 540, 255, 285), a.clearMax);
        label(f, QStringLiteral("lblHp%1").arg(k), text(5581), tw(1500, 240, 300, 255));
        check(f, QString::fromLatin1(a.hp), QString(), tw(1530, 540, 300, 255), a.tipHp);
    }

    // Magnitudes.
    QGroupBox *mag = frame(this, QStringLiteral("fraPlnrMagnitude"), 5482, tw(2100, 3240, 4095, 1335));
    label(mag, QStringLiteral("lblMagPrim"), QStringLiteral("prim"), tw(600, 180, 615, 240));
    label(mag, QStringLiteral("lblMagSec"), QStringLiteral("sec"), tw(1260, 180, 615, 240));
    label(mag, QStringLiteral("lblPlnrMagMin"), QStringLiteral("Min :"), tw(60, 450, 540, 255));
    label(mag, QStringLiteral("lblPlnrMagMax"), QStringLiteral("Max :"), tw(60, 750, 540, 255));
    box(mag, QStringLiteral("txtPlnrMagPrimMin"), tw(600, 420, 615, 285), 1719);
    box(mag, QStringLiteral("txtPlnrMagPrimMax"), tw(600, 720, 615, 285), 1720);
    box(mag, QStringLiteral("txtPlnrMagSecMin"), tw(1260, 420, 615, 285), 2138);
    box(mag, QStringLiteral("txtPlnrMagSecMax"), tw(1260, 720, 615, 285), 2139);
    button(mag, QStringLiteral("cmdPlnrMagMinClear"), QStringLiteral("x"), tw(1890, 420, 255, 285), 1721);
    button(mag, QStringLiteral("cmdPlnrMagMaxClear"), QStringLiteral("x"), tw(1890, 720, 255, 285), 1722);
    QGroupBox *noMag = frame(mag, QStringLiteral("fraPlnrNoMag"), 5594, tw(2100, 180, 1935, 795));
    m_woMag = new QButtonGroup(this);
    radio(noMag, m_woMag, 0, QStringLiteral("optPlnrWoMag(0)"), text(5595), tw(120, 240, 1700, 240), 1723);
    radio(noMag, m_woMag, 1, QStringLiteral("optPlnrWoMag(1)"), text(5596), tw(120, 480, 1700, 240), 1724);
    m_magType = new QButtonGroup(this);
    radio(mag, m_magType, 0, QStringLiteral("optPlnrMagType(0)"), text(5597), tw(120, 1050, 1900, 240), 1725);
    radio(mag, m_magType, 1, QStringLiteral("optPlnrMagType(1)"), text(5598), tw(2100, 1050, 1900, 240), 1726);

    // Size.
    QGroupBox *size = frame(this, QStringLiteral("fraPlnrSize"), 5599, tw(2100, 4620, 4095, 975));
    label(size, QStringLiteral("lblPlnrSizeMin"), QStringLiteral("Min :"), tw(60, 330, 540, 255));
    label(size, QStringLiteral("lblPlnrSizeMax"), QStringLiteral("Max :"), tw(60, 630, 540, 255));
    box(size, QStringLiteral("txtPlnrSizeMin"), tw(600, 300, 615, 285), 1727);
    box(size, QStringLiteral("txtPlnrSizeMax"), tw(600, 600, 615, 285), 1728);
    button(size, QStringLiteral("cmdPlnrSizeMinClear"), QStringLiteral("x"), tw(1230, 300, 255, 285), 1729);
    button(size, QStringLiteral("cmdPlnrSizeMaxClear"), QStringLiteral("x"), tw(1230, 600, 255, 285), 1730);
    QGroupBox *noSize = frame(size, QStringLiteral("fraPlnrNoSize"), 5600, tw(1800, 120, 2235, 795));
    m_woSize = new QButtonGroup(this);
    radio(noSize, m_woSize, 0, QStringLiteral("optPlnrWoSize(0)"), text(5595), tw(120, 240, 2000, 240), 1731);
    radio(noSize, m_woSize, 1, QStringLiteral("optPlnrWoSize(1)"), text(5596), tw(120, 480, 2000, 240), 1732);

    // Stars.
    QGroupBox *stars = frame(this, QStringLiteral("fraPlnrStars"), 6911, tw(6240, 3240, 2175, 2355));
    label(stars, QStringLiteral("lblPlnrStarSpecType"), text(6912), tw(60, 330, 1000, 255));
    auto *spec = new QComboBox(stars);
    reg(spec, QStringLiteral("cmbPlnrStarSpecType"), 2077);
    spec->setGeometry(tw(1080, 300, 1020, 315));
    spec->addItem(text(6918));
    for (const char *t : {"O/W", "B", "A", "F", "G/+", "K", "M", "C/R", "N"})
        spec->addItem(QString::fromLatin1(t));
    QGroupBox *noType = frame(stars, QStringLiteral("fraPlnrStarNoType"), 6913, tw(60, 720, 2055, 795));
    m_noType = new QButtonGroup(this);
    radio(noType, m_noType, 0, QStringLiteral("optPlnrStarNoType(0)"), text(5595), tw(120, 240, 1850, 240), 2079);
    radio(noType, m_noType, 1, QStringLiteral("optPlnrStarNoType(1)"), text(5596), tw(120, 480, 1850, 240), 2078);
    QGroupBox *sep = frame(stars, QStringLiteral("fraPlnrStarSeparation"), 6914, tw(60, 1560, 2055, 735));
    auto *cmp = new QComboBox(sep);
    reg(cmp, QStringLiteral("cmbPlnrStarSeparation"), 2080);
    cmp->setGeometry(tw(60, 300, 720, 315));
    for (const char *t : {"<", "<=", "=", ">=", ">", "inter."})
        cmp->addItem(QString::fromLatin1(t));
    auto *s1 = box(sep, QStringLiteral("txtPlnrStarSeparation1"), tw(800, 300, 480, 285), 2081);
    auto *s2 = box(sep, QStringLiteral("txtPlnrStarSeparation2"), tw(1290, 300, 480, 285), 2140);
    s1->removeEventFilter(this);
    s2->removeEventFilter(this);
    s1->installEventFilter(this); // Escape only: these two keep their selection on focus
    s2->installEventFilter(this);
    button(sep, QStringLiteral("cmdPlnrStarSeparationClear"), QStringLiteral("x"), tw(1780, 300, 255, 285), 2082);

    // Command row.
    const struct {
        const char *name;
        QStyle::StandardPixmap icon;
        const char *caption;
        int left, width, tip;
    } row[] = {{"cmdPlnrLoad", QStyle::SP_DialogOpenButton, "", 60, 315, 1756},
               {"cmdPlnrSave", QStyle::SP_DialogSaveButton, "", 390, 315, 1733},
               {"cmdPlnrPrint", QStyle::SP_FileDialogDetailedView, "", 720, 315, 1734},
               {"cmdPlnrSaveText", QStyle::SP_FileIcon, "", 1050, 315, 1757},
               {"cmdPlnrVisibility", QStyle::SP_TitleBarShadeButton, "", 1500, 315, 2237},
               {"cmdPlnrCenter", QStyle::SP_DialogYesButton, "", 1830, 315, 1735},
               {"cmdPlnrTelescope", QStyle::SP_ArrowUp, "", 2160, 315, 1736},
               {"cmdPlnrDelete", QStyle::SP_TrashIcon, "", 2490, 315, 1758},
               {"cmdPlnrAddToScheduler", QStyle::SP_FileDialogNewFolder, "", 2820, 315, 2099},
               {"cmdPlnrCreateLogbookEntry", QStyle::SP_FileDialogContentsView, "", 3150, 315, 2273},
               {"cmdPlnrRefresh", QStyle::SP_BrowserReload, "", 5700, 675, 1759},
               {"cmdPlnrClear", QStyle::SP_DialogResetButton, "", 6420, 315, 1737},
               {"cmdPlnrApply", QStyle::SP_DialogApplyButton, "", 6780, 555, 1738}};
    for (const auto &b : row) {
        QPushButton *p = button(this, QString::fromLatin1(b.name), QString(), tw(b.left, 5670, b.width, 315), b.tip);
        p->setIcon(style()->standardIcon(b.icon));
    }
    button(this, QStringLiteral("cmdPlnrClose"), text(5601), tw(7380, 5670, 1035, 315), 1739);
    check(this, QStringLiteral("chkPlnrDisplay"), text(5602), tw(3540, 5640, 2130, 375), 1740);
    auto *hidden = button(this, QStringLiteral("cmdHiddenRefresh"), QString(), tw(7620, 6180, 615, 375), 0);
    hidden->hide();

    // Captions longer than their place in the fixed layout: on two lines where the height
    // allows, else in a slightly smaller font.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            FitButtonCaption(b);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("fgPlanner"));
    m_model = new PlannerGridModel(m_list, m_texts, this);
    m_grid->setModel(m_model);
    m_grid->setGeometry(tw(0, 6060, 8400, gridHeight));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_message = new QLineEdit(this);
    m_message->setObjectName(QStringLiteral("txtMessage"));
    m_message->setReadOnly(true);
    m_message->setGeometry(tw(0, messageTop, 8415, 285));
    setBackground(m_message, QApplication::palette().color(QPalette::Button));

    // Reactions of the criteria controls: every state follows from the choices.
    const auto states = [this] { applyStates(); };
    for (QButtonGroup *g : {m_source, m_centre, m_diam})
        connect(g, &QButtonGroup::idClicked, this, states);
    for (QButtonGroup *g : {m_woMag, m_woSize, m_noType})
        connect(g, &QButtonGroup::idToggled, this, [this, g] { colourPair(g); });
    connect(m_raHa, &QButtonGroup::idToggled, this, [this] {
        const QString caption = text(m_raHa->checkedId() == 1 ? 7219 : 5590);
        w<QLabel>(QStringLiteral("lblPlnrRA"))->setText(caption);
        w<QLabel>(QStringLiteral("lblPlnrValRa"))->setText(caption);
    });
    connect(w<QCheckBox>(QStringLiteral("chkPlnrDeepsky(0)")), &QCheckBox::toggled, this, states);
    connect(w<QCheckBox>(QStringLiteral("chkPlnrSearchEverywhere")), &QCheckBox::toggled, this, states);
    connect(cmp, &QComboBox::currentIndexChanged, this, states);
    connect(w<QCheckBox>(QStringLiteral("chkPlnrIgnoreLogbookObjects")), &QCheckBox::toggled, this,
            [this](bool on) { setBackground(m_w.at(QStringLiteral("chkPlnrIgnoreLogbookObjects")), on ? LightRed() : LightGreen()); });
    connect(w<QCheckBox>(QStringLiteral("chkPlnrDisplay")), &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_params.set(IntKey::Plnr_display, on ? 1 : 0);
        if (m_list.count > 0 && hooks.requestChartRedraw)
            hooks.requestChartRedraw();
    });
    const auto tickAll = [this](bool on) {
        const bool solsys = m_source->checkedId() == 0;
        for (int i = 0; i < (solsys ? 3 : 6); ++i)
            w<QCheckBox>(QString::fromLatin1(solsys ? "chkPlnrSolsys(%1)" : "chkPlnrDeepsky(%1)").arg(i))->setChecked(on);
    };
    connect(w<QPushButton>(QStringLiteral("cmdPlnrObjectAll")), &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(w<QPushButton>(QStringLiteral("cmdPlnrObjectNone")), &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    for (int k = 0; k < 2; ++k)
        connect(w<QPushButton>(QStringLiteral("cmdGalaxyClass(%1)").arg(k)), &QPushButton::clicked, this, [this, k] {
            for (int i = 0; i < 8; ++i)
                w<QCheckBox>(QStringLiteral("chkGalaxyClass(%1)").arg(i))->setChecked(k == 0);
        });
    const auto clear = [this](const QString &button, std::function<void()> action) {
        connect(w<QPushButton>(button), &QPushButton::clicked, this, std::move(action));
    };
    const auto empty = [this](const char *name) { w<QLineEdit>(QString::fromLatin1(name))->clear(); };
    clear(QStringLiteral("cmdPlnrMagMinClear"), [this, empty] {
        empty("txtPlnrMagPrimMin");
        if (m_source->checkedId() == 4)
            empty("txtPlnrMagSecMin");
    });
    clear(QStringLiteral("cmdPlnrMagMaxClear"), [this, empty] {
        empty("txtPlnrMagPrimMax");
        if (m_source->checkedId() == 4)
            empty("txtPlnrMagSecMax");
    });
    for (const char *n : {"SizeMin", "SizeMax", "PosAltMin", "PosAltMax", "PosAzMin", "PosAzMax"})
        clear(QStringLiteral("cmdPlnr%1Clear").arg(QLatin1String(n)),
              [this, n] { w<QLineEdit>(QStringLiteral("txtPlnr%1").arg(QLatin1String(n)))->clear(); });
    clear(QStringLiteral("cmdPlnrStarSeparationClear"), [this, empty, cmp] {
        empty("txtPlnrStarSeparation1");
        if (cmp->currentIndex() == 5)
            empty("txtPlnrStarSeparation2");
    });

    const std::pair<const char *, void (PlannerWindow::*)()> commands[] = {
        {"cmdPlnrApply", &PlannerWindow::cmdPlnrApply_Click},
        {"cmdPlnrRefresh", &PlannerWindow::cmdPlnrRefresh_Click},
        {"cmdPlnrClear", &PlannerWindow::cmdPlnrClear_Click},
        {"cmdPlnrDelete", &PlannerWindow::cmdPlnrDelete_Click},
        {"cmdPlnrClose", &PlannerWindow::cmdPlnrClose_Click},
        {"cmdPlnrCenter", &PlannerWindow::cmdPlnrCenter_Click},
        {"cmdPlnrTelescope", &PlannerWindow::cmdPlnrTelescope_Click},
        {"cmdPlnrVisibility", &PlannerWindow::cmdPlnrVisibility_Click},
        {"cmdPlnrAddToScheduler", &PlannerWindow::cmdPlnrAddToScheduler_Click},
        {"cmdPlnrCreateLogbookEntry", &PlannerWindow::cmdPlnrCreateLogbookEntry_Click},
        {"cmdHiddenRefresh", &PlannerWindow::cmdHiddenRefresh_Click},
        {"cmdPlnrSave", &PlannerWindow::cmdPlnrSave_Click},
        {"cmdPlnrLoad", &PlannerWindow::cmdPlnrLoad_Click},
        {"cmdPlnrSaveText", &PlannerWindow::cmdPlnrSaveText_Click},
        {"cmdPlnrPrint", &PlannerWindow::cmdPlnrPrint_Click},
    };
    for (const auto &[name, slot] : commands)
        connect(w<QPushButton>(QString::fromLatin1(name)), &QPushButton::clicked, this, slot);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &PlannerWindow::headerClicked);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &) { cmdPlnrCenter_Click(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (hooks.visibilityVisible && hooks.visibilityVisible())
            cmdPlnrVisibility_Click();
    });
}

void PlannerWindow::colourPair(QButtonGroup *g)
{
    const int chosen = g->checkedId();
    setBackground(g->button(0), chosen == 0 ? LightGreen() : QApplication::palette().color(QPalette::Button));
    setBackground(g->button(1), chosen == 1 ? LightRed() : QApplication::palette().color(QPalette::Button));
}

void PlannerWindow::applyStates()
{
    CriteriaChoice c;
    c.source = m_source->checkedId();
    c.galaxies = w<QCheckBox>(QStringLiteral("chkPlnrDeepsky(0)"))->isChecked();
    c.separationCompare = w<QComboBox>(QStringLiteral("cmbPlnrStarSeparation"))->currentIndex();
    c.everywhere = w<QCheckBox>(QStringLiteral("chkPlnrSearchEverywhere"))->isChecked();
    c.centre = m_centre->checkedId();
    c.diameter = m_diam->checkedId();
    const CriteriaStates s = ComputeCriteriaStates(c);
    const auto on = [this](const QString &name, bool enabled) { m_w.at(name)->setEnabled(enabled); };
    for (int i = 0; i < 3; ++i)
        on(QStringLiteral("chkPlnrSolsys(%1)").arg(i), s.solarSystem);
    for (int i = 0; i < 6; ++i)
        on(QStringLiteral("chkPlnrDeepsky(%1)").arg(i), s.deepSky);
    for (int i = 0; i < 8; ++i)
        on(QStringLiteral("chkGalaxyClass(%1)").arg(i), s.galaxyClasses);
    on(QStringLiteral("cmdGalaxyClass(0)"), s.galaxyClasses);
    on(QStringLiteral("cmdGalaxyClass(1)"), s.galaxyClasses);
    for (int i = 0; i < 2; ++i)
        m_magType->button(i)->setEnabled(s.magType);
    for (const char *n : {"fraPlnrSize", "cmdPlnrSizeMinClear", "cmdPlnrSizeMaxClear", "fraPlnrNoSize",
                          "lblPlnrSizeMin", "lblPlnrSizeMax", "txtPlnrSizeMin", "txtPlnrSizeMax"})
        on(QString::fromLatin1(n), s.size);
    for (const char *n : {"txtPlnrSizeMin", "txtPlnrSizeMax"})
        setBackground(m_w.at(QString::fromLatin1(n)), backgroundOf(s.sizeBoxes));
    on(QStringLiteral("cmdPlnrSave"), s.planFiles);
    on(QStringLiteral("cmdPlnrLoad"), s.planFiles);
    on(QStringLiteral("cmbPlnrStarSpecType"), s.spectral);
    on(QStringLiteral("fraPlnrStarNoType"), s.spectral);
    setBackground(m_w.at(QStringLiteral("cmbPlnrStarSpecType")), backgroundOf(s.spectralBox));
    for (const char *n : {"fraPlnrStarSeparation", "cmbPlnrStarSeparation", "txtPlnrStarSeparation1"})
        on(QString::fromLatin1(n), s.separation);
    setBackground(m_w.at(QStringLiteral("txtPlnrStarSeparation1")), backgroundOf(s.separationBoxes));
    on(QStringLiteral("txtPlnrStarSeparation2"), s.separation2);
    setBackground(m_w.at(QStringLiteral("txtPlnrStarSeparation2")), backgroundOf(s.separation2Box));
    for (const char *n : {"txtPlnrMagSecMin", "txtPlnrMagSecMax", "lblMagSec"})
        on(QString::fromLatin1(n), s.secondaryMagnitudes);
    for (const char *n : {"txtPlnrMagSecMin", "txtPlnrMagSecMax"})
        setBackground(m_w.at(QString::fromLatin1(n)), backgroundOf(s.secondaryBoxes));
    on(QStringLiteral("cmdPlnrObjectAll"), s.allNone);
    on(QStringLiteral("cmdPlnrObjectNone"), s.allNone);
    on(QStringLiteral("fraPlnrSearchZoneCenter"), true);
    on(QStringLiteral("fraPlnrSearchZoneDiam"), true);
    for (int i = 0; i < 3; ++i)
        m_centre->button(i)->setEnabled(s.zoneFrames);
    for (int i = 0; i < 4; ++i)
        m_diam->button(i)->setEnabled(s.zoneFrames);
    for (const char *n : {"txtPlnrRAh", "txtPlnrRAm", "txtPlnrRAs", "txtPlnrDEd", "txtPlnrDEm", "txtPlnrDEs"}) {
        on(QString::fromLatin1(n), s.centreValues);
        setBackground(m_w.at(QString::fromLatin1(n)), backgroundOf(s.centreBoxes));
    }
    for (const char *n : {"fraRaHa", "optRaHa(0)", "optRaHa(1)", "lblPlnrRA", "lblPlnrDE"})
        on(QString::fromLatin1(n), s.centreValues);
    for (const char *n : {"txtPlnrValDeD", "txtPlnrValDeM", "txtPlnrValDeS"}) {
        on(QString::fromLatin1(n), s.diameterValues);
        setBackground(m_w.at(QString::fromLatin1(n)), backgroundOf(s.diameterBoxes));
    }
    for (const char *n : {"txtPlnrValRaH", "txtPlnrValRaM", "txtPlnrValRaS", "lblPlnrValRa", "lblPlnrValDe"})
        m_w.at(QString::fromLatin1(n))->setVisible(s.extentVisible);
}

void PlannerWindow::applyToolTips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (const auto &[widget, number] : m_tips)
        widget->setToolTip(on ? text(number) : QString());
}

void PlannerWindow::LoadPlannerParameters()
{
    m_loading = true;
    const auto tick = [this](const QString &name, IntKey k) { w<QCheckBox>(name)->setChecked(m_params.get(k) == 1); };
    const int src = m_params.get(IntKey::Plnr_object_type);
    m_source->button(src >= 0 && src <= 4 ? src : 5)->setChecked(true);
    const IntKey solsys[] = {IntKey::Plnr_solsys_planets, IntKey::Plnr_solsys_asteroids, IntKey::Plnr_solsys_comets};
    for (int i = 0; i < 3; ++i)
        tick(QStringLiteral("chkPlnrSolsys(%1)").arg(i), solsys[i]);
    const IntKey ds[] = {IntKey::Plnr_deepsky_g,  IntKey::Plnr_deepsky_dn, IntKey::Plnr_deepsky_pn,
                         IntKey::Plnr_deepsky_oc, IntKey::Plnr_deepsky_gc, IntKey::Plnr_deepsky_cn};
    for (int i = 0; i < 6; ++i)
        tick(QStringLiteral("chkPlnrDeepsky(%1)").arg(i), ds[i]);
    const IntKey gc[] = {IntKey::Plnr_galaxy_class_ell, IntKey::Plnr_galaxy_class_len, IntKey::Plnr_galaxy_class_spi,
                         IntKey::Plnr_galaxy_class_irr, IntKey::Plnr_galaxy_class_pec, IntKey::Plnr_galaxy_class_com,
                         IntKey::Plnr_galaxy_class_dwa, IntKey::Plnr_galaxy_class_rin};
    for (int i = 0; i < 8; ++i)
        tick(QStringLiteral("chkGalaxyClass(%1)").arg(i), gc[i]);
    tick(QStringLiteral("chkPlnrSearchEverywhere"), IntKey::Plnr_search_everywhere);
    const int centre = m_params.get(IntKey::Plnr_search_center);
    m_centre->button(centre == 0 || centre == 1 ? centre : 2)->setChecked(true);
    const bool ha = m_params.get(IntKey::Plnr_search_center_ra_ha) != 0;
    m_raHa->button(ha ? 1 : 0)->setChecked(true);
    w<QLabel>(QStringLiteral("lblPlnrRA"))->setText(text(ha ? 7219 : 5590));
    w<QLabel>(QStringLiteral("lblPlnrValRa"))->setText(text(ha ? 7219 : 5590));
    const auto number = [this](const char *name, IntKey k) {
        w<QLineEdit>(QString::fromLatin1(name))->setText(QString::number(m_params.get(k)));
    };
    number("txtPlnrRAh", IntKey::Plnr_search_ra_h);
    if (ha && m_params.get(IntKey::Plnr_search_center_neg_zero_ha) != 0)
        w<QLineEdit>(QStringLiteral("txtPlnrRAh"))->setText(QStringLiteral("-0"));
    number("txtPlnrRAm", IntKey::Plnr_search_ra_m);
    number("txtPlnrRAs", IntKey::Plnr_search_ra_s);
    number("txtPlnrDEd", IntKey::Plnr_search_de_d);
    if (m_params.get(IntKey::Plnr_search_de_neg_zero) == 1)
        w<QLineEdit>(QStringLiteral("txtPlnrDEd"))->setText(QStringLiteral("-0"));
    number("txtPlnrDEm", IntKey::Plnr_search_de_m);
    number("txtPlnrDEs", IntKey::Plnr_search_de_s);
    const int diam = m_params.get(IntKey::Plnr_search_diam);
    m_diam->button(diam >= 0 && diam <= 2 ? diam : 3)->setChecked(true);
    number("txtPlnrValDeD", IntKey::Plnr_search_diam_de_d);
    number("txtPlnrValDeM", IntKey::Plnr_search_diam_de_m);
    number("txtPlnrValDeS", IntKey::Plnr_search_diam_de_s);
    number("txtPlnrValRaH", IntKey::Plnr_search_diam_ra_h);
    number("txtPlnrValRaM", IntKey::Plnr_search_diam_ra_m);
    number("txtPlnrValRaS", IntKey::Plnr_search_diam_ra_s);
    const auto decimal = [this](const char *name, SngKey k, bool magnitude) {
        const float v = m_params.get(k);
        w<QLineEdit>(QString::fromLatin1(name))->setText(DecimalBoxText(v, magnitude ? v >= 1000 : v <= -1000));
    };
    decimal("txtPlnrPosAzMin", SngKey::Plnr_pos_az_min, false);
    decimal("txtPlnrPosAzMax", SngKey::Plnr_pos_az_max, false);
    tick(QStringLiteral("chkAzHighPrecision"), IntKey::Plnr_pos_az_high_precision);
    decimal("txtPlnrPosAltMin", SngKey::Plnr_pos_alt_min, false);
    decimal("txtPlnrPosAltMax", SngKey::Plnr_pos_alt_max, false);
    tick(QStringLiteral("chkAltHighPrecision"), IntKey::Plnr_pos_alt_high_precision);
    decimal("txtPlnrMagPrimMin", SngKey::Plnr_mag_prim_min, true);
    decimal("txtPlnrMagPrimMax", SngKey::Plnr_mag_prim_max, true);
    decimal("txtPlnrMagSecMin", SngKey::Plnr_mag_sec_min, true);
    decimal("txtPlnrMagSecMax", SngKey::Plnr_mag_sec_max, true);
    m_woMag->button(m_params.get(IntKey::Plnr_mag_wo) != 0 ? 1 : 0)->setChecked(true);
    m_magType->button(m_params.get(IntKey::Plnr_mag_type) != 0 ? 1 : 0)->setChecked(true);
    decimal("txtPlnrSizeMin", SngKey::Plnr_size_min, false);
    decimal("txtPlnrSizeMax", SngKey::Plnr_size_max, false);
    m_woSize->button(m_params.get(IntKey::Plnr_size_wo) != 0 ? 1 : 0)->setChecked(true);
    auto *spec = w<QComboBox>(QStringLiteral("cmbPlnrStarSpecType"));
    const int st = m_params.get(IntKey::Plnr_stars_spec_type);
    spec->setCurrentIndex(st >= 0 && st < spec->count() ? st : 0);
    m_noType->button(m_params.get(IntKey::Plnr_stars_spec_wo) != 0 ? 1 : 0)->setChecked(true);
    auto *cmp = w<QComboBox>(QStringLiteral("cmbPlnrStarSeparation"));
    const int sc = m_params.get(IntKey::Plnr_stars_sep_cmp);
    cmp->setCurrentIndex(sc >= 0 && sc < cmp->count() ? sc : 0);
    decimal("txtPlnrStarSeparation1", SngKey::Plnr_stars_sep_val1, false);
    decimal("txtPlnrStarSeparation2", SngKey::Plnr_stars_sep_val2, false);
    tick(QStringLiteral("chkPlnrDisplay"), IntKey::Plnr_display);
    tick(QStringLiteral("chkPlnrIgnoreLogbookObjects"), IntKey::Plnr_ignore_logbook);
    setBackground(m_w.at(QStringLiteral("chkPlnrIgnoreLogbookObjects")),
                  m_params.get(IntKey::Plnr_ignore_logbook) == 1 ? LightRed() : LightGreen());
    for (QButtonGroup *g : {m_woMag, m_woSize, m_noType})
        colourPair(g);
    applyStates();
    m_loading = false;
}

void PlannerWindow::SavePlannerParameters()
{
    const auto ticked = [this](const QString &name) { return std::int16_t(w<QCheckBox>(name)->isChecked() ? 1 : 0); };
    m_params.set(IntKey::Plnr_object_type, std::int16_t(m_source->checkedId() >= 0 ? m_source->checkedId() : 5));
    const IntKey solsys[] = {IntKey::Plnr_solsys_planets, IntKey::Plnr_solsys_asteroids, IntKey::Plnr_solsys_comets};
    for (int i = 0; i < 3; ++i)
        m_params.set(solsys[i], ticked(QStringLiteral("chkPlnrSolsys(%1)").arg(i)));
    const IntKey ds[] = {IntKey::Plnr_deepsky_g,  IntKey::Plnr_deepsky_dn, IntKey::Plnr_deepsky_pn,
                         IntKey::Plnr_deepsky_oc, IntKey::Plnr_deepsky_gc, IntKey::Plnr_deepsky_cn};
    for (int i = 0; i < 6; ++i)
        m_params.set(ds[i], ticked(QStringLiteral("chkPlnrDeepsky(%1)").arg(i)));
    const IntKey gc[] = {IntKey::Plnr_galaxy_class_ell, IntKey::Plnr_galaxy_class_len, IntKey::Plnr_galaxy_class_spi,
                         IntKey::Plnr_galaxy_class_irr, IntKey::Plnr_galaxy_class_pec, IntKey::Plnr_galaxy_class_com,
                         IntKey::Plnr_galaxy_class_dwa, IntKey::Plnr_galaxy_class_rin};
    for (int i = 0; i < 8; ++i)
        m_params.set(gc[i], ticked(QStringLiteral("chkGalaxyClass(%1)").arg(i)));
    m_params.set(IntKey::Plnr_search_everywhere, ticked(QStringLiteral("chkPlnrSearchEverywhere")));
    const int centre = m_centre->checkedId();
    m_params.set(IntKey::Plnr_search_center, std::int16_t(centre == 0 || centre == 1 ? centre : 2));
    const bool ha = m_raHa->checkedId() == 1;
    m_params.set(IntKey::Plnr_search_center_ra_ha, ha ? 1 : 0);
    const auto box = [this](const char *name) { return w<QLineEdit>(QString::fromLatin1(name))->text(); };
    const bool twelve = ha && m_params.get(IntKey::Horar_angle_12) == 1;
    m_params.set(IntKey::Plnr_search_center_neg_zero_ha, 0);
    m_params.set(IntKey::Plnr_search_de_neg_zero, 0);
    m_params.set(IntKey::Plnr_search_ra_h, twelve ? CheckedInteger(box("txtPlnrRAh"), -12, 12)
                                                  : CheckedInteger(box("txtPlnrRAh"), 0, 23));
    if (twelve && box("txtPlnrRAh") == QLatin1String("-0"))
        m_params.set(IntKey::Plnr_search_center_neg_zero_ha, 1);
    m_params.set(IntKey::Plnr_search_ra_m, CheckedInteger(box("txtPlnrRAm"), 0, 59));
    m_params.set(IntKey::Plnr_search_ra_s, CheckedInteger(box("txtPlnrRAs"), 0, 59));
    m_params.set(IntKey::Plnr_search_de_d, CheckedInteger(box("txtPlnrDEd"), -90, 90));
    if (box("txtPlnrDEd") == QLatin1String("-0"))
        m_params.set(IntKey::Plnr_search_de_neg_zero, 1);
    m_params.set(IntKey::Plnr_search_de_m, CheckedInteger(box("txtPlnrDEm"), 0, 59));
    m_params.set(IntKey::Plnr_search_de_s, CheckedInteger(box("txtPlnrDEs"), 0, 59));
    const int diam = m_diam->checkedId();
    m_params.set(IntKey::Plnr_search_diam, std::int16_t(diam >= 0 && diam <= 2 ? diam : 3));
    m_params.set(IntKey::Plnr_search_diam_de_d, CheckedInteger(box("txtPlnrValDeD"), 0, 180));
    m_params.set(IntKey::Plnr_search_diam_de_m, CheckedInteger(box("txtPlnrValDeM"), 0, 59));
    m_params.set(IntKey::Plnr_search_diam_de_s, CheckedInteger(box("txtPlnrValDeS"), 0, 59));
    m_params.set(IntKey::Plnr_search_diam_ra_h, CheckedInteger(box("txtPlnrValRaH"), 0, 12));
    m_params.set(IntKey::Plnr_search_diam_ra_m, CheckedInteger(box("txtPlnrValRaM"), 0, 59));
    m_params.set(IntKey::Plnr_search_diam_ra_s, CheckedInteger(box("txtPlnrValRaS"), 0, 59));
    const auto decimal = [this](const char *name, SngKey k, float lo, float hi, float sentinel) {
        QLineEdit *e = w<QLineEdit>(QString::fromLatin1(name));
        const DecimalCheck c = CheckedDecimal(e->text(), lo, hi);
        if (c.rejected)
            e->clear();
        m_params.set(k, c.value ? *c.value : sentinel);
    };
    decimal("txtPlnrPosAzMin", SngKey::Plnr_pos_az_min, 0, 360, -1000);
    decimal("txtPlnrPosAzMax", SngKey::Plnr_pos_az_max, 0, 360, -1000);
    m_params.set(IntKey::Plnr_pos_az_high_precision, ticked(QStringLiteral("chkAzHighPrecision")));
    decimal("txtPlnrPosAltMin", SngKey::Plnr_pos_alt_min, -90, 90, -1000);
    decimal("txtPlnrPosAltMax", SngKey::Plnr_pos_alt_max, -90, 90, -1000);
    m_params.set(IntKey::Plnr_pos_alt_high_precision, ticked(QStringLiteral("chkAltHighPrecision")));
    decimal("txtPlnrMagPrimMin", SngKey::Plnr_mag_prim_min, -2, 30, 1000);
    decimal("txtPlnrMagPrimMax", SngKey::Plnr_mag_prim_max, -2, 30, 1000);
    decimal("txtPlnrMagSecMin", SngKey::Plnr_mag_sec_min, -2, 30, 1000);
    decimal("txtPlnrMagSecMax", SngKey::Plnr_mag_sec_max, -2, 30, 1000);
    m_params.set(IntKey::Plnr_mag_wo, m_woMag->checkedId() == 0 ? 0 : 1);
    m_params.set(IntKey::Plnr_mag_type, m_magType->checkedId() == 0 ? 0 : 1);
    decimal("txtPlnrSizeMin", SngKey::Plnr_size_min, 0, 10000, -1000);
    decimal("txtPlnrSizeMax", SngKey::Plnr_size_max, 0, 10000, -1000);
    m_params.set(IntKey::Plnr_size_wo, m_woSize->checkedId() == 0 ? 0 : 1);
    m_params.set(IntKey::Plnr_stars_spec_type,
                 std::int16_t(w<QComboBox>(QStringLiteral("cmbPlnrStarSpecType"))->currentIndex()));
    m_params.set(IntKey::Plnr_stars_spec_wo, m_noType->checkedId() == 0 ? 0 : 1);
    m_params.set(IntKey::Plnr_stars_sep_cmp,
                 std::int16_t(w<QComboBox>(QStringLiteral("cmbPlnrStarSeparation"))->currentIndex()));
    decimal("txtPlnrStarSeparation1", SngKey::Plnr_stars_sep_val1, 0, 10000, -1000);
    decimal("txtPlnrStarSeparation2", SngKey::Plnr_stars_sep_val2, 0, 10000, -1000);
    m_params.set(IntKey::Plnr_display, ticked(QStringLiteral("chkPlnrDisplay")));
    m_params.set(IntKey::Plnr_ignore_logbook, ticked(QStringLiteral("chkPlnrIgnoreLogbookObjects")));
}

void PlannerWindow::ShowPlannerMessage(const QString &t)
{
    m_message->setText(t);
    m_message->repaint();
}

PlannerDisplay PlannerWindow::displayNow() const
{
    PlannerDisplay d = m_model->display;
    d.source = m_params.get(IntKey::Plnr_object_type);
    d.azimuthDms = m_params.get(IntKey::Plnr_pos_az_high_precision) == 1;
    d.altitudeDms = m_params.get(IntKey::Plnr_pos_alt_high_precision) == 1;
    d.locale = QLocale();
    return d;
}

void PlannerWindow::SetPlannerGridHeaders()
{
    m_model->display = displayNow();
    m_model->sortKey = m_params.get(IntKey::Plnr_sort_criteria);
    m_model->reset();
    const auto &cols = PlannerColumns(m_model->display.source);
    const int width = m_grid->viewport()->width() > 0 ? m_grid->width() - 4 : 8400 / Twips;
    for (int c = 0; c < 7; ++c)
        m_grid->setColumnWidth(c, c < int(cols.size()) ? int(std::nearbyint(width * cols[std::size_t(c)].widthFactor)) : 40);
}

void PlannerWindow::FillPlannerGrid(int row)
{
    SetPlannerGridHeaders();
    int r = row < 1 || m_list.count == 0 ? 1 : std::min<int>(row, m_list.count);
    m_grid->setFocus();
    m_grid->selectRow(r - 1);
    m_grid->setCurrentIndex(m_model->index(r - 1, 0));
    m_grid->scrollTo(m_model->index(r - 1, 0));
    if (hooks.listChanged)
        hooks.listChanged();
}

void PlannerWindow::resetGrid()
{
    SetPlannerGridHeaders();
    m_grid->clearSelection();
    m_grid->setCurrentIndex(m_model->index(0, 0));
}

void PlannerWindow::placeFromSettings()
{
    core::RestoreWindowPlace(*this, m_params, SngKey::Planner_left, SngKey::Planner_top, Twips);
}

void PlannerWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Planner_left, SngKey::Planner_top, Twips);
}

void PlannerWindow::displayList(int countMessage)
{
    if (m_params.get(IntKey::Plnr_object_type) == 0 && m_params.get(IntKey::Plnr_sort_criteria) == 4)
        m_params.set(IntKey::Plnr_sort_criteria, 0);
    ShowPlannerMessage(text(5522));
    SortPlannerList(m_list, m_params.get(IntKey::Plnr_sort_criteria), m_params.get(IntKey::Plnr_sort_direction),
                    displayNow());
    ShowPlannerMessage(text(5523));
    FillPlannerGrid(1);
    if (hooks.requestChartRedraw)
        hooks.requestChartRedraw();
    ShowPlannerMessage(QString::number(m_list.count) + QLatin1Char(' ') + text(countMessage));
}

void PlannerWindow::cmdPlnrApply_Click()
{
    SavePlannerParameters();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PlannerHost host = hooks.host;
    host.messages = &m_messages;
    host.showMessage = [this](const QString &t) { ShowPlannerMessage(t); };
    const int status = ComputePlannerList(m_params, m_list, host);
    QApplication::restoreOverrideCursor();
    if (status != 0) {
        ShowPlannerMessage(text(5516));
        if (hooks.listChanged)
            hooks.listChanged();
        return;
    }
    displayList(5510);
}

void PlannerWindow::cmdHiddenRefresh_Click()
{
    ShowPlannerMessage(text(5518));
    if (hooks.computeChart)
        hooks.computeChart();
    resetGrid();
    displayList(5645);
}

void PlannerWindow::cmdPlnrRefresh_Click()
{
    if (m_list.count == 0) {
        ShowPlannerMessage(text(5533));
        return;
    }
    ShowPlannerMessage(text(5647));
    if (hooks.sky)
        RefreshPlannerPositions(m_list, hooks.sky(), m_params);
    ShowPlannerMessage(text(5523));
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() + 1 : 1;
    FillPlannerGrid(row);
    if (hooks.computeChart)
        hooks.computeChart();
    if (hooks.requestChartRedraw)
        hooks.requestChartRedraw();
    ShowPlannerMessage(text(5648));
}

void PlannerWindow::cmdPlnrClear_Click()
{
    ShowPlannerMessage(text(5531));
    for (const char *n : {"cmdPlnrPosAzMinClear", "cmdPlnrPosAzMaxClear", "cmdPlnrMagMinClear", "cmdPlnrMagMaxClear",
                          "cmdPlnrSizeMinClear", "cmdPlnrSizeMaxClear", "cmdPlnrPosAltMinClear", "cmdPlnrPosAltMaxClear"})
        w<QPushButton>(QString::fromLatin1(n))->click();
    m_list.count = 0;
    resetGrid();
    m_woMag->button(0)->setChecked(true);
    m_magType->button(0)->setChecked(true);
    m_woSize->button(0)->setChecked(true);
    if (hooks.listChanged)
        hooks.listChanged();
    if (hooks.requestChartRedraw)
        hooks.requestChartRedraw();
}

void PlannerWindow::selectedRange(int &first, int &last) const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    first = last = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() + 1 : 0;
    for (const QModelIndex &i : rows) {
        first = std::min(first, i.row() + 1);
        last = std::max(last, i.row() + 1);
    }
}

void PlannerWindow::cmdPlnrDelete_Click()
{
    int first = 0, last = 0;
    selectedRange(first, last);
    if (first > m_list.count || first < 1) {
        ShowPlannerMessage(text(5612));
        return;
    }
    DeletePlannerEntries(m_list, first, std::min<int>(last, m_list.count));
    FillPlannerGrid(first);
    ShowPlannerMessage(QString::number(m_list.count) + QLatin1Char(' ') + text(5611));
    if (hooks.requestChartRedraw)
        hooks.requestChartRedraw();
}

void PlannerWindow::cmdPlnrClose_Click()
{
    storePosition();
    SavePlannerParameters();
    hide();
}

bool PlannerWindow::currentEntry(int &index)
{
    const QModelIndex c = m_grid->currentIndex();
    if (!c.isValid() || c.row() + 1 > m_list.count) {
        ShowPlannerMessage(text(5532));
        return false;
    }
    index = c.row();
    return true;
}

void PlannerWindow::cmdPlnrCenter_Click()
{
    int i = 0;
    if (!currentEntry(i))
        return;
    ShowPlannerMessage(text(5527));
    if (hooks.setView)
        hooks.setView(m_list.at(i).RA, m_list.at(i).DE);
}

void PlannerWindow::cmdPlnrTelescope_Click()
{
    int i = 0;
    if (!currentEntry(i))
        return;
    ShowPlannerMessage(text(5530));
    if (!hooks.slewTelescope)
        return;
    // The mount layer takes J2000: a body found of date goes back to J2000.
    const vur::PlannerEntry &e = m_list.at(i);
    double ra = e.RA, de = e.DE;
    if (core::StoredOfDate(e.Catalogue, m_params) && hooks.sky)
        core::StoredPlaceAtJ2000(e.Catalogue, m_params, hooks.sky().JulianDay, e.RA, e.DE, ra, de);
    hooks.slewTelescope(float(ra), float(de));
}

void PlannerWindow::cmdPlnrVisibility_Click()
{
    int i = 0;
    if (!currentEntry(i))
        return;
    ShowPlannerMessage(text(7412));
    const vur::PlannerEntry &e = m_list.at(i);
    const QString name = EntryName2(e).isEmpty() ? EntryName(e) : EntryName2(e);
    if (!hooks.showVisibility) {
        m_messages.MsgRes(9857, 0);
        return;
    }
    hooks.showVisibility(name, e);
    activateWindow();
}

void PlannerWindow::cmdPlnrAddToScheduler_Click()
{
    int first = 0, last = 0;
    selectedRange(first, last);
    if (first > m_list.count || first < 1) {
        ShowPlannerMessage(text(7050));
        return;
    }
    last = std::min<int>(last, m_list.count);
    const std::int32_t start = hooks.chartSecondsOfDay ? hooks.chartSecondsOfDay() : 0;
    // Through the single's decimal text, so that 0.1 stays 0.1.
    const auto widen = [](float v) { return core::SingleThroughText(v); };
    // The rows that fit below the list's 2,047 items go at once; message 8786 when some do not.
    const int room = std::max(0, 2047 - (hooks.observationCount ? hooks.observationCount() : 0));
    std::vector<PlannerListObject> batch;
    for (int i = first; i <= last && int(batch.size()) < room; ++i) {
        const vur::PlannerEntry &e = m_list.at(i - 1);
        PlannerListObject o;
        if (!EntryName2(e).isEmpty()) {
            o.name = EntryName2(e);
            o.comment = EntryName(e);
        } else if (!EntryName(e).isEmpty()) {
            o.name = EntryName(e);
        } else {
            o.name = text(7043);
        }
        o.ra = widen(e.RA);
        o.de = widen(e.DE);
        // The list holds J2000 places: a body found of date goes back to J2000.
        if (core::StoredOfDate(e.Catalogue, m_params) && hooks.sky)
            core::StoredPlaceAtJ2000(e.Catalogue, m_params, hooks.sky().JulianDay, e.RA, e.DE, o.ra, o.de);
        o.magnitude = e.Magnitude >= 1000.0f ? -1000.0 : widen(e.Magnitude);
        o.start = start;
        batch.push_back(o);
    }
    const int added = batch.empty() || !hooks.addToObservationList ? 0 : hooks.addToObservationList(batch);
    if (int(batch.size()) < last - first + 1 && added == int(batch.size()))
        m_messages.MsgRes(8786, 0);
    ShowPlannerMessage(QString::number(added) + QLatin1Char(' ') + text(7051));
}

void PlannerWindow::cmdPlnrCreateLogbookEntry_Click()
{
    int i = 0;
    if (!currentEntry(i))
        return;
    ShowPlannerMessage(text(7600));
    const vur::PlannerEntry &e = m_list.at(i);
    if (!hooks.openLogbook || !hooks.addLogbookEntry) {
        m_messages.MsgRes(9856, 0);
        return;
    }
    const QString size = e.Size > -1000.0f ? QLocale().toString(double(e.Size), 'g', 7) + QLatin1Char('\'') : QString();
    const double mag = e.Magnitude < 1000.0f ? double(e.Magnitude) : -1000.0;
    if (!hooks.openLogbook())
        return;
    hooks.addLogbookEntry(EntryName(e), EntryName2(e), e, mag, size);
    if (hooks.setView)
        hooks.setView(e.RA, e.DE);
}

void PlannerWindow::headerClicked(int column)
{
    const auto &cols = PlannerColumns(m_params.get(IntKey::Plnr_object_type));
    if (column < int(cols.size())) {
        const int key = column == 0 ? 0 : cols[std::size_t(column)].sortKey;
        if (key == m_params.get(IntKey::Plnr_sort_criteria))
            m_params.set(IntKey::Plnr_sort_direction, m_params.get(IntKey::Plnr_sort_direction) == 0 ? 1 : 0);
        else
            m_params.set(IntKey::Plnr_sort_direction, 0);
        m_params.set(IntKey::Plnr_sort_criteria, std::int16_t(key));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowPlannerMessage(text(5522));
    SortPlannerList(m_list, m_params.get(IntKey::Plnr_sort_criteria), m_params.get(IntKey::Plnr_sort_direction),
                    displayNow());
    ShowPlannerMessage(text(5523));
    FillPlannerGrid(1);
    ShowPlannerMessage(text(5646));
    QApplication::restoreOverrideCursor();
}

void PlannerWindow::AddObject(const NewPlannerEntry &entry)
{
    if (!isVisible())
        show();
    if (!AppendPlannerEntry(m_list, entry, hooks.sky ? hooks.sky() : vur::PlannerSky(),
                            m_params.get(IntKey::South_origin_az)))
        m_messages.MsgRes(7223, 0);
    m_params.set(IntKey::Plnr_object_type, 1);
    LoadPlannerParameters();
    cmdHiddenRefresh_Click();
}

namespace {

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

} // namespace

void PlannerWindow::cmdPlnrSave_Click()
{
    if (m_list.count == 0) {
        ShowPlannerMessage(text(5533));
        return;
    }
    ShowPlannerMessage(text(5614));
    if (!hooks.saveFileName)
        return;
    const QString folder = m_params.get(StrKey::Plnr_dir_path);
    const QString path = hooks.saveFileName(text(5613), QDir(folder).exists() ? folder : QString(),
                                            QStringLiteral("Qor (*.qor)"));
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Plnr_dir_path, folderOf(path));
    if (QFileInfo::exists(path) &&
        m_messages.sink().ask(core::MessageIcon::Warning, text(5613), path + text(679), core::Yes | core::No,
                              core::No) != core::Yes)
        return;
    int error = 0;
    if (!WritePlannerLines(path, PlannerFileLines(m_list), &error))
        m_messages.MsgFileError(9853, path, error, -1);
}

void PlannerWindow::cmdPlnrSaveText_Click()
{
    if (m_list.count == 0) {
        ShowPlannerMessage(text(5533));
        return;
    }
    ShowPlannerMessage(text(5528));
    if (!hooks.saveFileName)
        return;
    const QString folder = m_params.get(StrKey::Plnr_text_dir_path);
    const QString path = hooks.saveFileName(text(5509), QDir(folder).exists() ? folder : QString(),
                                            QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Plnr_text_dir_path, folderOf(path));
    if (QFileInfo::exists(path) &&
        m_messages.sink().ask(core::MessageIcon::Warning, text(5509), path + text(679), core::Yes | core::No,
                              core::No) != core::Yes)
        return;
    int error = 0;
    if (!WritePlannerLines(path, PlannerTextLines(m_list, displayNow(), m_texts), &error))
        m_messages.MsgFileError(9853, path, error, -1);
}

void PlannerWindow::cmdPlnrLoad_Click()
{
    ShowPlannerMessage(text(5643));
    if (!hooks.openFileName)
        return;
    const QString folder = m_params.get(StrKey::Plnr_dir_path);
    const QString path = hooks.openFileName(text(5480), QDir(folder).exists() ? folder : QString(),
                                            QStringLiteral("Qor (*.qor)"));
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Plnr_dir_path, folderOf(path));
    const bool shown = m_params.get(IntKey::Display_deepsky) != 0, rngc = m_params.get(IntKey::Deepsky_database) == 11;
    if (!(shown && rngc)) {
        const int q = !shown && !rngc ? 5511 : shown ? 5512 : 5513;
        const core::MessageButton a = m_messages.sink().ask(core::MessageIcon::Question, text(5480), text(q),
                                                            core::Yes | core::No | core::Cancel, core::Yes);
        if (a == core::Cancel)
            return;
        if (a == core::Yes) {
            m_params.set(IntKey::Deepsky_database, 11);
            if (!shown) {
                m_params.set(IntKey::Display_deepsky, 1);
                if (hooks.host.pressToolButton)
                    hooks.host.pressToolButton(QStringLiteral("deepSky"));
            }
        }
    }
    ShowPlannerMessage(text(5518));
    if (hooks.computeChart)
        hooks.computeChart();
    resetGrid();
    m_list.count = 0;
    if (hooks.requestChartRedraw)
        hooks.requestChartRedraw();
    ShowPlannerMessage(text(5644));
    std::int16_t error = 0, line = 0;
    const std::int16_t status =
        vur::ParsePlannerFile(QFile::encodeName(path).toStdString(), m_list.entries.data(),
                              m_params.get(IntKey::South_origin_az), m_list.count, kPlannerCapacity, error, line,
                              hooks.sky ? hooks.sky() : vur::PlannerSky());
    ShowPlannerMessage(text(5520));
    if (status < 0) {
        m_list.count = 0;
        if (error == 5641)
            m_messages.MsgResText(5641, QLatin1Char(' ') + QString::number(line), 0);
        else
            m_messages.MsgRes(error, 0);
        if (hooks.listChanged)
            hooks.listChanged();
        return;
    }
    if (m_params.get(IntKey::Plnr_object_type) == 0 && m_params.get(IntKey::Plnr_sort_criteria) == 4)
        m_params.set(IntKey::Plnr_sort_criteria, 0);
    ShowPlannerMessage(text(5522));
    SortPlannerList(m_list, m_params.get(IntKey::Plnr_sort_criteria), m_params.get(IntKey::Plnr_sort_direction),
                    displayNow());
    ShowPlannerMessage(text(5523));
    FillPlannerGrid(1);
    if (hooks.requestChartRedraw)
        hooks.requestChartRedraw();
    ShowPlannerMessage(QString::number(m_list.count) + QLatin1Char(' ') + text(5645));
}

void PlannerWindow::cmdPlnrPrint_Click()
{
    if (m_list.count == 0) {
        ShowPlannerMessage(text(5533));
        return;
    }
    ShowPlannerMessage(text(5529));
    if (!hooks.printLines) {
        m_messages.MsgRes(302, 0);
        return;
    }
    // The listing is printed from memory: no temporary file.
    hooks.printLines(PlannerTextLines(m_list, displayNow(), m_texts));
}

bool PlannerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *e = qobject_cast<QLineEdit *>(watched);
        const QString n = watched->objectName();
        if (e && n != QLatin1String("txtPlnrStarSeparation1") && n != QLatin1String("txtPlnrStarSeparation2"))
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void PlannerWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdPlnrClose_Click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PlannerWindow::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape) {
            cmdPlnrClose_Click();
            e->accept();
            return true;
        }
        if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
            if (m_list.count > 0) {
                const int col = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
                QItemSelection s(m_model->index(0, 0),
                                 m_model->index(m_list.count - 1, PlannerLastColumn(m_params.get(IntKey::Plnr_object_type))));
                m_grid->selectionModel()->setCurrentIndex(m_model->index(0, col), QItemSelectionModel::NoUpdate);
                m_grid->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
            }
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::WindowActivate)
        applyToolTips();
    return QWidget::event(e);
}

void PlannerWindow::closeEvent(QCloseEvent *event)
{
    loaded = 0;
    SavePlannerParameters();
    storePosition();
    event->accept();
}

} // namespace qor::planner
