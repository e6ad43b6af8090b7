#include "options/windows/interfacedialogs.h"

#include "core/folders.h"
#include "options/windows/subdialogtooltips.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::options {

using core::IntKey;
using core::StrKey;

namespace {

struct WindowBox {
    const char *name;
    int caption;
    IntKey key;
    int tooltip;
    int frame; // index in kFrames, -1 none
};

// Table order: the order of the fill and of OK.
constexpr WindowBox kWindowBoxes[12] = {
    {"chkOptionsWinMgtControlPannel", 5973, IntKey::Control_pannel, 1902, -1},
    {"chkOptionsWinMgtSaveMsg", 8689, IntKey::Saveparam_msg, 2377, -1},
    {"chkOptionsWinMgtInfoOnTop", 194, IntKey::Info_on_top, 1061, 0},
    {"chkOptionsWinMgtInfoAutoPlace", 195, IntKey::Info_auto_place, 1062, 0},
    {"chkOptionsWinMgtInfoIntegrate", 5917, IntKey::Info_integrate, 1898, 0},
    {"chkOptionsWinMgtInfoGreenOnBlack", 5972, IntKey::Info_integrate_gob, 1901, 0},
    {"chkOptionsWinMgtFindOnTop", 310, IntKey::Find_on_top, 1103, 1},
    {"chkOptionsWinMgtFindIntegrate", 5951, IntKey::Find_integrate, 1899, 1},
    {"chkOptionsWinMgtFindCenter", 7968, IntKey::Find_always_center, 2319, 1},
    {"chkOptionsWinMgtFieldOnTop", 311, IntKey::Field_on_top, 1104, 2},
    {"chkOptionsWinMgtFieldIntegrate", 5952, IntKey::Field_integrate, 1900, 2},
    {"chkOptionsWinMgtExitFullScreenClick", 8684, IntKey::Fullscreen_exit_click, 2374, 3},
};
constexpr std::pair<const char *, int> kFrames[4] = {{"frmOptionsMiscInfoDisplay", 192},
                                                     {"frmOptionsMiscFind", 309},
                                                     {"frmOptionsMiscFieldDefinition", 5915},
                                                     {"frmOptionsMiscFullScreen", 8683}};
constexpr int kPanel = 0, kInfoIntegrate = 4, kGreenOnBlack = 5, kFindIntegrate = 7, kFieldIntegrate = 10;

void pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

WindowOptionsDialog::WindowOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts)
{
    setObjectName(QStringLiteral("fmOptionsWindows"));
    setWindowTitle(texts.text(5913));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    std::array<QVBoxLayout *, 4> frames{};
    for (int i = 0; i < 12; ++i) {
        const WindowBox &b = kWindowBoxes[i];
        m_boxes[i] = new QCheckBox(texts.text(b.caption));
        m_boxes[i]->setObjectName(QLatin1String(b.name));
        if (b.frame < 0) {
            layout->addWidget(m_boxes[i]);
            continue;
        }
        if (!frames[b.frame]) {
            auto *g = new QGroupBox(texts.text(kFrames[b.frame].second));
            g->setObjectName(QLatin1String(kFrames[b.frame].first));
            frames[b.frame] = new QVBoxLayout(g);
            layout->addWidget(g);
        }
        frames[b.frame]->addWidget(m_boxes[i]);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(texts.text(5914));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(m_boxes[kPanel], &QCheckBox::toggled, this, &WindowOptionsDialog::enableRule);
    connect(m_boxes[kInfoIntegrate], &QCheckBox::toggled, this, &WindowOptionsDialog::enableRule);
    connect(ok, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 12; ++i)
            m_params.set(kWindowBoxes[i].key, static_cast<std::int16_t>(m_boxes[i]->isChecked() ? 1 : 0));
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WindowOptionsDialog::enableRule()
{
    const bool panel = m_boxes[kPanel]->isChecked();
    m_boxes[kInfoIntegrate]->setEnabled(panel);
    m_boxes[kFindIntegrate]->setEnabled(panel);
    m_boxes[kFieldIntegrate]->setEnabled(panel);
    m_boxes[kGreenOnBlack]->setEnabled(panel && m_boxes[kInfoIntegrate]->isChecked());
}

void WindowOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool help = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (int i = 0; i < 12; ++i) {
        m_boxes[i]->setToolTip(help ? m_texts.text(kWindowBoxes[i].tooltip) : QString());
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setChecked(m_params.get(kWindowBoxes[i].key) == 1);
    }
    enableRule();
}

// ---- fmOptionsSystem -------------------------------------------------------------------------

SystemOptionsDialog::SystemOptionsDialog(core::ParamStore &params, core::Messages &messages,
                                         core::ScriptRunner &scripts, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_scripts(scripts)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmOptionsSystem"));
    setWindowTitle(t.text(8693));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(t.text(8694));
    frame->setObjectName(QStringLiteral("fraProxy"));
    auto *g = new QGridLayout(frame);
    m_proxy = new QCheckBox(t.text(610));
    m_proxy->setObjectName(QStringLiteral("chkProxy"));
    g->addWidget(m_proxy, 0, 0, 1, 4);
    auto *al = new QLabel(t.text(611));
    al->setObjectName(QStringLiteral("lblProxyAddress"));
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("txtProxyAddress"));
    auto *pl = new QLabel(t.text(612));
    pl->setObjectName(QStringLiteral("lblProxyPort"));
    m_port = new QLineEdit;
    m_port->setObjectName(QStringLiteral("txtProxyPort"));
    g->addWidget(al, 1, 0);
    g->addWidget(m_address, 1, 1);
    g->addWidget(pl, 1, 2);
    g->addWidget(m_port, 1, 3);
    layout->addWidget(frame);
    m_python = new QCheckBox(t.text(8696));
    m_python->setObjectName(QStringLiteral("chkEnablePython"));
    layout->addWidget(m_python);
    auto *interpreterLabel = new QLabel(t.text(9314));
    interpreterLabel->setObjectName(QStringLiteral("lblPythonInterpreter"));
    m_interpreter = new QLineEdit;
    m_interpreter->setObjectName(QStringLiteral("txtPythonInterpreter"));
    m_interpreter->setPlaceholderText(QStringLiteral("/usr/bin/python3"));
    interpreterLabel->setBuddy(m_interpreter);
    layout->addWidget(interpreterLabel);
    layout->addWidget(m_interpreter);
    auto *test = new QPushButton(t.text(8903));
    test->setObjectName(QStringLiteral("cmdTestPython"));
    test->setAutoDefault(false);
    layout->addWidget(test);
    auto *close = new QPushButton(t.text(8303));
    close->setObjectName(QStringLiteral("cmdClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    SelectAllOnFocus(m_address);
    SelectAllOnFocus(m_port);
    SelectAllOnFocus(m_interpreter);
    connect(test, &QPushButton::clicked, this, &SystemOptionsDialog::testPython);
    connect(close, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
}

void SystemOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const core::UiTexts &t = m_messages.texts();
    const bool help = m_params.get(IntKey::Display_tooltips_help) == 1;
    m_proxy->setToolTip(help ? t.text(1181) : QString());
    m_address->setToolTip(help ? t.text(1182) : QString());
    m_port->setToolTip(help ? t.text(1183) : QString());
    m_python->setToolTip(help ? t.text(2379) : QString());
    m_interpreter->setToolTip(help ? t.text(9315) : QString());
    m_proxy->setChecked(m_params.get(IntKey::Proxy_ok) == 1);
    m_address->setText(m_params.get(StrKey::Proxy_address));
    m_port->setText(m_params.get(StrKey::Proxy_port));
    m_python->setChecked(m_params.get(IntKey::Python_enable) == 1);
    m_interpreter->setText(m_params.get(StrKey::Python_interpreter));
}

void SystemOptionsDialog::store()
{
    m_params.set(IntKey::Proxy_ok, static_cast<std::int16_t>(m_proxy->isChecked() ? 1 : 0));
    m_params.set(StrKey::Proxy_address, m_address->text());
    m_params.set(StrKey::Proxy_port, m_port->text());
    m_params.set(IntKey::Python_enable, static_cast<std::int16_t>(m_python->isChecked() ? 1 : 0));
    m_params.set(StrKey::Python_interpreter, core::WholeProgramPath(m_interpreter->text().trimmed()));
    if (stored)
        stored();
}

void SystemOptionsDialog::reject()
{
    store();
    QDialog::reject();
}

void SystemOptionsDialog::testPython()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The interpreter as typed is the one tested.
    m_params.set(StrKey::Python_interpreter, core::WholeProgramPath(m_interpreter->text().trimmed()));
    m_scripts.DetectPython();
    if (!m_scripts.PythonAvailable) {
        QApplication::restoreOverrideCursor();
        m_messages.MsgRes(8899, -1);
        return;
    }
    static const std::pair<const char *, const char *> libraries[3] = {
        {"ephem", "pyEphem"}, {"numpy", "NumPy"}, {"matplotlib", "Matplotlib"}};
    for (const auto &[module, shown] : libraries) {
        pause(pauseMs);
        const std::int16_t r = m_scripts.TestPythonCommand(QLatin1String(module));
        if (r == -1) {
            QApplication::restoreOverrideCursor();
            m_messages.MsgRes2Text(8900, QLatin1String(shown), 8901, -1);
            return;
        }
        if (r != 0) {
            QApplication::restoreOverrideCursor();
            m_messages.MsgResText(8902, QLatin1String(shown), -1);
            return;
        }
    }
    pause(pauseMs);
    QApplication::restoreOverrideCursor();
    m_messages.MsgInfoRes(8904);
}

} // namespace qor::options
