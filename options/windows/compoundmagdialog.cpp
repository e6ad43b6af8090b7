/*
 * Builds one fixed grid of 16 bands by 16 rows and reuses it for both modes by showing or hiding
 * widgets. FillCompoundMagDialog picks the catalogue, sets the visibility and loads the widgets;
 * until StoreCompoundMagDialog runs on OK, edits live only in the widgets. The stored table has a
 * width that depends on the catalogue, while the widget array has a fixed stride of 16, so both
 * directions must walk the cells in the same order.
 */
#include "options/windows/compoundmagdialog.h"

#include "options/numbertext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qor::options {

namespace {

const QColor kFilled(192, 255, 192);
const QColor kEmptyConstant(255, 224, 192);

// Grid rows: band names, priority lists, then the 16 table rows.
constexpr int kFirstTableRow = 2;
// Columns: row number, 16 coefficient columns, the constant, the switch button.
constexpr int kConstantColumn = 17;

void showIn(QWidget *w, bool on)
{
    w->setVisible(on);
    w->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

} // namespace

CompoundMagDialog::CompoundMagDialog(core::ParamStore &params, const core::UiTexts &texts, QLocale locale,
                                     QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts), m_locale(std::move(locale))
{
    setObjectName(QStringLiteral("fmCompoundMag"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("lblCatalogName"));
    m_name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_name);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(3); // 45 twips
    for (int c = 0; c < 16; ++c) {
        m_bandNames[c] = new QLabel(QStringLiteral("--"));
        m_bandNames[c]->setObjectName(QStringLiteral("lblInstMag(%1)").arg(c));
        grid->addWidget(m_bandNames[c], 0, c + 1);
        m_priorities[c] = new QComboBox;
        m_priorities[c]->setObjectName(QStringLiteral("cmbPriority(%1)").arg(c));
        grid->addWidget(m_priorities[c], 1, c + 1);
        // activated is emitted for a choice by the user, not for setCurrentIndex. The rank passed
        // on is the list index, counted from 0.
        connect(m_priorities[c], &QComboBox::activated, this, [this, c](int rank) { priorityPicked(c, rank); });
    }
    m_constantHeading = new QLabel(QStringLiteral("Const."));
    m_constantHeading->setObjectName(QStringLiteral("lblCste"));
    grid->addWidget(m_constantHeading, 0, kConstantColumn);
    for (int r = 0; r < kCompoundRows; ++r) {
        m_rowNumbers[r] = new QLabel(QString::number(r + 1));
        m_rowNumbers[r]->setObjectName(QStringLiteral("lblRow(%1)").arg(r));
        grid->addWidget(m_rowNumbers[r], kFirstTableRow + r, 0);
        for (int c = 0; c < 16; ++c) {
            auto *box = new QLineEdit;
            // The stride is 16 whatever the catalogue's band count: band 5 of row 2 is box 5 + 16
            // * 2 = 37.
            box->setObjectName(QStringLiteral("txtInstMag(%1)").arg(c + 16 * r));
            box->setAutoFillBackground(true);
            // textChanged also fires for text set by code, so Clear and the row switch recolour
            // the boxes without further calls.
            connect(box, &QLineEdit::textChanged, this, [this, box] { colour(box, false); });
            m_coefficients[static_cast<std::size_t>(c + 16 * r)] = box;
            grid->addWidget(box, kFirstTableRow + r, c + 1);
        }
        auto *constant = new QLineEdit;
        constant->setObjectName(QStringLiteral("txtCste(%1)").arg(r));
        connect(constant, &QLineEdit::textChanged, this, [this, constant] { colour(constant, true); });
        m_constants[r] = constant;
        grid->addWidget(constant, kFirstTableRow + r, kConstantColumn);
        // Button r exchanges rows r and r + 1, so the last row has none.
        if (r < kCompoundRows - 1) {
            auto *swap = new QPushButton;
            swap->setObjectName(QStringLiteral("cmdSwitch(%1)").arg(r));
            swap->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
            swap->setAutoDefault(false);
            connect(swap, &QPushButton::clicked, this, [this, r] { switchRows(r); });
            m_switches[r] = swap;
            grid->addWidget(swap, kFirstTableRow + r, kConstantColumn + 1);
        }
    }
    layout->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    m_clear->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    bottom->addWidget(m_clear);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    // Empties the boxes only; the stored table stays as it is until OK.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < kCompoundRows; ++r) {
            for (int c = 0; c < bands(); ++c)
                m_coefficients[static_cast<std::size_t>(c + 16 * r)]->clear();
            m_constants[r]->clear();
        }
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        StoreCompoundMagDialog();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives 0 while no catalogue is chosen, which turns the loops over the bands into no-ops. The
// count must not exceed 16, the width of the widget arrays.
int CompoundMagDialog::bands() const
{
    return m_catalogue ? static_cast<int>(m_catalogue->bands.size()) : 0;
}

void CompoundMagDialog::colour(QLineEdit *box, bool constant)
{
    QPalette p = box->palette();
    // The empty colour comes from the dialog's palette because the box's own Base may already be
    // the filled colour.
    const QColor empty = constant ? kEmptyConstant : palette().color(QPalette::Base);
    p.setColor(QPalette::Base, box->text().isEmpty() ? empty : kFilled);
    box->setPalette(p);
}

// An unknown number leaves m_catalogue null, so a later store does nothing, and returns before any
// widget is changed.
bool CompoundMagDialog::FillCompoundMagDialog(int catalogue, int mode)
{
    m_catalogue = MagnitudeCatalogueByNumber(catalogue);
    if (!m_catalogue)
        return false;
    m_mode = mode == 1 ? 1 : 2;
    const int n = bands();
    const bool priorities = m_mode == 1;
    m_name->setText(m_catalogue->name);
    setWindowTitle(m_texts.text(priorities ? 7841 : 7842));
    for (int c = 0; c < 16; ++c) {
        m_bandNames[c]->setVisible(c < n);
        m_bandNames[c]->setText(c < n ? m_catalogue->bands[c] : QStringLiteral("--"));
        showIn(m_priorities[c], priorities && c < n);
    }
    m_constantHeading->setVisible(!priorities);
    for (int r = 0; r < kCompoundRows; ++r) {
        m_rowNumbers[r]->setVisible(!priorities);
        showIn(m_constants[r], !priorities);
        if (r < kCompoundRows - 1)
            showIn(m_switches[r], !priorities);
        for (int c = 0; c < 16; ++c)
            showIn(m_coefficients[static_cast<std::size_t>(c + 16 * r)], !priorities && c < n);
    }
    showIn(m_clear, !priorities);
    if (priorities) {
        // While this flag is set priorityPicked returns at once, so filling the lists can't start
        // a reranking.
        m_priorityUpdate = true;
        const std::vector<int> ranks = PriorityRanks(m_params.get(m_catalogue->priorities), n);
        for (int c = 0; c < n; ++c) {
            m_priorities[c]->clear();
            // Entries read 1 to n but ranks count from 0: rank 0 selects the entry "1".
            for (int p = 1; p <= n; ++p)
                m_priorities[c]->addItem(QString::number(p));
            m_priorities[c]->setCurrentIndex(ranks[static_cast<std::size_t>(c)]);
        }
        m_priorityUpdate = false;
    } else {
        // The cells come as one flat list, row by row, with n coefficients followed by the row's
        // constant. For n = 5 a row takes 6 cells, so the constant of row 2 is cell 2 * 6 + 5 =
        // 17. An empty list stands for a table of zeros.
        const std::vector<double> cells = CompoundCells(m_params.get(m_catalogue->compound), n);
        std::size_t k = 0;
        for (int r = 0; r < kCompoundRows; ++r) {
            for (int c = 0; c <= n; ++c) {
                QLineEdit *box = c < n ? m_coefficients[static_cast<std::size_t>(c + 16 * r)] : m_constants[r];
                const double v = cells.empty() ? 0.0 : cells[k++];
                // A zero is shown as a blank box, so a stored 0 and an unused cell look the same.
                box->setText(v != 0.0 ? FormatDouble(v, m_locale) : QString());
                // Needed although textChanged recolours too: setting an unchanged text emits
                // nothing, so a box that was blank and stays blank would never get its empty
                // colour.
                colour(box, c == n);
            }
        }
    }
    // Comes after the visibility changes, so the window takes the size of the widgets that are
    // left.
    adjustSize();
    return true;
}

// Collects the ranks of all the bands with the picked one in place, lets Rerank adjust the vector,
// then writes every list again. The flag covers the whole exchange and must be cleared at the end,
// or later picks would be ignored.
void CompoundMagDialog::priorityPicked(int band, int rank)
{
    if (m_priorityUpdate)
        return;
    m_priorityUpdate = true;
    std::vector<int> ranks;
    for (int c = 0; c < bands(); ++c)
        ranks.push_back(c == band ? rank : m_priorities[c]->currentIndex());
    Rerank(ranks, band, rank);
    for (int c = 0; c < bands(); ++c)
        m_priorities[c]->setCurrentIndex(ranks[static_cast<std::size_t>(c)]);
    m_priorityUpdate = false;
}

void CompoundMagDialog::switchRows(int row)
{
    if (row < 0 || row >= kCompoundRows - 1)
        return;
    // The extra step c == bands() swaps the constants along with the coefficients. Texts are
    // exchanged, not numbers, so half-typed input survives, and pressing the button twice restores
    // both rows.
    for (int c = 0; c <= bands(); ++c) {
        QLineEdit *a = c < bands() ? m_coefficients[static_cast<std::size_t>(c + 16 * row)] : m_constants[row];
        QLineEdit *b = c < bands() ? m_coefficients[static_cast<std::size_t>(c + 16 * (row + 1))] : m_constants[row + 1];
        const QString t = a->text();
        a->setText(b->text());
        b->setText(t);
    }
}

// Writes only the setting of the current mode. Ranks are saved as list indexes, counted from 0
// just as the fill step selects them.
void CompoundMagDialog::StoreCompoundMagDialog()
{
    if (!m_catalogue)
        return;
    const int n = bands();
    if (m_mode == 1) {
        std::vector<int> ranks;
        for (int c = 0; c < n; ++c)
            ranks.push_back(m_priorities[c]->currentIndex());
        m_params.set(m_catalogue->priorities, PriorityRanksText(ranks));
        return;
    }
    // Blank boxes are added as empty texts and not skipped, since a cell is known only by its
    // position: 5 bands give 16 * 6 = 96 cells. The order must stay the one FillCompoundMagDialog
    // reads.
    QStringList cells;
    for (int r = 0; r < kCompoundRows; ++r) {
        for (int c = 0; c < n; ++c)
            cells << m_coefficients[static_cast<std::size_t>(c + 16 * r)]->text();
        cells << m_constants[r]->text();
    }
    m_params.set(m_catalogue->compound, CompoundCellsText(cells, m_locale));
}

void OpenCompoundMagDialog(int catalogue, int mode, core::ParamStore &params, const core::UiTexts &texts,
                           const QLocale &locale, QWidget *parent)
{
    CompoundMagDialog d(params, texts, locale, parent);
    // For an unknown catalogue nothing is shown and the settings stay untouched.
    if (d.FillCompoundMagDialog(catalogue, mode))
        d.exec();
}

} // namespace qor::options
