// A model of the render framework: its placed instances, its visibility
// areas, and a grid of light probes whose bulk data stays in the database it
// was read from.
#pragma once

#include "qf/prism/Asset.h"
#include "qf/reflect/TypeOf.h"
#include "qf/serialization/BulkItem.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::prism {

class Instance;
class PVSArea;

class Model : public IAsset {
public:
    Model();
    ~Model() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    // Reads the light-probe grid from "lightprobes"; a model without it has
    // no probes.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    // The references of the lists when they are of their class, else null.
    Instance* GetInstance(int index) const;
    PVSArea* GetPVSArea(int index) const;

    reflect::ObjectRefVector m_Instances;
    reflect::ObjectRefVector m_PVSAreas;

    float m_ProbeCellSize = 0.0f;
    // 1 / m_ProbeCellSize, so that a position finds its cell by a multiply.
    float m_ProbeCellSizeReciprocal = 0.0f;
    int32_t m_ProbeStride = 0;
    int32_t m_ProbeGridHeight = 0;
    int32_t m_ProbeGridWidth = 0;
    float m_ProbeGridMinX = 0.0f;
    float m_ProbeGridMinZ = 0.0f;
    int32_t m_ProbeCount = 0;
    // Keeps the database whose bytes the probe items may view.
    std::shared_ptr<serialization::Database> m_ProbeDatabase;
    serialization::BulkItem m_Probes;
    serialization::BulkItem m_ProbeIndices;
    serialization::BulkItem m_ProbeCells;
};

Ref<reflect::Object> Constructor_Model(reflect::DeserializationContext* context);
void InitType_Model();
void ShutdownType_Model();

} // namespace qf::prism
