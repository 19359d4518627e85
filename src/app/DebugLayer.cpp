// The developer overlay's switches, the fingers' trails and the drawing of
// its screen and floor parts; the objects' and Zebs' markers are in
// DebugLayerMarkers.cpp.
#include "app/DebugLayer.h"

#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "game/IGameApplication.h"
#include "people/live/PathfindComponent.h"
#include "people/live/ZebObject.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"
#include "world/live/ZebWorld.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

// The attribute bits that decide whether a tile shows at all, and those
// whose colours are summed into its fill (the wall bits and the occupancy
// and traffic counts take no part).
constexpr uint32_t kDebugLayerShownBits = 0x00000FFFu | 0xFFE00000u;
// Bits 0 to 2, 7 to 11 and 21 to 29. Bits 30 and 31 count as shown but have no colour, so a tile
// with only those passes the first test in GetAttributeQuads and still yields no rectangle.
constexpr uint32_t kDebugLayerColouredBits = 0x7u | 0xF80u | 0x3FE00000u;
// Bits 3 to 6, one for each side of the tile. They are drawn in red as edges, or as a whole tile
// when all four are set.
constexpr uint32_t kDebugLayerWallBits = 0x78u;

// A point a pathfinder has not been given yet.
bool DebugLayerPointIsSet(const Point3& point)
{
    // Only x and z are tested, as the floor drawing uses no height. A NaN fails the comparison too
    // and so counts as not set.
    return std::fabs(point.getX()) < 1.0e30f && std::fabs(point.getZ()) < 1.0e30f;
}

// Pixel (0, 0) at the top-left corner, y down.
Matrix4 DebugLayerPixelProjection(float width, float height)
{
    // The vectors are the matrix's columns. Pixel (0, 0) goes to (-1, 1) and (width, height) to
    // (1, -1); at a width of 1024, x = 512 lands on 0.
    return Matrix4(Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -2.0f / height, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, -1.0f, 0.0f), Vector4(-1.0f, 1.0f, 0.0f, 1.0f));
}

// One entry may stand for several bits. ATTRIB_NONWALKABLE and Walls both carry 0x78, so they read
// and change the same four bits and always show the same state.
struct DebugLayerAttributeEntry {
    const char* m_Path;
    uint32_t m_Bits;
};

// In the menu's order; the wall-occlusion switch follows its attribute's
// entry.
constexpr DebugLayerAttributeEntry kDebugLayerAttributeEntries[] = {
    { "Debug Layer/Attributes/ATTRIB_ROOM | ROAD_CENTRE", 1u << 0 },
    { "Debug Layer/Attributes/ATTRIB_DOOR | SIDEWALK", 1u << 1 },
    { "Debug Layer/Attributes/ROAD", 1u << 10 },
    { "Debug Layer/Attributes/ATTRIB_WINDOW | ROAD_LEFT", 1u << 2 },
    { "Debug Layer/Attributes/ATTRIB_OBJECT", 1u << 7 },
    { "Debug Layer/Attributes/ATTRIB_NOBUILD", 1u << 8 },
    { "Debug Layer/Attributes/ATTRIB_NONWALKABLE", 0x78u },
    { "Debug Layer/Attributes/ATTRIB_OBJECT_INTEREST_POINT", 1u << 21 },
    { "Debug Layer/Attributes/ATTRIB_DEBUG_WALL_OCCLUSION", 1u << 22 },
    { "Debug Layer/Attributes/ATTRIB_BUILD_EDIT", 1u << 23 },
    { "Debug Layer/Attributes/ATTRIB_FOOTPATH", 1u << 9 },
    { "Debug Layer/Attributes/Walls", 0x78u },
    { "Debug Layer/Attributes/Pool", 1u << 24 },
    { "Debug Layer/Attributes/Poolside", 1u << 25 },
    { "Debug Layer/Attributes/ATTRIB_STAIRS", 1u << 27 },
    { "Debug Layer/Attributes/ATTRIB_DOLL", 1u << 28 },
    { "Debug Layer/Attributes/ATTRIB_NOGROUND", 1u << 11 },
};

// The menu is given raw pointers into the settings, so these must stay at one address until the
// entries are removed. The layer sees to that by owning them through a unique_ptr and removing the
// entries in its destructor.
void DebugLayerRegister(DebugLayer::Settings& s)
{
    using qf::debug::DebugMenu;
    DebugMenu::Add("Debug Layer/Enabled", &s.m_Enabled);
    DebugMenu::Add("Debug Layer/Background Opacity", &s.m_BackgroundOpacity, 0, 255);
    DebugMenu::Add("Debug Layer/Show Grid", &s.m_ShowGrid);
    DebugMenu::Add("Debug Layer/Show Grid Coordinates", &s.m_ShowGridCoordinates);
    DebugMenu::Add("Debug Layer/Show Attributes", &s.m_ShowAttributes);
    DebugMenu::Add("Debug Layer/Show Pathfinding", &s.m_ShowPathfinding);
    DebugMenu::Add("Debug Layer/Show Hotspots", &s.m_ShowHotspots);
    DebugMenu::Add("Debug Layer/Show Interaction Points", &s.m_ShowInteractionPoints);
    DebugMenu::Add("Debug Layer/Show Interaction Points Names", &s.m_ShowInteractionPointNames);
    DebugMenu::Add("Debug Layer/Show Zeb Interaction Points", &s.m_ShowZebInteractionPoints);
    DebugMenu::Add("Debug Layer/Show Zeb Actions", &s.m_ShowZebActions);
    DebugMenu::Add("Debug Layer/Show Zeb Animations", &s.m_ShowZebAnimations);
    DebugMenu::Add("Debug Layer/Show Object Bounding Boxes", &s.m_ShowObjectBoundingBoxes);
    DebugMenu::Add("Debug Layer/Show Object Animations", &s.m_ShowObjectAnimations);
    DebugMenu::Add("Debug Layer/Show Object Type", &s.m_ShowObjectType);
    DebugMenu::Add("Debug Layer/Show Object Names", &s.m_ShowObjectNames);
    DebugMenu::Add("Debug Layer/Show Pointer Movement", &s.m_ShowPointerMovement);
    DebugMenu::Add("Debug Layer/Show Zeb Positions", &s.m_ShowZebPositions);
    DebugMenu::Add("Debug Layer/Attribute Opacity", &s.m_AttributeOpacity, 0, 255);
    // The lambdas outlive this function, so they capture the mask's address and a copy of the
    // bits, not the loop's entry.
    uint32_t* mask = &s.m_AttributeMask;
    for (const DebugLayerAttributeEntry& entry : kDebugLayerAttributeEntries) {
        const uint32_t bits = entry.m_Bits;
        // The switch reads as on when at least one of its bits is set, but turning it sets or
        // clears them all. With only bit 3 of 0x78 set it shows on, and switching it off clears
        // bits 3 to 6.
        DebugMenu::Add(
            entry.m_Path, std::function<bool()>([mask, bits] { return (*mask & bits) != 0; }),
            std::function<void(bool)>([mask, bits](bool on) { *mask = on ? (*mask | bits) : (*mask & ~bits); }));
        // This switch is bound to a static of ZebWorld and not to the layer's settings, so its
        // value outlasts the layer.
        if (bits == ATTRIB_DEBUG_WALL_OCCLUSION)
            DebugMenu::Add("Debug Layer/Attributes/Debug Wall Occlusion Enabled", &ZebWorld::s_DebugWallOccusion);
    }
    DebugMenu::Add("Debug Layer/Show House", &s.m_ShowHouse);
}

// Fills the rectangles of `quads` in the sprite batch's current units.
void DebugLayerFillQuads(SpriteGraphics& sprites, const DebugLayer::TileQuad* quads, int count)
{
    for (int i = 0; i < count; ++i) {
        sprites.SetColor(quads[i].m_Colour);
        sprites.FillRect(quads[i].m_X0, quads[i].m_Z0, quads[i].m_X1, quads[i].m_Z1);
    }
}

// The sprite batch on the floor plane, one unit a tile, alpha-blended; the
// model transform stays pushed for the caller to pop.
void DebugLayerBeginTiles(const boost::intrusive_ptr<::m3g::Renderer>& renderer, SpriteGraphics& sprites,
                          const Matrix4& plane)
{
    // The plane lays the batch on the floor in world units, and the scale of 32 below turns these
    // into tiles: tile 3 then begins at world 96.
    renderer->PushModelTransform(plane);
    sprites.Bind(renderer.get());
    sprites.PushAppearance();
    sprites.SetBlending(SpriteGraphics::kBlendingAlpha);
    // The push keeps the scale apart, so that DebugLayerEndTiles can drop it with one Pop.
    sprites.Push();
    sprites.Scale(32.0f, 32.0f, 1.0f);
}

// Undoes DebugLayerBeginTiles in reverse order, except for the model transform. A caller may
// therefore bind the sprites again on the same plane before popping it, as the pathfinding part
// does.
void DebugLayerEndTiles(SpriteGraphics& sprites)
{
    sprites.Pop();
    sprites.PopAppearance();
    sprites.Unbind();
}

} // namespace

// The settings are created in the initialiser list, before the body passes their addresses to the
// menu.
DebugLayer::DebugLayer() : Layer("DebugLayer"), m_Settings(std::make_unique<Settings>())
{
    DebugLayerRegister(*m_Settings);
}

// Removes the whole branch while the settings still exist, as members are destroyed only after
// this body. Otherwise the menu would keep pointers into freed memory.
DebugLayer::~DebugLayer()
{
    qf::debug::DebugMenu::Remove("Debug Layer");
}

// Records the trails and returns false on every path. No switch is consulted, so a trail is
// already there when the pointer display is turned on in the middle of a drag.
bool DebugLayer::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress:
    case EventPointerRelease:
    case EventPointerCancel: {
        // The pointer number indexes m_Trails directly, so numbers outside 0 to kTrailPointers - 1
        // are left out here and in the move case.
        const int32_t pointer = static_cast<const PointerEvent&>(event).m_Pointer;
        if (pointer >= 0 && pointer < kTrailPointers) {
            // Press, release and cancel all empty the trail, so it shows only the drag in
            // progress. Both numbers must be reset together, because a filling trail relies on the
            // write position being 0.
            m_Settings->m_Trails[pointer].m_Count = 0;
            m_Settings->m_Trails[pointer].m_WritePosition = 0;
        }
        return false;
    }
    case EventPointerMove: {
        const auto& move = static_cast<const PointerEvent&>(event);
        if (move.m_Pointer < 0 || move.m_Pointer >= kTrailPointers)
            return false;
        PointerTrail& trail = m_Settings->m_Trails[move.m_Pointer];
        // Rounds to the nearest whole pixel with halves going up: 10.5 becomes 11 and -10.5
        // becomes -10.
        const auto x = int32_t(std::floor(move.m_X + 0.5f));
        const auto y = int32_t(std::floor(move.m_Y + 0.5f));
        // While the trail fills, m_Count is the next free slot and m_WritePosition stays 0. Once
        // full, m_Count no longer changes and m_WritePosition names the oldest point, which the
        // next move overwrites before the position steps on and wraps.
        if (trail.m_Count < kTrailPoints) {
            trail.m_X[trail.m_Count] = x;
            trail.m_Y[trail.m_Count] = y;
            ++trail.m_Count;
        } else {
            trail.m_X[trail.m_WritePosition] = x;
            trail.m_Y[trail.m_WritePosition] = y;
            trail.m_WritePosition = (trail.m_WritePosition + 1) % kTrailPoints;
        }
        return false;
    }
    default:
        return false;
    }
}

bool DebugLayer::OnUpdate(const Timestep& /*timestep*/)
{
    return false;
}

void DebugLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    // Without an engine the scene is null, and Draw then returns at once.
    AppEngine* engine = AppEngine::GetCanvas();
    Draw(renderer, engine ? engine->GetGameScene() : nullptr);
}

// One colour for each of bits 0 to 29; a bit outside that range is clamped to the nearest end.
// GetAttributeQuads takes only red, green and blue from here and puts the opacity setting in place
// of the table's alpha.
const Color& DebugLayer::GetAttributeColour(int bit)
{
    static const Color table[30] = {
        { 50, 0, 0, 25 },    { 0, 50, 0, 25 },    { 0, 0, 50, 25 },    { 25, 0, 0, 25 },    { 0, 25, 0, 25 },
        { 0, 0, 25, 25 },    { 25, 25, 0, 25 },   { 0, 25, 25, 25 },   { 25, 0, 25, 25 },   { 25, 50, 0, 25 },
        { 0, 25, 50, 25 },   { 50, 0, 25, 25 },   { 50, 25, 0, 25 },   { 0, 50, 25, 25 },   { 25, 0, 50, 25 },
        { 100, 0, 0, 25 },   { 0, 100, 0, 25 },   { 0, 0, 100, 25 },   { 250, 0, 0, 25 },   { 0, 250, 0, 25 },
        { 0, 0, 250, 25 },   { 250, 250, 0, 25 }, { 0, 250, 250, 25 }, { 250, 0, 250, 25 }, { 250, 100, 0, 25 },
        { 0, 250, 100, 25 }, { 50, 0, 250, 25 },  { 100, 250, 0, 25 }, { 0, 100, 250, 25 }, { 250, 0, 100, 25 },
    };
    return table[std::clamp(bit, 0, 29)];
}

// Writes the rectangles for one tile to `out`, in tile units, and returns how many: the summed
// fill first, then the walls, so that the red lies on top. Entries past the returned count are
// left untouched.
int DebugLayer::GetAttributeQuads(uint32_t a, int32_t x, int32_t z, int opacity, TileQuad out[5])
{
    // A tile whose only bits lie in 12 to 20 is skipped here; GetPathfindingColour is what shows
    // those.
    if ((a & kDebugLayerShownBits) == 0)
        return 0;
    const auto alpha = uint8_t(opacity & 0xFF);
    const auto fx = float(x), fz = float(z);
    int count = 0;
    unsigned r = 0, g = 0, b = 0;
    // Each channel is summed modulo 256, so mixed attributes can wrap round. Bits 0 and 1 give
    // (50, 50, 0); bits 21 and 22 give (250, 244, 250), as 250 + 250 = 500 wraps to 244.
    for (int bit = 0; bit < 30; ++bit) {
        if ((a & kDebugLayerColouredBits & (1u << bit)) == 0)
            continue;
        const Color& c = GetAttributeColour(bit);
        r = (r + c.m_R) & 0xFF;
        g = (g + c.m_G) & 0xFF;
        b = (b + c.m_B) & 0xFF;
    }
    if (r != 0 || g != 0 || b != 0)
        out[count++] = { fx, fz, fx + 1.0f, fz + 1.0f, Color(uint8_t(r), uint8_t(g), uint8_t(b), alpha) };
    const Color red(255, 0, 0, alpha);
    // Walls on all four sides become one full red tile, and the return keeps the edge strips from
    // being laid over it.
    if ((a & kDebugLayerWallBits) == kDebugLayerWallBits) {
        out[count++] = { fx, fz, fx + 1.0f, fz + 1.0f, red };
        return count;
    }
    // A single wall is a strip a fifth of a tile wide along its own edge: at x = 3 it covers 3.0
    // to 3.2 for the negative side and 3.8 to 4.0 for the positive one.
    if (a & ATTRIB_WALL_NEG_X)
        out[count++] = { fx, fz, fx + 0.2f, fz + 1.0f, red };
    if (a & ATTRIB_WALL_POS_X)
        out[count++] = { fx + 0.8f, fz, fx + 1.0f, fz + 1.0f, red };
    if (a & ATTRIB_WALL_NEG_Z)
        out[count++] = { fx, fz, fx + 1.0f, fz + 0.2f, red };
    if (a & ATTRIB_WALL_POS_Z)
        out[count++] = { fx, fz + 0.8f, fx + 1.0f, fz + 1.0f, red };
    return count;
}

// Turns the bits 12 to 20 into one colour. It returns false and leaves `out` unchanged when none
// of them is set, so the caller must not draw with the colour then.
bool DebugLayer::GetPathfindingColour(uint32_t a, int opacity, Color& out)
{
    if (a == 0)
        return false;
    // One of bits 17 to 19 gives full red; otherwise bit 15 adds 64 and bit 16 adds 128. 0x18000
    // has both and gives 192.
    const unsigned red = (a & 0xE0000u) ? 255u : 64u * ((a >> 15) & 1u) + 128u * ((a >> 16) & 1u);
    const unsigned green = (a & (1u << 20)) ? 255u : 0u;
    // Bit 13 or 14 gives full blue, and bit 12 alone gives 128. 0x101000 therefore comes out as
    // green 255 with blue 128.
    const unsigned blue = (a & 0x6000u) ? 255u : 128u * ((a >> 12) & 1u);
    if (red == 0 && green == 0 && blue == 0)
        return false;
    out = Color(uint8_t(red), uint8_t(green), uint8_t(blue), uint8_t(opacity & 0xFF));
    return true;
}

// Finds the tiles to draw by projecting the four screen corners onto the current floor and taking
// the box around them. Under a turned or tilted camera the box also holds tiles that are off the
// screen.
DebugLayer::TileRange DebugLayer::GetVisibleTileRange(const SceneGame& scene, const ZebWorld& world,
                                                      int32_t screenWidth, int32_t screenHeight)
{
    TileRange range;
    const AttributeLayer* ground = world.GetAttributeLayer(0);
    // Until the scene has accumulated frame time, or without a ground layer, the range stays as
    // TileRange sets it up.
    if (scene.GetAccumulatedFrameTime() == 0 || ground == nullptr)
        return range;
    const int32_t floor = world.GetCurrentFloor();
    const int32_t corners[4][2] = { { 0, 0 }, { screenWidth, 0 }, { 0, screenHeight }, { screenWidth, screenHeight } };
    for (int i = 0; i < 4; ++i) {
        const Point3 p = world.CoordScreenToWorldAtFloor(corners[i][0], corners[i][1], floor);
        // Truncated towards zero, as the grid's debugging has always done.
        const auto x = int32_t(p.getX() * tile_arithmetic::kWorldPerTile);
        const auto z = int32_t(p.getZ() * tile_arithmetic::kWorldPerTile);
        // The first corner starts the box, so the minimum and maximum never mix with the default
        // values.
        if (i == 0) {
            range = { x, z, x, z };
            continue;
        }
        range.m_MinX = std::min(range.m_MinX, x);
        range.m_MinZ = std::min(range.m_MinZ, z);
        range.m_MaxX = std::max(range.m_MaxX, x);
        range.m_MaxZ = std::max(range.m_MaxZ, z);
    }
    range.m_MinX = std::max(range.m_MinX, -ground->GetHalfWidth());
    range.m_MaxX = std::min(range.m_MaxX, ground->GetWidth());
    range.m_MinZ = std::max(range.m_MinZ, -ground->GetHalfHeight());
    range.m_MaxZ = std::min(range.m_MaxZ, ground->GetHeight());
    return range;
}

// Outside map mode each tile has its label; in map mode only one in 25 does. (5, -10) is labelled
// and (5, 3) is not; negative multiples of 5 also leave a remainder of 0.
bool DebugLayer::LabelsTile(int32_t x, int32_t z, bool mapMode)
{
    return !mapMode || (x % 5 == 0 && z % 5 == 0);
}

// Draws in two spaces: first the background and the trails in pixels, then the floor parts and the
// markers through the game camera. Nothing is drawn without a renderer, scene, world or camera, or
// while the overlay is switched off.
void DebugLayer::Draw(const boost::intrusive_ptr<::m3g::Renderer>& renderer, SceneGame* scene)
{
    if (!renderer || scene == nullptr)
        return;
    ZebWorld* world = scene->GetZebWorld();
    if (world == nullptr)
        return;
    // Held by value, so the camera stays alive to the end of the drawing.
    const std::shared_ptr<gamecamera::Camera> camera = world->GetGameCamera();
    Settings& s = *m_Settings;
    if (!s.m_Enabled || !camera || !camera->GetM3GCamera())
        return;

    // The size used to find the visible tiles: the application's when it has a width, otherwise
    // the world's viewport. It is kept apart from the layer's own size, which sets the pixel
    // projection below.
    int32_t screenWidth = world->GetViewportWidth();
    int32_t screenHeight = world->GetViewportHeight();
    if (IGameApplication* application = GetApplication(); application && application->GetWidth() > 0) {
        screenWidth = application->GetWidth();
        screenHeight = application->GetHeight();
    }
    const TileRange range = GetVisibleTileRange(*scene, *world, screenWidth, screenHeight);

    // The layer's own size, or the frame's before the stack has sized it.
    float width = float(GetWidth());
    float height = float(GetHeight());
    if (width <= 0.0f || height <= 0.0f) {
        int x, y, w, h;
        renderer->GetViewport(x, y, w, h);
        width = float(w);
        height = float(h);
    }
    SpriteGraphics& sprites = SpriteGraphics::GetSpriteGraphics();
    if (width > 0.0f && height > 0.0f) {
        const Matrix4 pixels = DebugLayerPixelProjection(width, height);
        // Only the low eight bits are tested and used, so an opacity of 0 leaves out the whole
        // pass.
        if ((s.m_BackgroundOpacity & 0xFF) != 0) {
            renderer->SetProjectionAndViewTransform(pixels, Matrix4::identity());
            sprites.Bind(renderer.get());
            sprites.SetColor(Color(0, 0, 0, uint8_t(s.m_BackgroundOpacity & 0xFF)));
            sprites.FillRect(0.0f, 0.0f, width, height);
            sprites.Unbind();
        }
        if (s.m_ShowPointerMovement) {
            renderer->SetProjectionAndViewTransform(pixels, Matrix4::identity());
            const Color colours[kTrailPointers] = { Color::MAGENTA, Color::YELLOW, Color::DARK_MAGENTA,
                                                    Color::DARK_YELLOW };
            for (int p = 0; p < kTrailPointers; ++p) {
                const PointerTrail& trail = s.m_Trails[p];
                if (trail.m_Count == 0)
                    continue;
                sprites.Bind(renderer.get());
                sprites.PushAppearance();
                sprites.SetColor(colours[p]);
                // Joins point i to point i + 1, so `to` is the index of the last point and not one
                // past it. Five points need run(0, 4), and a single point draws nothing.
                const auto run = [&](int from, int to) {
                    for (int i = from; i < to; ++i)
                        sprites.DrawLine(float(trail.m_X[i]), float(trail.m_Y[i]), float(trail.m_X[i + 1]),
                                         float(trail.m_Y[i + 1]));
                };
                // A trail that is still filling lies in order from slot 0.
                if (trail.m_Count < kTrailPoints) {
                    run(0, trail.m_Count - 1);
                } else {
                    // In a full trail the oldest point is at m_WritePosition, so drawing starts
                    // there and then goes on with the newer points at the front of the array. With
                    // the position at 0 the second call runs from 0 to -1 and draws nothing.
                    run(trail.m_WritePosition, kTrailPoints - 1);
                    run(0, trail.m_WritePosition - 1);
                }
                sprites.PopAppearance();
                sprites.Unbind();
            }
        }
    }

    // The pixel passes above replaced the projection and view, so the game camera has to be set
    // again before anything in world units is drawn.
    renderer->SetCamera(camera->GetM3GCamera().get(), camera->GetWorldTransform().get());
    DrawFloorParts(renderer, *scene, *world, range);
    AddMarkers(*scene, *world);
    // The grid lines gathered in DrawFloorParts are handed to the renderer here, after the tiles,
    // and while the game camera is still set.
    s.m_GridLines.Flush(renderer);
    s.m_Graphics.Flush(renderer);
}

// Draws the parts that lie on the current floor, each behind its own switch. They share one tile
// range, whose upper ends are exclusive in all the loops. Grid lines are only collected here; the
// rest goes straight through the sprite batch.
void DebugLayer::DrawFloorParts(const boost::intrusive_ptr<::m3g::Renderer>& renderer, SceneGame& scene,
                                ZebWorld& world, const TileRange& range)
{
    Settings& s = *m_Settings;
    const int32_t floor = world.GetCurrentFloor();
    const float yFloor = FloorToWorldY(floor);
    // Maps the sprite batch's (u, v) onto the floor's (u, y, v).
    const Matrix4 plane =
        Matrix4::translation(Vector3(0.0f, yFloor, 0.0f)) * Matrix4::rotationX(1.5707964f);
    SpriteGraphics& sprites = SpriteGraphics::GetSpriteGraphics();
    // A clip reaching 10000 units each way from the origin, about 312 tiles of 32, in place of
    // whatever clip was in force.
    const BaseRectangle<float> everywhere { -10000.0f, -10000.0f, 20000.0f, 20000.0f };

    if (s.m_ShowGrid) {
        // Tile numbers become world units at 32 a tile, so tile -3 starts at -96.
        const float x0 = 32.0f * float(range.m_MinX), x1 = 32.0f * float(range.m_MaxX);
        const float z0 = 32.0f * float(range.m_MinZ), z1 = 32.0f * float(range.m_MaxZ);
        for (int32_t x = range.m_MinX; x < range.m_MaxX; ++x)
            s.m_GridLines.DrawLine(Vector3(32.0f * float(x), yFloor, z0), Vector3(32.0f * float(x), yFloor, z1),
                                   Color::GRAY);
        for (int32_t z = range.m_MinZ; z < range.m_MaxZ; ++z)
            s.m_GridLines.DrawLine(Vector3(x0, yFloor, 32.0f * float(z)), Vector3(x1, yFloor, 32.0f * float(z)),
                                   Color::GRAY);
    }

    if (s.m_ShowGridCoordinates) {
        // The labels use the plane without the tile scale, so their positions are in world units
        // and the glyphs are not enlarged 32 times.
        renderer->PushModelTransform(plane);
        sprites.Bind(renderer.get());
        sprites.PushAppearance();
        sprites.SetFont(s.m_Graphics.m_Font);
        sprites.SetColor(Color::WHITE);
        sprites.PushClip();
        sprites.SetClip(everywhere);
        const Platform* platform = Platform::GetPlatform();
        // At a content scale of 2 or more the labels are drawn at half size.
        const bool halve = platform != nullptr && platform->GetContentScale(0) >= 2;
        const TextAlignment centred(TextAlignment::HCENTER, TextAlignment::VCENTER);
        const bool mapMode = scene.IsMapMode();
        for (int32_t x = range.m_MinX; x < range.m_MaxX; ++x) {
            for (int32_t z = range.m_MinZ; z < range.m_MaxZ; ++z) {
                if (!LabelsTile(x, z, mapMode))
                    continue;
                char text[32];
                std::snprintf(text, sizeof text, "(%d, %d)", int(x), int(z));
                sprites.Push();
                // The added 16 puts the label at the middle of its tile: (2, -1) is written at
                // (80, -16). Moving comes before scaling and turning, so these act round the
                // tile's centre and do not shift the label.
                sprites.Translate(32.0f * float(x) + 16.0f, 32.0f * float(z) + 16.0f, 0.0f);
                if (halve)
                    sprites.Scale(0.5f, 0.5f, 1.0f);
                sprites.Rotate(1.5707964f);
                sprites.DrawString(CString(text), 0.0f, 0.0f, centred, nullptr, 0);
                sprites.Pop();
            }
        }
        sprites.PopAppearance();
        sprites.Unbind();
        sprites.PopClip();
        renderer->PopModelTransform();
    }

    if (s.m_ShowAttributes) {
        DebugLayerBeginTiles(renderer, sprites, plane);
        sprites.PushClip();
        sprites.SetClip(everywhere);
        for (int32_t x = range.m_MinX; x < range.m_MaxX; ++x) {
            for (int32_t z = range.m_MinZ; z < range.m_MaxZ; ++z) {
                TileQuad quads[5];
                // Masked before the colours are worked out, so a switched-off attribute adds
                // nothing to the fill or to the walls.
                const uint32_t a = world.GetAttribute(Tile(x, z, floor)) & s.m_AttributeMask;
                // The array is both filled and read in this one statement. That holds because all
                // arguments, including the call that fills it, are evaluated before
                // DebugLayerFillQuads begins.
                DebugLayerFillQuads(sprites, quads, GetAttributeQuads(a, x, z, s.m_AttributeOpacity, quads));
            }
        }
        sprites.PopClip();
        DebugLayerEndTiles(sprites);
        // Balances the push that DebugLayerBeginTiles leaves open.
        renderer->PopModelTransform();
    }

    if (s.m_ShowPathfinding) {
        DebugLayerBeginTiles(renderer, sprites, plane);
        for (int32_t x = range.m_MinX; x < range.m_MaxX; ++x) {
            for (int32_t z = range.m_MinZ; z < range.m_MaxZ; ++z) {
                Color colour;
                // The raw attributes are used here: the menu's attribute mask has no effect on
                // this part, though the opacity setting is shared.
                if (GetPathfindingColour(world.GetAttribute(Tile(x, z, floor)), s.m_AttributeOpacity, colour)) {
                    sprites.SetColor(colour);
                    sprites.FillRect(float(x), float(z), float(x + 1), float(z + 1));
                }
            }
        }
        // Ends the tile scale and binds again on the same plane, because the lines below run
        // between world positions and are not in tiles.
        DebugLayerEndTiles(sprites);
        sprites.Bind(renderer.get());
        for (const auto& [id, zeb] : scene.GetZebRegistry().GetActive()) {
            const PathfindComponent* path = zeb ? zeb->GetPathfindComponent() : nullptr;
            if (path == nullptr)
                continue;
            // A pathfinder not yet given a position or destination has no
            // line to draw.
            if (DebugLayerPointIsSet(path->m_Position) && DebugLayerPointIsSet(path->m_Destination)) {
                sprites.SetColor(Color::WHITE);
                sprites.DrawLine(path->m_Position.getX(), path->m_Position.getZ(), path->m_Destination.getX(),
                                 path->m_Destination.getZ());
            }
            // The colour is set anew for each path, and the scale to tiles lasts only for
            // DebugDrawPath; without the pop, the next Zeb's line would be drawn 32 times too
            // large.
            sprites.Push();
            sprites.SetColor(Color(0, 255, 100, 50));
            sprites.Scale(32.0f, 32.0f, 1.0f);
            path->DebugDrawPath(sprites, floor);
            sprites.Pop();
        }
        sprites.Unbind();
        renderer->PopModelTransform();
    }
}

} // namespace qf::app
