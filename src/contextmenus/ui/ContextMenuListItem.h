// One entry of a pick list (a seed, a meal or a ring): the object type's
// picture, how many the player owns, its price or a free label, its lock level
// and what choosing it brings. The three kinds fill in their own texts.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>
#include <string>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ObjectType;

class ContextMenuListItem : public UIListItem {
public:
    explicit ContextMenuListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ContextMenuListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ContextMenuListItem() override;

    void SetEnabled(bool enabled) override;
    // The pressing clips of a list entry.
    void Init() override;

    // Shows the type for the target (the planter, stove or partner, whose type
    // only some kinds read): owned count, price, lock and picture.
    virtual void Init(const ObjectType* targetType, const ObjectType* type, int quantity, bool unlocked);
    // The picture's file name: the type's inventory icon.
    virtual std::string GetInventoryIcon() const;

    // "LOCKED" shows exactly when locked, "LOCKED_TEXT" names the level; a
    // locked entry cannot be pressed.
    void SetLocked(bool locked, int level);
    // The value by "{0:n}" when positive; otherwise hidden when asked.
    void SetTextBoxValue(const std::string& name, int value, bool hideWhenZero);

    int GetQuantity() const { return m_Quantity; }
    int GetCostZebcoins() const { return m_CostZebcoins; }
    int GetCostLifestylePoints() const { return m_CostLifestylePoints; }
    int GetCostCurrency3() const { return m_CostCurrency3; }
    const ObjectType* GetObjectType() const { return m_ObjectType; }

protected:
    int m_Quantity = 1;
    int m_CostZebcoins = 0;
    int m_CostLifestylePoints = 0;
    int m_CostCurrency3 = 0;
    const ObjectType* m_ObjectType = nullptr;
};

// A seed for a planter: its growing time, and the XP and Zebcoins of its
// harvest times the planter's multiplier.
class PlantSeedListItem : public ContextMenuListItem {
public:
    using ContextMenuListItem::ContextMenuListItem;
    using ContextMenuListItem::Init;
    void Init(const ObjectType* planterType, const ObjectType* seedType, int quantity, bool unlocked) override;

    int GetRewardMultiplier() const { return m_RewardMultiplier; }

private:
    int m_RewardMultiplier = 1;
};

// A meal for a stove: its cooking time, XP and sale reward from the meal table.
class MealListItem : public ContextMenuListItem {
public:
    using ContextMenuListItem::ContextMenuListItem;
    using ContextMenuListItem::Init;
    void Init(const ObjectType* targetType, const ObjectType* mealType, int quantity, bool unlocked) override;
};

// A ring for a proposal: its success rate, and its own ring picture.
class RingListItem : public ContextMenuListItem {
public:
    using ContextMenuListItem::ContextMenuListItem;
    using ContextMenuListItem::Init;
    void Init(const ObjectType* targetType, const ObjectType* ringType, int quantity, bool unlocked) override;
    std::string GetInventoryIcon() const override;
};

} // namespace qf::app
