// Build mode's preview meshes.
#include "buildmode/live/BuildModeMesh.h"

#include "house/gen/mesh/MeshData.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Mesh.h"

namespace qf::app {

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateRoomMesh(const Footprint& footprint, bool valid, bool hideFloor,
                                                             bool hideWalls)
{
    RoomParameters parameters;
    parameters.m_Color = valid ? kValidColour : kInvalidColour;
    parameters.m_HeightOffset = kRoomFloorLift;
    parameters.m_HideFloor = hideFloor;
    parameters.m_HideWalls = hideWalls;
    return std::make_unique<BuildModeMesh>(footprint, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateHightlightMesh(const Footprint& footprint, const Color& colour)
{
    RoomParameters parameters;
    parameters.m_Color = colour;
    parameters.m_HeightOffset = kHighlightLift;
    parameters.m_HideWalls = true;
    return std::make_unique<BuildModeMesh>(footprint, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreatePoolMesh(const Footprint& footprint, bool valid, bool hidePavers,
                                                             bool hideEdges)
{
    PoolParameters parameters;
    parameters.m_Color = valid ? kValidColour : kInvalidColour;
    parameters.m_HidePavers = hidePavers;
    parameters.m_HideEdges = hideEdges;
    parameters.m_PaverWidth = 1;
    return std::make_unique<BuildModeMesh>(footprint, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreatePoolEdgeMesh(const Tile& from, const Tile& to)
{
    PoolParameters parameters;
    parameters.m_Color = kValidColour;
    parameters.m_PaverWidth = 1;
    return std::make_unique<BuildModeMesh>(from, to, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateWallMesh(const std::shared_ptr<RoomWall>& wall)
{
    RoomParameters parameters;
    parameters.m_Color = kValidColour;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateDeleteFloorWallMesh(const std::shared_ptr<RoomWall>& wall)
{
    RoomParameters parameters;
    parameters.m_Color = kInvalidColour;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateAddFloorWallMesh(const std::shared_ptr<RoomWall>& wall)
{
    RoomParameters parameters;
    parameters.m_Color = kAddFloorColour;
    parameters.m_LevelOffset = 1;
    parameters.m_SingleFace = true;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateFloorPlanMesh(const std::shared_ptr<RoomWall>& wall,
                                                                  int32_t storeyOffset)
{
    RoomParameters parameters;
    parameters.m_Color = Color::WHITE;
    parameters.m_LevelOffset = storeyOffset;
    parameters.m_FloorPlan = true;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

// The meshes are built by the work that follows the interface.
BuildModeMesh::BuildModeMesh(const Footprint& footprint, const PoolParameters& parameters)
{
    (void)footprint;
    (void)parameters;
}

BuildModeMesh::BuildModeMesh(const Tile& from, const Tile& to, const PoolParameters& parameters)
{
    (void)from;
    (void)to;
    (void)parameters;
}

BuildModeMesh::BuildModeMesh(const Footprint& footprint, const RoomParameters& parameters)
{
    (void)footprint;
    (void)parameters;
}

BuildModeMesh::BuildModeMesh(const std::shared_ptr<RoomWall>& wall, const RoomParameters& parameters)
{
    (void)wall;
    (void)parameters;
}

BuildModeMesh::~BuildModeMesh() = default;

void BuildModeMesh::SetColor(const Color& colour)
{
    (void)colour;
}

void BuildModeMesh::SetAlpha(float alpha)
{
    (void)alpha;
}

} // namespace qf::app
