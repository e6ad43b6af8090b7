#include "chart/windows/artificialsatellitesdialog.h"

#include "chart/solarsystem/artificialsatellites.h"
#include "core/fileio.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::chart {

using core::IntKey;
using core::StrKey;

namespace {

constexpr int kTextWriteFailed = 9571;
// "The satellites' element file cannot be opened:" (its path and why follow).
constexpr int kTextElementFileUnread = 11129;

// "name (*.tle)|*.tle|..." as the file dialog's filter list.
QStringList dialogFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        out << parts[i];
    return out;
}

} // namespace

ArtificialSatellitesDesktop ArtificialSatellitesDesktop::standard(QWidget *parent, core::Messages &messages)
{
    ArtificialSatellitesDesktop d;
    d.chooseFile = [parent](const QString &folder, const QString &filter, int &filterIndex) {
        const QStringList filters = dialogFilters(filter);
        QString selected = filters.value(filterIndex - 1);
        const QString path = QFileDialog::getOpenFileName(parent, QString(), core::FileDialogStart(folder), filters.join(QStringLiteral(";;")),
                                                          &selected);
        filterIndex = int(filters.indexOf(selected)) + 1;
        return path;
    };
    d.startProgram = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    // The program's one opener says itself what it cannot show.
    d.openWithDefaultApplication = [&messages](const QString &path) {
        core::ShellOpen(path, [&messages](const QString &reason) { messages.MsgText(reason, 0); });
        return true;
    };
    return d;
}

ArtificialSatellitesDialog::ArtificialSatellitesDialog(core::ParamStore &params, core::Messages &messages,
                                                       QString satFilePath, std::function<void()> switchDisplayOn,
                                                       std::function<void()> refreshChart, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_path(std::move(satFilePath)),
      m_switchDisplayOn(std::move(switchDisplayOn)), m_refreshChart(std::move(refreshChart)),
      m_desktop(ArtificialSatellitesDesktop::standard(this, messages))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmArtificialSatellites"));
    setWindowTitle(t.text(8743));
    setModal(true);
    m_label = new QLabel(t.text(8744), this);
    m_label->setObjectName(QStringLiteral("lblArtificialSatellites"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFiles"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("cmdAdd", t.text(5217));
    m_remove = button("cmdRemove", t.text(5218));
    m_clear = button("cmdClear", t.text(5216));
    m_edit = button("cmdEdit", t.text(5233));
    m_ok = button("cmdOK", QStringLiteral("OK"));
    m_cancel = button("cmdCancel", t.text(5219));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_remove, m_clear, m_edit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(row);

    connect(m_add, &QPushButton::clicked, this, &ArtificialSatellitesDialog::addFile);
    connect(m_remove, &QPushButton::clicked, this, &ArtificialSatellitesDialog::removeFile);
    connect(m_clear, &QPushButton::clicked, this, &ArtificialSatellitesDialog::clearFiles);
    connect(m_edit, &QPushButton::clicked, this, &ArtificialSatellitesDialog::editFile);
    connect(m_ok, &QPushButton::clicked, this, &ArtificialSatellitesDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &ArtificialSatellitesDialog::reject);
}

void ArtificialSatellitesDialog::showEvent(QShowEvent *event)
{
    const core::UiTexts &t = m_messages.texts();
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> tipTexts[] = {{m_ok, 2390},    {m_cancel, 2391}, {m_list, 2392}, {m_add, 2393},
                                                  {m_remove, 2394}, {m_clear, 2395},  {m_edit, 2396}};
    for (const auto &[widget, number] : tipTexts)
        widget->setToolTip(tips ? t.text(number) : QString());
    reload();
    QDialog::showEvent(event);
}

void ArtificialSatellitesDialog::reload()
{
    m_list->clear();
    SatelliteFileList files;
    if (ReadSatelliteFileList(m_path, files) == -1) {
        for (int i = 0; i < files.count; ++i) {
            m_list->addItem(files.paths[i]);
            m_list->item(i)->setSelected(files.flags[std::size_t(i)] == -1);
        }
    }
    if (m_list->count() > 0)
        m_list->setFocus();
    enableListButtons();
}

void ArtificialSatellitesDialog::enableListButtons()
{
    const bool any = m_list->count() > 0;
    for (QPushButton *b : {m_remove, m_clear, m_edit})
        b->setEnabled(any);
}

void ArtificialSatellitesDialog::addFile()
{
    const core::UiTexts &t = m_messages.texts();
    const QString filter = t.text(8746) + QStringLiteral(" (*.tle)|*.tle") + QLatin1Char('|') + t.text(554)
                           + QStringLiteral(" (*.*)|*.*");
    const int stored = m_params.get(IntKey::Art_sat_filter);
    int filterIndex = stored == 1 || stored == 2 ? stored : 1;
    const QString dir = m_params.get(StrKey::Art_sat_dir_path);
    const QString folder = !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
    const QString path = m_desktop.chooseFile ? m_desktop.chooseFile(folder, filter, filterIndex) : QString();
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Art_sat_dir_path, QFileInfo(path).absolutePath());
    m_params.set(IntKey::Art_sat_filter, std::int16_t(filterIndex));
    m_list->addItem(path);
    m_list->item(m_list->count() - 1)->setSelected(true);
    enableListButtons();
}

void ArtificialSatellitesDialog::removeFile()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    delete m_list->takeItem(row);
    enableListButtons();
}

void ArtificialSatellitesDialog::clearFiles()
{
    if (m_messages.sink().ask(core::MessageIcon::Warning, m_messages.texts().text(8739), m_messages.texts().text(8738),
                              core::Yes | core::No | core::Cancel, core::No) != core::Yes)
        return;
    m_list->clear();
    enableListButtons();
}

void ArtificialSatellitesDialog::editFile()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const QString path = item->text();
    // Only a name that leads nowhere is a missing file; anything else there that cannot be
    // read (a FIFO, a folder, no access, a loop of links) is said with why.
    int error = 0;
    const core::FileReadStatus found = core::RegularFileStatus(path, &error);
    if (found == core::FileReadStatus::Missing) {
        m_messages.MsgRes(8740, 0);
        return;
    }
    if (found != core::FileReadStatus::Read) {
        m_messages.MsgResText(kTextElementFileUnread,
                              QDir::toNativeSeparators(path) + core::kCrLf
                                  + core::FileReadStatusText(m_messages.texts(), found, error),
                              0);
        return;
    }
    // The editor receives the path as one argument, whatever blanks or quotes it holds. The
    // default "Notepad" names no program here: the desktop's default application opens the
    // file, as it does when the named editor cannot be started.
    const QString editor = m_params.get(StrKey::Text_editor).trimmed();
    const bool named = core::NamesTextEditor(editor);
    if (named && m_desktop.startProgram && m_desktop.startProgram(editor, {path}))
        return;
    if (m_desktop.openWithDefaultApplication && m_desktop.openWithDefaultApplication(path))
        return;
    m_messages.MsgRes(5230, -1);
}

void ArtificialSatellitesDialog::accept()
{
    QStringList paths;
    std::vector<bool> displayed;
    bool anyDisplayed = false;
    for (int i = 0; i < m_list->count(); ++i) {
        paths << m_list->item(i)->text();
        displayed.push_back(m_list->item(i)->isSelected());
        anyDisplayed = anyDisplayed || displayed.back();
    }
    if (!WriteSatelliteFileList(m_path, paths, displayed)) {
        // The old list stays whole; the window stays open so that the edits are not lost.
        m_messages.MsgResText(kTextWriteFailed, QDir::toNativeSeparators(m_path), 0);
        return;
    }
    QDialog::accept();
    if (m_params.get(IntKey::Display_artificial_satellites) == 0 && anyDisplayed
        && m_messages.sink().ask(core::MessageIcon::Question, m_messages.texts().text(8742), m_messages.texts().text(8741),
                                 core::Yes | core::No, core::No) == core::Yes) {
        m_params.set(IntKey::Display_artificial_satellites, std::int16_t(1));
        if (m_switchDisplayOn)
            m_switchDisplayOn();
    }
    if (m_refreshChart)
        m_refreshChart();
}

} // namespace qor::chart
