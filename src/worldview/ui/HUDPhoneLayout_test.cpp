// The phone's own "hud_maingame" at a phone's 480 x 320: no HUD area covers
// another, and the info panel's collapsed bar (its expand and collapse
// buttons and the menu bar) lies clear of the status panel and the radial
// menus. The common layout, made for the tablet, puts the bar across both.
#include "LayoutFactoryTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "toolkit/LayoutWidget.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

std::string PhonePublishedDir()
{
    const std::string common = ZT_PUBLISHED_CONTENT_DIR;
    return common.substr(0, common.find_last_of('/')) + "/published_iphone";
}

bool Overlap(const BaseRectangle<int>& a, const BaseRectangle<int>& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const BaseRectangle<int>& r)
{
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + ")";
}

// The boxes the HUD draws at the phone's size, by name: every area but the
// info panel's (whose box also spans the room its pages expand into), and
// the parts of the info panel that show while it is collapsed.
std::vector<std::pair<std::string, BaseRectangle<int>>> HUDBoxes(const char* database)
{
    std::vector<std::pair<std::string, BaseRectangle<int>>> boxes;
    // Plain widgets: only the boxes matter here.
    LayoutFactoryTestApplication application(std::initializer_list<UILayoutFactory::TypeName>{});
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), database, "/published");
    RegisterTestLayouts("/published/layouts/layouts.sb");
    const std::shared_ptr<LayoutWidget> hud = UILayoutFactory::CreateLayoutOfType<LayoutWidget>("hud_maingame");
    if (hud) {
        hud->SetBox(0.0f, 0.0f, float(LayoutFactoryTestApplication::kWidth),
                    float(LayoutFactoryTestApplication::kHeight), true);
        for (const char* name : {"STATUS_PANEL", "PLAYER_DETAILS_NODE", "MTXSTORE_NODE", "RADIAL", "RADIAL_TOWNMAP",
                                 "MAGNIFY_NODE", "VN_SQUARED", "PHOTO_NODE", "PARALLEL_GOAL_NODE", "FLOOR_SELECT_NODE"}) {
            if (const auto node = hud->GetCastNodeNoCreate<scene2d_new::Node>(CString(name)))
                boxes.emplace_back(name, node->GetBounds());
        }
        // Looked up inside the info panel: other areas have buttons of the same names.
        if (const auto info = hud->GetCastNodeNoCreate<LayoutWidget>(CString("INFO_PANEL_NODE"))) {
            for (const char* name : {"BTN_EXPAND", "BTN_COLLAPSE", "MENU_BAR"}) {
                if (const auto node = info->GetCastNodeNoCreate<scene2d_new::Node>(CString(name)))
                    boxes.emplace_back(name, node->GetBounds());
            }
        }
    }
    // The common names back for the tests that follow in this process.
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    RegisterTestLayouts("/published/layouts/layouts.sb");
    VFS::GetVFS()->Clear();
    return boxes;
}

TEST(HUDPhoneLayout, AtAPhonesSizeNoAreaOfTheHUDCoversAnother)
{
    const auto boxes = HUDBoxes(PhonePublishedDir().c_str());
    ASSERT_EQ(boxes.size(), 13u) << "every area and the collapsed info panel's parts";
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& [name, box] = boxes[i];
        EXPECT_GT(box.width, 0) << name;
        EXPECT_GT(box.height, 0) << name;
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= LayoutFactoryTestApplication::kWidth &&
                    box.y + box.height <= LayoutFactoryTestApplication::kHeight)
            << name << " leaves the screen: " << Describe(box);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& [other, otherBox] = boxes[j];
            // The two radial menus share a place: the home's and the town
            // map's never show together.
            if (name == "RADIAL" && other == "RADIAL_TOWNMAP")
                continue;
            // The info panel's parts lie within the panel's one bar.
            const auto inBar = [](const std::string& n) {
                return n == "BTN_EXPAND" || n == "BTN_COLLAPSE" || n == "MENU_BAR";
            };
            if (inBar(name) && inBar(other))
                continue;
            EXPECT_FALSE(Overlap(box, otherBox)) << name << " " << Describe(box) << " covers " << other << " "
                                                 << Describe(otherBox);
        }
    }
}

} // namespace
} // namespace qf::app
