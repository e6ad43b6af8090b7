#pragma once
// The camera tab's acquisition options as the dialog's texts: filled from the ACQ_option_
// settings, checked, and stored.
#include "core/settings/paramstore.h"

#include <QString>

namespace qor::observing {

// The acquisition options: OK runs every check first and stores nothing on a failure.
struct AcquisitionOptionsForm {
    QString sampling, timeout, circle1, circle2, maxShift;
    QString temp1, temp2, slope1, slope2, slope3, delay1, delay2, wuTime;
    int interfaceIndex = 0, targetWidth = 0, edgeExtension = 1, starRotation = 1;
    bool displayInfoWindow = true, displayCircles = true, logTemp = false;
};
AcquisitionOptionsForm FillAcquisitionOptions(const core::ParamStore &p);
// 0 when every check passes, else the UI text of the first that fails. Integer texts beyond
// 16 bits fail with their box's message.
int ValidateAcquisitionOptions(const AcquisitionOptionsForm &f);
void StoreAcquisitionOptions(const AcquisitionOptionsForm &f, core::ParamStore &p);

} // namespace qor::observing
