/*
 * Edits the sources of the batch update and runs it from a window that is hidden, not destroyed,
 * on closing. load() and sources() carry the values between the settings and the widgets through
 * one table of member pointers, so both follow the same box order. runUpdate() takes a copy of the
 * boxes, builds a set of hooks around this window and gives both to RunBatchUpdate. Because events
 * run meanwhile, m_running refuses a second run and m_cancel lets Cancel or closing end the
 * transfer. Button, Escape and title bar all close through closeWindow(), which saves first.
 */
#include "elements/windows/batchupdatewindow.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/transfer.h"
#include "elements/windows/transferprogress.h"
#include "elements/elementtransfer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::elements {

using core::StrKey;

namespace {
// The boxes in the order of BatchUpdateSources: output folder, astorb, bright, critical,
// near-Earth, distant, comets.
const char *const BoxNames[7] = {"txtOutputDir", "txtAstorbPath", "txtAstBrgt", "txtAstCrit",
                                 "txtAstNea",    "txtAstDist",    "txtComObs"};
// Shares its index with BoxNames and Fields; an entry moved in one of them would put a label
// beside the wrong value.
const char *const BoxLabels[7] = {"Output Directory",
                                  "Astorb Path or FTP/URL Address",
                                  "Bright Asteroids Path or URL Address",
                                  "Critical Asteroids Path or URL Address",
                                  "Near Earth Asteroids Path or URL Address",
                                  "Distant Asteroids Path or URL Address",
                                  "Observable Comets Path or URL Address"};
const char *const SelectCaptions[8] = {"500 First Asteroids",
                                       "1000 First Asteroids",
                                       "2000 First Asteroids",
                                       "Bright Asteroids at Opposition from MPC",
                                       "Critical Asteroids from MPC",
                                       "Near Earth Asteroids from MPC",
                                       "Distant Asteroids from MPC",
                                       "Observable Comets from MPC"};
// Pointers to members let load() and sources() walk the boxes with one loop: for i = 2,
// s.*Fields[i] is s.bright, shown in txtAstBrgt. A new source needs an entry here, in both name
// tables and in the size of m_boxes.
QString BatchUpdateSources::*const Fields[7] = {
    &BatchUpdateSources::outputDir, &BatchUpdateSources::astorb,  &BatchUpdateSources::bright,
    &BatchUpdateSources::critical,  &BatchUpdateSources::nearEarth, &BatchUpdateSources::distant,
    &BatchUpdateSources::comets};
} // namespace

BatchUpdateWindow::BatchUpdateWindow(core::ParamStore &params, core::Messages &messages, QString workFolder,
                                     QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_workFolder(std::move(workFolder))
{
    setObjectName(QStringLiteral("fmToolACupdate"));
    setWindowTitle(QStringLiteral("Orbital Elements Update"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(BoxNames[i]));
        box->setMinimumWidth(360);
        grid->addWidget(new QLabel(QString::fromLatin1(BoxLabels[i]), this), i, 0);
        grid->addWidget(box, i, 1);
        m_boxes[std::size_t(i)] = box;
    }
    auto *checks = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto *c = new QCheckBox(QString::fromLatin1(SelectCaptions[i]), this);
        c->setObjectName(QStringLiteral("chkSelect%1").arg(i));
        // Fills two columns of four, downwards first: box 5 goes to row 1, column 1.
        checks->addWidget(c, i % 4, i / 4);
        m_select[std::size_t(i)] = c;
    }
    m_legend = new QLineEdit(this);
    m_legend->setObjectName(QStringLiteral("txtLegend"));
    m_legend->setReadOnly(true);
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("txtSize"));
    m_size->setReadOnly(true);
    m_size->setMaximumWidth(120);
    auto *status = new QHBoxLayout;
    status->addWidget(m_legend, 1);
    status->addWidget(m_size);
    m_update = new QPushButton(QStringLiteral("Update"), this);
    m_update->setObjectName(QStringLiteral("cmdUpdate"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancelTransfer"));
    m_cancelButton->setEnabled(false);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_update->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    m_close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_update);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(checks);
    layout->addLayout(status);
    layout->addLayout(buttons);
    connect(m_update, &QPushButton::clicked, this, [this] { runUpdate(); });
    // Only raises the flag; runUpdate() disables the button again once the transfer has returned.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(m_close, &QPushButton::clicked, this, [this] { closeWindow(); });
    // Last, because it writes into the boxes created above.
    load();
}

// Replaces whatever is in the boxes with the stored settings, so text typed and not yet saved is
// lost. closeWindow() therefore writes before it calls this.
void BatchUpdateWindow::load()
{
    const BatchUpdateSources s = BatchUpdateSources::read(m_params);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setText(s.*Fields[i]);
    for (std::size_t i = 0; i < m_select.size(); ++i)
        m_select[i]->setChecked(s.select[i]);
}

BatchUpdateSources BatchUpdateWindow::sources() const
{
    BatchUpdateSources s;
    // A folder or file typed relative to the current folder is taken whole: the update and
    // the settings must find it after the current folder has changed. Addresses stay as typed.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const QString text = m_boxes[i]->text();
        // Box 0 can only be a folder and is treated as a path. The others may hold an address,
        // which must not be turned into a path, so they go through WholeSourcePath.
        s.*Fields[i] = i > 0 ? core::WholeSourcePath(text) : core::WholePath(text);
    }
    for (std::size_t i = 0; i < m_select.size(); ++i)
        s.select[i] = m_select[i]->isChecked();
    return s;
}

void BatchUpdateWindow::setLegend(const QString &text)
{
    m_legend->setText(text);
    // Painted at once, since the work that follows may not return to the event loop soon.
    m_legend->repaint();
}

// Gives back RunBatchUpdate's status. The window stays usable during the run, so the flag and the
// disabled button are both set before any event can come in, and released only after the run has
// returned.
int BatchUpdateWindow::runUpdate()
{
    if (m_running)
        return -1; // the click of a run already going on
    m_running = true;
    m_update->setEnabled(false);
    // Local to the call: the lambdas below capture this window and are needed only until
    // RunBatchUpdate returns.
    BatchUpdateEnvironment env;
    env.workFolder = m_workFolder;
    // Server and file come from the settings as they are at the start of each run, not from a box
    // of this window.
    env.astorbServer = m_params.get(StrKey::Ac_imp_a_ftp_server);
    env.astorbFile = m_params.get(StrKey::Ac_imp_a_ftp_file);
    env.legend = [this](const QString &text) { setLegend(text); };
    env.runWhileEventsRun = [](const std::function<void()> &work) { RunWhileEventsRun(work); };
    env.transfer = [this](const core::TransferRequest &request) {
        // Cancel is open only while a transfer runs; between downloads, during imports and
        // exports, it stays grey.
        m_cancelButton->setEnabled(true);
        const core::TransferResult r = RunWindowTransfer(*this, request, m_cancel, *m_size, m_messages.texts(),
                                                         [this](const QString &text) { setLegend(text); });
        m_cancelButton->setEnabled(false);
        return r;
    };
    // sources() is read here once, so text edited during the run does not change the run.
    const int status = RunBatchUpdate(sources(), m_params, m_messages, env);
    m_update->setEnabled(true);
    m_running = false;
    return status;
}

// The flag goes up first so that a running transfer ends. runUpdate() may still be on the call
// stack at this point and uses the widgets when it resumes, which works because the window is only
// hidden.
void BatchUpdateWindow::closeWindow()
{
    m_cancel = true;
    sources().write(m_params);
    load(); // the boxes show what is kept
    hide();
}

void BatchUpdateWindow::keyPressEvent(QKeyEvent *event)
{
    // Left to QDialog, Escape would call its reject(), which hides the window without storing the
    // boxes.
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BatchUpdateWindow::closeEvent(QCloseEvent *event)
{
    // The title bar's close saves as the button does. The event is accepted here without passing
    // through QDialog's own handler.
    closeWindow();
    event->accept();
}

} // namespace qor::elements
