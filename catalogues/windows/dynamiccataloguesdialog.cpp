#include "catalogues/windows/dynamiccataloguesdialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QDateTime>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "vur/vur.h"

namespace qor::catalogues {

using core::DblKey;
using core::IntKey;

namespace {

QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

void setTips(bool on, const core::UiTexts &t, std::initializer_list<std::pair<QWidget *, int>> tips)
{
    for (const auto &[w, n] : tips)
        w->setToolTip(on ? t.text(n) : QString());
}

} // namespace

// ---------------------------------------------------------------------------------------
// fmDCFilter

DCFilterDialog::DCFilterDialog(core::ParamStore &params, core::Messages &messages, DynamicCataloguesWindowHooks &hooks,
                               QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_hooks(hooks)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmDCFilter"));
    setWindowTitle(t.text(8004));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *status = new QGroupBox(t.text(8005));
    status->setObjectName(QStringLiteral("fraMSStatus"));
    auto *statusLayout = new QVBoxLayout(status);
    auto *statusGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_status[i] = new QRadioButton(t.text(8007 + i));
        m_status[i]->setObjectName(QStringLiteral("optMSStatus%1").arg(i));
        statusGroup->addButton(m_status[i], i);
        statusLayout->addWidget(m_status[i]);
    }
    layout->addWidget(status);
    auto *date = new QGroupBox(t.text(8006));
    date->setObjectName(QStringLiteral("fraMSDate"));
    auto *dateLayout = new QGridLayout(date);
    auto *dateGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_date[i] = new QRadioButton(t.text(8009 + i));
        m_date[i]->setObjectName(QStringLiteral("optMSDate%1").arg(i));
        dateGroup->addButton(m_date[i], i);
        dateLayout->addWidget(m_date[i], i, 0, 1, 4);
        m_dates[i] = new QLineEdit;
        m_dates[i]->setObjectName(QStringLiteral("txtMSDate%1").arg(i));
        m_dates[i]->setReadOnly(true);
        m_pick[i] = button(i == 0 ? "imgMSDate0" : "imgMSDate1", QStringLiteral("…"));
        auto *label = new QLabel(t.text(8011 + i));
        dateLayout->addWidget(label, 2 + i, 0);
        dateLayout->addWidget(m_dates[i], 2 + i, 1, 1, 2);
        dateLayout->addWidget(m_pick[i], 2 + i, 3);
    }
    auto *months = new QHBoxLayout;
    for (int k = 0; k <= 12; ++k) {
        m_months[k] = button("cmdMSmonth", k == 0 ? QStringLiteral("!") : QString::number(k));
        m_months[k]->setObjectName(QStringLiteral("cmdMSmonth%1").arg(k));
        m_months[k]->setMaximumWidth(34);
        months->addWidget(m_months[k]);
        connect(m_months[k], &QPushButton::clicked, this, [this, k] { monthButton(k); });
    }
    dateLayout->addLayout(months, 4, 0, 1, 4);
    layout->addWidget(date);
    m_class = new QCheckBox(t.text(8046));
    m_class->setObjectName(QStringLiteral("chkMSDisplayClass"));
    layout->addWidget(m_class);
    m_close = button("cmdClose", t.text(8013));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    connect(statusGroup, &QButtonGroup::idClicked, this,
            [this](int i) { m_params.set(IntKey::Dc_filter_ms_status, std::int16_t(i)); });
    connect(dateGroup, &QButtonGroup::idClicked, this, [this](int i) {
        m_params.set(IntKey::Dc_filter_ms_date, std::int16_t(i));
        enableDates();
    });
    for (int i = 0; i < 2; ++i)
        connect(m_pick[i], &QPushButton::clicked, this, [this, i] {
            double jd = m_params.get(i == 0 ? DblKey::Dc_filter_ms_start : DblKey::Dc_filter_ms_end);
            if (m_hooks.pickDate && m_hooks.pickDate(jd)) {
                m_params.set(i == 0 ? DblKey::Dc_filter_ms_start : DblKey::Dc_filter_ms_end, jd);
                showDates();
            }
        });
    connect(m_close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void DCFilterDialog::enableDates()
{
    const bool on = m_date[1]->isChecked();
    for (QPushButton *b : m_pick)
        b->setEnabled(on);
    for (QPushButton *b : m_months)
        b->setEnabled(on);
}

void DCFilterDialog::showDates()
{
    const core::UiTexts &t = m_messages.texts();
    for (int i = 0; i < 2; ++i) {
        vur::DateRecord d;
        vur::JulianDay2Date(m_params.get(i == 0 ? DblKey::Dc_filter_ms_start : DblKey::Dc_filter_ms_end), 1, d);
        m_dates[i]->setText(QString::number(d.Day) + QLatin1Char(' ') + t.text(5082 + d.Month));
    }
}

void DCFilterDialog::activate()
{
    const core::UiTexts &t = m_messages.texts();
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    setTips(tips, t, {{m_status[0], 2323}, {m_status[1], 2324}, {m_date[0], 2325}, {m_date[1], 2326},
                      {m_pick[0], 2327}, {m_pick[1], 2328}, {m_months[0], 2330}, {m_close, 2329}});
    for (int k = 1; k <= 12; ++k)
        m_months[k]->setToolTip(tips ? t.text(5082 + k) : QString());
    m_status[m_params.get(IntKey::Dc_filter_ms_status) == 1 ? 1 : 0]->setChecked(true);
    m_date[m_params.get(IntKey::Dc_filter_ms_date) == 1 ? 1 : 0]->setChecked(true);
    enableDates();
    m_class->setChecked(m_params.get(IntKey::Dc_filter_ms_class) == 1);
    const double chart = chartJulianDay();
    if (m_params.get(DblKey::Dc_filter_ms_start) < 0)
        m_params.set(DblKey::Dc_filter_ms_start, chart);
    if (m_params.get(DblKey::Dc_filter_ms_end) < 0)
        m_params.set(DblKey::Dc_filter_ms_end, chart);
    showDates();
}

double DCFilterDialog::chartJulianDay() const
{
    // JD 2440587.5 is 1970-01-01 0h UT.
    return m_hooks.chartJulianDay ? m_hooks.chartJulianDay()
                                  : double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 2440587.5;
}

void DCFilterDialog::monthButton(int k)
{
    vur::DateRecord chart;
    vur::JulianDay2Date(chartJulianDay(), 1, chart);
    const int month = k == 0 ? chart.Month : k;
    vur::DateRecord first;
    first.Day = 1;
    first.Month = std::int16_t(month);
    first.Year = chart.Year;
    vur::DateRecord last = first;
    last.Day = vur::DaysInMonth(std::int16_t(month), chart.Year);
    m_params.set(DblKey::Dc_filter_ms_start, vur::Date2JulianDay(first));
    m_params.set(DblKey::Dc_filter_ms_end, vur::Date2JulianDay(last));
    showDates();
}

void DCFilterDialog::closeWindow()
{
    const double start = m_params.get(DblKey::Dc_filter_ms_start), end = m_params.get(DblKey::Dc_filter_ms_end);
    if (end < start) {
        m_params.set(DblKey::Dc_filter_ms_start, end);
        m_params.set(DblKey::Dc_filter_ms_end, start);
    }
    m_params.set(IntKey::Dc_filter_ms_class, m_class->isChecked() ? 1 : 0);
    accept();
}

void DCFilterDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// fmDynamicCatalogues

DynamicCataloguesDialog::DynamicCataloguesDialog(core::ParamStore &params, core::Messages &messages, QString workFolder,
                                                 DynamicCatalogueHosts hosts, std::array<QString, 3> userAddresses,
                                                 DynamicCataloguesWindowHooks hooks, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_workFolder(std::move(workFolder)),
      m_hosts(std::move(hosts)), m_userAddresses(std::move(userAddresses)), m_hooks(std::move(hooks))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmDynamicCatalogues"));
    setWindowTitle(t.text(5910));
    auto *layout = new QGridLayout(this);
    auto *frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("fraDCCatalogues"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_options = new QButtonGroup(this);
    const QString captions[3] = {t.text(6875), QStringLiteral("Exoplanet Transit Database"), t.text(7840)};
    for (int i = 0; i < 3; ++i) {
        m_option[i] = new QRadioButton(captions[i]);
        m_option[i]->setObjectName(QStringLiteral("optDynamicCatalogue%1").arg(i));
        m_options->addButton(m_option[i], i);
        frameLayout->addWidget(m_option[i]);
    }
    layout->addWidget(frame, 0, 0, 4, 1);
    m_display = new QCheckBox(t.text(6876));
    m_display->setObjectName(QStringLiteral("chkDCDisplay"));
    m_highlight = new QCheckBox(t.text(6877));
    m_highlight->setObjectName(QStringLiteral("chkDCHighlight"));
    m_ignoreMag = new QCheckBox(t.text(6963));
    m_ignoreMag->setObjectName(QStringLiteral("chkDCIgnoreMagFilter"));
    layout->addWidget(m_display, 0, 1, 1, 3);
    layout->addWidget(m_highlight, 1, 1, 1, 3);
    layout->addWidget(m_ignoreMag, 2, 1, 1, 3);
    auto *every = new QHBoxLayout;
    auto *label1 = new QLabel(t.text(6878));
    label1->setObjectName(QStringLiteral("lblDCAutoUpdate1"));
    m_interval = new QLineEdit;
    m_interval->setObjectName(QStringLiteral("txtDCAutoUpdate"));
    m_interval->setMaximumWidth(50);
    auto *label2 = new QLabel(t.text(6879));
    label2->setObjectName(QStringLiteral("lblDCAutoUpdate2"));
    every->addWidget(label1);
    every->addWidget(m_interval);
    every->addWidget(label2);
    every->addStretch();
    layout->addLayout(every, 3, 1, 1, 3);
    const char *listNames[3] = {"cmbArasbeam", "cmbExoplanet", "cmbMeteor"};
    const char *labelNames[3] = {"lblPathArasbeam", "lblPathExoplanet", "lblPathMeteor"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(t.text(8859 + i));
        label->setObjectName(QLatin1String(labelNames[i]));
        m_lists[i] = new QComboBox;
        m_lists[i]->setObjectName(QLatin1String(listNames[i]));
        m_lists[i]->setMinimumWidth(420);
        layout->addWidget(label, 4 + i, 0);
        layout->addWidget(m_lists[i], 4 + i, 1, 1, 3);
        connect(m_lists[i], &QComboBox::activated, this, [this, i] { validateAddress(i); });
    }
    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("txtLog"));
    m_log->setReadOnly(true);
    m_log->setMinimumHeight(120);
    layout->addWidget(m_log, 7, 0, 1, 4);
    m_immediate = button("cmdDCImmediateUpdate", t.text(6880));
    m_filter = button("cmdFilter", t.text(8003));
    m_close = button("cmdDCClose", t.text(6881));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_immediate);
    bottom->addWidget(m_filter);
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom, 8, 0, 1, 4);

    connect(m_options, &QButtonGroup::idClicked, this, [this](int i) { select(i); });
    auto flag = [this](QCheckBox *box, std::int16_t DynamicCatalogueEntry::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_filling)
                return;
            m_table[std::size_t(selected())].*field = on ? -1 : 0;
            if (m_hooks.tableChanged)
                m_hooks.tableChanged(m_table);
        });
    };
    flag(m_display, &DynamicCatalogueEntry::Displayed);
    flag(m_highlight, &DynamicCatalogueEntry::Highlighted);
    flag(m_ignoreMag, &DynamicCatalogueEntry::IgnoreMagnitudeFilter);
    connect(m_interval, &QLineEdit::editingFinished, this, [this] { validateInterval(); });
    connect(m_interval, &QLineEdit::textEdited, this, [this] { m_intervalReset = false; });
    connect(m_immediate, &QPushButton::clicked, this, [this] { immediateUpdate(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(m_filter, &QPushButton::clicked, this, [this] {
        if (!m_filterDialog)
            m_filterDialog = new DCFilterDialog(m_params, m_messages, m_hooks, this);
        m_filterDialog->activate();
        m_filterDialog->exec();
    });

    DynamicCatalogueHooks h;
    h.transfer = [this](const core::TransferRequest &r) {
        return m_hooks.transfer ? m_hooks.transfer(r) : core::TransferResult{};
    };
    // Log lines are written only while the window is shown.
    h.log = [this](const QString &line) {
        if (isVisible())
            AppendDynamicCatalogueLog(line);
    };
    h.status = [this](int name, int code) {
        if (m_hooks.status)
            m_hooks.status(name, code);
    };
    h.refreshChart = [this] {
        if (m_hooks.refreshChart)
            m_hooks.refreshChart();
    };
    h.busyCursor = [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    };
    h.text = [this](int n) { return m_messages.texts().text(n); };
    h.succeeded = [this](int number) {
        if (isVisible())
            AppendDynamicCatalogueLog(LastUpdateLine(m_table[std::size_t(number - 1)].LastUpdate,
                                                     m_params.get(IntKey::Date_format)));
    };
    m_updater = std::make_unique<DynamicCatalogueUpdater>(m_workFolder, std::move(h));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrDynamicCatalogues"));
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

DynamicCataloguesDialog::~DynamicCataloguesDialog() = default;

int DynamicCataloguesDialog::selected() const
{
    const int id = m_options->checkedId();
    return id < 0 ? 0 : id;
}

void DynamicCataloguesDialog::load()
{
    m_table = ReadDynamicCatalogueTable(m_params);
    m_addresses = BuildDynamicCatalogueAddresses(m_hosts, m_userAddresses);
    const IntKey keys[3] = {IntKey::Dc_url_arasbeam, IntKey::Dc_url_exoplanet, IntKey::Dc_url_meteor};
    for (int i = 0; i < 3; ++i) {
        m_lists[i]->clear();
        m_lists[i]->addItems(m_addresses.lists[std::size_t(i)]);
        int choice = m_params.get(keys[i]);
        m_urls[std::size_t(i)] = DynamicCatalogueAddressInUse(m_addresses, i, choice);
        m_params.set(keys[i], std::int16_t(choice));
    }
    if (m_hooks.tableChanged)
        m_hooks.tableChanged(m_table);
    m_timer->start();
}

void DynamicCataloguesDialog::setToolTips()
{
    setTips(m_params.get(IntKey::Display_tooltips_help) == 1, m_messages.texts(),
            {{m_option[0], 2064}, {m_option[1], 2083}, {m_option[2], 2303}, {m_display, 2065}, {m_highlight, 2066},
             {m_ignoreMag, 2084}, {m_interval, 2067}, {m_immediate, 2068}, {m_close, 2069}, {m_filter, 2322},
             {m_lists[0], 2420}, {m_lists[1], 2421}, {m_lists[2], 2422}});
}

void DynamicCataloguesDialog::activate()
{
    setToolTips();
    const IntKey keys[3] = {IntKey::Dc_url_arasbeam, IntKey::Dc_url_exoplanet, IntKey::Dc_url_meteor};
    for (int i = 0; i < 3; ++i) {
        const int v = m_params.get(keys[i]);
        m_lists[i]->setCurrentIndex(v >= 0 && v < m_lists[i]->count() ? v : 0);
    }
    int option = m_params.get(IntKey::Dc_catalogue);
    if (option < 0 || option > 2)
        option = 0;
    ClearDynamicCatalogueLog();
    m_option[option]->setChecked(true);
    select(option);
    // The log shows the selected catalogue's last update only once.
    ClearDynamicCatalogueLog();
    AppendDynamicCatalogueLog(LastUpdateLine(m_table[std::size_t(option)].LastUpdate, m_params.get(IntKey::Date_format)));
}

void DynamicCataloguesDialog::select(int index)
{
    m_filling = true;
    m_ignoreMag->setEnabled(index <= 1);
    m_filter->setEnabled(index == 2);
    const DynamicCatalogueEntry &e = m_table[std::size_t(index)];
    m_display->setChecked(e.Displayed == -1);
    m_highlight->setChecked(e.Highlighted == -1);
    m_ignoreMag->setChecked(e.IgnoreMagnitudeFilter == -1);
    m_interval->setText(QString::number(e.AutoUpdateHours));
    m_intervalReset = false;
    m_filling = false;
    const QString line = LastUpdateLine(e.LastUpdate, m_params.get(IntKey::Date_format));
    if (!line.isEmpty())
        AppendDynamicCatalogueLog(line);
}

void DynamicCataloguesDialog::validateInterval()
{
    // The "0" shown after a refused value is not a value the user typed: the catalogue keeps
    // its interval until the box is edited again.
    if (m_intervalReset)
        return;
    bool ok = false;
    const int v = m_interval->text().trimmed().toInt(&ok);
    DynamicCatalogueEntry &e = m_table[std::size_t(selected())];
    if (!ok || v < 0 || v > 100) {
        m_messages.MsgRes(ok ? 6883 : 6882, 0);
        m_interval->setText(QStringLiteral("0"));
        m_intervalReset = true;
        return;
    }
    e.AutoUpdateHours = std::int16_t(v);
}

void DynamicCataloguesDialog::validateAddress(int index)
{
    const IntKey keys[3] = {IntKey::Dc_url_arasbeam, IntKey::Dc_url_exoplanet, IntKey::Dc_url_meteor};
    int choice = m_lists[index]->currentIndex();
    m_urls[std::size_t(index)] = DynamicCatalogueAddressInUse(m_addresses, index, choice);
    m_params.set(keys[index], std::int16_t(choice));
}

void DynamicCataloguesDialog::tick()
{
    const QDateTime now = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
    m_updater->Tick(m_table, LocalJulianDay(now), m_urls);
}

void DynamicCataloguesDialog::immediateUpdate()
{
    if (m_updater->running()) {
        AppendDynamicCatalogueLog(QStringLiteral("Mise à jour déjà en cours : demande ignorée"));
        return;
    }
    const int index = selected();
    const QDateTime now = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
    m_table[std::size_t(index)].LastUpdate = LocalJulianDay(now);
    m_updater->UpdateDynamicCatalogue(index + 1, m_urls[std::size_t(index)]);
}

void DynamicCataloguesDialog::closeWindow()
{
    validateInterval();
    hide();
    WriteDynamicCatalogueTable(m_params, m_table);
    m_params.set(IntKey::Dc_catalogue, std::int16_t(selected()));
    bool any = false;
    for (const DynamicCatalogueEntry &e : m_table)
        any = any || e.Displayed == -1;
    if (m_params.get(IntKey::Display_dynamic_catalogues) == 0 && any) {
        const core::UiTexts &t = m_messages.texts();
        if (m_messages.sink().ask(core::MessageIcon::Question, t.text(6965), t.text(6964), core::Yes | core::No,
                                  core::No)
                == core::Yes
            && m_hooks.switchDisplayOn)
            m_hooks.switchDisplayOn();
    }
    if (m_hooks.tableChanged)
        m_hooks.tableChanged(m_table);
    if (m_hooks.refreshChart)
        m_hooks.refreshChart();
}

void DynamicCataloguesDialog::AppendDynamicCatalogueLog(const QString &text)
{
    if (m_log->toPlainText().isEmpty())
        m_log->setPlainText(text);
    else
        m_log->appendPlainText(text);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void DynamicCataloguesDialog::ClearDynamicCatalogueLog()
{
    m_log->clear();
}

void DynamicCataloguesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qor::catalogues
