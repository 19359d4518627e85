// The SDK store screens' layout settings: the sizes and places of the
// bars, the item rows and their buttons, in points. The opener sets them
// from the screen before the store opens, so that the category bar's slots
// divide the laid-out width exactly and no size is 0.
#pragma once

namespace zorb {

extern int MAIN_SCREEN_WIDTH;
extern int MAIN_SCREEN_HEIGHT;
extern int CONTENT_AREA_MIDDLE_HEIGHT;
extern int BUTTON_WIDTH;
extern int BUTTON_HEIGHT;
extern int NAV_CATS_SLOTS;
extern int CLOSED_PANEL_WIDTH;
extern int CLOSED_PANEL_HEIGHT;
extern int OPEN_PANEL_WIDTH;
extern int OPEN_PANEL_HEIGHT;
extern int BUTTON_OFFSET_X;
extern int BUYNOW_OFFSET_Y;
extern int BUYNOW_WIDTH;
extern int PRICE_OFFSET_X;
extern int PRICE_WIDTH;
extern int INSTALLED_OFFSET_X;
extern int INSTALLED_WIDTH;
extern int TITLE_SELECTED_X;
extern int TITLE_SELECTED_Y;
extern int DESC_SELECTED_X;
extern int IMAGE_UNSELECTED_X;
// The store is laid out for landscape (the default), else for portrait.
extern bool LANDSCAPE_MODE;

// Sets every layout setting for a screen of `width` by `height` points as
// the store shows it: four category slots, each slot a sixth of the width
// (so the laid-out width is six slots), bars of 44 and 49 points. A screen
// too small for one point a slot is laid out as the smallest that has one.
void SetStoreLayoutForScreen(int width, int height, bool landscape);

// The category-bar slot under `x` (bar coordinates): its integer part of
// x / BUTTON_WIDTH; -1 left of the bar or while no layout is set.
int StoreCategorySlotAt(float x);

} // namespace zorb
