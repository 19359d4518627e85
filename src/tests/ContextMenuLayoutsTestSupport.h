// For tests and benchmarks of the circular context menu: its four layouts
// written in code with the nodes the menu and its items look for. The menu's
// final bounds are 400 x 240 (an arc width of 400, a vertical factor of 0.6);
// a button is 60 x 40; the header's status bar is a RelationshipProgressBar
// with its ACTION_NAME text. `withClips` gives the menu its opening and closing
// clips (each 4 frames at 60 per second); without them it opens and closes
// at once.
#pragma once

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"

#include <string>

namespace qf::app {

inline void RegisterContextMenuTestLayouts(bool withClips)
{
    scene2d_new::layouts::LayoutTestLayouts db;
    const auto text = [&db](serialization::Object layout, const char* name) {
        db.AddEntity(layout, name, db.MakeText("", "")).Set("visible", true);
    };
    const auto group = [&db](serialization::Object layout, const char* name) {
        serialization::Object node = db.AddEntity(layout, name);
        node.Set("visible", true);
        return node;
    };

    serialization::Object button = db.AddLayout("widget_button_context");
    button.Set("widget_class", "UIButton");
    button.Set("default_size", db.MakeSize(60, 40));
    for (const char* name : {"TITLE", "TIME", "XP"})
        text(button, name);
    for (const char* name : {"XP_ICON", "XP_BASE", "MOTIVE_BACKING", "IDLE_GREEN", "IDLE_PINK", "IDLE_RED"})
        group(button, name);
    serialization::Object motives = db.AddLayout("context_test_motives");
    group(motives, "MOTIVE_HUNGER");
    group(motives, "MOTIVE_FUN");
    db.AddEntity(button, "MOTIVES", db.MakeSubLayout("context_test_motives")).Set("visible", true);
    for (const char* clip : {"IDLE", "ATTENTION", "DISABLED", "PRESSING"})
        db.AddClip(button, clip, 60.0f, 0, 1);

    serialization::Object locked = db.AddLayout("widget_button_context_locked");
    locked.Set("widget_class", "UIButton");
    locked.Set("default_size", db.MakeSize(60, 40));
    for (const char* name : {"TITLE", "LOCKED_TEXT", "TIME", "XP"})
        text(locked, name);
    group(locked, "XP_ICON");

    serialization::Object status = db.AddLayout("context_test_status");
    status.Set("widget_class", "RelationshipProgressBar");
    text(status, "ACTION_NAME");
    serialization::Object switchButton = db.AddLayout("context_test_switch");
    switchButton.Set("widget_class", "UIButton");
    serialization::Object title = db.AddLayout("context_title2");
    title.Set("widget_class", "UIButton");
    title.Set("default_size", db.MakeSize(120, 40));
    text(title, "TITLE");
    db.AddEntity(title, "BTN_SWITCH", db.MakeSubLayout("context_test_switch")).Set("visible", true);
    db.AddEntity(title, "BTN_BACK", db.MakeSubLayout("context_test_switch")).Set("visible", true);
    db.AddEntity(title, "STATUS_ACTIVE", db.MakeSubLayout("context_test_status")).Set("visible", true);

    serialization::Object menu = db.AddLayout("hud_context2");
    menu.Set("widget_class", "CircularContextMenu");
    serialization::Object final = db.AddEntity(menu, "FINAL_BOUNDS");
    final.Set("rect", db.MakeRect({0, 0, 0, 0, 400, 240, 0, 0}));
    final.Set("visible", true);
    serialization::Object bounds = db.AddEntity(menu, "BOUNDS");
    bounds.Set("rect", db.MakeRect({0, 0, 0, 0, 400, 240, 0, 0}));
    bounds.Set("visible", true);
    group(menu, "ARC_HORIZ");
    group(menu, "ARC_VERT");
    if (withClips) {
        // The root names the clips; BOUNDS plays them, and its end is the menu's.
        for (serialization::Object owner : {menu, bounds}) {
            db.AddClip(owner, "TRANSITION_IN", 60.0f, 0, 4);
            db.AddClip(owner, "TRANSITION_OUT", 60.0f, 0, 4);
        }
    }
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
        scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), withClips ? "context_menu_clips.sb"
                                                                         : "context_menu_no_clips.sb"),
        false);
}

} // namespace qf::app
