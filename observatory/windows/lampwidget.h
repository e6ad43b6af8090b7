#pragma once
// An indicator lamp of the observatory console: a 13 × 13-pixel round lamp with a grey rim
// and a white highlight, in one of the six lamp colours, drawn by us.
#include "observatory/link/consolestate.h"

#include <QWidget>

namespace qor::observatory {

class LampWidget : public QWidget {
    Q_OBJECT
public:
    explicit LampWidget(QWidget *parent = nullptr);
    void setState(int state);
    int state() const { return m_state; }
    // Paints counted since creation (tests check that a steady state repaints nothing).
    int paintCount() const { return m_paints; }
    static QColor colourOf(int state);
    QSize sizeHint() const override { return {15, 15}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_state = LampGrey;
    int m_paints = 0;
};

} // namespace qor::observatory
