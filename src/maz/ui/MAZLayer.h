// The character editor screen, so far an empty layout layer that remembers
// what it was opened for and answers at once as its stand-in: the first Zeb
// of a new game is accepted as its record stands (the new game cannot go on
// without one), every other visit is left as the player would leave it.
// Character creation fills it in.
#pragma once

#include "maz/ui/EditZebLayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace qf::app {

// How the editor prepares the person's appearance: keep the record's, a random
// new person, or a random baby.
enum class MAZRandomise : int32_t { kKeep = 0, kNewZeb = 1, kBaby = 2 };

class MAZLayer : public EditZebLayer {
public:
    // Bits of the mode: opened from the running game, clothes only, a Zeb
    // new to the game (left, it is discarded), the first Zeb of a new game.
    static constexpr int kModeFromGame = 0x02;
    static constexpr int kModeClothesOnly = 0x04;
    static constexpr int kModeNewZeb = 0x08;
    static constexpr int kModeFirstZeb = 0x10;

    MAZLayer(std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb, int mode);
    ~MAZLayer() override;

    const std::shared_ptr<SaveGame>& GetSaveGame() const { return m_SaveGame; }
    int GetMode() const { return m_Mode; }
    void SetRandomise(MAZRandomise randomise) { m_Randomise = randomise; }
    MAZRandomise GetRandomise() const { return m_Randomise; }
    // What runs when the editor closes; character creation calls it.
    void SetCompletionCallback(std::function<void()> completion) { m_Completion = std::move(completion); }
    const std::function<void()>& GetCompletionCallback() const { return m_Completion; }
    // What the new person costs: the currency kind and the amount, which
    // character creation charges when the person is made.
    void SetZebCost(int currencyKind, int amount)
    {
        m_CostCurrencyKind = currencyKind;
        m_CostAmount = amount;
    }
    int GetZebCostCurrencyKind() const { return m_CostCurrencyKind; }
    int GetZebCostAmount() const { return m_CostAmount; }

protected:
    void AnswerAsStandIn() override;
    const char* GetStandInAnswer() const override;
    void OnHandedBack() override;

private:
    std::shared_ptr<SaveGame> m_SaveGame;
    int m_Mode;
    MAZRandomise m_Randomise = MAZRandomise::kKeep;
    std::function<void()> m_Completion;
    int m_CostCurrencyKind = 0;
    int m_CostAmount = 0;
};

} // namespace qf::app
