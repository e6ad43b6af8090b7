#include "telescope/windows/pulsartabs.h"

#include "core/uitexts.h"
#include "telescope/windows/telescopemodels.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::telescope {

namespace {

TelescopeCommandArgs readArgs() { return {2, 0, {}}; }

} // namespace

QString PulsarTabs::ui(int n) const
{
    return m_texts.text(n);
}

PulsarTabs::PulsarTabs(const core::UiTexts &texts, const TelescopeState &state, ExchangeRunner &runner,
                       QWidget *parent)
    : QTabWidget(parent), m_texts(texts), m_state(state), m_runner(runner)
{
    setObjectName(QStringLiteral("SSTpulsar"));
    m_inputs.resize(7);

    // Tab 0: mount type and firmware.
    QWidget *p0 = page(ui(6513));
    QButtonGroup *mount = optionGroup(p0, QStringLiteral("optPulsarMountType"), ui(6520), 6532, 6533, m_inputs[0]);
    auto *fw = new QGroupBox(ui(6521), p0);
    fw->setObjectName(QStringLiteral("fraPulsarMicroCode"));
    m_microcode = new QLabel(fw);
    m_microcode->setObjectName(QStringLiteral("lblPulsarMicroCode"));
    (new QVBoxLayout(fw))->addWidget(m_microcode);
    p0->layout()->addWidget(fw);
    addOptions(2001, mount, nullptr, 1, 0);

    // Tab 1: hemisphere, meridian, park state, tube swap.
    QWidget *p1 = page(ui(6514));
    addOptions(2003, optionGroup(p1, QStringLiteral("optPulsarHemisphere"), ui(6522), 6534, 6535, m_inputs[1]), nullptr,
               0, 1);
    addOptions(2004, optionGroup(p1, QStringLiteral("optPulsarMeridian"), ui(6523), 6536, 6537, m_inputs[1]), nullptr, 0,
               1);
    auto *home = new QGroupBox(ui(6524), p1);
    auto *hl = new QHBoxLayout(home);
    m_home = new QLabel(home);
    m_home->setObjectName(QStringLiteral("lblPulsarHome"));
    m_homeGet = new QPushButton(ui(6539), home);
    m_homeGet->setObjectName(QStringLiteral("cmdPulsarHomeGet"));
    hl->addWidget(m_home);
    hl->addWidget(m_homeGet);
    p1->layout()->addWidget(home);
    auto *swap = new QGroupBox(ui(6525), p1);
    m_swap = new QPushButton(ui(6538), swap);
    m_swap->setObjectName(QStringLiteral("cmdPulsarCommandSwap"));
    (new QHBoxLayout(swap))->addWidget(m_swap);
    p1->layout()->addWidget(swap);
    m_inputs[1].push_back(m_homeGet);
    m_inputs[1].push_back(m_swap);
    connect(m_homeGet, &QPushButton::clicked, this, [this] {
        if (m_armed)
            readHomeState();
    });
    connect(m_swap, &QPushButton::clicked, this, [this] {
        // The controller's answer to the swap is not reported.
        if (m_armed)
            m_runner.add(2006, {4, 0, {}}, {});
    });

    // Tab 2: pole crossing, tube side, refraction, tracking rate.
    QWidget *p2 = page(ui(6515));
    addOptions(2007, optionGroup(p2, QStringLiteral("optPulsarPolecross"), ui(6526), 6542, 6543, m_inputs[2]), nullptr,
               0, 2);
    addOptions(2008, optionGroup(p2, QStringLiteral("optPulsarSwapTube"), ui(6527), 6542, 6543, m_inputs[2]), nullptr, 0,
               2);
    {
        auto *refr = new QGroupBox(ui(6528), p2);
        new QHBoxLayout(refr);
        QButtonGroup *ra =
            optionGroup(refr, QStringLiteral("optPulsarRefractionCorrectionRa"), QStringLiteral("RA"), 6545, 6546, m_inputs[2]);
        QButtonGroup *de =
            optionGroup(refr, QStringLiteral("optPulsarRefractionCorrectionDe"), QStringLiteral("DE"), 6545, 6546, m_inputs[2]);
        p2->layout()->addWidget(refr);
        addOptions(2009, ra, de, 0, 2);
    }
    auto *rate = new QGroupBox(ui(6529), p2);
    auto *ratel = new QHBoxLayout(rate);
    m_rate = new QComboBox(rate);
    m_rate->setObjectName(QStringLiteral("cmbRaSpeedRate"));
    m_rate->addItems({QStringLiteral("Stop"), QStringLiteral("Sideral"), QStringLiteral("Lunar"),
                      QStringLiteral("Solar"), QStringLiteral("User 1"), QStringLiteral("User 2"),
                      QStringLiteral("User 3")});
    m_rateOk = new QPushButton(ui(6544), rate);
    m_rateOk->setObjectName(QStringLiteral("cmdRaSpeedRate"));
    ratel->addWidget(m_rate);
    ratel->addWidget(m_rateOk);
    p2->layout()->addWidget(rate);
    m_inputs[2].push_back(m_rate);
    m_inputs[2].push_back(m_rateOk);
    connect(m_rateOk, &QPushButton::clicked, this, [this] {
        if (m_armed && m_rate->currentIndex() != m_state.Pulsar.PulsarRaSpeedRate)
            updateRate(4, m_rate->currentIndex());
    });

    // Tab 3: periodic-error correction.
    QWidget *p3 = page(ui(6516));
    {
        auto *pec = new QGroupBox(ui(6530), p3);
        new QHBoxLayout(pec);
        QButtonGroup *ra = optionGroup(pec, QStringLiteral("optPulsarPECSetRa"), ui(6553), 6545, 6546, m_inputs[3]);
        QButtonGroup *de = optionGroup(pec, QStringLiteral("optPulsarPECSetDe"), QStringLiteral("DE"), 6545, 6546, m_inputs[3]);
        p3->layout()->addWidget(pec);
        addOptions(2011, ra, de, 0, 3);
    }

    // Tabs 4 to 6: the pairs of numbers.
    const auto grid = [this](QWidget *p, const QString &ra, const QString &de) {
        auto *g = new QGridLayout;
        g->addWidget(new QLabel(ra, p), 0, 1);
        g->addWidget(new QLabel(de, p), 0, 2);
        static_cast<QVBoxLayout *>(p->layout())->addLayout(g);
    };
    QWidget *p4 = page(ui(6517));
    grid(p4, ui(6553), QStringLiteral("DE"));
    addPair(p4, 2012, QStringLiteral("Guiding Speed:"), QStringLiteral("txtPulsarGuidingSpeedRa"),
            QStringLiteral("txtPulsarGuidingSpeedDe"), ui(6547));
    addPair(p4, 2013, QStringLiteral("Center Speed:"), QStringLiteral("txtPulsarCenterSpeedRa"),
            QStringLiteral("txtPulsarCenterSpeedDe"), ui(6548));
    addPair(p4, 2014, QStringLiteral("Find Speed:"), QStringLiteral("txtPulsarFindSpeedRa"),
            QStringLiteral("txtPulsarFindSpeedDe"), ui(6548));
    addPair(p4, 2015, QStringLiteral("Slew Speed:"), QStringLiteral("txtPulsarSlewSpeedRa"),
            QStringLiteral("txtPulsarSlewSpeedDe"), ui(6548));
    addPair(p4, 2016, QStringLiteral("Goto Speed:"), QStringLiteral("txtPulsarGotoSpeedRa"),
            QStringLiteral("txtPulsarGotoSpeedDe"), ui(6548));
    p4->layout()->addWidget(new QLabel(ui(6531), p4));

    QWidget *p5 = page(ui(6518));
    grid(p5, ui(6553), QStringLiteral("DE"));
    addPair(p5, 2017, QStringLiteral("Backlash:"), QStringLiteral("txtPulsarBacklashM"), QStringLiteral("txtPulsarBacklashS"),
            QStringLiteral("mn / s"));
    addPair(p5, 2018, QStringLiteral("Ramp:"), QStringLiteral("txtPulsarRampRa"), QStringLiteral("txtPulsarRampDe"), ui(6547));
    addPair(p5, 2019, QStringLiteral("Motor Resol.:"), QStringLiteral("txtPulsarMotorResolutionRa"),
            QStringLiteral("txtPulsarMotorResolutionDe"), ui(6549));
    addPair(p5, 2020, QStringLiteral("Main Gear:"), QStringLiteral("txtPulsarMainGearRa"),
            QStringLiteral("txtPulsarMainGearDe"), QStringLiteral("100 to 6000"));
    addPair(p5, 2021, QStringLiteral("Reduction:"), QStringLiteral("txtPulsarReductionRa"),
            QStringLiteral("txtPulsarReductionDe"), QStringLiteral("100 to 6000"));
    p5->layout()->addWidget(new QLabel(ui(6531), p5));

    QWidget *p6 = page(ui(6519));
    grid(p6, ui(6553), QStringLiteral("DE"));
    addPair(p6, 2022, QStringLiteral("Track Current:"), QStringLiteral("txtPulsarTrackCurrentRa"),
            QStringLiteral("txtPulsarTrackCurrentDe"), ui(6550));
    addPair(p6, 2023, QStringLiteral("Stop Current:"), QStringLiteral("txtPulsarStopCurrentRa"),
            QStringLiteral("txtPulsarStopCurrentDe"), ui(6550));
    addPair(p6, 2024, QStringLiteral("Goto Current:"), QStringLiteral("txtPulsarGotoCurrentRa"),
            QStringLiteral("txtPulsarGotoCurrentDe"), ui(6550));
    {
        auto *rot = new QGroupBox(QStringLiteral("Rotation:"), p6);
        new QHBoxLayout(rot);
        QButtonGroup *ra = optionGroup(rot, QStringLiteral("optPulsarRotationRa"), ui(6553), 6551, 6552, m_inputs[6]);
        QButtonGroup *de = optionGroup(rot, QStringLiteral("optPulsarRotationDe"), QStringLiteral("DE"), 6551, 6552, m_inputs[6]);
        p6->layout()->addWidget(rot);
        addOptions(2025, ra, de, 0, 6);
    }
    p6->layout()->addWidget(new QLabel(ui(6531), p6));

    // A tab chosen by the user is read at once.
    connect(this, &QTabWidget::currentChanged, this, &PulsarTabs::tabSwitch);
}

QWidget *PulsarTabs::page(const QString &caption)
{
    auto *w = new QWidget(this);
    new QVBoxLayout(w);
    addTab(w, caption);
    return w;
}

QButtonGroup *PulsarTabs::optionGroup(QWidget *parentBox, const QString &name, const QString &caption, int text0,
                                      int text1, std::vector<QWidget *> &inputs)
{
    auto *box = new QGroupBox(caption, parentBox);
    box->setObjectName(name);
    auto *l = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(name);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(ui(i == 0 ? text0 : text1), box);
        b->setObjectName(name + QString::number(i));
        group->addButton(b, i);
        l->addWidget(b);
        inputs.push_back(b);
    }
    parentBox->layout()->addWidget(box);
    return group;
}

void PulsarTabs::addPair(QWidget *p, int code, const QString &row, const QString &nameA, const QString &nameB,
                         const QString &range)
{
    auto *g = static_cast<QGridLayout *>(static_cast<QVBoxLayout *>(p->layout())->itemAt(0)->layout());
    const int r = g->rowCount();
    g->addWidget(new QLabel(row, p), r, 0);
    auto *a = new QLineEdit(p);
    auto *b = new QLineEdit(p);
    a->setObjectName(nameA);
    b->setObjectName(nameB);
    g->addWidget(a, r, 1);
    g->addWidget(b, r, 2);
    g->addWidget(new QLabel(range, p), r, 3);
    const int tab = count() - 1;
    m_inputs[std::size_t(tab)].push_back(a);
    m_inputs[std::size_t(tab)].push_back(b);
    m_pairs.push_back(Pair{code, a, b, tab});
    const Pair pair = m_pairs.back();
    for (QLineEdit *box : {a, b}) {
        // Enter writes the pair when both boxes hold valid numbers; anything else is silent.
        connect(box, &QLineEdit::returnPressed, this, [this, pair] {
            if (!m_armed)
                return;
            if (const auto v = PulsarPairValue(pair.code, pair.a->text(), pair.b->text())) {
                const int factor = PulsarValueFactor(pair.code);
                updatePair(pair, 4, *v / factor, *v % factor);
            }
        });
    }
}

void PulsarTabs::addOptions(int code, QButtonGroup *a, QButtonGroup *b, int offset, int tab)
{
    m_options.push_back(Options{code, a, b, offset, tab});
    const Options o = m_options.back();
    connect(a, &QButtonGroup::idClicked, this, [this, o](int i) { optionClicked(o, false, i); });
    if (b)
        connect(b, &QButtonGroup::idClicked, this, [this, o](int i) { optionClicked(o, true, i); });
}

QLineEdit *PulsarTabs::box(int code, bool second) const
{
    for (const Pair &p : m_pairs)
        if (p.code == code)
            return second ? p.b : p.a;
    return nullptr;
}

QButtonGroup *PulsarTabs::group(int code, bool second) const
{
    for (const Options &o : m_options)
        if (o.code == code)
            return second ? o.b : o.a;
    return nullptr;
}

std::pair<int, int> PulsarTabs::answers(int code) const
{
    PulsarParameterValues copy = m_state.Pulsar;
    const PulsarFields f = PulsarFieldsOf(code, copy);
    return {f.first ? *f.first : -1, f.second ? *f.second : -1};
}

void PulsarTabs::colour(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, c);
    w->setPalette(pal);
}

void PulsarTabs::neutral(QWidget *w)
{
    colour(w, QApplication::palette().color(QPalette::ButtonText));
}

void PulsarTabs::updatePair(const Pair &p, int mode, int a, int b)
{
    neutral(p.a);
    neutral(p.b);
    if (mode == 4) {
        const int value = a * PulsarValueFactor(p.code) + b;
        m_runner.add(p.code, {4, value, {}}, [this, p](int result) {
            const auto [x, y] = answers(p.code);
            if (result == 0 || x == -1 || y == -1) {
                colour(p.a, kUnansweredColour);
                colour(p.b, kUnansweredColour);
                return;
            }
            m_runner.addNext(p.code, readArgs(), [this, p](int r) { showPair(p, r); });
        });
        return;
    }
    m_runner.add(p.code, readArgs(), [this, p](int r) { showPair(p, r); });
}

void PulsarTabs::showPair(const Pair &p, int result)
{
    const auto [x, y] = answers(p.code);
    const QString ta = result >= 1 ? PulsarBoxText(p.code, x, false) : QStringLiteral("?");
    const QString tb = result >= 1 ? PulsarBoxText(p.code, y, true) : QStringLiteral("?");
    p.a->setText(ta);
    p.b->setText(tb);
    colour(p.a, ta == QLatin1String("?") ? kUnansweredColour : kConfirmedColour);
    colour(p.b, tb == QLatin1String("?") ? kUnansweredColour : kConfirmedColour);
}

void PulsarTabs::updateOptions(const Options &o, int mode, int a, int b)
{
    for (QButtonGroup *g : {o.a, o.b})
        if (g)
            for (QAbstractButton *btn : g->buttons())
                neutral(btn);
    const auto unanswered = [this, o] {
        for (QButtonGroup *g : {o.a, o.b})
            if (g)
                for (QAbstractButton *btn : g->buttons())
                    colour(btn, kUnansweredColour);
    };
    if (mode == 4) {
        const int value = o.b ? a * 10 + b : a + o.offset;
        m_runner.add(o.code, {4, value, {}}, [this, o, unanswered](int result) {
            const auto [x, y] = answers(o.code);
            if (result == 0 || x == -1 || (o.b && y == -1)) {
                unanswered();
                return;
            }
            m_runner.addNext(o.code, readArgs(), [this, o](int r) { showOptions(o, r); });
        });
        return;
    }
    m_runner.add(o.code, readArgs(), [this, o](int r) { showOptions(o, r); });
}

void PulsarTabs::showOptions(const Options &o, int result)
{
    const auto [x, y] = answers(o.code);
    const int ia = x - o.offset, ib = y;
    const bool ok = result >= 1 && ia >= 0 && ia <= 1 && (!o.b || (ib >= 0 && ib <= 1));
    if (!ok) {
        for (QButtonGroup *g : {o.a, o.b})
            if (g)
                for (QAbstractButton *btn : g->buttons())
                    colour(btn, kUnansweredColour);
        return;
    }
    const auto select = [this](QButtonGroup *g, int index) {
        g->button(index)->setChecked(true);
        colour(g->button(index), kConfirmedColour);
        neutral(g->button(1 - index));
    };
    select(o.a, ia);
    if (o.b)
        select(o.b, ib);
}

void PulsarTabs::optionClicked(const Options &o, bool second, int index)
{
    if (!m_armed)
        return;
    const auto [x, y] = answers(o.code);
    const int last = second ? y : x - (x == -1 ? 0 : o.offset);
    if (index == last)
        return;
    if (!o.b) {
        updateOptions(o, 4, index, 0);
        return;
    }
    QButtonGroup *other = second ? o.a : o.b;
    const int otherValue = other->checkedId() == 0 ? 0 : 1;
    if (second)
        updateOptions(o, 4, otherValue, index);
    else
        updateOptions(o, 4, index, otherValue);
}

void PulsarTabs::updateRate(int mode, int index)
{
    neutral(m_rate);
    const auto read = [this] { m_runner.add(2010, readArgs(), [this](int r) { showRate(r); }); };
    if (mode == 4) {
        m_runner.add(2010, {4, index, {}}, [this](int result) {
            if (result == 0 || m_state.Pulsar.PulsarRaSpeedRate == -1) {
                colour(m_rate, kUnansweredColour);
                return;
            }
            m_runner.addNext(2010, readArgs(), [this](int r) { showRate(r); });
        });
        return;
    }
    read();
}

void PulsarTabs::showRate(int result)
{
    const int v = m_state.Pulsar.PulsarRaSpeedRate;
    if (result >= 1 && v >= 0 && v <= 6) {
        m_rate->setCurrentIndex(v);
        colour(m_rate, kConfirmedColour);
    } else {
        m_rate->setCurrentIndex(0);
        colour(m_rate, kUnansweredColour);
    }
}

void PulsarTabs::readMicrocode()
{
    neutral(m_microcode);
    m_runner.add(2002, {2, 0, {}}, [this](int) {
        m_microcode->setText(m_state.Pulsar.PulsarMicrocodeVersion);
        colour(m_microcode, kConfirmedColour);
    });
}

void PulsarTabs::readHomeState()
{
    neutral(m_home);
    // The park state comes through the command queue: a second for it to run.
    m_runner.add(
        2005, {2, 0, {}},
        [this](int) {
            const QString s = m_state.ParkStatus;
            m_home->setText(s == QLatin1String("1")   ? QStringLiteral("Parked")
                            : s == QLatin1String("0") ? QStringLiteral("Unparked")
                                                      : QStringLiteral("Unknown"));
            colour(m_home, kConfirmedColour);
        },
        1000);
}

void PulsarTabs::openFirstTab()
{
    m_armed = false;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(0);
    }
    tabSwitch(0);
}

void PulsarTabs::tabSwitch(int index)
{
    m_armed = false;
    for (const auto &tab : m_inputs)
        for (QWidget *w : tab)
            w->setFocusPolicy(Qt::NoFocus);
    if (index < 0 || index >= int(m_inputs.size()))
        return;
    for (QWidget *w : m_inputs[std::size_t(index)])
        w->setFocusPolicy(qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ? Qt::StrongFocus
                                                                                      : Qt::TabFocus);
    for (const Options &o : m_options)
        if (o.tab == index && o.code < 2009)
            updateOptions(o, 2, 0, 0);
    if (index == 0)
        readMicrocode();
    for (const Options &o : m_options)
        if (o.tab == index && o.code >= 2009 && o.code != 2025)
            updateOptions(o, 2, 0, 0);
    if (index == 2)
        updateRate(2, 0);
    for (const Pair &p : m_pairs)
        if (p.tab == index)
            updatePair(p, 2, 0, 0);
    for (const Options &o : m_options)
        if (o.tab == index && o.code == 2025)
            updateOptions(o, 2, 0, 0);
    m_runner.addCall([this] { m_armed = true; });
}

} // namespace qor::telescope
