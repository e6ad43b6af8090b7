/*
 * Builds the telescope options dialog with its eight tabs and carries values between the controls
 * and a model that holds the rules. openOn() has the model fill a snapshot from the settings and
 * show() writes it to the controls; values() reads them back for OK, Cancel and the connection
 * reset. The immediate boxes, the trace file name and the reset button write settings without
 * waiting for OK. OK on the INDI interface and the INDI buttons go through askServer(), whose
 * answer can come later, so their work continues in a callback. The Cancel button's enabled state
 * also decides whether Escape and the window's close button act.
 */
#include "telescope/windows/telescopeoptions.h"
#include "core/unwired.h"
#include "core/folders.h"

#include "core/messages.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::telescope {

using core::IntKey;
using core::StrKey;

// Three of the model's hooks are copied for the dialog's own use before modelHooks is moved into
// the model. Members are initialised in the order the class declares them, so m_connected,
// m_indiAvailable and m_serverSilent must stay declared before m_model, or they would copy from an
// emptied object.
TelescopeOptionsDialog::TelescopeOptionsDialog(core::ParamStore &params, core::Messages &messages,
                                               const core::UiTexts &texts, TelescopeOptionsHooks modelHooks,
                                               TelescopeOptionsDialogHooks hooks, const QStringList &ports,
                                               QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(texts), m_connected(modelHooks.connected),
      m_indiAvailable(modelHooks.indiAvailable), m_serverSilent(modelHooks.serverSilent),
      m_model(params, std::move(modelHooks)),
      m_hooks(std::move(hooks)), m_ports(ports)
{
    setObjectName(QStringLiteral("fmThcOptions"));
    setWindowTitle(ui(5187));
    build();
}

QString TelescopeOptionsDialog::ui(int n) const
{
    return m_texts.text(n);
}

// Runs once, from the constructor, and leaves every control without a value; openOn() fills them.
// Widgets are created without a parent and get one when their layout or tab takes them, so a new
// control must be placed somewhere to be shown in the dialog and deleted with it.
void TelescopeOptionsDialog::build()
{
    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTabThcOptions"));
    root->addWidget(m_tabs);
    // Returns the plain QWidget pointer, so callers cast back to the type they have just created.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto check = [&](const char *name, const QString &text) {
        return static_cast<QCheckBox *>(named(new QCheckBox(text), name));
    };
    auto edit = [&](const char *name) { return static_cast<QLineEdit *>(named(new QLineEdit, name)); };

    // 0 Interface.
    auto *tab0 = new QWidget;
    auto *l0 = new QVBoxLayout(tab0);
    m_interface[0] = static_cast<QRadioButton *>(named(new QRadioButton(ui(5396)), "optTelescopeInterface0"));
    m_interface[1] = static_cast<QRadioButton *>(named(new QRadioButton(QStringLiteral("INDI")), "optTelescopeInterface1"));
    m_interface[2] = static_cast<QRadioButton *>(named(new QRadioButton(QStringLiteral("Tarv")), "optTelescopeInterface2"));
    // Hidden but still part of the exclusive group: a stored interface 2 checks this button in
    // show(), and values() then reads 2 back, so OK does not turn that choice into another one.
    m_interface[2]->hide();
    auto *serial = new QGroupBox;
    serial->setObjectName(QStringLiteral("fraSerialTelescopeController"));
    auto *ls = new QGridLayout(serial);
    ls->addWidget(m_interface[0], 0, 0, 1, 2);
    ls->addWidget(new QLabel(QStringLiteral("Port :")), 1, 0);
    m_port = static_cast<QComboBox *>(named(new QComboBox, "cmbPortTelescopeController"));
    ls->addWidget(m_port, 1, 1);
    auto *types = new QGroupBox(ui(5397));
    auto *lt = new QVBoxLayout(types);
    // The position in this list is the controllerType option index, and the reset button stores
    // index + 1 as Lx200_type, so the order is part of the settings format. controllerRule() also
    // relies on positions 2 and 4.
    const QString typeNames[8] = {ui(5398), QStringLiteral("Skysensor 2000 PC"), ui(5399),
                                  QStringLiteral("Gemini Pulsar"), QStringLiteral("Astro-Physics GTO"),
                                  QStringLiteral("PicAstro"), QStringLiteral("Celestron NexStar"), QStringLiteral("OnStep")};
    for (int i = 0; i < 8; ++i) {
        m_type[std::size_t(i)] = new QRadioButton(typeNames[i]);
        m_type[std::size_t(i)]->setObjectName(QStringLiteral("optTelescopeControllerType%1").arg(i));
        lt->addWidget(m_type[std::size_t(i)]);
        // toggled comes from both the button switched off and the one switched on; reacting to the
        // latter alone runs the rule once per change, when the new choice is already in place.
        connect(m_type[std::size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                controllerRule();
        });
    }
    ls->addWidget(types, 2, 0, 1, 2);
    m_native = check("chkNativeCommDriver", ui(7923));
    m_dtr = check("chkEnableDTR", ui(8766));
    ls->addWidget(m_dtr, 3, 0, 1, 2);
    ls->addWidget(m_native, 5, 0, 1, 2);
    m_native->hide(); // no such driver here; the setting is kept
    // Created without a caption because controllerRule() sets its text, tip and visibility from
    // the chosen controller type.
    m_serialOptions = static_cast<QPushButton *>(named(new QPushButton, "cmdSerialOptions"));
    m_reset = static_cast<QPushButton *>(named(new QPushButton(ui(5189)), "cmdTelescopeControllerReset"));
    ls->addWidget(m_serialOptions, 4, 0);
    ls->addWidget(m_reset, 4, 1);
    l0->addWidget(serial);
    auto *indi = new QGroupBox;
    indi->setObjectName(QStringLiteral("fraAscomDriver"));
    auto *li = new QGridLayout(indi);
    li->addWidget(m_interface[1], 0, 0, 1, 2);
    const char *indiNames[4] = {"cmdASCOMTelescopeDriver", "cmdASCOMTelescopeOptions", "cmdASCOMFocuserDriver",
                                "cmdASCOMFocuserOptions"};
    // Runs parallel to indiNames and to indiHooks further down; the button index ties the three
    // together. The buttons fill a grid of two columns below the radio button: index 3 lands in
    // row 1 + 3/2 = 2, column 1.
    const int indiTexts[4] = {5742, 5743, 5769, 5770};
    for (int i = 0; i < 4; ++i) {
        m_indi[std::size_t(i)] = static_cast<QPushButton *>(named(new QPushButton(ui(indiTexts[i])), indiNames[i]));
        li->addWidget(m_indi[std::size_t(i)], 1 + i / 2, i % 2);
    }
    m_useFocuser = check("chkAscomUseFocuser", ui(5801));
    li->addWidget(m_useFocuser, 3, 0, 1, 2);
    l0->addWidget(indi);
    l0->addWidget(m_interface[2]);
    m_tabs->addTab(tab0, ui(5390));
    // The three choices sit in different frames: one group keeps them exclusive.
    auto *interfaces = new QButtonGroup(this);
    for (QRadioButton *r : m_interface)
        interfaces->addButton(r);
    for (QRadioButton *r : m_interface)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                interfaceRule();
        });

    // Immediate boxes (created once, placed on their tabs).
    const struct {
        ImmediateBox box;
        const char *name;
        int text;
    } boxes[] = {
        {ImmediateBox::InvAlpha, "chkOptionsInvAlpha", 5401},
        {ImmediateBox::InvDelta, "chkOptionsInvDelta", 5402},
        {ImmediateBox::SendJ2000, "chkOptionsSendJ2000", 7052},
        {ImmediateBox::GetJ2000, "chkOptionsGetJ2000", 7053},
        {ImmediateBox::AllowMoves, "chkOptionsAllowMoves", 5491},
        {ImmediateBox::StopMoves, "chkOptionsStopMoves", 5492},
        {ImmediateBox::StopTrackOnDisconnect, "chkOptionsStopTrackOnDisconnect", 7321},
        {ImmediateBox::AxesShift, "chkOptionsAxesShift", 0},
        {ImmediateBox::GuiInfo, "chkOptionsGUIinfoDisplay", 5408},
        {ImmediateBox::HAngle12, "chkOptionsHAngle12", 5411},
        {ImmediateBox::DisplayHAngle, "chkOptionsDisplayHAngle", 5410},
        {ImmediateBox::DisplayTU, "chkOptionsDisplayTU", 5413},
        {ImmediateBox::DebugFile, "chkOptionsDebugFile", 5421},
        {ImmediateBox::DebugFileTicks, "chkOptionsDebugFileTicks", 5422},
        {ImmediateBox::Sounds, "chkOptionsSounds", 5418},
        {ImmediateBox::Swing, "chkSwing", 5437},
    };
    // Each box is stored at the position of its enum value, so the table may be in any order, but
    // every ImmediateBox needs an entry: show() and values() walk all kImmediateBoxes positions
    // without a null test. A text number of 0 selects the literal caption.
    for (const auto &b : boxes) {
        QCheckBox *c = check(b.name, b.text ? ui(b.text) : QStringLiteral("Décalage pré-défini sur les axes"));
        m_immediate[std::size_t(b.box)] = c;
        // The handler outlives the local table, so it captures this copy of the enum value and not
        // the loop's reference.
        const ImmediateBox box = b.box;
        // clicked: the user's toggle only, never a fill or a Cancel.
        connect(c, &QCheckBox::clicked, this, [this, box](bool on) {
            m_model.ToggleImmediate(box, on);
            // The trace boxes follow the switch at once. m_traceFile and m_browse are created
            // further down, which is fine because a click can only come after build() has
            // finished. show() sets the same three states itself, since a fill emits no clicked.
            if (box == ImmediateBox::DebugFile) {
                m_traceFile->setEnabled(on);
                m_browse->setEnabled(on);
                m_immediate[std::size_t(ImmediateBox::DebugFileTicks)]->setEnabled(on);
            }
        });
    }
    auto imm = [this](ImmediateBox b) { return m_immediate[std::size_t(b)]; };

    // 1 Commandes.
    auto *tab1 = new QWidget;
    auto *l1 = new QVBoxLayout(tab1);
    auto *rev = new QGroupBox(ui(5400));
    auto *lr = new QVBoxLayout(rev);
    lr->addWidget(imm(ImmediateBox::InvAlpha));
    lr->addWidget(imm(ImmediateBox::InvDelta));
    l1->addWidget(rev);
    auto *swing = new QGroupBox(ui(5438));
    auto *lw = new QFormLayout(swing);
    lw->addRow(imm(ImmediateBox::Swing));
    m_strip = edit("txtSwingStrip");
    m_tolerance = edit("txtSwingTolerance");
    lw->addRow(ui(5439), m_strip);
    lw->addRow(ui(5440), m_tolerance);
    l1->addWidget(swing);
    auto *behaviour = new QGroupBox(ui(8777));
    auto *lb = new QVBoxLayout(behaviour);
    lb->addWidget(imm(ImmediateBox::StopTrackOnDisconnect));
    lb->addWidget(imm(ImmediateBox::StopMoves));
    lb->addWidget(imm(ImmediateBox::AllowMoves));
    l1->addWidget(behaviour);
    auto *position = new QGroupBox(ui(7054));
    auto *lp = new QVBoxLayout(position);
    lp->addWidget(imm(ImmediateBox::SendJ2000));
    lp->addWidget(imm(ImmediateBox::GetJ2000));
    l1->addWidget(position);
    auto *radio = new QGroupBox(QStringLiteral("Radiotélescope"));
    (new QVBoxLayout(radio))->addWidget(imm(ImmediateBox::AxesShift));
    l1->addWidget(radio);
    m_tabs->addTab(tab1, ui(5391));

    // 2 Labels.
    auto *tab2 = new QGroupBox(ui(5407));
    auto *l2 = new QFormLayout(tab2);
    const char *labelNames[4] = {"txtOptionsAlphaP", "txtOptionsAlphaM", "txtOptionsDeltaP", "txtOptionsDeltaM"};
    const char *labelCaptions[4] = {"Alpha +", "Alpha -", "Delta +", "Delta -"};
    // The order Alpha +, Alpha -, Delta +, Delta - is that of TelescopeOptionsValues::labels,
    // which show() and values() copy by index.
    for (int i = 0; i < 4; ++i) {
        m_labels[std::size_t(i)] = edit(labelNames[i]);
        l2->addRow(QLatin1String(labelCaptions[i]), m_labels[std::size_t(i)]);
    }
    m_tabs->addTab(tab2, ui(5392));

    // 3 Affichage.
    auto *tab3 = new QWidget;
    auto *l3 = new QVBoxLayout(tab3);
    auto *time = new QGroupBox(ui(5412));
    (new QVBoxLayout(time))->addWidget(imm(ImmediateBox::DisplayTU));
    l3->addWidget(time);
    auto *ha = new QGroupBox(ui(5409));
    auto *lh = new QVBoxLayout(ha);
    lh->addWidget(imm(ImmediateBox::DisplayHAngle));
    lh->addWidget(imm(ImmediateBox::HAngle12));
    l3->addWidget(ha);
    auto *msgs = new QGroupBox(QStringLiteral("Messages"));
    (new QVBoxLayout(msgs))->addWidget(imm(ImmediateBox::GuiInfo));
    l3->addWidget(msgs);
    m_tabs->addTab(tab3, ui(5393));

    // 4 Système.
    auto *tab4 = new QWidget;
    auto *l4 = new QVBoxLayout(tab4);
    auto *sounds = new QGroupBox(ui(5417));
    (new QVBoxLayout(sounds))->addWidget(imm(ImmediateBox::Sounds));
    l4->addWidget(sounds);
    auto *timers = new QGroupBox(ui(5798));
    auto *lm = new QFormLayout(timers);
    lm->addRow(new QLabel(ui(5414)));
    m_timerTds = edit("txtOptionsTimerValueTds");
    m_timerPos = edit("txtOptionsTimerValuePos");
    lm->addRow(ui(5415), m_timerTds);
    lm->addRow(ui(5416), m_timerPos);
    auto *defaults = static_cast<QPushButton *>(named(new QPushButton(ui(7116)), "cmdOptionsTimerReset"));
    // Only the two boxes change here; the timer settings wait for OK like any typed value.
    connect(defaults, &QPushButton::clicked, this, [this] {
        m_timerTds->setText(QStringLiteral("100"));
        m_timerPos->setText(QStringLiteral("500"));
    });
    lm->addRow(defaults);
    auto *warning = new QLabel(ui(5433));
    warning->setWordWrap(true);
    lm->addRow(warning);
    l4->addWidget(timers);
    m_tabs->addTab(tab4, ui(5394));

    // 5 Divers.
    auto *tab5 = new QWidget;
    auto *l5 = new QVBoxLayout(tab5);
    m_confirmCs = check("chkOptionsTelescopeConfirmCS", ui(7805));
    m_debugPos = check("chkThcPosDebug", ui(7317));
    auto *stars = new QGroupBox(ui(6585));
    auto *lst = new QHBoxLayout(stars);
    m_allSky = static_cast<QRadioButton *>(named(new QRadioButton(ui(6583)), "optOptionsTelescopeRefStarType0"));
    m_polar = static_cast<QRadioButton *>(named(new QRadioButton(ui(6584)), "optOptionsTelescopeRefStarType1"));
    m_polarH = check("chkOptionsTelescopePAH", QStringLiteral("H"));
    m_polarV = check("chkOptionsTelescopePAV", QStringLiteral("V"));
    lst->addWidget(m_allSky);
    lst->addWidget(m_polar);
    lst->addWidget(new QLabel(ui(6623)));
    lst->addWidget(m_polarH);
    lst->addWidget(m_polarV);
    // toggled fires in both directions, so this one handler enables H and V when the polar choice
    // is made and disables them when the other button takes over.
    connect(m_polar, &QRadioButton::toggled, this, [this](bool on) {
        m_polarH->setEnabled(on);
        m_polarV->setEnabled(on);
    });
    m_onTop = check("chkOptionsTelescopeAlwaysOnTop", ui(5703));
    m_autoConnect = check("chkOptionsTelescopeAutoConnect", ui(5426));
    m_atStartup = check("chkOptionsTelescopeDisplayAtStartup", ui(5425));
    m_debugMode = check("chkThcDebug", ui(5188));
    m_autoTracking = check("chkOptionsTelescopeAutoTracking", ui(5419));
    for (QWidget *w : std::initializer_list<QWidget *>{m_confirmCs, m_debugPos, stars, m_onTop, m_autoConnect,
                                                       m_atStartup, m_debugMode, m_autoTracking})
        l5->addWidget(w);
    auto *trace = new QGroupBox(ui(5420));
    auto *ltr = new QGridLayout(trace);
    ltr->addWidget(imm(ImmediateBox::DebugFile), 0, 0, 1, 2);
    m_traceFile = edit("txtOptionsDebugFile");
    // textEdited reports typing only, not setText, so filling the dialog does not write the
    // setting. Every keystroke stores the path as it stands, without waiting for OK.
    connect(m_traceFile, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_params.set(StrKey::Thc_debug_trace_file, core::WholePath(t)); });
    m_browse = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("....")), "cmdOptionsDebugFile"));
    connect(m_browse, &QPushButton::clicked, this, [this] {
        // The file dialog starts from the stored path, which typing and browsing both keep up to
        // date; with no stored path the folder is passed on empty.
        const QString current = m_params.get(StrKey::Thc_debug_trace_file);
        const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), core::FileDialogStart(folder),
            QStringLiteral("Fichiers debug (*.dbg);;Tous les fichiers (*)"));
        // An empty result means the user closed the file dialog without choosing; the earlier path
        // stays.
        if (chosen.isEmpty())
            return;
        // setText does not emit textEdited, so the chosen path has to be stored explicitly on the
        // next line.
        m_traceFile->setText(chosen);
        m_params.set(StrKey::Thc_debug_trace_file, chosen);
    });
    ltr->addWidget(m_traceFile, 1, 0);
    ltr->addWidget(m_browse, 1, 1);
    ltr->addWidget(imm(ImmediateBox::DebugFileTicks), 2, 0, 1, 2);
    l5->addWidget(trace);
    m_tabs->addTab(tab5, ui(5395));

    // 6 Positions.
    auto *tab6 = new QWidget;
    auto *l6 = new QGridLayout(tab6);
    l6->addWidget(new QLabel(ui(8773)), 0, 0, 1, 3);
    for (int c = 0; c < 3; ++c)
        l6->addWidget(new QLabel(ui(8774 + c)), 1, c);
    const char *presetNames[3] = {"txtPredefPosName%1", "txtPredefPosAz%1", "txtPredefPosAlt%1"};
    // Rows 0 and 1 of the grid hold the heading and the column captions, so preset r sits in grid
    // row 2 + r. Object names count from 0: the azimuth box of the first preset is
    // txtPredefPosAz0. Columns are name, azimuth, altitude, the order that show() and values()
    // index by.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            auto *e = new QLineEdit;
            e->setObjectName(QString::fromLatin1(presetNames[c]).arg(r));
            m_presets[std::size_t(r)][std::size_t(c)] = e;
            l6->addWidget(e, 2 + r, c);
        }
    m_tabs->addTab(tab6, QStringLiteral("Positions"));

    // 7 Poursuite.
    auto *tab7 = new QGroupBox(ui(8872));
    auto *l7 = new QFormLayout(tab7);
    m_manualRa = edit("txtManualTrkRa");
    m_manualDec = edit("txtManualTrkDec");
    l7->addRow(ui(8866), m_manualRa);
    l7->addRow(QString(), new QLabel(ui(8869)));
    l7->addRow(ui(8867), m_manualDec);
    l7->addRow(QString(), new QLabel(ui(8868)));
    m_tabs->addTab(tab7, ui(8864));
    // All eight captions stay readable: no scroll arrows, the dialog is at least as wide as the bar.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);

    auto *buttons = new QHBoxLayout;
    m_ok = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("OK")), "cmdOptionsOK"));
    m_cancel = static_cast<QPushButton *>(named(new QPushButton(ui(5423)), "cmdOptionsCancel"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    root->addLayout(buttons);
    // Return in a text box therefore triggers OK, through QDialog's own key handling that
    // keyPressEvent() passes on to.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TelescopeOptionsDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &TelescopeOptionsDialog::cancel);

    // Interface buttons.
    connect(m_serialOptions, &QPushButton::clicked, this, [this] {
        // The button is offered for controller types 2 and 4 only, so when type 2 is not checked
        // the Astro-Physics options are meant.
        const bool aude = m_type[2]->isChecked();
        if (aude && m_hooks.audeOptions) {
            // A true result means the controller options were changed; the model carries that flag
            // on.
            if (m_hooks.audeOptions())
                m_model.controllerOptionsChanged = true;
        } else if (!aude && m_hooks.astroPhysicsOptions) {
            m_hooks.astroPhysicsOptions();
        } else {
            core::MsgUnwired(m_messages, core::PlainCaption(m_serialOptions->text()));
        }
        // Once changed controller options apply to a stored serial interface, the dialog can only
        // be left through OK: Escape and the close button test the same enabled state. The stored
        // Telescope_type counts here, not the radio button. openOn() enables Cancel again.
        if (m_model.controllerOptionsChanged && m_params.get(IntKey::Telescope_type) == 1)
            m_cancel->setEnabled(false);
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // Port, type and debug flags are stored at once; the reconnection runs on the link's
        // own deadlines, the dialog stays usable.
        const TelescopeOptionsValues v = values();
        // value() yields an empty text when no port is selected (index -1), where operator[] would
        // be out of range.
        const QString portText = v.ports.value(v.portIndex);
        const int port = ComPortNumber(portText);
        // A COM name is stored as its number with an empty device, any other name as the device
        // text with the number 1. "COM3" gives 3 and ""; "/dev/ttyUSB0" makes ComPortNumber return
        // -1, so 1 and the full text are stored.
        m_params.set(IntKey::Lx200_com_port, std::int16_t(port > 0 ? port : 1));
        m_params.set(StrKey::Lx200_com_device, port > 0 ? QString() : portText);
        m_params.set(IntKey::Thc_debug_mode, v.debugMode ? 1 : 0);
        m_params.set(IntKey::Thc_debug_pos, v.debugPos ? 1 : 0);
        // Inverse of ControllerTypeIndex: option 2 is stored as 3, option 6 as 7, and option 7 as
        // 8. No choice at all (-1) is stored as 8 too.
        m_params.set(IntKey::Lx200_type, std::int16_t(v.controllerType >= 0 && v.controllerType <= 6 ? v.controllerType + 1 : 8));
        // The snapshot takes over what was just stored, so that a later Cancel works from these
        // serial values and not from those read at opening.
        m_model.TakeSerialSnapshot(v);
        if (!m_hooks.resetConnection) {
            core::MsgUnwired(m_messages, core::PlainCaption(m_reset->text()));
            return;
        }
        // Override cursors form a stack, so the hook must call the function it is given exactly
        // once, after a failed reconnection as well, or the wait cursor stays. That function
        // captures nothing and can run even when the dialog is gone.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_hooks.resetConnection([] { QApplication::restoreOverrideCursor(); });
    });
    // These point into m_hooks, which lives as long as the dialog, so the click handlers may keep
    // the pointers. Whether a hook is set is tested at the click, not here. The last entry stays
    // null because button 3 returns before any hook is looked at.
    const std::function<void()> *indiHooks[4] = {&m_hooks.chooseMount, &m_hooks.indiOptions, &m_hooks.chooseFocuser,
                                                  nullptr};
    for (int i = 0; i < 4; ++i) {
        const std::function<void()> *hook = indiHooks[i];
        connect(m_indi[std::size_t(i)], &QPushButton::clicked, this, [this, hook, i] {
            // Every INDI button needs a server that answers first.
            askServer([this, hook, i](bool up) {
                // Without an answering server the button's own action is skipped; the serverSilent
                // hook tells the user, or text 5775 when that hook is unset.
                if (!up) {
                    if (m_serverSilent)
                        m_serverSilent();
                    else
                        m_messages.MsgRes(5775, -1);
                    return;
                }
                if (i == 3)
                    return; // focuser options: nothing to set up
                if (hook && *hook)
                    (*hook)();
                else
                    core::MsgUnwired(m_messages, core::PlainCaption(m_indi[std::size_t(i)]->text()));
            });
        });
    }
}

// Enables the controls of the chosen interface and disables those of the others. It runs on a
// user's choice and at the end of the selection part of show(), because the reset button also
// depends on the connection, which may have changed since the last opening.
void TelescopeOptionsDialog::interfaceRule()
{
    // With neither of the first two checked the result is 2, the hidden remote choice; values()
    // uses the same reading.
    const int i = m_interface[0]->isChecked() ? 0 : m_interface[1]->isChecked() ? 1 : 2;
    const bool connected = m_connected && m_connected();
    m_reset->setEnabled(i == 0 && connected);
    for (QWidget *w : std::initializer_list<QWidget *>{m_port, m_native, m_dtr})
        w->setEnabled(i == 0);
    for (QRadioButton *r : m_type)
        r->setEnabled(i == 0);
    for (QPushButton *b : m_indi)
        b->setEnabled(i == 1);
    m_useFocuser->setEnabled(i == 1);
    if (i == 0) {
        // controllerRule() looks at the controller type alone and not at the interface, so it is
        // called for the serial interface only; the other branch removes the serial options button
        // whatever type is checked.
        controllerRule();
    } else {
        m_serialOptions->setEnabled(false);
        m_serialOptions->setText(QString());
        m_serialOptions->setToolTip(QString());
        m_serialOptions->hide();
    }
}

// Shows the serial options button for types 2 and 4, the two that have an options dialog, with the
// caption and tip of that type, and hides it for the others. The tip setting is read on each call.
void TelescopeOptionsDialog::controllerRule()
{
    if (m_type[2]->isChecked() || m_type[4]->isChecked()) {
        const bool aude = m_type[2]->isChecked();
        m_serialOptions->setEnabled(true);
        m_serialOptions->setText(ui(aude ? 5493 : 6722));
        m_serialOptions->setToolTip(m_params.get(IntKey::Display_tooltips_help) == 1 ? ui(aude ? 1623 : 2050) : QString());
        m_serialOptions->show();
    } else {
        m_serialOptions->setEnabled(false);
        m_serialOptions->setText(QString());
        m_serialOptions->setToolTip(QString());
        m_serialOptions->hide();
    }
}

// Called at each opening, so a change of the tooltip setting takes effect the next time the dialog
// is opened.
void TelescopeOptionsDialog::helpTips()
{
    // The help tips whose texts the program's table holds; the serial options button's tip
    // follows the controller type (controllerRule). Every other control keeps no tip.
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    m_reset->setToolTip(on ? ui(1622) : QString());
    m_tolerance->setToolTip(on ? ui(1630) : QString());
}

// Writes a set of values to the controls, for an opening and after a Cancel. setChecked emits
// toggled but not clicked, so the enabling rules run while no immediate setting is written.
void TelescopeOptionsDialog::show(const TelescopeOptionsValues &v)
{
    // The dialog is reused between openings; without the clear the ports would be listed again
    // each time.
    m_port->clear();
    m_port->addItems(v.ports);
    m_port->setCurrentIndex(v.portIndex);
    m_debugMode->setChecked(v.debugMode);
    m_debugPos->setChecked(v.debugPos);
    if (v.controllerType >= 0 && v.controllerType < 8)
        m_type[std::size_t(v.controllerType)]->setChecked(true);
    // The clamp keeps the value a valid array index: -1 selects serial, 5 selects the remote
    // choice.
    m_interface[std::size_t(std::clamp(v.interface, 0, 2))]->setChecked(true);
    // Called explicitly because checking a button that is already checked emits nothing. It must
    // also come after the controller type is set: that step can run controllerRule() and show the
    // serial options button under an INDI interface, which this call puts right.
    interfaceRule();
    m_native->setChecked(v.nativeDriver);
    m_dtr->setChecked(v.enableDtr);
    m_useFocuser->setChecked(v.useFocuser);
    for (int i = 0; i < kImmediateBoxes; ++i)
        m_immediate[std::size_t(i)]->setChecked(v.immediate[std::size_t(i)]);
    // The click handler that normally switches the trace controls does not run during a fill, so
    // their state is set here.
    const bool trace = v.immediate[std::size_t(ImmediateBox::DebugFile)];
    m_traceFile->setText(v.traceFile);
    m_traceFile->setEnabled(trace);
    m_browse->setEnabled(trace);
    m_immediate[std::size_t(ImmediateBox::DebugFileTicks)]->setEnabled(trace);
    for (int i = 0; i < 4; ++i)
        m_labels[std::size_t(i)]->setText(v.labels[std::size_t(i)]);
    m_timerTds->setText(v.timerTds);
    m_timerPos->setText(v.timerPos);
    m_confirmCs->setChecked(v.confirmCs);
    m_onTop->setChecked(v.onTop);
    m_autoConnect->setChecked(v.autoConnect);
    m_atStartup->setChecked(v.displayAtStartup);
    m_autoTracking->setChecked(v.autoTracking);
    m_polarH->setChecked(v.polarH);
    m_polarV->setChecked(v.polarV);
    (v.polarType ? m_polar : m_allSky)->setChecked(true);
    // Needed besides the toggled handler: when the polar button was off and stays off, no signal
    // comes and both boxes would remain enabled.
    m_polarH->setEnabled(v.polarType);
    m_polarV->setEnabled(v.polarType);
    m_strip->setText(v.strip);
    m_tolerance->setText(v.tolerance);
    for (int r = 0; r < 5; ++r) {
        m_presets[std::size_t(r)][0]->setText(v.presets[std::size_t(r)].name);
        m_presets[std::size_t(r)][1]->setText(v.presets[std::size_t(r)].azimuth);
        m_presets[std::size_t(r)][2]->setText(v.presets[std::size_t(r)].altitude);
    }
    m_manualRa->setText(v.manualRa);
    m_manualDec->setText(v.manualDec);
}

TelescopeOptionsValues TelescopeOptionsDialog::values() const
{
    // Starting from the values of the last fill keeps the port list, the one field not read back
    // from a control; portIndex refers to it.
    TelescopeOptionsValues v = m_values;
    v.interface = m_interface[0]->isChecked() ? 0 : m_interface[1]->isChecked() ? 1 : 2;
    v.portIndex = m_port->currentIndex();
    // Stays -1 when no controller type is checked.
    v.controllerType = -1;
    for (int i = 0; i < 8; ++i)
        if (m_type[std::size_t(i)]->isChecked())
            v.controllerType = i;
    v.nativeDriver = m_native->isChecked();
    v.enableDtr = m_dtr->isChecked();
    v.useFocuser = m_useFocuser->isChecked();
    for (int i = 0; i < kImmediateBoxes; ++i)
        v.immediate[std::size_t(i)] = m_immediate[std::size_t(i)]->isChecked();
    for (int i = 0; i < 4; ++i)
        v.labels[std::size_t(i)] = m_labels[std::size_t(i)]->text();
    v.timerTds = m_timerTds->text();
    v.timerPos = m_timerPos->text();
    v.strip = m_strip->text();
    v.tolerance = m_tolerance->text();
    v.confirmCs = m_confirmCs->isChecked();
    v.debugPos = m_debugPos->isChecked();
    v.debugMode = m_debugMode->isChecked();
    v.polarType = m_polar->isChecked();
    v.polarH = m_polarH->isChecked();
    v.polarV = m_polarV->isChecked();
    v.onTop = m_onTop->isChecked();
    v.autoConnect = m_autoConnect->isChecked();
    v.displayAtStartup = m_atStartup->isChecked();
    v.autoTracking = m_autoTracking->isChecked();
    // Passed through the same conversion as while typing, so OK and the immediate store agree on
    // the path.
    v.traceFile = core::WholePath(m_traceFile->text());
    for (int r = 0; r < 5; ++r)
        v.presets[std::size_t(r)] = {m_presets[std::size_t(r)][0]->text(), m_presets[std::size_t(r)][1]->text(),
                                     m_presets[std::size_t(r)][2]->text()};
    v.manualRa = m_manualRa->text();
    v.manualDec = m_manualDec->text();
    return v;
}

// Opens the dialog afresh on the stored settings. Fill also renews the snapshot that a refused OK
// and Cancel go back to, so it has to run before the user can edit anything.
void TelescopeOptionsDialog::openOn(int startTab)
{
    // An earlier session may have ended with Cancel disabled after a change of controller options.
    m_cancel->setEnabled(true);
    m_values = m_model.Fill(m_ports, m_hooks.presets ? m_hooks.presets() : PresetPositionTable{});
    show(m_values);
    helpTips();
    // A number outside the tabs, such as -1, leaves the tab that was last in front.
    if (startTab >= 0 && startTab < m_tabs->count())
        m_tabs->setCurrentIndex(startTab);
    m_ok->setFocus();
    // The qualification is needed: the dialog's own show(values) hides the inherited function of
    // that name. The call returns at once and does not wait for the user.
    QDialog::show();
}

// Asks whether the INDI server answers and hands the result to `then`. Without a hook the server
// counts as answering and `then` runs before this function returns; otherwise it may run later, so
// callers must leave nothing to do after the call.
void TelescopeOptionsDialog::askServer(std::function<void(bool up)> then)
{
    if (!m_indiAvailable) {
        then(true);
        return;
    }
    // A request made while another is pending is dropped, and its `then` is never called.
    if (m_checkingServer)
        return;
    m_checkingServer = true;
    // Cancel may already be off because controller options were changed; restoring the remembered
    // state keeps that rule in force after the answer.
    const bool cancelWasOn = m_cancel->isEnabled();
    // The values cannot be edited while the answer is awaited, and with Cancel off Escape and the
    // close button do nothing either. Disabling the tab widget as a whole leaves the individual
    // states set by interfaceRule() intact for when it is enabled again.
    for (QWidget *w : std::initializer_list<QWidget *>{m_tabs, m_ok, m_cancel})
        w->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog passes itself as the context, so the answer does not reach this callback after
    // its destruction.
    m_indiAvailable(this, [this, cancelWasOn, then = std::move(then)](bool up) {
        // Everything is put back before `then` runs, because that may show a message, close the
        // dialog or ask the server again, which a flag still set would block.
        m_checkingServer = false;
        QApplication::restoreOverrideCursor();
        m_tabs->setEnabled(true);
        m_ok->setEnabled(true);
        m_cancel->setEnabled(cancelWasOn);
        then(up);
    });
}

void TelescopeOptionsDialog::ok()
{
    // Only the INDI interface depends on the server; for the others the answer plays no part and
    // true is passed.
    if (values().interface == 1) {
        askServer([this](bool up) { finishOk(up); });
        return;
    }
    finishOk(true);
}

// Reads the controls anew, now that any server answer is in, and lets the model check and store
// them. The dialog closes only when the model accepts.
void TelescopeOptionsDialog::finishOk(bool indiServerAnswers)
{
    TelescopeOptionsValues v = values();
    if (!m_model.Ok(v, indiServerAnswers)) {
        // Refused: the refused box has its earlier text back, every other edit stays.
        m_timerTds->setText(v.timerTds);
        // The model has put the snapshot text back into v for the refused box. Only the timers,
        // strip, tolerance and manual speeds are checked as texts, so writing these six back is
        // enough; the accepted ones receive the text they already show.
        m_timerPos->setText(v.timerPos);
        m_strip->setText(v.strip);
        m_tolerance->setText(v.tolerance);
        m_manualRa->setText(v.manualRa);
        m_manualDec->setText(v.manualDec);
        return;
    }
    accept();
}

void TelescopeOptionsDialog::cancel()
{
    // The model restores its share of the values in v and in the settings, and show() brings the
    // controls into line without triggering the immediate writes again. The dialog is then hidden
    // as rejected.
    TelescopeOptionsValues v = values();
    m_model.Cancel(v);
    show(v);
    reject();
}

void TelescopeOptionsDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handling of Escape would call reject() directly and leave the immediately
    // written settings changed, so the key goes through cancel(). While Cancel is disabled the key
    // is swallowed and the dialog stays open.
    if (event->key() == Qt::Key_Escape) {
        if (m_cancel->isEnabled())
            cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TelescopeOptionsDialog::closeEvent(QCloseEvent *event)
{
    // The close request itself is refused; cancel() hides the dialog after restoring the settings.
    // With Cancel disabled the window simply stays open.
    event->ignore();
    if (m_cancel->isEnabled())
        cancel();
}

} // namespace qor::telescope
