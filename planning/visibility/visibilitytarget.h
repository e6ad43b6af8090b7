#pragma once
// The visibility target: the one object whose altitude curve the visibility window draws
// beside the ticked solar-system bodies, and the five ways a request sets it.
#include "vur/chartrecords.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace qor::planning {

struct VisibilityTarget {
    std::int16_t FromChartObject = 0; // -1 copied from a chart object (modes 1 and 4)
    QString Name;
    std::int16_t Kind = -1;
    std::int16_t Catalogue = -1;
    std::int16_t StarFlags = -1;
    float RightAscension = -1000.0f; // radians, J2000; -1000: no target
    float Declination = -1000.0f;
    std::int16_t BodyIndex = -1;
    std::int32_t SourceIndex = -1; // catalogues 8 and 9: the element record's key
    std::int16_t ExtendedIndex = -1;

    bool drawable() const { return RightAscension > -1000.0f; }
    bool isSolarSystemBody() const { return Kind == 22 && Catalogue == 7; }
};

// What mode 2 passes (the planner's entry).
struct TargetValues {
    QString name;
    std::int16_t kind = -1, catalogue = -1;
    float rightAscension = -1000.0f, declination = -1000.0f;
    std::int16_t bodyIndex = -1;
    std::int32_t sourceIndex = -1;
};

// The target of ShowVisibilityForObject's modes: 0 cleared, 1 and 4 copied from a chart
// object (CurrentObject, PickedObject), 2 the given values, 3 and any other value unchanged.
void SetVisibilityTarget(VisibilityTarget &target, int mode, const vur::ChartObject *object,
                         const TargetValues &values = {});

// The title of the graphs for the target (empty: no title). Lookups the title needs from
// the rest of the program.
struct TitleLookups {
    std::function<QString(int text)> texts;
    std::function<QString(int body)> bodyName;                // UI texts 385..394
    std::function<QString(std::int32_t key)> elementTitle; // "(number) name" of an element record, by its key
    std::function<QString(int index)> extendedObjectName;
    std::function<QString(float ra, float dec)> atlasObjectName; // catalogue 5
};
QString VisibilityTitle(const VisibilityTarget &target, const TitleLookups &lookups);

// Visibility_solar_system: ten flags "0"/"1" joined by ","; anything else unticks all ten.
std::array<bool, 10> BodiesFromSetting(const QString &text);
QString BodiesToSetting(const std::array<bool, 10> &bodies);

} // namespace qor::planning
