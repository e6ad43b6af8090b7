/*
 * Runs the automatic element import from one modal dialog and, on closing, offers to show the
 * positions of what came in. The constructor builds the widgets, puts the dialog's own hooks into
 * m_env and lets activate() fill the boxes from the parameters. runImport() hands a copy of the
 * boxes (choice()) and m_env to RunAutoImport, which reports back through the hooks and m_done.
 * Events run during a download, so m_running keeps a second run out and m_cancel carries a Cancel
 * or Close to the transfer. reject() is the way out: it stores the choices, then afterClose() acts
 * only if m_done is -1.
 */
#include "elements/windows/autoimportdialog.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/transfer.h"
#include "elements/windows/transferprogress.h"
#include "core/uitexts.h"
#include "elements/acrepository.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::elements {

using core::IntKey;

namespace {
// Box names and captions in the order of AutoImportBox.
const char *const BoxNames[12] = {"chkCometMPC",        "chkAsteroidBowell",     "chkAsteroidAllMPC",
                                  "chkAsteroidNeaMPC",  "chkAsteroidPhaMPC",     "chkAsteroidDouMPC",
                                  "chkAsteroidTcsMPC",  "chkAsteroidUnusualMPC", "chkAsteroidNEApmMPC",
                                  "chkAsteroidJPLNu",   "chkAsteroidJPLUn",      "chkCometJPL"};
// Read with the same index as BoxNames, and m_boxes is later indexed by the AutoImportBox names: a
// change of order in one table must be made in all three places.
const int BoxTexts[12] = {6619, 6611, 6615, 6616, 6617, 6618, 8709, 8710, 8712, 8890, 8898, 8893};
// The position here is the bowellOption kept in the choice. enableBowell() depends on it too:
// options 4 and 5 use the name box, option 6 the list file.
const int OptionTexts[7] = {6612, 6613, 6614, 6662, 7178, 7179, 8391};
} // namespace

// env is taken by value because three of its hooks are replaced below by lambdas bound to this
// dialog; the other members stay as the caller gave them.
AutoImportDialog::AutoImportDialog(ACrepository &repository, ElementImport &import, core::ParamStore &params,
                                   core::Messages &messages, AutoImportEnvironment env, QWidget *parent)
    : QDialog(parent), m_repository(repository), m_import(import), m_params(params), m_messages(messages),
      m_env(std::move(env))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACautoImport"));
    setWindowTitle(t.text(6608));
    setModal(true);
    for (int i = 0; i < 12; ++i) {
        m_boxes[std::size_t(i)] = new QCheckBox(t.text(BoxTexts[i]), this);
        m_boxes[std::size_t(i)]->setObjectName(QString::fromLatin1(BoxNames[i]));
    }
    for (int i = 0; i < 7; ++i) {
        m_options[std::size_t(i)] = new QRadioButton(t.text(OptionTexts[i]), this);
        m_options[std::size_t(i)]->setObjectName(QStringLiteral("optAsteroidBowell%1").arg(i));
        // A change of option emits toggled twice, for the button going off and the one going on.
        // That does no harm, since enableBowell() works only from the current state. The text
        // boxes it touches don't exist yet here; nothing toggles before activate().
        connect(m_options[std::size_t(i)], &QRadioButton::toggled, this, [this] { enableBowell(); });
    }
    connect(m_boxes[AsteroidBowell], &QCheckBox::toggled, this, [this] { enableBowell(); });
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtAsteroidBowell"));
    m_list = new QLineEdit(this);
    m_list->setObjectName(QStringLiteral("txtListAsteroidBowell"));
    m_browseList = new QPushButton(QStringLiteral("..."), this);
    m_browseList->setObjectName(QStringLiteral("cmdFileListAsteroidBowell"));
    m_browseList->setAutoDefault(false);
    m_epoch = new QComboBox(this);
    m_epoch->setObjectName(QStringLiteral("cmbAsteroidNEApmMPC"));
    // The item index, not the shown number, is what choice() stores as neaEpoch: "-15" is index 0,
    // "+0" index 15 and "+15" index 30.
    for (int i = -15; i <= 15; ++i)
        m_epoch->addItem(QString::fromLatin1(i < 0 ? "%1" : "+%1").arg(i));
    m_clear = new QCheckBox(t.text(6620), this);
    m_clear->setObjectName(QStringLiteral("chkACimportClearBeforeImport"));
    m_overwrite = new QCheckBox(t.text(7203), this);
    m_overwrite->setObjectName(QStringLiteral("chkACautoImportOverwriteOldObjects"));
    m_legend = new QLineEdit(this);
    m_legend->setObjectName(QStringLiteral("txtLegend"));
    m_legend->setReadOnly(true);
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("txtSize"));
    m_size->setReadOnly(true);
    m_size->setMaximumWidth(120);
    m_update = new QPushButton(t.text(6621), this);
    m_update->setObjectName(QStringLiteral("cmdUpdate"));
    m_cancelButton = new QPushButton(t.text(6663), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancelTransfer"));
    m_close = new QPushButton(t.text(6622), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them and could start an import.
    for (QPushButton *b : {m_update, m_cancelButton, m_close})
        b->setAutoDefault(false);

    auto *asteroids = new QGroupBox(t.text(6609), this);
    auto *ag = new QGridLayout(asteroids);
    // row advances only with the last widget of a line, so widgets sharing a line use the same
    // value: the seven options take rows 1 to 7, the name row 8, the list and its browse button
    // row 9.
    int row = 0;
    ag->addWidget(m_boxes[AsteroidBowell], row++, 0, 1, 3);
    for (auto *o : m_options)
        ag->addWidget(o, row++, 1, 1, 2);
    ag->addWidget(m_name, row++, 1, 1, 2);
    ag->addWidget(m_list, row, 1);
    ag->addWidget(m_browseList, row++, 2);
    for (int b : {AllMpc, NeaMpc, PhaMpc, DailyMpc, DistantMpc, UnusualMpc})
        ag->addWidget(m_boxes[std::size_t(b)], row++, 0, 1, 3);
    ag->addWidget(m_boxes[NeaEpochMpc], row, 0);
    ag->addWidget(m_epoch, row, 1);
    ag->addWidget(new QLabel(t.text(8713), this), row++, 2);
    ag->addWidget(m_boxes[JplNumbered], row++, 0, 1, 3);
    ag->addWidget(m_boxes[JplUnnumbered], row++, 0, 1, 3);
    auto *comets = new QGroupBox(t.text(6610), this);
    auto *cl = new QVBoxLayout(comets);
    cl->addWidget(m_boxes[CometMpc]);
    cl->addWidget(m_boxes[CometJpl]);
    auto *status = new QHBoxLayout;
    status->addWidget(m_legend, 1);
    status->addWidget(m_size);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_update);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(asteroids);
    layout->addWidget(comets);
    layout->addWidget(m_clear);
    layout->addWidget(m_overwrite);
    layout->addLayout(status);
    layout->addLayout(buttons);

    connect(m_update, &QPushButton::clicked, this, [this] { runImport(); });
    // The click only raises the flag; the transfer sees it and ends by itself. The button goes
    // grey at once to show the click was taken, and comes back through the cancelEnabled hook.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        m_cancel = true;
        m_cancelButton->setEnabled(false);
    });
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_browseList, &QPushButton::clicked, this, [this] { chooseListFile(); });
    m_env.legend = [this](const QString &text) { setLegend(text); };
    m_env.cancelEnabled = [this](bool on) { m_cancelButton->setEnabled(on); };
    // m_cancel is an atomic and goes in by reference, so a click made while this call is still
    // waiting reaches the running transfer.
    m_env.transfer = [this](const core::TransferRequest &request) {
        return RunWindowTransfer(*this, request, m_cancel, *m_size, m_messages.texts(),
                                 [this](const QString &text) { setLegend(text); });
    };
    m_cancelButton->setEnabled(false);
    // Must come last: checking the boxes emits toggled, and enableBowell() then needs every widget
    // in place.
    activate();
}

// Puts the stored choices into the boxes. m_done goes back to 0, so closing without an import asks
// nothing. bowellOption is used directly as an index and must be 0 to 6.
void AutoImportDialog::activate()
{
    m_done = 0;
    const AutoImportChoice c = AutoImportChoice::read(m_params);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(c.boxes[i]);
    m_epoch->setCurrentIndex(c.neaEpoch);
    m_options[std::size_t(c.bowellOption)]->setChecked(true);
    m_name->setText(c.asteroidName);
    m_list->setText(c.listPath);
    m_clear->setChecked(c.clearBefore);
    m_overwrite->setChecked(c.overwrite);
    enableBowell();
}

// Recomputes the enabled state from the boxes alone, so it can be called at any time and in any
// order. With option 4 checked, for example, the name box is open and the list box closed; with
// the Bowell box unchecked both are closed.
void AutoImportDialog::enableBowell()
{
    const bool on = m_boxes[AsteroidBowell]->isChecked();
    for (auto *o : m_options)
        o->setEnabled(on);
    m_name->setEnabled(on && (m_options[4]->isChecked() || m_options[5]->isChecked()));
    m_list->setEnabled(on && m_options[6]->isChecked());
}

AutoImportChoice AutoImportDialog::choice() const
{
    AutoImportChoice c;
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        c.boxes[i] = m_boxes[i]->isChecked();
    // Kept when no option button is checked, so the result is a valid index in that case too.
    c.bowellOption = 6;
    for (int i = 0; i < 7; ++i)
        if (m_options[std::size_t(i)]->isChecked()) {
            c.bowellOption = i;
            break;
        }
    c.asteroidName = m_name->text();
    c.listPath = core::WholePath(m_list->text());
    c.neaEpoch = m_epoch->currentIndex();
    c.clearBefore = m_clear->isChecked();
    c.overwrite = m_overwrite->isChecked();
    return c;
}

void AutoImportDialog::setLegend(const QString &text)
{
    m_legend->setText(text);
    // Paints now instead of at the next turn of the event loop, so that the text shows even when
    // the step that follows keeps this thread busy.
    m_legend->repaint();
}

// Returns the status of RunAutoImport. The disabled button stops a second click, but the method is
// public and can be called while events run, hence the separate m_running test.
int AutoImportDialog::runImport()
{
    if (m_running)
        return -1;
    m_running = true;
    m_update->setEnabled(false);
    // choice() is evaluated once, before the run starts: boxes changed during the run count for
    // the next run and for what is stored on closing, not for this one.
    const int status = RunAutoImport(choice(), m_repository, m_import, m_params, m_messages, m_env, m_done);
    // Whatever state the last cancelEnabled call left, no transfer remains to be cancelled.
    m_cancelButton->setEnabled(false);
    m_update->setEnabled(true);
    m_running = false;
    return status;
}

// Close, Escape and the title bar all end here. The choices are written in every case, so there is
// no way to leave the dialog and drop them.
void AutoImportDialog::reject()
{
    // Raised before anything else, so a download in progress is already told to stop when the
    // window goes away.
    m_cancel = true; // a transfer still awaited ends; its run then stops
    m_cancelButton->setEnabled(false);
    QDialog::reject();
    if (m_done == -1 && m_env.databaseLegend)
        m_env.databaseLegend(m_messages.texts().text(6606));
    choice().write(m_params);
    afterClose();
}

// Marks the records of the imported kinds as shown and has their positions computed, by itself or
// after a question. It works from the boxes as they stand at closing.
void AutoImportDialog::afterClose()
{
    if (m_done != -1)
        return;
    const AutoImportChoice c = choice();
    bool asteroidSources = false;
    for (int b : {AsteroidBowell, AllMpc, NeaMpc, PhaMpc, DailyMpc, DistantMpc, UnusualMpc, NeaEpochMpc, JplNumbered,
                  JplUnnumbered})
        asteroidSources = asteroidSources || c.boxes[std::size_t(b)];
    const bool cometSources = c.boxes[CometMpc] || c.boxes[CometJpl];
    const bool automatic = m_params.get(IntKey::Ac_filter_auto_pos) == 1;
    const core::UiTexts &t = m_messages.texts();
    auto ask = [&] {
        return m_messages.sink().ask(core::MessageIcon::Warning, t.text(664), t.text(663), core::Yes | core::No,
                                     core::Yes) == core::Yes;
    };
    // kind is 1 for asteroids and 0 for comets. Only records not yet shown are written, but
    // HasChanged is set in any case; updatePositions is an optional hook and is tested before the
    // call.
    auto showAll = [&](std::int16_t kind) {
        for (auto &r : m_repository.table().records())
            if (r.IsAsteroid == (kind == 1 ? 1 : 0) && r.ShowPosition != 1)
                r.ShowPosition = 1;
        m_repository.HasChanged = true;
        if (m_env.updatePositions)
            m_env.updatePositions(kind);
    };
    // Asteroids: asked when their magnitude filter is on apparent magnitudes and an asteroid
    // list was chosen; done without asking when the filter shows positions by itself.
    bool asteroidsYes = false, asteroidsNo = false;
    const bool autoAsteroids = automatic && m_repository.IsAsteroidFilterSet;
    // Example: automatic filter off, magnitude filter on with apparent magnitudes, only a comet
    // box checked. asteroidSources is false, so this block is passed over, both flags stay false
    // and the comet block asks its own question.
    if (autoAsteroids || (m_params.get(IntKey::Ac_filter_a_on_mag) == 1 &&
                          m_params.get(IntKey::Ac_filter_a_mag_abs) == 0 && asteroidSources)) {
        asteroidsYes = autoAsteroids || ask();
        // True only after a question answered No, because the automatic case makes asteroidsYes
        // true without asking.
        asteroidsNo = !asteroidsYes;
        if (asteroidsYes)
            showAll(1);
    }
    // Comets: the same, not asked again after a No for the asteroids, and a Yes holds for both.
    const bool autoComets = automatic && m_repository.IsCometFilterSet;
    // A No for the asteroids blocks only the second half of this test: when the comet filter shows
    // positions by itself, the comets are still done.
    if (autoComets || (m_params.get(IntKey::Ac_filter_c_on_mag) == 1 && m_params.get(IntKey::Ac_filter_c_mag_abs) == 0 &&
                       cometSources && !asteroidsNo)) {
        // The order matters: an earlier Yes or the automatic case ends the test before ask() opens
        // another message.
        if (asteroidsYes || autoComets || ask())
            showAll(0);
    }
}

void AutoImportDialog::chooseListFile()
{
    const core::UiTexts &t = m_messages.texts();
    QFileDialog d(this);
    d.setObjectName(QStringLiteral("cdlAutoImport"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    // AnyFile also accepts a name typed for a file that does not exist.
    d.setFileMode(QFileDialog::AnyFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    const QString txt = t.text(553) + QStringLiteral(" (*.txt)");
    d.setNameFilters({txt, t.text(554) + QStringLiteral(" (*.*)")});
    d.selectNameFilter(txt);
    // The list's file when it names one in an existing folder, else the documents; never the
    // process's working folder.
    const QString start = core::FileDialogStart(QDir::fromNativeSeparators(m_list->text()));
    // start may be a folder or a file; for a file its folder is opened here and its name is
    // preselected just below.
    d.setDirectory(QFileInfo(start).isDir() ? start : QFileInfo(start).path());
    if (!m_list->text().isEmpty() && !QFileInfo(start).isDir())
        d.selectFile(QFileInfo(start).fileName());
    if (d.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = d.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    // Only the box changes here; the path reaches the parameters when the dialog closes.
    m_list->setText(QDir::toNativeSeparators(chosen.front()));
    m_list->setFocus();
}

void AutoImportDialog::keyPressEvent(QKeyEvent *event)
{
    // Goes straight to reject() above, so Escape stores the choices as Close does.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qor::elements
