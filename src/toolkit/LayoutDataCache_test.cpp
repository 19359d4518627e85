// The scene's layout data holder over layout databases written in the test:
// which of its layouts it holds, in which order, and for how long.
#include "toolkit/LayoutDataCache.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutCache;
using scene2d_new::layouts::LayoutTestLayouts;
using scene2d_new::layouts::LayoutTestSave;
using scene2d_new::layouts::SubLayoutEntity;

TEST(LayoutDataCache, LoadHoldsTheListedLayoutsThatExistInItsOrderUntilCleared)
{
    std::vector<std::string> all(LayoutDataCache::kLayoutNames,
                                 LayoutDataCache::kLayoutNames + LayoutDataCache::kLayoutNameCount);
    ASSERT_EQ(all.size(), 27u);
    struct Case {
        const char* m_Name;
        std::vector<std::string> m_Registered;
        std::vector<std::string> m_Held;
    };
    const Case cases[] = {
        {"none of them", {"not_a_listed_layout"}, {}},
        {"a few, registered out of order, beside another",
         {"widget_button_portrait", "not_a_listed_layout", "hud_context2", "_shape_base_white3"},
         {"_shape_base_white3", "hud_context2", "widget_button_portrait"}},
        {"all of them", all, all},
    };
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Only this case's layouts are registered.
        cache->Clear();
        LayoutTestLayouts db;
        for (const std::string& name : c.m_Registered)
            db.AddLayout(name.c_str());
        cache->LoadLayouts(LayoutTestSave(db.GetDatabase(), "data_cache_" + std::to_string(++round) + ".sb"), false);

        std::vector<std::weak_ptr<SubLayoutEntity>> held;
        {
            LayoutDataCache holder;
            EXPECT_FALSE(holder.IsLoaded());
            EXPECT_TRUE(holder.GetLayoutData().empty());
            holder.Load();
            // A second start holds nothing twice.
            holder.Load();
            EXPECT_TRUE(holder.IsLoaded());
            ASSERT_EQ(holder.GetLayoutData().size(), c.m_Held.size());
            auto data = holder.GetLayoutData().begin();
            for (const std::string& name : c.m_Held) {
                // What the layout cache hands out while the holder keeps it.
                EXPECT_EQ(*data, cache->GetLayoutData(name.c_str())) << name;
                held.push_back(*data++);
            }
            holder.Clear();
            EXPECT_FALSE(holder.IsLoaded());
            for (const auto& released : held)
                EXPECT_TRUE(released.expired());
            held.clear();

            // Held again until the holder goes.
            holder.Load();
            for (const auto& data : holder.GetLayoutData())
                held.push_back(data);
        }
        for (const auto& released : held)
            EXPECT_TRUE(released.expired());
    }
    cache->Clear();
}

} // namespace
} // namespace qf::app
