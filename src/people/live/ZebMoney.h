// What a person earns and spends for the player: Zebcoins, lifestyle points
// and experience with their telemetry and floating values, and the rewards
// built on them (treasure, the cupcake, consumables, action costs, hobby
// levels and the celebration after an action). The amounts are kept by the
// save game and the person's record; this holds the steps.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <string>

namespace qf::app {

class Hobby;
class MapObject;
struct Meal;
class ZebObject;

class ZebMoney {
public:
    // The person is reached through its public members only.
    explicit ZebMoney(ZebObject& person);

    // Every change of the player's Zebcoins, lifestyle points and
    // experience made for a person goes through these three: telemetry
    // when a reason is given, a floating value above an active person.
    // An amount of 0 changes nothing (lifestyle points still show theirs).
    void AdjustZebcoins(int amount, const std::wstring& reason);
    void AdjustLifestylePoints(int amount, const std::wstring& reason);
    void AdjustXP(int amount, const std::wstring* reason);
    void AwardTreasure();
    bool CanCupcake() const;
    bool Cupcake();
    void BuyConsumableConfirmed(bool confirmed);
    int GetZebcoanCostForAction(const Symbol& action) const;
    void GetMealCost(const Meal* meal, int& money, int& lifestylePoints) const;
    static const char* GetMealIcon(const Symbol& meal);
    float GetSkillIncreaseFactor() const;
    bool IsHobbyTraining() const;
    bool HasHobbyWaitIcon() const;
    void HandleHobbySkillIncrease(const Symbol& hobby, float amount);
    Symbol GetActionCompleteCelebration(bool cancelled, MapObject*& target);
    void DisplayActionEffect(bool cancelled);
    void SpawnTransientEffect(const Symbol& type, const Symbol& locator);

private:
    // The promotion in a hobby: the dialog, the goals, the telemetry and
    // the level's unlock or its fallback rewards.
    void OnHobbyLevelIncrease(const Hobby& hobby);
    // The reason a phase gives the telemetry: the current action's id, its
    // last characters when it is longer.
    std::wstring GetActionReason() const;
    static constexpr size_t kActionReasonLength = 20;

    ZebObject& m_Person;
};

} // namespace qf::app
