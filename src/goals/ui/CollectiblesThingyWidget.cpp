// The item widget: status clips, the rarity badge, amounts and unlocked
// content.
#include "goals/ui/CollectiblesThingyWidget.h"

#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "qf/Format.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SurfaceData.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

namespace {

// Shows one collectible or one reward in a layout. The status selects a clip from a table, and a
// status that marks a change also stores a special clip, which PlaySpecialAnim plays later and
// whose end it reports to the caller. Items enter through SetupStatus or SetupNewFound, rewards
// through SetupRewardAmount or SetupRewardUnlock. The widget starts hidden, and these setup
// methods make it visible.
struct StatusClips {
    const char* m_Clip;
    const char* m_Special;
};

// By status value; the special clip waits for `PlaySpecialAnim`.
constexpr StatusClips kStatusClips[] = {
    { "NOT_FOUND", nullptr }, { "FOUND", nullptr }, { "NOT_FOUND", "JUST_FOUND" }, { "NEW_FOUND", nullptr },
    { "LOCKED", nullptr },    { "UNLOCKED", nullptr }, { "LOCKED", "UNLOCKING" },
};

// The amount boxes by reward type.
struct AmountBox {
    // Compared with the reward type's number that DisplayRewards passes on.
    int m_Type;
    const char* m_Node;
};
constexpr AmountBox kAmountBoxes[] = {
    { 2, "XP_REWARD" }, { 5, "TOWN_VALUE_REWARD" }, { 4, "LP_REWARD" }, { 3, "ZEBCOINS_REWARD" }, { 6, "CURRENCY3" },
};

} // namespace

CollectiblesThingyWidget::CollectiblesThingyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
    // Hidden until it is given content, so spare nodes stay out of sight: a layout with five item
    // nodes and a set of three items shows three.
    SetVisible(false);
}

CollectiblesThingyWidget::~CollectiblesThingyWidget() = default;

// The result tells whether the clip started; PlaySpecialAnim depends on it to detect a layout that
// lacks the clip.
bool CollectiblesThingyWidget::PlayClip(const Symbol& clip)
{
    return SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
}

void CollectiblesThingyWidget::SetThumbnail(const CString& picture)
{
    const std::shared_ptr<Thumbnail> thumbnail = GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    if (!thumbnail)
        return;
    // A larger picture is scaled down into the frame.
    thumbnail->SetFlags(Thumbnail::ScaleToFit);
    thumbnail->SetIcon(picture);
}

CollectiblesThingyWidget::Status CollectiblesThingyWidget::SetupStatus(const Collection& collection,
                                                                       const Symbol& itemId, Status status)
{
    m_ItemID = itemId;
    const CollectibleItem item = collection.GetItem(itemId);
    SetVisible(true);
    SetThumbnail(item.Icon());
    SetStringID("NAME", item.Name());
    // The level condition matters for items not found yet; a found or just found item keeps its
    // status even if its level is not reached. The final status is returned, as it can differ from
    // the one passed in.
    if (status == STATUS_NOT_FOUND && !item.IsUnlocked()) {
        status = STATUS_LOCKED;
        const String text =
            StringHelper::GetInstance().GetLocalizedString(collection.m_Object.Get<Symbol>("unlock_condition_text", Symbol()));
        SetStringValue("TEXT_LOCKED", Format(FormatOptions(), text, collection.GetItemUnlockLevel(itemId)));
    }
    SetupStatusAnimations(status, item.m_Prevalence);
    return status;
}

bool CollectiblesThingyWidget::SetupStatusAnimations(Status status, Prevalence prevalence)
{
    // Cleared first, so a special clip from an earlier status cannot be played for the new one.
    m_SpecialAnim = Symbol();
    // The table has seven rows, so statuses 0 to 6 are known. For other values the empty clip is
    // requested and no special clip is stored.
    const bool known = int(status) >= 0 && size_t(status) < std::size(kStatusClips);
    PlayClip(known ? Symbol(kStatusClips[status].m_Clip) : Symbol());
    if (known && kStatusClips[status].m_Special)
        m_SpecialAnim = Symbol(kStatusClips[status].m_Special);
    const Collectibles* collectibles = Collectibles::GetInstance();
    // Without the collectibles the badge gets an empty clip and an empty text.
    const std::pair<Symbol, Symbol> badge =
        collectibles ? collectibles->GetPrevalenceAnimTextPair(prevalence) : std::pair<Symbol, Symbol>();
    if (const std::shared_ptr<TextBox> rare = GetCastNodeNoCreate<TextBox>(CString("RARE_ELEMENTS"))) {
        rare->SetVisible(true);
        rare->SetAnimation(badge.first.GetSymbol(), 0.0f, false, 1.0f);
        rare->SetText(badge.second);
    }
    if (const NodePtr base = GetNode(CString("BASE"))) {
        base->SetVisible(true);
        base->SetAnimation(badge.first.GetSymbol(), 0.0f, false, 1.0f);
    }
    // Tells the caller whether PlaySpecialAnim has something to play. JUST_FOUND and UNLOCKING are
    // the two statuses that give true.
    return m_SpecialAnim != Symbol();
}

void CollectiblesThingyWidget::SetupNewFound(const CollectibleItem& item)
{
    m_ItemID = item.GetID();
    SetVisible(true);
    SetThumbnail(item.Icon());
    // NEW_FOUND has no special clip, so a later PlaySpecialAnim returns false.
    SetupStatusAnimations(STATUS_NEW_FOUND, item.m_Prevalence);
}

void CollectiblesThingyWidget::SetTextBoxAmount(const char* node, int amount, bool visible)
{
    const std::shared_ptr<TextBox> box = GetCastNodeNoCreate<TextBox>(CString(node));
    if (!box)
        return;
    box->SetNumber(amount, String(L"{0:n}"));
    box->SetVisible(visible);
}

void CollectiblesThingyWidget::SetupRewardAmount(int type, int amount, const Symbol& title)
{
    SetVisible(true);
    // The boxes all receive the amount, but one at most is visible. Type 4 shows LP_REWARD and
    // hides the other four; a type outside the table hides all five.
    for (const AmountBox& box : kAmountBoxes)
        SetTextBoxAmount(box.m_Node, amount, box.m_Type == type);
    SetStringID("NAME", title);
    SetNodeVisibility("THUMBNAIL", false);
}

void CollectiblesThingyWidget::SetupRewardObject(const Symbol& id, const CString& picture, const Symbol& name)
{
    m_ItemID = id;
    SetVisible(true);
    SetThumbnail(picture);
    // Brings the picture back if SetupRewardAmount has hidden it before.
    SetNodeVisibility("THUMBNAIL", true);
    if (name == Symbol())
        SetNodeVisibility("NAME", false);
    else
        SetStringID("NAME", name);
}

// Looks for something to show in a fixed order: object types with this unlock event, the free
// object, model thumbnails, surfaces. The first hit ends the search, and several matches within a
// source are reduced to the first. If nothing is found, the widget keeps its state.
void CollectiblesThingyWidget::SetupRewardUnlock(const Symbol& unlockEvent, const CString& pictureOverride,
                                                 const Symbol& title, const Symbol& freeObjectId)
{
    // The override wins over the picture of whatever content is found.
    const auto picture = [&pictureOverride](const CString& own) { return pictureOverride.empty() ? own : pictureOverride; };
    // The empty event names nothing: every type without an unlock would match.
    const bool named = unlockEvent != Symbol();
    const ObjectFactory* types = named ? ObjectFactory::GetInstance() : nullptr;
    if (types) {
        const vnstl::vector<const ObjectType*> unlocked = types->FindObjectTypes(
            [&unlockEvent](const ObjectType* type) { return type->GetUnlockEvent() == unlockEvent; });
        if (!unlocked.empty()) {
            const ObjectType* type = unlocked.front();
            // Object types have a description to stand in for a missing title. The later sources
            // pass the title as it is, and an empty one hides the name.
            SetupRewardObject(type->GetID(), picture(type->GetInventoryIconPath()),
                              title == Symbol() ? type->m_Description : title);
            return;
        }
    }
    // The free object is not looked up here, so picture and title must both come from the reward
    // data.
    if (freeObjectId != Symbol() && !pictureOverride.empty() && title != Symbol()) {
        SetupRewardObject(freeObjectId, pictureOverride, title);
        return;
    }
    IGameApplication* application = GetApplication();
    if (const MAZModelFactory* looks = application ? application->GetMAZModelFactory() : nullptr) {
        vnstl::vector<MAZModelFactory::Thumbnail> thumbnails;
        looks->GetThumbnailsByUnlockEvent(unlockEvent, thumbnails);
        if (!thumbnails.empty()) {
            // In each pair the second value is the identifier and the first the picture.
            SetupRewardObject(thumbnails.front().second, picture(thumbnails.front().first), title);
            return;
        }
    }
    if (const SurfaceData* surfaces = named ? SurfaceData::GetSurfaceData() : nullptr) {
        SurfaceData::SurfaceList unlocked;
        surfaces->GetSurfacesByUnlockEvent(unlockEvent, unlocked);
        if (!unlocked.empty())
            SetupRewardObject(unlocked.front()->m_Id, picture(unlocked.front()->m_Thumbnail), title);
    }
}

void CollectiblesThingyWidget::PlayRandomPickAnim()
{
    PlayClip(Symbol("RANDOM"));
}

// Returns true when the clip has started, and the callback then belongs to its end. On false the
// callback will not run, so the caller must go on by itself, as UnlockItem does with its close
// delay.
bool CollectiblesThingyWidget::PlaySpecialAnim(AnimEndHandler callback)
{
    if (m_SpecialAnim == Symbol())
        return false;
    // Set before the clip starts, so that even a clip ending at once finds its handler.
    SetAnimEndHandler(m_SpecialAnim.GetSymbol(), std::move(callback));
    if (PlayClip(m_SpecialAnim))
        return true;
    // A layout without the clip never ends it.
    ClearAnimEndHandler();
    return false;
}

} // namespace qf::app
