// The catalogue's item button as the published layouts draw it, on the
// tablet and on the phone: a level-locked item's "Level N" and its price
// each keep a place of their own, so neither is written over the other.
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::Rectangle;
using scene2d_new::layouts::SubLayoutEntity;

struct ItemBox {
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_Right = 0.0f;
    float m_Bottom = 0.0f;
};

// The entity's box inside a button of `size`; false when the button has no
// such entity.
bool ItemButtonBox(const SubLayoutEntity& button, const char* name, ItemBox& box)
{
    const float width = float(button.m_DefaultSize.m_Width);
    const float height = float(button.m_DefaultSize.m_Height);
    for (const std::shared_ptr<LayoutEntity>& child : button.GetChildren()) {
        if (!child || child->GetIdentifier() != Symbol(name))
            continue;
        const Rectangle& rect = child->GetRect();
        box = {rect.m_Left + rect.m_AnchorLeft * width, rect.m_Top + rect.m_AnchorTop * height,
               rect.m_Right + rect.m_AnchorRight * width, rect.m_Bottom + rect.m_AnchorBottom * height};
        return true;
    }
    return false;
}

bool ItemBoxesOverlap(const ItemBox& a, const ItemBox& b)
{
    return a.m_Left < b.m_Right && b.m_Left < a.m_Right && a.m_Top < b.m_Bottom && b.m_Top < a.m_Bottom;
}

TEST(BuildModeItemButtonLayout, TheLevelTextOfALockedItemLeavesItsPriceClear)
{
    // The phone's layouts are published in a folder of their own beside the
    // common ones.
    const std::string published = ZT_PUBLISHED_CONTENT_DIR;
    for (const std::string& folder : {published, published + "/../published_iphone"}) {
        SCOPED_TRACE(folder);
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/published");
        scene2d_new::layouts::LayoutCache* layouts = scene2d_new::layouts::LayoutCache::GetLayoutCache();
        layouts->Clear();
        layouts->LoadLayouts("/published/layouts/layouts.sb", false);
        const std::shared_ptr<SubLayoutEntity> button = layouts->GetLayoutData("btn_item_store_build_buy");
        ASSERT_NE(button, nullptr);
        ItemBox level;
        ASSERT_TRUE(ItemButtonBox(*button, "LOCKED_TEXT", level));
        for (const char* price : {"COST_ZEBCOINS", "COST_LIFEPOINTS", "COST_NEIGHBOURS", "COST_CONSTRUCT_COINS"}) {
            SCOPED_TRACE(price);
            ItemBox cost;
            ASSERT_TRUE(ItemButtonBox(*button, price, cost));
            EXPECT_FALSE(ItemBoxesOverlap(level, cost));
        }
    }
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    VFS::GetVFS()->Clear();
}

} // namespace
} // namespace qf::app
