// Every goal set that ships names notices the published layouts hold, the
// notice of a goal that starts and of a finished goal, so no goal of a set
// comes and goes without its notice.
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qf::app {
namespace {

TEST(PublishedGoalSetLayouts, EverySetsNoticesAreInThePublishedLayouts)
{
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    scene2d_new::layouts::LayoutCache* layouts = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    layouts->LoadLayouts("/published/layouts/layouts.sb", false);
    serialization::Database data(CString("/published/data/goals.sb"));
    ASSERT_TRUE(data.IsValid());
    const serialization::Array entries = data.GetRoot().GetArray("goalsets");
    std::set<std::string> sets;
    for (int index = 0; index < entries.Size(); ++index) {
        const serialization::Object set = entries.GetObject(index);
        const std::string id = set.Get<Symbol>("setid", Symbol()).c_str();
        sets.insert(id);
        SCOPED_TRACE(id);
        for (const char* field : { "layout_new", "layout_complete" }) {
            const CString layout = set.Get<CString>(field, CString());
            EXPECT_NE(layouts->GetLayoutData(layout), nullptr) << field << " " << layout.c_str();
        }
    }
    // The tutorial, the family set and both town sets are among them.
    for (const char* id : { "SET_TUTORIAL", "SET_FAMILY", "SET_TOWN_1", "SET_TOWN_2" })
        EXPECT_EQ(sets.count(id), 1u) << id;
    VFS::GetVFS()->Clear();
}

} // namespace
} // namespace qf::app
