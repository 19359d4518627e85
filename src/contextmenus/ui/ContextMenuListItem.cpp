// What a pick-list entry shows for its object type: the owned count or the
// price (scaled by the fee of buying from home for anything but a ring), the
// lock level, and per kind the time, experience, reward or success rate.
#include "contextmenus/ui/ContextMenuListItem.h"

#include "data/Meal.h"
#include "data/MealFactory.h"
#include "qf/Format.h"
#include "qf/Platform.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"

namespace qf::app {
namespace {

// A value of the type's own entry; the fallback without one.
template <class T>
T ListItemTypeValue(const ObjectType* type, const char* key, const T& fallback)
{
    // The null test has to come first, since GetSourceEntry is called through the pointer. A
    // planter or ring without a type therefore ends up with the fallback instead of a crash.
    const serialization::Object entry = type != nullptr ? type->GetSourceEntry() : serialization::Object();
    return entry.IsValid() ? entry.Get<T>(key, fallback) : fallback;
}

String ListItemText(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// The pattern's {0} takes the value: "{0}" with 12 gives "12". Localized patterns go through here
// too, so a translation may place the number anywhere in its text.
String ListItemWithValue(const String& pattern, int value)
{
    return Format(pattern, value);
}

// With no platform object the device counts as not being a tablet, which selects the shorter,
// single-unit seed times.
bool ListItemOnTablet()
{
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

} // namespace

ContextMenuListItem::ContextMenuListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

ContextMenuListItem::ContextMenuListItem(const Symbol& identifier,
                                         const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

ContextMenuListItem::~ContextMenuListItem() = default;

// The "DISABLED" node follows the button's state on every change made here, including the one
// SetLocked makes. The base call is qualified because an unqualified one would call this override
// again.
void ContextMenuListItem::SetEnabled(bool enabled)
{
    UIButton::SetEnabled(enabled);
    SetNodeVisibility("DISABLED", !enabled);
}

// The idle clip fills the first two animation slots and the pressing clip the last two. The
// four-argument Init does not call this one; it only fills in the entry's contents.
void ContextMenuListItem::Init()
{
    UIListItem::Init();
    const Symbol idle("IDLE");
    const Symbol pressing("PRESSING");
    SetPressingAnimations(idle, idle, pressing, pressing);
}

// The derived kinds call this first and then add their own texts. With a null type only the type,
// the quantity and the enabled state are stored; the costs and nodes keep what they had.
void ContextMenuListItem::Init(const ObjectType* targetType, const ObjectType* type, int quantity, bool unlocked)
{
    (void)targetType;
    m_ObjectType = type;
    m_Quantity = quantity;
    SetEnabled(unlocked);
    if (type == nullptr)
        return;

    // The price is taken without counting a free token. The amounts are stored before any label is
    // touched, so the cost getters work even when the layout shows no price.
    const CurrencyValue cost = type->m_Price.GetCost(false);
    m_CostZebcoins = cost.m_Zebcoins;
    m_CostLifestylePoints = cost.m_LifestylePoints;
    m_CostCurrency3 = cost.m_Currency3;
    // Only the Zebcoins carry the fee; the other two amounts stay as they are. The cast drops the
    // fraction: with a fee of 1.5, say, 5 coins become 7.5 and are stored as 7.
    if (!type->IsType(Symbol(OBJECT_ABSTRACT_RING)))
        m_CostZebcoins = int(float(m_CostZebcoins) * Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE);

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save the player counts as level 0, so a type unlocked at level 1 or higher shows
    // as locked.
    const int level = save ? save->GetMetascoreLevel() : 0;
    // This must come after SetEnabled(unlocked), because SetLocked can only disable; in the other
    // order a too low level could be overruled. Reaching the level is enough: at level 5 a type
    // unlocked at 5 is open, as 5 < 5 is false.
    SetLocked(level < type->m_UnlockedAtLevel, type->m_UnlockedAtLevel);

    // GetInventoryIcon is virtual and reads m_ObjectType, which is why the type is stored first.
    // For a ring this call yields the ring's own picture.
    if (std::shared_ptr<Thumbnail> thumbnail = GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL")))
        thumbnail->SetIcon(CString(GetInventoryIcon().c_str()));

    SetNodeVisibility("INVENTORY", quantity > 0);
    if (quantity > 0)
        SetStringValue("INVENTORY", ListItemWithValue(String(L"{0}"), quantity));

    // A layout that lacks either cost node ends here. Past this point both nodes exist, and each
    // path sets the visibility of both, because a reused entry may still show its earlier price.
    const CString zebcoinsName("COST_ZEBCOINS");
    const CString lifestyleName("COST_LIFEPOINTS");
    if (!GetNode(zebcoinsName) || !GetNode(lifestyleName))
        return;
    // Only the labels are hidden; the cost members keep the price, so the getters still report it
    // for an owned item.
    if (quantity > 0) {
        // What the player owns costs nothing.
        SetNodeVisibility(zebcoinsName, false);
        SetNodeVisibility(lifestyleName, false);
        return;
    }
    const StringHelper& strings = StringHelper::GetInstance();
    const Symbol numberFormat(STRING_NUMBER_FORMAT);
    // Lifestyle points take the label only when no Currency3 is asked: a price of 20 points alone
    // shows "20" here and hides the Zebcoins node.
    if (m_CostLifestylePoints > 0 && m_CostCurrency3 <= 0) {
        SetNodeVisibility(lifestyleName, true);
        SetStringValue(lifestyleName, strings.IntToString(m_CostLifestylePoints, numberFormat));
        SetNodeVisibility(zebcoinsName, false);
        return;
    }
    SetNodeVisibility(zebcoinsName, true);
    // The free text needs all three amounts to be zero or less, so a price in another currency is
    // not announced as free.
    if (m_CostZebcoins > 0 || m_CostLifestylePoints > 0 || m_CostCurrency3 > 0)
        SetStringValue(zebcoinsName, strings.IntToString(m_CostZebcoins, numberFormat));
    else
        SetStringValue(zebcoinsName, ListItemText(Symbol(STRING_FREE)));
    SetNodeVisibility(lifestyleName, false);
}

std::string ContextMenuListItem::GetInventoryIcon() const
{
    return m_ObjectType != nullptr ? std::string(m_ObjectType->GetInventoryIconPath().c_str()) : std::string();
}

// The level text is written even for an unlocked entry. Passing false does not enable the entry
// again, so the `unlocked` flag given to Init still decides in that case.
void ContextMenuListItem::SetLocked(bool locked, int level)
{
    SetNodeVisibility("LOCKED", locked);
    SetStringValue("LOCKED_TEXT", ListItemWithValue(ListItemText(Symbol(STRING_LEVEL_NUM)), level));
    if (locked)
        SetEnabled(false);
}

// Zero and negative values are treated alike. Without `hideWhenZero` the node is then left
// untouched, with its previous text and visibility.
void ContextMenuListItem::SetTextBoxValue(const std::string& name, int value, bool hideWhenZero)
{
    const CString node(name.c_str());
    if (value > 0) {
        SetNodeVisibility(node, true);
        SetStringValue(node, ListItemWithValue(String(L"{0:n}"), value));
    } else if (hideWhenZero) {
        SetNodeVisibility(node, false);
    }
}

void PlantSeedListItem::Init(const ObjectType* planterType, const ObjectType* seedType, int quantity, bool unlocked)
{
    ContextMenuListItem::Init(planterType, seedType, quantity, unlocked);
    if (seedType == nullptr)
        return;
    SetStringID("NAME", seedType->GetDescription());
    // The multiplier comes from the planter, not the seed. A null planter or a missing key gives
    // 1, which leaves the harvest numbers unscaled.
    m_RewardMultiplier = ListItemTypeValue<int32_t>(planterType, "plant_reward_multiplier", 1);
    // The name and multiplier are already set by now; a seed without an entry leaves only the
    // time, XP and reward nodes as they were.
    const serialization::Object data = seedType->GetSourceEntry();
    if (!data.IsValid())
        return;
    const int seconds = data.Get<int32_t>("time_to_maturity", 0);
    const int xp = data.Get<int32_t>("harvest_xp", 0);
    const int reward = int(data.Get<uint32_t>("sale_reward", 0u));
    const StringHelper& strings = StringHelper::GetInstance();
    String time;
    // Tablets get the timer text for the full duration. Elsewhere a single unit is shown and
    // integer division drops the rest: 45 gives 45 seconds, 150 gives 2 minutes, 3600 and 5400
    // both give 1 hour.
    if (ListItemOnTablet())
        time = strings.TimerStringShort(seconds);
    else if (seconds < 60)
        time = ListItemWithValue(ListItemText(Symbol(STRING_TIMER_SINGLECHAR_S)), seconds);
    else if (seconds < 3600)
        time = ListItemWithValue(ListItemText(Symbol(STRING_BUFF_MINUTES)), seconds / 60);
    else
        time = ListItemWithValue(ListItemText(Symbol(STRING_BUFF_HOURS)), seconds / 3600);
    SetStringValue("TIME", time);
    // A multiplier of 2 turns a harvest_xp of 15 into 30. A product of zero hides its node instead
    // of showing 0.
    SetTextBoxValue("XP", xp * m_RewardMultiplier, true);
    SetTextBoxValue("ZEBCOINS", reward * m_RewardMultiplier, true);
}

void MealListItem::Init(const ObjectType* targetType, const ObjectType* mealType, int quantity, bool unlocked)
{
    ContextMenuListItem::Init(targetType, mealType, quantity, unlocked);
    if (mealType == nullptr)
        return;
    // A missing meal table and an unknown meal id both give a null meal. The time, XP and reward
    // nodes are then left alone, while the name below is still set.
    const MealFactory* meals = MealFactory::m_Instance;
    if (const Meal* meal = meals != nullptr ? meals->GetMeal(mealType->GetID()) : nullptr) {
        SetStringValue("TIME", StringHelper::GetInstance().TimerStringShort(meal->m_TimeToCook));
        SetTextBoxValue("XP", meal->m_CookXP, true);
        SetTextBoxValue("ZEBCOINS", meal->m_SaleReward, true);
    }
    SetStringID("NAME", mealType->GetDescription());
}

void RingListItem::Init(const ObjectType* targetType, const ObjectType* ringType, int quantity, bool unlocked)
{
    ContextMenuListItem::Init(targetType, ringType, quantity, unlocked);
    if (ringType == nullptr)
        return;
    // Unlike the XP and reward texts this one is never hidden: a ring without a "success_rate"
    // shows 0 in the percent pattern.
    SetStringValue("SUCCESS_RATE",
                   ListItemWithValue(ListItemText(Symbol(STRING_PERCENT_FORMAT)), ListItemTypeValue<int32_t>(ringType, "success_rate", 0)));
    SetStringID("NAME", ringType->GetDescription());
}

// The base Init calls this through the virtual function while it sets the thumbnail. A null type
// or a missing "ring_icon" falls back to an empty name.
std::string RingListItem::GetInventoryIcon() const
{
    return std::string(ListItemTypeValue<CString>(m_ObjectType, "ring_icon", CString()).c_str());
}

} // namespace qf::app
