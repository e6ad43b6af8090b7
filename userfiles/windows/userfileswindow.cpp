/*
 * Shows the user's image or observation files in a table, with the comment of the selected file
 * below it, and hands the chosen object or file to the caller's hooks. FillUserFileGrid asks
 * UserFiles for the folder's entries and keeps the filtered ones in m_rows, whose order is that of
 * the table rows; the row handlers find their entry by the current row number. The kind on view is
 * held by the radio buttons, m_shownKind and a stored setting, which have to change together.
 * Closing only hides the window, so its contents are still there at the next show.
 */
#include "userfiles/windows/userfileswindow.h"
#include "core/fileio.h"

#include "core/uitexts.h"
#include "core/windowplacement.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::userfiles {

using core::IntKey;
using core::SngKey;

namespace {
// Used both to restore and to store the window's place, so a stored position is read back in the
// unit it was written in.
constexpr float kTwips = 15.0f;
}

UserFilesWindow::UserFilesWindow(core::ParamStore &params, const core::UiTexts &texts, UserFiles &files,
                                 UserFilesWindowHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_texts(texts), m_files(files), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmUserImaObs"));
    setWindowTitle(texts.text(6236));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_kind[i] = new QRadioButton(texts.text(6237 + i), this);
        m_kind[i]->setObjectName(QStringLiteral("optUserImaObs(%1)").arg(i));
        top->addWidget(m_kind[i]);
        // clicked comes from the user and not from setChecked, so event() can switch the buttons
        // without a second fill. It also comes when the button already checked is clicked again;
        // the test then keeps the filter and the selection.
        connect(m_kind[i], &QRadioButton::clicked, this, [this, i] {
            if (m_shownKind == i)
                return;
            m_shownKind = i;
            m_filter->clear();
            FillUserFileGrid(QString());
        });
    }
    top->addStretch(1);
    auto *label = new QLabel(texts.text(6247), this);
    label->setObjectName(QStringLiteral("lblFilter"));
    top->addWidget(label);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("txtFilter"));
    m_filter->installEventFilter(this);
    top->addWidget(m_filter);
    outer->addLayout(top);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("fgImaObs"));
    m_grid->setHorizontalHeaderLabels({texts.text(6244), texts.text(6245), texts.text(6246)});
    QFont bold = m_grid->horizontalHeader()->font();
    bold.setBold(true);
    m_grid->horizontalHeader()->setFont(bold);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setMinimumSize(460, 240);
    outer->addWidget(m_grid, 1);
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("txtInfo"));
    m_comment->setReadOnly(true);
    m_comment->setMaximumHeight(90);
    outer->addWidget(m_comment);
    auto *buttons = new QHBoxLayout;
    const auto makeButton = [this, buttons](const char *name, int caption) {
        auto *b = new QPushButton(m_texts.text(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        m_buttons[QLatin1String(name)] = b;
        buttons->addWidget(b);
        return b;
    };
    makeButton("cmdDisplay", 6239);
    makeButton("cmdGoto", 6241);
    buttons->addStretch(1);
    makeButton("cmdClose", 6242);
    outer->addLayout(buttons);

    // The buttons are looked up by object name, so these lines must follow the makeButton calls
    // that register them.
    connect(button(QStringLiteral("cmdDisplay")), &QPushButton::clicked, this, &UserFilesWindow::cmdDisplay);
    connect(button(QStringLiteral("cmdGoto")), &QPushButton::clicked, this, &UserFilesWindow::cmdGoto);
    connect(button(QStringLiteral("cmdClose")), &QPushButton::clicked, this, &UserFilesWindow::cmdClose);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { cmdDisplay(); });

    core::RestoreWindowPlace(*this, params, SngKey::User_imaobs_left, SngKey::User_imaobs_top, kTwips);
    button(QStringLiteral("cmdDisplay"))->setEnabled(false);
    button(QStringLiteral("cmdGoto"))->setEnabled(false);
}

// Gives null for a name that makeButton has not registered; callers here use the result unchecked,
// so a renamed button must be renamed in each lookup too.
QPushButton *UserFilesWindow::button(const QString &name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Radio button 0 is kind 1 (images) and button 1 is kind 2 (observations). The stored setting
// counts like the buttons, 0 and 1, while UserFiles and the display hook take 1 and 2.
int UserFilesWindow::kind() const
{
    return m_kind[0]->isChecked() ? 1 : 2;
}

// Tool tips and kind are taken from the settings at each show or activation, so a change made
// elsewhere takes effect when the user comes back to the window. A fill stores the kind itself, so
// after one the setting differs from m_shownKind only if other code changed it. With the kind
// unchanged the table is left alone, and filter and selection survive.
bool UserFilesWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
        const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
        const std::pair<QWidget *, int> table[] = {{m_kind[0], 1937}, {m_kind[1], 1938}, {m_filter, 1939},
                                                   {button(QStringLiteral("cmdDisplay")), 1935},
                                                   {button(QStringLiteral("cmdGoto")), 1936},
                                                   {button(QStringLiteral("cmdClose")), 1934}};
        for (const auto &[w, n] : table)
            w->setToolTip(tips ? m_texts.text(n) : QString());
        const int wanted = m_params.get(IntKey::User_imaobs_type) != 0 ? 1 : 0;
        if (m_shownKind != wanted) {
            // The button has to be checked before the fill, because FillUserFileGrid reads the
            // kind from it and writes that back to the setting.
            m_kind[wanted]->setChecked(true);
            m_shownKind = wanted;
            m_filter->clear();
            FillUserFileGrid(QString());
        }
    }
    return QWidget::event(e);
}

// Rebuilds the table and m_rows together: row r must show m_rows[r], so sorting in the table
// widget itself would make the buttons act on the wrong file. The filter is a case-sensitive part
// of the object name: "224" keeps "NGC 224", "ngc" does not. An empty filter keeps all entries.
void UserFilesWindow::FillUserFileGrid(const QString &filter)
{
    button(QStringLiteral("cmdDisplay"))->setEnabled(false);
    button(QStringLiteral("cmdGoto"))->setEnabled(false);
    m_comment->clear();
    // Removing and adding rows can move the current cell; the flag makes rowChanged ignore those
    // signals while table and m_rows do not yet match.
    m_filling = true;
    m_grid->setRowCount(0);
    m_rows.clear();
    const int k = kind();
    m_params.set(IntKey::User_imaobs_type, k == 1 ? 0 : 1);
    const std::vector<UserFileEntry> all = m_files.ListAllUserFiles(k);
    if (all.empty())
        return;
    for (const UserFileEntry &e : all)
        if (filter.isEmpty() || e.objectName.contains(filter, Qt::CaseSensitive))
            m_rows.push_back(e);
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const UserFileEntry &e = m_rows[size_t(r)];
        const QString cells[3] = {e.objectName, QString::number(e.number),
                                  m_hooks.typeName ? m_hooks.typeName(e.imageType) : QString::number(e.imageType)};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    // The widths are shares of the visible width at this moment: 460 pixels give 276, 46 and 138.
    // They are set again only at the next fill that finds files.
    const int w = m_grid->viewport()->width();
    m_grid->setColumnWidth(0, w * 60 / 100);
    m_grid->setColumnWidth(1, w * 10 / 100);
    m_grid->setColumnWidth(2, w * 30 / 100);
    // No row is current after a fill, so both buttons stay disabled until the user picks one.
    m_grid->setCurrentCell(-1, -1);
    m_filling = false;
}

void UserFilesWindow::rowChanged()
{
    if (m_filling)
        return;
    const int row = m_grid->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    button(QStringLiteral("cmdDisplay"))->setEnabled(true);
    button(QStringLiteral("cmdGoto"))->setEnabled(true);
    m_comment->clear();
    // A comment of a few lines; a regular file only (a FIFO would hold the window).
    QByteArray bytes;
    // The comment's path is derived from the file's name, so there may be no such file; any status
    // other than Read leaves the box empty.
    if (core::ReadRegularFile(m_rows[size_t(row)].commentFile, bytes, 1 << 20) == core::FileReadStatus::Read) {
        QStringList lines;
        QTextStream in(&bytes, QIODevice::ReadOnly | QIODevice::Text);
        while (!in.atEnd())
            lines << in.readLine();
        m_comment->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

// Also reached by a double click in the table, which does not depend on the button being enabled,
// so the row is checked here again. The found name is set before the hook runs, so the hook can
// already rely on it.
void UserFilesWindow::cmdDisplay()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const UserFileEntry &e = m_rows[size_t(row)];
    m_files.setFoundName(kind(), e.objectName);
    // The chosen file itself: its number need not be its place among the object's files.
    if (m_hooks.display)
        m_hooks.display(kind(), e.objectName, e.path);
}

void UserFilesWindow::cmdGoto()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    if (m_hooks.goTo)
        m_hooks.goTo(m_rows[size_t(row)].objectName);
}

// Shared by the button, Escape and the title bar's close box. The place is stored before hide(),
// while the window is still on the screen.
void UserFilesWindow::cmdClose()
{
    core::StoreWindowPlace(*this, m_params, SngKey::User_imaobs_left, SngKey::User_imaobs_top, kTwips);
    hide();
}

void UserFilesWindow::closeEvent(QCloseEvent *event)
{
    // A window already hidden by cmdClose has stored its place, and a later close event must not
    // store it again.
    if (isVisible())
        cmdClose();
    QWidget::closeEvent(event);
}

void UserFilesWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not act on Escape by itself, as a QDialog would.
    if (event->key() == Qt::Key_Escape) {
        cmdClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool UserFilesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter) {
        // The selection waits for the event loop: when a mouse click gives the focus, the press is
        // handled after this event and would clear a selection made now.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_filter, &QLineEdit::selectAll);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The filter applies on Enter and not while typing, since each fill asks UserFiles
                // for the folder again. This also picks up files added since, and an empty text
                // brings back the full list. Returning true keeps the key from the line edit.
                FillUserFileGrid(m_filter->text());
                m_filter->selectAll();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::userfiles
