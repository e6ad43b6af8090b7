/*
 * Lets the user choose how objects are exported, then runs the export through the caller's hooks.
 * The settings are the shared state: showing the dialog loads them into the controls, and the
 * export button writes them back before exportObjects runs, since the export takes its options
 * from there. A cancelled save box or a refused replacement ends the dialog as rejected. Otherwise
 * the dialog hides, the main window is repainted, the file is written and, if wanted, opened.
 */
#include "output/windows/exportdialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "output/filedialogfilter.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::output {

using core::IntKey;
using core::StrKey;

ExportDialog::ExportDialog(core::ParamStore &params, core::Messages &messages, ExportDialogHooks hooks,
                           QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_hooks(std::move(hooks))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmExport"));
    setWindowTitle(t(1274));
    setModal(true);

    auto *frame = new QGroupBox(t(6039), this);
    frame->setObjectName(QStringLiteral("fraSeparator"));
    auto *frameLayout = new QVBoxLayout(frame);
    // The index of a button is also the value kept in Export_separator, so the order of texts 6040
    // to 6043 must match the meaning of the stored values. Sharing one parent makes the buttons
    // exclusive.
    for (int i = 0; i < 4; ++i) {
        m_separator[i] = new QRadioButton(t(6040 + i), frame);
        m_separator[i]->setObjectName(QStringLiteral("optSeparator(%1)").arg(i));
        frameLayout->addWidget(m_separator[i]);
    }
    auto box = [this](const QString &name, int text) {
        auto *c = new QCheckBox(m_messages.texts()(text), this);
        c->setObjectName(name);
        return c;
    };
    m_header = box(QStringLiteral("chkHeader"), 6050);
    m_open = box(QStringLiteral("chkOpen"), 6056);
    m_overwrite = box(QStringLiteral("chkOverwrite"), 6060);
    m_bands = box(QStringLiteral("chkMagnitudeBands"), 8299);

    auto *exportButton = new QPushButton(t(6047), this);
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    exportButton->setDefault(true);
    auto *cancelButton = new QPushButton(t(6044), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    connect(exportButton, &QPushButton::clicked, this, &ExportDialog::cmdExport_Click);
    connect(cancelButton, &QPushButton::clicked, this, &ExportDialog::cmdCancel_Click);

    auto *boxes = new QVBoxLayout;
    for (QCheckBox *c : {m_header, m_open, m_overwrite, m_bands})
        boxes->addWidget(c);
    boxes->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(frame);
    top->addLayout(boxes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window keeps the size its contents ask for, so longer texts widen it and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Runs on each showing, so edits left from a cancelled round are replaced by the stored values.
void ExportDialog::showEvent(QShowEvent *event)
{
    const int separator = m_params.get(IntKey::Export_separator);
    // A stored value outside 0 to 3 would index past the array; 7, for example, selects button 0.
    m_separator[separator >= 0 && separator <= 3 ? separator : 0]->setChecked(true);
    m_header->setChecked(m_params.get(IntKey::Export_header) == 1);
    m_open->setChecked(m_params.get(IntKey::Export_open) == 1);
    m_overwrite->setChecked(m_params.get(IntKey::Export_overwrite) == 1);
    m_bands->setChecked(m_params.get(IntKey::Export_mag_bands) == 1);
    QDialog::showEvent(event);
}

// Escape takes the same path as the cancel button and does not reach the base class; other keys
// do, which keeps Enter working for the default button.
void ExportDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportDialog::cmdCancel_Click()
{
    reject();
}

void ExportDialog::cmdExport_Click()
{
    // The last button is the fallback: if none of the first three is checked, 3 is stored.
    int separator = 3;
    for (int i = 0; i < 3; ++i)
        if (m_separator[i]->isChecked()) {
            separator = i;
            break;
        }
    // Stored before the save box opens, so the choices are kept even when the user cancels there.
    m_params.set(IntKey::Export_separator, std::int16_t(separator));
    m_params.set(IntKey::Export_header, m_header->isChecked() ? 1 : 0);
    m_params.set(IntKey::Export_open, m_open->isChecked() ? 1 : 0);
    m_params.set(IntKey::Export_overwrite, m_overwrite->isChecked() ? 1 : 0);
    m_params.set(IntKey::Export_mag_bands, m_bands->isChecked() ? 1 : 0);

    const core::UiTexts &t = m_messages.texts();
    const QString folder = m_params.get(StrKey::Export_path);
    // A remembered folder that no longer exists is passed as empty, which leaves the starting
    // place to the save box.
    const QString initial = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    const QString path =
        m_hooks.saveFileName ? m_hooks.saveFileName(QtFileDialogFilter(t(6037) + QLatin1Char('|') + t(6038)), initial)
                             : QString();
    // An unset saveFileName hook also gives an empty path and so counts as a cancel.
    if (path.isEmpty()) {
        reject();
        return;
    }
    // The old file is replaced only once the new one is complete (the export writes a
    // temporary file and renames it over the old one): nothing is deleted here.
    if (QFileInfo::exists(path) && m_params.get(IntKey::Export_overwrite) != 0) {
        // Asked only when the file exists and the option is on; with it off, the file is replaced
        // without a question. No is the default, and any answer but Yes stops the export.
        const core::MessageButton answer = m_messages.sink().ask(core::MessageIcon::Warning, t(6046), path + t(6045),
                                                                  core::Yes | core::No, core::No);
        if (answer != core::Yes) {
            reject();
            return;
        }
    }
    // Only the folder is remembered, and only once the target is settled: a refused replacement
    // leaves the former one.
    m_params.set(StrKey::Export_path, QFileInfo(path).absolutePath());
    // The dialog must be off the screen before the repaint, or it would still cover part of the
    // main window.
    hide();
    if (m_hooks.repaintMainWindow)
        m_hooks.repaintMainWindow();
    // Without an exportObjects hook this is false, and nothing is opened afterwards.
    const bool written = m_hooks.exportObjects && m_hooks.exportObjects(path);
    // A file that could not be written is not handed to the desktop.
    if (written && m_params.get(IntKey::Export_open) != 0 && m_hooks.shellOpen)
        m_hooks.shellOpen(path);
    // Accepted even when the write failed, so the dialog's result does not tell whether a file
    // exists; exportObjects reports its own failures.
    accept();
}

} // namespace qor::output
