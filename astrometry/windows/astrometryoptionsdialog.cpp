/*
 * Edits the astrometry settings: catalogue folders, what is displayed, export layout, solve time
 * limit, colour band and cross-match catalogue. The constructor only builds the widgets; fill
 * copies the settings into them at each show, and store copies them back on OK or Escape. Between
 * the two, edits live in the widgets alone. Several settings are saved as the index of a list
 * entry, so the order of entries in those lists is part of the stored format. fill and store have
 * to stay in step, with each setting mapped the same way in both.
 */
#include "astrometry/windows/astrometryoptionsdialog.h"
#include "core/folders.h"

#include "astrometry/astrometrytables.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::astrometry {

using core::IntKey;
using core::StrKey;

namespace {
// Ties the label of a folder row to the setting behind it.
struct FolderRow {
    const char *label;
    StrKey key;
};
// The position in this table is the row number, used for the label, box and browse button and
// again in fill and store. The loops there count to a literal 8, so adding a row means changing
// them and the widget arrays too.
const std::array<FolderRow, 8> kFolders{{
    {"Guide Star V1.1", StrKey::FITS_path_guide_star_1_1},
    {"USNO SA2.0", StrKey::FITS_path_usno_sa_2_0},
    {"Guide Star ACT", StrKey::FITS_path_guide_star_act},
    {"Tycho-2", StrKey::FITS_path_tycho2},
    {"USNO A2.0", StrKey::FITS_path_usno_a_2_0},
    {"UCAC2", StrKey::FITS_path_ucac2},
    {"USNO B1.0", StrKey::FITS_path_usno_b_1_0},
    {"UCAC3", StrKey::FITS_path_ucac3},
}};
// Message shown when the maximum solve time is refused.
constexpr int kTextMaxTime = 7341;
} // namespace

// texts, params and messages are kept as references and must outlive the dialog. The boxes have no
// values yet; showEvent brings them in.
AstrometryOptionsDialog::AstrometryOptionsDialog(const core::UiTexts &texts, core::ParamStore &params,
                                                 core::Messages &messages, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_params(params), m_messages(messages)
{
    setObjectName(QStringLiteral("fmAstrometryOptions"));
    setWindowTitle(m_texts.text(6260));
    setModal(true);
    auto *root = new QVBoxLayout(this);

    auto *paths = new QGroupBox(m_texts.text(6261));
    paths->setObjectName(QStringLiteral("fraCataloguePaths"));
    auto *grid = new QGridLayout(paths);
    for (int i = 0; i < 8; ++i) {
        auto *label = new QLabel(QString::fromUtf8(kFolders[std::size_t(i)].label));
        label->setObjectName(QStringLiteral("lblAstrometryCatalogue%1").arg(i));
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtAstrometryCatalogue%1").arg(i));
        box->setMinimumWidth(320);
        // Without this the dialog's eventFilter would not see the box getting the focus.
        box->installEventFilter(this);
        auto *browse = new QPushButton(QStringLiteral("..."));
        browse->setObjectName(QStringLiteral("cmdAstrometryCatalogue%1").arg(i));
        // An auto-default button becomes the default while it has the focus; turning that off
        // leaves OK as the button that Enter presses.
        browse->setAutoDefault(false);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(browse, i, 2);
        m_folders[std::size_t(i)] = box;
        m_browse[std::size_t(i)] = browse;
        // i is captured by value because the handler runs long after the loop has ended.
        // pickFolder, when set, replaces the system folder dialog. An empty answer means that
        // nothing was chosen, and the box keeps its text.
        connect(browse, &QPushButton::clicked, this, [this, i] {
            QLineEdit *b = m_folders[std::size_t(i)];
            const QString chosen = pickFolder ? pickFolder(b->text())
                                              : QFileDialog::getExistingDirectory(this, m_texts.text(5070),
                                                                                  core::FileDialogStart(b->text()));
            if (!chosen.isEmpty())
                b->setText(chosen);
        });
    }
    root->addWidget(paths);

    auto *middle = new QHBoxLayout;
    auto *display = new QGroupBox(m_texts.text(6273));
    display->setObjectName(QStringLiteral("fraDisplay"));
    auto *dl = new QVBoxLayout(display);
    m_solved = new QCheckBox(m_texts.text(6274));
    m_solved->setObjectName(QStringLiteral("chkSolvedStars"));
    m_names = new QCheckBox(m_texts.text(8333));
    m_names->setObjectName(QStringLiteral("chkStarNames"));
    m_raDe = new QCheckBox(m_texts.text(6275));
    m_raDe->setObjectName(QStringLiteral("chkRaDe"));
    m_magnitude = new QCheckBox(m_texts.text(6276));
    m_magnitude->setObjectName(QStringLiteral("chkMagnitude"));
    m_crossStars = new QCheckBox(m_texts.text(8420));
    m_crossStars->setObjectName(QStringLiteral("chkDisplayCrossMatchStars"));
    m_filter = new QCheckBox(m_texts.text(7333));
    m_filter->setObjectName(QStringLiteral("chkFilter"));
    m_filterValue = new QComboBox;
    m_filterValue->setObjectName(QStringLiteral("cmbFilterValue"));
    // The setting holds the index and not the number shown: choosing "100" stores 4. Inserting an
    // entry in the middle would change the meaning of values already saved.
    m_filterValue->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("50"),
                             QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("500"),
                             QStringLiteral("1000")});
    m_filterLabel = new QLabel(m_texts.text(7334));
    m_filterLabel->setObjectName(QStringLiteral("lblFilter"));
    for (QWidget *w : {static_cast<QWidget *>(m_solved), static_cast<QWidget *>(m_names), static_cast<QWidget *>(m_raDe),
                       static_cast<QWidget *>(m_magnitude), static_cast<QWidget *>(m_crossStars)})
        dl->addWidget(w);
    dl->addWidget(m_filter);
    auto *fl = new QHBoxLayout;
    fl->addSpacing(20);
    fl->addWidget(m_filterValue);
    fl->addWidget(m_filterLabel, 1);
    dl->addLayout(fl);
    dl->addStretch(1);
    middle->addWidget(display);

    auto *rightColumn = new QVBoxLayout;
    auto *exportBox = new QGroupBox(m_texts.text(7085));
    exportBox->setObjectName(QStringLiteral("fraExport"));
    auto *el = new QVBoxLayout(exportBox);
    // Button 0 is the formatted text and button 1 the star list, while the setting is 1 for
    // formatted text, so the button number and the stored value are opposites.
    m_export[0] = new QRadioButton(m_texts.text(7086));
    m_export[0]->setObjectName(QStringLiteral("optExportFormat0"));
    m_export[1] = new QRadioButton(m_texts.text(7087));
    m_export[1]->setObjectName(QStringLiteral("optExportFormat1"));
    el->addWidget(m_export[0]);
    el->addWidget(m_export[1]);
    rightColumn->addWidget(exportBox);

    auto *resolution = new QGroupBox(m_texts.text(7339));
    resolution->setObjectName(QStringLiteral("fraResolution"));
    auto *rl = new QHBoxLayout(resolution);
    auto *timeLabel = new QLabel(QStringLiteral("Temps de résolution max (secondes) :"));
    timeLabel->setObjectName(QStringLiteral("lblMaxSolveTime"));
    m_maxTime = new QLineEdit;
    m_maxTime->setObjectName(QStringLiteral("txtMaxSolveTime"));
    m_maxTime->setMaximumWidth(70);
    rl->addWidget(timeLabel);
    rl->addWidget(m_maxTime);
    rightColumn->addWidget(resolution);

    auto *bandBox = new QGroupBox(QStringLiteral("Color Band"));
    bandBox->setObjectName(QStringLiteral("fraColorBand"));
    auto *bl = new QHBoxLayout(bandBox);
    m_band = new QComboBox;
    m_band->setObjectName(QStringLiteral("cmbColorBand"));
    // The index in this list is saved as FITS_color_band, so the texts must come in the order of
    // the band codes.
    m_band->addItems(BandListTexts());
    bl->addWidget(m_band);
    rightColumn->addWidget(bandBox);

    auto *crossBox = new QGroupBox(m_texts.text(8421));
    crossBox->setObjectName(QStringLiteral("fraCrossMatching"));
    auto *cl = new QVBoxLayout(crossBox);
    auto *crossLabel = new QLabel(m_texts.text(8422));
    crossLabel->setObjectName(QStringLiteral("lblCrossMatching"));
    m_cross = new QComboBox;
    m_cross->setObjectName(QStringLiteral("cmbCrossMatchCatalogs"));
    m_cross->clear();
    // The index is the code stored in FITS_crossmatch_catalog. The star list export relies on 1
    // being GCVS and 2 being WDS.
    m_cross->addItems({m_texts.text(8423), QStringLiteral("GCVS"), QStringLiteral("WDS")});
    cl->addWidget(crossLabel);
    cl->addWidget(m_cross);
    rightColumn->addWidget(crossBox);
    middle->addLayout(rightColumn);
    root->addLayout(middle);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    root->addLayout(buttons);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Reacts to the user's click only. setChecked does not emit clicked, which is why fill sets
    // the enabled state of both widgets itself.
    connect(m_filter, &QCheckBox::clicked, this, [this](bool on) {
        m_filterValue->setEnabled(on);
        m_filterLabel->setEnabled(on);
    });
    // The dialog hides even when store has refused the solve time; the other settings are saved
    // all the same.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        store();
        hide();
    });
}

// The selection waits for a zero timer because a mouse click gives the focus first and then places
// the cursor, which would undo a selection made at once. With box as the context, the call is
// dropped if the box is destroyed before the timer fires. The event itself is passed on, so normal
// focus handling still takes place.
bool AstrometryOptionsDialog::eventFilter(QObject *o, QEvent *e)
{
    // A folder box selects its whole text when it gets the focus.
    if (e->type() == QEvent::FocusIn)
        if (auto *box = qobject_cast<QLineEdit *>(o))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

// Filling before the base call means the settings are read again at each show, including changes
// made elsewhere since the last one.
void AstrometryOptionsDialog::showEvent(QShowEvent *e)
{
    fill();
    QDialog::showEvent(e);
}

// A check box is on only for a stored 1; any other value shows as off, and the next store then
// writes 0. List indexes outside their range are replaced by a default, because an invalid index
// would leave the list with no selection and store would save -1.
void AstrometryOptionsDialog::fill()
{
    for (std::size_t i = 0; i < 8; ++i)
        m_folders[i]->setText(m_params.get(kFolders[i].key));
    m_solved->setChecked(m_params.get(IntKey::FITS_display_solved_stars) == 1);
    m_names->setChecked(m_params.get(IntKey::FITS_display_star_names) == 1);
    m_raDe->setChecked(m_params.get(IntKey::FITS_display_ra_de) == 1);
    m_magnitude->setChecked(m_params.get(IntKey::FITS_display_magnitude) == 1);
    // A stored 1 selects button 0, the formatted text; any other value selects button 1, the star
    // list.
    m_export[m_params.get(IntKey::FITS_export_formatted_text) == 1 ? 0 : 1]->setChecked(true);
    const int band = m_params.get(IntKey::FITS_color_band);
    // The valid bands are 0 to 5. A stored 7 or -1 selects entry 3, and the next store saves that
    // 3.
    m_band->setCurrentIndex(band > 5 || band < 0 ? 3 : band);
    const int filter = m_params.get(IntKey::FITS_display_filter_value);
    // The nine entries have indexes 0 to 8; anything else falls back to index 4, which is "100".
    m_filterValue->setCurrentIndex(filter > 8 || filter < 0 ? 4 : filter);
    const bool filterOn = m_params.get(IntKey::FITS_display_filter) == 1;
    m_filter->setChecked(filterOn);
    m_filterValue->setEnabled(filterOn);
    m_filterLabel->setEnabled(filterOn);
    m_maxTime->setText(QString::number(m_params.get(IntKey::FITS_max_solve_time)));
    m_crossStars->setChecked(m_params.get(IntKey::FITS_display_crossmatch) == 1);
    const int cross = m_params.get(IntKey::FITS_crossmatch_catalog);
    // Codes other than 0, 1 and 2 fall back to the first entry.
    m_cross->setCurrentIndex(cross > 2 || cross < 0 ? 0 : cross);
}

// Writes each setting on its own, with no rollback: a refused solve time leaves only that setting
// at its old value, and the lines after it still run.
void AstrometryOptionsDialog::store()
{
    for (std::size_t i = 0; i < 8; ++i)
        m_params.set(kFolders[i].key, core::WholePath(m_folders[i]->text()));
    m_params.set(IntKey::FITS_display_solved_stars, m_solved->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_display_star_names, m_names->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_display_ra_de, m_raDe->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_display_magnitude, m_magnitude->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_export_formatted_text, m_export[0]->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_color_band, std::int16_t(m_band->currentIndex()));
    m_params.set(IntKey::FITS_display_filter, m_filter->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_display_filter_value, std::int16_t(m_filterValue->currentIndex()));
    const QString t = m_maxTime->text().trimmed();
    // Two checks guard the number: the text must be an integer, and toLongLong clears ok when it
    // has too many digits to fit. So " 120 " is trimmed and stored as 120, while "0" and "3601"
    // are refused by the range test. That test runs before the cast, so the value fits in 16 bits.
    bool ok = core::IsSignedInteger(t);
    const long long v = ok ? t.toLongLong(&ok) : 0;
    if (ok && v >= 1 && v <= 3600)
        m_params.set(IntKey::FITS_max_solve_time, std::int16_t(v));
    else
        m_messages.MsgRes(kTextMaxTime, -1);
    m_params.set(IntKey::FITS_display_crossmatch, m_crossStars->isChecked() ? 1 : 0);
    m_params.set(IntKey::FITS_crossmatch_catalog, std::int16_t(m_cross->currentIndex()));
}

// Escape saves and hides like OK, so it does not cancel the edits. The key is accepted here and
// not passed on, since QDialog would reject the dialog without storing.
void AstrometryOptionsDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        store();
        hide();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qor::astrometry
