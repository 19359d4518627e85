// The town-map icon layer's intro level and hiding.
#include "worldview/ui/TownMapIconLayer.h"

#include "worldview/ui/TownMapIcon.h"

namespace qf::app {

TownMapIconLayer::~TownMapIconLayer() = default;

void TownMapIconLayer::SetTownMapIconIntroLevel(int level)
{
    m_IntroLevel = level;
    Refresh();
}

void TownMapIconLayer::HideTownMapIcons()
{
    m_IconsHidden = true;
}

void TownMapIconLayer::HideTownMapIconsExcept(const Symbol& type)
{
    (void)type;
    m_IconsHidden = true;
}

} // namespace qf::app
