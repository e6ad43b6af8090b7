/*
 * Shows two groups of radio buttons, image format and JPEG quality, and keeps the index of the
 * selected button of each in the settings store. showEvent loads both numbers whenever the window
 * appears; the button, Escape and the close box all end in cmdClose_Click, which writes them back.
 * There is no way to leave the window and drop a changed choice.
 */
#include "output/windows/exportimagesdialog.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::output {

using core::IntKey;

ExportImagesDialog::ExportImagesDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_params(params)
{
    setObjectName(QStringLiteral("fmOptionsExportImages"));
    setWindowTitle(texts(7647));
    setModal(true);

    // A label's position is the number saved in the settings, so reordering a list changes what
    // stored values mean. The array passed in needs room for each label: four in m_format, three
    // in m_quality. The shared frame makes the buttons of one group exclude each other.
    auto group = [this](const QString &name, const QString &caption, QRadioButton **options,
                        std::initializer_list<const char *> labels, const char *optionName) {
        auto *frame = new QGroupBox(caption, this);
        frame->setObjectName(name);
        auto *l = new QVBoxLayout(frame);
        int i = 0;
        for (const char *label : labels) {
            options[i] = new QRadioButton(QString::fromLatin1(label), frame);
            options[i]->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(optionName)).arg(i));
            l->addWidget(options[i]);
            ++i;
        }
        return frame;
    };
    QGroupBox *format = group(QStringLiteral("fraFormat"), QStringLiteral("Format"), m_format,
                              {"PNG", "JPEG", "GIF", "BMP"}, "optExportImagesFormat");
    QGroupBox *quality = group(QStringLiteral("fraJpegQuality"), texts(7649), m_quality, {"100%", "75%", "50%"},
                               "optExportImagesJpegQuality");
    auto *close = new QPushButton(texts(7648), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &ExportImagesDialog::cmdClose_Click);

    auto *frames = new QHBoxLayout;
    frames->addWidget(format);
    frames->addWidget(quality, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ExportImagesDialog::showEvent(QShowEvent *event)
{
    const int format = m_params.get(IntKey::Exportimages_format);
    const int quality = m_params.get(IntKey::Exportimages_jpeg_quality);
    // A stored number outside the array falls back to the first button before it serves as an
    // index: 7 or -1 selects PNG, and 3 as a quality selects 100%.
    m_format[format >= 0 && format <= 3 ? format : 0]->setChecked(true);
    m_quality[quality >= 0 && quality <= 2 ? quality : 0]->setChecked(true);
    QDialog::showEvent(event);
}

void ExportImagesDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape with reject(), which stores nothing, so the key is caught first.
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportImagesDialog::closeEvent(QCloseEvent *event)
{
    // The close box keeps the choices too, as the Close button and Escape do.
    cmdClose_Click();
    event->accept();
}

void ExportImagesDialog::cmdClose_Click()
{
    // The loop tests the first three buttons and leaves 3, BMP, when none is checked; with GIF
    // checked it stops at 2.
    int format = 3;
    for (int i = 0; i < 3; ++i)
        if (m_format[i]->isChecked()) {
            format = i;
            break;
        }
    const int quality = m_quality[0]->isChecked() ? 0 : m_quality[1]->isChecked() ? 1 : 2;
    m_params.set(IntKey::Exportimages_format, std::int16_t(format));
    m_params.set(IntKey::Exportimages_jpeg_quality, std::int16_t(quality));
    accept();
}

} // namespace qor::output
