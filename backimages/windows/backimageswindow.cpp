/*
 * Lists the chart's background images so that the user can inspect, rename, reorder, hide and
 * delete them, and in a second window moves, scales and turns one of them by steps. Both windows
 * work directly on the entries of one shared BackgroundTable; a list row stands for an entry in
 * use and is turned into a slot before the entry is touched. A change in the manager edits the
 * table, rebuilds the list and saves it, while the adjustment window redraws at each step and
 * saves on closing. The manager passes the slot over in adjustedIndex, which has to be set before
 * the second window is used. The chart and the other windows are reached through hooks, each
 * tested before it is called.
 */
#include "backimages/windows/backimageswindow.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "vur/sexagesimal.h"


#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace qor::backimages {

using core::IntKey;
using core::SngKey;

namespace {

constexpr double kPi = 3.14159265358979323846;
// A twip is 1/1440 inch, so a pixel at 96 dpi is 15 twips. Storing and restoring a window place
// must use the same scale, or the window would come back somewhere else.
constexpr float kTwips = 15.0f;

// Pads with zeros to at least two digits and cuts nothing: 7 gives "07", 123 gives "123".
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Degrees rounded once to the whole second (halves to even) and carried into the minutes
// and degrees; `negative` for a value that stays below zero once rounded.
void SplitDegrees(double degrees, int &d, int &m, int &s, bool &negative)
{
    const vur::SexagesimalParts p = vur::SplitSexagesimal(degrees, vur::SexagesimalField::Second);
    negative = p.negative;
    d = int(p.whole);
    m = p.minutes;
    s = p.seconds;
}

} // namespace

// Radians times 12/π are hours, so an `ra` of π/2 gives 6 hours and the text "06h 00m 00s".
QString RightAscensionText(float ra)
{
    const vur::SexagesimalParts p =
        vur::SplitSexagesimal(double(ra) * 12.0 / kPi, vur::SexagesimalField::Second, 0, 24);
    return two(int(p.whole)) + QStringLiteral("h ") + two(p.minutes) + QStringLiteral("m ") + two(p.seconds) +
           QStringLiteral("s");
}

// The sign is written apart from the degrees because an integer zero cannot carry it: half a
// degree south has 0 whole degrees and must still read "-00° 30' 00"". Zero itself gets a "+".
QString DeclinationText(float de)
{
    int d = 0, m = 0, s = 0;
    bool negative = false;
    SplitDegrees(double(de) * 180.0 / kPi, d, m, s, negative);
    return (negative ? QStringLiteral("-") : QStringLiteral("+")) + two(d) + QStringLiteral("° ") + two(m) +
           QStringLiteral("' ") + two(s) + QLatin1Char('"');
}

// Takes a size in radians, so no sign is written, unlike in DeclinationText.
QString FieldText(float field)
{
    int d = 0, m = 0, s = 0;
    bool negative = false;
    SplitDegrees(double(field) * 180.0 / kPi, d, m, s, negative);
    return two(d) + QStringLiteral("° ") + two(m) + QStringLiteral("' ") + two(s) + QLatin1Char('"');
}

// Builds the widgets and connects them; the list stays empty until the window is shown or
// activated. The parameters, messages, texts and table are held by reference and must outlive the
// window.
BackImagesWindow::BackImagesWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                                   BackgroundTable &table, BackImagesHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_messages(messages), m_texts(texts), m_table(table),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmBackImages"));
    setWindowTitle(texts.text(5056));
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstImages"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumSize(220, 220);
    left->addWidget(m_list, 1);
    auto *updown = new QHBoxLayout;
    // Registers each button under its object name. The other methods find buttons by that name and
    // use the result unchecked, so a name changed here must be changed in all their lists too.
    const auto makeButton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        m_buttons[QLatin1String(name)] = b;
        return b;
    };
    updown->addWidget(makeButton("cmdUp", QStringLiteral("▲")));
    updown->addWidget(makeButton("cmdDown", QStringLiteral("▼")));
    updown->addWidget(makeButton("cmdDelete", QStringLiteral("✕")));
    updown->addWidget(makeButton("cmdClear", QStringLiteral("✕✕")));
    left->addLayout(updown);
    outer->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *grid = new QGridLayout;
    // The order fixes the indexes of m_details: 0 right ascension, 1 declination, 2 field width, 3
    // field height. setTips and lstImages_Click rely on it, and the label texts 5123 to 5126
    // follow it.
    const char *names[4] = {"txtRA", "txtDE", "txtFieldX", "txtFieldY"};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(texts.text(5123 + i), this);
        // Skipping the three letters "txt" turns "txtRA" into "lblRA".
        l->setObjectName(QStringLiteral("lbl") + QLatin1String(names[i] + 3));
        m_details[i] = new QLineEdit(this);
        m_details[i]->setObjectName(QLatin1String(names[i]));
        m_details[i]->setReadOnly(true);
        m_details[i]->setMinimumWidth(120);
        grid->addWidget(l, i, 0);
        grid->addWidget(m_details[i], i, 1);
    }
    right->addLayout(grid);
    m_visible = new QCheckBox(QStringLiteral("Visible"), this);
    m_visible->setObjectName(QStringLiteral("chkVisible"));
    right->addWidget(m_visible);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("picPreview"));
    m_preview->setFixedSize(200, 150);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_preview->setFrameShape(QFrame::Panel);
    m_preview->setFrameShadow(QFrame::Sunken);
    right->addWidget(m_preview);
    outer->addLayout(right);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(makeButton("cmdRename", texts.text(5129)));
    buttons->addWidget(makeButton("cmdGoto", texts.text(5130)));
    buttons->addWidget(makeButton("cmdPosition", QStringLiteral("Position...")));
    buttons->addWidget(makeButton("cmdEdit", texts.text(5255)));
    buttons->addWidget(makeButton("cmdClearCache", texts.text(6283)));
    buttons->addStretch(1);
    buttons->addWidget(makeButton("cmdClose", texts.text(5118)));
    outer->addLayout(buttons);

    // Rebuilding the list changes the selection several times; m_filling keeps those changes from
    // running the handler on a half-filled list. FillImageList calls it once itself when the rows
    // are complete.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            lstImages_Click();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_list->count() > 0)
            cmdGoto();
    });
    // Uses clicked, which setChecked does not emit. With toggled, merely showing another entry's
    // state would write to the table and save the list.
    connect(m_visible, &QCheckBox::clicked, this, &BackImagesWindow::chkVisibleClicked);
    const std::pair<const char *, void (BackImagesWindow::*)()> actions[] = {
        {"cmdUp", &BackImagesWindow::cmdUp},         {"cmdDown", &BackImagesWindow::cmdDown},
        {"cmdRename", &BackImagesWindow::cmdRename}, {"cmdGoto", &BackImagesWindow::cmdGoto},
        {"cmdPosition", &BackImagesWindow::cmdPosition}, {"cmdEdit", &BackImagesWindow::cmdEdit},
        {"cmdDelete", &BackImagesWindow::cmdDelete}, {"cmdClear", &BackImagesWindow::cmdClear},
        {"cmdClearCache", &BackImagesWindow::cmdClearCache}, {"cmdClose", &BackImagesWindow::cmdClose}};
    // The lookup with at() throws when a name in this table has no button, so a mismatch shows as
    // soon as the window is built.
    for (const auto &[name, action] : actions)
        connect(m_buttons.at(QLatin1String(name)), &QPushButton::clicked, this, action);
    core::RestoreWindowPlace(*this, params, SngKey::Backimage_left, SngKey::Backimage_top, kTwips);
    m_position = 0;
}

// Gives null for a name that makeButton never registered.
QPushButton *BackImagesWindow::button(const QString &name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Reads the setting anew on every call, so switching the tips on or off takes effect the next time
// the window is shown or activated. An empty text removes a tip.
void BackImagesWindow::setTips()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> table[] = {
        {m_details[0], 1477},         {m_details[1], 1478},           {m_details[2], 1479},
        {m_details[3], 1480},         {button("cmdUp"), 1590},        {button("cmdDown"), 1591},
        {button("cmdRename"), 1475},  {button("cmdGoto"), 1476},      {button("cmdPosition"), 1481},
        {button("cmdEdit"), 1585},    {button("cmdDelete"), 1473},    {button("cmdClear"), 1474},
        {button("cmdClearCache"), 6035}, {button("cmdClose"), 1472}};
    for (const auto &[w, n] : table)
        w->setToolTip(tips ? m_texts.text(n) : QString());
    if (!tips) {
        m_visible->setToolTip(QString());
        m_preview->setToolTip(QString());
    }
}

bool BackImagesWindow::event(QEvent *e)
{
    // Other windows work on the same table while this one is in the background, so the list is
    // rebuilt whenever it becomes active again.
    if (e->type() == QEvent::WindowActivate) {
        setTips();
        FillImageList();
    }
    return QWidget::event(e);
}

void BackImagesWindow::showEvent(QShowEvent *e)
{
    setTips();
    FillImageList();
    QWidget::showEvent(e);
}

// Without a current row the table answers slot 0, which may be an unrelated entry or, in an empty
// table, no entry at all. Callers therefore make sure that there is a row first.
int BackImagesWindow::focusedSlot() const
{
    return m_table.EntryOfListItem(m_list->currentRow());
}

void BackImagesWindow::clearDetails()
{
    for (QLineEdit *e : m_details)
        e->clear();
    m_visible->setChecked(false);
    m_visible->setEnabled(false);
}

// Rebuilds the rows, selects the one in m_position again and sets the buttons to match. Rows
// follow slot order but skip freed slots: with slots 0 and 2 in use, row 1 is slot 2. This must be
// the same filter that EntryOfListItem counts by.
void BackImagesWindow::FillImageList()
{
    m_filling = true;
    m_list->clear();
    for (const chart::BackgroundImageEntry &e : m_table.entries())
        if (e.InUse == -1)
            m_list->addItem(e.Name);
    m_filling = false;
    const int n = m_list->count();
    if (n > 0) {
        // A position outside the list falls back to the top row. That covers -1 after a multiple
        // selection, which therefore does not survive a rebuild, and a last row that has just been
        // deleted.
        const int row = m_position >= 0 && m_position < n ? m_position : 0;
        m_filling = true;
        m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        m_filling = false;
        // The signal was held back above, so details and preview are filled by this direct call,
        // which also sets m_position to the row really selected.
        lstImages_Click();
    }
    // Both start disabled and come back only when there are at least two rows and the selected one
    // can move that way.
    button(QStringLiteral("cmdUp"))->setEnabled(false);
    button(QStringLiteral("cmdDown"))->setEnabled(false);
    if (n == 0) {
        for (const char *name : {"cmdDelete", "cmdClear", "cmdRename", "cmdGoto", "cmdPosition", "cmdEdit"})
            button(QLatin1String(name))->setEnabled(false);
        m_preview->clear();
        clearDetails();
        return;
    }
    if (m_list->selectedItems().size() > 1)
        return;
    if (n > 1) {
        button(QStringLiteral("cmdUp"))->setEnabled(m_position > 0);
        button(QStringLiteral("cmdDown"))->setEnabled(m_position >= 0 && m_position < n - 1);
    }
    for (const char *name : {"cmdDelete", "cmdClear", "cmdRename", "cmdGoto", "cmdPosition"})
        button(QLatin1String(name))->setEnabled(true);
    const chart::BackgroundImageEntry &e = m_table.entries()[size_t(focusedSlot())];
    // The source is looked up on disk at each rebuild, so the button follows a file that was
    // deleted or restored in the meantime.
    button(QStringLiteral("cmdEdit"))->setEnabled(!e.SourceFile.isEmpty() && QFileInfo::exists(e.SourceFile));
    m_visible->setEnabled(true);
    m_visible->setChecked(e.Visible == 1);
}

// Brings details, preview and buttons in line with the selection. No selection disables everything
// but closing and clearing the cache; several rows leave only Delete and Clear, since the other
// commands work on one entry; a single row fills the details.
void BackImagesWindow::lstImages_Click()
{
    // Cleared before any return, so that the previous entry's picture does not stay beside a
    // multiple selection or an entry whose file is gone or cannot be decoded.
    m_preview->clear();
    const int selected = int(m_list->selectedItems().size());
    const int n = m_list->count();
    if (selected == 0) {
        for (const char *name :
             {"cmdDelete", "cmdClear", "cmdUp", "cmdDown", "cmdGoto", "cmdEdit", "cmdPosition", "cmdRename"})
            button(QLatin1String(name))->setEnabled(false);
        clearDetails();
        return;
    }
    button(QStringLiteral("cmdDelete"))->setEnabled(true);
    button(QStringLiteral("cmdClear"))->setEnabled(true);
    if (selected > 1) {
        // No single row is meant now; the next rebuild takes -1 as the top row.
        m_position = -1;
        for (const char *name : {"cmdRename", "cmdGoto", "cmdEdit", "cmdPosition", "cmdUp", "cmdDown"})
            button(QLatin1String(name))->setEnabled(false);
        clearDetails();
        return;
    }
    m_position = m_list->currentRow();
    const chart::BackgroundImageEntry &e = m_table.entries()[size_t(focusedSlot())];
    for (const char *name : {"cmdRename", "cmdGoto", "cmdPosition"})
        button(QLatin1String(name))->setEnabled(true);
    m_visible->setEnabled(true);
    button(QStringLiteral("cmdDown"))->setEnabled(m_position < n - 1);
    button(QStringLiteral("cmdUp"))->setEnabled(m_position > 0);
    button(QStringLiteral("cmdEdit"))->setEnabled(!e.SourceFile.isEmpty() && QFileInfo::exists(e.SourceFile));
    m_visible->setChecked(e.Visible == 1);
    m_details[0]->setText(RightAscensionText(e.CentreRA));
    m_details[1]->setText(DeclinationText(e.CentreDE));
    m_details[2]->setText(FieldText(e.FieldWidth));
    m_details[3]->setText(FieldText(e.FieldHeight));
    if (QFileInfo::exists(e.CachedFile)) {
        // Decoded from a regular file only: a FIFO in the picture's place would hold the window.
        const QImage picture = core::ReadRegularImage(e.CachedFile);
        if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
            // The contents rectangle leaves out the frame, so the picture is not cut at its edges.
            // In a box of 198 by 148 a picture of 800 by 400 becomes 198 by 99; a smaller picture
            // is enlarged to fit.
            const QSize box = m_preview->contentsRect().size();
            // Proportions kept, painted from the top-left corner.
            const QImage scaled = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_preview->setPixmap(QPixmap::fromImage(scaled));
        }
    }
}

// Common end of the commands that alter entries: redraw, rebuild the rows, then write the list
// file. The table must already hold the new state, as all three steps read from it or show it.
void BackImagesWindow::finishChange(bool redraw)
{
    if (redraw && m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
    FillImageList();
    m_table.SaveBackgroundImageList();
}

void BackImagesWindow::chkVisibleClicked()
{
    if (m_list->currentRow() < 0 || m_list->selectedItems().size() != 1)
        return;
    // Visible is 1 or 0, unlike InUse with its -1. The box is read before finishChange, whose
    // rebuild sets it again from the entry.
    m_table.entries()[size_t(focusedSlot())].Visible = m_visible->isChecked() ? 1 : 0;
    finishChange(true);
}

void BackImagesWindow::cmdRename()
{
    if (m_list->currentRow() < 0 || !m_hooks.askText)
        return;
    chart::BackgroundImageEntry &e = m_table.entries()[size_t(focusedSlot())];
    const QString name = m_hooks.askText(m_texts.text(5121), m_texts.text(5122), e.Name);
    // An empty answer also means cancelled, so a name cannot be emptied here.
    if (name.isEmpty())
        return;
    // The list file separates fields with ";" and entries with line breaks, so the name is
    // converted before it is stored: "M 42; red" becomes "M 42. red". Rebuilding afterwards shows
    // the name as it was kept.
    e.Name = BackgroundImageName(name);
    m_table.SaveBackgroundImageList();
    FillImageList();
}

void BackImagesWindow::cmdDelete()
{
    if (m_list->count() == 0)
        return;
    // All rows are turned into slots before any slot is freed, because EntryOfListItem counts
    // entries in use. With slots 0, 1 and 2 in use, freeing slot 0 first would make row 1 mean
    // slot 2.
    std::vector<int> chosen;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            chosen.push_back(m_table.EntryOfListItem(row));
    for (int slot : chosen)
        m_table.RemoveBackgroundImage(slot);
    // Moves the selection to the row above the deleted one: after deleting row 3, row 2 is
    // selected. From row 0, or after a multiple selection, the value is negative and the rebuild
    // takes the top row.
    m_position -= 1;
    finishChange(true);
}

void BackImagesWindow::cmdClear()
{
    if (m_list->count() == 0)
        return;
    // No is the default button, and any answer but Yes leaves the table alone.
    if (m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(5120), m_texts.text(5119),
                              core::Yes | core::No | core::Cancel, core::No) != core::Yes)
        return;
    for (int i = 0; i < m_table.count(); ++i)
        m_table.RemoveBackgroundImage(i);
    m_preview->clear();
    finishChange(true);
}

// Moves the entry one row up by swapping it with its neighbour. As slot order is drawing order,
// this also changes which picture covers the other.
void BackImagesWindow::cmdUp()
{
    const int row = m_list->currentRow();
    if (m_list->count() < 2 || row <= 0)
        return;
    // Both rows go through EntryOfListItem because neighbouring rows need not be neighbouring
    // slots: with slots 0 and 2 in use, row 1 swaps slot 2 with slot 0.
    std::swap(m_table.entries()[size_t(m_table.EntryOfListItem(row))],
              m_table.entries()[size_t(m_table.EntryOfListItem(row - 1))]);
    // Set before the rebuild, so that the selection follows the moved entry and repeated clicks
    // carry it further.
    m_position = row - 1;
    m_table.SaveBackgroundImageList();
    FillImageList();
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
}

// Mirror of cmdUp; the last row has no neighbour below and is left where it is.
void BackImagesWindow::cmdDown()
{
    const int row = m_list->currentRow();
    if (m_list->count() < 2 || row < 0 || row >= m_list->count() - 1)
        return;
    std::swap(m_table.entries()[size_t(m_table.EntryOfListItem(row))],
              m_table.entries()[size_t(m_table.EntryOfListItem(row + 1))]);
    m_position = row + 1;
    m_table.SaveBackgroundImageList();
    FillImageList();
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
}

void BackImagesWindow::cmdGoto()
{
    if (m_list->currentRow() < 0)
        return;
    // Outside the field view the user chooses: Yes switches first and then goes there, No goes
    // there in the present view, Cancel does nothing.
    if (m_params.get(IntKey::Map_field) != 1) {
        const core::MessageButton answer =
            m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(5254), m_texts.text(5253),
                                  core::Yes | core::No | core::Cancel, core::No);
        if (answer == core::Cancel)
            return;
        if (answer == core::Yes && m_hooks.switchToFieldView)
            m_hooks.switchToFieldView();
    }
    if (m_hooks.setStatus)
        m_hooks.setStatus(10);
    const chart::BackgroundImageEntry e = m_table.entries()[size_t(focusedSlot())];
    if (m_hooks.goTo)
        m_hooks.goTo(e.CentreRA, e.CentreDE, e.FieldWidth, e.FieldHeight);
    if (m_hooks.setStatus)
        m_hooks.setStatus(1);
    // Brings the manager back to the front after the chart has moved, so the user can go on with
    // the next image.
    activateWindow();
}

void BackImagesWindow::cmdPosition()
{
    if (m_list->currentRow() < 0)
        return;
    // Set before the adjustment window is shown, since that window finds its entry only through
    // this slot. It is a slot and not a list row.
    m_table.adjustedIndex = focusedSlot();
    if (m_hooks.showAdjustment)
        m_hooks.showAdjustment();
    activateWindow();
}

// The button's state dates from the last rebuild or selection, and the source may have vanished
// since. So both conditions are tested again here, each with its own message.
void BackImagesWindow::cmdEdit()
{
    if (m_list->currentRow() < 0)
        return;
    const int slot = focusedSlot();
    const chart::BackgroundImageEntry &e = m_table.entries()[size_t(slot)];
    if (e.SourceFile.isEmpty()) {
        m_messages.MsgRes(5257, -1);
        return;
    }
    // Only a name that leads nowhere is a picture not found; the picture window says why it
    // cannot read anything else there.
    if (core::RegularFileStatus(e.SourceFile) == core::FileReadStatus::Missing) {
        m_messages.MsgRes(5258, -1);
        return;
    }
    if (m_hooks.editSource)
        m_hooks.editSource(e.SourceFile, e.Name, slot);
}

// Empties the cache folder in two steps, each confirmed: first the pictures directly in it, which
// also clears the table, then its subfolders. Answering No to the first still leads to the second;
// Cancel ends the command.
void BackImagesWindow::cmdClearCache()
{
    const QDir cache(m_table.cacheFolder());
    if (!cache.exists()) {
        m_messages.MsgRes(6030, 1);
        return;
    }
    const QStringList files = cache.entryList({QStringLiteral("Img*.*")}, QDir::Files | QDir::Hidden);
    QStringList folders = cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // This folder is never offered for deletion, and a cache holding nothing else counts as empty.
    folders.removeAll(QStringLiteral("qor_default"));
    if (files.isEmpty() && folders.isEmpty()) {
        m_messages.MsgRes(6030, 1);
        return;
    }
    const auto fail = [this] { m_messages.MsgRes(6034, -1); };
    // The second question has two wordings: 6033 when the files have just been deleted, 6032 when
    // there were none or the user kept them.
    int nextQuestion = 6032;
    if (!files.isEmpty()) {
        const core::MessageButton a = m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(5056),
                                                           m_texts.text(6031), core::Yes | core::No | core::Cancel,
                                                           core::No);
        if (a == core::Cancel)
            return;
        if (a == core::Yes) {
            // The entries go, and the shortened list is saved, before the first file is deleted.
            // If a deletion then fails, the list does not name pictures that are already gone.
            for (int i = 0; i < m_table.count(); ++i)
                m_table.RemoveBackgroundImage(i);
            m_preview->clear();
            if (m_hooks.requestChartRedraw)
                m_hooks.requestChartRedraw();
            FillImageList();
            m_table.SaveBackgroundImageList();
            for (const QString &f : files)
                if (!QFile::remove(cache.filePath(f)))
                    return fail();
            nextQuestion = 6033;
        }
    }
    if (folders.isEmpty())
        return;
    if (m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(5056), m_texts.text(nextQuestion),
                              core::Yes | core::No, core::No) != core::Yes)
        return;
    // With more than 1024 subfolders nothing in them is deleted and the failure message is shown.
    if (folders.size() > 1024)
        return fail();
    for (const QString &name : folders) {
        QDir sub(cache.filePath(name));
        // Only files whose names begin with "Img" are deleted. rmdir removes empty folders only,
        // so a folder holding anything else stays and ends the command with the failure message,
        // though its "Img" files are gone.
        for (const QString &f : sub.entryList({QStringLiteral("Img*")}, QDir::Files | QDir::Hidden))
            if (!sub.remove(f))
                return fail();
        if (!cache.rmdir(name))
            return fail();
    }
}

void BackImagesWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Backimage_left, SngKey::Backimage_top, kTwips);
}

// Only hides the window, so the object keeps its state and showEvent refreshes it next time.
// hide() does not run closeEvent, which is why both store the position.
void BackImagesWindow::cmdClose()
{
    storePosition();
    hide();
}

void BackImagesWindow::closeEvent(QCloseEvent *event)
{
    storePosition();
    QWidget::closeEvent(event);
}

// Handled keys return without reaching the base class, also when their hook is unset. Return goes
// to the image like a double click, and Escape takes the way of the Close button so that the
// position is stored.
void BackImagesWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        if (m_hooks.openSurvey)
            m_hooks.openSurvey();
        return;
    case Qt::Key_F11:
        if (m_hooks.openPicture)
            m_hooks.openPicture();
        return;
    case Qt::Key_Escape:
        cmdClose();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_list->count() > 0)
            cmdGoto();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---- adjustment window ------------------------------------------------------------------

namespace {

// One step width of the adjustment window: `increment` in screen pixels for a move, `larger` and
// `smaller` as factors on the image's size, `rotationDeg` in degrees for a turn.
struct ShiftRow {
    float increment, larger, smaller, rotationDeg;
};
// From coarse to fine, in the order of the four options. A plus and a minus step cancel exactly
// only in the first row, where 2 × 0.5 is 1; in the second, 1.5 × 0.75 is 1.125.
constexpr ShiftRow kRows[4] = {{150, 2, 0.5f, 10}, {20, 1.5f, 0.75f, 1}, {5, 1.05f, 0.95f, 0.5f},
                               {1.5f, 1.005f, 0.995f, 0.1f}};

} // namespace

// Builds the step buttons and the four step widths. The window has no image of its own; each click
// looks up the table's adjusted slot again.
BackImageAdjustWindow::BackImageAdjustWindow(core::ParamStore &params, const core::UiTexts &texts,
                                             BackgroundTable &table, AdjustHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_texts(texts), m_table(table), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmBkimgAdj"));
    setWindowTitle(texts.text(5836));
    const auto makeButton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        m_buttons[QLatin1String(name)] = b;
        return b;
    };
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *position = new QGroupBox(texts.text(5838), this);
    position->setObjectName(QStringLiteral("fraPosition"));
    auto *pg = new QGridLayout(position);
    pg->addWidget(makeButton("cmdUp", QStringLiteral("▲")), 0, 1);
    pg->addWidget(makeButton("cmdLeft", QStringLiteral("◀")), 1, 0);
    pg->addWidget(makeButton("cmdRight", QStringLiteral("▶")), 1, 2);
    pg->addWidget(makeButton("cmdDown", QStringLiteral("▼")), 2, 1);
    row->addWidget(position);
    // Adds a group box with two buttons, the first above the second, for size, rotation and zoom
    // alike.
    const auto pair = [&](const char *frame, int caption, const char *a, const QString &ca, const char *b,
                          const QString &cb) {
        auto *box = new QGroupBox(texts.text(caption), this);
        box->setObjectName(QLatin1String(frame));
        auto *l = new QVBoxLayout(box);
        l->addWidget(makeButton(a, ca));
        l->addWidget(makeButton(b, cb));
        row->addWidget(box);
    };
    pair("fraSize", 5839, "cmdSizePlus", QStringLiteral("+"), "cmdSizeMinus", QStringLiteral("−"));
    pair("fraRotation", 5840, "cmdRotation(0)", QStringLiteral("↻"), "cmdRotation(1)", QStringLiteral("↺"));
    pair("fraZoom", 5841, "cmdZoomPlus", QStringLiteral("+"), "cmdZoomMinus", QStringLiteral("−"));
    outer->addLayout(row);
    auto *shifts = new QHBoxLayout;
    auto *factor = new QLabel(texts.text(5867), this);
    factor->setObjectName(QStringLiteral("lblFactor"));
    shifts->addWidget(factor);
    for (int i = 0; i < 4; ++i) {
        m_shift[i] = new QRadioButton(QString::number(i + 1), this);
        m_shift[i]->setObjectName(QStringLiteral("optShift(%1)").arg(i));
        // clicked comes from the user only, so checking the stored option in showEvent does not
        // write the parameter again.
        connect(m_shift[i], &QRadioButton::clicked, this, [this, i] { optShift(i); });
        shifts->addWidget(m_shift[i]);
    }
    shifts->addStretch(1);
    shifts->addWidget(makeButton("cmdClose", texts.text(5837)));
    outer->addLayout(shifts);

    connect(button(QStringLiteral("cmdUp")), &QPushButton::clicked, this, &BackImageAdjustWindow::cmdUp);
    connect(button(QStringLiteral("cmdDown")), &QPushButton::clicked, this, &BackImageAdjustWindow::cmdDown);
    connect(button(QStringLiteral("cmdLeft")), &QPushButton::clicked, this, &BackImageAdjustWindow::cmdLeft);
    connect(button(QStringLiteral("cmdRight")), &QPushButton::clicked, this, &BackImageAdjustWindow::cmdRight);
    connect(button(QStringLiteral("cmdSizePlus")), &QPushButton::clicked, this, [this] { cmdSize(true); });
    connect(button(QStringLiteral("cmdSizeMinus")), &QPushButton::clicked, this, [this] { cmdSize(false); });
    connect(button(QStringLiteral("cmdRotation(0)")), &QPushButton::clicked, this, [this] { cmdRotation(0); });
    connect(button(QStringLiteral("cmdRotation(1)")), &QPushButton::clicked, this, [this] { cmdRotation(1); });
    connect(button(QStringLiteral("cmdZoomPlus")), &QPushButton::clicked, this, [this] { cmdZoom(true); });
    connect(button(QStringLiteral("cmdZoomMinus")), &QPushButton::clicked, this, [this] { cmdZoom(false); });
    connect(button(QStringLiteral("cmdClose")), &QPushButton::clicked, this, &BackImageAdjustWindow::cmdClose);
    core::RestoreWindowPlace(*this, params, SngKey::Backimage_adj_left, SngKey::Backimage_adj_top, kTwips);
}

QPushButton *BackImageAdjustWindow::button(const QString &name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Sets the tips and checks the option that matches the stored step width, each time the window is
// shown.
void BackImageAdjustWindow::showEvent(QShowEvent *event)
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<const char *, int> table[] = {
        {"cmdClose", 1842},       {"cmdUp", 1843},          {"cmdDown", 1844},        {"cmdLeft", 1845},
        {"cmdRight", 1846},       {"cmdSizeMinus", 1847},   {"cmdSizePlus", 1848},    {"cmdRotation(0)", 1849},
        {"cmdRotation(1)", 1850}, {"cmdZoomMinus", 1851},   {"cmdZoomPlus", 1852}};
    for (const auto &[name, n] : table)
        button(QLatin1String(name))->setToolTip(tips ? m_texts.text(n) : QString());
    for (int i = 0; i < 4; ++i)
        m_shift[i]->setToolTip(tips ? m_texts.text(1853 + i) : QString());
    int s = m_params.get(IntKey::Backimage_shift);
    // A stored value outside 0 to 3 would index past m_shift. It is replaced by 0 in the
    // parameters too, so that row() works with the option shown as checked.
    if (s < 0 || s > 3) {
        s = 0;
        m_params.set(IntKey::Backimage_shift, 0);
    }
    m_shift[s]->setChecked(true);
    QWidget::showEvent(event);
}

// The pointer leads into the table's vector and is good only until the table changes, so each
// command asks for it anew and keeps it no longer than one step.
chart::BackgroundImageEntry *BackImageAdjustWindow::entry()
{
    const int slot = m_table.adjustedIndex;
    if (slot < 0 || slot >= m_table.count() || m_table.entries()[size_t(slot)].InUse != -1)
        return nullptr; // freed or reloaded meanwhile: nothing to move
    return &m_table.entries()[size_t(slot)];
}

// Any value other than 0, 1 or 2 gives the last and finest row, so the result is always a valid
// index into kRows.
int BackImageAdjustWindow::row() const
{
    const int s = m_params.get(IntKey::Backimage_shift);
    return s == 0 || s == 1 || s == 2 ? s : 3;
}

// Moves the image's centre, not the chart. `sign` is +1 to raise the coordinate and -1 to lower
// it. Without an entry or a view nothing changes and no redraw is asked for.
void BackImageAdjustWindow::shift(bool vertical, float sign)
{
    chart::BackgroundImageEntry *e = entry();
    if (!e || !m_hooks.view)
        return;
    const chart::ChartView v = m_hooks.view();
    // Pixels times twips per pixel over the radius in twips give a fraction of the field. With
    // increment 20, 15 twips per pixel and a radius of 6000, that is 300/6000, so the centre moves
    // by 0.05 of the field. Zooming in therefore makes the same click a smaller angle.
    const float increment = kRows[row()].increment;
    // The picture moves by a number of screen pixels proportional to the increment.
    if (vertical)
        e->CentreDE += sign * v.FieldHeight * increment * m_hooks.twipsPerPixelY / v.RadiusY;
    else
        e->CentreRA += sign * v.FieldWidth * increment * m_hooks.twipsPerPixelX / v.RadiusX;
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
}

void BackImageAdjustWindow::cmdUp() { shift(true, 1); }
void BackImageAdjustWindow::cmdDown() { shift(true, -1); }
// Left raises the right ascension and Right lowers it, as right ascension grows towards the left
// on a chart with north up.
void BackImageAdjustWindow::cmdLeft() { shift(false, 1); }
void BackImageAdjustWindow::cmdRight() { shift(false, -1); }

// Both sides take the same factor and the centre stays, so the image keeps its proportions and
// place. In the second row a plus step makes a field of 2° by 1° into 3° by 1.5°.
void BackImageAdjustWindow::cmdSize(bool larger)
{
    if (chart::BackgroundImageEntry *e = entry()) {
        const float f = larger ? kRows[row()].larger : kRows[row()].smaller;
        e->FieldWidth *= f;
        e->FieldHeight *= f;
    }
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
}

void BackImageAdjustWindow::cmdRotation(int index)
{
    if (chart::BackgroundImageEntry *e = entry()) {
        // Rotation is kept in radians: the 10 degrees of the first row are about 0.1745. Index 0
        // adds the step and index 1 takes it away.
        const float step = float(double(kRows[row()].rotationDeg) * kPi / 180.0);
        e->Rotation += index == 0 ? step : -step;
    }
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
}

// Zooms the chart and leaves the entry alone, so it also works when the adjusted slot has been
// freed.
void BackImageAdjustWindow::cmdZoom(bool in)
{
    if (m_hooks.zoom)
        m_hooks.zoom(in);
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
}

// row() reads this parameter at every step, so the new width applies from the next click on.
void BackImageAdjustWindow::optShift(int index)
{
    m_params.set(IntKey::Backimage_shift, std::int16_t(index));
}

// The steps change only the table in memory; the list file is written here once instead of at
// every click.
void BackImageAdjustWindow::cmdClose()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Backimage_adj_left, SngKey::Backimage_adj_top, kTwips);
    hide();
    m_table.SaveBackgroundImageList();
}

void BackImageAdjustWindow::keyPressEvent(QKeyEvent *event)
{
    // Goes through cmdClose so that leaving by key also stores the window's place and saves the
    // adjusted image.
    if (event->key() == Qt::Key_Escape) {
        cmdClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qor::backimages
