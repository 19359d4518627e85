// The store offers shown at a level-up: made once at start-up by the
// application. Until the offers are written it holds nothing.
#pragma once

namespace qf::app {

class LevelUpMtxOffers {
public:
    // Becomes the process's offers (the latest made).
    LevelUpMtxOffers();
    // Stops being them (when it still is).
    ~LevelUpMtxOffers();
    LevelUpMtxOffers(const LevelUpMtxOffers&) = delete;
    LevelUpMtxOffers& operator=(const LevelUpMtxOffers&) = delete;

    // The offers that exist, or null.
    static LevelUpMtxOffers* GetInstance();

    // Stand-in: the store's offers fill in what a level-up offers.
    void OnLevelUp(int level) { (void)level; }
};

} // namespace qf::app
