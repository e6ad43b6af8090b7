// The extended-object source bound to the computation library.
#include "chart/layers/extendedobjects.h"

#include "vur/computeobjects.h"

namespace qor::chart {

ExtendedObjectSource LibraryExtendedObjectSource()
{
    // The lambdas capture nothing, so the returned source can be copied and kept without depending
    // on another object's lifetime.
    ExtendedObjectSource s;
    s.getExtendedObject = [](const QByteArray &name, std::int32_t capacity, double *outline,
                             std::int16_t &valueCount, float &ra, float &de, double &labelX, double &labelY,
                             std::int32_t &error) {
        // The concatenation owns its bytes and ends in an explicit NUL, so the pointer stays valid
        // and terminated during the call even if the name wraps raw, unterminated data.
        const QByteArray z = name + '\0';
        return vur::GetExtendedObject(z.constData(), capacity, outline, valueCount, ra, de, labelX, labelY, error);
    };
    s.buildExtendedObjectList = [](std::int32_t capacity, std::int16_t &nameCount, char *buffer, std::int32_t &error) {
        return vur::BuildExtendedObjectList(capacity, nameCount, buffer, error);
    };
    s.failureDetail = [] { return QString::fromLocal8Bit(vur::LastDataFileFailure()); };
    return s;
}

} // namespace qor::chart
