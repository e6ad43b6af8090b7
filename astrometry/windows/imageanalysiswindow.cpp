/*
 * Shows a table of FITS images, lets the user mark, sort, copy and move them, and measures them
 * one after another on a worker thread. The window owns the list, and the model reads it live, so
 * code that changes the list must tell the model, mostly through refill, which also resets the
 * selection and the buttons. Sort order, sampling choice and last folder live in the settings
 * store rather than in the window. While a run is going, m_running blocks sorting, removing and
 * clearing, and m_closing ends the run after the current image.
 */
#include "astrometry/windows/imageanalysiswindow.h"
#include "core/windowwaits.h"
#include "core/folders.h"

#include "astrometry/pinpointprocess.h"
#include "core/messages.h"
#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "images/fitsheader.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <thread>

namespace qor::astrometry {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {
// A short list is padded with blank rows up to this number, so a grid row need not have an entry
// behind it.
constexpr int kGridRows = 19; // data rows shown at least (20 with the header)
}

ImageAnalysisModel::ImageAnalysisModel(ImageAnalysisList &list, const core::ParamStore &params,
                                       const core::UiTexts &texts, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_params(params), m_texts(texts)
{
}

// With 3 entries the view gets 19 rows, with 25 it gets 25. Any code that turns a row into an
// entry must therefore compare it with the list's size first. A valid parent has no rows, as a
// flat table requires.
int ImageAnalysisModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(int(m_list.entries.size()), kGridRows);
}

int ImageAnalysisModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kAnalysisColumns; }

// Nothing is cached: each request builds the cell anew from the entry and the current settings. A
// changed setting therefore needs only a repaint of its column, not a refill. Blank padding rows
// return an empty value for every role.
QVariant ImageAnalysisModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_list.entries.size()))
        return {};
    const AnalysisCell c = CellOf(m_list.entries[std::size_t(index.row())], index.column(), m_params);
    switch (role) {
    case Qt::DisplayRole: return c.text;
    case Qt::ForegroundRole: return c.colour;
    case Qt::TextAlignmentRole: return int(c.alignment);
    default: return {};
    }
}

// The column the list is sorted by stands out in dark red. The colour is read from the settings at
// each paint, so a new sort column shows once the header is repainted.
QVariant ImageAnalysisModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    switch (role) {
    case Qt::DisplayRole: return AnalysisHeader(section, m_texts);
    case Qt::ForegroundRole:
        return section == m_params.get(IntKey::Imaa_sort_criteria) ? QColor(192, 0, 0) : QColor(0, 0, 0);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

// The list has already changed when this is called, so nothing happens between begin and end. The
// pair makes the views drop their old indexes and selection, which is why refill selects a row
// again afterwards.
void ImageAnalysisModel::reset()
{
    beginResetModel();
    endResetModel();
}

void ImageAnalysisModel::rowChanged(int row) { emit dataChanged(index(row, 0), index(row, kAnalysisColumns - 1)); }

// The header is announced too, over its full width, so that its captions and colours are fetched
// again together with the cells.
void ImageAnalysisModel::columnChanged(int column)
{
    emit dataChanged(index(0, column), index(rowCount() - 1, column));
    emit headerDataChanged(Qt::Horizontal, 0, kAnalysisColumns - 1);
}

ImageAnalysisWindow::ImageAnalysisWindow(const core::UiTexts &texts, core::ParamStore &params, core::Messages &messages,
                                         QString workFolder, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_texts(texts), m_params(params), m_messages(messages),
      m_workFolder(std::move(workFolder))
{
    setObjectName(QStringLiteral("fmImageAnalysis"));
    setWindowTitle(m_texts.text(7627));
    auto *root = new QVBoxLayout(this);
    // The model keeps references to the list and the settings, and as a child of the window it is
    // deleted in the QObject part of the destructor.
    m_model = new ImageAnalysisModel(m_list, m_params, m_texts, this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("fgImageAnalysis"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // selectedRange reduces the selection to a first and a last row, which describes it fully only
    // because the selection has no gaps.
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long folders show their end.
    m_grid->setTextElideMode(Qt::ElideLeft);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    root->addWidget(m_grid, 1);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(addButton("cmdLoadImages", 7506, 2246));
    row1->addWidget(addButton("cmdAnalyzeImages", 7507, 2247));
    m_marked = new QCheckBox(m_texts.text(7508));
    m_marked->setObjectName(QStringLiteral("chkImageAnalysisMarked"));
    m_marked->setTristate(true);
    row1->addWidget(m_marked);
    row1->addStretch(1);
    row1->addWidget(addButton("cmdImageAnalysisRemove", 7509, 2249));
    QPushButton *clear = addButton("cmdImageAnalysisClear", 0, 2254);
    clear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    row1->addWidget(clear);
    row1->addWidget(addButton("cmdImageAnalysisCopy", 7510, 2250));
    row1->addWidget(addButton("cmdImageAnalysisMove", 7511, 2251));
    QPushButton *exportButton = addButton("cmdImageAnalysisExport", 0, 2338);
    exportButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    row1->addWidget(exportButton);
    row1->addWidget(addButton("cmdImageAnalysisView", 7512, 2252));
    root->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    const int samplingTexts[3] = {7466, 7467, 7505};
    auto *options = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_sampling[std::size_t(i)] = new QRadioButton(m_texts.text(samplingTexts[i]));
        m_sampling[std::size_t(i)]->setObjectName(QStringLiteral("optImageAnalysisSampling%1").arg(i));
        options->addWidget(m_sampling[std::size_t(i)]);
        connect(m_sampling[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { samplingChosen(i); });
    }
    row2->addLayout(options);
    m_samplingBox = new QLineEdit;
    m_samplingBox->setObjectName(QStringLiteral("txtImageAnalysisSampling"));
    m_samplingBox->setMaximumWidth(80);
    row2->addWidget(m_samplingBox, 0, Qt::AlignBottom);
    row2->addWidget(new QLabel(QStringLiteral("\"/pixel")), 0, Qt::AlignBottom);
    row2->addStretch(1);
    row2->addWidget(addButton("cmdImageAnalysisDefault", 7513, 2253), 0, Qt::AlignBottom);
    row2->addWidget(addButton("cmdClose", 7514, 2255), 0, Qt::AlignBottom);
    root->addLayout(row2);
    resize(1100, 560);

    // The buttons are found by object name, so a name here must match the one given to addButton.
    // An unknown name yields a null pointer.
    connect(button(QStringLiteral("cmdLoadImages")), &QPushButton::clicked, this, &ImageAnalysisWindow::loadImages);
    connect(button(QStringLiteral("cmdAnalyzeImages")), &QPushButton::clicked, this, &ImageAnalysisWindow::analyse);
    connect(button(QStringLiteral("cmdImageAnalysisRemove")), &QPushButton::clicked, this, &ImageAnalysisWindow::removeMarked);
    connect(clear, &QPushButton::clicked, this, &ImageAnalysisWindow::clearList);
    connect(button(QStringLiteral("cmdImageAnalysisCopy")), &QPushButton::clicked, this, [this] { copyImages(false); });
    connect(button(QStringLiteral("cmdImageAnalysisMove")), &QPushButton::clicked, this, [this] { copyImages(true); });
    connect(exportButton, &QPushButton::clicked, this, &ImageAnalysisWindow::exportList);
    connect(button(QStringLiteral("cmdImageAnalysisView")), &QPushButton::clicked, this, &ImageAnalysisWindow::viewSelected);
    connect(button(QStringLiteral("cmdImageAnalysisDefault")), &QPushButton::clicked, this, [this] {
        defaultWidths();
        m_grid->selectRow(0);
        selectionChanged();
    });
    connect(button(QStringLiteral("cmdClose")), &QPushButton::clicked, this, &QWidget::close);
    connect(m_marked, &QCheckBox::clicked, this, &ImageAnalysisWindow::markClicked);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ImageAnalysisWindow::headerClicked);
    // The selection model exists only after setModel, and a later setModel would create another
    // one without this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImageAnalysisWindow::selectionChanged);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.row() >= int(m_list.entries.size()))
            return;
        // Changing the state in code emits no clicked signal, so markClicked is called by hand. A
        // grey box counts as not empty here: a double click on a partly marked selection clears
        // its marks.
        m_marked->setCheckState(m_marked->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
        markClicked();
    });
    connect(m_samplingBox, &QLineEdit::editingFinished, this, &ImageAnalysisWindow::samplingEdited);

    // Runs last, because refill looks up buttons by name and writes to the mark box, which must
    // all exist by now.
    refill(1);
    defaultWidths();
    button(QStringLiteral("cmdImageAnalysisView"))->setEnabled(false);
}

ImageAnalysisWindow::~ImageAnalysisWindow() { m_closing = true; }

// A caption of 0 makes a button without text, for those that carry an icon. The tip's text number
// is only stored as a property; showEvent turns it into a tooltip or clears it, depending on the
// user's setting.
QPushButton *ImageAnalysisWindow::addButton(const char *name, int caption, int tip)
{
    auto *b = new QPushButton(caption ? m_texts.text(caption) : QString());
    b->setObjectName(QLatin1String(name));
    b->setProperty("qorTip", tip);
    b->setAutoDefault(false);
    m_buttons << b;
    return b;
}

QPushButton *ImageAnalysisWindow::button(const QString &name) const
{
    for (QPushButton *b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// The settings are read again at each showing, so changes made while the window was hidden take
// effect, tooltips included.
void ImageAnalysisWindow::showEvent(QShowEvent *e)
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (QPushButton *b : m_buttons)
        b->setToolTip(tips ? m_texts.text(b->property("qorTip").toInt()) : QString());
    const int tipsOfSampling[3] = {2242, 2243, 2244};
    for (int i = 0; i < 3; ++i)
        m_sampling[std::size_t(i)]->setToolTip(tips ? m_texts.text(tipsOfSampling[i]) : QString());
    m_samplingBox->setToolTip(tips ? m_texts.text(2245) : QString());
    m_marked->setToolTip(tips ? m_texts.text(2248) : QString());
    int s = m_params.get(IntKey::Imaa_sampling);
    // A stored choice outside 0 to 2 would index past the three radio buttons. It becomes 0, and
    // samplingChosen below writes that back to the settings.
    if (s < 0 || s > 2)
        s = 0;
    m_sampling[std::size_t(s)]->setChecked(true);
    m_samplingBox->setText(core::NumberText(m_params.get(SngKey::Imaa_value_sampling)));
    // setChecked emits no clicked signal, so the box's enabling and the repaint of column 9 are
    // triggered here.
    samplingChosen(s);
    m_markHandling = true;
    QWidget::showEvent(e);
    if (!m_widthsSet) {
        m_widthsSet = true;
        // The viewport gets its real width only once the shown window has been laid out, hence the
        // wait for the event loop. It happens at the first showing only, so widths set by the user
        // survive hiding and showing.
        QTimer::singleShot(0, this, [this] { defaultWidths(); });
    }
}

void ImageAnalysisWindow::resizeEvent(QResizeEvent *e) { QWidget::resizeEvent(e); }

void ImageAnalysisWindow::defaultWidths()
{
    // Before the first layout the viewport is still narrow, and the window's own width less 30
    // stands in: 1070 for the initial 1100.
    const int w = m_grid->viewport()->width() > 100 ? m_grid->viewport()->width() : width() - 30;
    QFont bold = m_grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics header(bold), cells(m_grid->font());
    // The fractions of the grid's width, never narrower than the header or a short number.
    for (int c = 0; c < kAnalysisColumns; ++c) {
        // The header is measured in bold because headerData returns a bold font. With w = 1000, a
        // fraction of 0.05 asks for 50 pixels; if caption plus margin need 72, the column gets 72.
        const int least = std::max(header.horizontalAdvance(AnalysisHeader(c, m_texts)),
                                   cells.horizontalAdvance(c >= 9 ? QStringLiteral("0000.00") : QStringLiteral("-00.0"))) + 12;
        m_grid->setColumnWidth(c, std::max(least, int(std::lround(DefaultColumnFraction(c) * w))));
    }
}

// Must follow every change to the number or order of entries. The row counts from 1 and is
// clamped: with 5 entries, 8 selects the fifth, which is grid row 4. An empty list selects the
// first blank row.
void ImageAnalysisWindow::refill(int rowToSelect)
{
    m_model->reset();
    const bool any = !m_list.entries.empty();
    // These depend on m_running as well, which is why analyse calls refill both after setting the
    // flag and after clearing it.
    for (const char *n : {"cmdAnalyzeImages", "cmdImageAnalysisCopy", "cmdImageAnalysisMove"})
        button(QLatin1String(n))->setEnabled(any && !m_running);
    int row = rowToSelect;
    if (!any || row < 1)
        row = 1;
    else if (row > int(m_list.entries.size()))
        row = int(m_list.entries.size());
    m_grid->selectRow(row - 1);
    m_grid->scrollTo(m_model->index(row - 1, 0));
    // Called directly because the model reset drops the selection without a signal, and the View
    // button and the mark box must match the new list in any case.
    selectionChanged();
}

// Returns rows counted from 0, both ends included, or -1 twice when nothing is selected. The range
// may reach into the blank rows, so callers also stop at the list's size.
std::pair<int, int> ImageAnalysisWindow::selectedRange() const
{
    int first = -1, last = -1;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows()) {
        if (first < 0 || i.row() < first)
            first = i.row();
        last = std::max(last, i.row());
    }
    return {first, last};
}

// View needs exactly one selected row with an entry. The mark box sums up the selection: of three
// selected entries, none marked leaves it empty, one or two make it grey, three check it. Blank
// rows are not counted.
void ImageAnalysisWindow::selectionChanged()
{
    const auto [first, last] = selectedRange();
    const int count = int(m_list.entries.size());
    button(QStringLiteral("cmdImageAnalysisView"))->setEnabled(first >= 0 && first == last && first < count);
    m_markHandling = false;
    int marked = 0, seen = 0;
    for (int r = std::max(first, 0); first >= 0 && r <= last && r < count; ++r) {
        ++seen;
        marked += m_list.entries[std::size_t(r)].marked;
    }
    m_marked->setCheckState(seen == 0 || marked == 0 ? Qt::Unchecked : marked == seen ? Qt::Checked : Qt::PartiallyChecked);
    m_markHandling = true;
}

void ImageAnalysisWindow::markClicked()
{
    if (!m_markHandling)
        return;
    // A click on a grey box checks it.
    if (m_marked->checkState() == Qt::PartiallyChecked)
        m_marked->setCheckState(Qt::Checked);
    const bool mark = m_marked->checkState() == Qt::Checked;
    const auto [first, last] = selectedRange();
    if (first < 0)
        return;
    for (int r = first; r <= last && r < int(m_list.entries.size()); ++r) {
        m_list.entries[std::size_t(r)].marked = mark;
        m_model->rowChanged(r);
    }
    // The selection shrinks to its first row, and selectionChanged then sets the mark box from
    // that row alone.
    m_grid->selectRow(first);
}

// A click on the current sort column flips the direction, a click on another column starts it at
// direction 0. Both are stored before the sort, so files added later are sorted in the same order.
void ImageAnalysisWindow::headerClicked(int c)
{
    if (m_running)
        return;
    if (c == m_params.get(IntKey::Imaa_sort_criteria))
        m_params.set(IntKey::Imaa_sort_direction, m_params.get(IntKey::Imaa_sort_direction) == 0 ? 1 : 0);
    else {
        m_params.set(IntKey::Imaa_sort_direction, 0);
        m_params.set(IntKey::Imaa_sort_criteria, std::int16_t(c));
    }
    m_list.sort(m_params.get(IntKey::Imaa_sort_criteria), m_params.get(IntKey::Imaa_sort_direction), m_params);
    refill(1);
}

// Only the third choice uses the typed value, so the box is enabled for it alone. The choice is
// stored before column 9 is repainted, since the cells are built from the settings.
void ImageAnalysisWindow::samplingChosen(int i)
{
    m_params.set(IntKey::Imaa_sampling, std::int16_t(i));
    m_samplingBox->setEnabled(i == 2);
    m_model->columnChanged(9);
}

// The number is read in the user's locale. Empty text is tested first, as it would also fail the
// number test and get the wrong message. Zero and negative values are refused.
void ImageAnalysisWindow::samplingEdited()
{
    const QString t = m_samplingBox->text().trimmed();
    int error = 0;
    bool ok = false;
    const double v = QLocale().toDouble(t, &ok);
    if (t.isEmpty())
        error = 7502;
    else if (!core::IsSingle(t) || !ok)
        error = 7503;
    else if (v <= 0)
        error = 7504;
    if (error) {
        // Replaced before the message appears: if the message takes the focus, editingFinished may
        // fire again, and it then finds a valid value instead of reporting the error twice.
        m_samplingBox->setText(QStringLiteral("1"));
        m_messages.MsgRes(error, -1);
        return;
    }
    m_params.set(SngKey::Imaa_value_sampling, float(v));
    if (m_sampling[2]->isChecked())
        samplingChosen(2);
}

void ImageAnalysisWindow::loadImages()
{
    QString start = m_params.get(StrKey::Imaa_dir_path);
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start.clear();
    // The filter texts are divided by '|', and only the part before the first one goes to Qt:
    // "FITS (*.fit)|*.fit" gives "FITS (*.fit)". The two filters are joined by ";;", as
    // QFileDialog expects.
    const QStringList files =
        chooseFiles ? chooseFiles(start)
                    : QFileDialog::getOpenFileNames(this, m_texts.text(7627), core::FileDialogStart(start),
                                                    QStringLiteral("%1;;%2")
                                                        .arg(m_texts.text(7488).section(QLatin1Char('|'), 0, 0),
                                                             m_texts.text(7489).section(QLatin1Char('|'), 0, 0)));
    if (files.isEmpty())
        return;
    addFiles(files);
}

void ImageAnalysisWindow::addFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    // The folder of the first file is remembered as the next start folder. copyImages also takes
    // it as the source folder and refuses it as a target.
    m_params.set(StrKey::Imaa_dir_path, QDir::cleanPath(QFileInfo(files.front()).absolutePath()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A header text of the list's own: the picture window's shown image keeps its header.
    const QString header = QDir(m_workFolder).filePath(QString::fromLatin1(images::kAnalysisHeaderText));
    const bool fits = m_list.add(files, [&](const QString &path) {
        images::FitsImageInfo info;
        images::ReadFitsImageInfo(path, info, header);
        return info;
    });
    m_list.sort(m_params.get(IntKey::Imaa_sort_criteria), m_params.get(IntKey::Imaa_sort_direction), m_params);
    refill(1);
    QApplication::restoreOverrideCursor();
    // Reported last, so that the list is already sorted and shown and the wait cursor is gone when
    // the message appears.
    if (!fits)
        m_messages.MsgRes(7498, 0);
}

void ImageAnalysisWindow::analyse()
{
    if (m_running)
        return;
    // With no callback set, the engine counts as present.
    const bool installed = engineInstalled ? engineInstalled() : true;
    if (!installed) {
        m_messages.MsgRes(kTextEngineMissing, -1);
        return;
    }
    m_running = true;
    refill(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The run walks the entries listed at its start, found again by folder and name: a
    // removal or a sort in between never makes it write another entry.
    std::vector<std::pair<QString, QString>> snapshot;
    for (const ImageAnalysisEntry &e : m_list.entries)
        snapshot.emplace_back(e.folder, e.fileName);
    for (const auto &[folder, name] : snapshot) {
        if (m_closing)
            break;
        images::FitsImageInfo info;
        int message = 0;
        bool ok = false;
        // The worker writes ok, info and message, then sets done. The window's thread reads those
        // three only after the join, so the flag alone needs to be atomic.
        std::atomic<bool> done{false};
        const QString path = QDir(folder).filePath(name);
        std::thread worker([&] {
            ok = AnalyzeImage(path, info, message, m_workFolder);
            done = true;
        });
        {
            // The program's exit asked meanwhile stops the run after this image, as the
            // window's close does.
            const core::WindowWait wait([this] { m_closing = true; });
            // Keeps the window alive during the measurement. Handlers can therefore run in the
            // middle of this method, and files may be added and sorted meanwhile.
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // The worker holds references to this pass's locals, so it must be joined before any break
        // or continue leaves their scope.
        worker.join();
        if (m_closing)
            break;
        // The position is looked up anew, as an entry at row 3 may stand at row 5 after files were
        // added. An entry no longer listed is skipped and its result dropped.
        const int k = m_list.indexOf(folder, name);
        if (k < 0)
            continue;
        if (!ok) {
            // The wait cursor is lifted for the message and set again, which keeps one override
            // for the restore after the loop. A failed image keeps its earlier values and the run
            // goes on.
            QApplication::restoreOverrideCursor();
            m_messages.MsgText(AnalysisFailureText(m_messages.texts(), message, path), -1);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            continue;
        }
        m_list.entries[std::size_t(k)].fwhm = info.FwhmPixels;
        m_list.entries[std::size_t(k)].background = info.SkyBackground;
        m_model->rowChanged(k);
        m_grid->scrollTo(m_model->index(k, 0));
    }
    QApplication::restoreOverrideCursor();
    m_running = false;
    if (m_closing)
        return;
    const int criteria = m_params.get(IntKey::Imaa_sort_criteria);
    // The run changes only the FWHM and background values, so the list is sorted again only when
    // ordered by one of these two columns.
    if (criteria == 9 || criteria == 10)
        m_list.sort(criteria, m_params.get(IntKey::Imaa_sort_direction), m_params);
    refill(1);
}

void ImageAnalysisWindow::removeMarked()
{
    if (m_running)
        return;
    // Without a marked entry the refill is left out, so the user's selection stays.
    if (m_list.removeMarked() > 0)
        refill(1);
}

void ImageAnalysisWindow::clearList()
{
    if (m_running)
        return;
    m_list.entries.clear();
    refill(1);
}

void ImageAnalysisWindow::copyImages(bool move)
{
    const QString last = m_params.get(StrKey::Imaa_dir_path);
    const QString chosen =
        pickFolder ? pickFolder(last) : QFileDialog::getExistingDirectory(this, m_texts.text(5070), core::FileDialogStart(last));
    if (chosen.isEmpty())
        return;
    // Both paths are cleaned before the comparison, so "/a/b/" and "/a/b" count as the same
    // folder.
    if (QDir::cleanPath(chosen) == QDir::cleanPath(last)) {
        m_messages.MsgRes(7518, 0);
        return;
    }
    // Only a move asks first, with No as the default answer; a copy starts at once.
    if (move && m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(7522), m_texts.text(7521),
                                      core::Yes | core::No, core::No) != core::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CopyAnalysedFiles(m_list, chosen, move);
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_messages.MsgRes(7519, -1);
}

void ImageAnalysisWindow::exportList()
{
    QClipboard *c = QApplication::clipboard();
    c->clear();
    c->setText(AnalysisExportText(m_list, m_texts));
    m_messages.MsgInfoRes(8231);
}

// Goes by the current cell, which may lie on a blank row. The title is the object's name or,
// without one, the file name less its last suffix: "m31.stack.fit" gives "m31.stack".
void ImageAnalysisWindow::viewSelected()
{
    const QModelIndex i = m_grid->currentIndex();
    const int r = i.isValid() ? i.row() : -1;
    if (r < 0 || r >= int(m_list.entries.size()) || !viewImage)
        return;
    const ImageAnalysisEntry &e = m_list.entries[std::size_t(r)];
    viewImage(e.fullPath(), e.object.isEmpty() ? QFileInfo(e.fileName).completeBaseName() : e.object);
}

// Catches a value typed but not yet committed by leaving the box. Text that is not a number leaves
// the stored value alone.
void ImageAnalysisWindow::storeOnClose()
{
    for (int i = 0; i < 3; ++i)
        if (m_sampling[std::size_t(i)]->isChecked())
            m_params.set(IntKey::Imaa_sampling, std::int16_t(i));
    bool ok = false;
    const float v = QLocale().toFloat(m_samplingBox->text().trimmed(), &ok);
    if (ok)
        m_params.set(SngKey::Imaa_value_sampling, v);
}

// The Close button and Escape both end here through close(), so the settings are stored on each of
// these ways. The callback comes last, after the settings are written and the event is handled.
void ImageAnalysisWindow::closeEvent(QCloseEvent *e)
{
    storeOnClose();
    QWidget::closeEvent(e);
    if (closed)
        closed();
}

void ImageAnalysisWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace qor::astrometry
