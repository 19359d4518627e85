// Build mode's controller: its life cycle with the scene, the state stack and
// what the screen shows for its top, the flights to the inventory, and the
// shared services (payment, experience, tutorials, tint, floor selection,
// pulse).
#include "buildmode/live/BuildMode.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeInterpolator.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/states/StateBase.h"
#include "buildmode/ui/FloorSelectWidget.h"
#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "house/live/House.h"
#include "house/live/RoomWall.h"
#include "notifications/ui/GameLayer.h"
#include "people/IZebObject.h"
#include "qf/Event.h"
#include "qf/Timestep.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "store/CurrencyValue.h"
#include "toolkit/GameUIEvents.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

namespace qf::app {
namespace {

// The object icons' state while build mode is on.
constexpr int kBuildModeIconState = 2;
// The scene's ordinary play state, entered when build mode is left.
constexpr int32_t kScenePlayState = 6;
// Experience per lifestyle point or third-currency unit spent.
constexpr float kBuildModeXPPerPremiumUnit = 5.0f;
constexpr int kBuildModeXPGranularity = 5;
// The length of one highlight pulse.
constexpr uint32_t kBuildModePulsePeriodMs = 2000;

IconLayer* BuildModeIconLayer()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer ? gameLayer->GetIconLayer() : nullptr;
}

// A non-negative experience amount truncated to an int, held at the int's
// range: a huge price must not overflow the conversion.
int BuildModeTruncateXP(double xp)
{
    // The negated test also catches NaN, which fails every comparison and so gives 0 instead of
    // reaching the cast.
    if (!(xp > 0.0))
        return 0;
    // The largest int is exactly representable as a double, so this bound is exact and the cast
    // below sees only values that fit, cut towards zero: 12.9 gives 12.
    if (xp >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(xp);
}

// Minus the amount, held at the int's range: the most negative amount has no
// negation.
int BuildModeNegate(int amount)
{
    // Ordinary amounts simply change sign, so 250 gives -250. The lowest int gives the highest,
    // one short of its true negation.
    return amount == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -amount;
}

// The power of the purchase curve, or nothing when the library reports a
// domain or range error.
std::optional<double> BuildModePurchasePower(double base, double exponent)
{
    // Both error channels are sticky: a successful pow need not reset errno, and the
    // floating-point flags stay raised until cleared. Without these two lines an earlier failure
    // elsewhere would be taken for one of this call.
    errno = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double result = std::pow(base, exponent);
    // A library may report through errno, through the flags or through both, so both are read.
    // ERANGE can also stand for an underflow, in which case a result near zero is dropped as well.
    if (errno == EDOM || errno == ERANGE || std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW))
        return std::nullopt;
    return result;
}

} // namespace

BuildMode::BuildMode() = default;

BuildMode::~BuildMode()
{
    for (BuildModeInterpolator* interpolator : m_Interpolators) {
        interpolator->Cancel();
        delete interpolator;
    }
    m_Interpolators.clear();
    // This must precede the resets below, because the change notice still calls the top state, the
    // history, the overlay and the layer. While the mode is active it also reads the world, so the
    // world has to outlive an active build mode.
    OnStateChanged(CurrentState(), nullptr, true);
    DeleteStates();
    m_History.reset();
    m_Overlay.reset();
    // Another build mode may have registered since this one's Init, and its registration must
    // survive this destructor.
    if (IBuildMode::GetCurrent() == this)
        IBuildMode::SetCurrent(nullptr);
}

IPlacedObjectScene* BuildMode::PlacedObjectSceneOf(const BuildMode* buildMode)
{
    if (buildMode && buildMode->m_PlacedScene)
        return buildMode->m_PlacedScene;
    return IPlacedObjectScene::GetCurrent();
}

// ---- life cycle ----

void BuildMode::Init(ISceneGame* scene, ZebWorld* world)
{
    m_Scene = scene;
    m_World = world;
    // The cast gives null for a scene that does not place objects, so m_PlacedScene can be null
    // while m_Scene is set. Code that uses it has to test it separately.
    m_PlacedScene = dynamic_cast<IPlacedObjectScene*>(scene);
    IBuildMode::SetCurrent(this);

    uint32_t width = 0;
    uint32_t height = 0;
    // In map mode, or without a house record, the overlay is still made, with a size of 0 by 0.
    const bool mapMode = scene != nullptr && scene->IsMapMode();
    if (!mapMode && world != nullptr) {
        if (const std::shared_ptr<HouseRecord> record = world->GetHouseRecord()) {
            // Negative sizes are raised to 0 before the unsigned cast, which would otherwise turn
            // -1 into 4294967295.
            width = uint32_t(std::max(0, record->GetLotWidth()));
            height = uint32_t(std::max(0, record->GetLotHeight()));
        }
    }
    m_Overlay = std::make_unique<BuildModeOverlay>(this, width, height, 0u);
}

void BuildMode::Activate()
{
    // The mode is set before the first state is pushed, since that push runs SetFloorSelect, which
    // forces the ground floor for a house without rooms only while the mode is active.
    m_Mode = kModeActive;
    m_PhoneListShift = false;
    SetBuildModeCamera(true);
    if (m_Overlay && m_World)
        m_Overlay->SetToFloor(m_World->GetCurrentFloor());
    SetupIcons(true);
    // A second activation replaces the history without rolling it back.
    m_History = std::make_unique<BuildModeHistory>(this);
    // The history already exists here, so the base state can reach it as soon as it is exposed.
    // The stack owns the new state and deletes it when it leaves.
    PushState(new StateBase(this, nullptr));
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->GoToGameMode(kGameModeBuild);
    // Filled by the trigger query but not used afterwards; only the query's answer matters.
    Symbol value;
    if (Triggers::Get().IsTriggered(Symbol("EVENT_PETSTORE_BUILT"), value))
        DisplayTutorialMessage(Symbol("EVENT_PETSTORE_BUILT"), Symbol("STRING_OBJECT_MM_PETSTORE"),
                               Symbol("STRING_RABBITS_DIALOG"));
    if (m_Scene && m_PlacedScene) {
        // A zoom below the scene's minimum is raised to it, and a larger one is left as it is.
        const float minimum = m_PlacedScene->GetCameraMinZoom();
        if (m_Scene->GetZoom() < minimum)
            m_Scene->SetZoom(minimum);
    }
}

void BuildMode::UpdateBusy(int32_t ms)
{
    if (m_Mode == kModeActive)
        UpdateActive(ms);
    // The overlay is updated after the states, so it works with what they changed in this frame.
    // It also runs while the mode is inactive, for as long as the overlay exists.
    if (m_Overlay)
        m_Overlay->Update(ms);
}

void BuildMode::UpdateActive(int32_t ms)
{
    // Update answers true when a flight is finished, and the flight is then deleted here. The list
    // keeps its iterators valid when a flight is appended during the loop; erase supplies the next
    // position after a removal.
    for (auto it = m_Interpolators.begin(); it != m_Interpolators.end();) {
        if ((*it)->Update(ms)) {
            delete *it;
            it = m_Interpolators.erase(it);
        } else {
            ++it;
        }
    }
    // The camera moves before the top state runs, so the state works with this frame's view.
    UpdateCameraMovement(ms);
    UpdateCameraZoom(ms);
    if (BuildModeState* top = CurrentState(); top && top->Update(Timestep(ms))) {
        // The state may have pushed others meanwhile: the one that asked
        // to end is the one removed.
        const auto it = std::find(m_States.begin(), m_States.end(), top);
        // A state that popped itself during its own Update is already deleted. It is then not
        // found, and the stale pointer is compared but not followed.
        if (it != m_States.end()) {
            m_States.erase(it);
            // The state is off the stack by now, so CurrentState() gives its successor. The delete
            // has to come last because this call still runs the old state's OnUnexpose.
            OnStateChanged(top, CurrentState(), true);
            delete top;
        }
    }
}

void BuildMode::ProcessInput(int type, const GameInputEventArg& arg)
{
    if (BuildModeState* top = CurrentState())
        top->ProcessInput(type, arg);
    else if (m_Scene)
        m_Scene->ProcessInputCameraNavigation(type, arg);
}

void BuildMode::Deactivate()
{
    // With the mode already inactive, the state change below does not force the ground floor on a
    // house without rooms, and the floor selector ends up enabled.
    m_Mode = kModeInactive;
    // The layer pointer is dropped further down, so this call can still hide the main panel
    // through it.
    OnStateChanged(CurrentState(), nullptr, true);
    DeleteStates();
    // Leaving build mode never rolls anything back.
    m_History.reset();
    m_Layer = nullptr;
    ClearInterpolators();
    SetBuildModeCamera(false);
    if (const std::shared_ptr<House> house = GetHouse()) {
        house->ShowRoof(false);
        house->ForceShowWalls(false);
    }
    if (m_Overlay)
        m_Overlay->SetVisible(false);
    // Every object visited loses both placement flags and the invalidating highlight, so no
    // build-mode tint stays behind in play.
    if (m_PlacedScene) {
        m_PlacedScene->VisitMapObjects([](MapObject& object) {
            SetValidStateInternal(&object, false, false);
            object.SetRuntimeFlag(kFlagInvalidatingHighlight, false);
        });
    }
    if (m_World)
        m_World->ClearBuildEdit();
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->GoToGameMode(kGameModePlay);
    if (m_Scene)
        m_Scene->StateTransition(kScenePlayState);
    SetupIcons(false);
    // When the view is still shifted for the phone list, the camera is aimed at the world point a
    // quarter across and halfway down the game layer. A layer of 1024 by 768 gives the screen
    // point (256, 384).
    if (m_PhoneListShift && m_World && m_Scene && m_PlacedScene) {
        const int32_t x = int32_t(float(m_PlacedScene->GetGameLayerWidth()) * 0.25f);
        const int32_t y = int32_t(float(m_PlacedScene->GetGameLayerHeight()) * 0.5f);
        const Vectormath::Aos::Point3 point = m_World->CoordScreenToWorld(x, y);
        m_Scene->SetCameraLookAtPoint(point.getX(), point.getZ());
    }
}

void BuildMode::OnAppSuspension()
{
    if (BuildModeState* top = CurrentState())
        top->OnAppSuspension();
}

void BuildMode::OnHouseFloorChanged()
{
    if (BuildModeState* top = CurrentState())
        top->OnHouseFloorChanged();
    if (m_Overlay && m_World)
        m_Overlay->SetToFloor(m_World->GetCurrentFloor());
}

void BuildMode::SetupIcons(bool entering)
{
    // There is no icon layer without a game layer, and the icons are then left alone.
    IconLayer* icons = BuildModeIconLayer();
    if (!icons)
        return;
    if (entering) {
        icons->HideObjectActionEffects(Symbol());
        icons->ToggleMapObjectIcons(kBuildModeIconState);
    } else {
        icons->ShowObjectActionEffects();
        icons->ToggleMapObjectIcons(IconLayer::kIconsEnabled);
    }
}

// ---- the state stack ----

BuildModeState* BuildMode::CurrentState() const
{
    return m_States.empty() ? nullptr : m_States.back();
}

void BuildMode::PushState(BuildModeState* state)
{
    if (state == nullptr)
        return;
    // The previous top is read before the push. It stays alive below the new state and receives
    // OnUnexpose now, then OnExpose again once it is back on top. A push keeps the undo history,
    // while a pop clears it.
    BuildModeState* previous = CurrentState();
    m_States.push_back(state);
    OnStateChanged(previous, state, false);
}

void BuildMode::PopState()
{
    if (m_States.empty())
        return;
    BuildModeState* top = m_States.back();
    // Removal comes before the notice so that the state below counts as current, and the delete
    // comes after it because the notice still uses the old state.
    m_States.pop_back();
    OnStateChanged(top, CurrentState(), true);
    delete top;
}

void BuildMode::ClearStateStack()
{
    // Only the top state is told that it is leaving; the ones below it were unexposed when they
    // were covered and are deleted without a notice.
    OnStateChanged(CurrentState(), nullptr, true);
    DeleteStates();
}

void BuildMode::DeleteStates()
{
    while (!m_States.empty()) {
        BuildModeState* state = m_States.back();
        // Taken off the stack before the delete, so a state's destructor that looks at the stack
        // does not find itself there.
        m_States.pop_back();
        delete state;
    }
}

void BuildMode::OnStateChanged(BuildModeState* left, BuildModeState* entered, bool clearHistory)
{
    // The old state is told first, while the history and the screen are still as it left them.
    if (left)
        left->OnUnexpose();
    if (clearHistory && m_History)
        m_History->Clear();

    // A missing old state counts as showing the main panel and a missing new one as not showing
    // it. The first push of a state that shows the panel therefore makes no call, while emptying
    // the stack from such a state hides it.
    const bool panelBefore = left ? left->DisplayMainUI() : true;
    const bool panelAfter = entered ? entered->DisplayMainUI() : false;
    if (panelBefore != panelAfter && m_Layer) {
        if (panelBefore) {
            m_Layer->HideMainPanel();
        } else {
            // Set before the panel is shown, so the layer already knows of the pending refresh
            // when ShowMainPanel runs.
            m_Layer->m_RefreshPending = true;
            m_Layer->ShowMainPanel();
        }
    }

    // The phone list is handled only without large-screen zoom levels, which includes a scene that
    // does not place objects. Unlike the main panel, the list counts as hidden when either state
    // is missing.
    if (!(m_PlacedScene && m_PlacedScene->UsesLargeScreenZoomLevels())) {
        const bool listBefore = left ? left->DisplayMainUiIphone() : false;
        const bool listAfter = entered ? entered->DisplayMainUiIphone() : false;
        if (listBefore != listAfter) {
            if (listBefore) {
                UpdateCameraForIPhoneListGoingOff();
            } else {
                if (m_Layer)
                    m_Layer->m_RefreshPending = true;
                UpdateCameraForIPhoneListComingOn();
            }
        }
    }

    if (m_Overlay) {
        // The highlight belongs to the state that is left, so it goes even when the overlay stays
        // visible across the change.
        m_Overlay->ClearHighlight();
        const bool overlayBefore = left ? left->DisplayOverlay() : false;
        const bool overlayAfter = entered ? entered->DisplayOverlay() : false;
        if (overlayBefore != overlayAfter)
            m_Overlay->SetVisible(overlayAfter);
    }
    // The selector is reset before OnExpose, so a floor selection made there by the entered state
    // stands. In the other order this line would overwrite it.
    SetFloorSelect(kFloorSelectEnabled);
    if (entered)
        entered->OnExpose();
}

bool BuildMode::ObjectFilter(MapObject* object) const
{
    // With an empty stack the answer is false, so picking skips no object.
    const BuildModeState* top = CurrentState();
    return top != nullptr && top->ObjectFilter(object);
}

bool BuildMode::WallFilter(const std::shared_ptr<RoomWall>& wall)
{
    // Cut-away and lowered walls let taps through.
    return wall != nullptr && wall->GetAppearance() < 2;
}

bool BuildMode::CanSelectObjects() const
{
    const std::shared_ptr<House> house = GetHouse();
    if (house && house->RoofVisible())
        return false;
    return m_Scene != nullptr && m_Scene->IsBuildModeCameraProfileCurrent();
}

BuildModeArcTool* BuildMode::GetActiveArcTool() const
{
    const BuildModeState* top = CurrentState();
    // An arc tool that is closing already counts as gone, so operations no longer reach it while
    // it plays out.
    if (!top || !top->GetArcTool() || top->GetArcTool()->IsClosing())
        return nullptr;
    return top->GetArcTool().get();
}

bool BuildMode::IsArcToolActive() const
{
    return GetActiveArcTool() != nullptr;
}

void BuildMode::WithCurrentArcTool(void (BuildModeArcTool::*operation)())
{
    BuildMode* buildMode = GetCurrent();
    if (buildMode == nullptr || operation == nullptr)
        return;
    if (BuildModeArcTool* tool = buildMode->GetActiveArcTool())
        (tool->*operation)();
}

std::shared_ptr<House> BuildMode::GetHouse() const
{
    return m_World ? m_World->GetHouse() : nullptr;
}

BuildMode* BuildMode::GetCurrent()
{
    // The engine's scene is asked first, so its build mode wins over the registered one when the
    // two differ.
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    if (BuildMode* buildMode = scene ? scene->GetBuildMode() : nullptr)
        return buildMode;
    // A scene that runs without the engine knowing it (a tool's, a test's)
    // still has the build mode it bound.
    return dynamic_cast<BuildMode*>(IBuildMode::GetCurrent());
}

// ---- flights to the inventory ----

void BuildMode::AddInterpolator(MapObject* object)
{
    if (object == nullptr)
        return;
    BuildModeInterpolator::ScreenRect target;
    if (m_Layer) {
        const BuildModeLayer::Bounds bounds = m_Layer->GetInventoryButtonBounds();
        target = {bounds.m_X, bounds.m_Y, bounds.m_Width, bounds.m_Height};
    }
    // The list owns the flight until its Update reports the end or the flights are cleared.
    // Without a layer the target rectangle keeps its default value.
    m_Interpolators.push_back(new BuildModeInterpolator(this, object, target));
}

void BuildMode::ClearInterpolators()
{
    // Taken out first: completing a flight may reach back into the list.
    std::list<BuildModeInterpolator*> flights;
    flights.swap(m_Interpolators);
    for (BuildModeInterpolator* interpolator : flights) {
        interpolator->Cancel();
        delete interpolator;
    }
}

bool BuildMode::IsInterpolating(const MapObject* object) const
{
    return std::any_of(m_Interpolators.begin(), m_Interpolators.end(),
                       [object](const BuildModeInterpolator* flight) { return flight->GetObject() == object; });
}

// ---- shared services ----

void BuildMode::AwardXP(int xp, const std::wstring* telemetry)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (xp >= 1 && save && !save->GetProgress().IsLevelMaxed()) {
        const int level = save->GetMetascoreLevel();
        // The cap is the experience between the current level and the next. With thresholds of
        // 1000 and 1250 an award of 400 becomes 250. There is no cap without a save, at the
        // highest level or when the span is below 1.
        const int span = save->GetXPRequiredForLevel(level + 1) - save->GetXPRequiredForLevel(level);
        if (span >= 1)
            xp = std::min(xp, span);
    }
    // Integer division drops the remainder: 13 becomes 10 and 4 becomes 0. Rounding follows the
    // cap, so a span of 253 gives 250 and the result stays a multiple of 5.
    xp = xp / kBuildModeXPGranularity * kBuildModeXPGranularity;
    BuildMode* buildMode = GetCurrent();
    ISceneGame* scene = buildMode ? buildMode->GetScene() : nullptr;
    if (IZebObject* player = scene ? scene->GetPlayerZeb() : nullptr)
        player->AdjustXP(xp, telemetry);
}

void BuildMode::DisplayCost(const Vectormath::Aos::Point3& position, const CurrencyValue& cost, MapObject* object,
                            const std::wstring* telemetry)
{
    IconLayer* icons = BuildModeIconLayer();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();

    // The three currencies are handled one after another by the same scheme. A positive amount is
    // taken from the save and earns experience; a negative one is credited and earns none; zero
    // shows and books nothing.
    if (const int amount = cost.m_Zebcoins; amount != 0) {
        if (icons)
            icons->AddMoneyEffect(object, position, BuildModeNegate(amount), 0);
        if (save) {
            if (telemetry)
                save->GetProgress().AdjustMoney(BuildModeNegate(amount), *telemetry);
            else
                save->GetProgress().AdjustMoneyNoTelemetry(BuildModeNegate(amount));
        }
        if (amount > 0 && save) {
            // The price is scaled by one ratio and raised to the other. A price of 400 with ratios
            // of 0.25 and 0.5 gives 100, then 10 experience.
            const float scaled = float(amount) * save->GetProgress().GetPurchaseToXPRatio();
            // When the power fails, the award is skipped, but the coins are already booked.
            // Narrowing the result to float before truncation lets 9.99999999 count as 10 instead
            // of 9.
            if (const std::optional<double> power =
                    BuildModePurchasePower(double(scaled), double(save->GetProgress().GetPurchaseToXPCurveRatio())))
                AwardXP(BuildModeTruncateXP(double(float(*power))), telemetry);
        }
    }
    if (const int amount = cost.m_LifestylePoints; amount != 0) {
        if (icons)
            icons->AddLifeStylePointEffect(object, position, BuildModeNegate(amount), 0);
        if (save) {
            if (telemetry)
                save->GetProgress().AdjustLifestylePoints(BuildModeNegate(amount), *telemetry);
            else
                save->GetProgress().AdjustLifestylePointsNoTelemetry(BuildModeNegate(amount));
        }
        // Each point spent earns 5, so 3 points give 15. The factors come from constants here, so
        // this award is also requested without a save.
        if (amount > 0)
            AwardXP(BuildModeTruncateXP(double(float(amount) * kBuildModeXPPerPremiumUnit)), telemetry);
    }
    if (const int amount = cost.m_Currency3; amount != 0) {
        if (icons)
            icons->AddCurrency3Effect(object, position, BuildModeNegate(amount), 0);
        if (save) {
            if (telemetry)
                save->GetProgress().AdjustCurrency3(BuildModeNegate(amount), *telemetry);
            else
                save->GetProgress().AdjustCurrency3NoTelemetry(BuildModeNegate(amount));
        }
        if (amount > 0)
            AwardXP(BuildModeTruncateXP(double(float(amount) * kBuildModeXPPerPremiumUnit)), telemetry);
    }
}

void BuildMode::DisplayTutorialMessage(const Symbol& tutorial, const Symbol& title, const Symbol& text)
{
    // Without a save nothing can record that the message was seen, so it appears on each call.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save && save->IsTutorialDisabled(tutorial))
        return;
    MessageBox::CreateMessage(title, text, Symbol("SOUND_UI_GENERIC_SELECTITEM"));
    if (save)
        save->DisableTutorial(tutorial);
}

void BuildMode::SetValidState(MapObject* object, bool valid)
{
    SetValidStateInternal(object, valid, !valid);
}

void BuildMode::ClearValidState(MapObject* object)
{
    SetValidStateInternal(object, false, false);
}

void BuildMode::SetValidStateInternal(MapObject* object, bool valid, bool invalid)
{
    if (object == nullptr)
        return;
    // Both flags are written before the tint is updated, so the tint never follows a half-changed
    // pair. Passing false for both returns the object to the neutral state.
    const auto apply = [valid, invalid](MapObject& target) {
        target.SetRuntimeFlag(kFlagValidPlacement, valid);
        target.SetRuntimeFlag(kFlagInvalidPlacement, invalid);
        target.UpdateTint();
    };
    apply(*object);
    if (!object->IsBenchtopSupplier())
        return;
    // The children take the same flags as the object that carries them. The walk goes one level
    // deep: children of a child are not visited.
    for (MapObject* child : object->GetBenchtopChildren()) {
        if (child)
            apply(*child);
    }
}

void BuildMode::SetBuildEdit(MapObject* object)
{
    if (object == nullptr || m_World == nullptr)
        return;
    // The footprint is handed to the world before pathfinding is invalidated, so a recalculation
    // finds the edit in place.
    m_World->SetBuildEdit(object->GetFootprint());
    if (m_PlacedScene)
        m_PlacedScene->InvalidatePathfinding();
}

void BuildMode::SetFloorSelect(FloorSelectState state)
{
    // While build mode is active, a house without a record or without rooms turns every request
    // into the ground floor. Even a request for an enabled selector then leaves it disabled.
    if (m_Mode == kModeActive && m_World) {
        const std::shared_ptr<HouseRecord> record = m_World->GetHouseRecord();
        if (!record || record->GetRoomCount() == 0)
            state = kFloorSelectGround;
    }
    if (m_World) {
        // The other two values leave the floor alone and differ only in the selector flag below.
        if (state == kFloorSelectTop)
            m_World->SetCurrentFloor(m_World->GetTopFloor());
        else if (state == kFloorSelectGround)
            m_World->SetCurrentFloor(0);
    }
    // The flag is static, so it holds for all floor selectors at once and must be set before the
    // event that makes the layers refresh.
    FloorSelectWidget::s_FloorSelectDisabled = state != kFloorSelectEnabled;
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->SendEventToGameLayers(RefreshEvent(0));
}

void BuildMode::SetFloorSelectForCategory(const BuyCategory& category)
{
    const BuildModeState* top = CurrentState();
    if (!top || !top->CategoriesControlFloorSelect())
        return;
    // The exterior mask is tested first, so a category that matches both masks shows the top
    // floor.
    if (category & BuyCategory::BuildModeExteriorViewMask)
        SetFloorSelect(kFloorSelectTop);
    else if (category & BuyCategory::PoolMask)
        SetFloorSelect(kFloorSelectGround);
    else
        SetFloorSelect(kFloorSelectEnabled);
}

float BuildMode::GetPulseAlpha(float phase) const
{
    // Without a placing scene the clock stays at 0 and the pulse stands still at the value its
    // phase gives.
    const int64_t clock = m_PlacedScene ? m_PlacedScene->GetSceneClockMs() : 0;
    const uint32_t now = uint32_t(clock);
    // The remainder taken in floating point equals the unsigned one for
    // every time the clock gives, and a negative or huge phase stays inside
    // the period instead of overflowing the conversion.
    float shifted = std::fmod(float(now) + float(kBuildModePulsePeriodMs) * phase, float(kBuildModePulsePeriodMs));
    // The negated test catches negative remainders and NaN together. At clock 0 a phase of -0.25
    // gives -500, which becomes 1500.
    if (!(shifted >= 0.0f))
        shifted = std::isnan(shifted) ? 0.0f : shifted + float(kBuildModePulsePeriodMs);
    // Adding the period to a tiny negative remainder can round up to exactly 2000, so the time is
    // held at 1999.
    const uint32_t t = std::min(uint32_t(shifted), kBuildModePulsePeriodMs - 1);
    // Times 0 to 999 fall in the first segment, from 1.0 down to 0.7, and 1000 to 1999 in the
    // second, back up to 1.0.
    size_t segment = 0;
    while (segment + 1 < 2 && m_PulseTimes[segment + 1] <= t)
        ++segment;
    const uint32_t start = m_PulseTimes[segment];
    const uint32_t end = m_PulseTimes[segment + 1];
    // The pulse times must be strictly increasing, or this would divide by zero.
    const float u = float(t - start) / float(end - start);
    const float from = m_PulseValues[segment];
    const float to = m_PulseValues[segment + 1];
    // The polynomial runs from 0 to 1 with zero slope at both ends, so the pulse turns without a
    // kink. At 500 ms u is 0.5, the polynomial gives 0.5 and the result is 0.85.
    return from + (to - from) * u * u * u * (6.0f * u * u - 15.0f * u + 10.0f);
}

} // namespace qf::app
