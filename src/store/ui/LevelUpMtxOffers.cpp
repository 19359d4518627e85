// The level-up offers' registration.
#include "store/ui/LevelUpMtxOffers.h"

namespace qf::app {

namespace {
// Made and destroyed on the run-loop thread.
LevelUpMtxOffers* s_LevelUpOffersInstance = nullptr;
}

LevelUpMtxOffers::LevelUpMtxOffers()
{
    s_LevelUpOffersInstance = this;
}

LevelUpMtxOffers::~LevelUpMtxOffers()
{
    if (s_LevelUpOffersInstance == this)
        s_LevelUpOffersInstance = nullptr;
}

LevelUpMtxOffers* LevelUpMtxOffers::GetInstance()
{
    return s_LevelUpOffersInstance;
}

} // namespace qf::app
