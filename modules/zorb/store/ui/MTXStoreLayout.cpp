// The store screens' layout settings and the one place that sets them.
#include "zorb/store/ui/MTXStoreLayout.h"

#include <algorithm>
#include <cmath>

namespace zorb {

int MAIN_SCREEN_WIDTH = 0;
int MAIN_SCREEN_HEIGHT = 0;
int CONTENT_AREA_MIDDLE_HEIGHT = 0;
int BUTTON_WIDTH = 0;
int BUTTON_HEIGHT = 0;
int NAV_CATS_SLOTS = 0;
int CLOSED_PANEL_WIDTH = 0;
int CLOSED_PANEL_HEIGHT = 0;
int OPEN_PANEL_WIDTH = 0;
int OPEN_PANEL_HEIGHT = 0;
int BUTTON_OFFSET_X = 0;
int BUYNOW_OFFSET_Y = 0;
int BUYNOW_WIDTH = 0;
int PRICE_OFFSET_X = 0;
int PRICE_WIDTH = 0;
int INSTALLED_OFFSET_X = 0;
int INSTALLED_WIDTH = 0;
int TITLE_SELECTED_X = 0;
int TITLE_SELECTED_Y = 0;
int DESC_SELECTED_X = 0;
int IMAGE_UNSELECTED_X = 0;
bool LANDSCAPE_MODE = true;

namespace {

constexpr int kNavigationBarHeight = 44;
constexpr int kCategoryBarHeight = 49;
constexpr int kCategorySlots = 4;

} // namespace

void SetStoreLayoutForScreen(int width, int height, bool landscape)
{
    LANDSCAPE_MODE = landscape;
    NAV_CATS_SLOTS = kCategorySlots;
    // My Stuff and New take the first two slots.
    const int slots = NAV_CATS_SLOTS + 2;
    BUTTON_WIDTH = std::max(1, width / slots);
    BUTTON_HEIGHT = kCategoryBarHeight;
    // The thumbnails are drawn from the right edge and hit by slot, which
    // agree only on a width of whole slots.
    MAIN_SCREEN_WIDTH = slots * BUTTON_WIDTH;
    MAIN_SCREEN_HEIGHT = std::max(kNavigationBarHeight + kCategoryBarHeight + 1, height);
    CONTENT_AREA_MIDDLE_HEIGHT = MAIN_SCREEN_HEIGHT - kNavigationBarHeight - kCategoryBarHeight;
    if (landscape) {
        // Rows run left to right: a closed row is a column of the item area.
        CLOSED_PANEL_HEIGHT = CONTENT_AREA_MIDDLE_HEIGHT;
        CLOSED_PANEL_WIDTH = 100;
        OPEN_PANEL_HEIGHT = CONTENT_AREA_MIDDLE_HEIGHT;
        OPEN_PANEL_WIDTH = 180;
    } else {
        CLOSED_PANEL_WIDTH = MAIN_SCREEN_WIDTH;
        CLOSED_PANEL_HEIGHT = 60;
        OPEN_PANEL_WIDTH = MAIN_SCREEN_WIDTH;
        OPEN_PANEL_HEIGHT = 190;
    }
    BUTTON_OFFSET_X = landscape ? 0 : MAIN_SCREEN_WIDTH - 90;
    BUYNOW_OFFSET_Y = landscape ? 0 : 18;
    BUYNOW_WIDTH = 72;
    PRICE_OFFSET_X = landscape ? 14 : 0;
    PRICE_WIDTH = 72;
    INSTALLED_OFFSET_X = 54;
    INSTALLED_WIDTH = 84;
    TITLE_SELECTED_X = 10;
    TITLE_SELECTED_Y = 10;
    DESC_SELECTED_X = 190;
    IMAGE_UNSELECTED_X = 10;
}

int StoreCategorySlotAt(float x)
{
    if (BUTTON_WIDTH <= 0 || !(x >= 0.0f))
        return -1;
    return static_cast<int>(std::floor(x / static_cast<float>(BUTTON_WIDTH)));
}

} // namespace zorb
