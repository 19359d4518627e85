// Test support for build mode's previews and overlay: the positions and
// texture coordinates of a mesh read back, and a registered scene whose
// world has visuals for the previews to hang in.
#pragma once

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/ZebWorld.h"

#include <vector>

namespace qf::app::test {

inline std::vector<float> MeshFloats(const ::m3g::Mesh* mesh, int unit)
{
    std::vector<float> values;
    const ::m3g::VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    if (!buffer)
        return values;
    float scaleBias[4] = {};
    const ::m3g::VertexArray* array = unit < 0 ? buffer->GetPositions(scaleBias) : buffer->GetTexCoords(unit, scaleBias);
    if (!array)
        return values;
    values.resize(size_t(array->GetVertexCount() * array->GetComponentCount()));
    array->Get(0, array->GetVertexCount(), values.data());
    return values;
}

inline std::vector<float> MeshPositions(const ::m3g::Mesh* mesh)
{
    return MeshFloats(mesh, -1);
}

inline std::vector<float> MeshTexCoords(const ::m3g::Mesh* mesh)
{
    return MeshFloats(mesh, 0);
}

// A world whose visuals exist without a prepared location.
class PreviewWorld : public ZebWorld {
public:
    PreviewWorld() { m_Visuals = new ::m3g::Group(); }
};

// The registered scene of a test: it shows the world it is given.
class PreviewScene : public IPlacedObjectScene {
public:
    explicit PreviewScene(ZebWorld* world) : m_World(world) { SetCurrent(this); }
    ~PreviewScene()
    {
        if (GetCurrent() == this)
            SetCurrent(nullptr);
    }
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }

private:
    ZebWorld* m_World;
};

} // namespace qf::app::test
