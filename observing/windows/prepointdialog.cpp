#include "observing/windows/prepointdialog.h"

#include "core/messages.h"
#include "core/uitexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace qor::observing {

using core::IntKey;

namespace {

struct BoxSpec {
    const char *name;
    int tip;
};

} // namespace

PrepointDialog::PrepointDialog(PrepointDialogContext context, QWidget *parent)
    : QDialog(parent), m_ctx(std::move(context))
{
    const core::UiTexts &t = m_ctx.texts;
    setObjectName(QStringLiteral("fmPrepoint"));
    setWindowTitle(t.text(6455));
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto lineEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(56);
        e->installEventFilter(this);
        m_boxes[QLatin1String(name)] = e;
        return e;
    };
    auto row = [&](int r, const QString &caption, const char *captionName,
                   std::initializer_list<std::pair<const char *, const char *>> boxes) {
        grid->addWidget(label(caption, captionName), r, 0);
        int c = 1;
        for (const auto &[box, unit] : boxes) {
            grid->addWidget(lineEdit(box), r, c++);
            if (unit)
                grid->addWidget(label(QString::fromUtf8(unit), "lblUnit"), r, c);
            ++c;
        }
    };
    grid->addWidget(label(t.text(6489), "lblTargetDateDay"), 0, 1);
    grid->addWidget(label(t.text(6490), "lblTargetDateMonth"), 0, 3);
    grid->addWidget(label(t.text(6491), "lblTargetDateYear"), 0, 5);
    row(1, t.text(6488), "lblTargetDate",
        {{"txtTargetDateDay", nullptr}, {"txtTargetDateMonth", nullptr}, {"txtTargetDateYear", nullptr}});
    row(2, t.text(6456), "lblTargetTime", {{"txtTargetTimeH", "h"}, {"txtTargetTimeM", "m"}, {"txtTargetTimeS", "s"}});
    auto *timeScale = new QHBoxLayout;
    m_ut = new QRadioButton(t.text(6463), this);
    m_ut->setObjectName(QStringLiteral("optTimeUTLoc(0)"));
    m_local = new QRadioButton(t.text(6507), this);
    m_local->setObjectName(QStringLiteral("optTimeUTLoc(1)"));
    m_mapTime = new QPushButton(t.text(6499), this);
    m_mapTime->setObjectName(QStringLiteral("cmdMapDateTime"));
    timeScale->addWidget(m_ut);
    timeScale->addWidget(m_local);
    timeScale->addWidget(m_mapTime);
    grid->addLayout(timeScale, 3, 1, 1, 6);
    row(4, t.text(6457), "lblTargetRa", {{"txtTargetRaH", "h"}, {"txtTargetRaM", "m"}, {"txtTargetRaS", "s"}});
    row(5, t.text(6458), "lblTargetDe", {{"txtTargetDeD", "°"}, {"txtTargetDeM", "'"}, {"txtTargetDeS", "\""}});
    auto *objectRow = new QHBoxLayout;
    m_currentObject = new QPushButton(t.text(6460), this);
    m_currentObject->setObjectName(QStringLiteral("cmdCurrentObject"));
    m_clear = new QPushButton(t.text(6459), this);
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    objectRow->addWidget(m_currentObject);
    objectRow->addWidget(m_clear);
    grid->addLayout(objectRow, 6, 1, 1, 6);

    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("fraOptions"));
    auto *og = new QGridLayout(options);
    og->addWidget(label(t.text(6461), "lblDuration"), 0, 0);
    auto *dh = lineEdit("txtDurationH");
    auto *dm = lineEdit("txtDurationM");
    og->addWidget(dh, 0, 1);
    og->addWidget(label(QStringLiteral("h"), "lblDurationH"), 0, 2);
    og->addWidget(dm, 0, 3);
    og->addWidget(label(QStringLiteral("m"), "lblDurationM"), 0, 4);
    m_allMarks = new QCheckBox(t.text(6462), options);
    m_allMarks->setObjectName(QStringLiteral("chkDisplayAllMinuteMarks"));
    m_currentTarget = new QCheckBox(t.text(6502), options);
    m_currentTarget->setObjectName(QStringLiteral("chkDisplayCurrentTimeTarget"));
    og->addWidget(m_allMarks, 1, 0, 1, 5);
    og->addWidget(m_currentTarget, 2, 0, 1, 5);
    grid->addWidget(options, 7, 0, 1, 7);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(t.text(6464), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 8, 0, 1, 7);

    connect(m_ok, &QPushButton::clicked, this, &PrepointDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_clear, &QPushButton::clicked, this, &PrepointDialog::clearCoordinates);
    connect(m_currentObject, &QPushButton::clicked, this, &PrepointDialog::useCurrentObject);
    connect(m_mapTime, &QPushButton::clicked, this, &PrepointDialog::useChartInstant);
}

QLineEdit *PrepointDialog::box(const char *name) const
{
    const auto it = m_boxes.find(QLatin1String(name));
    return it == m_boxes.end() ? nullptr : it->second;
}

void PrepointDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

void PrepointDialog::activate()
{
    const core::UiTexts &t = m_ctx.texts;
    const bool tips = m_ctx.params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<const char *, int> boxTips[] = {
        {"txtTargetDateDay", 2009},   {"txtTargetDateMonth", 2009}, {"txtTargetDateYear", 2009},
        {"txtTargetTimeH", 1992},     {"txtTargetTimeM", 1993},     {"txtTargetTimeS", 1994},
        {"txtTargetRaH", 1995},       {"txtTargetRaM", 1996},       {"txtTargetRaS", 1997},
        {"txtTargetDeD", 1998},       {"txtTargetDeM", 1999},       {"txtTargetDeS", 2000},
        {"txtDurationH", 2003},       {"txtDurationM", 2004},
    };
    for (const auto &[name, tip] : boxTips)
        box(name)->setToolTip(tips ? t.text(tip) : QString());
    const std::pair<QWidget *, int> tipsOf[] = {
        {m_clear, 2001}, {m_currentObject, 2002}, {m_mapTime, 2012}, {m_allMarks, 2005}, {m_currentTarget, 2013},
        {m_ut, 2006},    {m_local, 2015},         {m_ok, 2007},      {m_cancel, 2008},
    };
    for (const auto &[w, tip] : tipsOf)
        w->setToolTip(tips ? t.text(tip) : QString());
    const auto years = m_ctx.theoryYears ? m_ctx.theoryYears() : std::pair<std::int16_t, std::int16_t>{1800, 2200};
    setForm(FillPrepointForm(m_ctx.params, m_ctx.zoneHours ? m_ctx.zoneHours() : 0.0, years.first, years.second));
    m_currentObject->setEnabled(m_ctx.currentObject && m_ctx.currentObject().has_value());
}

PrepointForm PrepointDialog::form() const
{
    PrepointForm f;
    const std::pair<const char *, QString PrepointForm::*> fields[] = {
        {"txtTargetDateDay", &PrepointForm::day},     {"txtTargetDateMonth", &PrepointForm::month},
        {"txtTargetDateYear", &PrepointForm::year},   {"txtTargetTimeH", &PrepointForm::hour},
        {"txtTargetTimeM", &PrepointForm::minute},    {"txtTargetTimeS", &PrepointForm::second},
        {"txtTargetRaH", &PrepointForm::raH},         {"txtTargetRaM", &PrepointForm::raM},
        {"txtTargetRaS", &PrepointForm::raS},         {"txtTargetDeD", &PrepointForm::deD},
        {"txtTargetDeM", &PrepointForm::deM},         {"txtTargetDeS", &PrepointForm::deS},
        {"txtDurationH", &PrepointForm::durationH},   {"txtDurationM", &PrepointForm::durationM},
    };
    for (const auto &[name, member] : fields)
        f.*member = box(name)->text();
    f.allMinuteMarks = m_allMarks->isChecked();
    f.currentTimeTarget = m_currentTarget->isChecked();
    f.localTime = m_local->isChecked();
    return f;
}

void PrepointDialog::setForm(const PrepointForm &f)
{
    box("txtTargetDateDay")->setText(f.day);
    box("txtTargetDateMonth")->setText(f.month);
    box("txtTargetDateYear")->setText(f.year);
    box("txtTargetTimeH")->setText(f.hour);
    box("txtTargetTimeM")->setText(f.minute);
    box("txtTargetTimeS")->setText(f.second);
    box("txtTargetRaH")->setText(f.raH);
    box("txtTargetRaM")->setText(f.raM);
    box("txtTargetRaS")->setText(f.raS);
    box("txtTargetDeD")->setText(f.deD);
    box("txtTargetDeM")->setText(f.deM);
    box("txtTargetDeS")->setText(f.deS);
    box("txtDurationH")->setText(f.durationH);
    box("txtDurationM")->setText(f.durationM);
    m_allMarks->setChecked(f.allMinuteMarks);
    m_currentTarget->setChecked(f.currentTimeTarget);
    (f.localTime ? m_local : m_ut)->setChecked(true);
}

void PrepointDialog::ok()
{
    const auto years = m_ctx.theoryYears ? m_ctx.theoryYears() : std::pair<std::int16_t, std::int16_t>{1800, 2200};
    const PrepointForm f = form();
    if (const int failed = ValidatePrepointForm(f, years.first, years.second)) {
        m_ctx.messages.MsgRes(failed, 0);
        return;
    }
    StorePrepointForm(f, m_ctx.params, m_ctx.zoneHours ? m_ctx.zoneHours() : 0.0);
    accept();
    if (m_ctx.recomputeChart)
        m_ctx.recomputeChart();
}

void PrepointDialog::clearCoordinates()
{
    for (const char *name : {"txtTargetRaH", "txtTargetRaM", "txtTargetRaS", "txtTargetDeD", "txtTargetDeM",
                             "txtTargetDeS"})
        box(name)->clear();
}

void PrepointDialog::useCurrentObject()
{
    if (!m_ctx.currentObject)
        return;
    const auto o = m_ctx.currentObject();
    if (!o)
        return;
    PrepointForm f = form();
    SetPrepointFormObject(f, o->first, o->second);
    setForm(f);
}

void PrepointDialog::useChartInstant()
{
    if (!m_ctx.chartInstant)
        return;
    PrepointForm f = form();
    SetPrepointFormInstant(f, m_ctx.chartInstant(), m_ctx.zoneHours ? m_ctx.zoneHours() : 0.0, m_local->isChecked());
    setForm(f);
}

void PrepointDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PrepointDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a box selects its whole text, after the click that placed the caret.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

} // namespace qor::observing
