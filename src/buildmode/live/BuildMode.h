// Build mode's controller: the editing of the lot's rooms and objects while
// the scene is in its build state. It keeps the stack of build-mode states
// (the top one gets input and updates, and its display queries decide what
// the screen shows), the undo history of the current activation, the tile
// overlay and the flights to the inventory, and offers the shared services
// of states, actions and screens: payment with experience, one-time
// tutorial messages, the placement tint, the floor selection and the pulse.
// It registers itself as the build mode the world reaches from its Init
// until it is destroyed.
#pragma once

#include "buildmode/IBuildMode.h"
#include "buildmode/ui/BuildModeData.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace qf {
class Timestep;
}

namespace qf::app {

class BuildModeArcTool;
class BuyCategory;
class BuildModeHistory;
class BuildModeInterpolator;
class BuildModeLayer;
class BuildModeOverlay;
class BuildModeState;
class House;
class ObjectType;
class IPlacedObjectScene;
class ISceneGame;
class RoomWall;
class ZebWorld;
struct CurrencyValue;
struct GameInputEventArg;

class BuildMode : public IBuildMode {
public:
    // The mode values: inactive after construction and Deactivate, active
    // after Activate.
    static constexpr int kModeInactive = 0;
    static constexpr int kModeActive = 2;

    // The floor selection a state asks for.
    enum FloorSelectState : int {
        // Show the ground floor; the selector is disabled.
        kFloorSelectGround = 0,
        // Keep the current floor; the selector is disabled.
        kFloorSelectKeep = 1,
        // Show the top floor (the exterior view); the selector is disabled.
        kFloorSelectTop = 2,
        // Keep the current floor; the selector is enabled.
        kFloorSelectEnabled = 3,
    };

    // Placed objects' runtime flags build mode reads and writes.
    static constexpr uint32_t kFlagInvalidPlacement = 0x100000;
    static constexpr uint32_t kFlagValidPlacement = 0x200000;
    static constexpr uint32_t kFlagInterpolating = 0x800000;
    static constexpr uint32_t kFlagInvalidatingHighlight = 0x20000000;

    // The scene's game modes while build mode is on and after it.
    static constexpr uint32_t kGameModeBuild = 122;
    static constexpr uint32_t kGameModePlay = 110;
    // The refresh event sent to the game layers when the floor selection
    // changes.
    static constexpr int kFloorSelectRefreshEvent = 1003;

    BuildMode();
    virtual ~BuildMode();
    BuildMode(const BuildMode&) = delete;
    BuildMode& operator=(const BuildMode&) = delete;

    // ---- life cycle, called by the scene ----
    // Binds the scene and its world and makes the overlay for the lot.
    void Init(ISceneGame* scene, ZebWorld* world);
    void Activate();
    // Every frame asks, and build mode is seldom on: the inactive frame
    // without an overlay does no more than the two checks, inline.
    void Update(int32_t ms)
    {
        if (m_Mode == kModeActive || m_Overlay)
            UpdateBusy(ms);
    }
    // Input goes to the top state, or to the camera with an empty stack.
    void ProcessInput(int type, const GameInputEventArg& arg);
    void Deactivate();
    void OnAppSuspension();
    void OnHouseFloorChanged() override;

    int GetState() const override { return m_Mode; }
    bool IsActive() const { return m_Mode == kModeActive; }

    // ---- the state stack ----
    BuildModeState* CurrentState() const;
    // Takes ownership of the state and makes it the top.
    void PushState(BuildModeState* state);
    void PopState();
    void ClearStateStack();
    void OnStateChanged(BuildModeState* left, BuildModeState* entered, bool clearHistory);
    size_t GetStateCount() const { return m_States.size(); }

    // Whether picking skips the object: the top state's filter.
    bool ObjectFilter(MapObject* object) const;
    // Whether picking skips the wall: while it is cut away or lowered.
    static bool WallFilter(const std::shared_ptr<RoomWall>& wall);
    bool CanSelectObjects() const override;
    bool IsArcToolActive() const override;
    // Calls `operation` on the top state's arc tool of the scene's build
    // mode while one is active; nothing otherwise.
    static void WithCurrentArcTool(void (BuildModeArcTool::*operation)());
    // The top state's arc tool while one is active; null otherwise.
    BuildModeArcTool* GetActiveArcTool() const;
    std::shared_ptr<House> GetHouse() const;
    void SetLayer(BuildModeLayer* layer) { m_Layer = layer; }
    BuildModeLayer* GetLayer() const { return m_Layer; }

    // ---- flights to the inventory ----
    void AddInterpolator(MapObject* object);
    // Completes every flight at once. Virtual so a test can see when the
    // history lands the flights.
    virtual void ClearInterpolators();
    bool IsInterpolating(const MapObject* object) const;
    bool IsAnythingInterpolating() const { return !m_Interpolators.empty(); }

    // ---- shared services ----
    // Rewards experience to the player's Zeb, at most one level's worth, in
    // multiples of 5.
    static void AwardXP(int xp, const std::wstring* telemetry = nullptr);
    // Charges the cost, shows it over the object and rewards experience for
    // what was spent.
    static void DisplayCost(const Vectormath::Aos::Point3& position, const CurrencyValue& cost, MapObject* object,
                            const std::wstring* telemetry = nullptr);
    // Shows the tutorial's message once per save.
    static void DisplayTutorialMessage(const Symbol& tutorial, const Symbol& title, const Symbol& text);
    void SetValidState(MapObject* object, bool valid) override;
    void ClearValidState(MapObject* object) override;
    static void SetValidStateInternal(MapObject* object, bool valid, bool invalid);
    void SetBuildEdit(MapObject* object);
    void SetFloorSelect(FloorSelectState state);
    void SetFloorSelectForCategory(const BuyCategory& category);
    float GetPulseAlpha(float phase) const;

    // ---- placement rules and snapping ----
    // Where an object may stand on the lot and how a dragged object is
    // pulled onto a wall or a pool edge. They read the registered scene's
    // world grid, its placed objects and people, and the world's house.
    // World-grid attribute bits the rules read.
    static constexpr uint32_t kTileRoomFloor = 0x1;
    static constexpr uint32_t kTileDoor = 0x2;
    static constexpr uint32_t kTileWindow = 0x4;
    static constexpr uint32_t kTileWallXPos = 0x8;
    static constexpr uint32_t kTileWallXNeg = 0x10;
    static constexpr uint32_t kTileWallZPos = 0x20;
    static constexpr uint32_t kTileWallZNeg = 0x40;
    static constexpr uint32_t kTileWalls = 0x78;
    static constexpr uint32_t kTileOccupied = 0x80;
    static constexpr uint32_t kTileNoFloor = 0x800;
    static constexpr uint32_t kTilePoolWater = 0x1000000;
    static constexpr uint32_t kTilePoolPaving = 0x2000000;
    // Legs walked by the spiral search (lengths 1, 1, 2, 2, ... 50, 50).
    static constexpr int kSpiralLegs = 100;

    // Whether an object of the type may stand with its first tile at `tile`.
    static bool IsValidPosition(const ObjectType* type, const Tile& tile);
    // Leaves a valid tile as it is, else moves it to the first valid tile of
    // a square spiral around it (same storey); restores it and answers false
    // when none is found.
    static bool FindValidObjectPosition(const ObjectType* type, Tile& tile);
    // Whether the object hangs on (or, a door or window, sits in) the wall
    // between the corners `a` and `b`; `rejectInvalid` refuses an object
    // tinted as invalidly placed.
    static bool IsObjectOnWall(const MapObject& object, const Tile& a, const Tile& b, bool rejectInvalid);
    bool IsObjectOnWall(MapObject* object, const Tile& start, const Tile& end, bool rejectInvalid) const override;
    // The first wall of the house the object is on; null for a type not
    // placed on walls or when no wall qualifies.
    static std::shared_ptr<RoomWall> FindWallForObject(const MapObject& object, bool rejectInvalid);
    // Whether a door or window leaves a free tile to the doors and windows
    // beside it on its wall line.
    static bool IsPositionValidForWallModification(const MapObject& object);
    // Whether the object's tiles are a site its type may stand on (a room,
    // outdoors, the pool, beside the pool).
    static bool InValidRoom(const MapObject& object);
    bool InValidRoom(MapObject* object) const override;
    // The full test of wall objects, doors and windows.
    static bool IsPlacedOnWall(const MapObject& object);
    bool IsPlacedOnWall(MapObject* object) const override;
    // The offset from a pool-side object's first tile to the tile that must
    // lie at the pool's edge, turned by the facing.
    static Tile GetPoolsideAnchor(const ObjectType* type, int facing);
    // The object's anchor tile at the pool's edge.
    static Tile GetPoolsideAnchor(const MapObject& object);
    Tile GetPoolsideAnchor(MapObject* object) const override;
    // The pool tile in front of a pool-side object's anchor.
    static Tile GetPoolAnchor(const MapObject& object);
    // The tile and facing at which a pool-side object stands at the pool edge
    // nearest the point; false on an upper storey or without a pool edge.
    static bool SnapToPoolside(const ObjectType* type, const Vectormath::Aos::Point3& point, Tile& tile,
                               int& facing);
    // The tile and facing at which a wall object, door or window stands at
    // the wall nearest the point; false without a wall (the tile is then the
    // point's tile, the facing untouched).
    static bool SnapToWall(const ObjectType* type, const Vectormath::Aos::Point3& point, Tile& tile, int& facing);
    // ---- end of placement rules and snapping ----

    // ---- what the states, actions and screens reach ----
    ISceneGame* GetScene() const { return m_Scene; }
    // The edited scene as placed objects reach it: the scene of the build
    // mode when that scene places objects, else the registered scene (a
    // build mode set up without one, or none given); null without either.
    static IPlacedObjectScene* PlacedObjectSceneOf(const BuildMode* buildMode);
    ZebWorld* GetWorld() const { return m_World; }
    BuildModeOverlay* GetOverlay() const { return m_Overlay.get(); }
    BuildModeHistory* GetHistory() const { return m_History.get(); }
    BuildModeData& GetData() { return m_Data; }

    // The build mode of the application's game scene; null while there is
    // none.
    static BuildMode* GetCurrent();

private:
    // Removes every state from the top down and deletes it, without telling.
    void DeleteStates();
    void SetupIcons(bool entering);

    int m_Mode = kModeInactive;
    ZebWorld* m_World = nullptr;
    ISceneGame* m_Scene = nullptr;
    IPlacedObjectScene* m_PlacedScene = nullptr;
    BuildModeLayer* m_Layer = nullptr;
    std::unique_ptr<BuildModeOverlay> m_Overlay;
    std::unique_ptr<BuildModeHistory> m_History;
    BuildModeData m_Data;
    uint32_t m_PulseTimes[3] = {0, 1000, 2000};
    float m_PulseValues[3] = {1.0f, 0.7f, 1.0f};
    std::vector<BuildModeState*> m_States;
    std::list<BuildModeInterpolator*> m_Interpolators;
    bool m_PhoneListShift = false;

public:
    // ---- the build-mode camera ----
    // The game camera's profile: the world's build-mode one when on, else
    // its house one, switched through the scene's camera transition.
    void SetBuildModeCamera(bool on);
    // Starts an eased zoom to 0.5 (in) or 1.0 (out) of the offset blend,
    // unless that level is already being zoomed to.
    void AdjustZoomLevel(bool zoomIn) override;
    void UpdateCameraZoom(int32_t ms);
    // Whether the world's build-mode offset stands back more than 0.75.
    bool IsZoomedOut() const override;
    // The build-mode screen's current category works only zoomed out; no
    // without a screen.
    bool IsCurrentCategoryZoomOutOnly() const override;
    // Starts a glide of the look-at point to `target`; with `keepOnScreen`
    // the camera moves only as far as brings the point 50 pixels inside the
    // central half of the view (not at all when it is already there).
    void SetCameraTarget(const Vectormath::Aos::Point3& target, bool keepOnScreen) override;
    void UpdateCameraMovement(int32_t ms);
    // The frame's work while build mode is on: interpolators, camera and
    // the top state.
    void UpdateActive(int32_t ms);
    // Update's work while build mode is on or an overlay is shown.
    void UpdateBusy(int32_t ms);
    // Where the camera is heading: the glide's end while gliding, else where
    // it looks.
    Vectormath::Aos::Point3 GetCameraTarget() const;
    // Whether a glide of the look-at point or a zoom is still under way: the
    // camera moves on its own until both have ended.
    bool IsCameraAnimating() const { return m_CameraMoving || m_Zooming; }
    // Pans the look-at point while a dragged point nears the view's edges.
    void MoveCameraTowardsInteractionPoint(int32_t ms, const Vectormath::Aos::Point3& point);
    // Shifts the view a quarter of the screen left for the phone list, once.
    void UpdateCameraForIPhoneListComingOn();
    // Shifts it back, once; the world point now under the view's centre.
    Vectormath::Aos::Point3 UpdateCameraForIPhoneListGoingOff();

private:
    // The current profile's dolly target, or the camera's position without
    // a dolly.
    Vectormath::Aos::Point3 GetCameraLookAt() const;
    // The game layer's size (the application's with `ofApplication`), or the
    // world's viewport without one.
    void GetCameraViewSize(float& width, float& height, bool ofApplication) const;

    Vectormath::Aos::Point3 m_CameraTarget{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Point3 m_CameraStart{0.0f, 0.0f, 0.0f};
    bool m_CameraMoving = false;
    int32_t m_CameraMoveTime = 0;
    bool m_Zooming = false;
    bool m_ZoomedIn = false;
    int32_t m_ZoomTime = 0;
    float m_ZoomFrom = 0.0f;
    float m_ZoomTo = 0.0f;
    // ---- end of the build-mode camera ----
};

} // namespace qf::app

