#include "catalogues/windows/usercataloguedialog.h"

#include "catalogues/usercataloguelist.h"
#include "core/fileio.h"
#include "core/numbertext.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace qor::catalogues {

namespace {

// "The list holds %1 objects and takes %2 at most: only the first %3 can be added."
constexpr int kTextListTakesFewer = 11123;

} // namespace

using core::IntKey;
using core::StrKey;

UserCatalogueDialog::UserCatalogueDialog(core::ParamStore &params, core::Messages &messages, QString workFolder,
                                         UserCatalogueDialogHooks hooks, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_workFolder(std::move(workFolder)),
      m_hooks(std::move(hooks))
{
    const core::UiTexts &t = m_messages.texts();
    setObjectName(QStringLiteral("fmUserCatalogue"));
    setWindowTitle(t.text(6248));
    setModal(true);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    auto *label = new QLabel(t.text(5214));
    label->setObjectName(QStringLiteral("lblUserCatalogues"));
    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("lstFiles"));
    m_files->setMinimumSize(460, 160);
    m_description = new QLineEdit;
    m_description->setObjectName(QStringLiteral("txtCatalogue"));
    m_description->setReadOnly(true);
    m_markObjects = new QCheckBox(t.text(5911));
    m_markObjects->setObjectName(QStringLiteral("chkMarkObjects"));
    m_add = button("cmdAdd", t.text(5217));
    m_remove = button("cmdRemove", t.text(5218));
    m_clear = button("cmdClear", t.text(5216));
    m_edit = button("cmdEdit", t.text(5233));
    m_ok = button("cmdOK", QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = button("cmdCancel", t.text(5219));
    // Their tool tips say what they do: the observation list, field or whole catalogue.
    m_scheduler1 = button("cmdScheduler1", t.text(9900));
    m_scheduler2 = button("cmdScheduler2", t.text(9901));

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(m_files, 1, 0, 6, 1);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_remove, m_clear, m_edit})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(m_scheduler1);
    side->addWidget(m_scheduler2);
    layout->addLayout(side, 1, 1, 6, 1);
    layout->addWidget(m_description, 7, 0, 1, 2);
    layout->addWidget(m_markObjects, 8, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom, 9, 0, 1, 2);

    connect(m_files, &QListWidget::currentRowChanged, this, [this] { showDescription(); });
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { edit(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { ApplyUserCatalogueList(true); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_scheduler1, &QPushButton::clicked, this, [this] { AddUserCatalogueObjectsToList(false); });
    connect(m_scheduler2, &QPushButton::clicked, this, [this] { AddUserCatalogueObjectsToList(true); });
}

void UserCatalogueDialog::setToolTips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    const core::UiTexts &t = m_messages.texts();
    const std::pair<QWidget *, int> tips[] = {
        {m_ok, 1565}, {m_cancel, 1566}, {m_files, 1567},     {m_add, 1568},        {m_remove, 1569},
        {m_clear, 1570}, {m_edit, 1571}, {m_markObjects, 1896}, {m_scheduler1, 2431}, {m_scheduler2, 2432}};
    for (const auto &[w, number] : tips)
        w->setToolTip(on ? t.text(number) : QString());
    m_description->setToolTip(QString());
}

void UserCatalogueDialog::enableEntryButtons(bool on)
{
    const bool listExists = bool(m_hooks.addToObservationList);
    for (QPushButton *b : {m_remove, m_clear, m_edit})
        b->setEnabled(on);
    m_scheduler1->setEnabled(on && listExists);
    m_scheduler2->setEnabled(on && listExists);
    if (!on)
        m_description->clear();
}

void UserCatalogueDialog::activate()
{
    setToolTips();
    m_files->clear();
    std::vector<UserCatalogueEntry> entries;
    // A list that stops at a faulty line shows nothing: the user sees the file is wrong.
    if (LoadUserCatalogueEntries(m_workFolder, entries)) {
        for (const UserCatalogueEntry &e : entries) {
            auto *item = new QListWidgetItem(e.path, m_files);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(e.shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    const bool any = m_files->count() > 0;
    if (any)
        m_files->setFocus();
    enableEntryButtons(any);
    m_markObjects->setChecked(m_params.get(IntKey::Tag_user_objects) == 1);
}

void UserCatalogueDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UserCatalogueDialog::showDescription()
{
    QListWidgetItem *item = m_files->currentItem();
    if (!item)
        return;
    std::string description;
    std::int16_t kind = 0;
    std::int32_t count = 0;
    if (vur::GetUserCatalogueInfo(QFile::encodeName(item->text()).toStdString(), description, kind, count) == 0)
        m_description->setText(core::decodeCatalogueText(QByteArray::fromStdString(description)));
    else
        m_description->clear();
}

void UserCatalogueDialog::add()
{
    const core::UiTexts &t = m_messages.texts();
    const QString filter = t.text(5211) + QStringLiteral(" (*.qor);;") + t.text(5384) + QStringLiteral(" (*.ccc);;")
                           + t.text(553) + QStringLiteral(" (*.txt);;") + t.text(554) + QStringLiteral(" (*)");
    int index = m_params.get(IntKey::User_cata_filter);
    if (index < 1 || index > 4)
        index = 1;
    QString folder = m_params.get(StrKey::User_cata_dir_path);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder.clear();
    const QString path = m_hooks.openFile ? m_hooks.openFile(filter, index, folder) : QString();
    if (path.isEmpty())
        return;
    m_params.set(StrKey::User_cata_dir_path, QFileInfo(path).absolutePath());
    m_params.set(IntKey::User_cata_filter, std::int16_t(index));
    auto *item = new QListWidgetItem(path, m_files);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    m_files->setCurrentItem(item);
    enableEntryButtons(true);
}

void UserCatalogueDialog::remove()
{
    const int row = m_files->currentRow();
    if (row < 0)
        return;
    delete m_files->takeItem(row);
    if (m_files->count() == 0)
        enableEntryButtons(false);
}

void UserCatalogueDialog::clearAll()
{
    const core::UiTexts &t = m_messages.texts();
    if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(5213), t.text(5212),
                              core::Yes | core::No | core::Cancel, core::No)
        != core::Yes)
        return;
    m_files->clear();
    enableEntryButtons(false);
}

void UserCatalogueDialog::edit()
{
    QListWidgetItem *item = m_files->currentItem();
    if (!item)
        return;
    const QString path = item->text();
    // Only a name that leads nowhere is a catalogue that does not exist; anything else there
    // that cannot be read is said with why.
    int error = 0;
    const core::FileReadStatus found = core::RegularFileStatus(path, &error);
    if (found == core::FileReadStatus::Missing) {
        m_messages.MsgRes(5389, 0);
        return;
    }
    if (found != core::FileReadStatus::Read) {
        m_messages.MsgResText(5223,
                              QDir::toNativeSeparators(path) + core::kCrLf
                                  + core::FileReadStatusText(m_messages.texts(), found, error),
                              0);
        return;
    }
    std::string description;
    std::int16_t kind = 0;
    std::int32_t count = 0;
    if (vur::GetUserCatalogueInfo(QFile::encodeName(path).toStdString(), description, kind, count) != 0)
        return;
    const core::UiTexts &t = m_messages.texts();
    if (kind == vur::UserCatalogueKind::Compiled) {
        const QString text = t.text(5386) + core::kCrLf + QStringLiteral("Catalogue: ")
                             + core::decodeCatalogueText(QByteArray::fromStdString(description)) + core::kCrLf + t.text(5385)
                             + QStringLiteral(": ") + path + core::kCrLf + t.text(5388) + QStringLiteral(": ")
                             + QString::number(count);
        m_messages.sink().show(core::MessageIcon::Information, t.text(5387), text);
        return;
    }
    // The editor and the path travel as separate arguments: no shell sees the path. Without
    // an editor of its own, the desktop's program for text files, through the one opener
    // that says what it cannot show.
    const QString editor = m_params.get(StrKey::Text_editor).trimmed();
    if (!core::NamesTextEditor(editor)) {
        core::ShellOpen(path, [this](const QString &reason) { m_messages.MsgText(reason, 0); });
        return;
    }
    const bool started = m_hooks.startDetached && m_hooks.startDetached(editor, {path});
    if (!started)
        m_messages.MsgRes(5230, -1);
}

bool UserCatalogueDialog::ApplyUserCatalogueList(bool hide)
{
    std::vector<UserCatalogueEntry> entries;
    bool anyShown = false;
    for (int i = 0; i < m_files->count(); ++i) {
        const bool shown = m_files->item(i)->checkState() == Qt::Checked;
        entries.push_back({m_files->item(i)->text(), shown});
        anyShown = anyShown || shown;
    }
    QString why;
    if (!WriteUserCatalogueList(m_workFolder, entries, &why)) {
        // The old list stays whole; the dialog stays open so the user keeps the edits.
        m_messages.MsgResText(9902, UserCatalogueListPath(m_workFolder) + core::kCrLf + why, -1);
        return false;
    }
    const bool tag = m_markObjects->isChecked();
    m_params.set(IntKey::Tag_user_objects, tag ? 1 : 0);
    if (m_hooks.tagObjectsChecked)
        m_hooks.tagObjectsChecked(tag);
    if (hide)
        accept();
    if (m_params.get(IntKey::Display_user_catalogues) == 0 && anyShown) {
        const core::UiTexts &t = m_messages.texts();
        if (m_messages.sink().ask(core::MessageIcon::Question, t.text(5241), t.text(5240), core::Yes | core::No,
                                  core::No)
            == core::Yes) {
            m_params.set(IntKey::Display_user_catalogues, 1);
            if (m_hooks.displaySwitchedOn)
                m_hooks.displaySwitchedOn();
        }
    }
    m_displayChosen = m_params.get(IntKey::Display_user_catalogues) != 0;
    if (m_hooks.refreshChart)
        m_hooks.refreshChart();
    return true;
}

void UserCatalogueDialog::AddUserCatalogueObjectsToList(bool all)
{
    const int row = m_files->currentRow();
    vur::UserCatalogueList before;
    if (m_files->count() == 0 || row < 0 || !LoadUserCatalogueList(m_workFolder, before)
        || !m_hooks.addToObservationList || !m_hooks.chartObjects)
        return;
    // Without vur.ucl as the list shows it, list places are not catalogue indices.
    if (!ApplyUserCatalogueList(false))
        return;
    // Listed with the display as the user left it at the question (the whole sky, or what the
    // chart shows of the field): the refresh since may have switched it off for another
    // catalogue's fault, which takes nothing from this one.
    const std::vector<vur::ChartObject> objects = m_hooks.chartObjects(all ? 0 : 1, std::int16_t(row), m_displayChosen);
    std::vector<const vur::ChartObject *> chosen;
    for (const vur::ChartObject &o : objects)
        if (o.Catalogue == vur::CatalogueCode::UserCatalogue && o.Attribute4 == row)
            chosen.push_back(&o);
    const core::UiTexts &t = m_messages.texts();
    auto restore = [&] {
        if (all && m_hooks.restoreField)
            m_hooks.restoreField();
    };
    if (chosen.empty()) {
        m_messages.sink().show(core::MessageIcon::Warning, t.text(8942), t.text(all ? 8947 : 8943));
        restore();
        return;
    }
    // The list takes so many more: the question offers what will be added, and says why
    // when that is fewer than the catalogue gave; a full list is said as the list says it.
    const ObservationListFill fill =
        m_hooks.observationListFill ? m_hooks.observationListFill() : ObservationListFill{0, int(chosen.size())};
    const int room = std::max(0, fill.bound - fill.held);
    if (room == 0) {
        m_messages.MsgRes(8945, -1);
        restore();
        return;
    }
    QString question;
    if (std::size_t(room) < chosen.size()) {
        chosen.resize(std::size_t(room));
        question = t.text(kTextListTakesFewer).arg(fill.held).arg(fill.bound).arg(room) + core::kCrLf + core::kCrLf;
    }
    question += t.text(8940) + QLatin1Char(' ') + QString::number(chosen.size()) + t.text(all ? 8946 : 8941);
    if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(8942), question, core::Yes | core::No, core::No)
        != core::Yes) {
        restore();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whole seconds, a half to the even neighbour; 23:59:59.6 is the next day's 0 h, never 86400.
    const double start =
        m_hooks.chartSecondsOfDay ? std::fmod(std::nearbyint(m_hooks.chartSecondsOfDay()), 86400.0) : 0.0;
    std::vector<ObservationListObject> batch;
    batch.reserve(chosen.size());
    for (const vur::ChartObject *o : chosen)
        batch.push_back({core::decodeCatalogueField(o->Designation, sizeof o->Designation),
                         QString::number(o->RightAscension, 'g', 15).toDouble(),
                         QString::number(o->Declination, 'g', 15).toDouble(),
                         core::SingleThroughText(o->Magnitude), start});
    // One addition for the whole catalogue: the list refreshed and written once.
    m_hooks.addToObservationList(batch);
    restore();
    QApplication::restoreOverrideCursor();
}

} // namespace qor::catalogues
