// The soft shadow a house casts on the ground around its outline. Until the
// house geometry generator lands it counts nothing and writes nothing.
#pragma once

namespace Vectormath::Aos {
class Matrix4;
}

namespace qf::app {

class MeshData;
class OutlineGenerator;

class ShadowMesh {
public:
    ShadowMesh(const OutlineGenerator& outline, int flags);
    int GetVertexCount() const { return m_VertexCount; }
    int GetIndexCount() const { return m_IndexCount; }
    // Writes the shadow into mesh data sized by the two counts.
    void Generate(MeshData& data, const Vectormath::Aos::Matrix4& transform, int flags) const;

private:
    int m_VertexCount = 0;
    int m_IndexCount = 0;
};

} // namespace qf::app
