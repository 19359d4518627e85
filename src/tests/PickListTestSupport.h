// For tests of the pick lists and the pet's relocation menu: their layouts
// written in code with the nodes the menus and their entries look for. The
// list is 400 x 300 with a 300 x 200 "POINTER_BLOCKER" panel at (50, 50) and
// a "SCROLL_BUY" column of 100 in it; an entry is 200 x 40; the pet menu is
// 240 x 160 with a "BASE" panel of 200 x 120 at (20, 20). The list opens and
// closes over clips of 4 frames at 60 a second. `UIButton`,
// `ScrollV` and `Thumbnail` are the widget classes the application's layout
// factory must make.
#pragma once

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"

namespace qf::app {

inline void RegisterPickListTestLayouts()
{
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            serialization::Object node = db.AddEntity(parent, id, content);
            node.Set("visible", true);
            return node;
        };
        serialization::Object button = db.AddLayout("pick_test_button");
        button.Set("widget_class", "UIButton");
        button.Set("default_size", db.MakeSize(40, 20));
        serialization::Object scroller = db.AddLayout("pick_test_scroll");
        scroller.Set("widget_class", "ScrollV");
        serialization::Object thumbnail = db.AddLayout("pick_test_thumbnail");
        thumbnail.Set("widget_class", "Thumbnail");

        for (const char* name : {"btn_item_store_garden", "btn_item_store_marriage"}) {
            serialization::Object item = db.AddLayout(name);
            item.Set("widget_class", "PlantSeedListItem");
            item.Set("default_size", db.MakeSize(200, 40));
            shown(item, "THUMBNAIL", db.MakeSubLayout("pick_test_thumbnail"));
            for (const char* text : {"NAME", "INVENTORY", "COST_ZEBCOINS", "COST_LIFEPOINTS", "TIME", "XP", "ZEBCOINS",
                                     "LOCKED_TEXT", "SUCCESS_RATE"})
                shown(item, text, db.MakeText("", ""));
            shown(item, "LOCKED", serialization::Object());
            shown(item, "DISABLED", serialization::Object());
            for (const char* clip : {"IDLE", "PRESSING"})
                db.AddClip(item, clip, 60.0f, 0, 1);
        }

        serialization::Object list = db.AddLayout("hud_store_buy_list_main");
        list.Set("widget_class", "PlantSeedContextMenu");
        list.Set("default_size", db.MakeSize(400, 300));
        serialization::Object blocker = shown(list, "POINTER_BLOCKER", serialization::Object());
        blocker.Set("rect", db.MakeRect({50, 50, 0, 0, 350, 250, 0, 0}));
        shown(list, "HEADER", db.MakeText("", ""));
        serialization::Object scroll = shown(list, "SCROLL_BUY", db.MakeSubLayout("pick_test_scroll"));
        scroll.Set("rect", db.MakeRect({100, 60, 0, 0, 300, 160, 0, 0}));
        shown(list, "ARROW_ITEMS_TOP", serialization::Object());
        shown(list, "ARROW_ITEMS_BOTTOM", serialization::Object());
        shown(list, "BTN_HOME", db.MakeSubLayout("pick_test_button"));
        for (const char* clip : {"TRANSITION_IN", "TRANSITION_OUT"})
            db.AddClip(list, clip, 60.0f, 0, 4);

        serialization::Object pets = db.AddLayout("hud_caryard_zeb_base");
        pets.Set("widget_class", "ZebSelectList");
        pets.Set("default_size", db.MakeSize(240, 160));
        shown(pets, "BASE", serialization::Object()).Set("rect", db.MakeRect({20, 20, 0, 0, 220, 140, 0, 0}));
        shown(pets, "BTN_HOME", db.MakeSubLayout("pick_test_button"));

        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "pick_list_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// Mounts the folder the test layouts are read from again, for tests that
// clear the file system's mounts before they run.
inline void MountPickListTestLayouts()
{
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(scene2d_new::layouts::LayoutTestFolder()),
                         "/layouttest");
    RegisterPickListTestLayouts();
}

} // namespace qf::app
