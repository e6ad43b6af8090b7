/*
 * Shows the rows that AstrometryInfoRows computes for an image and lets the user choose between
 * two sampling scales. The choice passes through the settings: a radio click stores it, and
 * fillTable reads it back to rebuild m_rows and the grid. The copy button works from m_rows, so it
 * gives what the last fill showed.
 */
#include "astrometry/windows/astrometryinfodialog.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qor::astrometry {

using core::IntKey;

// texts, params and info are kept as references and must outlive the dialog. The table stays empty
// until showEvent fills it.
AstrometryInfoDialog::AstrometryInfoDialog(const core::UiTexts &texts, core::ParamStore &params,
                                           const images::FitsImageInfo &info, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_params(params), m_info(info)
{
    setObjectName(QStringLiteral("fmAstrometryInfo"));
    setWindowTitle(m_texts.text(7425));
    setModal(true);
    auto *root = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 2);
    m_grid->setObjectName(QStringLiteral("fgAI"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    root->addWidget(m_grid, 1);
    m_image = new QRadioButton(m_texts.text(7466));
    m_image->setObjectName(QStringLiteral("optAstrometryInfoSampling0"));
    m_marker = new QRadioButton(m_texts.text(7467));
    m_marker->setObjectName(QStringLiteral("optAstrometryInfoSampling1"));
    root->addWidget(m_image);
    root->addWidget(m_marker);
    m_copy = new QPushButton(m_texts.text(7465));
    m_copy->setObjectName(QStringLiteral("cmdAstrometryInfoCopy"));
    m_copy->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdAstrometryInfoOk"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    root->addLayout(buttons);
    resize(560, 620);

    // clicked comes from the user and not from setChecked, so selecting a button in showEvent
    // stores nothing. The store must come first, because fillTable takes the choice from the
    // settings.
    for (QRadioButton *b : {m_image, m_marker})
        connect(b, &QRadioButton::clicked, this, [this] {
            storeSampling();
            fillTable();
        });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QClipboard *c = QApplication::clipboard();
        c->clear();
        c->setText(AstrometryInfoText(m_rows));
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        storeSampling();
        hide();
    });
}

void AstrometryInfoDialog::storeSampling()
{
    m_params.set(IntKey::Astrometry_info_sampling, m_marker->isChecked() ? 1 : 0);
}

// Any stored value but 0 selects the marker button. The table is filled explicitly since
// setChecked does not run the click handler.
void AstrometryInfoDialog::showEvent(QShowEvent *e)
{
    (m_params.get(IntKey::Astrometry_info_sampling) != 0 ? m_marker : m_image)->setChecked(true);
    fillTable();
    QDialog::showEvent(e);
}

void AstrometryInfoDialog::fillTable()
{
    m_rows = AstrometryInfoRows(m_info, m_params, m_params.get(IntKey::Astrometry_info_sampling), m_texts);
    m_grid->hide();
    m_grid->setToolTip(m_info.FileName);
    m_grid->clearContents();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const InfoRow &row = m_rows[std::size_t(r)];
        for (int c = 0; c < 2; ++c) {
            // The table owns its items after setItem, and clearContents above has deleted those of
            // the previous fill.
            auto *item = new QTableWidgetItem(c == 0 ? row.label : row.value);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (row.colour.isValid())
                item->setBackground(row.colour);
            m_grid->setItem(r, c, item);
        }
    }
    // A viewport 500 pixels wide gives columns of 175 and 1000, so long values are reached by
    // scrolling sideways.
    m_grid->setColumnWidth(0, int(std::lround(0.35 * m_grid->viewport()->width())));
    m_grid->setColumnWidth(1, int(std::lround(2.0 * m_grid->viewport()->width())));
    m_grid->show();
}

void AstrometryInfoDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Only the label column follows a resize; the value column keeps the width of the last fill.
    m_grid->setColumnWidth(0, int(std::lround(0.35 * m_grid->viewport()->width())));
}

// Escape ends the dialog as OK does. Passed on to QDialog, it would reject the dialog without this
// store.
void AstrometryInfoDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        storeSampling();
        hide();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qor::astrometry
