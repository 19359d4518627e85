// The town-map icon's modes, pictures, counter, reveal rules, fading and taps.
#include "worldview/ui/TownMapIcon.h"

#include "qf/math/Saturate.h"
#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "worldview/ui/ViewStampTracker.h"

#include "data/Triggers.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "qf/Format.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/GoalFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace qf::app {

namespace {

// This clip serves as a scale for the fade: it is held at a chosen time instead of being played,
// and time 0 is the transparent end.
const Symbol kIntroFade("INTRO_FADE");

// The scene can be absent, so callers test the result before using it.
ITownMapScene* Buildings()
{
    return ITownMapScene::Get();
}

// Shows the picture on the sprite, which is visible only with one.
void ShowPicture(const std::shared_ptr<scene2d_new::Sprite>& sprite, const CString& picture)
{
    if (!sprite)
        return;
    // An empty name still goes through the lookup, so an old picture does not stay on the hidden
    // sprite.
    sprite->SetImage(WorldspaceWidget::FindImage(picture));
    sprite->SetVisible(!picture.empty());
}

// The result is null both for a missing bar and for a bar without an ICON_IMAGE node.
std::shared_ptr<scene2d_new::Sprite> BarImage(const std::shared_ptr<ProgressBar>& bar)
{
    return bar ? bar->GetCastNodeNoCreate<scene2d_new::Sprite>(CString("ICON_IMAGE")) : nullptr;
}

// An empty goal id, a missing factory and an unknown goal all give false. Only goals to build a
// building or get a job count, and only when their focus is this very building.
bool IsGoalFocusedOn(const Symbol& goalId, const Symbol& building)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    const Goal* goal = factory && goalId != Symbol() ? factory->GetGoal(goalId) : nullptr;
    return goal && (goal->IsType(BuildBuilding) || goal->IsType(GetJob)) && goal->m_FocusObject == building;
}

} // namespace

TownMapIcon::TownMapIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
{
}

TownMapIcon::~TownMapIcon() = default;

// Without a scene or an object the answer is false, so rules for special buildings fall back to
// their ordinary branch.
bool TownMapIcon::IsTypeOf(const char* type) const
{
    ITownMapScene* scene = Buildings();
    return scene && m_MapObject && scene->IsType(m_MapObject, Symbol(type));
}

// The first matching type wins, so the order of the tests matters for an object that belongs to
// several. The kinds 1 and 2 are homes, 3 a workplace, 4 a business and 5 a social building; 0 is
// everything else, including a missing scene or object.
int TownMapIcon::CalcIconType(const MapObject* object)
{
    ITownMapScene* scene = Buildings();
    if (!scene || !object)
        return 0;
    auto is = [&](const char* type) { return scene->IsType(object, Symbol(type)); };
    if (is("OBJECT_MM_PLAYER_HOME"))
        return 1;
    if (is("OBJECT_ABSTRACT_NPC_HOUSE"))
        return 2;
    if (is("OBJECT_ABSTRACT_WORKPLACE"))
        return 3;
    if (is("OBJECT_ABSTRACT_BUSINESS"))
        return 4;
    if (is("OBJECT_ABSTRACT_BUILDING_SOCIAL") || is("OBJECT_MM_PARTYBOAT"))
        return 5;
    return 0;
}

// Refresh compares this level with the layer's intro level and treats the icon as unlocked once
// the layer has reached it. At layer level 3, for example, OBJECT_MM_SV_NPC_HOUSE_01 is unlocked
// while the other houses of kind 2 wait for level 4.
int TownMapIcon::GetTownMapIconLevel(const MapObject* object, int kind)
{
    ITownMapScene* scene = Buildings();
    auto is = [&](const char* type) { return scene && object && scene->IsType(object, Symbol(type)); };
    switch (kind) {
    case 1:
        return 2;
    case 2:
        return is("OBJECT_MM_SV_NPC_HOUSE_01") ? 3 : 4;
    case 3:
        return 5;
    case 4:
        return 7;
    case 5:
        return is("OBJECT_MM_PARTYBOAT") ? 4 : 7;
    default:
        return is("OBJECT_MM_SALON") ? 4 : 8;
    }
}

// The type is used directly as an index into the names, so their order must match the values of
// the image enum. Index 2 with premium set gives
// hud_construct_building/icon_townmap_add_house_green_premium.tif.
CString TownMapIcon::HouseLotImage(int type, bool premium)
{
    static const char* const kNames[] = {"", "add_house_grey", "add_house_green", "add_house_colour", "home_colour"};
    // This bound keeps the index inside the table. The empty name it returns makes ShowPicture
    // hide the sprite.
    if (type <= ImageNone || type > HomeColour)
        return CString();
    return CString(Format("hud_construct_building/icon_townmap_{0}{1}.tif", kNames[type], premium ? "_premium" : "")
                       .c_str());
}

// ---- set-up -------------------------------------------------------------------------------

void TownMapIcon::Setup()
{
    // A layout may lack some of these parts, so the code below tests the pointers before using
    // them.
    m_MainIcon = GetCastNode<LayoutWidget>(CString("MAIN_ICON"));
    m_AlertPulse = GetNode(CString("ALERT_PULSE"));
    m_ProgressBar2 = GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS_2"));
    m_ProgressBar = GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
    m_ConstructingNode = GetNode(CString("CONSTRUCTING"));
    if (m_ConstructingNode)
        m_ConstructingNode->SetVisible(false);
    m_ActiveImage = GetCastNodeNoCreate<scene2d_new::Sprite>(CString("ACTIVE_IMAGE"));
    m_OwnerImage = GetCastNodeNoCreate<LayoutWidget>(CString("OWNER_IMAGE"));
    m_ZebCounter = GetCastNode<TextBox>(CString("ZEB_COUNTER"));
    m_TimeText = GetCastNode<scene2d_new::Text>(CString("TEXT_TIME"));
    float length = 0.0f;
    // Without the clip the length is 0, and the visible and the transparent end of the fade are
    // then the same time.
    m_FadeLength = GetAnimationTime(kIntroFade.GetSymbol(), length) ? length : 0.0f;
    HoldIntroFade(m_FadeLevel);
}

void TownMapIcon::SetMapObject(MapObject* object)
{
    m_MapObject = object;
    // The kind comes first because the level is derived from it, and both must be set before the
    // refresh below, which reads them to decide on the mode update and the reveal.
    m_IconKind = CalcIconType(object);
    m_Level = GetTownMapIconLevel(object, m_IconKind);
    // A newly assigned object starts from the transparent end, and the fade states then bring the
    // icon in.
    m_FadeLevel = 0.0f;
    HoldIntroFade(0.0f);
    // The refresh's reveal wakes a resting icon for the level.
    OnEvent(RefreshEvent(0));
    if (auto button = GetCastNodeNoCreate<UIButton>(CString("BTN_ICON"))) {
        button->SetBlockHandledInput(false);
        // The handler receives the pointer id as unsigned; the cast through int32_t gives a
        // negative id back its sign.
        button->AddHandler(this, [this](const UIButton*, uint32_t pointer) { OnIconPress(int(int32_t(pointer))); },
                           UIButton::ButtonEventClick);
    }
    m_CollectEffects = GetNode(CString("COLLECT_FX"));
    SetupRewardText();
    SetupZebCount();
}

void TownMapIcon::HoldIntroFade(float time)
{
    // The clip is started at the wanted time and stopped at once, which leaves the icon in the
    // pose of that moment. The time is remembered so that UpdateAlpha can skip a hold that would
    // change nothing.
    SetAnimation(kIntroFade.GetSymbol(), time, false, 1.0f);
    StopAnimation(kIntroFade.GetSymbol());
    m_HeldFadeTime = time;
}

// ---- modes --------------------------------------------------------------------------------

void TownMapIcon::PlayMainClip(const Symbol& clip, std::function<void()> onEnd)
{
    // The end handler is attached only once the clip has really started, and onEnd is moved only
    // on this path.
    if (m_MainIcon && StartClip(*m_MainIcon, clip)) {
        m_MainIcon->SetAnimEndHandler(clip.GetSymbol(), std::move(onEnd));
        return;
    }
    // When there is no main icon or no such clip, the end action runs at once, inside the caller,
    // so that a mode change does not wait for an end that will not come.
    if (onEnd)
        onEnd();
}

// Most changes go straight through. Going from construction to Active first plays the OUTRO in the
// Finishing mode and enters Active when that clip ends.
void TownMapIcon::SetMode(int mode)
{
    if ((m_Mode == Constructing || m_Mode == ConstructionComplete) && mode == Active) {
        // Finishing is written directly, without an entry of its own. SetModeInternal later finds
        // it as the previous mode and so picks the entry for a newly built building.
        m_Mode = Finishing;
        PlayMainClip(Symbol("OUTRO"), [this] { SetModeInternal(Active); });
        return;
    }
    SetModeInternal(mode);
}

// Shared entry for the modes that need only a set of visible parts and one clip without an end
// action: Vacant, Constructing, ConstructionComplete and Intro.
void TownMapIcon::EnterPlainMode(int mask, const Symbol& clip, bool ownerHidden)
{
    // The flag must be cleared before InitVisibilities, which reads it to choose between the
    // building's picture and its owner. Callers that pass false use masks showing neither of the
    // two.
    if (ownerHidden)
        m_OwnerShown = false;
    InitVisibilities(mask);
    if (m_MainIcon)
        StartClip(*m_MainIcon, clip);
    if (m_ZebCounter)
        m_ZebCounter->SetVisible(false);
    SetTimeText(false);
}

void TownMapIcon::SetModeInternal(int mode)
{
    // Setting the current mode again renews only the picture and the counter, so a running clip is
    // not restarted.
    if (mode == m_Mode) {
        SetImage();
        SetupZebCount();
        return;
    }
    // The entry into Active depends on the mode being left, which the next assignment overwrites.
    const int previous = m_Mode;
    // The mode is stored first: an entry whose clip is missing finishes at
    // once and its end handler reads the new mode.
    m_Mode = mode;
    switch (mode) {
    case Vacant:
        EnterPlainMode(5, Symbol("IDLE"), false);
        break;
    case Constructing:
        EnterPlainMode(2, Symbol("IDLE"), false);
        break;
    case ConstructionComplete:
        EnterPlainMode(7, Symbol("COMPLETED"), true);
        break;
    case GotoMAZ:
        InitGotoMAZ();
        break;
    case Active:
        // Coming from construction plays the newly built clip, coming from a ready reward plays
        // the collect clip, and anything else goes straight to the resting look. Both clips end in
        // that same resting look through OnAnimFinished.
        if (previous == Constructing || previous == ConstructionComplete || previous == Finishing)
            InitNewlyBuiltMode();
        else if (previous == RewardReady)
            InitRewardCollectMode();
        else
            InitActiveMode();
        break;
    case RewardReady:
        InitRewardMode();
        break;
    case Intro:
        EnterPlainMode(7, Symbol("IDLE"), true);
        break;
    default:
        break;
    }
    // The picture comes after the entry, because SetImageForPortrait looks at whether the entry
    // left the active image visible.
    SetImage();
}

// The low two bits of the mask choose one look: 1 is the second bar at zero, 2 is construction
// with both bars, 3 is the picture or the owner, and 0 shows none of them. The bit worth 4 adds
// the COMPLETE node. So 7 is 3 plus 4, a picture with COMPLETE, and 5 is 1 plus 4, an empty second
// bar with COMPLETE.
void TownMapIcon::InitVisibilities(int mask)
{
    const int b = mask & 3;
    if (m_ConstructingNode) {
        const bool shown = b == 2;
        // The loop starts only when the node is about to appear, so a repeated call does not make
        // it jump back to its beginning.
        if (shown && !m_ConstructingNode->GetVisible())
            StartClip(*m_ConstructingNode, Symbol("IDLE_LOOP"));
        m_ConstructingNode->SetVisible(shown);
    }
    if (m_ProgressBar2) {
        // Only look 1 resets the bar; under construction UpdateConstructionMode gives it its
        // value.
        if (b == 1)
            m_ProgressBar2->SetProgress(0.0f);
        m_ProgressBar2->SetVisible(b == 1 || b == 2);
    }
    if (m_ProgressBar)
        m_ProgressBar->SetVisible(b == 2);
    // This test and the owner's below are opposites, so the picture and the owner are not shown
    // together here.
    if (m_ActiveImage)
        m_ActiveImage->SetVisible(b == 3 && !m_OwnerShown);
    if (m_OwnerImage)
        m_OwnerImage->SetVisible(b == 3 && m_OwnerShown);
    SetNodeVisibility("COMPLETE", (mask & 4) != 0);
}

void TownMapIcon::SetTimeText(bool shown)
{
    if (m_TimeText)
        m_TimeText->SetVisible(shown);
}

void TownMapIcon::InitNewlyBuiltMode()
{
    InitVisibilities(7);
    // The time's visibility uses the reward state from the last SetupRewardText; the state is
    // worked out afresh when the clip ends and InitActiveMode runs.
    SetTimeText(m_HasRewards);
    PlayMainClip(Symbol("ACTIVE_OUTRO"), [this] { OnAnimFinished(); });
}

void TownMapIcon::InitRewardCollectMode()
{
    InitVisibilities(7);
    if (m_CollectEffects) {
        m_CollectEffects->SetVisible(true);
        StartClip(*m_CollectEffects, Symbol("IDLE"));
    }
    // The countdown stays hidden while the reward is collected, and InitActiveMode decides about
    // it again after the clip.
    SetTimeText(false);
    SetupZebCount();
    PlayMainClip(Symbol("COLLECT"), [this] { OnAnimFinished(); });
}

void TownMapIcon::InitActiveMode()
{
    InitVisibilities(7);
    if (m_MainIcon)
        StartClip(*m_MainIcon, Symbol("IDLE"));
    // This must come before the time text below, whose visibility depends on the m_HasRewards it
    // sets.
    SetupRewardText();
    if (m_TimeText) {
        // The old countdown is cleared; the next UpdateActiveMode writes the current one.
        m_TimeText->SetText(String());
        m_TimeText->SetVisible(m_HasRewards);
    }
    SetupZebCount();
}

void TownMapIcon::InitGotoMAZ()
{
    InitVisibilities(7);
    SetupRewardText();
    SetupZebCount();
    SetTimeText(false);
    // OnAnimFinished acts only in Active, so if this mode still holds when the clip ends, the icon
    // keeps its look.
    PlayMainClip(Symbol("OUTRO"), [this] { OnAnimFinished(); });
}

void TownMapIcon::InitRewardMode()
{
    // The amounts stay 0 when there is no save, scene or object, and the reward icon then keeps
    // the picture it has.
    int money = 0, xp = 0, coins = 0;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    ITownMapScene* scene = Buildings();
    if (save && scene && m_MapObject)
        save->GetRevenue().GetBuildingRewards(scene->GetBuildingID(m_MapObject), money, xp, coins);
    // Coins take precedence over the other rewards. Money 50 with experience 10 and no coins gives
    // the combined icon, while either of them alone gives its own.
    const char* rewardIcon = nullptr;
    if (coins > 0)
        rewardIcon = "currency/icon_reward_construct_coins.tif";
    else if (money > 0 && xp > 0)
        rewardIcon = "hud_icons/icon_reward_combo.tif";
    else if (money > 0)
        rewardIcon = "hud_icons/icon_reward_zebcoins.tif";
    else if (xp > 0)
        rewardIcon = "hud_icons/icon_reward_xp.tif";
    if (rewardIcon)
        if (auto sprite = GetCastNodeFromSymbolNoCreate<scene2d_new::Sprite>(Symbol("REWARD_ICON")))
            sprite->SetImage(FindImage(CString(rewardIcon)));
    if (m_CollectEffects) {
        const CString coinPicture("currency/hud_icon_collect_construct_coins.tif");
        const CString zebPicture("hud_gameplay/hud_icon_collect_zeb_pos.tif");
        const CString xpPicture("hud_gameplay/hud_icon_collect_xp_pos.tif");
        // With money 50 and experience 10 the first effect group shows the zeb picture and the
        // second the experience one. With experience alone both groups show experience, and with
        // coins both show coins.
        const bool onlyXP = money <= 0 && xp > 0;
        const CString& first = coins > 0 ? coinPicture : (onlyXP ? xpPicture : zebPicture);
        const CString& second = coins > 0 ? coinPicture : (xp > 0 ? xpPicture : zebPicture);
        const Symbol group1("FX_GROUP_1");
        const Symbol group2("FX_GROUP_2");
        // Several sprites may carry the same group identifier, so the walk goes through the whole
        // effect tree and does not stop at the first match.
        m_CollectEffects->ForEachDeepNoCopy([&](const scene2d_new::NodePtr& node) {
            auto* sprite = dynamic_cast<scene2d_new::Sprite*>(node.get());
            if (sprite && node->GetIdentifier() == group1)
                sprite->SetImage(FindImage(first));
            else if (sprite && node->GetIdentifier() == group2)
                sprite->SetImage(FindImage(second));
        });
    }
    // With mask 4 the low bits are 0: bars, construction node, picture and owner are hidden and
    // only COMPLETE is shown beside the reward clip.
    InitVisibilities(4);
    if (m_MainIcon)
        StartClip(*m_MainIcon, Symbol("REWARD"));
    SetTimeText(false);
}

void TownMapIcon::OnAnimFinished()
{
    // The mode may have changed while the clip was running, so the resting look is restored only
    // if the icon is still active.
    if (m_Mode == Active)
        InitActiveMode();
}

void TownMapIcon::SetupRewardText()
{
    int money = 0, xp = 0, coins = 0;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    ITownMapScene* scene = Buildings();
    if (save && scene && m_MapObject)
        save->GetRevenue().GetBuildingRewards(scene->GetBuildingID(m_MapObject), money, xp, coins);
    // The party boat counts as having rewards whatever its amounts are, because its countdown
    // comes from the social gifts and not from building revenue.
    m_HasRewards = money > 0 || xp > 0 || coins > 0 || (m_IconKind == 5 && IsTypeOf("OBJECT_MM_PARTYBOAT"));
}

// ---- pictures ------------------------------------------------------------------------------

void TownMapIcon::SetImage()
{
    ITownMapScene* scene = Buildings();
    if (!scene || !m_MapObject)
        return;
    CString colour;
    CString grey;
    // Pictures from the object's definition win, but only when both are given; with just one of
    // them the rules for homes below apply.
    if (scene->GetDefinitionText(m_MapObject, "townmap_icon_colour", colour) &&
        scene->GetDefinitionText(m_MapObject, "townmap_icon_grey", grey)) {
        SetImageForImages(grey, colour);
        return;
    }
    // Only homes have the house lot pictures. Another building without its own two pictures keeps
    // what it shows.
    if (m_IconKind != 1 && m_IconKind != 2)
        return;
    switch (m_Mode) {
    case Intro:
        UpdateHouseLotImages(HomeColour, ImageNone);
        break;
    case Constructing:
    case ConstructionComplete:
    case Finishing:
    case GotoMAZ:
        // While such a home is built, the first picture is the grey one and the second the
        // coloured one; SetImageForImages then picks from the pair by mode.
        UpdateHouseLotImages(AddHouseColour, HomeColour);
        break;
    case Vacant:
        UpdateHouseLotImages(AddHouseColour, ImageNone);
        break;
    case Active:
    case RewardReady:
        SetImageForPortrait();
        break;
    default:
        break;
    }
}

void TownMapIcon::UpdateHouseLotImages(int first, int second)
{
    const bool premium = IsTypeOf("OBJECT_ABSTRACT_BEACHESTATE");
    const CString grey = HouseLotImage(first, premium);
    // Without a second picture the first serves as both. Intro relies on this: it passes only
    // HomeColour, and the colour picture is the one its mode shows.
    const CString colour = (second == ImageNone || second == first) ? grey : HouseLotImage(second, premium);
    SetImageForImages(grey, colour);
}

void TownMapIcon::SetImageForImages(const CString& grey, const CString& colour)
{
    // While the owner's portrait stands in for the building, the pictures are left alone. A caller
    // that wants them back must clear m_OwnerShown first.
    if (m_OwnerShown)
        return;
    CString shownGrey;
    CString shownColour;
    // Vacant shows only the grey picture, Constructing both, and the finished modes and Intro only
    // the coloured one. In the remaining modes both names stay empty, which hides the bar
    // pictures.
    switch (m_Mode) {
    case Vacant:
        shownGrey = grey;
        break;
    case Constructing:
        shownGrey = grey;
        shownColour = colour;
        break;
    case ConstructionComplete:
    case Finishing:
    case GotoMAZ:
    case Active:
    case Intro:
        shownColour = colour;
        break;
    default:
        break;
    }
    m_GreyImage = shownGrey;
    m_ColourImage = shownColour;
    // The first bar carries the coloured picture and the second the grey one.
    ShowPicture(BarImage(m_ProgressBar), shownColour);
    ShowPicture(BarImage(m_ProgressBar2), shownGrey);
    if (m_ActiveImage)
        m_ActiveImage->SetImage(FindImage(shownColour));
}

// An occupied home shows its first occupant; an empty one goes back to the house pictures. The
// change between the two is made here because the occupants can change without a change of mode.
void TownMapIcon::SetImageForPortrait()
{
    ITownMapScene* scene = Buildings();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!m_OwnerImage || !scene || !save)
        return;
    const SaveGame::ZebIdList occupants = save->GetOccupantsOfHouse(scene->GetHouseForObject(m_MapObject));
    if (occupants.empty()) {
        m_OwnerImage->SetVisible(false);
        if (m_ActiveImage)
            m_ActiveImage->SetVisible(true);
        // The flag must be down before the next call, because SetImageForImages returns early
        // while it is set.
        m_OwnerShown = false;
        UpdateHouseLotImages(AddHouseColour, HomeColour);
        return;
    }
    // Only the first occupant is pictured, however many live in the house.
    if (auto portrait = m_OwnerImage->GetCastNodeNoCreate<Portrait>(CString("PORTRAIT"))) {
        portrait->SetZeb(occupants.front(), Symbol("PORTRAIT_NORMAL"));
        portrait->SetEnabled(false);
    }
    m_OwnerShown = true;
    // The owner takes the place of the picture only where the picture is visible. When a reward is
    // ready InitVisibilities has hidden both, and the portrait then stays hidden.
    if (m_ActiveImage && m_ActiveImage->GetVisible()) {
        m_ActiveImage->SetVisible(false);
        m_OwnerImage->SetVisible(true);
    }
    // The bars' own pictures would otherwise remain beside the portrait.
    for (const auto& image : {BarImage(m_ProgressBar), BarImage(m_ProgressBar2)})
        if (image)
            image->SetVisible(false);
}

// ---- counter ------------------------------------------------------------------------------

void TownMapIcon::SetupZebCount()
{
    ITownMapScene* scene = Buildings();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    int count = 0;
    if (scene && m_MapObject) {
        // The special buildings come first because their kinds, 5 and 4, are also accepted by the
        // general branch below. The boat counts friends, the record centre shows 1 or nothing,
        // homes and other public buildings count the zebs in the house, and workplaces count those
        // employed there.
        if (m_IconKind == 5 && IsTypeOf("OBJECT_MM_PARTYBOAT"))
            count = scene->GetLatestFriendCount();
        else if (m_IconKind == 4 && IsTypeOf("OBJECT_MM_WORLDRECORDCENTER"))
            count = save && save->GetRewards().GetCompetitionState() == 2 ? 1 : 0;
        else if (m_IconKind == 1 || m_IconKind == 2 || m_IconKind == 4 || m_IconKind == 5)
            count = save ? int(save->GetZebsAtHouse(scene->GetHouseForObject(m_MapObject)).size()) : 0;
        else if (m_IconKind == 3)
            count = scene->GetZebsWorkingAt(m_MapObject);
    }
    m_ZebCount = count;
    if (m_ZebCounter) {
        // The number is written only when it will be shown; at 0 the counter is hidden and keeps
        // its old text.
        if (count > 0)
            m_ZebCounter->SetNumber(count, String(L"{0:n}"));
        m_ZebCounter->SetVisible(count > 0);
    }
}

// ---- refresh ------------------------------------------------------------------------------

void TownMapIcon::UpdateMode()
{
    // Only these three modes have something that changes between refreshes: the countdown, the
    // construction progress and the requirements of an empty lot.
    switch (m_Mode) {
    case Active:
        UpdateActiveMode();
        break;
    case Constructing:
        UpdateConstructionMode();
        break;
    case Vacant:
        if (m_IconKind == 1 || m_IconKind == 2) {
            const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
            ITownMapScene* scene = Buildings();
            // A missing save or scene counts as nothing outstanding, so the lot then shows its
            // normal coloured picture.
            const bool outstanding =
                save && scene && save->GetBuildings().GetAddNewHouseRequirement(scene->GetBuildingID(m_MapObject)) !=
                                     SaveGameBuildings::kAddHouseOk;
            // Vacant displays only the first of the two pictures, so the lot looks grey while a
            // requirement is open and coloured once it can be built on.
            if (outstanding)
                UpdateHouseLotImages(AddHouseGrey, AddHouseColour);
            else
                UpdateHouseLotImages(AddHouseColour, ImageNone);
        }
        break;
    default:
        break;
    }
}

// Writes the countdown and moves the icon on to RewardReady once there is something to collect.
void TownMapIcon::UpdateActiveMode()
{
    ITownMapScene* scene = Buildings();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!scene || !m_MapObject)
        return;
    int seconds = 0;
    bool ready = false;
    // The party boat takes both its countdown and its readiness from the social gifts; without a
    // save it shows 0 and is not ready.
    if (IsTypeOf("OBJECT_MM_PARTYBOAT")) {
        seconds = save ? save->GetSocialGifts().GetSocialGiftCountdownSeconds() : 0;
        ready = save && save->GetSocialGifts().IsSocialGiftAvailable();
    } else {
        // Whole seconds are kept, so 90500 milliseconds give 90, and a very long time is held at
        // the limit of the 32 bit value instead of wrapping.
        seconds = SaturateToInt32(scene->GetRevenueMillis(m_MapObject) / 1000);
        ready = scene->HasRevenueToBeCollected(m_MapObject);
    }
    if (m_TimeText)
        m_TimeText->SetText(StringHelper::GetInstance().TimerStringSingleCharFormat(seconds));
    // This comes last because entering RewardReady hides the time text just written.
    if (ready)
        SetMode(RewardReady);
}

void TownMapIcon::UpdateConstructionMode()
{
    ITownMapScene* scene = Buildings();
    // A finished construction leaves the bars as they are; this method does not change the mode.
    if (!scene || !m_MapObject || scene->IsConstructionFinished(m_MapObject))
        return;
    // A lot without data, or one that takes no time at all, shows no progress
    // rather than dividing by its length.
    const int64_t seconds = scene->GetConstructionSeconds(m_MapObject);
    float progress = 0.0f;
    if (seconds > 0) {
        // The arithmetic is done in milliseconds and in double: a 600 second construction with
        // 150000 milliseconds left gives (600000 - 150000) / 600000, or 0.75.
        const double length = double(seconds) * 1000.0;
        const double remaining = double(scene->GetRemainingConstructionMillis(m_MapObject));
        progress = float((length - remaining) / length);
    }
    m_ConstructionProgress = progress;
    // Both bars get the same value, so the coloured and the grey picture move together.
    if (m_ProgressBar)
        m_ProgressBar->SetProgress(progress);
    if (m_ProgressBar2)
        m_ProgressBar2->SetProgress(progress);
}

// A refresh first updates the mode, then decides whether the icon is revealed, and last settles
// the alert. The order matters because the reveal reads the mode, and the alert reads the lock
// flag that Reveal sets.
void TownMapIcon::Refresh()
{
    TownMapIconLayer* layer = m_Layer;
    // An icon without a layer counts as unlocked. A workplace, whose level is 5, stays locked and
    // skips its mode update while the layer is at 4.
    const bool unlocked = layer == nullptr || layer->GetTownMapIconIntroLevel() >= m_Level;
    if (unlocked)
        UpdateMode();

    ITownMapScene* scene = Buildings();
    IGoalKeeper* goals = IGoalKeeper::GetCurrent();
    const bool forceSpend = goals && goals->IsForceSpendLPGoalActive();
    bool revealed = false;
    // The first rule that applies wins. A building under construction is shown even below its
    // level, and so is OBJECT_MM_SV_NPC_HOUSE_01 while the forced spending goal is active.
    if (m_Mode == Constructing || m_Mode == ConstructionComplete)
        revealed = true;
    else if (forceSpend && IsTypeOf("OBJECT_MM_SV_NPC_HOUSE_01"))
        revealed = true;
    else if (!unlocked)
        revealed = false;
    else {
        // An object without an unlock event has no condition to meet; one with an event stays
        // hidden until that trigger is active.
        const Symbol trigger = scene && m_MapObject ? scene->GetUnlockEvent(m_MapObject) : Symbol();
        // Asked without consuming: a one-shot unlock record must stay for the
        // next refresh.
        Symbol value;
        if (trigger != Symbol() && !Triggers::Get().IsActive(trigger, value))
            revealed = false;
        else if (forceSpend) {
            const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
            // While the forced spending goal is active, the only further icons revealed are vacant
            // home lots, and only as long as no house is being built.
            revealed = (m_IconKind == 1 || m_IconKind == 2) && m_Mode == Vacant &&
                       !(save && save->GetBuildings().IsHouseConstructionInProgress());
        } else
            revealed = true;
    }
    Reveal(revealed);

    const bool pulseWasVisible = m_AlertPulse && m_AlertPulse->GetVisible();
    if (WantsAlert()) {
        // An alert does not override the layer or the lock: if either hides the icon, it fades out
        // or stays hidden, and only the flag is kept.
        m_VisibilityFlags |= kAlertWanted;
        if ((m_VisibilityFlags & (kHiddenByLayer | kLocked)) != 0 && m_FadeState != FadeHidden)
            m_FadeState = FadeOut;
    } else {
        // Without an alert, an icon that nothing hides is brought back if it was fading out or
        // hidden.
        m_VisibilityFlags &= uint8_t(~kAlertWanted);
        if ((m_VisibilityFlags & (kHiddenByLayer | kLocked)) == 0 && m_FadeState != FadeFollowing &&
            m_FadeState != FadeIn)
            m_FadeState = FadeIn;
    }
    UpdateAlertPulse(pulseWasVisible);
}

void TownMapIcon::Reveal(bool revealed)
{
    // The fade state is the update's: a resting icon wakes for it (a
    // refresh always comes this way).
    WakeUpdate();
    // The old visibility is read before anything changes, so that UpdateAlertPulse can tell a
    // newly shown pulse from one already running.
    const bool pulseWasVisible = m_AlertPulse && m_AlertPulse->GetVisible();
    if (revealed) {
        m_VisibilityFlags &= uint8_t(~kLocked);
        // The layer's hiding outlasts the unlock: the flag is cleared, but the icon waits for
        // Show. One that is already fading in or following the map goes on undisturbed.
        if ((m_VisibilityFlags & kHiddenByLayer) == 0 && m_FadeState != FadeFollowing && m_FadeState != FadeIn)
            m_FadeState = FadeIn;
    } else {
        m_VisibilityFlags |= kLocked;
        // An icon already hidden or on its way out is left alone, so repeated refreshes do not
        // restart the fade.
        if (m_FadeState != FadeHidden && m_FadeState != FadeOut)
            m_FadeState = FadeOut;
    }
    UpdateAlertPulse(pulseWasVisible);
}

// The pulse follows the alert flag alone and not the fade state. Its loop starts only when it
// appears, so a refresh during an alert does not make it jump.
void TownMapIcon::UpdateAlertPulse(bool wasVisible)
{
    if (!m_AlertPulse)
        return;
    const bool shown = (m_VisibilityFlags & kAlertWanted) != 0;
    m_AlertPulse->SetVisible(shown);
    if (shown && !wasVisible)
        StartClip(*m_AlertPulse, Symbol("IDLE_LOOP"));
}

bool TownMapIcon::WantsAlert() const
{
    IGoalKeeper* goals = IGoalKeeper::GetCurrent();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    ITownMapScene* scene = Buildings();
    const Symbol id = scene && m_MapObject ? scene->GetBuildingID(m_MapObject) : Symbol();
    switch (m_IconKind) {
    case 3:
        if (!goals)
            return false;
        // Each tutorial goal needs its own condition in the save as well, so having the goal alone
        // does not raise the alert.
        if (goals->HasGoal(Symbol("GOAL_TUTE_BUILD_WORK")) && save && save->GetBuildings().CanShowBuildWorkplace())
            return true;
        if (goals->HasGoal(Symbol("GOAL_TUTE_GET_1_JOB")) && save && save->IsBuildingUnlocked(id))
            return true;
        // The empty id is ruled out first, since it would otherwise match a goal whose focus
        // object is empty too.
        return id != Symbol() && (IsGoalFocusedOn(goals->GetMainGoal(), id) ||
                                  IsGoalFocusedOn(goals->GetParallelGoal(), id));
    case 4:
        if (goals && goals->HasGoal(Symbol("GOAL_BUILD_1_BUSINESSES")) && save &&
            save->GetBuildings().CanShowBuildBusiness())
            return true;
        // The record centre also asks for attention when the next competition is available, but
        // not while its reward waits, which has a look of its own.
        return IsTypeOf("OBJECT_MM_WORLDRECORDCENTER") && save && save->GetRewards().IsNextCompetitionAvailable() &&
               m_Mode != RewardReady;
    default:
        // The other kinds ask for attention only during their introduction.
        return m_Mode == Intro;
    }
}

// ---- show, hide and fading ----------------------------------------------------------------

void TownMapIcon::Show()
{
    // Only a fading or hidden icon changes its fade state here, and neither
    // rests: no wake is needed.
    const bool pulseWasVisible = m_AlertPulse && m_AlertPulse->GetVisible();
    m_VisibilityFlags &= uint8_t(~kHiddenByLayer);
    // A locked icon stays hidden; it gets its fade-in from Reveal once the lock is lifted.
    if ((m_VisibilityFlags & kLocked) == 0 && (m_FadeState == FadeHidden || m_FadeState == FadeOut))
        m_FadeState = FadeIn;
    UpdateAlertPulse(pulseWasVisible);
}

void TownMapIcon::Hide()
{
    // A resting icon is left out of the layer's updates and would not fade out unless it were
    // woken here.
    WakeUpdate();
    const bool pulseWasVisible = m_AlertPulse && m_AlertPulse->GetVisible();
    // The flag is set even if the icon is already hidden, so that a later Reveal does not bring it
    // back while the layer hides it.
    m_VisibilityFlags |= kHiddenByLayer;
    if (m_FadeState == FadeFollowing || m_FadeState == FadeIn)
        m_FadeState = FadeOut;
    UpdateAlertPulse(pulseWasVisible);
}

bool TownMapIcon::ShouldRender() const
{
    return m_FadeState == FadeFollowing && m_FadeTime > 0.0f;
}

// Advances the fade by dt seconds and holds the clip at the result. The result is true only when
// the icon had already settled before this frame, which OnUpdate takes as leave to rest it.
bool TownMapIcon::UpdateAlpha(float dt)
{
    float alpha = 1.0f;
    if (TownMapIconLayer* layer = m_Layer) {
        // The box centre as its bounds give it.
        const float left = GetLeft();
        const float top = GetTop();
        const float width = GetRight() - left;
        const float height = GetBottom() - top;
        // Most frames the icon stays where it is on an unchanged layer: the
        // alpha is the one it was given there.
        const AlphaInputs inputs{layer->GetAlphaAreaStamp(), left + width * 0.5f, top + height * 0.5f};
        // The inputs are compared bit for bit, so the structure must have no padding, whose
        // content would be arbitrary.
        static_assert(sizeof(AlphaInputs) == sizeof(uint64_t) + 2 * sizeof(float));
        // Stamp 0 does not count as a known area, so under it the alpha is worked out again each
        // time.
        if (inputs.m_AreaStamp != 0 && SameBits(inputs, m_AlphaFrom)) {
            alpha = m_KeptAlpha;
        } else {
            alpha = layer->CalcAlphaAtPoint(inputs.m_CentreX, inputs.m_CentreY);
            m_AlphaFrom = inputs;
            m_KeptAlpha = alpha;
        }
    }
    const bool visible = alpha >= kTappableAlpha;
    // Following the map at the end it moves towards, with the clip held
    // there and the enabled state matching: a frame that goes forward leaves
    // the level, the clip and the state as they are. The end must be a plain
    // non-negative number for min and max to give it back bit for bit.
    if (m_FadeState == FadeFollowing && dt >= 0.0f) {
        const float end = visible ? m_FadeLength : 0.0f;
        // The enabled state read from the node's flags, as the node's own
        // IsEnabled reads them, without a call every frame.
        const bool enabled = !HasFlag(FlagDisabled | FlagDisabledByAnimation);
        if (end >= 0.0f && !std::signbit(end) && SameBits(m_FadeLevel, end) && SameBits(m_FadeTime, end) &&
            SameBits(m_HeldFadeTime, end) && enabled == visible)
            return true;
    }
    // Enabling walks the icon's parts: only a change is worth it.
    auto enable = [this](bool enabled) {
        if (IsEnabled() != enabled)
            SetEnabled(enabled);
    };
    switch (m_FadeState) {
    case FadeFollowing:
        enable(visible);
        // The level moves by dt towards its end and is held there: with a length of 0.5, a level
        // of 0.4 and a step of 0.2 it becomes 0.5, and not 0.6.
        m_FadeLevel = visible ? std::min(m_FadeLevel + dt, m_FadeLength) : std::max(m_FadeLevel - dt, 0.0f);
        m_FadeTime = m_FadeLevel;
        break;
    case FadeIn: {
        enable(visible);
        // Where the map makes the icon too faint the target is 0, so the fade-in ends at once in
        // the transparent pose and following takes over from there.
        const float target = visible ? m_FadeLength : 0.0f;
        m_FadeTime += dt;
        if (m_FadeTime >= target) {
            m_FadeTime = target;
            // Following the map goes on from where the fade-in ended: from
            // its own older level the icon would snap back to transparent
            // and fade in a second time.
            m_FadeLevel = target;
            m_FadeState = FadeFollowing;
        }
        break;
    }
    case FadeOut:
        // The icon is disabled from the first frame of the fade-out, so OnIconPress ignores a tap
        // on it while it disappears.
        enable(false);
        // Only the time runs down here; m_FadeLevel keeps its value until the next fade-in
        // replaces it.
        m_FadeTime -= dt;
        if (m_FadeTime <= 0.0f) {
            m_FadeTime = 0.0f;
            m_FadeState = FadeHidden;
        }
        break;
    default:
        // A hidden icon needs no hold: the last step of the fade-out already left the clip at 0.
        return false;
    }
    // Most frames an icon that follows the map stays where it is: the clip
    // already stands there.
    if (m_FadeTime != m_HeldFadeTime)
        HoldIntroFade(m_FadeTime);
    // Even a frame that has just reached its end answers false; the next one finds everything in
    // place and answers true.
    return false;
}

// ---- events, frames and taps --------------------------------------------------------------

bool TownMapIcon::OnEvent(const Event& event)
{
    // The icon brings its own state up to date first, and the event still goes on to the widget.
    if (event.m_Type == EventRefresh)
        Refresh();
    return WorldspaceWidget::OnEvent(event);
}

// Every icon runs this each frame: with the widget's update, the placement
// and the alpha in line it saves their calls and register saves (about 14
// instructions a settled icon), for some 4 KB of code.
[[gnu::flatten]] void TownMapIcon::OnUpdate(const Timestep& timestep)
{
    // An icon that is fading in or following the map needs its place on
    // the screen to know how visible it may be, even while it is still
    // transparent: unplaced it would keep the box it was made with, where
    // it may never count as in view and so never appear.
    if (m_FadeLevel != 0.0f || m_FadeState == FadeIn || m_FadeState == FadeFollowing)
        WorldspaceWidget::OnUpdate(timestep);
    // A settled icon then rests: the layer's walk leaves it out at the cost
    // of one test until a change wakes it.
    if (UpdateAlpha(float(timestep.GetMilliseconds()) / 1000.0f) && CanRest())
        m_UpdateResting = true;
}

bool TownMapIcon::CanRest() const
{
    // Only this class knows its whole update; its layout widget's part must
    // rest already, and the layer must be walking it under a view stamp the
    // placement was kept under, with the alpha given under the layer's area.
    const TownMapIconLayer* layer = m_Layer;
    return layer != nullptr && typeid(*this) == typeid(TownMapIcon) && IsBaseUpdateResting() &&
           IsPlacementKeptUnder(layer->GetWalkViewStamp()) && m_AlphaFrom.m_AreaStamp != 0 &&
           m_AlphaFrom.m_AreaStamp == layer->GetAlphaAreaStamp();
}

bool TownMapIcon::CanBaseUpdateRest() const
{
    // A derived class fails this exact type test, as it does in CanRest, so an update it adds is
    // not skipped by mistake.
    return typeid(*this) == typeid(TownMapIcon);
}

void TownMapIcon::OnIconPress(int pointer)
{
    ITownMapScene* scene = Buildings();
    // Icons that are fading out or too faint on the map are disabled by UpdateAlpha, so this test
    // also covers how visible the icon is.
    if (!IsEnabled() || !m_MapObject || !scene)
        return;
    // The pointer is cancelled before the block is tested, so a blocked tap on the icon is
    // cancelled in the scene as well.
    scene->CancelPointer(pointer);
    if (scene->IsTapBlocked())
        return;
    scene->ProcessInputForMapObject(m_MapObject);
}

} // namespace qf::app
