/*
 * Lets the user tick which of nine markers, in three groups of three, are written to a file. Each
 * show event replaces the ticks with the marker selection held in the parameter store; the user
 * then changes them by hand or with the two buttons that set or clear them all. OK runs accept(),
 * which asks the supplied chooser for a path, confirms an overwrite, and hands path, ticks and
 * current settings to WriteFieldMarkerFile. Giving up at either question closes the dialog as
 * rejected, with nothing written.
 */
#include "chart/windows/fieldmarkersavedialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::chart {

using qor::core::IntKey;
using qor::core::StrKey;

FieldMarkerSaveDialog::FieldMarkerSaveDialog(qor::core::ParamStore &params, qor::core::Messages &messages,
                                             QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages)
{
    const qor::core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmFieldMarkerSave"));
    setWindowTitle(t.text(6109));
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(t.text(6116), this));
    const int frames[3] = {797, 804, 808};
    const char *names[3] = {"chkEyepiece", "chkFinder", "chkCCD"};
    // A box's number is 3 * group + place, the order ticks() and setTicks() rely on: the second
    // box of the third group is 3 * 2 + 1 = 7.
    for (int k = 0; k < 3; ++k) {
        auto *frame = new QGroupBox(t.text(frames[k]), this);
        auto *row = new QHBoxLayout(frame);
        for (int i = 0; i < 3; ++i) {
            // The first two groups share texts 6110 to 6112; the third has its own, 6113 to 6115.
            const int caption = k == 2 ? 6113 + i : 6110 + i;
            m_boxes[3 * k + i] = new QCheckBox(t.text(caption), frame);
            m_boxes[3 * k + i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[k])).arg(i));
            row->addWidget(m_boxes[3 * k + i]);
        }
        main->addWidget(frame);
    }
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(t.text(6123), this);
    all->setObjectName(QStringLiteral("cmdAll"));
    auto *none = new QPushButton(t.text(6124), this);
    none->setObjectName(QStringLiteral("cmdNone"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(t.text(813), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    for (auto *b : {all, none, ok, cancel}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(all, &QPushButton::clicked, this, [this] { FieldMarkerTicks t; t.fill(true); setTicks(t); });
    connect(none, &QPushButton::clicked, this, [this] { setTicks(FieldMarkerTicks{}); });
    connect(ok, &QPushButton::clicked, this, &FieldMarkerSaveDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FieldMarkerSaveDialog::reject);
    main->addLayout(buttons);
}

FieldMarkerTicks FieldMarkerSaveDialog::ticks() const
{
    FieldMarkerTicks t{};
    for (int i = 0; i < 9; ++i)
        t[std::size_t(i)] = m_boxes[i]->checkState() == Qt::Checked;
    return t;
}

void FieldMarkerSaveDialog::setTicks(const FieldMarkerTicks &ticks)
{
    for (int i = 0; i < 9; ++i)
        m_boxes[i]->setChecked(ticks[std::size_t(i)]);
}

void FieldMarkerSaveDialog::showEvent(QShowEvent *event)
{
    FieldMarkerTicks t{};
    const int type = m_params.get(IntKey::Fm_type);
    const IntKey first[3] = {IntKey::Fm_eyepiece_0, IntKey::Fm_finder_0, IntKey::Fm_ccd_0};
    const IntKey fixed[3] = {IntKey::Fm_eyepiece_1, IntKey::Fm_finder_1, IntKey::Fm_ccd_1};
    const IntKey option[3] = {IntKey::Fm_eyepiece_opt, IntKey::Fm_finder_opt, IntKey::Fm_ccd_opt};
    // A type outside 0 to 2 leaves all nine boxes clear. Otherwise only that type's group can be
    // ticked: with type 1, a fixed value of 1 and an option of 0, box 3 * 1 + 1 = 4 is set; a
    // nonzero option sets box 5 instead, so those two are never preset together.
    if (type >= 0 && type <= 2) {
        t[std::size_t(3 * type)] = m_params.get(first[type]) == 1;
        if (m_params.get(fixed[type]) == 1)
            t[std::size_t(3 * type + (m_params.get(option[type]) != 0 ? 2 : 1))] = true;
    }
    setTicks(t);
    QDialog::showEvent(event);
}

void FieldMarkerSaveDialog::accept()
{
    const qor::core::UiTexts &t = m_messages.texts();
    QString folder = m_params.get(StrKey::Field_markers_default_dir);
    // A remembered folder that no longer exists is dropped, and the chooser gets an empty one.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    // With no chooser set the path stays empty, which counts as a cancel.
    const QString path = m_chooser ? m_chooser(folder, t.text(6117) + u'|' + t.text(6118)) : QString();
    if (path.isEmpty()) {
        QDialog::reject();
        return;
    }
    if (QFileInfo::exists(path)) {
        const auto answer = m_messages.sink().ask(qor::core::MessageIcon::Warning, t.text(6120), path + t.text(6119),
                                                  qor::core::Yes | qor::core::No, qor::core::No);
        if (answer != qor::core::Yes) {
            QDialog::reject();
            return;
        }
    }
    m_params.set(StrKey::Field_markers_default_dir, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    const FieldMarkerTicks chosen = ticks();
    // The dialog closes as accepted before the file is written, so its result does not tell
    // whether the write succeeded.
    QDialog::accept();
    WriteFieldMarkerFile(path, chosen, FieldMarkerSettings::fromStore(m_params), m_messages);
}

} // namespace qor::chart
