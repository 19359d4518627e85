// Models: their lists, the light-probe grid read after the graph is built,
// and the reflected type.
#include "qf/prism/Model.h"

#include "qf/prism/Instance.h"
#include "qf/prism/PVS.h"
#include "qf/prism/PrismFields.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/reflect/StaticTypeRegisterNode.h"
#include "qf/reflect/StaticTypeSlot.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/Object.h"

#include <algorithm>
#include <cmath>

namespace qf::prism {

namespace {

// Reads a model in two parts. The reflected type built here describes the two reference lists by
// name and member offset, while the light-probe grid has no registered fields and is read by
// OnDeserialized from the stored object. The static slot owns the making of the type, and
// GetStaticType, InitType_Model and ShutdownType_Model all go through it. The getters then hand
// out list entries by index, checked for range and class.
reflect::Type* MakeModelType()
{
    using namespace serialization;
    auto* type = new reflect::Type("Model", IAsset::GetStaticType(), &Constructor_Model);
    type->AddRef();
    type->SetSerializationName("Model");
    // Offsets are measured as the distance between a member and the object that holds it, so a
    // real Model is needed for a moment. Only the numbers outlive it.
    const Model probe;
    internal::AddStoredField<reflect::ObjectRefVector>(*type, "m_Instances", "instances", TYPE_OBJECT,
                                                       internal::OffsetOf(probe, &Model::m_Instances));
    internal::AddStoredField<reflect::ObjectRefVector>(*type, "m_PVSAreas", "pvs_areas", TYPE_OBJECT,
                                                       internal::OffsetOf(probe, &Model::m_PVSAreas));
    return type;
}

// constinit has the slot ready before start-up code runs, so the register node below can refer to
// it whatever order the files are initialised in.
constinit reflect::internal::StaticTypeSlot s_ModelType(&MakeModelType);
const reflect::StaticTypeRegisterNode s_StaticTypeRegisterNode_Model(&InitType_Model, &ShutdownType_Model);

template <class T>
T ReadCount(const serialization::Object& object, const char* name)
{
    // Counts and sizes read from outside are never negative.
    return std::max(object.Get<T>(name, T(0)), T(0));
}

} // namespace

Model::Model() = default;

Model::~Model() = default;

const reflect::Type* Model::GetType() const
{
    return GetStaticType();
}

const reflect::Type* Model::GetStaticType()
{
    return s_ModelType.Get();
}

Instance* Model::GetInstance(int index) const
{
    // A null entry or one of another class comes out of dynamic_cast as null. The pointer is
    // borrowed: the list keeps the reference.
    return index >= 0 && size_t(index) < m_Instances.size() ? dynamic_cast<Instance*>(m_Instances[size_t(index)].get())
                                                            : nullptr;
}

PVSArea* Model::GetPVSArea(int index) const
{
    return index >= 0 && size_t(index) < m_PVSAreas.size() ? dynamic_cast<PVSArea*>(m_PVSAreas[size_t(index)].get())
                                                           : nullptr;
}

void Model::OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored)
{
    const serialization::Object probes = stored.GetObject("lightprobes");
    if (!probes.IsValid()) {
        // Only the count is reset, so test m_ProbeCount before using the other grid members.
        m_ProbeCount = 0;
        return;
    }
    m_ProbeCellSize = probes.Get<float>("grid_size", 0.0f);
    m_ProbeGridWidth = ReadCount<int32_t>(probes, "grid_width");
    m_ProbeGridHeight = ReadCount<int32_t>(probes, "grid_height");
    m_ProbeGridMinX = probes.Get<float>("grid_min_x", 0.0f);
    m_ProbeGridMinZ = probes.Get<float>("grid_min_z", 0.0f);
    m_ProbeStride = ReadCount<int32_t>(probes, "probe_stride");
    m_ProbeCount = ReadCount<int32_t>(probes, "probe_count");
    m_ProbeCells = probes.GetBulkItem("cells");
    m_Probes = probes.GetBulkItem("probes");
    m_ProbeIndices = probes.GetBulkItem("indices");
    m_ProbeDatabase = context.GetDatabase();
    // A grid without a usable cell size maps every position to the first
    // cell rather than to an infinite or undefined one.
    const bool usable = std::isfinite(m_ProbeCellSize) && m_ProbeCellSize > 0.0f;
    // A cell size of 2 gives 0.5; zero, negative, infinite and NaN sizes give 0. m_ProbeCellSize
    // itself keeps the stored value.
    m_ProbeCellSizeReciprocal = usable ? 1.0f / m_ProbeCellSize : 0.0f;
}

Ref<reflect::Object> Constructor_Model(reflect::DeserializationContext*)
{
    return Ref<reflect::Object>(new Model());
}

void InitType_Model()
{
    s_ModelType.Init();
}

void ShutdownType_Model()
{
    s_ModelType.Shutdown();
}

} // namespace qf::prism
