// An owner in static storage, as owners that live for the whole program are:
// it registers before main and deregisters after it, so the registry must be
// built before it and destroyed after it.
#include "symbols/DataUpdater.h"
#include "symbols/Updatable.h"

#include <gtest/gtest.h>

namespace {

class DataUpdaterStaticOwner : public qf::app::Updatable {
public:
    DataUpdaterStaticOwner() { qf::app::DataUpdater::RegisterUpdatable("static_owner", this); }
    ~DataUpdaterStaticOwner() { qf::app::DataUpdater::DeregisterUpdatable("static_owner"); }
    void ApplyDatabaseUpdate(const qf::CString&) override {}
};

DataUpdaterStaticOwner s_DataUpdaterStaticOwner;

TEST(DataUpdaterRegistry, OwnerRegisteredBeforeMainIsFound)
{
    const auto entry = qf::app::DataUpdater::s_Updatables.find("static_owner");
    ASSERT_NE(entry, qf::app::DataUpdater::s_Updatables.end());
    EXPECT_EQ(entry->second, &s_DataUpdaterStaticOwner);
}

} // namespace
