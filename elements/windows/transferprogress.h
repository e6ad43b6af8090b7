#pragma once
// The download of a window that waits for it: run on a worker thread while the window's events
// run, the legend and the size received updated, the wait cursor shown.
#include "elements/elementtransfer.h"

#include <QString>

#include <atomic>
#include <functional>

class QLineEdit;
class QWidget;

namespace qor::core {
class UiTexts;
}

namespace qor::elements {

core::TransferResult RunWindowTransfer(QWidget &window, const core::TransferRequest &request,
                                       std::atomic<bool> &cancel, QLineEdit &size, const core::UiTexts &texts,
                                       const std::function<void(const QString &)> &legend);

} // namespace qor::elements
