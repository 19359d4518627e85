// The guides' list, where each guide points on each screen, and the pointer
// following its node every frame.
#include "notifications/ui/HelpGuideWidget.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/RadialMenu.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "worldview/ui/TownValuePanel.h"

#include <algorithm>

namespace qf::app {

namespace {

// Places tutorial pointers over interface nodes in two stages. On update the widget works out the
// current screen and, when it changed, looks up each guide's target node again; on draw it copies
// visibility, colour and box from that node to the pointer. Adding a guide resets the remembered
// screen, which forces a new lookup for all guides at the next update that sees a real screen. Two
// process-wide hooks, shared by all widgets, let higher layers supply the camera turn and the
// pointing inside the add-house dialog.
HelpGuideWidget::AddHouseGuide& InstalledAddHouseGuide()
{
    static HelpGuideWidget::AddHouseGuide guide;
    return guide;
}

HelpGuideWidget::TownMapCamera& InstalledTownMapCamera()
{
    static HelpGuideWidget::TownMapCamera camera;
    return camera;
}

void TurnTownMapCamera(const Symbol& objectType)
{
    // An empty hook means nobody installed a camera; calling an empty std::function would throw.
    if (InstalledTownMapCamera())
        InstalledTownMapCamera()(objectType);
}

HUDLayer* GameHUD()
{
    GameLayer* game = GameLayer::GetInstance();
    return game ? game->GetHUDLayer() : nullptr;
}

scene2d_new::NodePtr RadialNode(const Symbol& symbol)
{
    HUDLayer* hud = GameHUD();
    RadialMenu* radial = hud ? hud->GetRadialMenu() : nullptr;
    return radial ? radial->GetNodeFromSymbol(symbol) : nullptr;
}

// Searches from the HUD's root, so it also reaches entries nested in the radial menu, while
// RadialNode asks that menu alone.
scene2d_new::NodePtr HUDNode(const Symbol& symbol)
{
    HUDLayer* hud = GameHUD();
    return hud ? LayoutWidget::FindNodeInNodeFromSymbol(symbol, hud->GetHUDRoot()) : nullptr;
}

// The node and every ancestor are visible.
bool IsShownWithAncestors(const scene2d_new::Node& node)
{
    // A node's own flag stays true when only a parent is hidden, so the walk goes up to the root
    // and stops at the first hidden node.
    for (const scene2d_new::Node* walk = &node; walk != nullptr; walk = walk->GetParent())
        if (!walk->GetVisible())
            return false;
    return true;
}

// Whether a direct child of the tab plays its chosen or unavailable clip.
bool IsTabChosenOrDisabled(scene2d_new::Node& tab)
{
    const qf::Symbol active = Symbol(ACTIVE).GetSymbol();
    const qf::Symbol disabled = Symbol(DISABLED).GetSymbol();
    // The visit cannot be cut short, so a match is kept in this flag while the remaining children
    // are still visited.
    bool found = false;
    tab.ForEachNoCopy([&](const scene2d_new::NodePtr& child) {
        const auto& clip = child->GetClip();
        if (clip && (clip->GetName() == active || clip->GetName() == disabled))
            found = true;
    });
    return found;
}

} // namespace

HelpGuideWidget::HelpGuideWidget() = default;

HelpGuideWidget::~HelpGuideWidget() = default;

void HelpGuideWidget::SetAddHouseGuide(AddHouseGuide guide)
{
    InstalledAddHouseGuide() = std::move(guide);
}

void HelpGuideWidget::SetTownMapCamera(TownMapCamera camera)
{
    InstalledTownMapCamera() = std::move(camera);
}

// Adds the guide without looking for its node yet. Duplicate ids are allowed: each call makes one
// more entry with its own pointer.
void HelpGuideWidget::AddGuide(const Symbol& guideID, const Symbol& target, const BuyCategory& category)
{
    GuideWidget guide(guideID, target, category);
    guide.m_Node = std::dynamic_pointer_cast<LayoutWidget>(UILayoutFactory::CreateLayout(CString(kGuideLayout)));
    if (guide.m_Node) {
        guide.m_Node->SetAnimation(Symbol(IDLE_LOOP).GetSymbol(), 0.0f, false, 1.0f);
        // Hidden until the guide is placed: a guide added on a screen with
        // nothing to point at must not sit in the layout's corner.
        guide.m_Node->SetVisible(false);
        AppendChild(guide.m_Node);
    }
    // The guide is stored even without a pointer node, so HasGuide answers true when the layout is
    // missing.
    m_Guides.push_back(std::move(guide));
    // OnUpdate places guides only when the screen differs from this value. Without the reset, a
    // guide added while the lot is shown would wait until the player left it. The guides already
    // in the list are placed again as well.
    m_Screen = GUIDE_SCREEN_NONE;
    // The context lets GetGameScreen tell the add-house dialog from the plain map. Other ids leave
    // it as it was, so it outlasts guides added later.
    if (guideID == Symbol(GUIDE_ADDZEB_TOHOUSE) || guideID == Symbol(GUIDE_ADDZEB_TEMPLATETYPE))
        m_Context = 1;
    else if (guideID == Symbol(GUIDE_BUILDMODE_TAB))
        m_Context = 2;
}

// Also forgets the context, which RemoveGuide leaves alone. The pointers are detached first, since
// clearing the list alone would leave them as children of the widget.
void HelpGuideWidget::ClearGuides()
{
    for (const GuideWidget& guide : m_Guides)
        if (guide.m_Node)
            RemoveChild(guide.m_Node);
    m_Guides.clear();
    m_Context = 0;
}

void HelpGuideWidget::RemoveGuide(const Symbol& guideID)
{
    // The predicate runs exactly once per guide, so each matching pointer is detached once. It has
    // to happen here: after remove_if the elements past the returned position have unspecified
    // values.
    const auto removed = std::remove_if(m_Guides.begin(), m_Guides.end(), [&](const GuideWidget& guide) {
        if (guide.m_GuideID != guideID)
            return false;
        if (guide.m_Node)
            RemoveChild(guide.m_Node);
        return true;
    });
    m_Guides.erase(removed, m_Guides.end());
}

// The result points into the vector, so adding, removing or clearing guides can leave it dangling.
HelpGuideWidget::GuideWidget* HelpGuideWidget::GetGuide(const Symbol& guideID)
{
    const auto it = std::find_if(m_Guides.begin(), m_Guides.end(),
                                 [&](const GuideWidget& guide) { return guide.m_GuideID == guideID; });
    return it != m_Guides.end() ? &*it : nullptr;
}

const HelpGuideWidget::GuideWidget* HelpGuideWidget::GetGuide(const Symbol& guideID) const
{
    return const_cast<HelpGuideWidget*>(this)->GetGuide(guideID);
}

// The order of the checks decides between states that hold at once: an open menu beats everything,
// the add-house dialog beats the map beneath it, and map mode beats build mode.
HelpGuideWidget::GameScreen HelpGuideWidget::GetGameScreen() const
{
    GameLayer* game = GameLayer::GetInstance();
    if (game == nullptr || game->GetOpenMenuCount() > 0)
        return GUIDE_SCREEN_NONE;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    if (scene == nullptr)
        return GUIDE_SCREEN_NONE;
    // The dialog counts as a screen only in context 1. With the same dialog over the map and no
    // add-Zeb guide added, the answer stays GUIDE_SCREEN_MAP.
    if (m_Context == 1) {
        const INotificationDirector* director = INotificationDirector::GetCurrent();
        if (director != nullptr && director->IsDisplayingNotificationOfType(NOTIFICATION_HOUSE))
            return GUIDE_SCREEN_ADD_HOUSE;
    }
    if (scene->IsMapMode()) {
        const IGameApplication* application = GetApplication();
        const std::shared_ptr<FadeLayer> fade = application ? application->GetFadeLayer() : nullptr;
        // The map counts as covered only while a fade layer exists, is unsettled and is faded out.
        // The later change to GUIDE_SCREEN_MAP makes OnUpdate place the guides again once the map
        // can be seen.
        return fade && !fade->IsSettled() && fade->IsFadedOut() ? GUIDE_SCREEN_MAP_COVERED : GUIDE_SCREEN_MAP;
    }
    // The build flag alone is not enough: until the build-mode layer exists there are no tabs or
    // buttons to point at, so the answer is no screen.
    if ((game->GetTargetGameMode() & GameLayer::GAME_MODE_BUILD) != 0)
        return game->GetBuildModeLayer() ? GUIDE_SCREEN_BUILD_MODE : GUIDE_SCREEN_NONE;
    return scene->IsHouseMode() ? GUIDE_SCREEN_HOUSE : GUIDE_SCREEN_NONE;
}

void HelpGuideWidget::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    const GameScreen screen = GetGameScreen();
    // Leaving early keeps the node search, and above all the camera turns in InitBounds, to one
    // run per screen change instead of one per frame.
    if (screen == m_Screen)
        return;
    // Must be stored before the loop, because InitBounds reads m_Screen rather than taking the
    // screen as an argument.
    m_Screen = screen;
    for (GuideWidget& guide : m_Guides)
        InitBounds(guide);
}

scene2d_new::NodePtr HelpGuideWidget::VacantLotIcon(const Symbol& buildingType)
{
    GameLayer* game = GameLayer::GetInstance();
    TownMapIconLayer* icons = game ? game->GetTownMapIconLayer() : nullptr;
    const std::shared_ptr<TownMapIcon> icon = icons ? icons->GetIconWithObjectType(buildingType) : nullptr;
    // A building that no longer shows its vacant lot gives no target, which hides the guide.
    if (!icon || !icon->IsVacantGraphic())
        return nullptr;
    return icon->GetNode(CString("MAIN_ICON"));
}

scene2d_new::NodePtr HelpGuideWidget::BuildModeNode(const CString& name)
{
    GameLayer* game = GameLayer::GetInstance();
    auto* buildMode = game ? dynamic_cast<LayoutLayer*>(game->GetBuildModeLayer().get()) : nullptr;
    return buildMode ? buildMode->GetNode(name) : nullptr;
}

// Each id has its own rule for its target and for the screens it belongs to. An id with no branch,
// or one on the wrong screen, leaves the target null and so ends in HideGuide.
void HelpGuideWidget::InitBounds(GuideWidget& guide)
{
    const Symbol& id = guide.m_GuideID;
    const GameScreen screen = m_Screen;
    scene2d_new::NodePtr target;
    // An empty id is treated like the exit guide and points at the build mode's home button.
    if (id == Symbol() || id == Symbol(GUIDE_EXIT_BUILDMODE)) {
        if (screen == GUIDE_SCREEN_BUILD_MODE)
            target = BuildModeNode(CString("BTN_HOME"));
    } else if (id == Symbol(GUIDE_HUD_ITEM)) {
        // No screen test here or for the radial item: these guides keep their target on any
        // screen, even while a menu is open.
        target = HUDNode(guide.m_Target);
    } else if (id == Symbol(GUIDE_RADIAL_ITEM)) {
        target = RadialNode(guide.m_Target);
    } else if (id == Symbol(GUIDE_HOUSE_TO_TOWN)) {
        if (screen == GUIDE_SCREEN_HOUSE)
            target = RadialNode(Symbol("GO_TOWN"));
    } else if (id == Symbol(GUIDE_HOUSE_TO_BUILDMODE)) {
        if (screen == GUIDE_SCREEN_HOUSE)
            target = RadialNode(Symbol("BUILDMODE"));
    } else if (id == Symbol(GUIDE_BUILDMODE_TAB_HIGHLIGHT)) {
        // The target symbol's text serves as a node name here, unlike the HUD guides, which search
        // by symbol.
        target = BuildModeNode(CString(guide.m_Target.c_str()));
    } else if (id == Symbol(GUIDE_BUILD_HOBBYSHOP)) {
        // The camera settles on every screen; it turns to the shop only on
        // the town map, where the shop is.
        const bool onMap = screen == GUIDE_SCREEN_MAP || screen == GUIDE_SCREEN_ADD_HOUSE;
        // The camera goes to the hobby shop whatever the guide's target is, while the pointer
        // below uses the target's own icon.
        TurnTownMapCamera(onMap ? Symbol(OBJECT_MM_HOBBYSHOP) : Symbol());
        if (onMap)
            target = VacantLotIcon(guide.m_Target);
    } else if (id == Symbol(GUIDE_ADDZEB_TOHOUSE)) {
        if (screen == GUIDE_SCREEN_MAP && guide.m_Target != Symbol()) {
            // The camera turns even when the building has no vacant lot to point at.
            TurnTownMapCamera(guide.m_Target);
            target = VacantLotIcon(guide.m_Target);
        }
    } else if (id == Symbol(GUIDE_ADDZEB_TEMPLATETYPE)) {
        // The pointer is the dialog's own; this guide only asks for it.
        if (screen == GUIDE_SCREEN_ADD_HOUSE && guide.m_Target != Symbol() && InstalledAddHouseGuide()) {
            const INotificationDirector* director = INotificationDirector::GetCurrent();
            // While one of the type is shown, the director answers the shown one.
            const std::shared_ptr<NotificationWidget> shown =
                director && director->IsDisplayingNotificationOfType(NOTIFICATION_HOUSE)
                    ? director->GetNotificationOfType(NOTIFICATION_HOUSE)
                    : nullptr;
            // The target stays null in this branch, so the guide's own pointer is hidden below
            // while the hook does the pointing.
            if (shown)
                InstalledAddHouseGuide()(*shown, guide.m_Target);
        }
    } else if (id == Symbol(GUIDE_CLICKHOUSE)) {
        GameLayer* game = GameLayer::GetInstance();
        TownMapIconLayer* icons = game ? game->GetTownMapIconLayer() : nullptr;
        target = icons ? icons->GetHomeIcon() : nullptr;
    } else if (id == Symbol(GUIDE_ENTER_MAZ)) {
        if (screen == GUIDE_SCREEN_HOUSE || screen == GUIDE_SCREEN_ADD_HOUSE)
            target = HUDNode(Symbol("MAZ"));
    } else if (id == Symbol(GUIDE_TOWNMAP_VALUE)) {
        if (screen == GUIDE_SCREEN_BUILD_MODE) {
            HUDLayer* hud = GameHUD();
            const auto root = hud ? hud->GetHUDRoot() : nullptr;
            const auto panel = root ? root->GetCastNodeNoCreate<TownValuePanel>(CString("COUNTER_TOWNVALUE")) : nullptr;
            target = LayoutWidget::FindNodeInNodeFromSymbol(Symbol(TOWN), panel);
        }
    }
    DisplayGuideAtNode(guide, target);
}

void HelpGuideWidget::DisplayGuideAtNode(GuideWidget& guide, const scene2d_new::NodePtr& node)
{
    if (!node) {
        HideGuide(guide);
        return;
    }
    // Only the nodes are recorded here; the pointer becomes visible at the next draw, when
    // UpdateBounds has checked the target.
    guide.m_TargetNode = node;
    scene2d_new::NodePtr bounds = FindNodeInNodeFromSymbol(Symbol(GUIDE), node);
    guide.m_BoundsNode = bounds ? bounds : node;
}

void HelpGuideWidget::HideGuide(GuideWidget& guide)
{
    if (guide.m_Node)
        guide.m_Node->SetVisible(false);
    // With both nodes dropped UpdateBounds skips this guide, so it stays hidden until a later
    // placement finds a node.
    guide.m_TargetNode.reset();
    guide.m_BoundsNode.reset();
}

void HelpGuideWidget::UpdateBounds(GuideWidget& guide)
{
    if (!guide.m_TargetNode || !guide.m_BoundsNode || !guide.m_Node)
        return;
    const bool shown = IsShownWithAncestors(*guide.m_TargetNode);
    // Set on every draw in both directions, so a pointer hidden along with its target comes back
    // when the target does.
    guide.m_Node->SetVisible(shown);
    if (!shown)
        return;
    // Checked after the general visibility, which has just switched the pointer on; in the
    // opposite order a chosen tab would get its pointer back.
    if (guide.m_GuideID == Symbol(GUIDE_BUILDMODE_TAB_HIGHLIGHT) && IsTabChosenOrDisabled(*guide.m_TargetNode)) {
        guide.m_Node->SetVisible(false);
        return;
    }
    guide.m_Node->SetColor(guide.m_TargetNode->GetColor());
    // The box follows the parent's slide, which moves the node without
    // moving its box.
    float dx = 0.0f;
    float dy = 0.0f;
    if (const scene2d_new::Node* parent = guide.m_TargetNode->GetParent())
        parent->GetTranslation(dx, dy);
    // An explicit box, so that the pointer's own clip and later layout
    // passes keep it where the target is; its children are laid out anew.
    const BaseRectangle<int> box = guide.m_BoundsNode->GetBounds();
    // The slide is cut to whole pixels toward zero: a box at x 100 under a parent moved by -12.7
    // puts the pointer at 88. Only the direct parent's translation is added.
    guide.m_Node->SetBox(float(box.x + int(dx)), float(box.y + int(dy)), float(box.width), float(box.height), true);
}

void HelpGuideWidget::OnDraw(SpriteGraphics& graphics)
{
    // Runs before the base class draws the children, so the pointers appear at this frame's
    // positions rather than the last one's.
    for (GuideWidget& guide : m_Guides)
        UpdateBounds(guide);
    LayoutWidget::OnDraw(graphics);
    if (!Tweaks::UI_DEBUG)
        return;
    // The pushes and pops are nested, which keeps the green of the debug outline from colouring
    // what is drawn afterwards.
    graphics.Push();
    graphics.PushAppearance();
    graphics.SetColor(Color::GREEN);
    graphics.DrawRect(GetBounds());
    graphics.PopAppearance();
    graphics.Pop();
}

} // namespace qf::app
