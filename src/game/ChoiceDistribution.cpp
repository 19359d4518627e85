// The selection of the weighted choice, one for every item type.
#include "game/ChoiceDistribution.h"

#include "game/Random.h"

#include <algorithm>

namespace qf::app::Random {

namespace {

vnstl::vector<float> ChoiceRunningSums(const vnstl::vector<float>& weights)
{
    vnstl::vector<float> sums;
    sums.reserve(weights.size());
    float total = 0.0f;
    for (float weight : weights) {
        total += weight;
        sums.push_back(total);
    }
    return sums;
}

int ChoiceSlotOfSums(const vnstl::vector<float>& sums, float draw)
{
    if (sums.empty())
        return -1;
    const auto found = std::lower_bound(sums.begin(), sums.end(), draw);
    // Negative weights (damaged data) leave the sums unordered; the slot
    // still names an item.
    return int(std::min<ptrdiff_t>(found - sums.begin(), ptrdiff_t(sums.size()) - 1));
}

} // namespace

int GetSlotForDraw(const vnstl::vector<float>& weights, float draw)
{
    return ChoiceSlotOfSums(ChoiceRunningSums(weights), draw);
}

int GetRandomSlot(const vnstl::vector<float>& weights)
{
    if (weights.empty())
        return -1;
    const vnstl::vector<float> sums = ChoiceRunningSums(weights);
    return ChoiceSlotOfSums(sums, GetFloat(0.0f, sums.back()));
}

} // namespace qf::app::Random
