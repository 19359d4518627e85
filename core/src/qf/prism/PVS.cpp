// Visibility areas and cells, and their reflected types.
#include "qf/prism/PVS.h"

#include "qf/prism/Instance.h"
#include "qf/prism/PrismFields.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <algorithm>

namespace qf::prism {

namespace {

// Describes areas and cells to the reflection system in two different ways. An area's members each
// match one stored field, so they are registered by name and offset. A cell joins two stored
// arrays into one list of pairs, so its type names DeserializePVSCell, which builds and fills the
// cell by hand. That function resolves instances through the context, so cells share them with the
// model's list.
reflect::Type* MakePVSAreaType()
{
    using namespace serialization;
    auto* type = new reflect::Type("PVSArea", reflect::Object::GetStaticType(), &Constructor_PVSArea);
    type->AddRef();
    type->SetSerializationName("PVSArea");
    const PVSArea probe;
    internal::AddStoredField<int>(*type, "m_SectorYawSlices", "sector_yaw_slices", TYPE_INT32,
                                  internal::OffsetOf(probe, &PVSArea::m_SectorYawSlices));
    internal::AddStoredField<int>(*type, "m_SectorPitchSlices", "sector_pitch_slices", TYPE_INT32,
                                  internal::OffsetOf(probe, &PVSArea::m_SectorPitchSlices));
    internal::AddStoredField<reflect::ObjectRefVector>(*type, "m_Cells", "cells", TYPE_OBJECT,
                                                       internal::OffsetOf(probe, &PVSArea::m_Cells));
    return type;
}

reflect::Type* MakePVSCellType()
{
    auto* type = new reflect::Type("PVSCell", reflect::Object::GetStaticType(), &Constructor_PVSCell);
    type->AddRef();
    type->SetSerializationName("PVSCell");
    // This function does all the reading for a cell, and no fields are registered here. A new
    // stored member of PVSCell therefore has to be read there.
    type->SetDeserializer(&DeserializePVSCell);
    return type;
}

constinit reflect::internal::StaticTypeSlot s_PVSAreaType(&MakePVSAreaType);
constinit reflect::internal::StaticTypeSlot s_PVSCellType(&MakePVSCellType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_PVSArea(&InitType_PVSArea, &ShutdownType_PVSArea);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_PVSCell(&InitType_PVSCell, &ShutdownType_PVSCell);

} // namespace

const reflect::Type* PVSArea::GetType() const
{
    return GetStaticType();
}

const reflect::Type* PVSArea::GetStaticType()
{
    return s_PVSAreaType.Get();
}

PVSCell::PVSCell()
{
    // Gives the points defined values even when a cell comes from Constructor_PVSCell and nothing
    // is read into it.
    for (Vectormath::Aos::Point3& point : m_Bounds)
        point = Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f);
}

PVSCell::~PVSCell() = default;

const reflect::Type* PVSCell::GetType() const
{
    return GetStaticType();
}

const reflect::Type* PVSCell::GetStaticType()
{
    return s_PVSCellType.Get();
}

Ref<reflect::Object> DeserializePVSCell(reflect::DeserializationContext& context, const serialization::Object& stored)
{
    Ref<PVSCell> cell(new PVSCell());
    const serialization::Array instances = stored.GetArray("instances");
    const serialization::Array bitcodes = stored.GetArray("bitcodes");
    // Three instances with five codes give three pairs; the surplus of the longer array is
    // ignored.
    const int count = std::min(instances.Size(), bitcodes.Size());
    // A negative count cast to size_t would ask for an enormous reserve, so it is raised to 0
    // first.
    cell->m_Instances.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const Ref<reflect::Object> object = context.GetObject(instances.GetObject(i));
        // An object of another class becomes a null instance but still takes its place, so pair i
        // always matches entry i of both arrays. The pair takes its own reference before the local
        // one ends.
        cell->m_Instances.emplace_back(Ref<Instance>(dynamic_cast<Instance*>(object.get())),
                                       bitcodes.Get<uint32_t>(i, 0u));
    }
    const serialization::Array bounds = stored.GetArray("bounds");
    // The loop follows the size of m_Bounds, not that of the stored list, so further stored points
    // are ignored. A missing coordinate reads as 0.
    for (int i = 0; i < 3; ++i) {
        const serialization::Object point = bounds.GetObject(i);
        cell->m_Bounds[i] = Vectormath::Aos::Point3(point.Get<float>("x", 0.0f), point.Get<float>("y", 0.0f),
                                                    point.Get<float>("z", 0.0f));
    }
    // The returned reference is taken before the local one is released, so the cell never drops to
    // zero references in between.
    return Ref<reflect::Object>(cell.get());
}

Ref<reflect::Object> Constructor_PVSArea(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new PVSArea());
}

Ref<reflect::Object> Constructor_PVSCell(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new PVSCell());
}

void InitType_PVSArea() { s_PVSAreaType.Init(); }
void ShutdownType_PVSArea() { s_PVSAreaType.Shutdown(); }
void InitType_PVSCell() { s_PVSCellType.Init(); }
void ShutdownType_PVSCell() { s_PVSCellType.Shutdown(); }

} // namespace qf::prism
