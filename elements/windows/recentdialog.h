#pragma once
// fmToolACRecent: one list of recent import sources; OK returns the chosen value and format.
#include "elements/recentsources.h"

#include <QDialog>

class QListWidget;

namespace qor::core {
class Messages;
}

namespace qor::elements {

class RecentDialog : public QDialog {
public:
    RecentDialog(core::Messages &messages, QString refPath, QString mpcHost, QWidget *parent = nullptr);
    // Shows list type 1..6; the chosen entry, or an empty value and format -1.
    RecentSource run(int type);

private:
    void fill();

    core::Messages &m_messages;
    QString m_refPath, m_mpcHost;
    int m_type = 1;
    std::vector<RecentSource> m_rows;
    QListWidget *m_list = nullptr;
};

} // namespace qor::elements
