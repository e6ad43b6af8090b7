#pragma once
// The tracking-rate drift dialog: a drift per axis in arcseconds per 24 h, stepped by the
// increment typed beside it; Apply stores each drift and has the mount layer send it.
#include "core/settings/paramstore.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QSpinBox;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

class DriftDialog : public QDialog {
    Q_OBJECT
public:
    // `send` runs a mount command (701 right ascension, 702 declination); `report` is the
    // hand controller's message list.
    DriftDialog(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                std::function<void(int code)> send, std::function<void(const QString &)> report,
                QWidget *parent = nullptr);

    void fill();
    void apply();
    void resetValues();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void incrementChanged(QLineEdit *box, QSpinBox *spin);

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    std::function<void(int)> m_send;
    std::function<void(const QString &)> m_report;
    QSpinBox *m_ra = nullptr, *m_de = nullptr;
    QLineEdit *m_incrRa = nullptr, *m_incrDe = nullptr;
};

} // namespace qor::telescope
