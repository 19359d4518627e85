// The placed object's model as the player sees it: where it stands and
// faces, its wall shadows and upstairs parts, its tint by time of day, room,
// wall face and haunting, the highlight flashes, particle effects, support
// models, animations and the object's one sound.
#include "world/live/MapObject.h"

#include "house/IMeshCompactor.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "microedition/array.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "qf/math/Color.h"
#include "qf/math/Saturate.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PlantBehaviour.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/ModelManager.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// The symbols this file reads, made once.
struct ModelSymbols {
    Symbol SoundStop { "SOUND_STOP" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol Lamp { "OBJECT_ABSTRACT_LAMP" };
    Symbol RoadPath { "OBJECT_ROAD_PATH" };
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol Window { "OBJECT_ABSTRACT_WINDOW" };
    Symbol CommunityCentreWindow { "OBJECT_WINDOW_COMMUNITY_CENTER" };
    Symbol DogFrisbee { "OBJECT_ABSTRACT_DOG_FRISBEE" };
    Symbol HaloShadow { "USERID_MESH_HALO_SHADOW" };
    Symbol WallReplaceSouthFaces { "USERID_MESH_WALL_REPLACE_SOUTHFACES" };
    Symbol WallReplaceNorthFaces { "USERID_MESH_WALL_REPLACE_NORTHFACES" };
    Symbol LocatorUpstairs { "USERID_LOCATOR_UPSTAIRS" };
    Symbol WallReplaceUp { "USERID_MESH_WALL_REPLACE_UP" };
    Symbol FloorReplaceUp { "USERID_MESH_FLOOR_REPLACE_UP" };
    // North, east, south, west: the order of the wall status.
    Symbol Shadow[4] { Symbol("USERID_MESH_SHADOW_NORTHWALL"), Symbol("USERID_MESH_SHADOW_EASTWALL"),
                       Symbol("USERID_MESH_SHADOW_SOUTHWALL"), Symbol("USERID_MESH_SHADOW_WESTWALL") };
    // Shown or hidden by the storey above: a side's node is on where no wall stands there.
    Symbol NodeWall[4] { Symbol("USERID_NODE_NORTHWALL"), Symbol("USERID_NODE_EASTWALL"),
                         Symbol("USERID_NODE_SOUTHWALL"), Symbol("USERID_NODE_WESTWALL") };
    Symbol ShadowUp[4] { Symbol("USERID_MESH_SHADOW_UP_NORTHWALL"), Symbol("USERID_MESH_SHADOW_UP_EASTWALL"),
                         Symbol("USERID_MESH_SHADOW_UP_SOUTHWALL"), Symbol("USERID_MESH_SHADOW_UP_WESTWALL") };
    // Corner shadows, each standing in for the two single upstairs shadows of the sides that meet
    // there.
    Symbol ShadowUpEastSouth { "USERID_MESH_SHADOW_UP_EASTSOUTHWALL" };
    Symbol ShadowUpWestSouth { "USERID_MESH_SHADOW_UP_WESTSOUTHWALL" };
    Symbol ShadowUpEastNorth { "USERID_MESH_SHADOW_UP_EASTNORTHWALL" };
    Symbol ShadowUpWestNorth { "USERID_MESH_SHADOW_UP_WESTNORTHWALL" };
    // The parts of a door or window that show the face in front, and those
    // that show the object's own face.
    Symbol FrontFaceParts[5] { Symbol("USERID_MESH_DOOR_NORTHFACES_FRAME"), Symbol("USERID_MESH_DOOR_NORTHFACES_PANE"),
                               Symbol("USERID_MESH_WALL_REPLACE_NORTHFACES"),
                               Symbol("USERID_MESH_WALL_REPLACE_SHORT_NORTHFACES"),
                               Symbol("USERID_MESH_WINDOW_NORTHFACES_FRAME") };
    Symbol OwnFaceParts[5] { Symbol("USERID_MESH_DOOR_SOUTHFACES_FRAME"), Symbol("USERID_MESH_DOOR_SOUTHFACES_PANE"),
                             Symbol("USERID_MESH_WALL_REPLACE_SOUTHFACES"),
                             Symbol("USERID_MESH_WALL_REPLACE_SHORT_SOUTHFACES"),
                             Symbol("USERID_MESH_WINDOW_SOUTHFACES_FRAME") };
};

const ModelSymbols& ModelNames()
{
    static const ModelSymbols names;
    return names;
}

// Index into the four-element symbol arrays and the wall status, so the values must keep to their
// order; the corner pairs in UpdateModelShadows rely on it.
enum WallSide { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

// One highlight effect's tuning block.
struct HighlightTuning {
    bool m_Unlit;
    // Each is narrowed to a byte when the colour is built, so values belong in 0 to 255.
    int m_R, m_G, m_B, m_AlphaMax, m_AlphaMin;
    // Milliseconds, in the order in which a cycle runs through them.
    int m_FadeIn, m_HoldIn, m_FadeOut, m_HoldOut;
    int m_MinCycles;
    // One whole cycle; 0 + 1000 + 0 + 1000 gives 2000 for kOtherHighlight. Data without times
    // gives 0, which callers must test before dividing by it.
    int Cycle() const { return m_FadeIn + m_HoldIn + m_FadeOut + m_HoldOut; }
};

// Fills HighlightTuning by position, so the list has to follow the order of its fields. The tweaks
// are read at every use, not once at start.
#define ZT_HIGHLIGHT_BLOCK(unlit, prefix)                                                                        \
    HighlightTuning                                                                                              \
    {                                                                                                            \
        Tweaks::unlit, Tweaks::prefix##_R, Tweaks::prefix##_G, Tweaks::prefix##_B, Tweaks::prefix##_A_MAX,       \
            Tweaks::prefix##_A_MIN, Tweaks::prefix##_FADE_IN_TIME, Tweaks::prefix##_HOLD_IN_TIME,                \
            Tweaks::prefix##_FADE_OUT_TIME, Tweaks::prefix##_HOLD_OUT_TIME, Tweaks::prefix##_MIN_CYCLES          \
    }

// The block of effects 1 to 5, read now (the tuning data can change in
// place); false for any other number.
bool GetHighlightTuning(int effect, HighlightTuning& out)
{
    switch (effect) {
    case MapObject::kHighlightSuccessfulTap:
        out = ZT_HIGHLIGHT_BLOCK(SUCCESSFUL_TAP_UNLIT, HIGHLIGHT_SUCCESSFUL_TAP);
        return true;
    case MapObject::kHighlightIgnoredTap:
        out = ZT_HIGHLIGHT_BLOCK(IGNORED_TAP_UNLIT, HIGHLIGHT_IGNORED_TAP);
        return true;
    case MapObject::kHighlightEnRoute:
        out = ZT_HIGHLIGHT_BLOCK(EN_ROUTE_UNLIT, HIGHLIGHT_EN_ROUTE);
        return true;
    case MapObject::kHighlightInvalidPosition:
        out = ZT_HIGHLIGHT_BLOCK(INVALID_POSITION_UNLIT, HIGHLIGHT_INVALID_POSITION);
        return true;
    case MapObject::kHighlightBuildModeBlocking:
        out = ZT_HIGHLIGHT_BLOCK(BM_BLOCKING_UNLIT, HIGHLIGHT_BM_BLOCKING);
        return true;
    default:
        // out is left untouched here, and HighlightTuningOf depends on that to keep its fallback.
        return false;
    }
}

#undef ZT_HIGHLIGHT_BLOCK

// An effect number outside 1-5: white, a 2000 ms cycle held in for 1000 ms,
// one minimum cycle.
constexpr HighlightTuning kOtherHighlight { false, 255, 255, 255, 255, 255, 0, 1000, 0, 1000, 1 };

HighlightTuning HighlightTuningOf(int effect)
{
    HighlightTuning tuning = kOtherHighlight;
    GetHighlightTuning(effect, tuning);
    return tuning;
}

// The faded-in and faded-out colours share red, green and blue and differ only in alpha. An effect
// without a block gives white.
uint32_t HighlightColour(int effect, bool fadedIn)
{
    HighlightTuning tuning;
    if (!GetHighlightTuning(effect, tuning))
        return Color::WHITE.GetARGB();
    const int alpha = fadedIn ? tuning.m_AlphaMax : tuning.m_AlphaMin;
    return Color(uint8_t(tuning.m_R), uint8_t(tuning.m_G), uint8_t(tuning.m_B), uint8_t(alpha)).GetARGB();
}

// Takes the bytes from the top as alpha, red, green, blue: 0x80FF4020 becomes red 255, green 64,
// blue 32, alpha 128.
Color ColorFromARGB(uint32_t colour)
{
    return Color(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 24));
}

// Red and blue bytes exchanged, alpha 255: the model's tint of a colour.
uint32_t SwapRedBlue(uint32_t colour)
{
    // 0x00112233 becomes 0xFF332211. Swapping twice gives the colour back, but its alpha is lost.
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

// Nodes are found by the symbol's integer value, used as their user ID.
void ShowLocator(Model& model, const Symbol& userId, bool show)
{
    model.SetNodeRenderingEnable(int32_t(int(userId)), show);
}

void TintLocator(Model& model, const Symbol& userId, uint32_t colour)
{
    // Models need not have every part; one that is missing is skipped.
    if (::m3g::Node* node = model.GetLocator(int32_t(int(userId))))
        ModelManager::ApplyTintColor(node, colour);
}

int64_t SceneClockMs()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // Without a scene the clock stands at 0, so highlights make no progress.
    return scene != nullptr ? scene->GetSceneClockMs() : 0;
}

} // namespace

// ---- Model -------------------------------------------------------------------

Model* MapObject::GetModelCreate()
{
    // Callers that only look should read m_Model, because this call makes an empty model where
    // there was none.
    if (m_Model == nullptr)
        TakeModel(midp::ReferenceCountedPointer<Model>(new Model()));
    return m_Model;
}

// The one place here that replaces the model. m_ModelHold keeps the reference and m_Model is the
// pointer other methods read, so both must change together. The callback captures this object, so
// the model must not fire triggers after the object is gone.
void MapObject::TakeModel(midp::ReferenceCountedPointer<Model> model)
{
    if (model)
        model->SetTriggerCallback([this](const Symbol& trigger) { OnAnimTrigger(trigger); });
    m_ModelHold = model.get();
    m_Model = model.get();
    m_BoundsDirty = true;
}

void MapObject::InstanceModel()
{
    // The old instance is dropped first, so a model that is missing or has no node leaves both
    // fields null and not pointing at an earlier model.
    m_ModelInstanceHold = nullptr;
    m_ModelInstance = nullptr;
    if (m_Model == nullptr || m_Model->GetNode() == nullptr)
        return;
    ::m3g::NodeInstance* instance = new ::m3g::NodeInstance(m_Model->GetNode());
    m_ModelInstanceHold = instance;
    m_ModelInstance = instance;
}

// Has to follow each change to the nodes below the model, as the effect and support model methods
// do, or the cached meshes no longer match the tree.
void MapObject::RefreshModelMeshes()
{
    if (m_Model != nullptr)
        m_Model->CacheMeshes();
}

void MapObject::UpdateModel()
{
    if (m_Model == nullptr)
        return;
    // The node to place. Most frames place nothing: the placement below is worked out only for a
    // node that needs it.
    ::m3g::Node* root = m_Model->GetNode();
    // An invalid composite transform means that the root was changed from elsewhere, so it needs
    // placing even when m_TransformDirty is not set.
    const bool rootChanged = root != nullptr && !root->IsCompositeTransformValid();
    ::m3g::Node* node = nullptr;
    if (m_TransformDirty || rootChanged) {
        // An object with a model of its own moves the root itself. One that shares its model moves
        // its NodeInstance and keeps the root at the identity, because moving the root would shift
        // every object that shows it.
        if (m_ModelAssembled && !m_SharesModel) {
            // Out of view nothing is placed and node stays null. m_TransformDirty then remains
            // set, so the placement is made up for once the object is in view.
            if (!HasObjectFlag(MacroMap) && IsInView() && root != nullptr) {
                // A hidden object is still placed, but its rendering is not turned on.
                if (!IsHidden())
                    root->SetRenderingEnable(true);
                node = root;
            }
        } else if (m_ModelInstance != nullptr) {
            if (m_ModelAssembled && root != nullptr)
                MeshUtil::UpdateWorldTransform(root, Vectormath::Aos::Matrix4::identity());
            node = m_ModelInstance;
        }
    }

    // Upstairs parts show only while the storey above the object is hidden.
    if (m_Footprint.m_FloorCount >= 2) {
        ZebWorld* world = GetZebWorld();
        // Done only when the viewed floor changes, and before the early return below, since that
        // can happen without the object moving. For an object on floor 0 the upstairs part is off
        // at current floor 0 and on at floor 1.
        if (world != nullptr && world->GetCurrentFloor() != m_CurrentFloorSeen) {
            m_CurrentFloorSeen = world->GetCurrentFloor();
            ShowLocator(*m_Model, ModelNames().LocatorUpstairs, m_Footprint.m_Floor < m_CurrentFloorSeen);
        }
    }

    if (node == nullptr)
        return;
    // The placement: the position (with build mode's offset while carried) and the facing as a
    // turn about the vertical axis.
    const float angle = GetFacingAngle();
    Point3 position = m_Position + m_ModelOffset;
    if (GetRuntimeFlag(kRuntimeFlagBuildModeCarried))
        position += m_BuildModeOffset;
    // The factor is pi / 360: degrees to radians, halved as a quaternion needs. A facing of 90
    // gives 0.785, and so the turn (0, 0.707, 0, 0.707).
    const float half = angle * 0.008726645f;
    node->SetTranslation(position.getX(), position.getY(), position.getZ());
    node->SetOrientation(Vectormath::Aos::Quat(0.0f, std::sin(half), 0.0f, std::cos(half)));
    MeshUtil::UpdateWorldTransform(node, Vectormath::Aos::Matrix4::identity());
    // Cleared only after a real placement; the early returns above leave it pending.
    m_TransformDirty = false;
}

// Matches the shadow meshes to the walls next to the footprint. The walls are asked for with the
// facing, so the answer is per side of the model and has to be worked out again after a turn as
// well as after a move.
void MapObject::UpdateModelShadows()
{
    ZebWorld* world = GetZebWorld();
    if (m_Model == nullptr || world == nullptr)
        return;
    const ModelSymbols& n = ModelNames();
    midp::array<bool> status(4);
    if (status.Length() < 4)
        return;
    world->GetWallStatus(m_Footprint, m_Facing, status);
    for (int side = 0; side < 4; ++side)
        ShowLocator(*m_Model, n.Shadow[side], status[side]);
    // A single-storey object has no upstairs parts to set.
    if (m_Footprint.m_FloorCount < 2)
        return;

    // The storey above decides the upstairs walls and their shadows.
    world->GetWallStatus(m_Footprint.GetLevelFootprint(1), m_Facing, status);
    bool up[4];
    for (int side = 0; side < 4; ++side) {
        up[side] = status[side];
        // The model's own upstairs wall steps aside where the storey above already has one on that
        // side.
        ShowLocator(*m_Model, n.NodeWall[side], !up[side]);
    }
    const bool eastSouth = up[kEast] && up[kSouth];
    const bool westSouth = up[kWest] && up[kSouth];
    const bool eastNorth = up[kEast] && up[kNorth];
    const bool westNorth = up[kWest] && up[kNorth];
    ShowLocator(*m_Model, n.ShadowUpEastSouth, eastSouth);
    ShowLocator(*m_Model, n.ShadowUpWestSouth, westSouth);
    ShowLocator(*m_Model, n.ShadowUpEastNorth, eastNorth);
    ShowLocator(*m_Model, n.ShadowUpWestNorth, westNorth);
    // Any corner turns off all four single shadows. Walls to the north and east show the
    // east-north corner alone; walls to the east and west form no corner and show two single
    // shadows.
    const bool corner = eastSouth || westSouth || eastNorth || westNorth;
    for (int side = 0; side < 4; ++side)
        ShowLocator(*m_Model, n.ShadowUp[side], !corner && up[side]);
}

// ---- Tint --------------------------------------------------------------------

void MapObject::UpdateTint()
{
    const ModelSymbols& n = ModelNames();
    ZebWorld* world = GetZebWorld();
    const qf::app::House* house = world != nullptr ? world->GetHouse().get() : nullptr;
    const ObjectType* type = m_TypeDefinition;

    // The world's tint, or the house's flicker for a haunted object in a haunted house.
    uint32_t base = world != nullptr ? world->GetTint() : 0xFFFFFFFFu;
    // Takes both a haunted type and a haunted house; either one alone keeps the normal tint.
    const bool haunted = type != nullptr && type->IsHaunted() && house != nullptr && house->IsHaunted();
    // The house's flicker is ARGB; the object's tint keeps red in the low byte.
    if (haunted)
        base = SwapRedBlue(house->GetHauntingTintForHaunted());
    const bool carried = GetRuntimeFlag(kRuntimeFlagBuildModeCarried);

    // Objects without a type, or that leave the walls alone, or that stand poolside are tinted as
    // a whole. The rest are tinted part by part from the wall they sit in.
    if (type == nullptr || !type->ObjectAltersWallGeometry() || HasObjectFlag(BuildPoolside)) {
        // An object on one storey takes its room's inside tint (a lamp updates its light first; a
        // road and a haunted object keep the world's); a taller one also tints its upstairs parts by
        // the room above, unless it is carried or haunted.
        if (m_Footprint.m_FloorCount < 2) {
            if (IsType(n.Lamp))
                UpdateLightStatus();
            uint32_t colour = base;
            if (!IsType(n.RoadPath) && !haunted) {
                // Outside any room the base tint stays.
                if (const std::shared_ptr<Room> room = GetRoom())
                    colour = SwapRedBlue(room->GetTintInside());
            }
            SetTint(int(colour));
            // Comes after SetTint because it passes on the m_Tint stored there.
            if (IsType(n.GardenStake))
                GetPlantBehaviour()->SetModelsTint(m_Tint);
        } else if (!carried && !haunted && m_Model != nullptr) {
            uint32_t colour = base;
            if (const std::shared_ptr<Room> room = GetRoom())
                colour = room->GetTintInside();
            SetTint(int(colour));
            // The same tile one floor up. If no room is found there, the upstairs parts fall back
            // to the base tint.
            const Tile above(GetTilePosition().m_X, GetTilePosition().m_Z, GetTilePosition().m_Floor + 1);
            const std::shared_ptr<Room> upstairs = world != nullptr ? world->GetRoomAt(above) : nullptr;
            const uint32_t upColour = (upstairs != nullptr ? upstairs->GetTintInside() : base) | 0xFF000000u;
            TintLocator(*m_Model, n.WallReplaceUp, upColour);
            TintLocator(*m_Model, n.FloorReplaceUp, upColour);
            TintLocator(*m_Model, n.LocatorUpstairs, upColour);
        } else {
            // Reached when carried, haunted or without a model. SetTint copes with a missing model
            // and still records the colour.
            SetTint(int(base));
        }
    } else if (!carried && !haunted) {
        // A door or window takes the tints of the wall faces around it.
        const std::shared_ptr<RoomWall> wall = house != nullptr ? house->FindWall(this) : nullptr;
        if (wall != nullptr && m_Model != nullptr) {
            // A door or window has a room on either side, so the face on its own tile and the one
            // seen from the tile in front can differ in tint. This branch tints parts only and
            // leaves m_Tint as it was.
            const uint32_t ownTint = wall->GetFace(GetTilePosition()).GetTint(base);
            const uint32_t frontTint = wall->GetFace(GetTilePositionInFront(1)).GetTint(base);
            m_Model->DisableHighlight();
            for (const Symbol& part : n.FrontFaceParts)
                TintLocator(*m_Model, part, frontTint);
            for (const Symbol& part : n.OwnFaceParts)
                TintLocator(*m_Model, part, ownTint);
        }
    } else {
        SetTint(int(base));
    }

    // A town-map building's lights follow the night.
    IMeshCompactor* compactor = GetMeshCompactor();
    if (m_Model != nullptr && m_Model->IsMacromapAssembled() && compactor != nullptr && world != nullptr) {
        // States 1 and 2 light the construction meshes and 3 and 4 the finished ones; any other
        // state keeps the empty lot's.
        Model::BuildingNode lit = Model::BUILDING_EMPTY;
        if (m_StateNumber == 3 || m_StateNumber == 4)
            lit = Model::BUILDING_FINISHED;
        else if (m_StateNumber == 1 || m_StateNumber == 2)
            lit = Model::BUILDING_CONSTRUCTION;
        compactor->SetMeshVisibility(m_Model->GetMacromapAdditives(lit), world->IsNight());
    }
}

void MapObject::SetTint(int colour)
{
    // Stored before the model test, so the tint can be read even while there is no model.
    m_Tint = uint32_t(colour);
    if (m_Model == nullptr)
        return;
    // An unlit object gets plain white, but m_Tint keeps the worked-out colour. The build mode and
    // walking flags count only when their own tweak asks for it; kRuntimeFlagUnlit counts by
    // itself.
    const bool unlit = (GetRuntimeFlag(kRuntimeFlagBuildModeCarried) && Tweaks::INVALID_POSITION_UNLIT)
                       || (GetRuntimeFlag(kRuntimeFlagEnRoute) && Tweaks::EN_ROUTE_UNLIT)
                       || (GetRuntimeFlag(kRuntimeFlagBuildModeBlocking) && Tweaks::BM_BLOCKING_UNLIT)
                       || GetRuntimeFlag(kRuntimeFlagUnlit);
    // m_Tint has red in its low byte and the model wants it the other way round: 0x000000FF goes
    // out as 0xFFFF0000.
    m_Model->SetTint(unlit ? 0xFFFFFFFFu : SwapRedBlue(m_Tint));
}

void MapObject::HaloSetAlpha(int alpha)
{
    if (m_Model == nullptr)
        return;
    const ModelSymbols& n = ModelNames();
    // The alpha serves only as a switch here: 1 and 255 both show the parts, 0 hides them.
    const bool show = alpha > 0;
    ShowLocator(*m_Model, n.HaloShadow, show);
    ShowLocator(*m_Model, n.WallReplaceSouthFaces, show);
    ShowLocator(*m_Model, n.WallReplaceNorthFaces, show);
}

void MapObject::WallFadableSetAlpha(int alpha)
{
    HaloSetAlpha(alpha);
    const ModelSymbols& n = ModelNames();
    if (!IsType(n.Window))
        return;
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const bool minigameWindow = IsType(n.CommunityCentreWindow) && scene != nullptr && scene->IsMinigameActive();
    // Also clears the flag when the alpha rises above 0. A community centre window stays visible
    // at alpha 0 while a minigame is active.
    SetRuntimeFlag(kRuntimeFlagHidden, alpha == 0 && !minigameWindow);
}

// ---- Highlight ---------------------------------------------------------------

uint32_t MapObject::GetFadedOutColorForHighlightEffect(int effect)
{
    return HighlightColour(effect, false);
}

uint32_t MapObject::GetFadedInColorForHighlightEffect(int effect)
{
    return HighlightColour(effect, true);
}

// Maps a time to 0 to 1 along one repeating cycle. With fade in 200, hold 300, fade out 200 and
// hold 300, the times 100, 400, 600 and 800 give 0.5, 1, 0.5 and 0.
float MapObject::GetLinearFadeAmountForHighlightEffect(int effect, int elapsedMs)
{
    const HighlightTuning tuning = HighlightTuningOf(effect);
    const int cycle = tuning.Cycle();
    // A block without times has no fade (the tuning data lacks it).
    if (cycle <= 0)
        return 0.0f;
    // The remainder keeps the sign of a negative time: -100 in a cycle of 1000 gives -100, moved
    // up to 900.
    int t = elapsedMs % cycle;
    if (t < 0)
        t += cycle;
    // A stage of length 0 is passed over, because t is never below 0 here, so the division cannot
    // be by 0.
    if (t < tuning.m_FadeIn)
        return float(t) / float(tuning.m_FadeIn);
    t -= tuning.m_FadeIn;
    if (t < tuning.m_HoldIn)
        return 1.0f;
    t -= tuning.m_HoldIn;
    if (t < tuning.m_FadeOut)
        return 1.0f - float(t) / float(tuning.m_FadeOut);
    return 0.0f;
}

int MapObject::GetMinimumDurationForHighlightEffect(int effect, int elapsedMs)
{
    const HighlightTuning tuning = HighlightTuningOf(effect);
    const int cycle = tuning.Cycle();
    // A block without times ends at once.
    if (cycle <= 0)
        return elapsedMs;
    // Rounds up to the end of the cycle now running, but to no fewer than the minimum. With a
    // cycle of 1000, a hold out of 300 and 1200 elapsed, that is 2 cycles and 2000 - 300 = 1700.
    // The last hold is cut because the highlight has already faded out by then.
    const int cycles = std::max(elapsedMs / cycle + 1, tuning.m_MinCycles);
    const int duration = cycle * cycles - tuning.m_HoldOut;
    // In the final hold the result would lie in the past: at 1900 elapsed it is 1700, so 1900 is
    // returned and the effect ends now.
    return std::max(duration, elapsedMs);
}

// Runs one effect at a time: it settles the end of a running effect, starts one from the flags if
// none runs, then ends or draws it. An m_HighlightEnd of 0 means that the end is still open.
void MapObject::UpdateHighlight()
{
    if (m_Model == nullptr)
        return;
    const int64_t now = SceneClockMs();

    // An effect whose end is not yet known runs while its flag holds; once the flag goes, it ends
    // after its minimum duration.
    if (m_HighlightEffect != kHighlightNone && m_HighlightEnd == 0) {
        // Only these three effects are tied to a flag. A tap highlight has none, so its end is
        // fixed at the first update that finds it open.
        const bool flagHolds = (m_HighlightEffect == kHighlightEnRoute && GetRuntimeFlag(kRuntimeFlagEnRoute))
                               || (m_HighlightEffect == kHighlightInvalidPosition
                                   && GetRuntimeFlag(kRuntimeFlagBuildModeCarried))
                               || (m_HighlightEffect == kHighlightBuildModeBlocking
                                   && GetRuntimeFlag(kRuntimeFlagBuildModeBlocking));
        if (!flagHolds) {
            // Held at 0 or above and within an int, in case the clock reads earlier than the
            // start, as it does when the scene is gone.
            const int elapsed = SaturateToInt32(std::max<int64_t>(now - m_HighlightStart, 0));
            m_HighlightEnd = m_HighlightStart + GetMinimumDurationForHighlightEffect(m_HighlightEffect, elapsed);
        }
    }

    // Without an effect, one starts when its flag is set (build mode's flags before the walk's).
    if (m_HighlightEffect == kHighlightNone) {
        // The later tests overwrite the earlier ones, so blocking wins over carried, and carried
        // over en route.
        HighlightEffect start = kHighlightNone;
        if (GetRuntimeFlag(kRuntimeFlagEnRoute))
            start = kHighlightEnRoute;
        if (GetRuntimeFlag(kRuntimeFlagBuildModeCarried))
            start = kHighlightInvalidPosition;
        if (GetRuntimeFlag(kRuntimeFlagBuildModeBlocking))
            start = kHighlightBuildModeBlocking;
        if (start == kHighlightNone)
            return;
        m_HighlightEffect = start;
        m_HighlightStart = now;
        m_HighlightEnd = 0;
    }

    // A block whose times add up to 0 (missing from the tuning data) has
    // nothing to show: it ends at once, whatever keeps it running.
    const bool emptyBlock = HighlightTuningOf(m_HighlightEffect).Cycle() <= 0;
    // The test for 0 is needed: an open end would otherwise count as long past.
    if (emptyBlock || (m_HighlightEnd != 0 && now >= m_HighlightEnd)) {
        m_HighlightEffect = kHighlightNone;
        m_HighlightStart = 0;
        m_HighlightEnd = 0;
        m_Model->DisableHighlight();
        return;
    }

    // The highlight fades between its two colours, eased in and out.
    const int elapsed = SaturateToInt32(std::max<int64_t>(now - m_HighlightStart, 0));
    const float f = GetLinearFadeAmountForHighlightEffect(m_HighlightEffect, elapsed);
    // 6f^5 - 15f^4 + 10f^3, which is flat at both ends: 0, 0.5 and 1 stay as they are, while 0.25
    // becomes about 0.104.
    const float s = f * f * f * (6.0f * f * f - 15.0f * f + 10.0f);
    const Color from = ColorFromARGB(GetFadedOutColorForHighlightEffect(m_HighlightEffect));
    const Color to = ColorFromARGB(GetFadedInColorForHighlightEffect(m_HighlightEffect));
    m_Model->EnableHighlight(Color::Interpolate(from, to, s).GetARGB());
}

// ---- Particle effects --------------------------------------------------------

void MapObject::AddParticleFXOnNode(::m3g::Group* parent, const Symbol& id, const CString& file, float scale)
{
    // Callers pass the result of a cast to Group, which is null for a node of another kind; no
    // effect is made then.
    if (parent == nullptr)
        return;
    midp::ReferenceCountedPointer<Model> effect(new Model());
    effect->CreateParticleSystem(file, Point3(0.0f, 0.0f, 0.0f), scale);
    // Kept here so that UpdateParticleFX can advance it and RemoveFX can find it. An id may occur
    // more than once.
    m_Effects.emplace_back(id, effect);
    if (::m3g::Node* root = effect->GetNode())
        parent->AddChild(root);
    RefreshModelMeshes();
}

void MapObject::AddParticleFXOnUserID(const Symbol& userId, const Symbol& id, const CString& file, float scale)
{
    if (m_Model == nullptr)
        return;
    std::vector<midp::ReferenceCountedPointer<::m3g::Node>> locators;
    MeshUtil::GetLocatorsByName(m_Model->GetNode(), locators, userId);
    // Every matching group gets its own effect under the same id, so one RemoveFX call takes them
    // all away. A model without such a locator gets none.
    for (const midp::ReferenceCountedPointer<::m3g::Node>& locator : locators) {
        if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(locator.get()))
            AddParticleFXOnNode(group, id, file, scale);
    }
}

void MapObject::RemoveFX(const Symbol& id)
{
    const auto matches = [&id](const auto& effect) { return effect.first == id; };
    // Nodes are detached before the entries are erased: the parent group has its own hold on the
    // node, so erasing alone would leave the effect in the model.
    for (auto& effect : m_Effects) {
        if (matches(effect) && effect.second && effect.second->GetNode() != nullptr
            && effect.second->GetNode()->GetParent() != nullptr)
            ModelManager::OrphanNode(effect.second->GetNode());
    }
    m_Effects.erase(std::remove_if(m_Effects.begin(), m_Effects.end(), matches), m_Effects.end());
    RefreshModelMeshes();
}

void MapObject::RemoveAllParticleFx()
{
    for (auto& effect : m_Effects) {
        if (effect.second && effect.second->GetNode() != nullptr && effect.second->GetNode()->GetParent() != nullptr)
            ModelManager::OrphanNode(effect.second->GetNode());
    }
    m_Effects.clear();
    RefreshModelMeshes();
}

bool MapObject::HasFX(const Symbol& id) const
{
    return std::any_of(m_Effects.begin(), m_Effects.end(), [&id](const auto& effect) { return effect.first == id; });
}

void MapObject::UpdateParticleFX(int dtMs)
{
    for (auto& effect : m_Effects) {
        // Always advanced as not culled, whether or not the object is in view.
        if (effect.second)
            effect.second->UpdateAnim(dtMs, false);
    }
}

// ---- Animation ---------------------------------------------------------------

void MapObject::StartModelAnim(Model& model, const Symbol& anim, uint32_t options) const
{
    AnimPlayer3D* player = model.GetAnimPlayer();
    if (player == nullptr)
        return;
    // Without this, asking for the clip already playing would not take it back to its start.
    // Looping comes from the object's flag and so applies to support models too.
    options |= AnimPlayer3D::OPTION_RESTART;
    if (GetRuntimeFlag(kRuntimeFlagLoop))
        options |= AnimPlayer3D::OPTION_LOOP;
    player->StartAnim(anim, options);
}

void MapObject::SetAnim3D(const Symbol& anim, bool noFade)
{
    const ModelSymbols& n = ModelNames();
    // The new clip's one-time moment (a person's one-shot feedback, a spin change) is still ahead.
    UnsetRuntimeFlag(kRuntimeFlagAnimStarted);
    // The clip starts at normal speed, blended unless asked not to; the support model goes, and
    // the meshes and the tint follow the new clip.
    bool changed = true;
    if (m_Model != nullptr) {
        AnimPlayer3D* player = m_Model->GetAnimPlayer();
        if (player != nullptr) {
            // Has to be read before StartModelAnim replaces the current clip. Without a model or
            // player, changed stays true, so the footprint below is still set.
            changed = player->m_CurrentAnim != anim;
            player->m_Speed = 128;
            StartModelAnim(*m_Model, anim, noFade ? 0u : uint32_t(AnimPlayer3D::OPTION_BLEND_IN));
        }
        // Because the support model goes here, SetSupportModel has to be called after SetAnim3D
        // for the same action, not before it.
        m_Model->ReleaseSupportModel();
        RefreshModelMeshes();
        UpdateTint();
    }
    // The frisbee holds its tile only while it lies idle.
    if (changed && IsType(n.DogFrisbee))
        ApplyFootprint(anim == n.AnimIdle);
}

void MapObject::UpdateAnim3D(int dtMs)
{
    if (m_Model != nullptr && m_ModelAssembled) {
        // A shared model is not culled by this object's view, since another object showing it may
        // be in sight.
        const bool culled = !IsInView() && !m_SharesModel && !HasObjectFlag(AnimateWhileCulled);
        m_Model->UpdateAnim(dtMs, culled);
    }
    // Outside the test above, so effects keep running while the model is not assembled.
    UpdateParticleFX(dtMs);
}

bool MapObject::HasAnim(const Symbol& anim) const
{
    const AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    return player != nullptr && player->HasAnim(anim);
}

bool MapObject::IsAnimating3D() const
{
    return IsModelAnimating();
}

bool MapObject::IsNearEndOfAnim() const
{
    const AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    return player != nullptr && player->IsNearEnd();
}

void MapObject::SetSupportModel(Model* model, const Symbol& anim, Model::SupportAnimEndState endState,
                                Model::SupportAnimOnEnd onEnd)
{
    if (model == nullptr || m_Model == nullptr)
        return;
    // Attached before its clip starts, then the mesh cache and tint are renewed so that they take
    // in the added nodes.
    m_Model->SetSupportModel(model, endState, int32_t(onEnd));
    StartModelAnim(*model, anim, 0u);
    RefreshModelMeshes();
    UpdateTint();
}

midp::ReferenceCountedPointer<Model> MapObject::SetSupportModel(const CString& file, const Symbol& anim,
                                                                Model::SupportAnimEndState endState,
                                                                Model::SupportAnimOnEnd onEnd)
{
    if (m_Model == nullptr)
        return nullptr;
    midp::ReferenceCountedPointer<Model> created = m_Model->CreateSupportModel(file, endState, int32_t(onEnd));
    // Starts the clip on the support model now attached, not on the returned pointer. If there is
    // none, the meshes and tint are left alone.
    if (Model* support = m_Model->GetSupportModel()) {
        StartModelAnim(*support, anim, 0u);
        RefreshModelMeshes();
        UpdateTint();
    }
    return created;
}

void MapObject::ReleaseSupportModel()
{
    if (m_Model == nullptr)
        return;
    m_Model->ReleaseSupportModel();
    RefreshModelMeshes();
    UpdateTint();
}

// ---- Sound -------------------------------------------------------------------

void MapObject::PlaySound(const Symbol& sound)
{
    // Both the empty symbol and SOUND_STOP end the current sound, so a caller can stop it through
    // the same call that plays one.
    if (sound == Symbol() || sound == ModelNames().SoundStop) {
        m_Sound.Reset();
        return;
    }
    m_Sound.PlaySound(sound, m_Position);
}

void MapObject::StopSound()
{
    m_Sound.Stop();
}

void MapObject::StopSoundIfLooping()
{
    m_Sound.StopIfLooping();
}

void MapObject::MuteSound(bool mute)
{
    m_Sound.Mute(mute);
}

// Held to 0 to 1: 1.5 plays at 1 and -0.2 at 0. The test for NaN has to come first, as std::clamp
// would hand a NaN straight back.
void MapObject::SetSoundVolume(float volume)
{
    // A value that is not a number plays silently.
    m_Sound.SetVolume(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
}

} // namespace qf::app
