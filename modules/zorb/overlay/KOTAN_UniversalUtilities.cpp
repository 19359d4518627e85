// The device's idiom and screen from the view kit's device facts.
#include "zorb/overlay/KOTAN_UniversalUtilities.h"

#include "viewkit/Device.h"

namespace zorb {

KOTAN_UniversalUtilities* KOTAN_UniversalUtilities::sharedInstance()
{
    static KOTAN_UniversalUtilities* s_Instance = new KOTAN_UniversalUtilities();
    return s_Instance;
}

int KOTAN_UniversalUtilities::getUserInterfaceIdiom()
{
    // A value below 0 means not asked yet.
    if (mDeviceUIIdiom < 0)
        mDeviceUIIdiom = qf::ui::Device::userInterfaceIdiom() == qf::ui::UserInterfaceIdiom::Pad ? 1 : 0;
    return mDeviceUIIdiom;
}

bool KOTAN_UniversalUtilities::hasRetinaDisplay()
{
    if (mRetinaDisplay < 0)
        mRetinaDisplay = 0;
    return mRetinaDisplay == 1;
}

void KOTAN_UniversalUtilities::updateScreenSize()
{
    const qf::ui::Size bounds = qf::ui::Device::screenBounds().size;
    // The bounds are taken as upright, so 320 by 568 becomes 568 by 320 for orientation 3.
    mScreenWidth = isPortrait() ? bounds.width : bounds.height;
    mScreenHeight = isPortrait() ? bounds.height : bounds.width;
}

void KOTAN_UniversalUtilities::measureOnce()
{
    // Two zeros mean not measured yet. setOrientation does not reset them, so a turn shows only
    // after updateScreenSize.
    if (mScreenWidth == 0.0f && mScreenHeight == 0.0f)
        updateScreenSize();
}

float KOTAN_UniversalUtilities::getScreenWidth()
{
    measureOnce();
    return mScreenWidth;
}

float KOTAN_UniversalUtilities::getScreenHeight()
{
    measureOnce();
    return mScreenHeight;
}

bool KOTAN_UniversalUtilities::isTallDisplay()
{
    const float width = getScreenWidth();
    // The width test keeps the division away from zero. 568 / 320 is 1.775 and tall; 480 / 320 is
    // exactly 1.5 and is not.
    return width > 0.0f && getScreenHeight() / width > 1.5f;
}

float KOTAN_UniversalUtilities::getDeviceScreenWidth()
{
    return isDeviceIpad() ? 768.0f : 320.0f;
}

// Upright heights, but the tall check uses the measured extent: a 320 by 568 phone measured in
// landscape gives 480.
float KOTAN_UniversalUtilities::getDeviceScreenHeight()
{
    if (isDeviceIpad())
        return 1024.0f;
    return isTallDisplay() ? 568.0f : 480.0f;
}

} // namespace zorb
