// A weighted choice among items: each item is drawn with a chance in
// proportion to its weight, from the game's shared random draws.
#pragma once

#include "qf/vnstl.h"

#include <cstddef>

namespace qf::app::Random {

// The slot of the first running sum of `weights` that is not less than
// `draw`: a draw of exactly 0 takes the first slot whatever its weight.
// -1 without weights.
int GetSlotForDraw(const vnstl::vector<float>& weights, float draw);
// The slot of a draw in [0, total weight]. Every item type shares this
// selection.
int GetRandomSlot(const vnstl::vector<float>& weights);

template <class T>
class ChoiceDistribution {
public:
    void Add(float weight, const T& item)
    {
        m_Weights.push_back(weight);
        m_Items.push_back(item);
    }

    // A randomly chosen slot; -1 when there are no items.
    int GetRandomSlot() const { return Random::GetRandomSlot(m_Weights); }

    size_t GetCount() const { return m_Items.size(); }
    const T& GetItem(size_t slot) const { return m_Items[slot]; }
    float GetWeight(size_t slot) const { return m_Weights[slot]; }

private:
    vnstl::vector<float> m_Weights;
    vnstl::vector<T> m_Items;
};

} // namespace qf::app::Random
