#include "chart/windows/fieldmarkerdialog.h"
#include "core/folders.h"

#include "chart/fieldmarkers/fieldmarkerdialoglogic.h"
#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "chart/windows/fieldmarkersavedialog.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::chart {

using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

struct FieldMarkerDialog::Panel {
    QGroupBox *frame = nullptr;
    QCheckBox *marker1 = nullptr;
    QCheckBox *marker2 = nullptr;
    QRadioButton *optA = nullptr;
    QRadioButton *optB = nullptr;
    std::vector<QLineEdit *> boxes;
    QLineEdit *label1 = nullptr;
    QLineEdit *label2 = nullptr;
};

namespace {

// "Filter|pattern|Filter|pattern" of the UI texts to a file-dialog filter.
QString dialogFilter(const QString &pipes)
{
    const QStringList parts = pipes.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return filters.join(QStringLiteral(";;"));
}

QLineEdit *makeBox(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setMaximumWidth(90);
    return e;
}

} // namespace

FieldMarkerFileChoosers FieldMarkerFileChoosers::standard(QWidget *parent)
{
    FieldMarkerFileChoosers c;
    c.open = [parent](const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, QString(), core::FileDialogStart(folder), dialogFilter(filter));
    };
    c.save = [parent](const QString &folder, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, QString(), core::FileDialogStart(folder), dialogFilter(filter), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    return c;
}

FieldMarkerDialog::FieldMarkerDialog(qor::core::ParamStore &params, qor::core::Messages &messages,
                                     FieldMarkerSizes &sizes, std::function<void()> requestRedraw, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(messages.texts()), m_sizes(sizes),
      m_requestRedraw(std::move(requestRedraw)), m_choosers(FieldMarkerFileChoosers::standard(this))
{
    setObjectName(QStringLiteral("fmFieldMarkers"));
    setWindowTitle(m_texts.text(796));
    build();
    // Last place of the window (twips), kept on the screen.
    core::RestoreWindowPlace(*this, params, SngKey::Field_markers_left, SngKey::Field_markers_top,
                             params.environment().twipsPerPixel);
    m_saveDialog = new FieldMarkerSaveDialog(params, messages, this);
    m_saveDialog->setFileChooser(m_choosers.save);
}

FieldMarkerDialog::~FieldMarkerDialog() = default;

void FieldMarkerDialog::setFileChoosers(FieldMarkerFileChoosers choosers)
{
    m_choosers = std::move(choosers);
    m_saveDialog->setFileChooser(m_choosers.save);
}

QLineEdit *FieldMarkerDialog::box(int kind, int index) const { return m_panels[kind]->boxes[std::size_t(index)]; }

void FieldMarkerDialog::build()
{
    auto *main = new QVBoxLayout(this);
    // The three panels side by side, each under its kind's option.
    auto *panels = new QHBoxLayout;
    main->addLayout(panels);
    const char *prefixes[3] = {"Eyepiece", "Finder", "CCD"};
    const int kindCaptions[3] = {797, 804, 808};
    for (int k = 0; k < 3; ++k) {
        m_panels[k] = std::make_unique<Panel>();
        Panel *p = m_panels[k].get();
        m_kind[k] = new QRadioButton(m_texts.text(kindCaptions[k]), this);
        m_kind[k]->setObjectName(QStringLiteral("optFieldMarkers%1").arg(k));
        QFont bold = m_kind[k]->font();
        bold.setBold(true);
        m_kind[k]->setFont(bold);
        connect(m_kind[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                selectKind(k);
        });
        auto *column = new QVBoxLayout;
        panels->addLayout(column);
        column->addWidget(m_kind[k]);
        p->frame = new QGroupBox(this);
        p->frame->setObjectName(QStringLiteral("fraFieldMarkers%1").arg(k));
        auto *grid = new QGridLayout(p->frame);
        const QString prefix = QString::fromLatin1(prefixes[k]);
        const int boxCount = k == 2 ? 30 : 6;
        for (int i = 0; i < boxCount; ++i) {
            const bool display = k == 2 && i >= 6 && i <= 9;
            QLineEdit *e = makeBox(p->frame, QStringLiteral("txt%1%2").arg(prefix).arg(i), display);
            e->installEventFilter(this);
            p->boxes.push_back(e);
            if (!display)
                connect(e, &QLineEdit::editingFinished, this, [this, k, i] { checkBox(k, i); });
        }
        p->marker1 = new QCheckBox(m_texts.text(k == 2 ? 809 : 798), p->frame);
        p->marker1->setObjectName(QStringLiteral("chk%1_0").arg(prefix));
        p->marker2 = new QCheckBox(m_texts.text(k == 2 ? 810 : 802), p->frame);
        p->marker2->setObjectName(QStringLiteral("chk%1_1").arg(prefix));
        p->optA = new QRadioButton(QStringLiteral("A"), p->frame);
        p->optA->setObjectName(QStringLiteral("opt%1A").arg(prefix));
        p->optB = new QRadioButton(QStringLiteral("B"), p->frame);
        p->optB->setObjectName(QStringLiteral("opt%1B").arg(prefix));
        // Radio buttons of one frame would otherwise all exclude each other.
        auto *abGroup = new QButtonGroup(p->frame);
        abGroup->addButton(p->optA);
        abGroup->addButton(p->optB);
        connect(p->optA, &QRadioButton::clicked, this, [this, k] { switchFixed(k, 0); });
        connect(p->optB, &QRadioButton::clicked, this, [this, k] { switchFixed(k, 1); });
        p->label1 = makeBox(p->frame, QStringLiteral("txtLabel") + prefix + u'1');
        p->label1->setMaximumWidth(QWIDGETSIZE_MAX);
        p->label2 = makeBox(p->frame, QStringLiteral("txtLabel") + prefix + u'2');
        p->label2->setMaximumWidth(QWIDGETSIZE_MAX);
        p->label1->installEventFilter(this);
        p->label2->installEventFilter(this);
        connect(p->label2, &QLineEdit::editingFinished, this,
                [this, k] { m_fixedLabels[std::size_t(k)][std::size_t(m_panels[k]->optB->isChecked() ? 1 : 0)] = m_panels[k]->label2->text(); });
        connect(p->label1, &QLineEdit::returnPressed, p->label2, [l = p->label2] { l->setFocus(); });
        auto *zero = new QPushButton(QStringLiteral("0"), p->frame);
        zero->setObjectName(QStringLiteral("cmd%1Zero").arg(prefix));
        connect(zero, &QPushButton::clicked, this, [this, k] {
            const std::vector<int> ids = k == 2 ? std::vector<int>{22, 23, 24, 25, 26, 27, 29} : std::vector<int>{3, 4, 5};
            for (int i : ids)
                box(k, i)->clear();
        });

        const auto caption = [&](int text) { return new QLabel(m_texts.text(text), p->frame); };
        int row = 0;
        grid->addWidget(p->marker1, row++, 0, 1, 4);
        if (k < 2) {
            grid->addWidget(caption(k == 0 ? 799 : 805), row, 0);
            grid->addWidget(box(k, 0), row++, 1);
            grid->addWidget(caption(k == 0 ? 800 : 806), row, 0);
            grid->addWidget(box(k, 1), row++, 1);
            grid->addWidget(caption(k == 0 ? 801 : 807), row, 0);
            grid->addWidget(box(k, 2), row++, 1);
            if (k == 0) {
                auto *barlow = new QHBoxLayout;
                barlow->addWidget(new QLabel(QStringLiteral("Barlow"), p->frame));
                const char *captions[3] = {"-", "2X", "4X"};
                auto *barlowGroup = new QButtonGroup(p->frame);
                for (int b = 0; b < 3; ++b) {
                    m_barlow[b] = new QRadioButton(QString::fromLatin1(captions[b]), p->frame);
                    barlowGroup->addButton(m_barlow[b]);
                    m_barlow[b]->setObjectName(QStringLiteral("optBarlow1_%1").arg(b));
                    barlow->addWidget(m_barlow[b]);
                }
                grid->addLayout(barlow, row++, 0, 1, 4);
            }
            grid->addWidget(p->label1, row++, 0, 1, 4);
            grid->addWidget(p->marker2, row, 0);
            grid->addWidget(p->optA, row, 1);
            grid->addWidget(p->optB, row++, 2);
            auto *dms = new QHBoxLayout;
            const char *units[3] = {"°", "'", "\""};
            for (int i = 3; i < 6; ++i) {
                dms->addWidget(box(k, i));
                dms->addWidget(new QLabel(QString::fromUtf8(units[i - 3]), p->frame));
            }
            dms->addWidget(zero);
            grid->addLayout(dms, row++, 0, 1, 4);
            grid->addWidget(p->label2, row++, 0, 1, 4);
        } else {
            const auto pair = [&](const QString &a, int ia, const QString &b, int ib) {
                grid->addWidget(new QLabel(a, p->frame), row, 0);
                grid->addWidget(box(k, ia), row, 1);
                grid->addWidget(new QLabel(b, p->frame), row, 2);
                grid->addWidget(box(k, ib), row++, 3);
            };
            pair(m_texts.text(799), 0, m_texts.text(5857), 1);
            pair(m_texts.text(7197) + QStringLiteral(" ") + m_texts.text(811), 2, m_texts.text(812), 3);
            pair(QStringLiteral("Pixel X (µm) :"), 4, QStringLiteral("Y (µm) :"), 5);
            pair(m_texts.text(7198) + QStringLiteral(" X (\"/pixel):"), 6, QStringLiteral("Y (\"/pixel):"), 7);
            pair(m_texts.text(7199) + QStringLiteral(" X:"), 8, QStringLiteral("Y:"), 9);
            grid->addWidget(p->label1, row++, 0, 1, 4);
            m_guide = new QCheckBox(m_texts.text(5861), p->frame);
            m_guide->setObjectName(QStringLiteral("chkCCDguide"));
            connect(m_guide, &QCheckBox::toggled, this, [this] { updateGuidingControls(); });
            grid->addWidget(m_guide, row, 0);
            m_guideType[0] = new QRadioButton(m_texts.text(7277), p->frame);
            m_guideType[0]->setObjectName(QStringLiteral("optGuidingSystem0"));
            m_guideType[1] = new QRadioButton(m_texts.text(7278), p->frame);
            m_guideType[1]->setObjectName(QStringLiteral("optGuidingSystem1"));
            auto *guideGroup = new QButtonGroup(p->frame);
            for (auto *o : m_guideType)
                guideGroup->addButton(o);
            for (auto *o : m_guideType)
                connect(o, &QRadioButton::toggled, this, [this] { updateGuidingControls(); });
            grid->addWidget(m_guideType[0], row, 1, 1, 2);
            grid->addWidget(m_guideType[1], row++, 3);
            pair(m_texts.text(7630), 28, m_texts.text(799), 10);
            pair(m_texts.text(5857), 11, m_texts.text(7197) + QStringLiteral(" X (mm):"), 12);
            pair(QStringLiteral("Y (mm):"), 13, m_texts.text(7279) + QStringLiteral(" dX (mm):"), 14);
            pair(QStringLiteral("dY (mm):"), 15, QString(), 16);
            grid->itemAtPosition(row - 1, 3)->widget()->hide();
            auto *shift = new QHBoxLayout;
            shift->addWidget(new QLabel(m_texts.text(7280) + QStringLiteral(" AD"), p->frame));
            const int limits[6] = {3, 2, 2, 3, 2, 2};
            const char *units[6] = {"h", "m", "s", "°", "'", "\""};
            QButtonGroup *groups[2] = {new QButtonGroup(p->frame), new QButtonGroup(p->frame)};
            for (int i = 16; i <= 21; ++i) {
                if (i == 19)
                    shift->addWidget(new QLabel(QStringLiteral("DE"), p->frame));
                if (i == 16 || i == 19) {
                    QRadioButton **signs = i == 16 ? m_raSign : m_deSign;
                    for (int s = 0; s < 2; ++s) {
                        signs[s] = new QRadioButton(s == 0 ? QStringLiteral("+") : QStringLiteral("-"), p->frame);
                        signs[s]->setObjectName(QStringLiteral("opt%1shiftSign%2").arg(i == 16 ? u"RA" : u"DE").arg(s));
                        groups[i == 16 ? 0 : 1]->addButton(signs[s]);
                        shift->addWidget(signs[s]);
                    }
                }
                box(k, i)->setMaxLength(limits[i - 16]);
                box(k, i)->setMaximumWidth(40);
                shift->addWidget(box(k, i));
                shift->addWidget(new QLabel(QString::fromUtf8(units[i - 16]), p->frame));
            }
            grid->addLayout(shift, row++, 0, 1, 4);
            grid->addWidget(p->marker2, row, 0);
            grid->addWidget(p->optA, row, 1);
            grid->addWidget(p->optB, row++, 2);
            auto *dims = new QGridLayout;
            const char *units2[3] = {"°", "'", "\""};
            for (int i = 22; i < 28; ++i) {
                dims->addWidget(box(k, i), (i - 22) / 3, ((i - 22) % 3) * 2);
                dims->addWidget(new QLabel(QString::fromUtf8(units2[(i - 22) % 3]) + (i < 25 ? QStringLiteral(" X:") : QStringLiteral(" Y:")), p->frame),
                                (i - 22) / 3, ((i - 22) % 3) * 2 + 1);
            }
            dims->addWidget(new QLabel(m_texts.text(5857), p->frame), 2, 0);
            dims->addWidget(box(k, 29), 2, 1);
            dims->addWidget(zero, 2, 2);
            grid->addLayout(dims, row++, 0, 1, 4);
            grid->addWidget(p->label2, row++, 0, 1, 4);
        }
        column->addWidget(p->frame);
        column->addStretch();
    }
    const auto check = [&](QCheckBox *&c, int text, const char *name) {
        c = new QCheckBox(m_texts.text(text), this);
        c->setObjectName(QString::fromLatin1(name));
        main->addWidget(c);
    };
    check(m_fillAround, 821, "chkFillAround");
    check(m_displayLabel, 7200, "chkDisplayFieldMarkerLabel");
    check(m_showCentre, 7401, "chkShowFieldMarkerCenter");
    check(m_guideCircles, 7633, "chkDisplayGuideCameraCircles");
    check(m_guideCentre, 7632, "chkShowGuideCameraCenter");

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *load = button(QString(), "cmdLoadFiledMarker");
    load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    connect(load, &QPushButton::clicked, this, &FieldMarkerDialog::loadFile);
    QPushButton *save = button(QString(), "cmdSaveFiledMarker");
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(save, &QPushButton::clicked, this, &FieldMarkerDialog::saveFile);
    buttons->addStretch();
    connect(button(QStringLiteral("OK"), "cmdOK"), &QPushButton::clicked, this, &FieldMarkerDialog::accept);
    connect(button(m_texts.text(813), "cmdCancel"), &QPushButton::clicked, this, &FieldMarkerDialog::reject);
    for (int k = 0; k < 3; ++k)
        connect(m_panels[k]->label2, &QLineEdit::returnPressed, this, [this] { findChild<QPushButton *>(QStringLiteral("cmdOK"))->setFocus(); });
    main->addLayout(buttons);
}

bool FieldMarkerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A box entered is wholly selected, so typing replaces its value.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void FieldMarkerDialog::applyToolTips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (QWidget *w : findChildren<QWidget *>())
        w->setToolTip(QString());
    if (!on)
        return;
    struct Tip {
        const char *name;
        int text;
    };
    static const Tip tips[] = {
        {"optFieldMarkers0", 1297}, {"optFieldMarkers1", 1298}, {"optFieldMarkers2", 1299},
        {"chkEyepiece_0", 1300}, {"chkEyepiece_1", 1301}, {"chkFinder_0", 1302}, {"chkFinder_1", 1303},
        {"chkCCD_0", 1304}, {"chkCCD_1", 1305}, {"chkFillAround", 1306}, {"chkDisplayFieldMarkerLabel", 2179},
        {"chkShowFieldMarkerCenter", 2236}, {"chkDisplayGuideCameraCircles", 2286}, {"chkShowGuideCameraCenter", 2285},
        {"txtEyepiece0", 1307}, {"txtEyepiece1", 1308}, {"txtEyepiece2", 1309}, {"txtEyepiece3", 1310},
        {"txtEyepiece4", 1311}, {"txtEyepiece5", 1312}, {"txtFinder0", 1313}, {"txtFinder1", 1314},
        {"txtFinder2", 1315}, {"txtFinder3", 1316}, {"txtFinder4", 1317}, {"txtFinder5", 1318},
        {"txtLabelEyepiece1", 1752}, {"txtLabelEyepiece2", 1752}, {"txtLabelFinder1", 1752},
        {"txtLabelFinder2", 1752}, {"txtLabelCCD1", 1752}, {"txtLabelCCD2", 1752},
        {"optBarlow1_0", 1753}, {"optBarlow1_1", 1754}, {"optBarlow1_2", 1755},
        {"txtCCD0", 1319}, {"txtCCD1", 1865}, {"txtCCD2", 1320}, {"txtCCD3", 1321}, {"txtCCD4", 2173},
        {"txtCCD5", 2174}, {"txtCCD6", 2175}, {"txtCCD7", 2176}, {"txtCCD8", 2177}, {"txtCCD9", 2178},
        {"txtCCD10", 2204}, {"txtCCD28", 2284}, {"txtCCD11", 1870}, {"txtCCD12", 1868}, {"txtCCD13", 1869},
        {"txtCCD14", 1866}, {"txtCCD15", 1867}, {"txtCCD16", 2205}, {"txtCCD17", 2206}, {"txtCCD18", 2207},
        {"txtCCD19", 2208}, {"txtCCD20", 2209}, {"txtCCD21", 2210}, {"txtCCD22", 1322}, {"txtCCD23", 1323},
        {"txtCCD24", 1324}, {"txtCCD25", 1325}, {"txtCCD26", 1326}, {"txtCCD27", 1327}, {"chkCCDguide", 1871},
        {"optRAshiftSign0", 2211}, {"optRAshiftSign1", 2211}, {"optDEshiftSign0", 2212}, {"optDEshiftSign1", 2212},
        {"optEyepieceA", 1328}, {"optEyepieceB", 1329}, {"optFinderA", 1330}, {"optFinderB", 1331},
        {"optCCDA", 1332}, {"optCCDB", 1333}, {"cmdEyepieceZero", 1334}, {"cmdFinderZero", 1335},
        {"cmdCCDZero", 1336}, {"cmdSaveFiledMarker", 1907}, {"cmdLoadFiledMarker", 1908},
    };
    for (const Tip &t : tips)
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(t.name)))
            w->setToolTip(m_texts.text(t.text));
}

void FieldMarkerDialog::showEvent(QShowEvent *event)
{
    applyToolTips();
    const int type = m_params.get(IntKey::Fm_type);
    const int kind = type >= 0 && type <= 2 ? type : 0;
    m_kind[kind]->setChecked(true);
    selectKind(kind);
    const struct {
        QCheckBox *box;
        IntKey key;
    } ticks[] = {{m_panels[0]->marker1, IntKey::Fm_eyepiece_0}, {m_panels[0]->marker2, IntKey::Fm_eyepiece_1},
                 {m_panels[1]->marker1, IntKey::Fm_finder_0},   {m_panels[1]->marker2, IntKey::Fm_finder_1},
                 {m_panels[2]->marker1, IntKey::Fm_ccd_0},      {m_panels[2]->marker2, IntKey::Fm_ccd_1},
                 {m_fillAround, IntKey::Fm_fill_around},         {m_displayLabel, IntKey::Fm_display_fm_label},
                 {m_guideCircles, IntKey::Fm_display_gc_circles}, {m_showCentre, IntKey::Fm_show_fm_center},
                 {m_guideCentre, IntKey::Fm_show_gc_center}};
    for (const auto &t : ticks)
        t.box->setChecked(m_params.get(t.key) == 1);
    FillFieldMarkerDialog();
    QDialog::showEvent(event);
}

void FieldMarkerDialog::FillFieldMarkerDialog()
{
    m_filling = true;
    const FieldMarkerSettings s = FieldMarkerSettings::fromStore(m_params);
    const QString labels1[3] = {s.Fm_eyepiece_label1, s.Fm_finder_label1, s.Fm_ccd_label1};
    m_fixedLabels = {{{s.Fm_eyepiece_label2a, s.Fm_eyepiece_label2b},
                      {s.Fm_finder_label2a, s.Fm_finder_label2b},
                      {s.Fm_ccd_label2a, s.Fm_ccd_label2b}}};
    const std::int16_t opts[3] = {s.Fm_eyepiece_opt, s.Fm_finder_opt, s.Fm_ccd_opt};
    ParseEyepieceCircle2Values(s, m_arrays);
    ParseFinderCircle2Values(s, m_arrays);
    ParseCcdRectangle2Values(s, m_arrays);
    const float optics[2][3] = {{s.Fm_eyepiece_foc, s.Fm_eyepiece_efoc, s.Fm_eyepiece_efield},
                                {s.Fm_finder_foc, s.Fm_finder_efoc, s.Fm_finder_efield}};
    for (int k = 0; k < 3; ++k) {
        m_panels[k]->label1->setText(labels1[k]);
        if (k < 2)
            for (int i = 0; i < 3; ++i)
                box(k, i)->setText(ShowPositive(optics[k][i]));
        m_shown[std::size_t(k)] = opts[k] == 0 ? 0 : 1;
        (opts[k] == 0 ? m_panels[k]->optA : m_panels[k]->optB)->setChecked(true);
        switchFixed(k, m_shown[std::size_t(k)]);
    }
    m_barlow[s.Fm_barlow == 0 ? 0 : s.Fm_barlow == 1 ? 1 : 2]->setChecked(true);
    box(2, 0)->setText(ShowPositive(s.Fm_ccd_foc));
    box(2, 2)->setText(ShowPositive(s.Fm_ccd_x));
    box(2, 3)->setText(ShowPositive(s.Fm_ccd_y));
    box(2, 4)->setText(ShowPositive(s.Fm_ccd_pix_x));
    box(2, 5)->setText(ShowPositive(s.Fm_ccd_pix_y));
    box(2, 1)->setText(ShowAngle(s.Fm_ccd_rot));
    m_guide->setChecked(s.Fm_ccd_guide == 1);
    m_guideType[s.Fm_ccd_guide_type == 0 ? 0 : 1]->setChecked(true);
    box(2, 14)->setText(ShowOffset(s.Fm_ccd_g_d_x));
    box(2, 15)->setText(ShowOffset(s.Fm_ccd_g_d_y));
    box(2, 12)->setText(ShowPositive(s.Fm_ccd_g_x));
    box(2, 13)->setText(ShowPositive(s.Fm_ccd_g_y));
    box(2, 11)->setText(ShowAngle(s.Fm_ccd_g_rot));
    box(2, 28)->setText(ShowAngle(s.Fm_ccd_g_angle));
    box(2, 10)->setText(ShowPositive(s.Fm_ccd_g_foc));
    box(2, 16)->setText(ShowWhole(s.Fm_ccd_g_ra_h, 23));
    box(2, 17)->setText(ShowWhole(s.Fm_ccd_g_ra_m, 59));
    box(2, 18)->setText(ShowWhole(s.Fm_ccd_g_ra_s, 59));
    m_raSign[s.Fm_ccd_g_ra_sign != 0 ? 1 : 0]->setChecked(true);
    box(2, 19)->setText(ShowWhole(s.Fm_ccd_g_de_d, 89));
    box(2, 20)->setText(ShowWhole(s.Fm_ccd_g_de_m, 59));
    box(2, 21)->setText(ShowWhole(s.Fm_ccd_g_de_s, 59));
    m_deSign[s.Fm_ccd_g_de_sign != 0 ? 1 : 0]->setChecked(true);
    updateGuidingControls();
    updateCcdDisplays();
    m_filling = false;
}

void FieldMarkerDialog::switchFixed(int kind, int to)
{
    Panel &p = *m_panels[kind];
    const int shown = m_shown[std::size_t(kind)];
    if (kind < 2) {
        auto &values = kind == 0 ? m_arrays.EyepieceCircle2Values : m_arrays.FinderCircle2Values;
        if (!m_filling)
            StoreCircleBoxes(values, shown, {box(kind, 3)->text(), box(kind, 4)->text(), box(kind, 5)->text()});
        const auto texts = ShowCircleBoxes(values, to);
        for (int i = 0; i < 3; ++i)
            box(kind, 3 + i)->setText(texts[std::size_t(i)]);
    } else {
        if (!m_filling) {
            std::array<QString, 6> boxes;
            for (int i = 0; i < 6; ++i)
                boxes[std::size_t(i)] = box(2, 22 + i)->text();
            StoreRectangleBoxes(m_arrays.CcdRectangle2Values, m_arrays.CcdRectangle2Rotations, shown, boxes,
                                box(2, 29)->text());
        }
        const auto texts = ShowRectangleBoxes(m_arrays.CcdRectangle2Values, to);
        for (int i = 0; i < 6; ++i)
            box(2, 22 + i)->setText(texts[std::size_t(i)]);
        box(2, 29)->setText(ShowRectangleRotation(m_arrays.CcdRectangle2Rotations, to));
    }
    p.label2->setText(m_fixedLabels[std::size_t(kind)][std::size_t(to)]);
    m_shown[std::size_t(kind)] = to;
}

void FieldMarkerDialog::selectKind(int kind)
{
    for (int k = 0; k < 3; ++k) {
        const bool on = k == kind;
        m_panels[k]->frame->setEnabled(on);
        for (QLineEdit *e : m_panels[k]->boxes)
            e->setEnabled(on);
        m_panels[k]->label1->setEnabled(on);
        m_panels[k]->label2->setEnabled(on);
    }
    if (kind == 2)
        updateGuidingControls();
}

void FieldMarkerDialog::updateGuidingControls()
{
    const bool active = m_kind[2]->isChecked() && m_guide->isChecked();
    const bool offAxis = active && m_guideType[0]->isChecked();
    const bool parallel = active && m_guideType[1]->isChecked();
    m_guideType[0]->setEnabled(active);
    m_guideType[1]->setEnabled(active);
    for (int i : {11, 12, 13})
        box(2, i)->setEnabled(active);
    for (int i : {28, 14, 15})
        box(2, i)->setEnabled(offAxis);
    for (int i : {10, 16, 17, 18, 19, 20, 21})
        box(2, i)->setEnabled(parallel);
    for (auto *o : {m_raSign[0], m_raSign[1], m_deSign[0], m_deSign[1]})
        o->setEnabled(parallel);
}

void FieldMarkerDialog::checkBox(int kind, int index)
{
    if (m_filling)
        return;
    const FmPanel panel = kind == 0 ? FmPanel::Eyepiece : kind == 1 ? FmPanel::Finder : FmPanel::Ccd;
    QLineEdit *e = box(kind, index);
    const BoxCheck check = CheckFieldMarkerBox(panel, index, e->text());
    if (check.message == 814) {
        m_messages.MsgRes(814, 0);
        return;
    }
    if (check.message == 815) {
        m_messages.MsgResText(815, QStringLiteral("0 ") + m_texts.text(816) + QStringLiteral(" ") + check.rangeText, 0);
        e->clear();
        if (check.clearSampling) {
            box(2, 6)->clear();
            box(2, 7)->clear();
        }
        if (check.clearField) {
            box(2, 8)->clear();
            box(2, 9)->clear();
        }
        return;
    }
    if (check.computeCcd)
        updateCcdDisplays();
}

void FieldMarkerDialog::updateCcdDisplays()
{
    const CcdDisplays d = ComputeCcdSamplingAndField(box(2, 0)->text(), box(2, 4)->text(), box(2, 5)->text(),
                                                     box(2, 2)->text(), box(2, 3)->text());
    const std::optional<QString> values[4] = {d.samplingX, d.samplingY, d.fieldX, d.fieldY};
    for (int i = 0; i < 4; ++i)
        if (values[i])
            box(2, 6 + i)->setText(*values[i]);
}

void FieldMarkerDialog::StoreFieldMarkerDialog()
{
    FieldMarkerSettings s = FieldMarkerSettings::fromStore(m_params);
    s.Fm_type = m_kind[1]->isChecked() ? 1 : m_kind[2]->isChecked() ? 2 : 0;
    s.Fm_eyepiece_0 = m_panels[0]->marker1->isChecked();
    s.Fm_eyepiece_1 = m_panels[0]->marker2->isChecked();
    s.Fm_finder_0 = m_panels[1]->marker1->isChecked();
    s.Fm_finder_1 = m_panels[1]->marker2->isChecked();
    s.Fm_ccd_0 = m_panels[2]->marker1->isChecked();
    s.Fm_ccd_1 = m_panels[2]->marker2->isChecked();
    s.Fm_fill_around = m_fillAround->isChecked();
    s.Fm_display_fm_label = m_displayLabel->isChecked();
    s.Fm_display_gc_circles = m_guideCircles->isChecked();
    s.Fm_show_fm_center = m_showCentre->isChecked();
    s.Fm_show_gc_center = m_guideCentre->isChecked();
    s.Fm_eyepiece_opt = m_panels[0]->optA->isChecked() ? 0 : 1;
    s.Fm_finder_opt = m_panels[1]->optA->isChecked() ? 0 : 1;
    s.Fm_ccd_opt = m_panels[2]->optA->isChecked() ? 0 : 1;
    // Storing the shown fixed marker of each kind ("a dialog selection" of its option).
    for (int k = 0; k < 3; ++k) {
        m_fixedLabels[std::size_t(k)][std::size_t(m_shown[std::size_t(k)])] = m_panels[k]->label2->text();
        switchFixed(k, m_shown[std::size_t(k)]);
    }
    s.Fm_eyepiece_foc = StorePositive(box(0, 0)->text());
    s.Fm_eyepiece_efoc = StorePositive(box(0, 1)->text());
    s.Fm_eyepiece_efield = StorePositive(box(0, 2)->text());
    s.Fm_eyepiece_dms = JoinValueList(m_arrays.EyepieceCircle2Values.data(), 6);
    s.Fm_eyepiece_label1 = m_panels[0]->label1->text();
    s.Fm_eyepiece_label2a = m_fixedLabels[0][0];
    s.Fm_eyepiece_label2b = m_fixedLabels[0][1];
    s.Fm_barlow = m_barlow[1]->isChecked() ? 1 : m_barlow[2]->isChecked() ? 2 : 0;
    s.Fm_finder_foc = StorePositive(box(1, 0)->text());
    s.Fm_finder_efoc = StorePositive(box(1, 1)->text());
    s.Fm_finder_efield = StorePositive(box(1, 2)->text());
    s.Fm_finder_dms = JoinValueList(m_arrays.FinderCircle2Values.data(), 6);
    s.Fm_finder_label1 = m_panels[1]->label1->text();
    s.Fm_finder_label2a = m_fixedLabels[1][0];
    s.Fm_finder_label2b = m_fixedLabels[1][1];
    s.Fm_ccd_foc = StorePositive(box(2, 0)->text());
    s.Fm_ccd_x = StorePositive(box(2, 2)->text());
    s.Fm_ccd_y = StorePositive(box(2, 3)->text());
    s.Fm_ccd_pix_x = StorePositive(box(2, 4)->text());
    s.Fm_ccd_pix_y = StorePositive(box(2, 5)->text());
    s.Fm_ccd_rot = StoreAngle(box(2, 1)->text());
    s.Fm_ccd_guide = m_guide->isChecked();
    s.Fm_ccd_guide_type = m_guideType[0]->isChecked() ? 0 : 1;
    s.Fm_ccd_g_d_x = StoreOffset(box(2, 14)->text());
    s.Fm_ccd_g_d_y = StoreOffset(box(2, 15)->text());
    s.Fm_ccd_g_x = StorePositive(box(2, 12)->text());
    s.Fm_ccd_g_y = StorePositive(box(2, 13)->text());
    s.Fm_ccd_g_angle = StoreAngle(box(2, 28)->text());
    s.Fm_ccd_g_rot = StoreAngle(box(2, 11)->text());
    s.Fm_ccd_g_foc = StorePositive(box(2, 10)->text());
    s.Fm_ccd_g_ra_h = StoreWhole(box(2, 16)->text(), 23);
    s.Fm_ccd_g_ra_m = StoreWhole(box(2, 17)->text(), 59);
    s.Fm_ccd_g_ra_s = StoreWhole(box(2, 18)->text(), 59);
    s.Fm_ccd_g_ra_sign = m_raSign[0]->isChecked() ? 0 : 1;
    s.Fm_ccd_g_de_d = StoreWhole(box(2, 19)->text(), 89);
    s.Fm_ccd_g_de_m = StoreWhole(box(2, 20)->text(), 59);
    s.Fm_ccd_g_de_s = StoreWhole(box(2, 21)->text(), 59);
    s.Fm_ccd_g_de_sign = m_deSign[0]->isChecked() ? 0 : 1;
    s.Fm_ccd_dms = JoinValueList(m_arrays.CcdRectangle2Values.data(), 12);
    s.Fm_ccd_dms_rota = m_arrays.CcdRectangle2Rotations[0];
    s.Fm_ccd_dms_rotb = m_arrays.CcdRectangle2Rotations[1];
    s.Fm_ccd_label1 = m_panels[2]->label1->text();
    s.Fm_ccd_label2a = m_fixedLabels[2][0];
    s.Fm_ccd_label2b = m_fixedLabels[2][1];
    s.toStore(m_params);
}

void FieldMarkerDialog::rememberPlace()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Field_markers_left, SngKey::Field_markers_top,
                           m_params.environment().twipsPerPixel);
}

void FieldMarkerDialog::accept()
{
    StoreFieldMarkerDialog();
    rememberPlace();
    const FieldMarkerSettings s = FieldMarkerSettings::fromStore(m_params);
    FieldMarkerArrays arrays;
    ParseEyepieceCircle2Values(s, arrays);
    ParseFinderCircle2Values(s, arrays);
    ParseCcdRectangle2Values(s, arrays);
    m_sizes = ComputeFieldMarkerSizes(s, arrays);
    QDialog::accept();
    if (m_requestRedraw)
        m_requestRedraw();
}

void FieldMarkerDialog::reject()
{
    rememberPlace();
    QDialog::reject();
}

void FieldMarkerDialog::loadFile()
{
    QString folder = m_params.get(StrKey::Field_markers_default_dir);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    const QString path = m_choosers.open ? m_choosers.open(folder, m_texts.text(6117) + u'|' + m_texts.text(6118)) : QString();
    if (path.isEmpty())
        return;
    FieldMarkerSettings s = FieldMarkerSettings::fromStore(m_params);
    QString dir;
    const bool ok = LoadFieldMarkerFile(path, s, dir, m_messages);
    m_params.set(StrKey::Field_markers_default_dir, dir);
    s.toStore(m_params);
    if (ok)
        FillFieldMarkerDialog();
}

void FieldMarkerDialog::saveFile()
{
    StoreFieldMarkerDialog();
    // Right of this window's frame when the save window's frame fits there, else centred.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    const QRect frame = core::FrameGeometry(*this);
    const QSize size =
        m_saveDialog->sizeHint().grownBy(core::ExpectedFrameMargins(m_saveDialog->windowHandle(), m_saveDialog->windowFlags()));
    int left = frame.right() + 1 + size.width() <= screen.right() ? frame.right() + 1 : (screen.width() - size.width()) / 2;
    core::MoveFrameTo(*m_saveDialog, QPoint(left, frame.top() + frame.height() / 2 - size.height() / 2));
    m_saveDialog->exec();
    FillFieldMarkerDialog();
}

} // namespace qor::chart
