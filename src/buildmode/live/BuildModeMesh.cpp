// Build mode's preview meshes: each part a few quads of mesh data, drawn
// translucent and two-sided in the world's visuals.
#include "buildmode/live/BuildModeMesh.h"

#include "house/gen/mesh/MeshData.h"
#include "house/live/RoomWall.h"
#include "house/live/HouseHelpers.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/String.h"
#include "vectormath/Vector3.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/ResourceManager.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

constexpr float kTile = kTileSize;
// A room preview's walls stand this far to either side of the footprint's
// edge; a wall preview's faces this far from the wall line.
constexpr float kRoomWallHalfThickness = 3.0f;
// Both sides of the wall line get this offset, so a floor plan's strip is 12 units wide.
constexpr float kFloorPlanHalfThickness = 6.0f;
// A wall preview's ends move in by this much (a floor plan's move out).
constexpr float kWallEndChange = 2.0f;
// The sign is negative because the wall constructor adds the value to one end and subtracts it
// from the other. A wall from x = 0 to x = L then spans -4 to L + 4.
constexpr float kFloorPlanEndChange = -4.0f;
// A floor plan lies this far above its storey.
constexpr float kFloorPlanLift = 1.0f;
// The inner faces' texture stops short of the corners by this much.
constexpr float kInnerTextureInset = 0.0625f;
// A pool's inner faces stand this far inside it; its rim is this wide.
constexpr float kPoolEdgeInset = 1.0f;
constexpr float kPoolRim = 6.0f;
// A wall preview's picking box is this much wider across the wall.
constexpr float kPickWidening = 4.0f;
// The four (s, t) pairs follow Quad's corner order, so the texture is laid once over the quad
// whatever its size.
constexpr float kUnitSquare[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The parameter is 64 bits wide so that callers can widen tile coordinates before subtracting
// them. Equal coordinates give 0, which leaves an edge along one axis with no component on the
// other.
float Sign(int64_t value)
{
    return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f;
}

// Mesh data of positions and one texture set, written a quad at a time:
// corners first to fourth with their texture coordinates in the same order.
class QuadWriter {
public:
    // Each quad needs four vertices and, as two triangles, six indices. The count has to match the
    // calls to Quad that follow: a surplus quad is dropped there, and a missing one leaves
    // vertices unwritten.
    explicit QuadWriter(uint32_t quads)
        : m_Data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0, 4 * quads, 6 * quads, false, true)
    {
    }
    // Corners come as one edge and then the opposite edge in the same direction, not round the
    // outline. A wall face, for example, is top start, top end, bottom start, bottom end. The
    // texture values must keep the same order.
    void Quad(const Point3& a, const Point3& b, const Point3& c, const Point3& d, const float (&texture)[8])
    {
        // m_PositionsWritten counts floats, not vertices, and a quad takes 12 of them. For a
        // writer made for one quad the limit is 3 * 4 = 12: the first call passes with 0 + 12, and
        // a second returns with 12 + 12 = 24. The texture coordinates need no check of their own,
        // since they advance by 8 for every 12 position floats.
        if (m_Data.m_PositionsWritten + 12 > 3 * m_Data.m_VertexCount || !m_Data.m_Positions ||
            !m_Data.m_TexCoords0)
            return;
        for (const Point3* corner : {&a, &b, &c, &d}) {
            m_Data.m_Positions[m_Data.m_PositionsWritten++] = corner->getX();
            m_Data.m_Positions[m_Data.m_PositionsWritten++] = corner->getY();
            m_Data.m_Positions[m_Data.m_PositionsWritten++] = corner->getZ();
        }
        for (float value : texture)
            m_Data.m_TexCoords0[m_Data.m_TexCoords0Written++] = value;
    }
    // The reference points into the writer, so it is good only while the writer lives. The
    // constructors hand it straight to a Create method that builds its mesh before returning.
    const MeshData& Data() const { return m_Data; }

private:
    MeshData m_Data;
};

// Four upright faces on the lines x = left, right and z = near, far, from
// `top` down to `bottom`, in the order near, left, right, far. Texture s runs
// from `inset` to the side's tiles minus `inset`; t is 1 at the top.
void WriteFaces(QuadWriter& writer, float left, float right, float near, float far, float top, float bottom,
                float inset, float width, float depth)
{
    // The near and far faces run along x and so take their tiles from the width, while the left
    // and right faces below take theirs from the depth. With an inset of 0.0625 and a width of 3,
    // s runs from 0.0625 to 2.9375.
    const float zs[8] = {inset, 1.0f, width - inset, 1.0f, inset, 0.0f, width - inset, 0.0f};
    const float xs[8] = {inset, 1.0f, depth - inset, 1.0f, inset, 0.0f, depth - inset, 0.0f};
    writer.Quad({left, top, near}, {right, top, near}, {left, bottom, near}, {right, bottom, near}, zs);
    writer.Quad({left, top, near}, {left, top, far}, {left, bottom, near}, {left, bottom, far}, xs);
    writer.Quad({right, top, near}, {right, top, far}, {right, bottom, near}, {right, bottom, far}, xs);
    writer.Quad({left, top, far}, {right, top, far}, {left, bottom, far}, {right, bottom, far}, zs);
}

// Four flat quads at height y between an outer and an inner rectangle.
void WriteCap(QuadWriter& writer, float outLeft, float outRight, float outNear, float outFar, float inLeft,
              float inRight, float inNear, float inFar, float y)
{
    // The strips are trapezoids: the long edge lies on the outer rectangle and the short one on
    // the inner. Neighbours share the slanted edge between an outer and an inner corner, so the
    // four close the ring without overlapping.
    writer.Quad({outLeft, y, outNear}, {outRight, y, outNear}, {inLeft, y, inNear}, {inRight, y, inNear},
                kUnitSquare);
    writer.Quad({outLeft, y, outNear}, {inLeft, y, inNear}, {outLeft, y, outFar}, {inLeft, y, inFar}, kUnitSquare);
    writer.Quad({outRight, y, outNear}, {inRight, y, inNear}, {outRight, y, outFar}, {inRight, y, inFar},
                kUnitSquare);
    writer.Quad({inLeft, y, inFar}, {inRight, y, inFar}, {outLeft, y, outFar}, {outRight, y, outFar}, kUnitSquare);
}

// A ring `width` wide around the rectangle, at height y.
void WriteRing(QuadWriter& writer, float x0, float x1, float z0, float z1, float width, float y)
{
    // The given rectangle becomes the hole and only the outer edge moves. With x from 0 to 100 and
    // a width of 6, the ring's outer edge runs from -6 to 106.
    WriteCap(writer, x0 - width, x1 + width, z0 - width, z1 + width, x0, x1, z0, z1, y);
}

// The group previews hang in: the visuals of the scene's world, drawn with
// it; null without a scene or a prepared world.
::m3g::Group* PreviewGroup()
{
    // The scene is looked up on each call and not kept, so the answer can differ between two
    // previews.
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
    return world ? world->GetVisuals() : nullptr;
}

// Removal goes through the mesh's own parent and not through PreviewGroup, because the current
// scene may have changed since the mesh was hung. A null mesh, or one that was never hung, is left
// alone.
void Unhang(::m3g::Mesh* mesh)
{
    if (!mesh || !mesh->GetParent())
        return;
    if (::m3g::Group* group = mesh->GetParent()->AsGroup())
        group->RemoveChild(mesh);
}

// One preview mesh: alpha blended, both faces drawn, on its layer, textured
// (a repeating, linearly filtered texture unless it keeps the texture's
// defaults), tinted by its default vertex colour when one is given, and
// hung into the world's visuals.
midp::ReferenceCountedPointer<::m3g::Mesh> MakePreviewMesh(const MeshData& data, const char* texture,
                                                           bool depthTest, bool depthOffset, int layer,
                                                           const Color* colour)
{
    midp::ReferenceCountedPointer<::m3g::Texture2D> image = ResourceManager::LoadM3GTexture2D(CString(texture));
    // The colour pointer also decides the texture setup: the caps pass null and keep the texture's
    // own filtering and wrapping. Tinted parts need the repeat, since their texture coordinates
    // run past 1, by one unit for each tile.
    if (image && colour) {
        image->SetFiltering(::m3g::Texture2D::FILTER_LINEAR, ::m3g::Texture2D::FILTER_LINEAR);
        image->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
    }
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(data.CreateMesh(image.get(), nullptr));
    // An empty pointer goes back to the caller and ends up in the member, which is why the later
    // loops over the meshes have to expect null.
    if (!mesh)
        return mesh;
    ::m3g::AppearanceBase* appearance = mesh->GetAppearance(0);
    if (appearance) {
        appearance->SetLayer(layer);
        if (::m3g::CompositingMode* compositing = appearance->GetCompositingMode()) {
            compositing->SetBlending(::m3g::CompositingMode::ALPHA);
            // With the test off, a part is drawn even where nearer geometry would cover it. The
            // pool parts ask for this; the floor, wall and cap parts keep the test. The depth
            // offset below has a factor of 0 and negative units, which moves the depth by a
            // constant towards the viewer, so that a floor preview wins over a surface at almost
            // the same height.
            compositing->SetDepthTestEnable(depthTest);
            if (depthOffset)
                compositing->SetDepthOffset(0.0f, -4.0f);
        }
        // WriteFaces lists the corners of opposite sides in the same order, so both sides wind the
        // same way. With culling on, one of each pair would vanish from any viewpoint.
        if (::m3g::PolygonMode* polygon = appearance->GetPolygonMode())
            polygon->SetCulling(::m3g::PolygonMode::CULL_NONE);
    }
    // The mesh data holds no vertex colours, so the default colour applies to the whole mesh.
    // SetColor changes the same value later.
    if (colour && mesh->GetVertexBuffer())
        mesh->GetVertexBuffer()->SetDefaultColor(colour->GetARGB());
    // Without a group the mesh is still returned complete; it just hangs nowhere and is not drawn
    // with the world.
    if (::m3g::Group* group = PreviewGroup())
        group->AddChild(mesh.get());
    return mesh;
}

} // namespace

// The two flags interact in the constructor. Hiding the walls leaves the floor alone, hiding the
// floor leaves only the inner wall faces, and hiding both builds no mesh at all.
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

// This is the room preview cut down to its floor quad, with the caller's colour and its own lift
// above the storey.
std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateHightlightMesh(const Footprint& footprint, const Color& colour)
{
    RoomParameters parameters;
    parameters.m_Color = colour;
    parameters.m_HeightOffset = kHighlightLift;
    parameters.m_HideWalls = true;
    return std::make_unique<BuildModeMesh>(footprint, parameters);
}

// Hiding the edges drops the basin and its rim together, while the pavers are switched separately.
// The paver ring is one tile wide.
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

// The order of the ends matters: it decides on which side of the line the face stands and on which
// side the rim lies.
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

// Only the colour differs from CreateWallMesh; the shape is the same.
std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateDeleteFloorWallMesh(const std::shared_ptr<RoomWall>& wall)
{
    RoomParameters parameters;
    parameters.m_Color = kInvalidColour;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

// The preview stands one storey above the given wall, as a single face exactly on the wall line,
// without thickness or cap.
std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateAddFloorWallMesh(const std::shared_ptr<RoomWall>& wall)
{
    RoomParameters parameters;
    parameters.m_Color = kAddFloorColour;
    parameters.m_LevelOffset = 1;
    parameters.m_SingleFace = true;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

// What gets built is one flat strip along the wall, through the cap path, with no upright faces.
// The offset counts storeys from the wall's own floor.
std::unique_ptr<BuildModeMesh> BuildModeMesh::CreateFloorPlanMesh(const std::shared_ptr<RoomWall>& wall,
                                                                  int32_t storeyOffset)
{
    RoomParameters parameters;
    parameters.m_Color = Color::WHITE;
    parameters.m_LevelOffset = storeyOffset;
    parameters.m_FloorPlan = true;
    return std::make_unique<BuildModeMesh>(wall, parameters);
}

BuildModeMesh::BuildModeMesh(const Footprint& footprint, const PoolParameters& parameters)
{
    const float x0 = kTile * float(footprint.m_X);
    // The sum is made in 64 bits so that a large origin plus a size cannot overflow before it
    // becomes a float.
    const float x1 = kTile * float(int64_t(footprint.m_X) + footprint.m_Width);
    const float z0 = kTile * float(footprint.m_Z);
    const float z1 = kTile * float(int64_t(footprint.m_Z) + footprint.m_Depth);
    const float w = float(footprint.m_Width);
    const float d = float(footprint.m_Depth);

    if (!parameters.m_HideEdges) {
        // One quad is for the basin's floor and four are for its sides, which share a mesh and
        // therefore a tint and a layer.
        QuadWriter edges(5);
        const float in = kPoolEdgeInset;
        edges.Quad({x0, kPoolFloorY, z0}, {x1, kPoolFloorY, z0}, {x0, kPoolFloorY, z1}, {x1, kPoolFloorY, z1},
                   {0.0f, 0.0f, w, 0.0f, 0.0f, d, w, d});
        // The sides stand one unit inside the footprint but still carry w or d whole tiles of
        // texture, so the pattern ends on a tile at each corner.
        WriteFaces(edges, x0 + in, x1 - in, z0 + in, z1 - in, kPoolRimY, kPoolFloorY, 0.0f, w, d);
        CreatePoolEdgeMesh(edges.Data(), parameters.m_Color);

        QuadWriter rim(4);
        WriteRing(rim, x0, x1, z0, z1, kPoolRim, kPoolRimY);
        CreatePoolCapMesh(rim.Data());
    }
    if (!parameters.m_HidePavers) {
        QuadWriter pavers(4);
        // The ring leaves the pool itself open. With a paver width of 1, a pool 3 tiles wide gets
        // a ring whose outer edge is 5 tiles wide.
        WriteRing(pavers, x0, x1, z0, z1, kTile * float(parameters.m_PaverWidth), kPoolPaverY);
        CreatePoolPaverMesh(pavers.Data(), parameters.m_Color);
    }
}

BuildModeMesh::BuildModeMesh(const Tile& from, const Tile& to, const PoolParameters& parameters)
{
    const float ax = kTile * float(from.m_X);
    const float az = kTile * float(from.m_Z);
    const float bx = kTile * float(to.m_X);
    const float bz = kTile * float(to.m_Z);
    const float sx = Sign(int64_t(to.m_X) - from.m_X);
    const float sz = Sign(int64_t(to.m_Z) - from.m_Z);
    // This is the edge's direction turned by a quarter. An edge running towards +x has (sx, sz) =
    // (1, 0) and gives (0, 1), so the face stands on the +z side; swapping the ends puts it on the
    // -z side.
    const float nx = -sz;
    const float nz = sx;
    // The length in tiles keeps its sign. An edge from z = 5 to z = 2 gives -3, and because the
    // texture repeats, that still shows three tiles.
    const float u = to.m_Z != from.m_Z ? float(int64_t(to.m_Z) - from.m_Z) : float(int64_t(to.m_X) - from.m_X);

    QuadWriter face(1);
    face.Quad({ax + nx, kPoolRimY, az + nz}, {bx + nx, kPoolRimY, bz + nz}, {ax + nx, kPoolFloorY, az + nz},
              {bx + nx, kPoolFloorY, bz + nz}, {0.0f, 1.0f, u, 1.0f, 0.0f, 0.0f, u, 0.0f});
    CreatePoolEdgeMesh(face.Data(), parameters.m_Color);

    const float r = kPoolRim;
    QuadWriter rim(1);
    // The rim lies on the side away from the face. Its outer edge is longer than the line by r at
    // both ends, while its inner edge matches the line. For an edge from x = 0 to x = L along z =
    // 0, the outer edge runs from -6 to L + 6 at z = -6. This is the same slanted piece that
    // WriteCap makes, so rims of edges meeting at an outer corner fit together.
    rim.Quad({ax - r * sx - r * nx, kPoolRimY, az - r * sz - r * nz},
             {bx + r * sx - r * nx, kPoolRimY, bz + r * sz - r * nz}, {ax, kPoolRimY, az}, {bx, kPoolRimY, bz},
             kUnitSquare);
    CreatePoolCapMesh(rim.Data());
}

BuildModeMesh::BuildModeMesh(const Footprint& footprint, const RoomParameters& parameters)
{
    const float x0 = kTile * float(footprint.m_X);
    const float x1 = kTile * float(int64_t(footprint.m_X) + footprint.m_Width);
    const float z0 = kTile * float(footprint.m_Z);
    const float z1 = kTile * float(int64_t(footprint.m_Z) + footprint.m_Depth);
    const float w = float(footprint.m_Width);
    const float d = float(footprint.m_Depth);
    // The storey and the offset are added in 64 bits and only then narrowed to what FloorToWorldY
    // takes.
    const float y0 = FloorToWorldY(int32_t(int64_t(footprint.m_Floor) + parameters.m_LevelOffset));
    const float top = y0 + kWallHeight;

    if (!parameters.m_HideFloor) {
        // The offset lifts the floor quad only; the walls' top is measured from the storey's plain
        // height.
        const float y = y0 + parameters.m_HeightOffset;
        QuadWriter floor(1);
        floor.Quad({x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}, {0.0f, 0.0f, w, 0.0f, 0.0f, d, w, d});
        CreateFloorMesh(floor.Data(), parameters.m_Color);
    }
    if (parameters.m_HideWalls)
        return;
    // The faces stand on the ground also for upper storeys.
    const float h = kRoomWallHalfThickness;
    // The inner faces come first because they are wanted with or without the floor; the cap and
    // the outer faces follow only when the floor is shown.
    QuadWriter inner(4);
    WriteFaces(inner, x0 + h, x1 - h, z0 + h, z1 - h, top, 0.0f, kInnerTextureInset, w, d);
    CreateWallMesh(inner.Data(), parameters.m_Color, true);
    if (parameters.m_HideFloor)
        return;
    QuadWriter cap(4);
    // The band reaches from 3 units outside the footprint's edge to 3 units inside it, so it joins
    // the top edges of the outer and inner faces. Both sets of faces must use the same h, or gaps
    // open beside the cap.
    WriteCap(cap, x0 - h, x1 + h, z0 - h, z1 + h, x0 + h, x1 - h, z0 + h, z1 - h, top);
    CreateWallCapMesh(cap.Data());
    QuadWriter outer(4);
    WriteFaces(outer, x0 - h, x1 + h, z0 - h, z1 + h, top, 0.0f, 0.0f, w, d);
    CreateWallMesh(outer.Data(), parameters.m_Color, false);
}

BuildModeMesh::BuildModeMesh(const std::shared_ptr<RoomWall>& wall, const RoomParameters& parameters)
{
    // Without a wall the object holds no meshes and the bounds are not set here.
    if (!wall)
        return;
    const Tile fromTile = wall->GetFrom();
    const Tile toTile = wall->GetTo();
    float fx = kTile * float(fromTile.m_X);
    float fz = kTile * float(fromTile.m_Z);
    float tx = kTile * float(toTile.m_X);
    float tz = kTile * float(toTile.m_Z);
    // The single face takes precedence over the floor plan in both choices. With h at 0 the two
    // faces below coincide on the wall line.
    const float h = parameters.m_SingleFace ? 0.0f : parameters.m_FloorPlan ? kFloorPlanHalfThickness
                                                                             : kRoomWallHalfThickness;
    const float e = parameters.m_SingleFace ? 0.0f : parameters.m_FloorPlan ? kFloorPlanEndChange
                                                                             : kWallEndChange;
    // Along the axis the wall runs on in world coordinates, whatever its
    // direction: a wall running towards -x grows where one towards +x
    // shrinks.
    if (fx != tx) {
        fx += e;
        tx -= e;
    } else {
        fz += e;
        tz -= e;
    }
    const Vector3 n = wall->Normal();
    // The normal is scaled to the half thickness, so adding it gives one face and subtracting it
    // gives the other.
    const float nx = h * n.getX();
    const float nz = h * n.getZ();
    const float y0 = FloorToWorldY(int32_t(int64_t(wall->GetFloor()) + parameters.m_LevelOffset));
    // For a floor plan the top is just the height of the strip, one unit above the storey, and the
    // picking box is equally low.
    const float top = y0 + (parameters.m_FloorPlan ? kFloorPlanLift : kWallHeight);
    const float length = float(wall->Length());

    // Entries 0 and 1 are the top edge and 2 and 3 the bottom edge. The cap relies on this, as it
    // is spanned between the top edges of the two faces.
    const Point3 faceOne[4] = {{fx + nx, top, fz + nz}, {tx + nx, top, tz + nz}, {fx + nx, y0, fz + nz},
                               {tx + nx, y0, tz + nz}};
    const Point3 faceTwo[4] = {{fx - nx, top, fz - nz}, {tx - nx, top, tz - nz}, {fx - nx, y0, fz - nz},
                               {tx - nx, y0, tz - nz}};
    const float faceTexture[8] = {0.0f, 1.0f, length, 1.0f, 0.0f, 0.0f, length, 0.0f};
    if (!parameters.m_FloorPlan) {
        // The count has to agree with the Quad calls below, or the writer drops the second face.
        QuadWriter faces(parameters.m_SingleFace ? 1 : 2);
        faces.Quad(faceOne[0], faceOne[1], faceOne[2], faceOne[3], faceTexture);
        if (!parameters.m_SingleFace)
            faces.Quad(faceTwo[0], faceTwo[1], faceTwo[2], faceTwo[3], faceTexture);
        CreateWallMesh(faces.Data(), parameters.m_Color, true);
    }
    // A single face has no thickness, so a cap over it would have no area.
    if (!parameters.m_SingleFace) {
        QuadWriter cap(1);
        cap.Quad(faceOne[0], faceOne[1], faceTwo[0], faceTwo[1], kUnitSquare);
        CreateWallCapMesh(cap.Data());
    }

    // The box of the face corners, shown or not; the thin horizontal side
    // is widened so that a tap near the wall picks it.
    Point3 low = faceOne[0];
    Point3 high = faceOne[0];
    for (const Point3* face : {faceOne, faceTwo})
        for (int corner = 0; corner < 4; ++corner) {
            // Any corner may be the lowest on an axis, since the wall can run in either direction
            // and the normal can point either way. Hence the minimum and maximum are taken for
            // each axis separately.
            low = minPerElem(low, face[corner]);
            high = maxPerElem(high, face[corner]);
        }
    const Point3 centre = low + (high - low) * 0.5f;
    Vector3 half = (high - low) * 0.5f;
    // The shorter horizontal side is taken as the thickness, and a tie widens z. A room wall along
    // x has half a thickness of 3, which becomes 12, so the box is 24 units deep instead of 6. Its
    // length and height stay as they are.
    if (half.getX() >= half.getZ())
        half.setZ(half.getZ() * kPickWidening);
    else
        half.setX(half.getX() * kPickWidening);
    // Of the constructors here, only this one sets the bounds.
    m_BoundsMin = centre - half;
    m_BoundsMax = centre + half;
}

// The meshes are children of the world's group, so dropping the members alone would leave the
// previews hanging there and still drawn. Unhanging happens here while the members still hold
// their references.
BuildModeMesh::~BuildModeMesh()
{
    for (::m3g::Mesh* mesh : {m_FloorMesh.get(), m_OuterWallMesh.get(), m_WallMesh.get(), m_WallCapMesh.get(),
                              m_PoolEdgeMesh.get(), m_PoolCapMesh.get(), m_PoolPaverMesh.get()})
        Unhang(mesh);
}

// The value carries alpha as well, so it replaces the whole default colour. It also reaches the
// caps, which are created without a tint.
void BuildModeMesh::SetColor(const Color& colour)
{
    for (::m3g::Mesh* mesh : {m_FloorMesh.get(), m_OuterWallMesh.get(), m_WallMesh.get(), m_WallCapMesh.get(),
                              m_PoolEdgeMesh.get(), m_PoolCapMesh.get(), m_PoolPaverMesh.get()})
        if (mesh && mesh->GetVertexBuffer())
            mesh->GetVertexBuffer()->SetDefaultColor(colour.GetARGB());
}

// The list has to name every mesh member, as in SetColor and the destructor; a part left out would
// keep its old alpha.
void BuildModeMesh::SetAlpha(float alpha)
{
    for (::m3g::Mesh* mesh : {m_FloorMesh.get(), m_OuterWallMesh.get(), m_WallMesh.get(), m_WallCapMesh.get(),
                              m_PoolEdgeMesh.get(), m_PoolCapMesh.get(), m_PoolPaverMesh.get()})
        SetMeshAlpha(mesh, alpha);
}

void BuildModeMesh::CreateFloorMesh(const MeshData& data, const Color& colour)
{
    m_FloorMesh = MakePreviewMesh(data, kFloorTexture, true, true, kFloorLayer, &colour);
}

// The flag only picks the member. Assigning drops the reference to an earlier mesh without taking
// it out of the group, so each member may be filled only once; the constructors keep to that.
void BuildModeMesh::CreateWallMesh(const MeshData& data, const Color& colour, bool inner)
{
    (inner ? m_WallMesh : m_OuterWallMesh) = MakePreviewMesh(data, kWallTexture, true, false, kWallLayer, &colour);
}

void BuildModeMesh::CreateWallCapMesh(const MeshData& data)
{
    m_WallCapMesh = MakePreviewMesh(data, kCapTexture, true, false, kCapLayer, nullptr);
}

// The basin's floor goes through here too, so it shares the wall texture with the sides.
void BuildModeMesh::CreatePoolEdgeMesh(const MeshData& data, const Color& colour)
{
    m_PoolEdgeMesh = MakePreviewMesh(data, kWallTexture, false, false, kWallLayer, &colour);
}

void BuildModeMesh::CreatePoolCapMesh(const MeshData& data)
{
    m_PoolCapMesh = MakePreviewMesh(data, kCapTexture, false, false, kCapLayer, nullptr);
}

// The pavers use the floor's texture but are drawn on the walls' layer, and unlike the room's
// floor they have neither depth test nor offset.
void BuildModeMesh::CreatePoolPaverMesh(const MeshData& data, const Color& colour)
{
    m_PoolPaverMesh = MakePreviewMesh(data, kFloorTexture, false, false, kWallLayer, &colour);
}

} // namespace qf::app
