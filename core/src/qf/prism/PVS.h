// The potentially visible sets of a model: areas divided into cells, each
// cell naming the instances that can be seen from it with a bit code per
// instance, and the sectors the directions around a cell are divided into.
#pragma once

#include "qf/reflect/Object.h"
#include "qf/reflect/TypeOf.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qf::serialization {
class Object;
}

namespace qf::prism {

class Instance;

class PVSArea : public reflect::Object {
public:
    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    int32_t m_SectorYawSlices = 0;
    int32_t m_SectorPitchSlices = 0;
    reflect::ObjectRefVector m_Cells;
};

class PVSCell : public reflect::Object {
public:
    using VisibleInstance = std::pair<Ref<Instance>, uint32_t>;

    PVSCell();
    ~PVSCell() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    std::vector<VisibleInstance> m_Instances;
    Vectormath::Aos::Point3 m_Bounds[3];
    std::vector<VisibleInstance> m_Extra;
};

// Reads a cell: the pairs of "instances" and "bitcodes" both arrays have, and
// the three points of "bounds".
Ref<reflect::Object> DeserializePVSCell(reflect::DeserializationContext& context, const serialization::Object& stored);

Ref<reflect::Object> Constructor_PVSArea(reflect::DeserializationContext* context);
Ref<reflect::Object> Constructor_PVSCell(reflect::DeserializationContext* context);
void InitType_PVSArea();
void ShutdownType_PVSArea();
void InitType_PVSCell();
void ShutdownType_PVSCell();

} // namespace qf::prism
