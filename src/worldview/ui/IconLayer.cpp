// The icon layer's object-icon state.
#include "worldview/ui/IconLayer.h"

#include <cstddef>
#include <vector>

namespace qf::app {

IconLayer::~IconLayer() = default;

void IconLayer::ToggleMapObjectIcons(int state)
{
    if (state == m_MapObjectIconState)
        return;
    m_MapObjectIconState = state;
}

} // namespace qf::app

namespace qf::app {

void IconLayer::AddCarPrize(TownCarObject* car, const TimeValue& timeout)
{
    if (car)
        m_CarPrizes.push_back(CarPrize{car, timeout});
}

bool IconLayer::TapCarPrize(size_t index)
{
    if (index >= m_CarPrizes.size())
        return false;
    TownCarObject* car = m_CarPrizes[index].m_Car;
    m_CarPrizes.erase(m_CarPrizes.begin() + std::ptrdiff_t(index));
    if (m_CarPrizeTap)
        m_CarPrizeTap(car);
    return true;
}

void IconLayer::RemoveCarPrizes(const TownCarObject* car)
{
    std::erase_if(m_CarPrizes, [car](const CarPrize& prize) { return prize.m_Car == car; });
}

} // namespace qf::app
