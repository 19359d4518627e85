// Tests of the appearance model factory as the owner of "maz_modifications".
#include "maz/MAZModelFactory.h"

#include "symbols/DataUpdater.h"

#include <gtest/gtest.h>

namespace {

TEST(MAZModelFactory, RecordsEveryUpdateHandedThroughTheRegistry)
{
    qf::app::MAZModelFactory factory;
    const qf::CString name = qf::app::MAZModelFactory::kModificationsName;
    EXPECT_EQ(name, "maz_modifications");
    qf::app::DataUpdater::RegisterUpdatable(name, &factory);

    qf::app::Updatable* owner = qf::app::DataUpdater::s_Updatables.at(name);
    ASSERT_EQ(owner, &factory);
    owner->ApplyDatabaseUpdate(qf::app::DataUpdater::GetUpdatePath(name));
    owner->ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    const vnstl::vector<qf::CString> expected = { "/updates/maz_modifications.sb",
                                                      "/published/data/maz_modifications.sb" };
    EXPECT_EQ(factory.GetAppliedPaths(), expected);
    qf::app::DataUpdater::DeregisterUpdatable(name);
    EXPECT_EQ(qf::app::DataUpdater::s_Updatables.at(name), nullptr);
}

} // namespace
