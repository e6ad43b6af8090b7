/*
 * Builds the page set-up window once and refills it from the settings store before each showing.
 * showPageSetup calls prepare, runs the window modally and returns m_confirmed, which accept and
 * reject set. Most controls are only read in accept, which gathers them into a PageSetupValues for
 * StorePageSetup; orientation clicks and the font choice write to the store directly. Printers and
 * papers travel as list indexes, so the combo boxes must keep the order of the lists they were
 * filled from.
 */
#include "output/windows/pagesetupdialog.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "output/papersizes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::output {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {
QCheckBox *checkBox(const QString &name, const QString &caption)
{
    auto *b = new QCheckBox(caption);
    b->setObjectName(name);
    return b;
}
} // namespace

PageSetupDialog::PageSetupDialog(core::ParamStore &params, const core::UiTexts &texts,
                                 PageSetupDialogServices services, QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts), m_services(std::move(services))
{
    setObjectName(QStringLiteral("fmPageSetup"));
    setModal(true);
    const core::UiTexts &t = m_texts;

    auto *top = new QGridLayout;
    auto *printerLabel = new QLabel(t.text(868));
    printerLabel->setObjectName(QStringLiteral("lblPrinter"));
    m_printerList = new QComboBox;
    m_printerList->setObjectName(QStringLiteral("cmbPrinters"));
    m_printerList->setMinimumContentsLength(28);
    auto *paperLabel = new QLabel(t.text(295));
    paperLabel->setObjectName(QStringLiteral("lblPaperSize"));
    m_paperList = new QComboBox;
    m_paperList->setObjectName(QStringLiteral("cmbPaperSize"));
    m_paperList->setMaxVisibleItems(16);
    top->addWidget(printerLabel, 0, 0);
    top->addWidget(m_printerList, 0, 1);
    top->addWidget(paperLabel, 1, 0);
    top->addWidget(m_paperList, 1, 1);

    // The printer list and the paper list are built once per run, when the window loads.
    m_printers = m_services.printerNames ? m_services.printerNames() : QStringList();
    // The same m_printers goes to PageSetupFromSettings and StorePageSetup, so an index in the
    // combo box means the same printer there. With no names the box stays empty and accept passes
    // -1 as the printer index.
    m_printerList->addItems(m_printers);
    for (const QString &entry : PaperSizeList())
        m_paperList->addItem(entry);

    // Builds one portrait/landscape pair with its picture and hands the widgets back through the
    // pointers. Index 0 is portrait and 1 landscape, which prepare, orientationClicked and accept
    // rely on. Each pair ends up inside its own group box, so choosing a map orientation does not
    // uncheck the ephemeris one.
    const auto orientationBox = [&](const char *name, int caption, QRadioButton **pair, QLabel **picture,
                                    const char *optionName, const char *pictureName) {
        auto *box = new QGroupBox(t.text(caption));
        box->setObjectName(QLatin1String(name));
        auto *row = new QHBoxLayout(box);
        auto *col = new QVBoxLayout;
        for (int i = 0; i < 2; ++i) {
            pair[i] = new QRadioButton(t.text(300 + i));
            pair[i]->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(optionName)).arg(i));
            col->addWidget(pair[i]);
            // setChecked() does not emit clicked, so prepare can select a button without writing
            // to the settings; toggled would fire there as well.
            connect(pair[i], &QRadioButton::clicked, this, [this] { orientationClicked(); });
        }
        row->addLayout(col);
        *picture = new QLabel;
        (*picture)->setObjectName(QLatin1String(pictureName));
        (*picture)->setFixedSize(40, 40);
        (*picture)->setAlignment(Qt::AlignCenter);
        row->addWidget(*picture);
        return box;
    };
    auto *orientations = new QHBoxLayout;
    orientations->addWidget(orientationBox("frmOrientationMap", 299, m_map, &m_mapPicture, "optOrientationMap",
                                           "imaOrientationMap"));
    orientations->addWidget(orientationBox("frmOrientationEphemeris", 858, m_ephemeris, &m_ephemerisPicture,
                                           "optOrientationEphemeris", "imaOrientationEphemeris"));

    m_font = new QPushButton(t.text(857));
    m_font->setObjectName(QStringLiteral("cmdFontText"));
    // Push buttons in a dialog are auto-default and would take Enter while focused; switching that
    // off here and on the other secondary buttons leaves Enter to OK.
    m_font->setAutoDefault(false);
    connect(m_font, &QPushButton::clicked, this, [this] { chooseFont(); });

    auto *charts = new QGroupBox(t.text(883));
    charts->setObjectName(QStringLiteral("fraPrint"));
    auto *chartsLayout = new QVBoxLayout(charts);
    m_colour = checkBox(QStringLiteral("chkPageSetupColorPrinting"), t.text(296));
    m_autoColour = checkBox(QStringLiteral("chkPageSetupAutoColor"), t.text(867));
    m_maxContrast = checkBox(QStringLiteral("chkPageSetupMaxContrast"), t.text(874));
    m_transparent = checkBox(QStringLiteral("chkPageSetupTransparentText"), t.text(6417));
    m_gridForeground = checkBox(QStringLiteral("chkPageSetupGridLabelsForeground"), t.text(6418));
    m_dateTime = checkBox(QStringLiteral("chkPageSetupDateAndTime"), t.text(882));
    for (QCheckBox *b : {m_colour, m_autoColour, m_maxContrast, m_transparent, m_gridForeground, m_dateTime})
        chartsLayout->addWidget(b);
    connect(m_colour, &QCheckBox::toggled, this, [this] { colourPrintingChanged(); });
    m_addText = new QPushButton(t.text(5265));
    m_addText->setObjectName(QStringLiteral("cmdAddText"));
    m_addText->setAutoDefault(false);
    connect(m_addText, &QPushButton::clicked, this, [this] {
        if (m_services.showPageTexts)
            m_services.showPageTexts(this);
    });
    chartsLayout->addWidget(m_addText, 0, Qt::AlignLeft);

    // Made without a caption because the text depends on the mode; prepare sets it.
    m_ok = new QPushButton;
    m_ok->setObjectName(QStringLiteral("cmdPaperSizeOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(t.text(297));
    m_cancel->setObjectName(QStringLiteral("cmdPaperSizeCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &PageSetupDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PageSetupDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(orientations);
    layout->addWidget(m_font, 0, Qt::AlignLeft);
    layout->addWidget(charts);
    layout->addLayout(buttons);
}

QPixmap PageSetupDialog::pagePicture(bool portrait)
{
    QPixmap pm(36, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Both shapes are centred in the 36 pixel square: 9.5 + 17 leaves 9.5 on the right, 2.5 + 31
    // leaves 2.5 below. The half-pixel edges let the one pixel pen cover whole pixels, so
    // antialiasing does not blur the border.
    const QRectF page = portrait ? QRectF(9.5, 2.5, 17, 31) : QRectF(2.5, 9.5, 31, 17);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(page);
    // A few lines of text to show which way the page reads.
    p.setPen(QPen(QColor(96, 96, 96), 1));
    for (int i = 0; i < 4; ++i) {
        const double y = page.top() + 5 + i * 4;
        p.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
    }
    return pm;
}

void PageSetupDialog::setToolTips(bool on)
{
    const core::UiTexts &t = m_texts;
    // The window is reused, so switching tips off has to write an empty string; otherwise those of
    // an earlier showing would remain.
    const auto tip = [&](QWidget *w, int number) { w->setToolTip(on ? t.text(number) : QString()); };
    tip(m_paperList, 1099);
    tip(m_map[0], 1097);
    tip(m_map[1], 1098);
    tip(m_ephemeris[0], 1294);
    tip(m_ephemeris[1], 1295);
    tip(m_font, 1296);
    tip(m_colour, 1100);
    tip(m_autoColour, 1337);
    tip(m_maxContrast, 1379);
    tip(m_transparent, 1987);
    tip(m_gridForeground, 1988);
    tip(m_dateTime, 1184);
    tip(m_ok, 1101);
    tip(m_cancel, 1102);
    if (!on)
        for (QWidget *w : {static_cast<QWidget *>(m_printerList), static_cast<QWidget *>(m_addText)})
            w->setToolTip(QString());
}

// Called before each showing, so edits left in the controls by a cancelled showing are replaced by
// the stored values.
void PageSetupDialog::prepare(bool printMode)
{
    // Only a starting value: accept and reject overwrite it when the window is answered.
    m_confirmed = printMode;
    setToolTips(m_params.get(IntKey::Display_tooltips_help) != 0);
    setWindowTitle(m_texts.text(printMode ? 871 : 294));
    m_ok->setText(m_texts.text(printMode ? 870 : 869));
    const PageSetupValues v = PageSetupFromSettings(m_params, m_printers);
    m_paperList->setCurrentIndex(v.paperIndex);
    // Holds back toggled until the function ends, so the dependent boxes are not updated halfway
    // through the filling.
    const QSignalBlocker block(m_colour);
    m_colour->setChecked(v.colourPrinting);
    m_autoColour->setChecked(v.autoColour);
    m_maxContrast->setChecked(v.maxContrast);
    m_transparent->setChecked(v.transparentText);
    m_gridForeground->setChecked(v.gridLabelsForeground);
    m_dateTime->setChecked(v.dateTime);
    m_map[v.mapPortrait ? 0 : 1]->setChecked(true);
    m_ephemeris[v.ephemerisPortrait ? 0 : 1]->setChecked(true);
    m_mapPicture->setPixmap(pagePicture(v.mapPortrait));
    m_ephemerisPicture->setPixmap(pagePicture(v.ephemerisPortrait));
    m_printerList->setCurrentIndex(v.printerIndex);
    // Needed even without the blocker: toggled is not emitted when the tick stays as it was, and
    // on the first showing the two dependent boxes would then both be enabled.
    colourPrintingChanged();
}

// exec() returns only after the window is hidden, and by then accept or reject has set the result.
bool PageSetupDialog::showPageSetup(bool printMode)
{
    prepare(printMode);
    exec();
    return m_confirmed;
}

void PageSetupDialog::colourPrintingChanged()
{
    // Automatic colours serve colour printing, maximum contrast black and white; both keep
    // their ticks while disabled.
    m_autoColour->setEnabled(m_colour->isChecked());
    m_maxContrast->setEnabled(!m_colour->isChecked());
}

void PageSetupDialog::orientationClicked()
{
    // Stored at once: Cancel does not undo an orientation.
    const bool map = m_map[0]->isChecked(), ephemeris = m_ephemeris[0]->isChecked();
    // A click in either box writes both settings, 1 for portrait and 0 for landscape, and redraws
    // both pictures.
    m_params.set(IntKey::Orientation_map_portrait, map ? 1 : 0);
    m_params.set(IntKey::Orientation_ephemeris_portrait, ephemeris ? 1 : 0);
    m_mapPicture->setPixmap(pagePicture(map));
    m_ephemerisPicture->setPixmap(pagePicture(ephemeris));
}

// Presets a font from the four settings, asks through the service or else Qt's own box, and writes
// the four back only if a font was chosen. OK and Cancel of the page set-up have no part in this.
void PageSetupDialog::chooseFont()
{
    QFont initial(m_params.get(StrKey::Ephem_fontname));
    const float size = m_params.get(SngKey::Ephem_fontsize);
    // Qt rejects point sizes of zero or less, so such a stored value leaves the default size of
    // QFont.
    if (size > 0)
        initial.setPointSizeF(size);
    initial.setBold(m_params.get(IntKey::Ephem_fontbold) == 1);
    initial.setItalic(m_params.get(IntKey::Ephem_fontitalic) == 1);
    std::optional<QFont> chosen;
    if (m_services.chooseFont) {
        chosen = m_services.chooseFont(initial, this);
    } else {
        bool ok = false;
        // The title reuses the button's caption without its trailing dots.
        const QFont f = QFontDialog::getFont(&ok, initial, this, m_texts.text(857).remove(QStringLiteral("...")));
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return; // Cancel leaves the four font settings as they were
    m_params.set(StrKey::Ephem_fontname, chosen->family());
    // pointSizeF() is -1 for a font sized in pixels; the size test above then ignores that value
    // the next time.
    m_params.set(SngKey::Ephem_fontsize, float(chosen->pointSizeF()));
    m_params.set(IntKey::Ephem_fontbold, chosen->bold() ? 1 : 0);
    m_params.set(IntKey::Ephem_fontitalic, chosen->italic() ? 1 : 0);
}

void PageSetupDialog::accept()
{
    // Takes the window off the screen before the settings are stored and the printer is selected.
    // The controls can still be read while hidden, and exec() returns only after this function has
    // finished, so m_confirmed is set in time.
    hide();
    PageSetupValues v;
    v.paperIndex = m_paperList->currentIndex();
    v.colourPrinting = m_colour->isChecked();
    v.autoColour = m_autoColour->isChecked();
    v.maxContrast = m_maxContrast->isChecked();
    v.transparentText = m_transparent->isChecked();
    v.gridLabelsForeground = m_gridForeground->isChecked();
    v.dateTime = m_dateTime->isChecked();
    v.mapPortrait = m_map[0]->isChecked();
    v.ephemerisPortrait = m_ephemeris[0]->isChecked();
    v.printerIndex = m_printerList->currentIndex();
    // Returns the name of the printer to make current; the index alone would mean nothing to the
    // service.
    const QString printer = StorePageSetup(m_params, v, m_printers);
    if (m_services.selectDefaultPrinter)
        m_services.selectDefaultPrinter(printer);
    m_confirmed = true;
    QDialog::accept();
}

void PageSetupDialog::reject()
{
    // Escape and the close box also arrive here, since QDialog turns both into reject().
    // Orientations and font already written stay written.
    m_confirmed = false;
    QDialog::reject();
}

} // namespace qor::output
