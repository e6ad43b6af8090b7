/*
 * Builds the console's tabbed command panel and the objects that put its questions to the user.
 * The constructor creates the controls page by page, fills them from the stored parameters and
 * wires clicks to the ConsoleController, which carries out the commands. Controls are registered
 * under their console names, and the controller's signals use those names to enable, disable or
 * untick them. Read-only displays are registered separately as cells, which showCell fills and
 * colours. One event filter handles text selection, leaving an exposure field, the cooler report
 * and the exposure bar's size.
 */
#include "observatory/windows/consolecommands.h"
#include "observatory/console/alarms.h"
#include "observatory/console/focusing.h"
#include "core/colourhelpers.h"
#include "observatory/windows/releaseaction.h"
#include "observatory/windows/consoledialogs.h"

#include "observatory/link/controllerlink.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace qor::observatory {

using core::IntKey;
using core::SngKey;
using core::StrKey;

// ---- Maintenance target ---------------------------------------------------------------------

MaintenanceTargetDialog::MaintenanceTargetDialog(const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTarvMaintenance"));
    setWindowTitle(texts.text(7857));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(texts.text(7858), this);
    caption->setObjectName(QStringLiteral("lblControllers"));
    layout->addWidget(caption);
    auto *group = new QButtonGroup(this);
    const int captions[6] = {7859, 7860, 7861, 7862, 8233, 8647};
    // The button's id in the group is its position k, which the accept handler below turns into
    // the target number, so the order of the captions decides which target an option stands for.
    for (int k = 0; k < 6; ++k) {
        auto *option = new QRadioButton(texts.text(captions[k]), this);
        option->setObjectName(QStringLiteral("optController(%1)").arg(k));
        group->addButton(option, k);
        layout->addWidget(option);
        m_choices << option;
    }
    m_choices[0]->setChecked(true);
    auto *buttons = new QDialogButtonBox(this);
    auto *apply = buttons->addButton(texts.text(7864), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("cmdApply"));
    auto *cancel = buttons->addButton(texts.text(7863), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    // Wide enough for its whole caption in the window manager's title bar (whose font may be
    // larger and bold) beside the bar's buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    // The title is measured in a bold font a quarter larger than the dialog's own, for example
    // 12.5 points for 10, and 160 pixels are added for the title bar's buttons. The layout's own
    // width wins when it is larger.
    setMinimumWidth(std::max(layout->sizeHint().width(), QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 160));
    connect(buttons, &QDialogButtonBox::accepted, this, [this, group] {
        const int k = group->checkedId();
        // Targets start at 3: the first option, or none checked, gives 3, and options 1 to 5 give
        // 4 to 8. choice() undoes this mapping, so the two must change together.
        m_target = k <= 0 ? 3 : k + 3;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_target = 3;
        reject();
    });
}

void MaintenanceTargetDialog::showEvent(QShowEvent *event)
{
    // Each opening offers "Aucun" first.
    m_choices[0]->setChecked(true);
    // Also covers leaving by Escape or by the title bar, which do not pass through the button box:
    // only the accept handler sets another value, so a dismissed dialog reports 3.
    m_target = 3;
    QDialog::showEvent(event);
}

QAbstractButton *MaintenanceTargetDialog::choice(int target) const
{
    // Takes a target number as stored in m_target, not a position: 5 returns the option at
    // position 2. A number outside the offered range gives a null pointer.
    return target == 3 ? m_choices.value(0) : m_choices.value(target - 3);
}

// ---- Asker --------------------------------------------------------------------------------

WindowAsker::WindowAsker(QWidget &window, core::MessageSink &sink, const core::UiTexts &texts)
    : m_window(window), m_sink(sink), m_texts(texts)
{
}

Answer WindowAsker::ask(const QString &title, const QString &text, bool withCancel)
{
    return askWithIcon(QuestionIcon::Warning, title, text, withCancel);
}

// Translates between the console's own icon and answer types and those of the message sink. No is
// the default button, and a result other than Yes or Cancel also counts as No, so a question that
// gets no clear answer never confirms the action.
Answer WindowAsker::askWithIcon(QuestionIcon icon, const QString &title, const QString &text, bool withCancel)
{
    const int buttons = core::Yes | core::No | (withCancel ? core::Cancel : 0);
    const core::MessageIcon shown = icon == QuestionIcon::Question   ? core::MessageIcon::Question
                                    : icon == QuestionIcon::Critical ? core::MessageIcon::Error
                                                                     : core::MessageIcon::Warning;
    switch (m_sink.ask(shown, title, text, buttons, core::No)) {
    case core::Yes: return Answer::Yes;
    case core::Cancel: return Answer::Cancel;
    default: return Answer::No;
    }
}

void WindowAsker::message(const QString &text, bool error)
{
    m_sink.show(error ? core::MessageIcon::Error : core::MessageIcon::Warning, m_texts.text(3), text);
}

void WindowAsker::information(const QString &text)
{
    m_sink.show(core::MessageIcon::Information, m_texts.text(3), text);
}

// A cancelled box returns a null string, which also tests as empty, so a caller that checks
// isEmpty treats cancelling and entering nothing alike.
QString WindowAsker::input(const QString &title, const QString &prompt)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(&m_window, title, prompt, QLineEdit::Normal, {}, &ok);
    return ok ? typed : QString();
}

// A presetTarget of 0 or more answers at once without opening the dialog. Otherwise this blocks
// until the dialog closes; the result of exec can be ignored because the dialog's target is 3
// unless it was accepted.
int WindowAsker::maintenanceTarget()
{
    if (presetTarget >= 0)
        return presetTarget;
    MaintenanceTargetDialog dialog(m_texts, &m_window);
    dialog.exec();
    return dialog.target();
}

void WindowAsker::setBusy(bool busy)
{
    // Counts nested requests, so that an inner operation ending does not remove the wait cursor of
    // an outer one: after true, true, false the count is 1 and the cursor stays. A surplus false
    // is held at 0, otherwise the next true would show nothing.
    m_busy += busy ? 1 : -1;
    if (m_busy < 0)
        m_busy = 0;
    if (m_busy > 0)
        m_window.setCursor(Qt::WaitCursor);
    else
        m_window.unsetCursor();
}

void WindowAsker::openUrl(const QString &url)
{
    // Only a web address is handed to the desktop's browser; a page it cannot show is said.
    const QUrl u(url);
    if (u.isValid() && (u.scheme() == u"http" || u.scheme() == u"https"))
        core::ShellOpen(u.toString(), [this](const QString &reason) {
            m_sink.show(core::MessageIcon::Warning, m_texts.text(3), reason);
        });
}

// ---- Panel --------------------------------------------------------------------------------

namespace {
// Makes the name under which an on/off button is registered and looked up, for example
// cmdTarvOnOff(12); the number is the same index that cmdTarvOnOff of the controller receives.
QString onOff(int i)
{
    return QStringLiteral("cmdTarvOnOff(%1)").arg(i);
}
} // namespace

// The order of construction matters in places: the focus group copies the exposure filter list,
// and the pass that applies the enabled states must run after the last control is registered.
// Click actions capture this and read the member controls when clicked, so a button may be made
// before the box or field it reads.
ConsoleCommandsPanel::ConsoleCommandsPanel(ConsoleController &console, const core::UiTexts &texts, QWidget *parent)
    : QTabWidget(parent), m_console(console), m_texts(texts)
{
    setObjectName(QStringLiteral("tabCommands"));
    core::ParamStore &params = console.params();
    const QString on = texts.text(10462), off = texts.text(10463);
    // Adds a caption and its pair of buttons. An "on" command has the given index and its "off"
    // command the next one, so a row with 12 sends 12 and 13. The widgets are made without a
    // parent; the grid, already installed on its group box, gives them one.
    auto switchRow = [&](QGridLayout *grid, int row, const QString &caption, int onIndex) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(button(onOff(onIndex), on, nullptr, [this, onIndex] { m_console.cmdTarvOnOff(onIndex); }), row, 1);
        grid->addWidget(button(onOff(onIndex + 1), off, nullptr, [this, onIndex] { m_console.cmdTarvOnOff(onIndex + 1); }), row, 2);
    };

    // Roof, lights, fans, flat box and sound.
    auto *page1 = new QWidget;
    auto *p1 = new QHBoxLayout(page1);
    auto *roofBox = new QGroupBox(texts.text(7718));
    auto *roof = new QGridLayout(roofBox);
    roof->addWidget(button(QStringLiteral("cmdRoofOpenClose(0)"), texts.text(7719), roofBox, [this] {
        m_console.roofOpenClose(0, m_force->isChecked(), m_partial->isChecked());
    }), 0, 0);
    roof->addWidget(button(QStringLiteral("cmdRoofOpenClose(1)"), texts.text(7720), roofBox, [this] {
        m_console.roofOpenClose(1, m_force->isChecked(), m_partial->isChecked());
    }), 0, 1);
    roof->addWidget(button(QStringLiteral("cmdRoofStop"), texts.text(10460), roofBox, [this] { m_console.roofStop(); }), 0, 2);
    m_force = check(QStringLiteral("chkRoofForceMovement"), texts.text(7728), roofBox);
    m_partial = check(QStringLiteral("chkRoofPartialOpen"), texts.text(8371), roofBox);
    m_partialCount = new QComboBox(roofBox);
    m_partialCount->setObjectName(QStringLiteral("cmbRoofPartialCount"));
    m_partialCount->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    const int count = params.get(IntKey::Tarv_roof_partial_count);
    // The parameter holds the position in the list and not the number shown: a stored 2 selects
    // "3". Values outside 0 to 4 fall back to the first entry.
    m_partialCount->setCurrentIndex(count >= 0 && count < 5 ? count : 0);
    m_controls.insert(m_partialCount->objectName(), m_partialCount);
    // activated is emitted for a choice of the user only, so setting the index from the program
    // does not write the parameter again.
    connect(m_partialCount, &QComboBox::activated, this, [this](int i) {
        m_console.params().set(IntKey::Tarv_roof_partial_count, std::int16_t(i));
    });
    roof->addWidget(m_force, 1, 0);
    roof->addWidget(m_partial, 1, 1);
    roof->addWidget(m_partialCount, 1, 2);
    roof->addWidget(button(QStringLiteral("cmdQueryPhotcell"), texts.text(10461), roofBox, [this] { m_console.queryPhotcell(); }), 2, 0, 1, 3);
    p1->addWidget(roofBox);

    auto *lightsBox = new QGroupBox(texts.text(7722));
    auto *lights = new QGridLayout(lightsBox);
    switchRow(lights, 0, texts.text(7723), 0);
    switchRow(lights, 1, texts.text(7724), 2);
    p1->addWidget(lightsBox);

    auto *fansBox = new QGroupBox(texts.text(7733));
    auto *fans = new QGridLayout(fansBox);
    switchRow(fans, 0, texts.text(7734), 12);
    switchRow(fans, 1, texts.text(7735), 14);
    switchRow(fans, 2, texts.text(8117), 16);
    p1->addWidget(fansBox);

    auto *flatBox = new QGroupBox(texts.text(7789));
    auto *flat = new QGridLayout(flatBox);
    switchRow(flat, 0, texts.text(8118), 32);
    switchRow(flat, 1, texts.text(7790), 34);
    p1->addWidget(flatBox);
    p1->addStretch();
    addTab(page1, texts.text(10488));

    // Power outlets, PC, emergency shutdown.
    auto *page2 = new QWidget;
    auto *p2 = new QHBoxLayout(page2);
    auto *powerBox = new QGroupBox(texts.text(7736));
    auto *power = new QGridLayout(powerBox);
    const int captions[7] = {7738, 7739, 7740, 7741, 7742, 7743, 7744};
    // The seven outlets in two columns of rows.
    for (int k = 0; k < 7; ++k) {
        // The first four outlets fill rows 0 to 3 on the left, the other three start again at row
        // 0 on the right. For k = 5 this gives row 1, column 3 and index 28, so its buttons send
        // 28 for on and 29 for off.
        const int row = k % 4, col = k / 4 * 3, index = 18 + 2 * k;
        power->addWidget(new QLabel(texts.text(captions[k])), row, col);
        power->addWidget(button(onOff(index), on, powerBox, [this, index] { m_console.cmdTarvOnOff(index); }), row, col + 1);
        power->addWidget(button(onOff(index + 1), off, powerBox, [this, index] { m_console.cmdTarvOnOff(index + 1); }), row, col + 2);
    }
    auto *lock = check(QStringLiteral("chkPowerLock"), texts.text(7737), powerBox);
    lock->setChecked(params.get(IntKey::Tarv_power_lock) == 1);
    // clicked, unlike toggled, is not emitted by setChecked, so restoring the stored state or
    // unticking the box from the program leaves the parameter as it is.
    connect(lock, &QCheckBox::clicked, this, [this](bool ticked) {
        m_console.params().set(IntKey::Tarv_power_lock, std::int16_t(ticked ? 1 : 0));
    });
    // Takes the place an eighth outlet would have had, row 3 of the right-hand columns, so another
    // outlet in the table above would need the lock moved.
    power->addWidget(lock, 3, 3, 1, 3);
    m_ippsManage = button(QStringLiteral("cmdIPPSManage"), QStringLiteral("IPPS…"), powerBox, [this] { openPowerSwitch(); });
    power->addWidget(m_ippsManage, 4, 0, 1, 3);
    p2->addWidget(powerBox);

    auto *pcBox = new QGroupBox(texts.text(7738));
    auto *pc = new QVBoxLayout(pcBox);
    pc->addWidget(button(QStringLiteral("cmdPCWakeUp"), texts.text(7729), pcBox, [this] { m_console.pcWakeUp(); }));
    pc->addWidget(button(QStringLiteral("cmdPCShutdown"), texts.text(7730), pcBox, [this] { m_console.pcShutdown(); }));
    pc->addStretch();
    p2->addWidget(pcBox);

    auto *stopBox = new QGroupBox(texts.text(8021));
    auto *stop = new QVBoxLayout(stopBox);
    stop->addWidget(button(QStringLiteral("cmdShutdownLaunch"), texts.text(8023), stopBox, [this] { m_console.shutdownLaunch(); }));
    stop->addWidget(button(QStringLiteral("cmdShutdownReset"), texts.text(8024), stopBox, [this] { m_console.shutdownReset(); }));
    stop->addWidget(button(QStringLiteral("cmdAutoShutdown"), QStringLiteral("0/1"), stopBox, [this] { m_console.autoShutdownToggle(); }));
    stop->addStretch();
    p2->addWidget(stopBox);
    p2->addStretch();
    addTab(page2, texts.text(10489));

    // Telescope: mount, cap, jog pad.
    auto *page3 = new QWidget;
    auto *p3 = new QHBoxLayout(page3);
    auto *mountBox = new QGroupBox(texts.text(8076));
    auto *mount = new QGridLayout(mountBox);
    using MB = ConsoleController::MountButton;
    struct MountRow {
        const char *name;
        int caption;
        MB button;
    } mountRows[] = {
        {"cmdMountConnect", 10464, MB::Connect},   {"cmdMountDisconnect", 10465, MB::Disconnect},
        {"cmdMountInit", 10466, MB::Init},         {"cmdMountPark", 10467, MB::Park},
        {"cmdMountTrackOn", 10490, MB::TrackOn},   {"cmdMountTrackOff", 10491, MB::TrackOff},
        {"cmdMountStop", 10460, MB::Stop},         {"cmdMountCapOpen", 10492, MB::CapOpen},
        {"cmdMountCapClose", 8103, MB::CapClose},
    };
    int r = 0;
    for (const MountRow &m : mountRows) {
        // The value is copied into the click action, because the table is local to the constructor
        // and is gone by the time somebody clicks.
        const MB b = m.button;
        mount->addWidget(button(QString::fromLatin1(m.name), texts.text(m.caption), mountBox, [this, b] { m_console.mountCommand(b); }), r / 2, r % 2);
        ++r;
    }
    // After the nine table entries r is 9, so this button lands in row 4, column 1, beside the
    // last entry. It is added apart from the table because it calls mountUnpark and not
    // mountCommand.
    mount->addWidget(button(QStringLiteral("cmdMountUnpark"), texts.text(10468), mountBox, [this] { m_console.mountUnpark(); }), r / 2, r % 2);
    p3->addWidget(mountBox);

    auto *jogBox = new QGroupBox(texts.text(10494));
    auto *jog = new QGridLayout(jogBox);
    // The index is what the controller receives, while row and column only place the key on the
    // pad. Indices 0 to 3 go clockwise from north, 4 is the centre and 5 to 8 are the diagonals,
    // so rearranging the pad must not renumber the keys.
    struct JogKey {
        int index, row, col;
        const char *caption;
    } keys[] = {{5, 0, 0, "NO"}, {0, 0, 1, "N"}, {6, 0, 2, "NE"}, {3, 1, 0, "O"}, {4, 1, 1, "■"},
                {1, 1, 2, "E"},  {7, 2, 0, "SO"}, {2, 2, 1, "S"}, {8, 2, 2, "SE"}};
    for (const JogKey &k : keys) {
        const int index = k.index;
        auto *b = button(QStringLiteral("cmdJog(%1)").arg(index), QString::fromUtf8(k.caption), jogBox, [this, index] {
            // Step and unit are read at the moment of the click. The step goes on as the text
            // typed, without a check here, and the unit as its position in the list: 0 for
            // degrees, 1 for minutes, 2 for seconds.
            m_console.jog(index, m_jogStep->text(), m_jogUnit->currentIndex());
        });
        b->setMaximumWidth(44);
        jog->addWidget(b, k.row, k.col);
    }
    m_jogStep = new QLineEdit(QLocale().toString(double(params.get(SngKey::Tarv_mount_jog_val))), jogBox);
    m_jogStep->setObjectName(QStringLiteral("txtJog"));
    m_jogStep->setMaximumWidth(70);
    m_controls.insert(m_jogStep->objectName(), m_jogStep);
    m_jogUnit = new QComboBox(jogBox);
    m_jogUnit->setObjectName(QStringLiteral("cmbJog"));
    m_jogUnit->addItems({QStringLiteral("deg."), QStringLiteral("min."), QStringLiteral("sec.")});
    const int unit = params.get(IntKey::Tarv_mount_jog_unit);
    // A stored unit outside the three entries selects degrees; passing such an index on would
    // leave the box without a selection or be meaningless to jog.
    m_jogUnit->setCurrentIndex(unit >= 0 && unit <= 2 ? unit : 0);
    m_controls.insert(m_jogUnit->objectName(), m_jogUnit);
    jog->addWidget(m_jogStep, 0, 3);
    jog->addWidget(m_jogUnit, 1, 3);
    jog->addWidget(button(QStringLiteral("cmdGotoCalibr"), QStringLiteral("C/G"), jogBox, [this] { openGotoCalibr(); }), 2, 3);
    p3->addWidget(jogBox);
    auto *focusSlot = new QVBoxLayout; // filled once the exposure lists exist
    p3->addLayout(focusSlot);
    p3->addStretch();
    addTab(page3, texts.text(8075));

    // Camera and exposures, guiding, cloud sensor.
    auto *page4 = new QWidget;
    auto *p4 = new QHBoxLayout(page4);
    auto *cameraBox = new QGroupBox(texts.text(8570));
    auto *camera = new QGridLayout(cameraBox);
    camera->addWidget(button(QStringLiteral("cmdCameraConnect"), texts.text(10464), cameraBox, [this] { m_console.cameraConnect(); }), 0, 0);
    camera->addWidget(button(QStringLiteral("cmdCameraDisconnect"), texts.text(10465), cameraBox, [this] { m_console.cameraDisconnect(); }), 0, 1);
    camera->addWidget(new QLabel(texts.text(10469)), 1, 0, 1, 2);
    camera->addWidget(button(QStringLiteral("cmdCoolerOn"), on, cameraBox, [this] { m_console.coolerOn(); }), 2, 0);
    camera->addWidget(button(QStringLiteral("cmdCoolerOff"), off, cameraBox, [this] { m_console.coolerOff(); }), 2, 1);
    camera->addWidget(new QLabel(texts.text(8200)), 3, 0, 1, 2);
    camera->addWidget(button(QStringLiteral("cmdGuidingOn"), on, cameraBox, [this] { m_console.guidingOn(); }), 4, 0);
    camera->addWidget(button(QStringLiteral("cmdGuidingOff"), off, cameraBox, [this] { m_console.guidingOff(); }), 4, 1);
    auto *setPoint = new QLineEdit(cameraBox);
    setPoint->setObjectName(QStringLiteral("txtTempSetPoint"));
    setPoint->setMaximumWidth(70);
    setPoint->setProperty("tipText", 10456);
    m_controls.insert(setPoint->objectName(), setPoint);
    // Return sends the set point and then selects the text, so that the next value typed replaces
    // the old one. Merely leaving this field sends nothing, as the event filter reports only the
    // four exposure fields.
    connect(setPoint, &QLineEdit::returnPressed, this, [this, setPoint] {
        m_console.coolerSetPoint(setPoint->text());
        setPoint->selectAll();
    });
    camera->addWidget(new QLabel(texts.text(10457)), 6, 0);
    camera->addWidget(setPoint, 6, 1);
    setPoint->installEventFilter(this);
    // Must come before the exposure caption and the alarm box are registered as cells:
    // addTemperatureRows greys every cell it finds in m_cells, which at this point are just its
    // own four.
    addTemperatureRows(camera, 7);
    auto *calibration = check(QStringLiteral("chkGuidingCalibration"), texts.text(10474), cameraBox);
    calibration->setChecked(params.get(IntKey::Tarv_guiding_calibration) == 1);
    connect(calibration, &QCheckBox::clicked, this, [this](bool t) { m_console.params().set(IntKey::Tarv_guiding_calibration, std::int16_t(t)); });
    camera->addWidget(calibration, 5, 0);
    auto *guidingLog = check(QStringLiteral("chkGuidingLog"), texts.text(10475), cameraBox);
    guidingLog->setChecked(params.get(IntKey::Tarv_guiding_log) == 1);
    connect(guidingLog, &QCheckBox::clicked, this, [this](bool t) { m_console.params().set(IntKey::Tarv_guiding_log, std::int16_t(t)); });
    camera->addWidget(guidingLog, 5, 1);
    p4->addWidget(cameraBox);

    auto *expBox = new QGroupBox(texts.text(8123));
    auto *exp = new QGridLayout(expBox);
    m_expType = new QComboBox(expBox);
    m_expType->setObjectName(QStringLiteral("cmbCameraExpType"));
    m_expType->addItems({QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("Flat"), QStringLiteral("Bias")});
    m_controls.insert(m_expType->objectName(), m_expType);
    // Makes an exposure field and registers it under its name, so that the controller can enable
    // and disable it like the buttons.
    auto line = [&](const char *name) {
        auto *e = new QLineEdit(expBox);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(90);
        m_controls.insert(e->objectName(), e);
        return e;
    };
    m_expTime = line("txtCameraExposure");
    m_expCount = line("txtCameraNbExposures");
    m_fileRoot = line("txtCameraFileRoot");
    m_fileIndex = line("txtCameraFileIndex");
    // The filter selects the text on entry and tells the controller when one of these fields loses
    // the focus.
    for (QLineEdit *field : {m_expTime, m_expCount, m_fileRoot, m_fileIndex})
        field->installEventFilter(this);
    m_filter = new QComboBox(expBox);
    m_filter->setObjectName(QStringLiteral("cmbCameraFilterList(0)"));
    // The list position is the filter number used throughout, 0 to 7, so the parameters have to be
    // added in this order even when a name is empty.
    for (StrKey k : {StrKey::Tarv_filter_1, StrKey::Tarv_filter_2, StrKey::Tarv_filter_3, StrKey::Tarv_filter_4,
                     StrKey::Tarv_filter_5, StrKey::Tarv_filter_6, StrKey::Tarv_filter_7, StrKey::Tarv_filter_8})
        m_filter->addItem(params.get(k));
    m_controls.insert(m_filter->objectName(), m_filter);
    // The binning choice in its frame, which the camera's state enables and disables.
    auto *binningFrame = new QFrame(expBox);
    binningFrame->setObjectName(QStringLiteral("fraTarv(12)"));
    auto *binningLayout = new QHBoxLayout(binningFrame);
    binningLayout->setContentsMargins(0, 0, 0, 0);
    m_binning = new QComboBox(binningFrame);
    m_binning->setObjectName(QStringLiteral("optCameraBinning"));
    m_binning->addItems({QStringLiteral("1×1"), QStringLiteral("2×2"), QStringLiteral("3×3"), QStringLiteral("4×4")});
    binningLayout->addWidget(m_binning);
    // The frame is registered and not the combo box: disabling a parent widget disables its
    // children, so one name governs the whole binning choice.
    m_controls.insert(binningFrame->objectName(), binningFrame);
    m_comp = new QComboBox(expBox);
    m_comp->setObjectName(QStringLiteral("cmbCompTempFocus"));
    m_comp->addItems({texts.text(8324), texts.text(8325), texts.text(8326)});
    m_controls.insert(m_comp->objectName(), m_comp);
    m_dither = check(QStringLiteral("chkDithering"), texts.text(10470), expBox);
    m_save = check(QStringLiteral("chkCameraSaveImage"), texts.text(8315), expBox);
    m_shared = check(QStringLiteral("chkCameraSharedFolder"), texts.text(8133), expBox);
    exp->addWidget(m_expType, 0, 0);
    exp->addWidget(new QLabel(texts.text(10495)), 0, 1);
    exp->addWidget(m_expTime, 0, 2);
    exp->addWidget(new QLabel(texts.text(10496)), 0, 3);
    exp->addWidget(m_expCount, 0, 4);
    exp->addWidget(button(QStringLiteral("cmdCameraOneExposure"), QStringLiteral("1"), expBox, [this] {
        // setText alone does not report the new count. Moving the focus into the field does so
        // indirectly, since the event filter passes the count to the controller when the user
        // leaves it.
        m_expCount->setText(QStringLiteral("1"));
        m_expCount->setFocus();
    }), 0, 5);
    exp->addWidget(new QLabel(texts.text(8134)), 1, 0);
    exp->addWidget(m_fileRoot, 1, 1, 1, 2);
    exp->addWidget(new QLabel(texts.text(8203)), 1, 3);
    exp->addWidget(m_fileIndex, 1, 4);
    exp->addWidget(m_filter, 2, 0);
    exp->addWidget(binningFrame, 2, 1);
    exp->addWidget(new QLabel(texts.text(8327)), 2, 2);
    exp->addWidget(m_comp, 2, 3, 1, 2);
    exp->addWidget(m_dither, 3, 0);
    exp->addWidget(m_save, 3, 1, 1, 2);
    exp->addWidget(m_shared, 3, 3, 1, 3);
    exp->addWidget(button(QStringLiteral("cmdCameraExposure(0)"), texts.text(10471), expBox, [this] { m_console.cameraStart(exposureForm()); }), 4, 0);
    exp->addWidget(button(QStringLiteral("cmdCameraExposure(1)"), texts.text(10472), expBox, [this] { m_console.cameraAbort(); }), 4, 1, 1, 2);
    exp->addWidget(button(QStringLiteral("cmdCameraExposure(2)"), texts.text(10473), expBox, [this] { m_console.cameraPurge(m_shared->isChecked()); }), 4, 3, 1, 3);
    // Button 3 pops up the exposure menu, whose entry opens the delayed exposure.
    m_exposureMenu = new QMenu(this);
    m_exposureMenu->setObjectName(QStringLiteral("MenuExposureContext"));
    QAction *delayed = m_exposureMenu->addAction(texts.text(8330), this, [this] { openDelayedExposure(); });
    delayed->setObjectName(QStringLiteral("MenuItemDelayedExposure"));
    // A menu entry is a QAction and not a widget, so it needs its own table; setControlEnabled
    // looks into both.
    m_actions.insert(delayed->objectName(), delayed);
    exp->addWidget(button(QStringLiteral("cmdCameraExposure(3)"), QStringLiteral("..."), expBox, [this] {
        m_exposureMenu->popup(QCursor::pos());
    }), 4, 6);
    exp->addWidget(exposureProgress(expBox), 5, 0, 1, 7);
    // Initial values as the console loads them; a type change loads that type's values.
    const int type = params.get(IntKey::Tarv_camera_exptype);
    // The program sets this index before the signal below is connected, and activated would not
    // fire for it anyway. The stored texts that follow are therefore not replaced by
    // loadExposureType during start-up.
    m_expType->setCurrentIndex(type >= 0 && type <= 3 ? type : 0);
    // Shown in the user's number format, with a decimal comma where the locale has one; the text
    // is later handed to the controller as it stands.
    m_expTime->setText(QLocale().toString(double(params.get(SngKey::Tarv_camera_exposure))));
    m_expCount->setText(QString::number(params.get(IntKey::Tarv_camera_nbexposures)));
    m_fileRoot->setText(params.get(StrKey::Tarv_camera_fileroot));
    m_fileIndex->setText(QString::number(params.get(IntKey::Tarv_camera_fileindex)));
    const int filter = params.get(IntKey::Tarv_filter_index);
    // Like the other list positions restored here, a stored value outside the list falls back to
    // the first entry, so currentIndex does not give -1 to the exposure form.
    m_filter->setCurrentIndex(filter >= 0 && filter <= 7 ? filter : 0);
    const int binning = params.get(IntKey::Tarv_camera_binning);
    m_binning->setCurrentIndex(binning >= 0 && binning <= 3 ? binning : 0);
    const int comp = params.get(IntKey::Tarv_comp_temp_focus);
    m_comp->setCurrentIndex(comp >= 0 && comp <= 2 ? comp : 0);
    m_dither->setChecked(params.get(IntKey::Tarv_dithering) == 1);
    m_save->setChecked(params.get(IntKey::Tarv_camera_saveimage) == 1);
    m_shared->setChecked(params.get(IntKey::Tarv_camera_sharedfolder) == 1);
    connect(m_expType, &QComboBox::activated, this, &ConsoleCommandsPanel::loadExposureType);
    p4->addWidget(expBox);
    p4->addStretch();
    addTab(page4, texts.text(10497));

    // Weather, alarms, programs, maintenance.
    auto *page5 = new QWidget;
    auto *p5 = new QHBoxLayout(page5);
    auto *cwBox = new QGroupBox(texts.text(7743));
    auto *cw = new QGridLayout(cwBox);
    cw->addWidget(button(QStringLiteral("cmdCloudWatcherOn"), on, cwBox, [this] { m_console.cloudSensorOn(); }), 0, 0);
    cw->addWidget(button(QStringLiteral("cmdCloudWatcherOff"), off, cwBox, [this] { m_console.cloudSensorOff(); }), 0, 1);
    auto *cwLog = check(QStringLiteral("chkCwLog"), texts.text(10475), cwBox);
    cwLog->setChecked(params.get(IntKey::Tarv_cw_log) == 1);
    connect(cwLog, &QCheckBox::clicked, this, [this](bool t) { m_console.params().set(IntKey::Tarv_cw_log, std::int16_t(t)); });
    cw->addWidget(cwLog, 1, 0, 1, 2);
    p5->addWidget(cwBox);

    auto *alarmBox = new QGroupBox(texts.text(8334));
    auto *alarm = new QGridLayout(alarmBox);
    auto *alarms = check(QStringLiteral("chkAlarms"), texts.text(8334), alarmBox);
    alarms->setChecked(params.get(IntKey::Tarv_alarms_on) == 1);
    // Its face is a cell of the console: the connection, the alarms and the disconnection
    // colour it.
    m_cells.insert(alarms->objectName(), alarms);
    // Goes through the controller and not straight to the parameter as the log boxes do, because
    // switching the alarms is a command of the console.
    connect(alarms, &QCheckBox::clicked, this, [this](bool t) { m_console.setAlarmsOn(t); });
    alarm->addWidget(alarms, 0, 0);
    alarm->addWidget(button(QStringLiteral("cmdAlarmStop"), texts.text(10460), alarmBox, [this] { m_console.alarmStop(); }), 0, 1);
    addAlarmButtons(alarm);
    p5->addWidget(alarmBox);

    auto *autoBox = new QGroupBox(texts.text(10458));
    auto *autoLayout = new QVBoxLayout(autoBox);
    autoLayout->addWidget(button(QStringLiteral("MenuItemAutomaticStart"), texts.text(8169), autoBox, [this] { m_console.automaticStart(); }));
    autoLayout->addWidget(button(QStringLiteral("MenuItemAutomaticStop"), texts.text(8170), autoBox, [this] { m_console.automaticStop(); }));
    p5->addWidget(autoBox);

    auto *progBox = new QGroupBox(texts.text(8465));
    auto *prog = new QVBoxLayout(progBox);
    // The panel does not open the program editor itself; it emits a signal and leaves that to
    // whoever owns the panel. The two buttons below act directly on the controller.
    prog->addWidget(button(QStringLiteral("cmdObsProg(0)"), texts.text(10810), progBox, [this] { emit programEditorRequested(); }));
    prog->addWidget(button(QStringLiteral("cmdObsProg(1)"), texts.text(10476), progBox, [this] { m_console.obsProgStop(1); }));
    prog->addWidget(button(QStringLiteral("cmdObsProg(2)"), texts.text(10477), progBox, [this] { m_console.obsProgStop(2); }));
    p5->addWidget(progBox);

    auto *maintBox = new QGroupBox(texts.text(10498));
    auto *maint = new QVBoxLayout(maintBox);
    m_maintenance = new QComboBox(maintBox);
    m_maintenance->setObjectName(QStringLiteral("cmbMaintenance"));
    // The order is part of the command: the position of the chosen entry, 0 to 8, is what
    // maintenance receives. Inserting or moving an entry changes the operation behind the ones
    // after it.
    for (int n : {7911, 7867, 7868, 7869, 7870, 7918, 7921, 7871, 8355})
        m_maintenance->addItem(texts.text(n));
    m_controls.insert(m_maintenance->objectName(), m_maintenance);
    maint->addWidget(m_maintenance);
    maint->addWidget(button(QStringLiteral("cmdMaintenance"), texts.text(10479), maintBox, [this] {
        m_console.maintenance(m_maintenance->currentIndex());
    }));
    p5->addWidget(maintBox, 1);
    addTab(page5, texts.text(10499));

    // Done last although the group stands on the telescope page, since it copies the entries and
    // the selection of m_filter, which exists only once the exposure page is built.
    addFocusGroup(focusSlot);

    // Every control starts as the console state says; controls it never named stay usable.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        // The table of states is asked with contains first, so that a control absent from it keeps
        // its usable default instead of taking the false a plain lookup would give.
        const auto &enabled = console.state().enabled;
        if (enabled.contains(it.key()))
            it.value()->setEnabled(enabled.value(it.key()));
    }
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(console.state().isEnabled(it.key()));
    // From here on changes arrive one by one under the control's name; the pass above has applied
    // what the state already held.
    connect(&console, &ConsoleController::controlEnabled, this, &ConsoleCommandsPanel::setControlEnabled);
    connect(&console, &ConsoleController::linkAlarm, this, [] { QApplication::beep(); });
    // The endurance test's message: white on dark red, Escape ends the test.
    connect(&console, &ConsoleController::maintenanceMessage, this, [this](const QString &message) {
        if (message.isEmpty()) {
            // An empty message means the display is over. Hiding the dialog does not emit
            // rejected, so closing it this way does not abort the test.
            if (m_enduranceBox)
                m_enduranceBox->hide();
            return;
        }
        // Built once and then reused, so the rejected signal is connected a single time and later
        // messages only replace the label's text.
        if (!m_enduranceBox) {
            m_enduranceBox = new QDialog(window(), Qt::Tool);
            m_enduranceBox->setObjectName(QStringLiteral("fmMessage"));
            m_enduranceBox->setWindowTitle(m_texts.text(3));
            m_enduranceBox->setStyleSheet(QStringLiteral("background-color: rgb(192, 0, 0); color: white;"));
            auto *layout = new QVBoxLayout(m_enduranceBox);
            auto *label = new QLabel(m_enduranceBox);
            label->setObjectName(QStringLiteral("lblMsg"));
            label->setMinimumWidth(320);
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
            // Escape rejects the dialog: the test stops at once.
            connect(m_enduranceBox, &QDialog::rejected, this, [this] { m_console.abortEndurance(); });
        }
        m_enduranceBox->findChild<QLabel *>(QStringLiteral("lblMsg"))->setText(message);
        m_enduranceBox->show();
        // Without the keyboard focus the box would not receive the Escape key.
        m_enduranceBox->setFocus();
    });
    connect(&console, &ConsoleController::controlUnticked, this, [this](const QString &name) {
        // The cast gives null both for an unknown name and for a control that is no check box, and
        // either is ignored. setChecked does not emit clicked, so the handlers that store settings
        // or send commands do not run.
        if (auto *c = qobject_cast<QCheckBox *>(m_controls.value(name)))
            c->setChecked(false);
    });
}

// Makes a push button, registers it under its console name and binds the action to its click. The
// name must be unique in the panel: a second control under the same name would replace the first
// in the table, and the first could no longer be enabled or disabled.
QPushButton *ConsoleCommandsPanel::button(const QString &name, const QString &caption, QWidget *parent, std::function<void()> action)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog push buttons are auto-default, and Return in a line edit would then press one of
    // them; commands to the equipment must come from a deliberate click.
    b->setAutoDefault(false);
    m_controls.insert(name, b);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

// Registers a check box but binds no action: some boxes are only read when a command is sent, and
// those that store a setting connect their own handler.
QCheckBox *ConsoleCommandsPanel::check(const QString &name, const QString &caption, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    m_controls.insert(name, c);
    return c;
}

// Looks in the widgets and in the menu entries, so the controller need not know which kind a name
// belongs to. A name found in neither table has no effect.
void ConsoleCommandsPanel::setControlEnabled(const QString &name, bool on)
{
    if (QWidget *w = m_controls.value(name))
        w->setEnabled(on);
    if (QAction *a = m_actions.value(name))
        a->setEnabled(on);
}

// Collects the exposure page as it stands, with numbers still as typed text and choices as list
// positions; binning 0, for example, means 1×1. Nothing is checked or converted here, so that is
// left to the receiver.
ExposureForm ConsoleCommandsPanel::exposureForm() const
{
    ExposureForm f;
    f.type = m_expType->currentIndex();
    f.time = m_expTime->text();
    f.count = m_expCount->text();
    f.fileRoot = m_fileRoot->text();
    f.fileIndex = m_fileIndex->text();
    f.binning = m_binning->currentIndex();
    f.filter = m_filter->currentIndex();
    f.filterName = m_filter->currentText();
    f.compensation = m_comp->currentIndex();
    f.dithering = m_dither->isChecked();
    f.saveImage = m_save->isChecked();
    f.sharedFolder = m_shared->isChecked();
    return f;
}

// Runs when the user picks an exposure type and overwrites four fields with that type's defaults,
// so what was typed there is replaced. Types follow the list: 0 Light, 1 Dark, 2 Flat, 3 Bias.
void ConsoleCommandsPanel::loadExposureType(int type)
{
    const ExposureForm f = m_console.exposureDefaults(type);
    m_fileRoot->setText(f.fileRoot);
    m_fileIndex->setText(f.fileIndex);
    m_expTime->setText(f.time);
    m_expCount->setText(f.count);
    // A bias frame has no exposure time of its own, so the field is closed for type 3. Filter and
    // focus compensation are open for Light and Flat, the types that take light through the
    // optics, and dithering for Light alone.
    m_expTime->setEnabled(type <= 2);
    m_filter->setEnabled(type == 0 || type == 2);
    m_comp->setEnabled(type == 0 || type == 2);
    m_dither->setEnabled(type == 0);
}

} // namespace qor::observatory

namespace qor::observatory {

// Focusing ("Focus", "AF", "FS" act on the release of any mouse button; Shift on "Focus"
// initialises the focuser), the focus filter list and the sky calibration.
void ConsoleCommandsPanel::addFocusGroup(QBoxLayout *page)
{
    auto *focus = new FocusCommands(m_console, m_texts, m_console.asker(), &m_console);
    focus->setObjectName(QStringLiteral("focusCommands"));
    // Lets the focusing code change the filter of the exposure page without knowing the panel; the
    // focus list made below keeps its own selection.
    focus->selectExposureFilter = [this](int filter) { m_filter->setCurrentIndex(filter); };
    auto *box = new QGroupBox(m_texts.text(8160));
    auto *grid = new QGridLayout(box);
    auto *filters = new QComboBox(box);
    filters->setObjectName(QStringLiteral("cmbCameraFilterList(1)"));
    // Copies the names and the selection as they are now. The two lists are independent
    // afterwards; reloadFilterLists refreshes the names in both and finds this one through its
    // registration in m_controls.
    for (int i = 0; i < m_filter->count(); ++i)
        filters->addItem(m_filter->itemText(i));
    filters->setCurrentIndex(m_filter->currentIndex());
    m_controls.insert(filters->objectName(), filters);
    grid->addWidget(filters, 0, 0, 1, 3);
    const char *captions[3] = {"Focus", "AF", "FS"};
    for (int i = 0; i < 3; ++i) {
        // The click action is deliberately empty: the work hangs on the ReleaseAction below, and
        // an action here as well would run a focusing command twice for a left click.
        auto *b = button(QStringLiteral("cmdPerformFocus(%1)").arg(i), QString::fromLatin1(captions[i]), box, [] {});
        if (i == 0)
            b->setProperty("tipText", 2376);
        new ReleaseAction(b, [this, focus, filters, i](Qt::KeyboardModifiers mods) {
            // i tells the three commands apart: 0 for Focus, 1 for AF, 2 for FS. The filter comes
            // from this group's own list, the compensation from the exposure page, and both are
            // read when the button is released.
            focus->performFocus(i, mods.testFlag(Qt::ShiftModifier), filters->currentIndex(), m_comp->currentIndex());
        });
        grid->addWidget(b, 1, i);
    }
    grid->addWidget(button(QStringLiteral("cmdSkyCalibration"), QStringLiteral("Calibr."), box, [focus] { focus->skyCalibration(); }), 2, 0, 1, 3);
    // The sky-calibration mode beside its button: "PP" (setting 1) or "A.n" (setting 2); the
    // console's activation selects the one of Tarv_skycalibr_mode.
    auto *modes = new QButtonGroup(box);
    const char *modeCaptions[2] = {"PP", "A.n"};
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(modeCaptions[i]), box);
        o->setObjectName(QStringLiteral("optSkyCalibrationMode(%1)").arg(i));
        modes->addButton(o, i);
        m_controls.insert(o->objectName(), o);
        grid->addWidget(o, 3, i);
    }
    page->addWidget(box);
}

} // namespace qor::observatory

namespace qor::observatory {

// The alarm timer and its tones, the Set (options at the alarms page) and Test buttons; the
// alarm timer runs while the console is connected.
void ConsoleCommandsPanel::addAlarmButtons(QGridLayout *grid)
{
    // The monitor is handed ownership of its sound output. The test button and the activation
    // watcher below keep plain pointers to the monitor, so it has to outlive both.
    auto *monitor = new AlarmMonitor(m_console, m_texts, std::make_unique<core::ProcessSoundOutput>(), &m_console);
    monitor->setObjectName(QStringLiteral("alarmMonitor"));
    // Only announces the wish to see the alarm options; the receiver of the signal opens them.
    grid->addWidget(button(QStringLiteral("cmdAlarmSet"), m_texts.text(8335), grid->parentWidget(), [this] {
        emit alarmSettingsRequested();
    }), 1, 0);
    grid->addWidget(button(QStringLiteral("cmdAlarmTest"), QStringLiteral("Test"), grid->parentWidget(), [monitor] {
        monitor->playTest();
    }), 1, 1);
    // The console's activation from another window of the program ends a silence; the user
    // coming back from another program, or a box of the console closing, does not.
    if (QWidget *w = window())
        new ActivationFromProgram(w, [monitor] { monitor->windowActivated(); });
}

// Puts changed filter names into the exposure list and the focus list without losing the user's
// choice in either. It has to be called after the names in the parameters change, since the lists
// hold copies of them.
void ConsoleCommandsPanel::reloadFilterLists()
{
    const core::ParamStore &params = m_console.params();
    QStringList names;
    for (StrKey k : {StrKey::Tarv_filter_1, StrKey::Tarv_filter_2, StrKey::Tarv_filter_3, StrKey::Tarv_filter_4,
                     StrKey::Tarv_filter_5, StrKey::Tarv_filter_6, StrKey::Tarv_filter_7, StrKey::Tarv_filter_8})
        names << params.get(k);
    for (const char *name : {"cmbCameraFilterList(0)", "cmbCameraFilterList(1)"}) {
        auto *list = qobject_cast<QComboBox *>(m_controls.value(QString::fromLatin1(name)));
        if (!list)
            continue;
        // Remembered before clear, which resets the selection to -1. Each list gets its own
        // position back, so the two may keep different filters; without a valid earlier position
        // the first filter is chosen.
        const int index = list->currentIndex();
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(index >= 0 && index < names.size() ? index : 0);
    }
}

} // namespace qor::observatory

namespace qor::observatory {

// The console's small windows, made on first use, modal over the console.
void ConsoleCommandsPanel::openGotoCalibr()
{
    // The member keeps the dialog between uses, so a second click brings the same window to the
    // front, with its contents, instead of stacking a new one.
    if (!m_gotoCalibr)
        m_gotoCalibr = new GotoCalibrDialog(m_console, m_texts, window());
    m_gotoCalibr->show();
    m_gotoCalibr->raise();
    m_gotoCalibr->activateWindow();
}

void ConsoleCommandsPanel::openDelayedExposure()
{
    if (!m_delayed) {
        m_delayed = new DelayedExposureDialog(m_console, m_texts, window());
        // These functions read the panel each time the dialog calls them, so it sees the current
        // exposure time, binning and filter even if they changed since it was made.
        m_delayed->exposureText = [this] { return m_expTime->text(); };
        m_delayed->binning = [this] { return m_binning->currentIndex(); };
        m_delayed->filter = [this] { return m_filter->currentIndex(); };
        // Assigned only when the dialog is first made, so chooseDate has to be set on the panel
        // before the first opening.
        m_delayed->chooseDate = chooseDate;
    }
    m_delayed->show();
    m_delayed->raise();
    m_delayed->activateWindow();
}

void ConsoleCommandsPanel::openPowerSwitch()
{
    ControllerLink &link = m_console.link();
    // Refreshes the outlet states before they are examined; the check that follows would otherwise
    // judge an earlier reading.
    link.ReadIppsOutlets();
    const auto &states = m_console.state().IppsRoleState;
    // A single role with the state -1 is enough to refuse: the user gets an error message and the
    // window stays closed, or stays as it was if already open.
    if (std::any_of(states.begin(), states.end(), [](std::int16_t s) { return s == -1; })) {
        m_console.asker().message(m_texts.text(7902), true);
        return;
    }
    if (!m_powerSwitch)
        m_powerSwitch = new PowerSwitchDialog(m_console, m_texts, window());
    m_powerSwitch->show();
    m_powerSwitch->raise();
    m_powerSwitch->activateWindow();
}

} // namespace qor::observatory

namespace qor::observatory {

// The camera's temperature (double-click: the cooler's report), the set point in use and the
// two gauges of the deviation and of the cooler's power, as the camera statuses fill them.
void ConsoleCommandsPanel::addTemperatureRows(QGridLayout *grid, int row)
{
    // Makes a display box that takes neither typing nor focus. It goes into m_cells and not
    // m_controls, so showCell fills it while the enabling of controls passes it by.
    auto field = [this](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(70);
        e->setAlignment(Qt::AlignRight);
        m_cells.insert(e->objectName(), e);
        return e;
    };
    // Makes a small coloured square. Filling its own background is required, because showCell
    // colours it through the palette's Window role, which a plain frame does not paint by itself.
    auto gauge = [this](const char *name, int tip) {
        auto *shape = new QFrame;
        shape->setObjectName(QString::fromLatin1(name));
        shape->setFrameShape(QFrame::Box);
        shape->setFixedSize(16, 16);
        shape->setAutoFillBackground(true);
        shape->setToolTip(m_texts.text(tip));
        m_cells.insert(shape->objectName(), shape);
        return shape;
    };
    auto pair = [](QWidget *a, QWidget *b) {
        auto *box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(a);
        box->addWidget(b);
        box->addStretch();
        return box;
    };
    QLineEdit *current = field("txtTempCurrent");
    // For the double-click that asks for the cooler's report. The selection on entry does not
    // apply here, because the filter skips read-only fields.
    current->installEventFilter(this);
    grid->addWidget(new QLabel(m_texts.text(10540)), row, 0);
    grid->addLayout(pair(current, gauge("shpTempStatus", 10542)), row, 1);
    grid->addWidget(new QLabel(m_texts.text(10541)), row + 1, 0);
    grid->addLayout(pair(field("txtTempSetCurrent"), gauge("shpPowerStatus", 10543)), row + 1, 1);
    // Empty and grey until the first camera status.
    for (QWidget *w : m_cells)
        showCell(w->objectName(), Cell{QString(), colours::Grey, colours::Black, {}});
    // These two replace the grey just given by the loop, so they must follow it: the set point
    // takes the button colour and the measured temperature a white field.
    showCell(QStringLiteral("txtTempSetCurrent"), Cell{QString(), colours::ButtonFace, colours::Black, {}});
    showCell(QStringLiteral("txtTempCurrent"), Cell{QString(), colours::White, colours::Black, {}});
}

// The exposure under way: a bar over its frame with the caption the camera statuses give.
QWidget *ConsoleCommandsPanel::exposureProgress(QWidget *parent)
{
    // The outer frame is the full length of the exposure, and m_exposureBar inside it is the part
    // done. The bar is left out of the layout because placeExposureBar sets its geometry by hand;
    // only the caption is laid out.
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("shpCurrentExposure(0)"));
    frame->setFrameShape(QFrame::Box);
    frame->setFixedHeight(QFontMetrics(font()).height() + 8);
    m_exposureBar = new QFrame(frame);
    m_exposureBar->setObjectName(QStringLiteral("shpCurrentExposure(1)"));
    m_exposureBar->setAutoFillBackground(true);
    auto *caption = new QLabel(frame);
    caption->setObjectName(QStringLiteral("lblCurrentExposure"));
    // Lets the bar behind the caption show through, so the text stays readable over both the
    // filled and the empty part.
    caption->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(caption);
    // Only the caption is a cell. showCell recognises it by name and from there colours the bar,
    // resizes it and shows or hides the frame.
    m_cells.insert(caption->objectName(), caption);
    // Reports the frame's resizes to eventFilter, which places the bar again; no layout would do
    // it.
    frame->installEventFilter(this);
    // Hidden between exposures, its place kept.
    QSizePolicy policy = frame->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    frame->setSizePolicy(policy);
    frame->hide();
    return frame;
}

// Shows a cell's text and colours on the widget of that name, choosing the palette roles by the
// widget's kind. It returns false for a name the panel does not hold, so a caller can tell that
// nothing was shown.
bool ConsoleCommandsPanel::showCell(const QString &name, const Cell &cell)
{
    QWidget *w = m_cells.value(name);
    if (!w)
        return false;
    // The set point's box takes the system's button face where the status says so.
    const QColor back = qAlpha(cell.back) == 0 ? palette().color(QPalette::Button) : QColor::fromRgb(cell.back);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(cell.caption);
        e->setToolTip(cell.tip);
        QPalette p = e->palette();
        // A line edit paints its field with the Base role, so setting Window, as for the other
        // kinds, would not change its colour.
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::Text, QColor::fromRgb(cell.fore));
        e->setPalette(p);
    } else if (auto *label = qobject_cast<QLabel *>(w); label && name == u"lblCurrentExposure") {
        label->setText(cell.caption);
        QPalette p = m_exposureBar->palette();
        p.setColor(QPalette::Window, back);
        m_exposureBar->setPalette(p);
        // The cell carries no percentage: the bar's length comes from the console state, which
        // therefore has to be up to date before the caption is shown.
        placeExposureBar();
        // The frame is shown or hidden as a whole, bar and caption together, and an empty caption
        // hides it even if the cell is marked visible.
        label->parentWidget()->setVisible(cell.visible && !cell.caption.isEmpty());
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        // A button's face is painted with its Button role, not the Window role of a label.
        b->setAutoFillBackground(true);
        QPalette p = b->palette();
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Button, back);
        b->setPalette(p);
    } else {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        w->setPalette(p);
        // An empty tip keeps the present one, so the gauges retain the explanation they were built
        // with. The line edits above differ: an empty tip clears theirs.
        w->setToolTip(cell.tip.isEmpty() ? w->toolTip() : cell.tip);
    }
    return true;
}

void ConsoleCommandsPanel::placeExposureBar()
{
    QWidget *frame = m_exposureBar->parentWidget();
    const QRect inside = frame->contentsRect();
    // Held to 0 to 100 so the bar can neither leave its frame nor get a negative width. In a frame
    // 400 pixels wide inside, 25 percent gives a bar of 100 pixels.
    const int percent = std::clamp<int>(m_console.state().ExposurePercent, 0, 100);
    m_exposureBar->setGeometry(inside.x(), inside.y(), inside.width() * percent / 100, inside.height());
    // Keeps the bar behind the caption, which shares the frame with it.
    m_exposureBar->lower();
}

// Serves line edits and the exposure frame alike; field is null for a watched object that is no
// line edit. Each event is handed on to the base class afterwards, so the filter adds behaviour
// without swallowing anything.
bool ConsoleCommandsPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched->objectName() == u"txtTempCurrent")
            m_console.requestCoolerReport();
        break;
    case QEvent::FocusIn:
        // Entering a field selects its whole text; a click selects it once the button is up
        // (the press itself places the cursor).
        if (field && !field->isReadOnly()) {
            // Selecting at once would be undone by the mouse press that follows and places the
            // cursor, so the field is remembered until the button is released. Tab and focus set
            // by the program select immediately.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                m_selectOnRelease = field;
            else
                field->selectAll();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (field && field == m_selectOnRelease) {
            // Forgotten after one release, so that later clicks in the already focused field place
            // the cursor normally.
            m_selectOnRelease = nullptr;
            field->selectAll();
        }
        break;
    case QEvent::FocusOut:
        // Only the four exposure fields are reported; the set point, which is watched too, is sent
        // by Return alone.
        if (field == m_expTime || field == m_expCount || field == m_fileRoot || field == m_fileIndex) {
            const CameraField which = field == m_expTime    ? CameraField::Exposure
                                      : field == m_expCount ? CameraField::Count
                                      : field == m_fileRoot ? CameraField::FileRoot
                                                            : CameraField::FileIndex;
            // The exposure type goes along because the defaults are kept for each type, as
            // loadExposureType shows, so the controller needs to know which type the text belongs
            // to.
            m_console.cameraFieldLeft(which, m_expType->currentIndex(), field->text());
        }
        break;
    case QEvent::Resize:
        // The null check matters while the panel is being built: the set point field is watched
        // before the bar exists and may already be resized.
        if (m_exposureBar && watched == m_exposureBar->parentWidget())
            placeExposureBar();
        break;
    default: break;
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace qor::observatory
