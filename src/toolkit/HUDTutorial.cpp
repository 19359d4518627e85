// The HUD tutorial's single instance.
#include "toolkit/HUDTutorial.h"

namespace qf::app {

HUDTutorial* HUDTutorial::s_Instance = nullptr;

HUDTutorial::HUDTutorial()
{
    s_Instance = this;
}

HUDTutorial::~HUDTutorial()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

} // namespace qf::app
