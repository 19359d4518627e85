// The arc tool: its ring (layout, nodes, centring, rotation drag), its
// targets, the cancel and rotate buttons, and its commerce (costs and sale
// values, balances, free tokens, friend-count unlocks, purchases, sales and
// storing).
#include "buildmode/live/BuildModeArcTool.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/BuildModeState.h"
// ---- arctool: the object edits the buttons push ----
#include "buildmode/live/actions/ActionAddRemoveObject.h"
#include "buildmode/live/actions/ActionMoveToInventory.h"
// ---- end arctool ----
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "social/ui/PartyBoatLayer.h"
#include "sound/GameSoundManager.h"
#include "store/Price.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <cmath>
#include <limits>

namespace qf::app {
namespace {

// UpdateRotationButtons reads this array and kArcToolMarkerFacings with the same index, so the two
// must keep the same length and order. Entry 0, for example, shows the north marker for facing 2.
constexpr const char* kArcToolFacingMarkers[] = {"ORIENTATION_NORTH", "ORIENTATION_SOUTH", "ORIENTATION_EAST",
                                                 "ORIENTATION_WEST"};
// The object facing each marker stands for, in the order above.
constexpr int kArcToolMarkerFacings[] = {2, 0, 3, 1};
// The telemetry and tutorial names keep at most this many characters of a
// type's id.
constexpr size_t kArcToolTelemetryNameLength = 20;
// The button state whose clip the sell button's look replaces.
constexpr int kArcToolButtonIdle = 0;

// Rounds to the nearest whole number, with halves going up: 2.5 gives 3, and -2.5 gives -2 because
// floor works on -2.0. Pointer positions pass through here before hit tests and drags.
int ArcToolSnap(float value)
{
    // Coordinates far outside the int range are held at its ends.
    const float snapped = std::floor(value + 0.5f);
    // The test is written as a negated "greater than" so that NaN, which fails each comparison,
    // also ends here and never reaches the cast.
    if (!(snapped > float(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    // The largest int becomes 2147483648 as a float, one more than an int can hold. Requiring a
    // strictly smaller value keeps the cast below in range; converting an out-of-range float to
    // int is undefined.
    if (!(snapped < float(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(snapped);
}

int ArcToolNegate(int amount)
{
    // The smallest int has no positive counterpart and negating it would overflow, so it becomes
    // the largest int, one short of the exact result.
    return amount == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -amount;
}

// Flips the sign of the three amounts, which turns a cost into a payment: DeleteHouseTarget hands
// the result to DisplayCost, where a purchase hands over a positive cost.
CurrencyValue ArcToolNegate(const CurrencyValue& value)
{
    return CurrencyValue {ArcToolNegate(value.m_Zebcoins), ArcToolNegate(value.m_LifestylePoints),
                          ArcToolNegate(value.m_Currency3)};
}

int ArcToolAmount(const CurrencyValue& value, Currency currency)
{
    switch (currency) {
    case Currency::Zebcoins:
        return value.m_Zebcoins;
    case Currency::LifestylePoints:
        return value.m_LifestylePoints;
    case Currency::Currency3:
        return value.m_Currency3;
    }
    // Reached when the value matches none of the three cases; such a currency counts as an amount
    // of 0.
    return 0;
}

// The highest currency (2, 1, 0) whose amount is above 0, or 0.
int ArcToolHighestCurrency(const CurrencyValue& value)
{
    // The order of the tests is the priority. A value of 500 Zebcoins and 3 lifestyle points gives
    // 1, so the callers show the lifestyle point icon although the value also holds Zebcoins.
    if (value.m_Currency3 > 0)
        return 2;
    if (value.m_LifestylePoints > 0)
        return 1;
    return 0;
}

// A true result also guarantees that a current save exists, which OnConfirm relies on when it
// spends the token.
bool ArcToolFreeTokenHeld(const Symbol& token)
{
    // An empty symbol stands for "no token applies", as for a target without a free token id, so
    // it must not be looked up in the save.
    if (token == Symbol())
        return false;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save && save->GetTokenCount(token, Symbol("TOKEN_CONTEXT_FREE")) >= 1;
}

// What selling an object of the type pays back (free tokens do not lower
// it).
CurrencyValue ArcToolRefund(const ObjectType* type)
{
    // The refund starts from GetCost(true), while purchases use GetCost(false). Without a type
    // there is nothing to value and the refund is zero.
    return type ? CalculateRefund(type->m_Price.GetCost(true)) : CurrencyValue::Free;
}

void ArcToolPlaySound(const char* sound)
{
    sound::GameSoundManager::GetInstance().PlaySound(Symbol(sound), Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
}

void ArcToolSaveWhenSafe()
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

// Takes a signed change: purchases pass a positive amount and RemoveObject a negated one. Without
// a current save the change is dropped.
void ArcToolAdjustTownValue(int delta)
{
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetBuildings().AdjustTownmapValue(delta);
}

// The goal keeper of the build mode's scene, else the current scene's.
IGoalKeeper* ArcToolGoalKeeper(const BuildMode* buildMode)
{
    if (buildMode && buildMode->GetScene())
        if (IGoalKeeper* keeper = buildMode->GetScene()->GetGoalKeeper())
            return keeper;
    return IGoalKeeper::GetCurrent();
}

void ArcToolCompleteEvent(const BuildMode* buildMode, const char* event)
{
    // The build mode's own scene comes first, as in ArcToolGoalKeeper; the engine's scene is asked
    // for when there is no build mode or it has no scene.
    ISceneGame* scene = buildMode ? buildMode->GetScene() : nullptr;
    if (!scene) {
        IAppEngine* engine = IAppEngine::GetCanvas();
        scene = engine ? engine->GetSceneGame() : nullptr;
    }
    if (scene)
        scene->CompleteEvent(Symbol(event), nullptr);
}

// Fills the placeholders of a localized text by position: the first value replaces number 0, the
// second number 1. For {200, 3}, 200 goes to placeholder 0 and 3 to placeholder 1, so the order of
// the list must match the text.
String ArcToolFormat(const char* id, std::initializer_list<int> values)
{
    String text = StringHelper::GetInstance().GetLocalizedString(Symbol(id));
    int index = 0;
    for (const int value : values)
        qf::internal::Replace(FormatOptions::Default, text, index++, value);
    return text;
}

} // namespace

BuildModeArcTool::BuildModeArcTool(BuildMode* buildMode, BuildModeState* state)
    : LayoutLayer("LayoutLayer"), m_BuildMode(buildMode), m_State(state)
{
}

BuildModeArcTool::~BuildModeArcTool() = default;

// ---- targets ----

void BuildModeArcTool::SetTargetObject(MapObject* object, bool isNewObject, bool fromInventory)
{
    // Both flags must be stored before the call below, because SetUpObjectButtons reads them to
    // choose between the cost and the sale nodes.
    m_IsNewObject = isNewObject;
    m_FromInventory = fromInventory;
    SetTargetObject(object);
}

// Changes the object but leaves the new and inventory flags as they were. A null object skips the
// button set-up, yet is still passed on to SetBuildEdit. The pointer is a plain reference, which
// the tool drops before it pushes a removal.
void BuildModeArcTool::SetTargetObject(MapObject* object)
{
    m_TargetObject = object;
    SetUpObjectButtons();
    if (m_BuildMode)
        m_BuildMode->SetBuildEdit(object);
}

// Leaves m_TargetObject alone. The methods that handle both kinds of target test the object first,
// so a house target takes effect there only while no object is set.
void BuildModeArcTool::SetHouseTarget(const HouseTarget& target, bool isNew, bool costFromLastStep)
{
    m_HasHouseTarget = true;
    m_HouseTarget = target;
    m_IsNewObject = isNew;
    // Beyond choosing the cost, this flag later tells a pending purchase, which can be charged or
    // undone, from a part of the house that already stands.
    m_CostFromLastStep = costFromLastStep;
    if (costFromLastStep) {
        // The states push their edit before they open the tool; without a
        // step the target keeps its own cost.
        BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr;
        // The copied cost and token id replace those of the stored target, so the ring, the
        // affordability check and PlaceItem work from the same numbers.
        if (const BuildModeHistory::Action* last = history ? history->GetLastStep() : nullptr) {
            m_HouseTarget.m_Cost = last->GetCost();
            m_HouseTarget.m_FreeTokenId = last->GetFreeTokenID();
        }
    }
    if (m_BuildMode)
        m_BuildMode->SetFloorSelect(BuildMode::kFloorSelectKeep);
}

void BuildModeArcTool::OnNotificationEvent(bool shown)
{
    if (m_Ring)
        m_Ring->SetVisible(!shown);
}

// BuildRing reads the name when it creates the ring, so target and flags have to be set by then.
// An unbought object gives the prefix plus "purchase_furniture"; one taken from the inventory
// gives "sell_furniture" although it also counts as new.
std::string BuildModeArcTool::GetLayoutName() const
{
    std::string name = kLayoutPrefix;
    name += (m_IsNewObject && !m_FromInventory) ? "purchase_" : "sell_";
    name += m_TargetObject ? "furniture" : "house";
    return name;
}

// ---- layer events ----

bool BuildModeArcTool::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventLayerInsert:
        // The ring is built on the first insertion; a later insertion keeps the existing one.
        if (!m_Ring)
            BuildRing();
        break;
    // A press on the rotate button only arms a drag. The event still goes on to the base class, so
    // a press without movement can end as an ordinary click that calls OnRotate.
    case EventPointerPress: {
        const auto& press = static_cast<const PointerEvent&>(event);
        const NodePtr rotate = FindRingNode("BTN_ROTATE");
        if (rotate && m_Ring) {
            int x = ArcToolSnap(press.m_X);
            int y = ArcToolSnap(press.m_Y);
            // The hit test works in the ring's own coordinates, so the pointer position has to be
            // converted before it is compared with the button.
            m_Ring->TransformCoordinate(x, y);
            if (rotate->HitTestNonTransformed(x, y)) {
                m_RotatePressed = true;
                m_RotateDragging = false;
            }
        }
        break;
    }
    case EventPointerMove: {
        const auto& move = static_cast<const PointerEvent&>(event);
        // There is no minimum distance: the first move of pointer 0 after the armed press starts
        // the drag. Later moves fail the last condition, so the state hears of one start per drag.
        if (move.m_Pointer == 0 && m_RotatePressed && !m_RotateDragging) {
            // Set before the nested cancel event and the call to the state, so that OnRotate,
            // which returns while this flag is set, does nothing from here on.
            m_RotateDragging = true;
            const int x = ArcToolSnap(move.m_X);
            const int y = ArcToolSnap(move.m_Y);
            // The rotate button must not fire when the drag ends.
            OnEvent(PointerCancelEvent(float(x), float(y), 0));
            if (m_State)
                m_State->OnArcToolDragStart(x, y);
            PlayRotationButtonsAnimation(Symbol("MOVE"));
        }
        break;
    }
    case EventPointerRelease: {
        const auto& release = static_cast<const PointerEvent&>(event);
        if (release.m_Pointer == 0) {
            // The press is disarmed whether or not a drag took place; otherwise a later move
            // without a press would start one.
            m_RotatePressed = false;
            if (m_RotateDragging) {
                // Cleared before the markers are refreshed, because UpdateRotationButtons shows
                // the four of them for as long as the flag is set.
                m_RotateDragging = false;
                PlayRotationButtonsAnimation(Symbol("ACTIVE"));
                UpdateRotationButtons();
                // The release that ends a drag stops here and is not handed to the base class, so
                // the layout does not handle it as the end of a click.
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return LayoutLayer::OnEvent(event);
}

bool BuildModeArcTool::OnUpdate(const Timestep& timestep)
{
    // Once the tool is closing, its target may already be gone or handed over, so the nodes are no
    // longer refreshed.
    if (!m_Closing) {
        if (m_TargetObject) {
            if (m_RotateDragging)
                UpdateRotationButtons();
            // An unbought object can become valid or invalid while it is moved, so the accept
            // button follows the placement flag at each update rather than just at set-up.
            if (m_IsNewObject)
                SetRingNodeVisible("BTN_ACCEPT", !m_TargetObject->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement));
        }
        UpdateSellNodes();
    }
    return LayoutLayer::OnUpdate(timestep);
}

void BuildModeArcTool::OnDraw(SpriteGraphics& graphics)
{
    if (m_Closing)
        return;
    // The position is worked out again at each draw, which keeps the ring on its target while the
    // object or the camera moves.
    CentreOnTarget();
    LayoutLayer::OnDraw(graphics);
}

void BuildModeArcTool::BuildRing()
{
    // The order matters from here on: the ring has to exist before nodes are set up, since
    // FindRingNode searches in m_Ring and finds nothing without it.
    ClearScene();
    m_Ring = CreateLayoutChild(CString(GetLayoutName().c_str()));
    AddLayoutChild(m_Ring);

    if (m_TargetObject) {
        SetUpObjectButtons();
    } else if (m_HasHouseTarget) {
        UpdateSellNodes();
        // A held free token makes the ring show a cost of zero. The token itself is not spent
        // until OnConfirm.
        SetCost(ArcToolFreeTokenHeld(m_HouseTarget.m_FreeTokenId) ? CurrencyValue::Free : m_HouseTarget.m_Cost);
    }

    SetMethodForButton("BTN_ACCEPT", [this](const UIButton*, uint32_t) { OnConfirm(); }, Symbol());
    SetMethodForButton("BTN_DECLINE", [this](const UIButton*, uint32_t) { OnCancel(); }, Symbol());
    SetMethodForButton("BTN_INVENTORY", [this](const UIButton*, uint32_t) { OnInventory(); }, Symbol());
    SetMethodForButton("BTN_ROTATE", [this](const UIButton*, uint32_t) { OnRotate(); }, Symbol());
    SetMethodForButton("BTN_SELL", [this](const UIButton*, uint32_t) { OnSell(); }, Symbol());

    // Places the ring at once, without waiting for the first draw, so that the help guide below
    // attaches to a node that is already in position.
    CentreOnTarget();
    if (m_BuildMode) {
        if (m_TargetObject)
            m_BuildMode->SetCameraTarget(m_TargetObject->GetPos(), false);
        else if (m_HasHouseTarget)
            m_BuildMode->SetCameraTarget(m_HouseTarget.m_Position, false);
    }

    const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer();
    HelpGuideWidget* guides = help ? help->GetGuideWidget() : nullptr;
    const Symbol guideId("GUIDE_BUILDMODE_ARCTOOL_BUTTON");
    // The guide appears only if it is registered and the node it names exists in the chosen
    // layout; the purchase and sale layouts can differ in their buttons.
    if (HelpGuideWidget::GuideWidget* guide = guides ? guides->GetGuide(guideId) : nullptr)
        if (const NodePtr node = FindRingNode(guide->m_Target.c_str()))
            guides->DisplayGuideAtNode(*guide, node);
}

// ---- the ring ----

LayoutLayer::NodePtr BuildModeArcTool::FindRingNode(const char* path) const
{
    // Finds a node by id, or by "group/id" within a group. "SELL_GROUP/COST" first finds
    // SELL_GROUP and then COST beneath it, which keeps it apart from the COST in COST_GROUP. A
    // missing ring, an empty path or an unknown id gives null.
    if (!m_Ring || path == nullptr || *path == '\0')
        return NodePtr();
    const std::string text(path);
    const size_t slash = text.find('/');
    // Without a slash the position is npos and substr returns the whole text, so a plain id needs
    // no case of its own.
    const std::string first = text.substr(0, slash);
    NodePtr node = m_Ring->Find([&first](const NodePtr& candidate) {
        return IsNodeCorrectID(CString(first.c_str()), candidate);
    });
    if (!node || slash == std::string::npos)
        return node;
    // Just the first slash splits the path: in "A/B/C" the second search would look for a single
    // id "B/C".
    const std::string rest = text.substr(slash + 1);
    return node->Find([&rest, &node](const NodePtr& candidate) {
        // The group itself is left out, so a group can hold a node that shares its id.
        return candidate != node && IsNodeCorrectID(CString(rest.c_str()), candidate);
    });
}

// A node that the current layout lacks is skipped silently, which lets the same code serve the
// purchase and the sale rings.
void BuildModeArcTool::SetRingNodeVisible(const char* path, bool visible) const
{
    if (const NodePtr node = FindRingNode(path))
        node->SetVisible(visible);
}

void BuildModeArcTool::SetRingText(const char* path, const String& text) const
{
    if (const auto node = std::dynamic_pointer_cast<scene2d_new::Text>(FindRingNode(path)))
        node->SetText(text);
}

void BuildModeArcTool::CentreOnTarget()
{
    Vectormath::Aos::Point3 anchor(0.0f, 0.0f, 0.0f);
    if (m_TargetObject)
        anchor = m_TargetObject->GetCentrePosition();
    else if (m_HasHouseTarget)
        anchor = m_HouseTarget.m_Position;
    else
        return;
    ZebWorld* world = m_BuildMode ? m_BuildMode->GetWorld() : nullptr;
    if (!world || !m_Ring)
        return;
    // The ring's box is set by its corner, so half its size is taken off the projected point. With
    // the target at x 400 and a ring 300 wide, the box starts at 250. The halves are whole
    // numbers: a width of 301 also takes off 150.
    const Vectormath::Aos::Point3 screen = world->CoordWorldToScreen(anchor);
    const BaseRectangle<int> bounds = m_Ring->GetBounds();
    m_Ring->SetBoxPosition(screen.getX() - float(bounds.width / 2), screen.getY() - float(bounds.height / 2), true);
}

// Runs at each update, because what can be sold changes while the ring is open, for instance when
// an item is put on a counter or a cot gets an occupant.
void BuildModeArcTool::UpdateSellNodes()
{
    bool canSell = false;
    if (m_TargetObject) {
        canSell = CanSellObject();
    } else {
        // A pending house purchase keeps its nodes as the ring set them.
        if (m_CostFromLastStep)
            return;
        // A target without a CanSell callback counts as not sellable. The callback is asked again
        // each time, so its answer must not depend on being called once.
        canSell = m_HasHouseTarget && m_HouseTarget.m_CanSell && m_HouseTarget.m_CanSell();
    }
    SetRingNodeVisible("SELL_GROUP", canSell);
    // A house target that cannot be sold but can give a reason keeps its button visible with a
    // different look. Pressing it leads OnSell to ShowCantSellReason.
    const bool explained = !canSell && m_HasHouseTarget && bool(m_HouseTarget.m_CantSellReason);
    const auto sell = std::dynamic_pointer_cast<UIButton>(FindRingNode("BTN_SELL"));
    if (!sell)
        return;
    sell->SetVisible(canSell || explained);
    const Symbol look(explained ? "CANT_SELL" : "IDLE");
    // The clip is replaced only when the look changes; without this test the animation would be
    // set again at each update.
    if (look != m_SellLook) {
        m_SellLook = look;
        sell->SetStateAnimation(kArcToolButtonIdle, look.GetSymbol());
        // Setting the clip does not touch a button that is in another state at the moment, so it
        // is refreshed here only while idle.
        if (sell->GetState() == kArcToolButtonIdle)
            sell->UpdateAnimation(kArcToolButtonIdle);
    }
}

// Sets the nodes for the object's present state: price, validity, storage and rotation. It runs on
// a new target, when the ring is built and after a rotation, and does nothing without an object.
void BuildModeArcTool::SetUpObjectButtons()
{
    if (!m_TargetObject)
        return;
    const bool invalid = m_TargetObject->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement);
    bool guided = false;
    if (BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr) {
        // While a guide for choosing a category or an object type is active, selling is held back:
        // SetCost disables the sell button and the sale group stays hidden.
        if (const std::shared_ptr<HelpGuideWidget> guide = layer->GetHelperGuide())
            guided = guide->HasGuide(Symbol("GUIDE_BUILDMODE_CATEGORY")) ||
                     guide->HasGuide(Symbol("GUIDE_BUILDMODE_OBJECT_TYPE"));
    }
    if (const ObjectType* type = GetTargetType())
        SetCost(type->m_Price, guided);

    // The price belongs to an unbought object in a valid place. An object from the inventory is
    // new to the lot but already paid for, so it gets the sale group instead.
    SetRingNodeVisible("COST_GROUP", !invalid && m_IsNewObject && !m_FromInventory);
    SetRingNodeVisible("SELL_GROUP", !guided && CanSellObject() && (!m_IsNewObject || m_FromInventory));
    bool storable = !m_TargetObject->IsType(Symbol("OBJECT_INFANT"));
    // A cot can be stored only while it is empty and no baby is being built in it, the same
    // condition that CanSellObject applies.
    if (m_TargetObject->IsType(Symbol("OBJECT_ABSTRACT_COT")))
        storable = storable && !m_TargetObject->CotIsBuildingBaby() && m_TargetObject->GetOccupantCount() == 0;
    SetRingNodeVisible("BTN_INVENTORY", storable);
    SetRingNodeVisible("BTN_ACCEPT", !invalid);
    SetRingNodeVisible("BTN_ROTATE", CanRotateObject());
    PlayRotationButtonsAnimation(Symbol("ACTIVE"));
    UpdateRotationButtons();
}

bool BuildModeArcTool::CanRotateObject() const
{
    if (!m_TargetObject)
        return false;
    // An object placed on a wall takes its facing from the wall unless its type allows rotation
    // there.
    if (const ObjectType* type = GetTargetType(); type && type->PlaceObjectOnWall() && !type->ObjectRotatesOnWall())
        return false;
    if (m_TargetObject->HasObjectFlag(kFlagBuildPoolside))
        return false;
    return !m_TargetObject->IsType(Symbol("OBJECT_INFANT")) && !m_TargetObject->IsType(Symbol("OBJECT_POOL_CLEANER"));
}

bool BuildModeArcTool::CanSellObject() const
{
    if (!m_TargetObject)
        return false;
    if (m_TargetObject->HasObjectFlag(kFlagBuildBenchtopCreate)) {
        // A counter that carries items cannot be sold.
        if (const IPlacedObjectScene* scene = BuildMode::PlacedObjectSceneOf(m_BuildMode)) {
            // Each slot position is converted to a tile and searched for a benchtop object. A
            // single hit is enough to refuse: on a counter with three slots, an item on the last
            // one blocks the sale.
            for (int slot = 0; slot < m_TargetObject->GetBenchtopCount(); ++slot) {
                const Tile tile = WorldToTile(m_TargetObject->GetBenchtopPosition(slot));
                if (scene->FindObjectWithFlagsAt(tile, kFlagBuildBenchtop))
                    return false;
            }
        }
    }
    if (m_TargetObject->IsType(Symbol("OBJECT_ABSTRACT_COT")) &&
        (m_TargetObject->CotIsBuildingBaby() || m_TargetObject->GetOccupantCount() > 0))
        return false;
    if (m_FromInventory) {
        // An object from the inventory that a current goal wants placed must not be sold, or the
        // player could no longer reach the goal with it.
        if (IGoalKeeper* keeper = ArcToolGoalKeeper(m_BuildMode);
            keeper && keeper->HasGoalWithFocusObject(GoalType::PlaceObject, m_TargetObject->GetType()))
            return false;
    }
    return !m_TargetObject->IsType(Symbol("OBJECT_INFANT"));
}

void BuildModeArcTool::PlayRotationButtonsAnimation(const Symbol& animation)
{
    for (const char* marker : kArcToolFacingMarkers) {
        if (const NodePtr node = FindRingNode(marker))
            node->SetAnimation(animation.GetSymbol(), 0.0f, false, 1.0f);
    }
}

void BuildModeArcTool::UpdateRotationButtons()
{
    if (!m_TargetObject)
        return;
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: -1 becomes 3, and 5 becomes 1.
    int facing = ((m_TargetObject->GetFacing() % 4) + 4) % 4;
    // Cots are shown a quarter turn off from other objects; adding 3 steps back by one. A cot with
    // facing 0 gets 3 and shows the east marker, where another object with facing 0 shows the
    // south one.
    if (m_TargetObject->IsType(Symbol("OBJECT_ABSTRACT_COT")))
        facing = (facing + 3) % 4;
    // During a drag the four markers show together, as the directions to choose from; otherwise
    // just the one that matches the facing.
    for (size_t i = 0; i < std::size(kArcToolFacingMarkers); ++i)
        SetRingNodeVisible(kArcToolFacingMarkers[i], m_RotateDragging || facing == kArcToolMarkerFacings[i]);
}

bool BuildModeArcTool::ForceQuitBuildMode() const
{
    BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
    const std::shared_ptr<HelpGuideWidget> guide = layer ? layer->GetHelperGuide() : nullptr;
    return guide && guide->HasGuide(Symbol("GUIDE_BUILDMODE_FORCE_QUIT"));
}

// ---- the rotate and cancel buttons ----

void BuildModeArcTool::OnRotate()
{
    // A click that arrives during a drag is ignored, because the drag already turns the object
    // through the state.
    if (m_RotateDragging)
        return;
    // The state turns the object first; the refreshes below read its facing and placement flag and
    // would otherwise show the old ones.
    if (m_State)
        m_State->OnArcToolRotate();
    PlayRotationButtonsAnimation(Symbol("ACTIVE"));
    UpdateRotationButtons();
    // Turning an object can change whether it fits, so the cost, accept and sale nodes are worked
    // out again as well.
    SetUpObjectButtons();
    ArcToolPlaySound("SOUND_UI_BUILDBUY_ITEMROTATE");
}

// What cancelling does depends on where the object came from: one from the inventory goes back
// there, an unbought one is removed, and a moved one stays if its place is valid and is stored
// otherwise. The two push helpers clear m_TargetObject, so the code after them must not use it.
bool BuildModeArcTool::OnCancel()
{
    if (m_TargetObject) {
        if (m_FromInventory) {
            PushTargetToInventory();
        } else if (m_IsNewObject) {
            // The unbought object disappears.
            PushRemovalOfTarget();
        } else if (m_TargetObject->GetRuntimeFlag(BuildMode::kFlagValidPlacement)) {
            // A moved object that stands validly stays where its last move
            // put it.
            m_TargetObject->SetRuntimeFlag(BuildMode::kFlagValidPlacement, false);
            m_TargetObject->UpdateTint();
        } else {
            PushTargetToInventory();
        }
        if (BuildModeOverlay* overlay = m_BuildMode ? m_BuildMode->GetOverlay() : nullptr)
            overlay->ClearHighlight();
        ArcToolPlaySound("SOUND_UI_BUILDBUY_ITEMCANCEL");
    } else if (m_CostFromLastStep) {
        // The state had already applied the pending house edit as a step, so cancelling means
        // undoing that step. A house target without a pending purchase has nothing to take back.
        if (BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr)
            history->UndoLastStep();
    }
    if (m_State)
        m_State->OnArcToolCancel();
    // Set last, after the state has been told. From here on updates leave the nodes alone and
    // nothing more is drawn.
    m_Closing = true;
    return true;
}

// ---- goal checks of house targets ----

void BuildModeArcTool::CheckGoalsAddRoomTarget(const HouseTarget& target, const Room* room)
{
    (void)target;
    IGoalKeeper* keeper = ArcToolGoalKeeper(BuildMode::GetCurrent());
    if (!keeper)
        return;
    keeper->CheckGoalTypeAutoComplete(GoalType::ChangeRoom);
    // Floor 0 is the ground floor, so a room counts as upstairs from floor 1. Without a room just
    // the general goal is checked.
    if (room && room->GetFootprint().m_Floor >= 1)
        keeper->CheckGoalTypeAutoComplete(GoalType::AddRoomUpstairs);
}

void BuildModeArcTool::CheckGoalsRoomTarget(const HouseTarget& target, const Room* room)
{
    (void)room;
    if (IGoalKeeper* keeper = ArcToolGoalKeeper(BuildMode::GetCurrent()))
        keeper->CheckGoalTypeAutoComplete(GoalType::ChangeRoom);
    const CurrencyValue& cost = target.m_Cost;
    // A step that cost nothing registers no spending. PlaceItem runs this check before it asks
    // whether the spending goal is met, so the amount is already counted by then.
    if (cost.m_Zebcoins > 0 || cost.m_LifestylePoints > 0 || cost.m_Currency3 > 0) {
        if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
            save->GetGoalList().GetWatcherList().RegisterConditionalChange(
                Symbol("WATCHERTYPE_MONEYSPENT"), Symbol("WALLPAPER"), cost.m_Zebcoins);
    }
}

void BuildModeArcTool::CheckGoalsPoolTarget(const HouseTarget& target, const Pool* pool)
{
    (void)target;
    (void)pool;
    if (IGoalKeeper* keeper = ArcToolGoalKeeper(BuildMode::GetCurrent()))
        keeper->CheckGoalTypeAutoComplete(GoalType::ChangePool);
}

void BuildModeArcTool::CheckGoalsFloorTarget(const HouseTarget& target, int storey)
{
    (void)target;
    (void)storey;
    if (IGoalKeeper* keeper = ArcToolGoalKeeper(BuildMode::GetCurrent()))
        keeper->CheckGoalTypeAutoComplete(GoalType::AddFloor);
    const Symbol tutorial("GOAL_ADD_FLOOR");
    // Once a floor has been added the player no longer needs this tutorial, so it is switched off
    // in the save, once.
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent(); save && !save->IsTutorialDisabled(tutorial))
        save->DisableTutorial(tutorial);
}

// ---- commerce: texts and costs ----

String BuildModeArcTool::FormatCurrency(const CurrencyValue& value) const
{
    // A third currency amount is shown alone, even if the value also holds others. When that
    // currency is not allowed, the tests below go on with the remaining amounts.
    if (value.m_Currency3 != 0 && CurrencyValue::IsCurrency3Allowed())
        return ArcToolFormat("STRING_HUD_THIRD_CURRENCY", {value.m_Currency3});
    if (value.m_Zebcoins != 0 && value.m_LifestylePoints != 0)
        return ArcToolFormat("STRING_HUD_ZEBCOINS_AND_LIFEPOINTS", {value.m_Zebcoins, value.m_LifestylePoints});
    if (value.m_LifestylePoints != 0)
        return ArcToolFormat("STRING_HUD_LIFEPOINTS", {value.m_LifestylePoints});
    // The fallback also covers a value of zero, so something free reads as 0 Zebcoins. For
    // comparison, {250, 3, 0} uses the combined text and {0, 3, 0} the lifestyle point text.
    return ArcToolFormat("STRING_HUD_ZEBCOINS", {value.m_Zebcoins});
}

String BuildModeArcTool::FormatCost(const Price& price) const
{
    // An object unlocked by friends shows the number of friends it needs in place of a price.
    if (price.GetFriendsCount() >= 1)
        return ArcToolFormat("STRING_HUD_FRIENDS", {price.GetFriendsCount()});
    return FormatCurrency(price.GetCost(false));
}

void BuildModeArcTool::SetCost(const CurrencyValue& value)
{
    const int index = ArcToolHighestCurrency(value);
    // The presence of the sell button tells which layout is loaded, and the two layouts name their
    // currency icons differently.
    if (FindRingNode("BTN_SELL")) {
        SetRingNodeVisible("ICON_ZEBCOINS", index == 0);
        SetRingNodeVisible("ICON_LIFEPOINTS", index == 1);
        SetRingText("SELL_GROUP/COST", FormatCurrency(value));
    } else {
        SetRingNodeVisible("ZEBCOINS", index == 0 && !m_FromInventory);
        SetRingNodeVisible("LIFEPOINTS", index == 1 && !m_FromInventory);
        SetRingText("COST_GROUP/COST", FormatCurrency(value));
    }
}

void BuildModeArcTool::SetCost(const Price& price, bool hideSale)
{
    const CurrencyValue cost = price.GetCost(false);
    if (FindRingNode("BTN_ACCEPT")) {
        const int index = ArcToolHighestCurrency(cost);
        // Nothing to pay means no currency icon. A friend count hides it too, because the text
        // then shows friends and a coin next to it would mislead.
        const bool someAbove = cost.m_Zebcoins > 0 || cost.m_LifestylePoints > 0 || cost.m_Currency3 > 0;
        const bool noIcon = someAbove ? price.GetFriendsCount() > 0 : true;
        SetRingNodeVisible("ICON_LIFEPOINTS", index == 1 && !noIcon);
        SetRingNodeVisible("ICON_ZEBCOINS", index != 1 && !noIcon);
        SetRingText("COST_GROUP/COST", FormatCost(price));
    }
    if (const auto sell = std::dynamic_pointer_cast<UIButton>(FindRingNode("BTN_SELL"))) {
        // The sale text shows the refund, not the price, so the icons are chosen again from the
        // refund's own currencies.
        const CurrencyValue sale = CalculateRefund(price.GetCost(true));
        const int index = ArcToolHighestCurrency(sale);
        SetRingNodeVisible("ICON_ZEBCOINS", index == 0);
        SetRingNodeVisible("ICON_LIFEPOINTS", index == 1);
        if (hideSale) {
            sell->SetEnabled(false);
            SetRingText("SELL_GROUP/COST", String());
        } else {
            SetRingText("SELL_GROUP/COST", FormatCurrency(sale));
        }
    }
}

// Compares one currency at a time, so callers have to ask for each currency that a purchase may
// use. A balance equal to the cost is enough: 500 covers 500.
bool BuildModeArcTool::CanAffordObject(Currency currency) const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save the balance stays 0, so just a cost of zero or less in that currency passes.
    int balance = 0;
    if (save) {
        switch (currency) {
        case Currency::Zebcoins:
            balance = save->GetMoney();
            break;
        case Currency::LifestylePoints:
            balance = save->GetLifestylePoints();
            break;
        case Currency::Currency3:
            balance = save->GetCurrency3();
            break;
        }
    }
    if (m_TargetObject) {
        const ObjectType* type = GetTargetType();
        const CurrencyValue cost = type ? type->m_Price.GetCost(false) : CurrencyValue::Free;
        return ArcToolAmount(cost, currency) <= balance;
    }
    if (m_CostFromLastStep) {
        // A held token pays for the whole step, so the answer is yes for whichever currency was
        // asked about.
        if (ArcToolFreeTokenHeld(m_HouseTarget.m_FreeTokenId))
            return true;
        return ArcToolAmount(m_HouseTarget.m_Cost, currency) <= balance;
    }
    // A house target without a pending purchase costs nothing to confirm, so it counts as
    // affordable. With no target at all the answer is no.
    return m_HasHouseTarget;
}

void BuildModeArcTool::TriggerMTXDialog()
{
    Symbol title;
    Symbol text;
    // Social objects get their own text before the balances are compared. For other targets a
    // shortage of lifestyle points is reported first, so a player short of both currencies sees
    // that message; one who is short of neither sees none.
    if (IsSocialTarget()) {
        title = Symbol("STRING_ONLINE_LOCKED_SOCIAL_NOLSP_TITLE");
        text = Symbol("STRING_ONLINE_LOCKED_SOCIAL_NOLSP");
    } else if (CanAffordObject(Currency::LifestylePoints)) {
        if (CanAffordObject(Currency::Zebcoins))
            return;
        title = Symbol("STRING_NOT_ENOUGH_ZEBCOINS_TITLE");
        text = Symbol("STRING_NOT_ENOUGH_ZEBCOINS_STORE");
    } else {
        title = Symbol("STRING_NOT_ENOUGH_LSP_TITLE");
        text = Symbol("STRING_NOT_ENOUGH_LSP_STORE");
    }
    MessageBox::CreateBuyFailMTX(CString("Build Mode"), title, text, Symbol("SOUND_UI_MAINHUD_GOTOMTX"),
                                 Symbol("SOUND_UI_GENERIC_CANCELITEM"));
}

// ---- commerce: confirm and place ----

void BuildModeArcTool::OnConfirm()
{
    // The checks in this block concern things not yet bought. A moved object or one from the
    // inventory goes straight to placement.
    if (m_IsNewObject && !m_FromInventory) {
        if (m_TargetObject && IsSocialTarget()) {
            // With enough friends the object is placed free of charge, and the return comes before
            // the token code, so no token is used up.
            if (OnlineManagerUtils::GetLatestFriendCount() >= GetFriendsRequired()) {
                PlaceItem(PLACEMENT_FREE);
                return;
            }
            const ObjectType* type = GetTargetType();
            const CurrencyValue cost = type ? type->m_Price.GetCost(false) : CurrencyValue::Free;
            // With too few friends the dialog offers two ways on: gaining friends through the
            // party boat, or paying the price. The second callback looks up the active arc tool
            // when pressed instead of holding this one, which may be gone by then.
            const std::shared_ptr<MessageBoxDialog> dialog = MessageBox::CreateMessagePartyBoatUnlock(
                Symbol("STRING_ONLINE_HEADER_PARTYBOAT"), Symbol("STRING_ONLINE_LOCKED_SOCIAL_ITEM"),
                [](const UIButton*, uint32_t) { PartyBoatLayer::ShowPartyBoatLayer("Build Mode"); },
                [](const UIButton*, uint32_t) { BuildMode::WithCurrentArcTool(&BuildModeArcTool::TryUnlockSocialItem); },
                cost.m_Zebcoins, cost.m_LifestylePoints);
            GiveKeepOpenCondition(dialog);
            return;
        }
        if (CurrencyValue::IsCurrency3Allowed() && !CanAffordObject(Currency::Currency3)) {
            MessageBox::CreateMessage(Symbol("STRING_NOT_ENOUGH_THIRD_CURRENCY_TITLE"),
                                      Symbol("STRING_NOT_ENOUGH_THIRD_CURRENCY_STORE"),
                                      Symbol("SOUND_UI_GENERIC_SELECTITEM"));
            return;
        }
        // Both currencies must cover their part, since one price can combine them: 200 Zebcoins
        // and 3 lifestyle points fail if either balance is too low.
        if (!CanAffordObject(Currency::LifestylePoints) || !CanAffordObject(Currency::Zebcoins)) {
            TriggerMTXDialog();
            return;
        }
    }

    // Free tokens apply only to what PlaceItem charges: a bought object or
    // a house purchase taken from the last step.
    Symbol token;
    if (m_TargetObject && m_IsNewObject && !m_FromInventory)
        token = m_TargetObject->GetType();
    else if (!m_TargetObject && m_HasHouseTarget && m_CostFromLastStep)
        token = m_HouseTarget.m_FreeTokenId;
    PlacementCost placement = PLACEMENT_CHARGED;
    if (ArcToolFreeTokenHeld(token)) {
        // ArcToolFreeTokenHeld has just found a current save, so the pointer is used without
        // another test. One token is taken per confirmation.
        SaveGame::GetCurrent()->AdjustTokenCount(token, -1);
        placement = PLACEMENT_FREE;
    }
    // Read before PlaceItem, which hands control to the state or closes the layer, and either may
    // change the target.
    const bool newObject = m_IsNewObject && m_TargetObject;
    PlaceItem(placement);
    if (newObject)
        OnNewObjectPlaced();
}

// Finishes one of four cases: an object, a standing house part, a pending house purchase, or no
// target. The caller has already checked balances and tokens; the parameter just says whether the
// cost or zero is passed to DisplayCost.
void BuildModeArcTool::PlaceItem(PlacementCost placement)
{
    bool closeAfter = false;
    if (MapObject* object = m_TargetObject) {
        const ObjectType* type = GetTargetType();
        IGoalKeeper* keeper = ArcToolGoalKeeper(m_BuildMode);
        // An object from the inventory was paid for earlier, so it gets neither a cost nor a
        // change in town value, just the goal triggers for placing.
        if (m_FromInventory) {
            if (keeper)
                keeper->PlaceObjectTriggers(object->GetType());
            ArcToolPlaySound("SOUND_UI_GENERIC_SELECTITEM");
        } else if (m_IsNewObject) {
            const std::wstring name = GetTargetTelemetryName();
            const CurrencyValue cost =
                placement == PLACEMENT_CHARGED && type ? type->m_Price.GetCost(false) : CurrencyValue::Free;
            BuildMode::DisplayCost(object->GetCentrePosition(), cost, object, &name);
            ArcToolPlaySound("SOUND_UI_BUILDBUY_ITEMBUY");
            if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
                save->GetTelemetry().LogSponsorshipTelemetry(L"Purchased Item", type);
            closeAfter = ForceQuitBuildMode();
            if (keeper)
                keeper->BuyObjectTriggers(object->GetType());
            // The town value grows by the refund, not the price, and by the same amount for a free
            // placement. RemoveObject takes the same refund off, so buying and then selling leaves
            // the town value where it was.
            ArcToolAdjustTownValue(ArcToolRefund(type).m_Zebcoins);
        } else {
            ArcToolPlaySound("SOUND_UI_GENERIC_SELECTITEM");
        }
        // Clears the marking of an object being edited. The tint is refreshed afterwards because
        // it depends on the object's state, as in OnCancel.
        object->SetRuntimeFlag(BuildMode::kFlagValidPlacement, false);
        object->UpdateTint();
        if (object->IsType(Symbol("OBJECT_ABSTRACT_COT")))
            object->SetupCot();
    } else if (m_HasHouseTarget && !m_CostFromLastStep) {
        // Confirming a part that already stands charges nothing and checks no goals: the tool
        // closes, the state is told and the game is saved.
        m_Closing = true;
        if (m_State)
            m_State->OnArcToolConfirm();
        ArcToolSaveWhenSafe();
        return;
    } else if (m_HasHouseTarget) {
        ArcToolPlaySound("SOUND_UI_BUILDBUY_ITEMBUY");
        const CurrencyValue cost = placement == PLACEMENT_CHARGED ? m_HouseTarget.m_Cost : CurrencyValue::Free;
        BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr;
        // The last step is still the pending purchase here, so its telemetry name fits the cost
        // that is shown. Without a history the name is null.
        const BuildModeHistory::Action* last = history ? history->GetLastStep() : nullptr;
        BuildMode::DisplayCost(m_HouseTarget.m_Position, cost, nullptr, last ? last->GetTelemetryID() : nullptr);
        // Half the cost in Zebcoins, truncated toward zero, whatever was
        // charged.
        ArcToolAdjustTownValue(m_HouseTarget.m_Cost.m_Zebcoins / 2);
        // Must run before the goal test below: the check may register the money spent, which
        // decides whether the spending goal counts as met.
        if (m_HouseTarget.m_CheckGoals)
            m_HouseTarget.m_CheckGoals(m_HouseTarget);
        if (ForceQuitBuildMode()) {
            const Symbol goal("GOAL_SPEND_X_ZEBCOINS");
            IGoalKeeper* keeper = ArcToolGoalKeeper(m_BuildMode);
            // While the spending goal is active, build mode closes only once its condition is met,
            // so the player can go on buying. Without that goal it closes after this purchase.
            if (keeper && keeper->HasGoal(goal)) {
                const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
                closeAfter = save && save->GetGoalList().GetWatcherList().CheckConditionMet(goal);
            } else {
                closeAfter = true;
            }
        }
        BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
        const BuyCategory category = layer ? layer->GetCurrentCategory() : BuyCategory();
        // The buy category open in the layer decides which goal event is completed; other
        // categories leave this null and complete none.
        const char* event = nullptr;
        if (category == BuyCategory(BuyCategory::Floors))
            event = "GOAL_CHANGEFLOORING";
        else if (category == BuyCategory(BuyCategory::Roof))
            event = "GOAL_CHANGEROOF";
        else if (category == BuyCategory(BuyCategory::WallsInterior))
            event = "GOAL_CHANGEINTWALL";
        else if (category == BuyCategory(BuyCategory::WallsExterior))
            event = "GOAL_CHANGEEXTWALL";
        if (event)
            ArcToolCompleteEvent(m_BuildMode, event);
    } else {
        // Nothing is targeted: nothing to place.
        return;
    }

    m_Closing = true;
    BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
    // Closing the layer takes the place of the state's confirm call; just one of the two runs.
    if (closeAfter && layer)
        layer->OnClose(true);
    else if (m_State)
        m_State->OnArcToolConfirm();
    ArcToolSaveWhenSafe();
}

void BuildModeArcTool::TryUnlockSocialItem()
{
    // Checked anew because the balances may have changed while the dialog was open.
    if (CanAffordObject(Currency::LifestylePoints) && CanAffordObject(Currency::Zebcoins))
        PlaceItem(PLACEMENT_CHARGED);
    else
        TriggerMTXDialog();
}

void BuildModeArcTool::OnNewObjectPlaced()
{
    MapObject* object = m_TargetObject;
    const ObjectType* type = GetTargetType();
    if (!object || !type || !type->IsHaunted())
        return;
    // Someone placing a haunted object from the inventory gets the effect and the sound but not
    // the tutorial message, which is tied to buying.
    if (!m_FromInventory)
        BuildMode::DisplayTutorialMessage(Symbol("TUTORIAL_HAUNTED_OBJECTS"),
                                          Symbol("STRING_FIRST_FIRST_SPOOKY_FURNITURE_PLACED_TITLE"),
                                          Symbol("STRING_FIRST_FIRST_SPOOKY_FURNITURE_PLACED"));
    GameLayer* gameLayer = GameLayer::GetInstance();
    if (IconLayer* icons = gameLayer ? gameLayer->GetIconLayer() : nullptr)
        icons->AddSpookyEffect(object, object->GetCentrePosition());
    ArcToolPlaySound("SOUND_GHOSTS_SPOOKYOBJECTPLACED");
}

// ---- commerce: sell and store ----

void BuildModeArcTool::GiveKeepOpenCondition(const std::shared_ptr<MessageBoxDialog>& dialog)
{
    if (!dialog)
        return;
    // The scene's build mode is taken anew at each refresh: the dialog
    // closes once no arc tool is active.
    dialog->SetValidityFunction([] {
        const BuildMode* buildMode = BuildMode::GetCurrent();
        return buildMode && buildMode->IsArcToolActive();
    });
}

void BuildModeArcTool::OnSell()
{
    if (m_TargetObject) {
        // The button can be pressed before an update has hidden it, so the rule is tested again
        // here.
        if (!CanSellObject())
            return;
        GiveKeepOpenCondition(MessageBox::CreateConfirmation(
            Symbol("STRING_SELL"), Symbol("STRING_MSG_SELL_THIS_ITEM"),
            [](const UIButton*, uint32_t) { BuildMode::WithCurrentArcTool(&BuildModeArcTool::SellObject); },
            Symbol("SOUND_UI_BUILDBUY_ITEMSELL"), Symbol("SOUND_UI_BUILDBUY_ITEMCANCEL")));
        return;
    }
    if (!m_HasHouseTarget)
        return;
    // The texts come from the target, so a room, a pool or a floor can word its own question. The
    // sale itself waits for DeleteHouseTarget, called when the player agrees.
    if (m_HouseTarget.m_CanSell && m_HouseTarget.m_CanSell()) {
        GiveKeepOpenCondition(MessageBox::CreateConfirmation(
            m_HouseTarget.m_SellTitle, m_HouseTarget.m_SellText,
            [](const UIButton*, uint32_t) { BuildMode::WithCurrentArcTool(&BuildModeArcTool::DeleteHouseTarget); },
            Symbol("SOUND_UI_BUILDBUY_ITEMSELL"), Symbol("SOUND_UI_BUILDBUY_ITEMCANCEL")));
        return;
    }
    ShowCantSellReason();
}

void BuildModeArcTool::ShowCantSellReason() const
{
    const Symbol reason = m_HouseTarget.m_CantSellReason ? m_HouseTarget.m_CantSellReason() : Symbol();
    // An empty symbol means the target has no reason to give, and no message opens. A missing
    // callback leads to the same result.
    if (reason != Symbol())
        MessageBox::CreateMessage(m_HouseTarget.m_SellTitle, reason, Symbol("SOUND_UI_GENERIC_SELECTITEM"));
}

void BuildModeArcTool::SellObject()
{
    MapObject* object = m_TargetObject;
    // The player answers the dialog some time after it opened, and the target may have been
    // dropped in between.
    if (!object)
        return;
    const ObjectType* type = GetTargetType();
    // An object whose friend requirement is met would have been placed free, so selling it pays
    // nothing; otherwise it could be turned into money again and again.
    const bool free = IsSocialTarget() && GetFriendsRequired() <= OnlineManagerUtils::GetLatestFriendCount();
    const std::wstring name = GetTargetTelemetryName();
    const CurrencyValue value =
        free ? CurrencyValue::Free : CurrencyValue {ArcToolNegate(ArcToolRefund(type).m_Zebcoins), 0, 0};
    // A sale is shown as a negative cost: a refund of 120 Zebcoins is passed as -120. This and the
    // telemetry and goal calls need the object, so they come before RemoveObject, which clears the
    // target.
    BuildMode::DisplayCost(object->GetCentrePosition(), value, object, &name);
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetTelemetry().LogSponsorshipTelemetry(L"Sold Item", type);
    if (IGoalKeeper* keeper = ArcToolGoalKeeper(m_BuildMode))
        keeper->SellObjectTriggers(object->GetType());
    RemoveObject();
}

void BuildModeArcTool::RemoveObject()
{
    if (!m_TargetObject)
        return;
    // Read before the object leaves the lot; the town value drops by the
    // refund also when the sale paid nothing.
    const int refund = ArcToolRefund(GetTargetType()).m_Zebcoins;
    PushRemovalOfTarget();
    ArcToolAdjustTownValue(ArcToolNegate(refund));
    if (m_State)
        m_State->OnArcToolSell();
    m_Closing = true;
    ArcToolSaveWhenSafe();
}

void BuildModeArcTool::DeleteHouseTarget()
{
    // Asked again on the player's answer, because the house may have changed since the dialog
    // opened. A refusal then shows the reason instead.
    if (!(m_HasHouseTarget && m_HouseTarget.m_CanSell && m_HouseTarget.m_CanSell())) {
        ShowCantSellReason();
        return;
    }
    // The target's cost is used as the sale value and negated: a cost of 300 Zebcoins is passed as
    // -300. The change to the house itself is left to the state, told through OnArcToolSell.
    BuildMode::DisplayCost(m_HouseTarget.m_Position, ArcToolNegate(m_HouseTarget.m_Cost), nullptr, nullptr);
    if (m_State)
        m_State->OnArcToolSell();
    m_Closing = true;
    ArcToolSaveWhenSafe();
}

void BuildModeArcTool::OnInventory()
{
    if (!m_TargetObject)
        return;
    // Clears m_TargetObject when the move is pushed, so the lines below use just the state and the
    // build mode.
    PushTargetToInventory();
    if (m_State)
        m_State->OnArcToolInventory();
    m_Closing = true;
    ArcToolCompleteEvent(m_BuildMode, "GOAL_TUTE_PUT_IN_INVENTORY");
    ArcToolSaveWhenSafe();
}

// ---- helpers ----

const ObjectType* BuildModeArcTool::GetTargetType() const
{
    // The result is null without a target and also when the object's type is not an ObjectType, so
    // callers test it before reading a price or category.
    return m_TargetObject ? dynamic_cast<const ObjectType*>(m_TargetObject->GetObjectType()) : nullptr;
}

bool BuildModeArcTool::IsSocialTarget() const
{
    const ObjectType* type = GetTargetType();
    // The category is a set of bits, so an object can be social and belong to other categories
    // too; testing for equality would miss those.
    return type && (type->m_BuyCategory.GetLow() & kBuyCategorySocial) != 0;
}

int BuildModeArcTool::GetFriendsRequired() const
{
    const ObjectType* type = GetTargetType();
    // A type without the entry needs 0 friends, so the friend count test in OnConfirm passes for
    // it at once.
    return type ? type->GetExtraData<int32_t>("num_friends_req", 0) : 0;
}

std::wstring BuildModeArcTool::GetTargetTelemetryName() const
{
    if (!m_TargetObject)
        return std::wstring();
    const char* text = m_TargetObject->GetType().c_str();
    std::string id = text ? text : "";
    // Keeps the end of the id rather than the beginning: an id of 26 characters loses its first 6.
    if (id.size() > kArcToolTelemetryNameLength)
        id = id.substr(id.size() - kArcToolTelemetryNameLength);
    // Widens the id one char at a time, which suits plain ASCII ids; it does not decode multi-byte
    // characters.
    return std::wstring(id.begin(), id.end());
}

void BuildModeArcTool::PushRemovalOfTarget()
{
    MapObject* object = m_TargetObject;
    BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr;
    // Without a history nothing is pushed and the target stays set, so a caller cannot take for
    // granted that the object is gone.
    if (!object || !history)
        return;
    // The removal may destroy the object: the tool never reaches it again.
    m_TargetObject = nullptr;
    history->PushAction(new ActionAddRemoveObject(m_BuildMode, object, false));
}

void BuildModeArcTool::PushTargetToInventory()
{
    MapObject* object = m_TargetObject;
    BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr;
    if (!object || !history)
        return;
    // Cleared before the push for the same reason as in PushRemovalOfTarget: the action takes over
    // the object, and the local copy exists just to hand it on.
    m_TargetObject = nullptr;
    history->PushAction(new ActionMoveToInventory(m_BuildMode, object, false));
}

} // namespace qf::app
