#include "find/windows/findwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "find/nametables.h"

namespace qor::find {

using core::IntKey;
using core::SngKey;

namespace {

constexpr int Twips = 15; // twips per pixel

QRect tw(int left, int top, int width, int height)
{
    return QRect(left / Twips, top / Twips, width / Twips, height / Twips);
}

template <typename W>
W *place(QWidget *parent, const QRect &r)
{
    auto *w = new W(parent);
    w->setGeometry(r);
    return w;
}

QComboBox *combo(QWidget *parent, const QRect &r)
{
    auto *c = place<QComboBox>(parent, r);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void fill(QComboBox *box, const QStringList &items, int index)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(QString());
}

} // namespace

FindWindow::FindWindow(FindController &controller, core::ParamStore &params, const core::UiTexts &texts,
                       QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_c(controller), m_params(params),
      m_texts(texts)
{
    setObjectName(QStringLiteral("fmFind"));
    setFixedSize(3435 / Twips, 5820 / Twips);
    setWindowTitle(text(130));
    build();
    placeFromSettings();
}

QString FindWindow::text(int n) const { return m_texts.text(n); }

void FindWindow::build()
{
    auto frame = [this](int top, int height, int caption) {
        auto *g = place<QGroupBox>(this, tw(60, top, 3315, height));
        g->setTitle(text(caption));
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        return g;
    };
    auto button = [this](QWidget *parent, const QRect &r, int caption) {
        auto *b = place<QPushButton>(parent, r);
        b->setText(caption ? text(caption) : QString());
        b->setFont(font());
        return b;
    };
    m_solsys = frame(30, 645, 400);
    m_solsysName = combo(m_solsys, tw(120, 240, 2235, 315));
    m_findSolsys = button(m_solsys, tw(2400, 210, 795, 315), 128);

    m_stars = frame(690, 1005, 125);
    m_starChoice = place<QListWidget>(m_stars, tw(120, 240, 1095, 450));
    m_starName = combo(m_stars, tw(1230, 240, 1995, 315));
    m_starData = place<QLineEdit>(m_stars, tw(1230, 600, 1095, 285));
    m_findStar = button(m_stars, tw(2400, 570, 795, 315), 128);

    m_constellations = frame(1710, 1005, 126);
    m_constellationName = combo(m_constellations, tw(120, 240, 1815, 315));
    m_bayerFlams = combo(m_constellations, tw(120, 600, 1815, 315));
    m_bayer = place<QRadioButton>(m_constellations, tw(2040, 120, 1215, 255));
    m_bayer->setText(QStringLiteral("Bayer"));
    m_flamsteed = place<QRadioButton>(m_constellations, tw(2040, 360, 1215, 255));
    m_flamsteed->setText(QStringLiteral("Flamsteed"));
    m_findConstellation = button(m_constellations, tw(2400, 585, 795, 315), 128);

    m_atlas = frame(2730, 1005, 127);
    m_ostraName = combo(m_atlas, tw(120, 240, 3075, 315));
    m_ostraNumber = place<QLineEdit>(m_atlas, tw(120, 615, 795, 285));
    m_ostraObjects = combo(m_atlas, tw(960, 600, 1335, 315));
    m_findAtlas = button(m_atlas, tw(2400, 585, 795, 315), 128);

    m_deepSky = frame(3750, 975, 253);
    m_deepSkyName = combo(m_deepSky, tw(120, 240, 1095, 315));
    m_deepSkyNumber = place<QLineEdit>(m_deepSky, tw(1260, 255, 1035, 285));
    m_findDeepSky = button(m_deepSky, tw(2400, 225, 795, 315), 128);
    m_commonNames = combo(m_deepSky, tw(120, 600, 2715, 285));
    m_findCommon = button(m_deepSky, tw(2880, 585, 315, 285), 0);
    m_findCommon->setText(QStringLiteral("\u2714"));

    auto *label = place<QLabel>(this, tw(210, 4740, 1335, 255));
    label->setText(text(933));
    m_quick = place<QLineEdit>(this, tw(180, 4980, 2175, 285));
    m_quick->setObjectName(QStringLiteral("txtQuickSearch"));
    m_findQuick = button(this, tw(2460, 4980, 795, 315), 128);
    m_close = button(this, tw(1260, 5340, 975, 375), 129);

    // The user's choices go to the controller's handlers, as code's selections do.
    connect(m_solsysName, &QComboBox::activated, this, [this](int i) { m_c.solsysIndex = i; });
    connect(m_findSolsys, &QPushButton::clicked, this, [this] { m_c.cmdFindSolsys_Click(); refresh(); });
    connect(m_starChoice, &QListWidget::currentRowChanged, this, [this](int i) {
        if (!m_refreshing) {
            m_c.lstFindStar_Click(i);
            refresh();
        }
    });
    connect(m_starName, &QComboBox::activated, this, [this](int i) { m_c.cbStarName_Click(i); refresh(); });
    connect(m_starData, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.txtStarData_Change(t); refresh(); });
    connect(m_starData, &QLineEdit::returnPressed, this, [this] { m_c.cmdFindStar_Click(); refresh(); });
    connect(m_findStar, &QPushButton::clicked, this, [this] { m_c.cmdFindStar_Click(); refresh(); });
    connect(m_constellationName, &QComboBox::activated, this,
            [this](int i) { m_c.cbConstellationName_Click(i); refresh(); });
    connect(m_bayerFlams, &QComboBox::activated, this, [this](int i) { m_c.cbConstellationBayerFlams_Click(i); });
    connect(m_bayer, &QRadioButton::clicked, this, [this] { m_c.optConstellBF_Click(false); refresh(); });
    connect(m_flamsteed, &QRadioButton::clicked, this, [this] { m_c.optConstellBF_Click(true); refresh(); });
    connect(m_findConstellation, &QPushButton::clicked, this, [this] { m_c.cmdFindConstellation_Click(); refresh(); });
    connect(m_deepSkyName, &QComboBox::activated, this, [this](int i) { m_c.deepSkyIndex = i; });
    connect(m_deepSkyNumber, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.deepSkyNumber = t; });
    connect(m_deepSkyNumber, &QLineEdit::returnPressed, this, [this] { m_c.cmdFindDeepSky_Click(); refresh(); });
    connect(m_findDeepSky, &QPushButton::clicked, this, [this] { m_c.cmdFindDeepSky_Click(); refresh(); });
    connect(m_commonNames, &QComboBox::activated, this, [this](int i) { m_c.deepSkyCommonIndex = i; });
    connect(m_findCommon, &QPushButton::clicked, this, [this] { m_c.cmdFindDeepSkyCommonNames_Click(); });
    connect(m_findAtlas, &QPushButton::clicked, this, [this] { m_c.cmdFindOstraatlas_Click(); });
    connect(m_quick, &QLineEdit::returnPressed, this, [this] { runQuickSearch(m_quick->text()); });
    connect(m_findQuick, &QPushButton::clicked, this, [this] {
        m_quick->setFocus();
        runQuickSearch(m_quick->text());
    });
    connect(m_close, &QPushButton::clicked, this, [this] { cmdFindClose_Click(); });

    // Key preview: the window sees every key before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

void FindWindow::placeFromSettings()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    float left = m_params.get(SngKey::Find_left), top = m_params.get(SngKey::Find_top);
    if (left < 0 || left > 0.95f * size.width() * Twips)
        left = 0;
    if (top < 0 || top > 0.95f * size.height() * Twips)
        top = 0;
    move(int(left / Twips), int(top / Twips));
}

void FindWindow::storePosition()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    m_params.set(SngKey::Find_top, float(y() * Twips));
    m_params.set(SngKey::Find_left, float(x() * Twips));
}

void FindWindow::cmdFindClose_Click()
{
    storePosition();
    hide();
    m_params.set(IntKey::Find_displayed_at_launch, 0);
}

void FindWindow::closeEvent(QCloseEvent *event)
{
    storePosition();
    m_params.set(IntKey::Find_displayed_at_launch, 1);
    event->accept();
}

bool FindWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Activate();
    return QWidget::event(e);
}

void FindWindow::Activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> tipTable[] = {
        {m_solsysName, 1107}, {m_findSolsys, 1108},       {m_starChoice, 1031},  {m_starName, 1032},
        {m_starData, 1033},   {m_bayerFlams, 1034},       {m_constellationName, 1035}, {m_findStar, 1036},
        {m_findConstellation, 1037}, {m_ostraName, 1038}, {m_ostraNumber, 1039}, {m_ostraObjects, 1040},
        {m_findAtlas, 1041},  {m_close, 1042},            {m_deepSkyName, 1109}, {m_commonNames, 2346},
        {m_deepSkyNumber, 1110}, {m_findDeepSky, 1111},   {m_findCommon, 2347},  {m_findQuick, 1573},
        {m_quick, 1405},
    };
    for (const auto &[w, n] : tipTable)
        w->setToolTip(tips ? text(n) : QString());
    if (activeConstellationNames)
        m_c.ActivateConstellations(activeConstellationNames());
    const QString remembered = m_params.get(core::StrKey::Solsys_find_object);
    const int body = int(m_c.solsysNames.indexOf(remembered));
    if (body >= 0)
        m_c.solsysIndex = body;
    refresh();
}

void FindWindow::refresh()
{
    m_refreshing = true;
    const bool solsys = m_params.get(IntKey::Solsys_display) == 1;
    m_solsys->setEnabled(solsys);
    fill(m_solsysName, m_c.solsysNames, m_c.solsysIndex);
    if (m_starChoice->count() != m_c.starChoices.size()) {
        m_starChoice->clear();
        m_starChoice->addItems(m_c.starChoices);
    }
    m_starChoice->setCurrentRow(m_c.starChoice);
    fill(m_starName, m_c.starNames, m_c.starNameIndex);
    if (m_starData->text() != m_c.starData)
        m_starData->setText(m_c.starData);
    fill(m_constellationName, m_c.constellationEntries, m_c.constellationIndex);
    fill(m_bayerFlams, m_c.bayerFlams, m_c.bayerFlamsIndex);
    m_bayer->setChecked(!m_c.flamsteedOption);
    m_flamsteed->setChecked(m_c.flamsteedOption);
    fill(m_ostraName, m_c.ostraNames, m_c.ostraIndex);
    fill(m_deepSkyName, m_c.deepSkyNames, m_c.deepSkyIndex);
    if (m_deepSkyNumber->text() != m_c.deepSkyNumber)
        m_deepSkyNumber->setText(m_c.deepSkyNumber);
    if (m_commonNames->count() != m_c.deepSkyCommonNames.size())
        fill(m_commonNames, m_c.deepSkyCommonNames, m_c.deepSkyCommonIndex);
    const bool deepSky = m_params.get(IntKey::Display_deepsky) == 1;
    const bool atlas = deepSky && m_params.get(IntKey::Deepsky_database) == 5;
    m_atlas->setEnabled(atlas);
    m_deepSky->setEnabled(deepSky && !atlas);
    const bool stars = m_params.get(IntKey::Display_stars) == 1;
    m_stars->setEnabled(stars);
    m_constellations->setEnabled(stars);
    m_starName->setEnabled(stars);
    m_bayerFlams->setEnabled(stars);
    m_refreshing = false;
}

void FindWindow::runQuickSearch(const QString &typed)
{
    if (m_quick->text() != typed)
        m_quick->setText(typed);
    m_c.quickSearchText = typed;
    if (!typed.isEmpty())
        m_c.txtQuickSearch_Enter();
    refresh();
    m_quick->setSelection(0, int(m_quick->text().size()));
}

bool FindWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Escape:
            cmdFindClose_Click();
            return true;
        case Qt::Key_F3:
            if (zoomIn)
                zoomIn();
            break;
        case Qt::Key_F4:
            if (zoomOut)
                zoomOut();
            break;
        case Qt::Key_F5:
            if (previousField)
                previousField();
            break;
        case Qt::Key_F6:
            if (nextField)
                nextField();
            break;
        default:
            break;
        }
    } else if (e->type() == QEvent::FocusIn && (watched == m_quick || watched == m_starData ||
                                                watched == m_deepSkyNumber || watched == m_ostraNumber)) {
        auto *box = static_cast<QLineEdit *>(watched);
        QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qor::find
