#include "options/windows/magnitudelimitsdialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <span>

namespace qor::options {

namespace {

struct StepButton {
    const char *name;
    const char *caption;
    int first, last;
    double step;
};

const StepButton kStarSteps[] = {{"cmdSp", "+", 0, 7, 0.5},      {"cmdSm", "-", 0, 7, -0.5},
                                 {"Command5", "+", 8, 11, 0.5},  {"cmdGUm", "-", 8, 11, -0.5},
                                 {"cmdTp", "+", 12, 13, 0.5},    {"cmdTm", "-", 12, 13, -0.5}};
const StepButton kDeepSkySteps[] = {{"cmdDSOp", "+", 0, 3, 0.5}, {"cmdDSOm", "-", 0, 3, -0.5}};

} // namespace

MagnitudeLimitsDialog::MagnitudeLimitsDialog(MagnitudeList which, core::ParamStore &params, core::Messages &messages,
                                             OptionsFlags &flags, QLocale locale, QWidget *parent)
    : QDialog(parent), m_which(which), m_params(params), m_messages(messages), m_flags(flags), m_locale(std::move(locale))
{
    const bool stars = which == MagnitudeList::Stars;
    const core::UiTexts &t = messages.texts();
    setObjectName(stars ? QStringLiteral("fmOptionsStarMag") : QStringLiteral("fmOptionsDeepskyMag"));
    setWindowTitle(t.text(stars ? 431 : 448));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    struct Group {
        int caption, first, last;
        const char *name;
    };
    const std::vector<Group> groups = stars ? std::vector<Group>{{445, 0, 7, "fraSao"}, {446, 8, 11, "fraGscUsnoDatabases"},
                                                                 {758, 12, 13, "fraTycho2Databases"}}
                                            : std::vector<Group>{{0, 0, 3, ""}};
    const std::span<const StepButton> steps = stars ? std::span<const StepButton>(kStarSteps)
                                                    : std::span<const StepButton>(kDeepSkySteps);
    for (const Group &g : groups) {
        auto *box = new QGroupBox(g.caption ? t.text(g.caption) : QString());
        box->setObjectName(QLatin1String(g.name));
        auto *grid = new QGridLayout(box);
        for (int i = g.first; i <= g.last; ++i) {
            auto *label = new QLabel(t.text(stars ? (i < 12 ? 433 + i : 759 + i - 12) : 449 + i));
            label->setObjectName(QStringLiteral("lblLegende(%1)").arg(i));
            auto *edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("txtAutoMag(%1)").arg(i));
            grid->addWidget(label, i - g.first, 0);
            grid->addWidget(edit, i - g.first, 1);
            m_boxes.push_back(edit);
        }
        int column = 2;
        for (const StepButton &s : steps) {
            if (s.first != g.first)
                continue;
            auto *b = new QPushButton(QLatin1String(s.caption));
            b->setObjectName(QLatin1String(s.name));
            b->setAutoDefault(false);
            grid->addWidget(b, 0, column++);
            connect(b, &QPushButton::clicked, this, [this, s] { step(s.first, s.last, s.step); });
        }
        layout->addWidget(box);
    }
    auto *row = new QHBoxLayout;
    auto *defaults = new QPushButton(t.text(432));
    defaults->setObjectName(QStringLiteral("cmdDefaultValues"));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(t.text(297));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(defaults);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(defaults, &QPushButton::clicked, this,
            [this] { setBoxes(LoadMagnitudeBoxes(m_params, m_which, true, m_locale)); });
    connect(ok, &QPushButton::clicked, this, &MagnitudeLimitsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &MagnitudeLimitsDialog::reject);
}

void MagnitudeLimitsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
}

void MagnitudeLimitsDialog::fill()
{
    setBoxes(LoadMagnitudeBoxes(m_params, m_which, false, m_locale));
    // The help tips, set at each showing from the option as it stands, cleared without it.
    const bool tips = m_params.get(core::IntKey::Display_tooltips_help) == 1;
    const bool stars = m_which == MagnitudeList::Stars;
    const core::UiTexts &t = m_messages.texts();
    const auto tip = [&](int starText, int deepSkyText) { return tips ? t.text(stars ? starText : deepSkyText) : QString(); };
    for (QLineEdit *e : m_boxes)
        e->setToolTip(tip(1196, 1192));
    const std::pair<const char *, std::pair<int, int>> buttons[] = {
        {"cmdDefaultValues", {1197, 1193}}, {"cmdOk", {1198, 1194}}, {"cmdCancel", {1199, 1195}}};
    for (const auto &[name, texts] : buttons)
        if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
            b->setToolTip(tip(texts.first, texts.second));
}

QStringList MagnitudeLimitsDialog::boxes() const
{
    QStringList out;
    for (const QLineEdit *e : m_boxes)
        out << e->text();
    return out;
}

void MagnitudeLimitsDialog::setBoxes(const QStringList &texts)
{
    for (std::size_t i = 0; i < m_boxes.size() && static_cast<int>(i) < texts.size(); ++i)
        m_boxes[i]->setText(texts[static_cast<int>(i)]);
}

void MagnitudeLimitsDialog::step(int first, int last, double by)
{
    QStringList b = boxes();
    StepMagnitudeBoxes(b, first, last, by, m_locale);
    setBoxes(b);
}

void MagnitudeLimitsDialog::accept()
{
    const QStringList b = boxes();
    if (const auto bad = FirstBadMagnitudeBox(b, m_locale)) {
        // The dialog stays open with the user's edits; the bad box gets the focus.
        m_messages.MsgRes(430, 0);
        m_boxes[static_cast<std::size_t>(*bad)]->setFocus();
        return;
    }
    m_params.set(m_which == MagnitudeList::Stars ? core::StrKey::Automag_star : core::StrKey::Automag_deepsky,
                 MagnitudeListText(b, m_locale));
    m_flags.OptionsRecomputePending = -1;
    QDialog::accept();
}

} // namespace qor::options
