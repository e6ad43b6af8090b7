#include "telescope/windows/flipprompt.h"

#include "core/uitexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qor::telescope {

namespace {
// A tube on its side of a pier (west = tube on the left), drawn for the prompt.
QPixmap SidePicture(bool west)
{
    QPixmap pm(64, 64);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(96, 96, 96));
    p.drawRect(28, 30, 8, 30);
    p.setBrush(QColor(32, 64, 160));
    p.drawRect(west ? 6 : 38, 10, 20, 36);
    return pm;
}

QPixmap ArrowPicture(bool towardsWest)
{
    QPixmap pm(64, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 0, 0), 3));
    p.drawLine(8, 12, 56, 12);
    const int tip = towardsWest ? 6 : 58, back = towardsWest ? 18 : 46;
    p.drawLine(tip, 12, back, 4);
    p.drawLine(tip, 12, back, 20);
    return pm;
}
} // namespace

FlipPrompt::FlipPrompt(const core::UiTexts &texts, QWidget *parent) : QDialog(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("fmThcSwing"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("lblText"));
    grid->addWidget(m_text, 0, 0, 1, 3);
    auto *west = new QLabel;
    west->setObjectName(QStringLiteral("picWest"));
    west->setPixmap(SidePicture(true));
    auto *east = new QLabel;
    east->setObjectName(QStringLiteral("picEast"));
    east->setPixmap(SidePicture(false));
    m_westToEast = new QLabel;
    m_westToEast->setObjectName(QStringLiteral("picWestToEast"));
    m_westToEast->setPixmap(ArrowPicture(false));
    m_eastToWest = new QLabel;
    m_eastToWest->setObjectName(QStringLiteral("picEastToWest"));
    m_eastToWest->setPixmap(ArrowPicture(true));
    grid->addWidget(west, 1, 0);
    grid->addWidget(m_westToEast, 1, 1);
    grid->addWidget(m_eastToWest, 2, 1);
    grid->addWidget(east, 1, 2);
    auto *lblWest = new QLabel(texts.text(5446));
    lblWest->setObjectName(QStringLiteral("lblWest"));
    auto *lblEast = new QLabel(texts.text(5447));
    lblEast->setObjectName(QStringLiteral("lblEast"));
    grid->addWidget(lblWest, 3, 0);
    grid->addWidget(lblEast, 3, 2);
    m_eastOrLaunch = new QPushButton;
    m_eastOrLaunch->setObjectName(QStringLiteral("cmdEastOrLaunch"));
    m_westOrCancel = new QPushButton;
    m_westOrCancel->setObjectName(QStringLiteral("cmdWestOrCancel"));
    grid->addWidget(m_eastOrLaunch, 4, 0, 1, 2);
    grid->addWidget(m_westOrCancel, 4, 2);
    connect(m_eastOrLaunch, &QPushButton::clicked, this, [this] {
        m_answer = property("mode").toInt() == 1 ? 2 : 0;
        accept();
    });
    connect(m_westOrCancel, &QPushButton::clicked, this, [this] {
        m_answer = property("mode").toInt() == 1 ? 1 : -1;
        accept();
    });
}

void FlipPrompt::prepare(int mode, int targetSide)
{
    setProperty("mode", mode);
    const bool side = mode == 1;
    setWindowTitle(m_texts.text(side ? 5449 : 5448));
    m_eastOrLaunch->setText(m_texts.text(side ? 5450 : 5452));
    m_westOrCancel->setText(m_texts.text(side ? 5451 : 5453));
    m_text->setText(m_texts.text(side ? 5445 : mode == 2 ? 5454 : 5797));
    m_eastToWest->setVisible(!side && targetSide == 1);
    m_westToEast->setVisible(!side && targetSide != 1);
}

int FlipPrompt::ask(int mode, int targetSide, int currentSide)
{
    prepare(mode, targetSide);
    m_answer = mode == 1 ? currentSide : -1;
    exec();
    return m_answer;
}

} // namespace qor::telescope
