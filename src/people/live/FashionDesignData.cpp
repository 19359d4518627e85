// Reads the fashion-design game's tuning from the fashion collection.
#include "people/live/FashionDesignData.h"

#include "goals/Collectibles.h"
#include "qf/serialization/Array.h"

namespace qf::app {

namespace {

// The key of the "extra" object: the default when the object is missing,
// 0 when only the key is.
int FashionExtraInt(const char* key)
{
    const serialization::Object extra = FashionDesignData::GetCollectionExtra();
    return extra.IsValid() ? extra.Get<int32_t>(key, 0) : 3;
}

} // namespace

serialization::Object FashionDesignData::GetCollectionExtra()
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles)
        return serialization::Object();
    return collectibles->GetCollection(Symbol(HOBBY_FASHION_DESIGNER)).m_Object.GetObject("extra");
}

int FashionDesignData::GetMaxTaps() { return FashionExtraInt("max_taps"); }

int FashionDesignData::GetFailCount() { return FashionExtraInt("fail_count"); }

float FashionDesignData::GetSpinSpeed(int goodIdeas)
{
    const serialization::Object extra = GetCollectionExtra();
    const serialization::Array speeds = extra.GetArray("spin_speeds");
    if (!speeds.IsValid())
        return 1.0f;
    const int maxTaps = GetMaxTaps();
    const int index = goodIdeas >= maxTaps ? maxTaps - 1 : goodIdeas;
    if (index < 0 || index >= speeds.Size())
        return 0.0f;
    return speeds.Get<float>(index, 0.0f);
}

} // namespace qf::app
