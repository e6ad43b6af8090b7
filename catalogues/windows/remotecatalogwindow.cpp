#include "catalogues/windows/remotecatalogwindow.h"

#include "catalogues/remotequery.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "vur/sexagesimal.h"

#include "vur/publishedstars.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "vur/usnobcache.h"

namespace qor::catalogues {

using core::IntKey;
using core::SngKey;

namespace {

// The twelve boxes: right ascension h m s, declination d m s, width d m s, height d m s.
const IntKey kBoxKeys[12] = {IntKey::RC_ra_h,   IntKey::RC_ra_m,   IntKey::RC_ra_s,   IntKey::RC_de_d,
                             IntKey::RC_de_m,   IntKey::RC_de_s,   IntKey::RC_fv_x_d, IntKey::RC_fv_x_m,
                             IntKey::RC_fv_x_s, IntKey::RC_fv_y_d, IntKey::RC_fv_y_m, IntKey::RC_fv_y_s};
const char *const kBoxNames[12] = {"txtRCRAh",          "txtRCRAm",          "txtRCRAs",          "txtRCDEd",
                                   "txtRCDEm",          "txtRCDEs",          "txtRCFieldValueXd", "txtRCFieldValueXm",
                                   "txtRCFieldValueXs", "txtRCFieldValueYd", "txtRCFieldValueYm", "txtRCFieldValueYs"};

QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A non-negative value (hours or degrees) rounded once to the whole second and carried.
void splitDegrees(double w, int &d, int &m, int &s)
{
    const vur::SexagesimalParts p = vur::SplitSexagesimal(w, vur::SexagesimalField::Second);
    d = int(p.whole);
    m = p.minutes;
    s = p.seconds;
}

} // namespace

RemoteCatalogWindow::RemoteCatalogWindow(core::ParamStore &params, core::Messages &messages, QString workFolder,
                                         RemoteCatalogueHooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_params(params), m_messages(messages), m_workFolder(std::move(workFolder)),
      m_hooks(std::move(hooks))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmRemoteCatalog"));
    setWindowTitle(t.text(6036));
    auto *layout = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("Catalogue:"));
    label->setObjectName(QStringLiteral("lblCatalogue"));
    m_catalogues = new QComboBox;
    m_catalogues->setObjectName(QStringLiteral("cmbCatalogues"));
    m_catalogues->addItem(QStringLiteral("USNO-B1.0"));
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_catalogues, 0, 1, 1, 3);
    const int rowTexts[4] = {120, 121, 122, 123};
    const char *labelNames[4] = {"lblRA", "lblDE", "LblFieldX", "LblFieldY"};
    for (int row = 0; row < 4; ++row) {
        auto *l = new QLabel(t.text(rowTexts[row]));
        l->setObjectName(QLatin1String(labelNames[row]));
        layout->addWidget(l, 1 + row, 0);
        for (int c = 0; c < 3; ++c) {
            QLineEdit *&box = m_boxes[row * 3 + c];
            box = new QLineEdit;
            box->setObjectName(QLatin1String(kBoxNames[row * 3 + c]));
            box->setMaximumWidth(60);
            layout->addWidget(box, 1 + row, 1 + c);
        }
    }
    m_autoUpdate = new QCheckBox(t.text(5042));
    m_autoUpdate->setObjectName(QStringLiteral("chkAutoUpdate"));
    layout->addWidget(m_autoUpdate, 5, 0, 1, 4);
    m_set = button("cmdRCSet", t.text(5043));
    m_send = button("cmdRCSend", t.text(9904));
    m_stop = button("cmdStopTransfer", t.text(9905));
    m_clear = button("cmdClearCache", t.text(6003));
    m_exit = button("cmdExit", t.text(5033));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_set, m_send, m_stop, m_clear, m_exit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 6, 0, 1, 4);
    m_legend = new QLineEdit;
    m_legend->setObjectName(QStringLiteral("txtLegend"));
    m_legend->setReadOnly(true);
    m_legend->setMinimumWidth(380);
    layout->addWidget(m_legend, 7, 0, 1, 4);

    connect(m_autoUpdate, &QCheckBox::toggled, this, [this](bool on) {
        enableBoxes();
        if (on)
            currentField();
    });
    connect(m_set, &QPushButton::clicked, this, [this] { currentField(); });
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { stop(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clearCache(); });
    connect(m_exit, &QPushButton::clicked, this, &RemoteCatalogWindow::closeWindow);
    core::RestoreWindowPlace(*this, params, SngKey::Remote_catalog_left, SngKey::Remote_catalog_top,
                             params.environment().twipsPerPixel);
}

void RemoteCatalogWindow::closeWindow()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Remote_catalog_left, SngKey::Remote_catalog_top,
                           m_params.environment().twipsPerPixel);
    SaveRemoteCatalogueSettings();
    hide();
}

void RemoteCatalogWindow::closeEvent(QCloseEvent *event)
{
    core::StoreWindowPlace(*this, m_params, SngKey::Remote_catalog_left, SngKey::Remote_catalog_top,
                           m_params.environment().twipsPerPixel);
    QDialog::closeEvent(event);
}

QString RemoteCatalogWindow::legend() const
{
    return m_legend->text();
}

void RemoteCatalogWindow::setLegend(const QString &text)
{
    m_legend->setText(text);
    m_legend->repaint();
}

void RemoteCatalogWindow::enableBoxes()
{
    const bool manual = !m_autoUpdate->isChecked();
    for (QLineEdit *b : m_boxes)
        b->setEnabled(manual);
    m_set->setEnabled(manual);
}

void RemoteCatalogWindow::setToolTips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    const core::UiTexts &t = m_messages.texts();
    const std::pair<QWidget *, int> tips[] = {
        {m_boxes[0], 1442}, {m_boxes[1], 1443}, {m_boxes[2], 1444},  {m_boxes[3], 1445},  {m_boxes[4], 1446},
        {m_boxes[5], 1447}, {m_boxes[7], 1448}, {m_boxes[8], 1449},  {m_boxes[10], 1450}, {m_boxes[11], 1451},
        {m_autoUpdate, 1456}, {m_set, 1457}, {m_stop, 1458}, {m_send, 1459}, {m_exit, 1460}};
    for (const auto &[w, n] : tips)
        w->setToolTip(on ? t.text(n) : QString());
}

void RemoteCatalogWindow::activate(bool fromChart)
{
    setToolTips();
    m_fromChart = fromChart;
    if (m_running)
        return;
    m_filling = true;
    const int catalogue = m_params.get(IntKey::RC_catalogue);
    m_catalogues->setCurrentIndex(catalogue >= 0 && catalogue < m_catalogues->count() ? catalogue : 0);
    for (int i = 0; i < 12; ++i)
        m_boxes[i]->setText(QString::number(m_params.get(kBoxKeys[i])));
    if (m_params.get(IntKey::RC_de_negzero) == 1)
        m_boxes[3]->setText(QLatin1Char('-') + m_boxes[3]->text());
    m_autoUpdate->setChecked(m_params.get(IntKey::RC_auto_update) == 1);
    enableBoxes();
    m_transferStopped = 0;
    m_filling = false;
    if (m_autoUpdate->isChecked())
        currentField();
    setLegend(m_messages.texts().text(5));
    if (fromChart) {
        currentField();
        send();
        hide();
    }
}

void RemoteCatalogWindow::currentField()
{
    if (m_filling || !m_hooks.view)
        return;
    double ra = 0, de = 0, width = 0, height = 0;
    m_hooks.view(ra, de, width, height);
    const float limit = float(4.0 * M_PI / 180.0);
    if (float(width) > limit || float(height) > limit) {
        const core::UiTexts &t = m_messages.texts();
        if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(6002), t.text(790), core::Yes | core::No, core::No)
                == core::Yes
            && m_hooks.setView) {
            width = std::min<double>(width, limit);
            height = std::min<double>(height, limit);
            m_hooks.setView(float(ra), float(de), float(width), float(height));
            m_hooks.view(ra, de, width, height);
        }
    }
    const double raHours = ra * 12.0 / M_PI;
    int h = 0, m = 0, s = 0;
    splitDegrees(raHours, h, m, s);
    if (h >= 24)
        h -= 24; // 23 h 59 min 59.6 s carries to 24 h: 0 h
    const double deDeg = de * 180.0 / M_PI;
    int d = 0, dm = 0, ds = 0;
    splitDegrees(std::fabs(deDeg), d, dm, ds);
    const int values[6] = {h, m, s, d, dm, ds};
    for (int i = 0; i < 6; ++i)
        m_boxes[i]->setText(QString::number(values[i]));
    if (deDeg < 0 && (d != 0 || dm != 0 || ds != 0))
        m_boxes[3]->setText(QLatin1Char('-') + m_boxes[3]->text());
    for (int side = 0; side < 2; ++side) {
        splitDegrees((side == 0 ? width : height) * 180.0 / M_PI, d, dm, ds);
        m_boxes[6 + side * 3]->setText(QString::number(d));
        m_boxes[7 + side * 3]->setText(QString::number(dm));
        m_boxes[8 + side * 3]->setText(QString::number(ds));
    }
    SaveRemoteCatalogueSettings();
}

bool RemoteCatalogWindow::SaveRemoteCatalogueSettings()
{
    // Every box is checked before anything is stored: a query never runs on stale values.
    std::int16_t values[12];
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        const double v = m_boxes[i]->text().trimmed().toDouble(&ok);
        if (!ok || !(std::fabs(v) <= 32767.0)) {
            m_boxes[i]->setFocus();
            m_boxes[i]->selectAll();
            m_boxes[i]->setStyleSheet(QStringLiteral("background: #ffd0d0"));
            setLegend(m_messages.texts().text(9903));
            return false;
        }
        m_boxes[i]->setStyleSheet(QString());
        values[i] = std::int16_t(std::nearbyint(v));
    }
    m_params.set(IntKey::RC_catalogue, std::int16_t(m_catalogues->currentIndex()));
    for (int i = 0; i < 12; ++i)
        m_params.set(kBoxKeys[i], values[i]);
    m_params.set(IntKey::RC_de_negzero,
                 m_boxes[3]->text().contains(QLatin1Char('-')) && values[3] == 0 && (values[4] != 0 || values[5] != 0)
                     ? 1
                     : 0);
    m_params.set(IntKey::RC_auto_update, m_autoUpdate->isChecked() ? 1 : 0);
    return true;
}

void RemoteCatalogWindow::send()
{
    if (!SaveRemoteCatalogueSettings())
        return;
    const core::ParamStore &p = m_params;
    double width = p.get(IntKey::RC_fv_x_d) + p.get(IntKey::RC_fv_x_m) / 60.0 + p.get(IntKey::RC_fv_x_s) / 3600.0;
    double height = p.get(IntKey::RC_fv_y_d) + p.get(IntKey::RC_fv_y_m) / 60.0 + p.get(IntKey::RC_fv_y_s) / 3600.0;
    const core::UiTexts &t = m_messages.texts();
    if (width > 4 || height > 4) {
        if (m_fromChart)
            return;
        if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(6002), t.text(6009), core::Yes | core::No, core::No)
            != core::Yes)
            return;
        width = std::min(width, 4.0);
        height = std::min(height, 4.0);
        for (int side = 0; side < 2; ++side) {
            m_boxes[6 + side * 3]->setText(QStringLiteral("4"));
            m_boxes[7 + side * 3]->setText(QStringLiteral("0"));
            m_boxes[8 + side * 3]->setText(QStringLiteral("0"));
        }
        m_autoUpdate->setChecked(false);
        SaveRemoteCatalogueSettings();
    } else if ((width > 2 || height > 2)
               && m_messages.sink().ask(core::MessageIcon::Warning, t.text(6002), t.text(6010), core::Yes | core::No,
                                        core::No)
                      != core::Yes) {
        return;
    }
    const QueryGrid grid = GridForField(width, height);
    m_transferred = 0;
    m_added = 0;
    if (p.get(IntKey::RC_auto_update) == 1 || m_fromChart) {
        // Box centres spread evenly over the chart picture (neighbours overlap).
        for (int c = 0; c < grid.columns; ++c)
            for (int r = 0; r < grid.rows; ++r) {
                double ra = 0, de = 0;
                const double fx = (c + 0.5) / grid.columns, fy = (r + 0.5) / grid.rows;
                if (!m_hooks.picturePlace || !m_hooks.picturePlace(fx, fy, ra, de))
                    continue;
                if (QueryRemoteCatalogueTile(ra, de, grid.boxWidth, grid.boxHeight) == 1)
                    return;
            }
    } else {
        const double ra = (p.get(IntKey::RC_ra_h) + p.get(IntKey::RC_ra_m) / 60.0 + p.get(IntKey::RC_ra_s) / 3600.0) * 15.0;
        const int d = p.get(IntKey::RC_de_d);
        const bool negative = p.get(IntKey::RC_de_negzero) == 1 || d < 0;
        const double de = (negative ? -1.0 : 1.0)
                          * (std::abs(d) + p.get(IntKey::RC_de_m) / 60.0 + p.get(IntKey::RC_de_s) / 3600.0);
        for (const BoxCentre &b : EdgeToEdgeCentres(ra, de, grid))
            if (QueryRemoteCatalogueTile(b.ra, b.de, grid.boxWidth, grid.boxHeight) == 1)
                return;
    }
    setLegend(QString::number(m_added) + t.text(6007) + QString::number(m_transferred) + t.text(6008));
}

std::int16_t RemoteCatalogWindow::QueryRemoteCatalogueTile(double ra, double de, double width, double height)
{
    const core::UiTexts &t = m_messages.texts();
    const QString server = m_hooks.server ? m_hooks.server() : QString();
    setLegend(t.text(5976));
    m_transferStopped = 0;
    m_cancel = false;
    if (server.isEmpty() || !m_hooks.transfer) {
        m_messages.sink().show(core::MessageIcon::Error, t.text(632), t.text(5977));
        return 1;
    }
    const QString page = QDir(m_workFolder).filePath(QStringLiteral("_Qorw_tmp_rc.htm"));
    core::TransferRequest r(core::Durability::Scratch);
    r.url = VizierQueryUrl(server, ra, de, width, height);
    r.target = page;
    r.connectSeconds = 20;
    r.stallSeconds = 30;
    r.limitSeconds = 120;
    m_send->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setLegend(t.text(5982));
    m_running = true;
    // Once data flows, and again after every 50 blocks of 1,024 bytes, the legend says the
    // catalogue's data are coming.
    std::int64_t nextLegend = 1;
    const core::TransferResult result = m_hooks.transfer(r, m_cancel, [&](std::int64_t bytes) {
        if (bytes < nextLegend)
            return;
        setLegend(t.text(5978));
        nextLegend = (bytes / (50 * 1024) + 1) * (50 * 1024);
    });
    m_running = false;
    m_send->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (result.state == core::TransferState::Cancelled || m_transferStopped == -1) {
        setLegend(t.text(5974));
        return 1;
    }
    if (result.state != core::TransferState::Complete) {
        // An HTTP error reads as its code and its reason ("500: Internal Server Error").
        const QString info = result.state != core::TransferState::BadStatus ? result.error
                             : result.error.isEmpty() ? QString::number(result.status)
                                                      : QString::number(result.status) + QStringLiteral(": ") + result.error;
        m_messages.MsgResText(5980, info, -1);
        setLegend(t.text(5981));
        return 1;
    }
    if (QFileInfo(page).size() > (64 << 20)) {
        setLegend(t.text(5983));
        return 1;
    }
    setLegend(t.text(5979));
    const QString cache = QDir(m_workFolder).filePath(QStringLiteral("usnob"));
    QDir().mkpath(cache);
    setLegend(t.text(5984));
    std::int32_t transferred = 0, added = 0;
    const std::int16_t processed = vur::ProcessUsnoBfile(QFile::encodeName(page).toStdString(),
                                                         QFile::encodeName(cache).toStdString(), transferred, added);
    m_transferred += transferred;
    m_added += added;
    if (processed < 0) {
        setLegend(t.text(5986));
        if (processed >= -6)
            m_messages.MsgRes(5987 + (-processed - 1), -1);
        return 1;
    }
    setLegend(t.text(5985) + QStringLiteral(" (") + QString::number(added) + QLatin1Char('/')
              + QString::number(transferred) + QLatin1Char(')'));
    if (m_params.get(IntKey::Star_database) != 16
        && m_messages.sink().ask(core::MessageIcon::Warning, t.text(6002), t.text(6001), core::Yes | core::No, core::No)
               == core::Yes)
        m_params.set(IntKey::Star_database, 16);
    if (m_params.get(IntKey::Star_database) == 16 && m_params.get(IntKey::Display_stars) == 0
        && m_messages.sink().ask(core::MessageIcon::Warning, t.text(6000), t.text(5999), core::Yes | core::No, core::No)
               == core::Yes) {
        m_params.set(IntKey::Display_stars, 1);
        if (m_hooks.starsButtonPressed)
            m_hooks.starsButtonPressed();
    }
    if (m_hooks.refreshChart)
        m_hooks.refreshChart();
    return 0;
}

void RemoteCatalogWindow::stop()
{
    m_send->setEnabled(true);
    const core::UiTexts &t = m_messages.texts();
    if (m_running) {
        m_cancel = true;
        setLegend(t.text(5974));
    } else {
        setLegend(t.text(5975));
    }
    m_transferStopped = -1;
}

void RemoteCatalogWindow::clearCache()
{
    if (m_catalogues->currentIndex() != 0)
        return;
    const core::UiTexts &t = m_messages.texts();
    if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(6002), t.text(6004), core::Yes | core::No, core::No)
        != core::Yes)
        return;
    setLegend(t.text(6006));
    QDir cache(QDir(m_workFolder).filePath(QStringLiteral("usnob")));
    for (const QString &name : cache.entryList({QStringLiteral("b*.cat"), QStringLiteral("b*.acc"),
                                                QStringLiteral("*.dat")},
                                               QDir::Files))
        cache.remove(name);
    vur::ForgetPublishedCatalogues();
    setLegend(t.text(6005));
    if (m_hooks.refreshChart)
        m_hooks.refreshChart();
}

void RemoteCatalogWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qor::catalogues
