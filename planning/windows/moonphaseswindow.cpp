/*
 * Shows one month of moon phases as a calendar grid and lets the user page through months, jump to
 * a day and export one picture per day. The month and year settings in the ParamStore drive
 * everything: navigation writes them through goTo(), and draw() reads them back, has
 * ComputeMoonMonth build a MoonMonth and schedules a repaint. The grid widget computes nothing
 * itself; it holds a pointer to the window's m_month and reports clicks as cell numbers through a
 * callback. What lies outside the window, such as the chart date, today's date, the folder dialog
 * and image saving, is reached through hooks, most of which are tested before use.
 */
#include "planning/windows/moonphaseswindow.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "output/export/imageexport.h"
#include "vur/vur.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

namespace qor::planning {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {
// Layout in pixels (the window's twips / 15); the place is kept in twips.
constexpr double kTwipsPerPixel = 15.0;
// Cells are numbered row by row, seven to a row: cell 8 is column 1 of row 1, so its picture
// starts at x = 16 + 56 = 72, y = 52 + 72 = 124.
constexpr int kCellWidth = 56, kRowHeight = 72;
// The tops are listed because their spacing is uneven: 263 to 334 is 71 pixels, 334 to 407 is 73.
// With six entries, cell / 7 must stay below 6.
constexpr int kStripTop[6] = {47, 119, 191, 263, 334, 407};
QRect imageRect(int cell) { return QRect(16 + kCellWidth * (cell % 7), 52 + kRowHeight * (cell / 7), 50, 50); }
} // namespace

// The grid of the month: drawn from a MoonMonth, double-clicks and tool tips by cell.
class MoonCalendarView : public QWidget {
public:
    // Builds the 24 moon pictures once, so that repainting only copies images. The texts are held
    // by reference and must outlive the widget.
    MoonCalendarView(const core::UiTexts &texts, QWidget *parent) : QWidget(parent), m_texts(texts)
    {
        for (int n = 1; n <= 24; ++n)
            m_pictures[std::size_t(n - 1)] = MoonPicture(n);
        setMouseTracking(true);
    }
    // Not owned: it points into the window, whose m_month is refilled in place, so the pointer
    // stays good across redraws. While null, only the empty grid is painted and tool tips and
    // label clicks do nothing.
    const MoonMonth *month = nullptr;
    bool latitudeSouth = false;
    std::function<void(int cell)> doubleClicked;

    // Only the 50 by 50 picture area counts as the cell. The 6 pixel gaps between pictures, the
    // weekday row and the day number line give -1.
    static int cellAt(QPoint p)
    {
        for (int cell = 0; cell < MoonCellCount; ++cell)
            if (imageRect(cell).contains(p))
                return cell;
        return -1;
    }
    // A bar 50 wide and 12 high across the middle of the picture; for cell 0 that is x = 16, y =
    // 52 + 19 = 71. Painting and click testing share it, so the clickable area matches what is
    // seen.
    static QRect labelRect(int cell)
    {
        const QRect r = imageRect(cell);
        return QRect(r.left() + (r.width() - 50) / 2, r.top() + (r.height() - 12) / 2, 50, 12);
    }

protected:
    // Paints from back to front: frame and weekday names, grid lines, then strip, picture and
    // texts cell by cell, and the phase labels last so that they lie over the pictures.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.fillRect(QRect(8, 24, 401, 457), Qt::black);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(11);
        p.setFont(bold);
        p.setPen(QColor(224, 224, 224));
        for (int c = 0; c < 7; ++c)
            p.drawText(QRect(24 + kCellWidth * c, 26, 33, 13), Qt::AlignCenter, m_texts(5095 + c));
        p.setPen(QColor(64, 64, 64));
        for (int y : {40, 112, 184, 256, 328, 400})
            p.drawLine(8, y, 408, y);
        for (int i = 0; i < 6; ++i)
            p.drawLine(69 + kCellWidth * i, 40, 69 + kCellWidth * i, 480);
        if (!month)
            return;
        QFont small = font();
        small.setPixelSize(9);
        QFont labelFont = font();
        labelFont.setPixelSize(8);
        for (int cell = 0; cell < MoonCellCount; ++cell) {
            const MoonCell &c = month->cells[std::size_t(cell)];
            const int x = 17 + kCellWidth * (cell % 7), y = kStripTop[cell / 7];
            // The night strip: cyan edges, half hours in grey, a red middle line.
            const int w = 49;
            if (c.strip.kind == MoonNightStrip::NoNight) {
                p.fillRect(x, y, w, 2, QColor(255, 128, 0));
            } else if (c.strip.kind == MoonNightStrip::Steps && !c.strip.grey.empty()) {
                // The 46 inner pixels are shared out among the entries. With 20 entries the step
                // is 2.3: entry 0 covers x+1 to x+3, entry 1 x+3 to x+5. Both ends are truncated
                // the same way, so neighbours meet without gaps; std::max keeps an entry visible
                // when there are more entries than pixels.
                const double step = (w - 3.0) / double(c.strip.grey.size());
                for (std::size_t i = 0; i < c.strip.grey.size(); ++i) {
                    const int g = c.strip.grey[i];
                    const int x0 = x + 1 + int(i * step), x1 = x + 1 + int((i + 1) * step);
                    p.fillRect(x0, y, std::max(1, x1 - x0), 2, QColor(g, g, g));
                }
                // Edges and middle line go on after the grey steps, which would otherwise cover
                // the middle one.
                p.fillRect(x, y, 1, 2, QColor(0, 255, 255));
                p.fillRect(x + w - 1, y, 1, 2, QColor(0, 255, 255));
                p.fillRect(x + w / 2 - 1, y, 1, 2, QColor(255, 0, 0));
            }
            // A negative day marks a cell that belongs to no day of the month. The test stands
            // after the strip, so a strip is painted whenever the cell's kind asks for one.
            if (c.day < 0)
                continue;
            if (c.picture > 0) {
                // Pictures are numbered from 1 to 24, with 0 or less meaning none, hence the shift
                // by one into the array.
                QImage picture = m_pictures[std::size_t(c.picture - 1)];
                p.drawImage(imageRect(cell).topLeft(), picture);
            }
            p.setFont(bold);
            p.setPen(c.dayColour);
            p.drawText(QRect(16 + kCellWidth * (cell % 7), 100 + kRowHeight * (cell / 7), 17, 13), Qt::AlignCenter,
                       c.dayText);
            p.setFont(small);
            p.setPen(QColor(192, 192, 192));
            p.drawText(QRect(40 + kCellWidth * (cell % 7), 102 + kRowHeight * (cell / 7), 26, 13),
                       Qt::AlignRight | Qt::AlignVCenter, c.percentText);
        }
        p.setFont(labelFont);
        for (const auto *labels : {&month->first, &month->second})
            for (const MoonPhaseLabel &l : *labels) {
                // A negative cell marks a label that has no place in the grid.
                if (l.cell < 0)
                    continue;
                const QRect r = labelRect(l.cell);
                p.fillRect(r, QColor(128, 0, 0));
                p.setPen(QColor(255, 255, 128));
                p.drawText(r, Qt::AlignCenter, l.text);
            }
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const int cell = cellAt(event->position().toPoint());
        if (cell >= 0 && doubleClicked)
            doubleClicked(cell);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A click on a phase label acts on the cell it stands on.
        if (!month || event->button() != Qt::LeftButton)
            return;
        // Returns after the first hit, so two labels sharing a cell trigger the action once per
        // click.
        for (const auto *labels : {&month->first, &month->second})
            for (const MoonPhaseLabel &l : *labels)
                if (l.cell >= 0 && labelRect(l.cell).contains(event->position().toPoint()) && doubleClicked) {
                    doubleClicked(l.cell);
                    return;
                }
    }
    // Tool tips are answered here because they depend on the cell under the mouse, not on the
    // widget as a whole. Where there is no tip, the old one is hidden, so that a previous cell's
    // text does not linger; the event counts as handled either way.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && month) {
            auto *help = static_cast<QHelpEvent *>(event);
            const int cell = cellAt(help->pos());
            const QString tip = cell >= 0 ? month->cells[std::size_t(cell)].tooltip : QString();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    const core::UiTexts &m_texts;
    std::array<QImage, 24> m_pictures;
};

// Builds the controls at fixed pixel positions, settles on a valid month and year, connects the
// signals and draws the first month. The settings must be corrected before redrawFull(), since
// draw() takes month and year from them.
MoonPhasesWindow::MoonPhasesWindow(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                                   MoonPhasesHooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_params(params), m_texts(texts), m_messages(messages), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmMoonPhases"));
    setWindowTitle(texts(5106));
    setFixedSize(415, 518);
    core::RestoreWindowPlace(*this, params, SngKey::Moon_phases_left, SngKey::Moon_phases_top, kTwipsPerPixel);
    m_view = new MoonCalendarView(texts, this);
    m_view->setObjectName(QStringLiteral("picMoonGrid"));
    m_view->setGeometry(0, 0, 415, 518);
    m_view->month = &m_month;
    m_view->doubleClicked = [this](int cell) { cellDoubleClicked(cell); };

    auto button = [this](const QString &caption, const char *name, QRect geometry) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    m_prev = button(QStringLiteral("<<"), "cmdPrev", QRect(8, 2, 41, 21));
    m_next = button(QStringLiteral(">>"), "cmdNext", QRect(368, 2, 41, 21));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblMonthYear"));
    m_caption->setGeometry(48, 4, 321, 17);
    m_caption->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by itself; without this the red Window colour set below
    // would not show.
    m_caption->setAutoFillBackground(true);
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::Window, QColor(192, 0, 0));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 128));
    m_caption->setPalette(pal);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_cmbMonth = new QComboBox(this);
    m_cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    m_cmbMonth->setGeometry(8, 488, 82, 21);
    // Texts 5083 to 5094 are added in month order, so list index + 1 is the month number
    // throughout this class.
    for (int t = 5083; t <= 5094; ++t)
        m_cmbMonth->addItem(texts(t));
    m_cmbYear = new QComboBox(this);
    m_cmbYear->setObjectName(QStringLiteral("cmbYear"));
    m_cmbYear->setGeometry(92, 488, 62, 21);
    // This list also defines which years are allowed: the constructor and goTo() accept a year
    // only if findText() finds it here.
    for (int y = m_hooks.firstYear; y <= m_hooks.lastYear; ++y)
        m_cmbYear->addItem(QString::number(y));
    m_cur = button(QStringLiteral("!"), "cmdCurMonth", QRect(156, 488, 20, 21));
    m_map = button(texts(7320), "cmdMapMonth", QRect(178, 488, 20, 21));
    m_export = button(QStringLiteral("E"), "cmdExport", QRect(200, 488, 20, 21));
    m_phaseDates = new QCheckBox(texts(5108), this);
    m_phaseDates->setObjectName(QStringLiteral("chkDisplayPhaseDates"));
    m_phaseDates->setGeometry(223, 483, 126, 17);
    m_localTime = new QCheckBox(texts(5109), this);
    m_localTime->setObjectName(QStringLiteral("chkLocalTime"));
    m_localTime->setGeometry(223, 500, 126, 17);
    for (QCheckBox *box : {m_phaseDates, m_localTime}) {
        QFont f = box->font();
        f.setPixelSize(11);
        box->setFont(f);
    }
    m_close = button(texts(5107), "cmdClose", QRect(352, 488, 57, 25));

    // Month and year: the settings, else the chart's, else the first year listed.
    const vur::DateRecord chart = m_hooks.chartDate ? m_hooks.chartDate() : vur::DateRecord{};
    // A stored month outside 1 to 12 is replaced by the chart's: with 0 stored and a chart in
    // March, the window opens on month 3.
    int month = m_params.get(IntKey::Moon_month);
    if (month < 1 || month > 12)
        month = chart.Month;
    int year = m_params.get(IntKey::Moon_year);
    if (m_cmbYear->findText(QString::number(year)) < 0)
        year = m_cmbYear->findText(QString::number(chart.Year)) >= 0 ? chart.Year : m_hooks.firstYear;
    // Written back because draw() and the navigation read the settings, not these local values.
    m_params.set(IntKey::Moon_month, std::int16_t(month));
    m_params.set(IntKey::Moon_year, std::int16_t(year));
    m_cmbMonth->setCurrentIndex(month - 1);
    m_cmbYear->setCurrentIndex(m_cmbYear->findText(QString::number(year)));
    m_phaseDates->setChecked(m_params.get(IntKey::Moon_phase_dates) == 1);
    m_localTime->setChecked(m_params.get(IntKey::Moon_local_time) == 1);
    // Local time only matters for displayed phase dates, so its box is usable only while the other
    // one is ticked; its own tick is kept meanwhile.
    m_localTime->setEnabled(m_phaseDates->isChecked());

    connect(m_prev, &QPushButton::clicked, this, &MoonPhasesWindow::cmdPrev_Click);
    connect(m_next, &QPushButton::clicked, this, &MoonPhasesWindow::cmdNext_Click);
    connect(m_cur, &QPushButton::clicked, this, &MoonPhasesWindow::cmdCurMonth_Click);
    connect(m_map, &QPushButton::clicked, this, &MoonPhasesWindow::cmdMapMonth_Click);
    connect(m_export, &QPushButton::clicked, this, &MoonPhasesWindow::cmdExport_Click);
    connect(m_close, &QPushButton::clicked, this, &MoonPhasesWindow::cmdClose_Click);
    // activated also fires when the current entry is picked again; the comparison saves a needless
    // recalculation. It does not fire for setCurrentIndex(), so goTo() can set the lists without
    // calling itself again.
    connect(m_cmbMonth, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i + 1 != m_params.get(IntKey::Moon_month))
            goTo(i + 1, m_params.get(IntKey::Moon_year));
    });
    connect(m_cmbYear, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        const int y = m_cmbYear->itemText(i).toInt();
        if (y != m_params.get(IntKey::Moon_year))
            goTo(m_params.get(IntKey::Moon_month), y);
    });
    connect(m_phaseDates, &QCheckBox::clicked, this, [this](bool on) {
        m_params.set(IntKey::Moon_phase_dates, on ? 1 : 0);
        m_localTime->setEnabled(on);
        if (!m_loading)
            redrawFull();
    });
    connect(m_localTime, &QCheckBox::clicked, this, [this](bool on) {
        m_params.set(IntKey::Moon_local_time, on ? 1 : 0);
        if (!m_loading)
            redrawFull();
    });
    redrawFull();
    m_loading = false;
}

// Tips are set on every show, so a change of the tool tip setting takes effect the next time the
// window appears; an empty string removes a tip.
void MoonPhasesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    auto tip = [this, on](QWidget *w, int n) { w->setToolTip(on ? m_texts(n) : QString()); };
    tip(m_cmbMonth, 1464);
    tip(m_cmbYear, 1465);
    tip(m_cur, 2228);
    tip(m_map, 1466);
    tip(m_phaseDates, 1467);
    tip(m_localTime, 1468);
    tip(m_close, 1469);
    tip(m_next, 1470);
    tip(m_prev, 1471);
    tip(m_export, 2168);
}

// Recomputes m_month from the settings and repaints it. With exportThumbnails it first asks for a
// folder and then saves a picture for each day that has one; datesOnly is handed on to
// ComputeMoonMonth together with the month shown so far.
void MoonPhasesWindow::draw(bool exportThumbnails, bool datesOnly)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MoonMonthInputs in;
    if (m_hooks.fillInputs)
        m_hooks.fillInputs(in);
    // Set after the hook has run, so that for these fields the window's settings win over whatever
    // the hook filled in.
    in.month = m_params.get(IntKey::Moon_month);
    in.year = m_params.get(IntKey::Moon_year);
    in.localTime = m_params.get(IntKey::Moon_local_time) == 1;
    in.phaseDates = m_params.get(IntKey::Moon_phase_dates) == 1;
    in.tooltips = m_params.get(IntKey::Display_tooltips_help) == 1;
    in.latitudeSouth = m_params.get(IntKey::Latitude_south) != 0;
    in.dateFormat = m_params.get(IntKey::Date_format);
    // The caption is taken from the two lists, which is why goTo() must select their entries
    // before it redraws.
    m_caption->setText(m_cmbMonth->currentText() + QLatin1Char(' ') + m_cmbYear->currentText());
    QString folder;
    if (exportThumbnails) {
        const QString start = m_params.get(StrKey::Moon_thumb_dir);
        // Override cursors form a stack, so each set needs its own restore. The wait cursor is
        // taken off while the folder dialog is open and put back afterwards.
        QApplication::restoreOverrideCursor();
        folder = m_hooks.askFolder ? m_hooks.askFolder(start) : QString();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // An empty folder means the dialog was cancelled: the month is still recomputed and
        // repainted, but no file is written and no message appears.
        if (!folder.isEmpty()) {
            m_params.set(StrKey::Moon_thumb_dir, folder);
            // Drops one trailing slash, so "D:/moon/" becomes "D:/moon", but leaves the root "/"
            // whole. The setting above keeps the folder as it was chosen.
            if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
                folder.chop(1);
        }
    }
    // A copy, so the old month stays intact for the calculation while m_month takes the result.
    const MoonMonth previous = m_month;
    m_month = ComputeMoonMonth(in, m_texts, datesOnly, &previous);
    if (!folder.isEmpty()) {
        // Cleared only once a folder has been chosen, so a cancelled export leaves the results of
        // the previous one in place.
        exportedFiles.clear();
        failedFiles.clear();
        failureReason.clear();
        for (const MoonCell &c : m_month.cells) {
            if (c.day < 0 || c.picture <= 0)
                continue;
            // The name is text 7142 followed by year, month and day, padded with zeros so that
            // files sort by date: 7 March 2024 gives "20240307" after the prefix. The extension is
            // not part of it.
            const QString base = QDir(folder).filePath(
                m_texts(7142) + QStringLiteral("%1%2%3").arg(in.year, 4, 10, QLatin1Char('0')).arg(in.month, 2, 10, QLatin1Char('0')).arg(c.day, 2, 10, QLatin1Char('0')));
            const QImage image = MoonThumbnail(c.picture, MoonThumbnailCaption(m_texts, c.day, in.month, in.year));
            int error = 0;
            // An empty result means failure, and a missing hook counts as one too, so each such
            // day ends up in failedFiles.
            const QString written = m_hooks.saveImage ? m_hooks.saveImage(image, base, &error) : QString();
            if (written.isEmpty()) {
                // The file as it would have been written, with its extension.
                failedFiles << QDir::toNativeSeparators(
                    base + QString::fromLatin1(output::ImageExportFormatRule(m_params.get(IntKey::Exportimages_format),
                                                                             m_params.get(IntKey::Exportimages_jpeg_quality))
                                                   .extension));
                // Only the first known error is kept as the reason; the message names all failed
                // files but gives a single cause.
                if (failureReason.isEmpty() && error != 0)
                    failureReason = core::FileErrorText(m_texts, error);
            } else {
                exportedFiles << written;
            }
        }
    }
    m_view->update();
    // Restored before the messages below, so that they do not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!folder.isEmpty()) {
        // Success is announced only for files written; those that could not be are named.
        if (failedFiles.isEmpty())
            m_messages.MsgInfoRes(7143);
        else
            m_messages.MsgResText(9803, failedFiles.join(QStringLiteral("\r\n"))
                                            + (failureReason.isEmpty() ? QString() : core::kCrLf + failureReason),
                                  0);
    }
}

void MoonPhasesWindow::redrawFull() { draw(false, false); }

void MoonPhasesWindow::redrawDates() { draw(false, true); }

// Shared by the lists and the navigation buttons. A year that is not listed falls back to the
// first one with the month kept; the month itself is not checked, so callers must pass 1 to 12.
// Settings and lists are updated before the redraw because draw() reads both.
void MoonPhasesWindow::goTo(int month, int year)
{
    if (m_cmbYear->findText(QString::number(year)) < 0)
        year = m_hooks.firstYear;
    m_params.set(IntKey::Moon_month, std::int16_t(month));
    m_params.set(IntKey::Moon_year, std::int16_t(year));
    m_cmbMonth->setCurrentIndex(month - 1);
    m_cmbYear->setCurrentIndex(m_cmbYear->findText(QString::number(year)));
    redrawFull();
}

// Steps back over the year's end: January 2000 leads to December 1999. If 2000 is the first year
// allowed, the method returns early and the window stays as it is.
void MoonPhasesWindow::cmdPrev_Click()
{
    int month = m_params.get(IntKey::Moon_month) - 1, year = m_params.get(IntKey::Moon_year);
    if (month < 1) {
        if (year - 1 < m_hooks.firstYear)
            return;
        month = 12;
        --year;
    }
    goTo(month, year);
}

// The mirror of cmdPrev_Click(): December leads to January of the next year, and December of the
// last year is the end.
void MoonPhasesWindow::cmdNext_Click()
{
    int month = m_params.get(IntKey::Moon_month) + 1, year = m_params.get(IntKey::Moon_year);
    if (month > 12) {
        if (year + 1 > m_hooks.lastYear)
            return;
        month = 1;
        ++year;
    }
    goTo(month, year);
}

void MoonPhasesWindow::cmdCurMonth_Click()
{
    const vur::DateRecord d = m_hooks.today ? m_hooks.today() : vur::DateRecord{};
    goTo(d.Month, d.Year);
}

void MoonPhasesWindow::cmdMapMonth_Click()
{
    const vur::DateRecord d = m_hooks.chartDate ? m_hooks.chartDate() : vur::DateRecord{};
    goTo(d.Month, d.Year);
}

void MoonPhasesWindow::cmdExport_Click() { draw(true, false); }

// The window is hidden, not destroyed, so m_month and the controls survive until the next show.
// The place is stored first, while the window is still on screen.
void MoonPhasesWindow::cmdClose_Click()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Moon_phases_left, SngKey::Moon_phases_top, kTwipsPerPixel);
    hide();
}

// Closing through the window frame arrives here and must store the place as the button does. The
// visibility test keeps an already hidden window from storing it again.
void MoonPhasesWindow::closeEvent(QCloseEvent *event)
{
    if (isVisible())
        cmdClose_Click();
    QDialog::closeEvent(event);
}

// Reached by a double-click on a picture or a click on a phase label. Cells without a day are
// ignored. Day, month and year come from the month on display, and the chart is set before
// redrawDates(), since draw() asks fillInputs for its inputs anew.
void MoonPhasesWindow::cellDoubleClicked(int cell)
{
    if (cell < 0 || cell >= MoonCellCount || m_month.cells[std::size_t(cell)].day < 0)
        return;
    if (m_hooks.setChartDay)
        m_hooks.setChartDay(m_month.cells[std::size_t(cell)].day, m_month.month, m_month.year);
    redrawDates();
}

// Escape is caught here because QDialog's own handling would hide the window without storing its
// place.
void MoonPhasesWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: cmdClose_Click(); event->accept(); return;
    case Qt::Key_PageUp: cmdPrev_Click(); event->accept(); return;
    case Qt::Key_PageDown: cmdNext_Click(); event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace qor::planning
