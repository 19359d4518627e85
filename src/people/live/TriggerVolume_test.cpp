// The trigger volume's night-time relighting of the people inside its box.
#include "people/live/TriggerVolume.h"

#include "people/live/LeavingTestLot.h"
#include "people/live/ZebObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// A person that counts how often its tint was refreshed.
class TriggerVolumeZeb final : public ZebObject {
public:
    using ZebObject::ZebObject;
    // The count goes up before the base refresh runs, so the person still gets its real tint while
    // the test can tell how many refreshes were asked for.
    void UpdateTint() override
    {
        ++m_TintRefreshes;
        ZebObject::UpdateTint();
    }
    int m_TintRefreshes = 0;
};

class TriggerVolumeNight : public test::LeavingLot {
protected:
    // The person starts on tile (0, 0, 0) and is then moved to exact world coordinates, which lets
    // a row sit right on an edge of the box. The count is zeroed last, so refreshes caused by the
    // set-up do not show.
    qf::Ref<TriggerVolumeZeb> MakeAt(const char* id, float x, float y, float z)
    {
        qf::Ref<TriggerVolumeZeb> zeb = MakeKeptPerson<TriggerVolumeZeb>(id, "OBJECT_ADULT", Tile(0, 0, 0));
        zeb->SetPos(ZebObject::Point3(x, y, z));
        zeb->m_TintRefreshes = 0;
        return zeb;
    }
};

TEST_F(TriggerVolumeNight, AtNightPeopleInsideTheBoxInXAndZAreRelitOnce)
{
    qf::Ref<TriggerVolume> volume = new TriggerVolume(&m_Scene, Symbol(OBJECT_TRIGGER_VOLUME));
    volume->Init(ZebObject::Point3(100.0f, 0.0f, 100.0f), ZebObject::Point3(200.0f, 50.0f, 200.0f));
    struct Case {
        const char* what;
        float x, y, z;
        bool relit;
    };
    // Both edges count as inside: 100 and 200 are relit, 201 and 99 are not. Height does not
    // matter, as y 96 lies above the box's top of 50 and is still relit.
    const Case cases[] = {
        {"inside", 150.0f, 0.0f, 150.0f, true},
        {"on the minimum edge", 100.0f, 0.0f, 100.0f, true},
        {"on the maximum edge", 200.0f, 0.0f, 200.0f, true},
        {"a storey above", 150.0f, 96.0f, 150.0f, true},
        {"outside in x", 201.0f, 0.0f, 150.0f, false},
        {"outside in z", 150.0f, 0.0f, 99.0f, false},
    };
    std::vector<qf::Ref<TriggerVolumeZeb>> people;
    for (const Case& c : cases)
        people.push_back(MakeAt(c.what, c.x, c.y, c.z));

    m_Scene.m_Day = true;
    volume->Update(16);
    for (const qf::Ref<TriggerVolumeZeb>& zeb : people) {
        EXPECT_EQ(zeb->m_TintRefreshes, 0) << "by day: " << zeb->GetID().c_str();
        EXPECT_FALSE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint));
    }

    m_Scene.m_Day = false;
    volume->Update(16);
    // Marked ones are not relit again until their own update clears the mark.
    volume->Update(16);
    for (size_t i = 0; i < people.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(people[i]->m_TintRefreshes, cases[i].relit ? 1 : 0);
        EXPECT_EQ(people[i]->GetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint), cases[i].relit);
    }
    // Clearing the mark by hand takes the place of the person's own update. The front person is
    // the inside one, so the next night update takes its count from 1 to 2.
    people.front()->SetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint, false);
    volume->Update(16);
    EXPECT_EQ(people.front()->m_TintRefreshes, 2);
}

} // namespace
} // namespace qf::app
