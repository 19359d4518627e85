// The place where the currency store looks for a current level-up offer: made
// once at start-up by the application. Nothing in the game makes an offer
// current, so store items of the level-up offer kind are not offered.
#pragma once

#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class LevelUpMtxOffers {
public:
    // The offered pack, named by its pack id.
    struct Offer {
        Symbol m_PackId;
    };

    // Becomes the process's offers (the latest made).
    LevelUpMtxOffers();
    // Stops being them (when it still is).
    ~LevelUpMtxOffers();
    LevelUpMtxOffers(const LevelUpMtxOffers&) = delete;
    LevelUpMtxOffers& operator=(const LevelUpMtxOffers&) = delete;

    // The offers that exist, or null.
    static LevelUpMtxOffers* GetInstance();

    // The level-up reward dialog finished: no offer follows a level-up.
    void OnLevelUp(int level) { (void)level; }
    // The currency store closed: there is no offer to end.
    void EndCurrentOffer() {}
    // Null: no offer is ever current.
    const std::shared_ptr<Offer>& GetCurrentOffer() const { return m_CurrentOffer; }

private:
    std::shared_ptr<Offer> m_CurrentOffer;
};

} // namespace qf::app
