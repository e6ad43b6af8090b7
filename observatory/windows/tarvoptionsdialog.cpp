/*
 * Builds a five-tab settings dialog whose stored controls are tied to one record, m_fields, and
 * leaves the rules about that record to a model. While the constructor builds the pages, text(),
 * check(), list() and options() each create controls and append a show/read pair to m_bindings.
 * From then on showFields() copies the record into the controls, readFields() copies the controls
 * back, and edit() runs a rule of the model between the two. open() loads the record through
 * fill() before the dialog runs. closeCommand() reads the controls a last time and hands the
 * record to the model, which hides the dialog through a callback.
 */
#include "observatory/windows/tarvoptionsdialog.h"
#include "core/folders.h"

#include "core/uitexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor::observatory {

using F = TarvOptionsFields;

namespace {

// Colour 0 means no style sheet, so the label keeps its normal text colour, and black cannot be
// requested this way. The mask drops any alpha byte and the number is padded to six hex digits, so
// 0x008000 gives "color: #008000;" and not a four-digit value.
QLabel *label(QWidget *parent, const QString &caption, QRgb colour = 0)
{
    auto *l = new QLabel(caption, parent);
    if (colour)
        l->setStyleSheet(QStringLiteral("color: #%1;").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    return l;
}

// A frame of one page with rows of widgets laid out on a grid.
struct Frame {
    QGroupBox *box;
    QGridLayout *grid;
    int row = 0;
    // Fills the next grid row from column 0. A null entry leaves its cell empty but still uses up
    // a column: {a, nullptr, b} puts b in column 2.
    void add(std::initializer_list<QWidget *> widgets)
    {
        int column = 0;
        for (QWidget *w : widgets) {
            if (w)
                grid->addWidget(w, row, column);
            ++column;
        }
        ++row;
    }
    // A column span of -1 stretches the widget to the grid's last column, however many columns the
    // rows made by add() use.
    void wide(QWidget *w) { grid->addWidget(w, row++, 0, 1, -1); }
};

// Giving the layout the box as parent installs it there. Controls are first created as children of
// the page; adding them to this grid moves them under the box, which then owns and deletes them.
Frame frame(QWidget *page, const QString &caption)
{
    auto *box = new QGroupBox(caption, page);
    return Frame{box, new QGridLayout(box)};
}

// Two columns of frames, each column filled from the top.
QWidget *twoColumns(QWidget *page, const std::vector<QWidget *> &left, const std::vector<QWidget *> &right,
                    const std::vector<QWidget *> &below = {})
{
    auto *root = new QVBoxLayout(page);
    auto *columns = new QHBoxLayout;
    for (const auto *side : {&left, &right}) {
        auto *column = new QVBoxLayout;
        for (QWidget *w : *side)
            column->addWidget(w);
        // Spare height collects in this stretch; without it the frames of the shorter column would
        // be spread out or enlarged to match the taller one.
        column->addStretch();
        columns->addLayout(column);
    }
    root->addLayout(columns);
    for (QWidget *w : below)
        root->addWidget(w);
    return page;
}

} // namespace

// Only builds and binds the controls; no settings are loaded here, so fill() must run before the
// dialog shows real values. Each page method may run only once, because it appends to m_bindings
// and m_passwordBoxes and nothing clears those lists.
TarvOptionsDialog::TarvOptionsDialog(TarvOptionsModel &model, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_model(model), m_texts(texts)
{
    setObjectName(QStringLiteral("fmTarvOptions"));
    setWindowTitle(texts.text(7679));
    // Nothing else in this class hides the dialog. closeCommand() just passes the fields on, so
    // the window stays open until the model calls this, and open() then returns QDialog::Accepted.
    m_model.setHideDialog([this] { done(QDialog::Accepted); });
    // The browse buttons call the two pickers through these members and treat an unset one like a
    // cancelled choice. The filter holds two entries separated by ";;", the first for *.kst files
    // and the second for all files.
    pickKstFile = [this](const QString &current) {
        const QString filter = m_texts.text(8573) + QStringLiteral(" (*.kst);;") + m_texts.text(554) + QStringLiteral(" (*)");
        return QFileDialog::getOpenFileName(this, QString(), core::FileDialogStart(current), filter);
    };
    pickFolder = [this](const QString &current) {
        return QFileDialog::getExistingDirectory(this, QString(), core::FileDialogStart(current));
    };

    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTabTarvOptions"));
    // addTab() takes ownership of the parentless page. The order of these calls fixes the page
    // numbers that fill() and open() take: 0 system, 1 observatory, 2 telescope, 3 alarms, 4
    // weather.
    m_tabs->addTab(systemPage(), texts.text(8177));
    m_tabs->addTab(observatoryPage(), texts.text(8178));
    m_tabs->addTab(telescopePage(), texts.text(8179));
    m_tabs->addTab(alarmsPage(), texts.text(8337));
    m_tabs->addTab(weatherPage(), texts.text(8038));
    root->addWidget(m_tabs);
    // Adding the first tab already emits currentChanged, at a time when m_close does not exist
    // yet. The handler that focuses m_close is therefore connected at the very end, after both the
    // tabs and this button are in place.
    m_close = new QPushButton(texts.text(7680), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    // Push buttons in a QDialog are auto-default, so Close would become the target of the Enter
    // key whenever it got the focus, which fill() and each page change give it.
    m_close->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    root->addLayout(bottom);
    connect(m_close, &QPushButton::clicked, this, &TarvOptionsDialog::closeCommand);
    // A page change puts the focus on Close; Tab then stays among the page's controls and Close.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { m_close->setFocus(); });
}

// The accessor returns a reference, so the same function serves for showing the field and for
// storing into it. The lambdas passed in must spell out their reference return type, since a plain
// lambda would return a copy. Leave out the second accessor for a box that is never disabled by
// the record.
QLineEdit *TarvOptionsDialog::text(QWidget *parent, const QString &name, std::function<QString &(F &)> field,
                                   std::function<bool &(F &)> enabled)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // The enabled flag travels one way only: rules change it in the record and showing applies it
    // to the box, while reading takes just the text. The lambdas keep the bare widget pointer,
    // which works because the box lives as long as the dialog that owns it.
    m_bindings.push_back({[this, e, field, enabled] {
                              e->setText(field(m_fields));
                              if (enabled)
                                  e->setEnabled(enabled(m_fields));
                          },
                          [this, e, field] { field(m_fields) = e->text(); }});
    // Typing replaces the whole text, except in the three boxes edited in place.
    if (name != u"txtDNSName" && name != u"txtStartStopTemp" && name != u"txtImagePath")
        e->installEventFilter(this);
    return e;
}

// Ticking the box only changes the control; the field follows at the next readFields(). A caller
// whose box affects other fields connects clicked, which setChecked() does not emit, so showing
// the record does not run that rule.
QCheckBox *TarvOptionsDialog::check(QWidget *parent, const QString &name, const QString &caption,
                                    std::function<bool &(F &)> field)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    m_bindings.push_back(
        {[this, c, field] { c->setChecked(field(m_fields)); }, [this, c, field] { field(m_fields) = c->isChecked(); }});
    return c;
}

// The field holds the position in items, not the text, so reordering items changes what a stored
// number means. There is no clamping: an index outside the list leaves the combo without a
// selection and is read back as -1.
QComboBox *TarvOptionsDialog::list(QWidget *parent, const QString &name, const QStringList &items,
                                   std::function<int &(F &)> field)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    m_bindings.push_back({[this, c, field] { c->setCurrentIndex(field(m_fields)); },
                          [this, c, field] { field(m_fields) = c->currentIndex(); }});
    return c;
}

// Creates one radio button per caption and binds the whole set to a single int, the index of the
// checked button. Object names end in that index, for example optNetworkType0 and optNetworkType1.
// The buttons are returned for the caller to lay out and connect.
std::vector<QRadioButton *> TarvOptionsDialog::options(QWidget *parent, const QString &name,
                                                       const QStringList &captions, std::function<int &(F &)> field)
{
    std::vector<QRadioButton *> buttons;
    // The group makes the buttons exclusive among themselves, so several independent sets can
    // share one page. The id given to each button is the value stored in the field.
    auto *group = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], parent);
        b->setObjectName(QStringLiteral("%1%2").arg(name).arg(i));
        group->addButton(b, i);
        buttons.push_back(b);
    }
    // A field value with no matching button leaves the current choice as it is. With nothing
    // checked, checkedId() is -1, and the clamp stores 0 so that the field never receives a
    // negative index from here.
    m_bindings.push_back({[group, this, field] {
                              if (auto *b = group->button(field(m_fields)))
                                  b->setChecked(true);
                          },
                          [group, this, field] { field(m_fields) = std::max(0, group->checkedId()); }});
    return buttons;
}

// Controls whose change affects other fields call edit() with a rule of the model. The others are
// only bound, and their values reach m_fields when the next edit() or Close reads every control.
QWidget *TarvOptionsDialog::systemPage()
{
    auto *page = new QWidget;
    const auto &t = m_texts;

    Frame network = frame(page, t.text(8311));
    const auto net = options(page, QStringLiteral("optNetworkType"), {t.text(8312), t.text(8313)},
                             [](F &f) -> int & { return f.networkType; });
    for (int i = 0; i < 2; ++i) {
        network.wide(net[std::size_t(i)]);
        // clicked arrives after the button has become checked, so the read inside edit() has
        // already stored i in networkType when ApplyNetworkType() runs.
        connect(net[std::size_t(i)], &QRadioButton::clicked, this,
                [this, i] { edit([this, i](F &f) { m_model.ApplyNetworkType(f, i); }); });
    }
    QLineEdit *dns = text(page, QStringLiteral("txtDNSName"), [](F &f) -> QString & { return f.dnsName; },
                          [](F &f) -> bool & { return f.dnsEnabled; });
    network.add({label(page, t.text(7706)), dns});
    // textChanged is also emitted when showFields() sets this box; edit() drops that call because
    // m_showing is set, and reacts only to changes that come from outside a refresh.
    connect(dns, &QLineEdit::textChanged, this, [this] { edit([](F &f) { TarvOptionsModel::DnsNameChanged(f); }); });

    Frame controllers = frame(page, t.text(7675));
    // The position of a row is the controller index: row 2 edits controllerEnabled[2], address[2]
    // and port[2]. Moving a row would tie its caption to another controller's settings.
    const struct {
        const char *check, *address, *port;
        QString caption;
    } rows[kControllers] = {{"chkController1Enabled", "txtIPAddress1", "txtPort1", t.text(7678)},
                            {"chkController2Enabled", "txtIPAddress2", "txtPort2", t.text(7676)},
                            {"chkControllerPCEnabled", "txtIPAddressPC", "txtPortPC", t.text(7985)},
                            {"chkControllerSerEnabled", "txtIPAddressSer", "txtPortSer", t.text(8606)}};
    for (int i = 0; i < kControllers; ++i) {
        // A copy per pass is captured by value, because the accessors stay in m_bindings and run
        // long after this loop has ended.
        const std::size_t k = std::size_t(i);
        QCheckBox *c = check(page, QString::fromLatin1(rows[i].check), rows[i].caption,
                             [k](F &f) -> bool & { return f.controllerEnabled[k]; });
        connect(c, &QCheckBox::clicked, this,
                [this, i] { edit([i](F &f) { TarvOptionsModel::ControllerEnabledChanged(f, i); }); });
        controllers.wide(c);
        controllers.add({label(page, t.text(7700)),
                         text(page, QString::fromLatin1(rows[i].address), [k](F &f) -> QString & { return f.address[k]; },
                              [k](F &f) -> bool & { return f.addressEnabled[k]; }),
                         label(page, t.text(7677)),
                         text(page, QString::fromLatin1(rows[i].port), [k](F &f) -> QString & { return f.port[k]; },
                              [k](F &f) -> bool & { return f.portEnabled[k]; })});
    }
    QLineEdit *connectPassword =
        text(page, QStringLiteral("txtConnectPassword"), [](F &f) -> QString & { return f.connectPassword; });
    // Membership of this list is what masks a box: showFields() sets the echo mode for these boxes
    // only, so a password box that is not added would show its text at all times.
    m_passwordBoxes.push_back(connectPassword);
    controllers.add({label(page, t.text(7711)), connectPassword});
    controllers.add({label(page, t.text(7702)), text(page, QStringLiteral("txtPoll"), [](F &f) -> QString & { return f.poll; }),
                     label(page, QStringLiteral("s"))});
    controllers.add({label(page, t.text(7701)),
                     text(page, QStringLiteral("txtTimeOut"), [](F &f) -> QString & { return f.timeOut; }),
                     label(page, QStringLiteral("s"))});

    Frame ipps = frame(page, t.text(7881));
    for (QRadioButton *b : options(page, QStringLiteral("optIPPSType"),
                                   {QStringLiteral("Netio-230C"), QStringLiteral("Aviosys 9258S")},
                                   [](F &f) -> int & { return f.ippsType; }))
        ipps.wide(b);
    // This address sits in the same arrays as the controllers' addresses but under its own named
    // index, as do the IP video and temperature server addresses on other pages.
    ipps.add({label(page, t.text(7882)),
              text(page, QStringLiteral("txtIPPSIPAddress"), [](F &f) -> QString & { return f.address[AddressIpps]; },
                   [](F &f) -> bool & { return f.addressEnabled[AddressIpps]; })});
    ipps.add({label(page, t.text(7749)),
              text(page, QStringLiteral("txtIPPSUserName"), [](F &f) -> QString & { return f.ippsUser; })});
    QLineEdit *ippsPassword = text(page, QStringLiteral("txtIPPSPassword"), [](F &f) -> QString & { return f.ippsPassword; });
    ipps.add({label(page, t.text(7750)), ippsPassword});
    ipps.add({label(page, t.text(7883)), text(page, QStringLiteral("txtIPPSPort"), [](F &f) -> QString & { return f.ippsPort; })});
    ipps.add({label(page, t.text(7884)),
              text(page, QStringLiteral("txtIPPSTimeOut"), [](F &f) -> QString & { return f.ippsTimeOut; }),
              label(page, QStringLiteral("s"))});
    ipps.add({label(page, t.text(7885)), text(page, QStringLiteral("txtIPPSPoll"), [](F &f) -> QString & { return f.ippsPoll; }),
              label(page, QStringLiteral("s"))});
    const QStringList roles = {t.text(7889), t.text(7890), t.text(7891), t.text(7892)};
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = std::size_t(i);
        QComboBox *c = list(page, QStringLiteral("cmbOutlet%1").arg(i), roles, [k](F &f) -> int & { return f.outlet[k]; });
        // activated reports a user's choice and not setCurrentIndex(), so a refresh does not
        // trigger the rule. The rule gets the whole outlet array plus the changed index, which
        // lets it take the other outlets into account. Indexes start at 0 and captions at 1:
        // cmbOutlet0 is labelled 1.
        connect(c, &QComboBox::activated, this,
                [this, i] { edit([i](F &f) { TarvOptionsModel::OutletChanged(f.outlet, i); }); });
        ipps.add({label(page, t.text(7888) + QString::number(i + 1)), c});
    }

    Frame client = frame(page, t.text(7914));
    const auto clientOptions = options(page, QStringLiteral("optClientIpAddress"), {t.text(7915), t.text(7916)},
                                       [](F &f) -> int & { return f.clientIp; });
    for (QRadioButton *b : clientOptions) {
        client.wide(b);
        connect(b, &QRadioButton::clicked, this, [this] { edit([](F &f) { TarvOptionsModel::ClientIpChanged(f); }); });
    }
    auto *detect = new QToolButton(page);
    detect->setObjectName(QStringLiteral("imgGetIpAddress"));
    detect->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // The button has no value to store, but readFields() calls read on each binding without
    // testing it, so an empty lambda is supplied; calling an empty std::function would throw. The
    // button shares its enabled flag with the address box beside it.
    m_bindings.push_back({[this, detect] { detect->setEnabled(m_fields.clientIpEnabled); }, [] {}});
    // The address is obtained first, under the wait cursor, and edit() is entered only afterwards.
    // Override cursors are stacked, so the set and restore calls must stay paired. Going through
    // edit() keeps text typed in other boxes, which the refresh would otherwise overwrite.
    connect(detect, &QToolButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString address = m_model.DetectClientAddress();
        QApplication::restoreOverrideCursor();
        edit([&address](F &f) { f.clientFixedIp = address; });
    });
    client.add({text(page, QStringLiteral("txtClientIpAddress"), [](F &f) -> QString & { return f.clientFixedIp; },
                     [](F &f) -> bool & { return f.clientIpEnabled; }),
                detect});

    Frame ftp = frame(page, t.text(7748));
    ftp.add({label(page, t.text(7749)), text(page, QStringLiteral("txtFtpUserName"), [](F &f) -> QString & { return f.ftpUser; })});
    QLineEdit *ftpPassword = text(page, QStringLiteral("txtFtpPassword"), [](F &f) -> QString & { return f.ftpPassword; });
    ftp.add({label(page, t.text(7750)), ftpPassword});
    ftp.wide(label(page, t.text(7852)));
    // The order matches the indexes of f.ftpPort, so "PC:" edits ftpPort[2].
    const char *ftpNames[4][2] = {{"Ctrl 1:", "txtFtpPortCtrl1"}, {"Ctrl 2:", "txtFtpPortCtrl2"}, {"PC:", "txtFtpPortPC"},
                                  {"Service:", "txtFtpPortSer"}};
    for (std::size_t i = 0; i < 4; ++i)
        ftp.add({label(page, QString::fromLatin1(ftpNames[i][0])),
                 text(page, QString::fromLatin1(ftpNames[i][1]), [i](F &f) -> QString & { return f.ftpPort[i]; })});

    QCheckBox *confirm = check(page, QStringLiteral("chkConfirmCriticalActions"), t.text(7755),
                               [](F &f) -> bool & { return f.confirmCritical; });
    QCheckBox *display = check(page, QStringLiteral("chkDisplayPasswords"), t.text(7917),
                               [](F &f) -> bool & { return f.displayPasswords; });
    // The rule runs on the record before the refresh, so the echo mode follows the value of
    // displayPasswords that the rule leaves behind, which may differ from what was clicked.
    connect(display, &QCheckBox::clicked, this, [this] { edit([this](F &f) { m_model.DisplayPasswordsChanged(f); }); });
    m_passwordBoxes.push_back(ftpPassword);
    m_passwordBoxes.push_back(ippsPassword);
    return twoColumns(page, {network.box, controllers.box, confirm}, {ipps.box, client.box, ftp.box, display});
}

QWidget *TarvOptionsDialog::observatoryPage()
{
    auto *page = new QWidget;
    const auto &t = m_texts;
    Frame roof = frame(page, t.text(7751));
    QLineEdit *roofPassword = text(page, QStringLiteral("txtRoofPassword"), [](F &f) -> QString & { return f.roofPassword; });
    m_passwordBoxes.push_back(roofPassword);
    roof.add({label(page, t.text(7725)), roofPassword});

    Frame video = frame(page, t.text(8214));
    video.add({label(page, t.text(8215)),
               text(page, QStringLiteral("txtIPVideoIPAddress"), [](F &f) -> QString & { return f.address[AddressIpVideo]; },
                    [](F &f) -> bool & { return f.addressEnabled[AddressIpVideo]; })});
    video.add({label(page, QStringLiteral("Port: ")),
               text(page, QStringLiteral("txtIPVideoPort"), [](F &f) -> QString & { return f.ipVideoPort; })});
    video.add({label(page, t.text(8216)),
               text(page, QStringLiteral("txtIPVideoUserName"), [](F &f) -> QString & { return f.ipVideoUser; })});
    QLineEdit *videoPassword =
        text(page, QStringLiteral("txtIPVideoPassword"), [](F &f) -> QString & { return f.ipVideoPassword; });
    QLineEdit *adminPassword =
        text(page, QStringLiteral("txtIPVideoAdminPassword"), [](F &f) -> QString & { return f.ipVideoAdminPassword; });
    m_passwordBoxes.push_back(videoPassword);
    m_passwordBoxes.push_back(adminPassword);
    video.add({label(page, t.text(8217)), videoPassword});
    video.add({label(page, t.text(8218)), adminPassword});
    video.wide(check(page, QStringLiteral("chkIPVideoExtraCameraURL"), t.text(8220),
                     [](F &f) -> bool & { return f.ipVideoUseExtraCamera; }));
    video.add({label(page, t.text(8219)),
               text(page, QStringLiteral("txtIPVideoExtraCameraURL"), [](F &f) -> QString & { return f.ipVideoExtraCameraUrl; })});
    video.wide(check(page, QStringLiteral("chkIPVideoCheckPower"), t.text(7799),
                     [](F &f) -> bool & { return f.ipVideoCheckPower; }));
    video.wide(check(page, QStringLiteral("chkIPVideoAskPowerOff"), t.text(8230),
                     [](F &f) -> bool & { return f.ipVideoAskPowerOff; }));

    Frame images = frame(page, t.text(8060));
    images.add({label(page, QStringLiteral("Webcams:")),
                text(page, QStringLiteral("txtWebcamPolling"), [](F &f) -> QString & { return f.webcamPolling; }),
                label(page, QStringLiteral("s"))});
    images.add({label(page, t.text(8061)),
                text(page, QStringLiteral("txtVCASPolling"), [](F &f) -> QString & { return f.allSkyPolling; }),
                label(page, QStringLiteral("s"))});
    images.add({label(page, t.text(8062)),
                text(page, QStringLiteral("txtIPVideoPolling"), [](F &f) -> QString & { return f.ipVideoPolling; }),
                label(page, QStringLiteral("s"))});

    Frame allSky = frame(page, t.text(8605));
    for (QRadioButton *b : options(page, QStringLiteral("optAllskyCamera"),
                                   {QStringLiteral("Caméra Starlight Xpress sur PC"),
                                    QStringLiteral("Caméra Fripon GigE (plateforme de service)"),
                                    QStringLiteral("Caméra ZWO ASI (plateforme Pelmora)")},
                                   [](F &f) -> int & { return f.allSkyCamera; }))
        allSky.wide(b);
    QLineEdit *allSkyPassword =
        text(page, QStringLiteral("txtAllSkyHttpPassword"), [](F &f) -> QString & { return f.allSkyHttpPassword; });
    m_passwordBoxes.push_back(allSkyPassword);
    allSky.add({label(page, t.text(10885)), allSkyPassword});

    Frame sound = frame(page, t.text(7791));
    sound.add({label(page, t.text(7792)), text(page, QStringLiteral("txtSoundPort"), [](F &f) -> QString & { return f.soundPort; })});
    sound.add({label(page, t.text(7865)),
               text(page, QStringLiteral("txtSoundMountingPoint"), [](F &f) -> QString & { return f.soundMountingPoint; })});

    Frame proc = frame(page, t.text(7872));
    proc.add({label(page, t.text(7873)),
              text(page, QStringLiteral("txtTempProcPoll"), [](F &f) -> QString & { return f.tempProcPoll; }),
              label(page, QStringLiteral("s"))});
    proc.wide(label(page, t.text(7874)));
    // The whole scale goes into one widget with its own row layout, so its seven parts do not
    // force extra columns on the frame's grid. It reads from left to right: a state, the limit
    // that ends it, the next state, the next limit, the last state.
    auto *scale = new QWidget(page);
    auto *scaleRow = new QHBoxLayout(scale);
    scaleRow->setContentsMargins(0, 0, 0, 0);
    scaleRow->addWidget(label(scale, QStringLiteral("Normal"), 0x008000));
    scaleRow->addWidget(text(scale, QStringLiteral("txtTempProcLimits1"), [](F &f) -> QString & { return f.tempProcLimit1; }));
    scaleRow->addWidget(label(scale, QStringLiteral("°C")));
    scaleRow->addWidget(label(scale, t.text(7875), 0xFF8000));
    scaleRow->addWidget(text(scale, QStringLiteral("txtTempProcLimits2"), [](F &f) -> QString & { return f.tempProcLimit2; }));
    scaleRow->addWidget(label(scale, QStringLiteral("°C")));
    scaleRow->addWidget(label(scale, t.text(7876), 0xFF0000));
    proc.wide(scale);

    Frame location = frame(page, t.text(8146));
    location.wide(label(page, t.text(8147)));
    location.wide(text(page, QStringLiteral("txtLocation"), [](F &f) -> QString & { return f.location; }));

    Frame steps = frame(page, QStringLiteral("Séquences de démarrage et d'arrêt"));
    steps.grid->addWidget(label(page, t.text(8180), 0x008000), 0, 0);
    steps.grid->addWidget(label(page, t.text(8181), 0xFF0000), 0, 1);
    // Takes the index into f.startStop and the id of the caption text. The index also ends the
    // object name, so box(11, 8567) is chkStartStop11.
    auto box = [&](int i, int text) {
        const std::size_t k = std::size_t(i);
        return check(page, QStringLiteral("chkStartStop%1").arg(i), t.text(text), [k](F &f) -> bool & { return f.startStop[k]; });
    };
    // Each pair is an index into f.startStop and a text id. The pairs stand in display order,
    // which differs from index order, so a step can be moved on screen without changing which flag
    // it edits. Between them the two lists use each index from 0 to 13 once.
    const std::pair<int, int> start[] = {{11, 8567}, {9, 8479}, {0, 8182}, {1, 8183}, {12, 8568}, {13, 8569}, {2, 8184}, {3, 8185}};
    const std::pair<int, int> stop[] = {{4, 8186}, {5, 8187}, {6, 8188}, {7, 8447}, {8, 8448}, {10, 8565}};
    int row = 1;
    for (const auto &[i, caption] : start) {
        steps.grid->addWidget(box(i, caption), row++, 0);
        // The temperature box belongs to step 0 and is put directly below it, indented by 20
        // pixels. It uses up a row of its own: step 0 lands in row 3, this box in row 4 and step 1
        // in row 5.
        if (i == 0) {
            auto *delta = new QWidget(page);
            auto *l = new QHBoxLayout(delta);
            l->setContentsMargins(20, 0, 0, 0);
            l->addWidget(label(delta, QStringLiteral("Delta Temp:")));
            l->addWidget(text(delta, QStringLiteral("txtStartStopTemp"), [](F &f) -> QString & { return f.startStopTemp; }));
            steps.grid->addWidget(delta, row++, 0);
        }
    }
    // The right column starts again below the headings in row 0.
    row = 1;
    for (const auto &[i, caption] : stop)
        steps.grid->addWidget(box(i, caption), row++, 1);

    return twoColumns(page, {roof.box, video.box, images.box, allSky.box},
                      {sound.box, proc.box, location.box, steps.box});
}

QWidget *TarvOptionsDialog::telescopePage()
{
    auto *page = new QWidget;
    const auto &t = m_texts;
    Frame filters = frame(page, t.text(8124));
    for (std::size_t i = 0; i < 8; ++i)
        filters.add({label(page, QString::number(i + 1)),
                     text(page, QStringLiteral("txtFilter%1").arg(i), [i](F &f) -> QString & { return f.filter[i]; })});

    Frame mags = frame(page, t.text(8192));
    const QStringList magnitudes = FocusMagnitudeChoices();
    // Four pairs of number and combo fit on a line, and lines use every other grid row. Index 5
    // gives row 5 / 4 * 2 + 1 = 3 and column 5 % 4 * 2 + 1 = 3, with its number "6" in column 2 of
    // the same row.
    for (std::size_t i = 0; i < 8; ++i)
        mags.grid->addWidget(list(page, QStringLiteral("cmbFocusMag%1").arg(i), magnitudes,
                                  [i](F &f) -> int & { return f.focusMag[i]; }),
                             int(i / 4) * 2 + 1, int(i % 4) * 2 + 1);
    for (int i = 0; i < 8; ++i)
        mags.grid->addWidget(label(page, QString::number(i + 1)), i / 4 * 2 + 1, i % 4 * 2);
    // The two lines of combos occupy rows 1 and 3, so row 5 is free for the tolerance.
    mags.grid->addWidget(label(page, t.text(8193)), 5, 0, 1, 3);
    mags.grid->addWidget(text(page, QStringLiteral("txtFocusMagTolerance"),
                              [](F &f) -> QString & { return f.focusMagTolerance; }),
                         5, 3, 1, 2);

    Frame exps = frame(page, t.text(8229));
    QStringList exposures;
    for (const char *e : kFocusExposureChoices)
        exposures << QString::fromLatin1(e);
    // Same pairing as for the magnitudes but on adjacent rows: index 5 has its number in row 1,
    // column 2 and its combo in column 3.
    for (std::size_t i = 0; i < 8; ++i) {
        exps.grid->addWidget(label(page, QString::number(i + 1)), int(i / 4), int(i % 4) * 2);
        exps.grid->addWidget(list(page, QStringLiteral("cmbFocusExp%1").arg(i), exposures,
                                  [i](F &f) -> int & { return f.focusExp[i]; }),
                             int(i / 4), int(i % 4) * 2 + 1);
    }

    Frame timeouts = frame(page, t.text(8360));
    timeouts.add({label(page, t.text(8361)),
                  text(page, QStringLiteral("txtStarFindingTimeOut"), [](F &f) -> QString & { return f.starFindingTimeOut; }),
                  label(page, QStringLiteral("s"))});
    timeouts.add({label(page, t.text(8362)),
                  text(page, QStringLiteral("txtFocusTimeOut"), [](F &f) -> QString & { return f.focusTimeOut; }),
                  label(page, QStringLiteral("s"))});

    Frame init = frame(page, t.text(8610));
    init.add({label(page, t.text(8611)), text(page, QStringLiteral("txtFocusA"), [](F &f) -> QString & { return f.focusA; }),
              label(page, t.text(8612)), text(page, QStringLiteral("txtFocusB"), [](F &f) -> QString & { return f.focusB; })});

    Frame images = frame(page, QStringLiteral("Images"));
    auto *folderButton = new QPushButton(QStringLiteral("..."), page);
    folderButton->setObjectName(QStringLiteral("cmdImagePath"));
    QLineEdit *folder = text(page, QStringLiteral("txtImagePath"), [](F &f) -> QString & { return f.imagePath; });
    // An empty result means the choice was cancelled or no picker is set, and the old path stays.
    // The chosen path goes only into the box, and m_fields gets it at the next read.
    connect(folderButton, &QPushButton::clicked, this, [this, folder] {
        const QString chosen = pickFolder ? pickFolder(folder->text()) : QString();
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    images.add({label(page, t.text(8131)), folder, folderButton});

    Frame sky = frame(page, t.text(8151));
    sky.add({label(page, t.text(8152)),
             text(page, QStringLiteral("txtSkyCalibrationExposure"), [](F &f) -> QString & { return f.skyCalibrationExposure; }),
             label(page, QStringLiteral("s"))});
    // The field holds the list position, one less than the number shown: choosing "3" stores 2.
    sky.add({label(page, t.text(8153)),
             list(page, QStringLiteral("cmbSkyCalibrationFilter"),
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                   QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")},
                  [](F &f) -> int & { return f.skyCalibrationFilter; })});

    Frame guiding = frame(page, t.text(8201));
    QStringList guidingChoices;
    for (const char *c : kGuidingExposureChoices)
        guidingChoices << QString::fromLatin1(c);
    guiding.add({label(page, t.text(8202)), list(page, QStringLiteral("cmbGuidingExposure"), guidingChoices,
                                                 [](F &f) -> int & { return f.guidingExposure; })});
    guiding.add({label(page, t.text(8352)), list(page, QStringLiteral("cmbDitheringBox"), DitheringBoxChoices(),
                                                 [](F &f) -> int & { return f.ditheringBox; })});
    guiding.wide(check(page, QStringLiteral("chkDitherOnlyOnRa"), t.text(8353), [](F &f) -> bool & { return f.ditherOnlyOnRa; }));
    guiding.wide(label(page, t.text(8580)));
    auto *agButton = new QPushButton(QStringLiteral("..."), page);
    agButton->setObjectName(QStringLiteral("cmdAgLogKstFile"));
    QLineEdit *agFile = text(page, QStringLiteral("txtAgLogKstFile"), [](F &f) -> QString & { return f.agLogKstFile; });
    connect(agButton, &QPushButton::clicked, this, [this, agFile] {
        const QString chosen = pickKstFile ? pickKstFile(agFile->text()) : QString();
        if (!chosen.isEmpty()) {
            agFile->setText(chosen);
            // Focusing the box also selects its whole text, because text() installed the event
            // filter on it.
            agFile->setFocus();
        }
    });
    guiding.add({agFile, agButton});

    Frame flats = frame(page, t.text(8577));
    // Each entry takes three columns for number, box and unit. Index 6 goes to row 1, columns 6, 7
    // and 8.
    for (std::size_t i = 0; i < 8; ++i) {
        flats.grid->addWidget(label(page, QString::number(i + 1)), int(i / 4), int(i % 4) * 3);
        flats.grid->addWidget(text(page, QStringLiteral("txtFlatExposure%1").arg(i),
                                   [i](F &f) -> QString & { return f.flatExposure[i]; }),
                              int(i / 4), int(i % 4) * 3 + 1);
        flats.grid->addWidget(label(page, QStringLiteral("s")), int(i / 4), int(i % 4) * 3 + 2);
    }

    Frame resolution = frame(page, t.text(8578));
    resolution.add({label(page, t.text(8579)),
                    text(page, QStringLiteral("txtResolution"), [](F &f) -> QString & { return f.resolution; })});

    return twoColumns(page, {filters.box, mags.box, exps.box, timeouts.box, init.box},
                      {images.box, sky.box, guiding.box, flats.box, resolution.box});
}

QWidget *TarvOptionsDialog::alarmsPage()
{
    auto *page = new QWidget;
    Frame alarms = frame(page, m_texts.text(8338));
    alarms.grid->addWidget(label(page, QStringLiteral("Weather"), 0xC00000), 0, 0, 1, 2);
    // Captions come from consecutive text ids, 8339 for index 0 up to 8350 for index 11. The first
    // eight fill rows 1 to 4 two by two, so index 5 is in row 3, column 1. The last four each span
    // a full row, from index 8 in row 6 to index 11 in row 9.
    for (std::size_t i = 0; i < 12; ++i) {
        QCheckBox *c = check(page, QStringLiteral("chkAlarmActive%1").arg(i), m_texts.text(8339 + int(i)),
                             [i](F &f) -> bool & { return f.alarms[i]; });
        if (i < 8)
            alarms.grid->addWidget(c, 1 + int(i / 2), int(i % 2));
        else
            alarms.grid->addWidget(c, 6 + int(i - 8), 0, 1, 2);
    }
    // Row 5 is the gap left between the two sets of boxes by the row arithmetic above; changing
    // the size of the first set means moving this heading as well.
    alarms.grid->addWidget(label(page, QStringLiteral("Observatory"), 0xC00000), 5, 0, 1, 2);
    return twoColumns(page, {alarms.box}, {});
}

QWidget *TarvOptionsDialog::weatherPage()
{
    auto *page = new QWidget;
    const auto &t = m_texts;
    Frame cw = frame(page, QStringLiteral("CloudWatcher"));
    cw.wide(check(page, QStringLiteral("chkStopCloudWatcherOnExit"), t.text(7989),
                  [](F &f) -> bool & { return f.stopCloudWatcherOnExit; }));
    cw.wide(label(page, t.text(8574)));
    auto *cwButton = new QPushButton(QStringLiteral("..."), page);
    cwButton->setObjectName(QStringLiteral("cmdCwLogKstFile"));
    QLineEdit *cwFile = text(page, QStringLiteral("txtCwLogKstFile"), [](F &f) -> QString & { return f.cwLogKstFile; });
    connect(cwButton, &QPushButton::clicked, this, [this, cwFile] {
        const QString chosen = pickKstFile ? pickKstFile(cwFile->text()) : QString();
        if (!chosen.isEmpty()) {
            cwFile->setText(chosen);
            cwFile->setFocus();
        }
    });
    cw.add({cwFile, cwButton});

    Frame temps = frame(page, t.text(8408));
    temps.wide(label(page, t.text(8314)));
    for (QRadioButton *b : options(page, QStringLiteral("optTemperatures"), {t.text(8409), t.text(8410), t.text(8411)},
                                   [](F &f) -> int & { return f.temperatures; }))
        temps.wide(b);
    temps.add({label(page, t.text(8039)),
               text(page, QStringLiteral("txtTemperaturePlotPoll"), [](F &f) -> QString & { return f.temperaturePlotPoll; }),
               label(page, QStringLiteral("s"))});

    Frame server = frame(page, QStringLiteral("TARV_TEMP"));
    server.add({label(page, t.text(8215)),
                text(page, QStringLiteral("txtTempServerIPAddress"),
                     [](F &f) -> QString & { return f.address[AddressTempServer]; },
                     [](F &f) -> bool & { return f.addressEnabled[AddressTempServer]; })});
    server.add({label(page, QStringLiteral("Port: ")),
                text(page, QStringLiteral("txtTempServerPort"), [](F &f) -> QString & { return f.tempServerPort; })});
    auto *reset = new QPushButton(t.text(8329), page);
    reset->setObjectName(QStringLiteral("cmdResetTempServer"));
    // Calls the model directly and not through edit(), so the controls are neither read before nor
    // refreshed after.
    connect(reset, &QPushButton::clicked, this, [this] { m_model.ResetTempServer(); });
    server.wide(reset);

    Frame forecast = frame(page, t.text(8412));
    forecast.add({label(page, t.text(8469)), text(page, QStringLiteral("txtWUSC"), [](F &f) -> QString & { return f.wusc; })});
    // Made by hand and not with list(), because picking a station is an action and no field stores
    // the selection. The text of the entry is handed to the model's rule, and that includes the
    // prompt in the first position, since activated fires for it too.
    auto *stations = new QComboBox(page);
    stations->setObjectName(QStringLiteral("cmbPredefinedWUSC"));
    stations->addItem(QStringLiteral("Select a Weather Station code..."));
    for (const char *s : kPredefinedStations)
        stations->addItem(QString::fromUtf8(s));
    connect(stations, &QComboBox::activated, this, [this, stations] {
        const QString entry = stations->currentText();
        edit([&entry](F &f) { TarvOptionsModel::PredefinedStationChosen(f, entry); });
    });
    forecast.wide(stations);

    return twoColumns(page, {cw.box, temps.box}, {server.box, forecast.box});
}

// Copies the record into all the bound controls, overwriting whatever they hold. Input not yet
// read would be lost, so callers either read first, as edit() and closeCommand() do, or mean to
// replace everything, as fill() does.
void TarvOptionsDialog::showFields()
{
    // Setting the controls emits signals such as textChanged. Without this flag the DNS handler
    // would enter edit() halfway through and read controls that still hold old values back into
    // m_fields.
    m_showing = true;
    for (const Binding &b : m_bindings)
        b.show();
    for (QLineEdit *e : m_passwordBoxes)
        e->setEchoMode(m_fields.displayPasswords ? QLineEdit::Normal : QLineEdit::Password);
    m_showing = false;
}

// Copies all the bound controls into the record, including disabled ones, so a box that is greyed
// out keeps its text. Texts are stored exactly as typed, which means that fields such as ports and
// timeouts can hold something that is not a number.
void TarvOptionsDialog::readFields()
{
    for (const Binding &b : m_bindings)
        b.read();
}

// Reads first so that the rule sees current input and the refresh does not undo it. For example,
// ticking the second controller stores all the controls, runs ControllerEnabledChanged() with
// index 1 on the record, and then shows the result with any boxes it enabled or disabled.
void TarvOptionsDialog::edit(const std::function<void(F &)> &change)
{
    if (m_showing)
        return;
    readFields();
    change(m_fields);
    showFields();
}

// Replaces m_fields with a fresh set from the model, dropping unsaved input, and shows it. Page 0
// does not force the first tab: the tab that is current stays, and only a positive number
// switches.
void TarvOptionsDialog::fill(int page)
{
    m_fields = m_model.Fill();
    showFields();
    if (page > 0)
        m_tabs->setCurrentIndex(page);
    // Needed even after a switch of page, since currentChanged is not emitted when the requested
    // tab is already current or no page was asked for.
    m_close->setFocus();
}

// Blocks in a modal loop until the dialog is hidden, then returns the dialog's result code.
int TarvOptionsDialog::open(int page)
{
    fill(page);
    return exec();
}

// Shared by the Close button, Escape and the window's close box. It does not hide the dialog
// itself, so after Close() returns the window can still be open.
void TarvOptionsDialog::closeCommand()
{
    // Drops a further request that arrives while the model is still busy with the first one, for
    // instance from a nested event loop, so Close() is not entered twice.
    if (m_closing)
        return;
    m_closing = true;
    readFields();
    m_model.Close(m_fields);
    // Brings any change that Close() made to the record onto the screen, which matters when the
    // dialog stays open.
    showFields();
    m_closing = false;
}

// QDialog sends both Escape and the close box here. The base version is deliberately not called,
// as it would hide the dialog at once without passing the fields to the model.
void TarvOptionsDialog::reject()
{
    // Escape and the close box apply as Close does: the dialog has no Cancel.
    closeCommand();
}

// Selects the whole text when a filtered box gains the focus. The selection waits for the next
// turn of the event loop, because a mouse press that gives the focus is handled after FocusIn and
// would clear it by placing the cursor. With the box as the timer's context, the call is dropped
// if the box is destroyed first. The event itself is passed on, so normal focus handling still
// takes place.
bool TarvOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qor::observatory
