// The scene's registries under their update pass, driven by scripted people
// and objects that change the registries from their own updates: what is
// visited in the frame of a change and what waits for the next frame.
#include "app/SceneObjectList.h"
#include "app/SceneZebRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;

struct PassFake {
    std::string m_Name;
    bool m_IsZeb = false;
    std::vector<std::string>* m_Log = nullptr;
    std::function<void()> m_OnUpdate;

    void Update()
    {
        m_Log->push_back(m_Name);
        // A copy runs, so that the script may clear itself.
        if (std::function<void()> run = m_OnUpdate)
            run();
    }
};
using PassPtr = std::shared_ptr<PassFake>;

// The scene's frame as the game scene composes it: the people, the
// held-back arrivals, the objects that are no people, then the removals.
class PassScene {
public:
    PassPtr Make(const std::string& name, bool isZeb)
    {
        auto made = std::make_shared<PassFake>();
        made->m_Name = name;
        made->m_IsZeb = isZeb;
        made->m_Log = &m_Log;
        if (isZeb)
            m_Zebs.Store(Symbol(name.c_str()), made);
        return made;
    }
    void Activate(PassFake* zeb) { m_Zebs.Activate(Symbol(zeb->m_Name.c_str()), zeb, m_Objects.IsUpdatePassRunning()); }
    void Remove(PassFake* object)
    {
        m_Objects.EraseFirst(object);
        m_Objects.MarkChanged();
        if (object->m_IsZeb)
            m_Zebs.Deactivate(Symbol(object->m_Name.c_str()));
    }
    std::vector<std::string> Frame()
    {
        m_Log.clear();
        m_Objects.RunFilteredPass([this] { m_Zebs.UpdateActive([](PassFake* zeb) { zeb->Update(); }); },
                                  [](PassFake* object) { return !object->m_IsZeb; },
                                  [](PassFake* object) { object->Update(); });
        m_Zebs.RunRemovals([this](PassFake* zeb) {
            m_Log.push_back("removed " + zeb->m_Name);
            Remove(zeb);
        });
        return m_Log;
    }

    qf::app::SceneObjectList<PassPtr> m_Objects;
    qf::app::SceneZebRegistry<PassFake, PassPtr> m_Zebs;
    std::vector<std::string> m_Log;
};

using PassNames = std::vector<std::string>;

TEST(SceneUpdatePass, AnObjectRemovedDuringThePassIsStillVisitedThenGoneAndAnAddedOneWaits)
{
    PassScene scene;
    PassPtr first = scene.Make("first", false);
    PassPtr second = scene.Make("second", false);
    PassPtr third = scene.Make("third", false);
    PassPtr late = scene.Make("late", false);
    for (const PassPtr& object : { first, second, third })
        scene.m_Objects.Add(object);
    PassFake* thirdObject = third.get();
    first->m_OnUpdate = [&] {
        scene.Remove(thirdObject);
        scene.m_Objects.Add(late);
        first->m_OnUpdate = nullptr;
    };
    std::weak_ptr<PassFake> thirdAlive = third;
    third.reset();

    EXPECT_EQ(scene.Frame(), (PassNames { "first", "second", "third" }));
    // The copy at the end of the pass let go of the removed object.
    EXPECT_TRUE(thirdAlive.expired());
    EXPECT_EQ(scene.Frame(), (PassNames { "first", "second", "late" }));
}

TEST(SceneUpdatePass, APassStartedFromAnUpdateWalksTheSameListAndTheOuterPassFinishes)
{
    PassScene scene;
    std::vector<PassPtr> made;
    for (const char* name : { "first", "second", "third" }) {
        made.push_back(scene.Make(name, false));
        scene.m_Objects.Add(made.back());
    }
    std::vector<std::weak_ptr<PassFake>> alive(made.begin(), made.end());
    bool innerRunning = false;
    made[0]->m_OnUpdate = [&] {
        // Removes everything from inside the pass, as the scene's end does.
        scene.m_Objects.RunPass([] {}, [&](PassFake* object) { scene.Remove(object); });
        innerRunning = scene.m_Objects.IsUpdatePassRunning();
    };
    made.clear();

    EXPECT_EQ(scene.Frame(), (PassNames { "first", "second", "third" }));
    EXPECT_TRUE(innerRunning);
    EXPECT_FALSE(scene.m_Objects.IsUpdatePassRunning());
    EXPECT_TRUE(scene.m_Objects.GetObjects().empty());
    for (const auto& object : alive)
        EXPECT_TRUE(object.expired());
    EXPECT_EQ(scene.Frame(), PassNames {});
}

TEST(SceneUpdatePass, TheTickListKeepsARemovedObjectAliveUntilItIsCopiedAgain)
{
    PassScene scene;
    PassPtr object = scene.Make("object", false);
    scene.m_Objects.Add(object);
    scene.Frame();
    std::weak_ptr<PassFake> alive = object;
    const uint32_t before = scene.m_Objects.GetChangeCounter();
    scene.Remove(object.get());
    object.reset();
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(scene.m_Objects.GetChangeCounter(), before + 1);
    EXPECT_EQ(scene.Frame(), PassNames {});
    EXPECT_TRUE(alive.expired());
}

TEST(SceneUpdatePass, APersonActivatedDuringThePassIsUpdatedOnceAfterThoseAlreadyActive)
{
    PassScene scene;
    PassPtr ann = scene.Make("ann", true);
    PassPtr bob = scene.Make("bob", true);
    PassPtr cat = scene.Make("cat", true);
    PassPtr chair = scene.Make("chair", false);
    scene.m_Objects.Add(ann);
    scene.m_Objects.Add(chair);
    scene.m_Objects.Add(bob);
    scene.Activate(ann.get());
    scene.Activate(bob.get());
    // A second object under an id that is already active: the active entry
    // stays when the arrivals are entered, and the newcomer still gets its
    // update in this frame.
    PassPtr bobTwin = std::make_shared<PassFake>();
    bobTwin->m_Name = "bob";
    bobTwin->m_Log = &scene.m_Log;
    bobTwin->m_IsZeb = true;
    bool heldBack = false;
    ann->m_OnUpdate = [&] {
        scene.Activate(cat.get());
        scene.Activate(bobTwin.get());
        heldBack = scene.m_Zebs.FindActive(Symbol("cat")) == nullptr
            && scene.m_Zebs.GetPendingActive().Contains(Symbol("cat"));
        ann->m_OnUpdate = nullptr;
    };

    EXPECT_EQ(scene.Frame(), (PassNames { "ann", "bob", "cat", "bob", "chair" }));
    EXPECT_TRUE(heldBack);
    EXPECT_EQ(scene.m_Zebs.FindActive(Symbol("cat")), cat.get());
    EXPECT_EQ(scene.m_Zebs.FindActive(Symbol("bob")), bob.get());
    EXPECT_TRUE(scene.m_Zebs.GetPendingActive().Empty());
    EXPECT_EQ(scene.Frame(), (PassNames { "ann", "bob", "cat", "chair" }));
    // Outside a pass an activation overwrites at once.
    scene.Activate(bobTwin.get());
    EXPECT_EQ(scene.m_Zebs.FindActive(Symbol("bob")), bobTwin.get());
}

TEST(SceneUpdatePass, RemovalsRunAfterThePassOncePerFlagAndUnflaggingDropsEveryOccurrence)
{
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Flags;
        std::vector<const char*> m_Unflags;
        PassNames m_Frame;
    };
    const Case cases[] = {
        { "twice", { "ann", "ann" }, {}, { "ann", "bob", "removed ann", "removed ann" } },
        { "three times unflagged", { "ann", "bob", "ann", "ann" }, { "ann" }, { "ann", "bob", "removed bob" } },
        { "order kept", { "bob", "ann" }, {}, { "ann", "bob", "removed bob", "removed ann" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        PassScene scene;
        PassPtr ann = scene.Make("ann", true);
        PassPtr bob = scene.Make("bob", true);
        scene.Activate(ann.get());
        scene.Activate(bob.get());
        auto byName = [&](const char* name) { return std::string(name) == "ann" ? ann.get() : bob.get(); };
        // The flags are made from inside the pass, as people do.
        ann->m_OnUpdate = [&] {
            for (const char* name : c.m_Flags)
                scene.m_Zebs.FlagForRemoval(byName(name));
            for (const char* name : c.m_Unflags)
                scene.m_Zebs.UnflagForRemoval(byName(name));
            ann->m_OnUpdate = nullptr;
        };
        EXPECT_EQ(scene.Frame(), c.m_Frame);
        EXPECT_TRUE(scene.m_Zebs.GetRemovalList().empty());
        // Removed people leave the active map but keep their live object.
        for (const char* name : c.m_Flags) {
            const bool unflagged = !c.m_Unflags.empty() && std::string(name) == c.m_Unflags[0];
            EXPECT_EQ(scene.m_Zebs.IsActive(Symbol(name)), unflagged) << name;
            EXPECT_NE(scene.m_Zebs.Get(Symbol(name)), nullptr) << name;
        }
    }
}

TEST(SceneUpdatePass, StoringAPersonAgainReplacesAndReleasesTheOldObjectInItsPlace)
{
    PassScene scene;
    PassPtr ann = scene.Make("ann", true);
    scene.Make("bob", true);
    EXPECT_TRUE(scene.m_Zebs.TakeZebsChanged());
    EXPECT_FALSE(scene.m_Zebs.TakeZebsChanged());
    std::weak_ptr<PassFake> oldAnn = ann;
    ann.reset();
    PassPtr newAnn = scene.Make("ann", true);
    EXPECT_TRUE(oldAnn.expired());
    EXPECT_TRUE(scene.m_Zebs.TakeZebsChanged());
    EXPECT_EQ(scene.m_Zebs.Get(Symbol("ann")), newAnn.get());
    EXPECT_EQ(scene.m_Zebs.GetZebs().begin()->first, Symbol("ann"));
    EXPECT_EQ(scene.m_Zebs.FindFirst([](PassFake*) { return true; }), newAnn.get());
}

TEST(SceneUpdatePass, NearestTakesTheFirstAddedOnATieAndCollectingAppends)
{
    PassScene scene;
    std::vector<PassPtr> made;
    for (const char* name : { "far", "tieA", "tieB", "other" }) {
        made.push_back(scene.Make(name, false));
        scene.m_Objects.Add(made.back());
    }
    auto distance = [](PassFake* object) {
        return object->m_Name == "far" ? 9 : object->m_Name == "other" ? 1 : 4;
    };
    auto notOther = [](PassFake* object) { return object->m_Name != "other"; };
    EXPECT_EQ(scene.m_Objects.FindNearest(notOther, distance), made[1].get());
    EXPECT_EQ(scene.m_Objects.FindNearest([](PassFake*) { return false; }, distance), nullptr);

    std::vector<PassFake*> out { made[3].get() };
    scene.m_Objects.Collect(notOther, out);
    EXPECT_EQ(out, (std::vector<PassFake*> { made[3].get(), made[0].get(), made[1].get(), made[2].get() }));
}

// The people's positions follow every change of the list, and the
// question is asked again only after a change.
TEST(SceneUpdatePass, PeoplePositionsFollowEveryChangeAndAreWorkedOutOncePerChange)
{
    PassScene scene;
    int asked = 0;
    const auto people = [&] {
        return scene.m_Objects.GetPeoplePositions([&asked](PassFake* object) {
            ++asked;
            return object->m_IsZeb;
        });
    };
    using Positions = std::vector<uint32_t>;
    EXPECT_EQ(people(), Positions {});
    std::vector<PassPtr> made;
    for (const auto& [name, isZeb] : { std::pair { "lamp", false }, { "ann", true }, { "sofa", false }, { "bob", true } }) {
        made.push_back(scene.Make(name, isZeb));
        scene.m_Objects.Add(made.back());
    }
    EXPECT_EQ(people(), (Positions { 1, 3 }));
    asked = 0;
    EXPECT_EQ(people(), (Positions { 1, 3 }));
    EXPECT_EQ(asked, 0) << "nothing changed";

    const struct Step {
        const char* m_What;
        std::function<void()> m_Change;
        Positions m_Expected;
    } steps[] = {
        { "an object before them removed", [&] { scene.Remove(made[0].get()); }, { 0, 2 } },
        { "a person removed", [&] { scene.Remove(made[1].get()); }, { 1 } },
        { "a person added", [&] { scene.m_Objects.Add(made[1]); }, { 1, 2 } },
        { "cleared", [&] { scene.m_Objects.Clear(); }, {} },
    };
    for (const Step& step : steps) {
        step.m_Change();
        EXPECT_EQ(people(), step.m_Expected) << step.m_What;
    }
}

// A split pass walks the tick list in order, each entry to one of its two
// visits, and asks which one only after a copy of the tick list.
TEST(SceneUpdatePass, ASplitPassVisitsInOrderAndSortsEntriesOncePerCopy)
{
    PassScene scene;
    std::vector<PassPtr> made;
    for (const auto& [name, isZeb] : { std::pair { "lamp", false }, { "ann", true }, { "sofa", false } }) {
        made.push_back(scene.Make(name, isZeb));
        scene.m_Objects.Add(made.back());
    }
    int asked = 0;
    const auto split = [&] {
        PassNames seen;
        scene.m_Objects.RunSplitPass(
            [&] { seen.push_back("first"); },
            [&asked](PassFake* object) {
                ++asked;
                return object->m_IsZeb;
            },
            [&](PassFake* object) { seen.push_back(object->m_Name); },
            [&](PassFake* object) { seen.push_back("person " + object->m_Name); });
        return seen;
    };
    EXPECT_EQ(split(), (PassNames { "first", "lamp", "person ann", "sofa" }));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(split(), (PassNames { "first", "lamp", "person ann", "sofa" }));
    EXPECT_EQ(asked, 3) << "the tick list was not copied again";

    made.push_back(scene.Make("bob", true));
    scene.m_Objects.Add(made.back());
    scene.Remove(made[0].get());
    EXPECT_EQ(split(), (PassNames { "first", "person ann", "sofa", "person bob" }));
    EXPECT_EQ(asked, 6);
}

// Emptying the list from an update neither cuts the walk short nor lets
// go of the objects it has still to visit; the end of the pass does.
TEST(SceneUpdatePass, AClearDuringThePassLetsTheWalkFinishThenReleasesEverything)
{
    PassScene scene;
    std::vector<PassPtr> made;
    for (const char* name : { "first", "second", "third" }) {
        made.push_back(scene.Make(name, false));
        scene.m_Objects.Add(made.back());
    }
    std::vector<std::weak_ptr<PassFake>> alive(made.begin(), made.end());
    bool laterAlive = false;
    made[0]->m_OnUpdate = [&] {
        scene.m_Objects.Clear();
        laterAlive = !alive[1].expired() && !alive[2].expired();
    };
    made.clear();

    EXPECT_EQ(scene.Frame(), (PassNames { "first", "second", "third" }));
    EXPECT_TRUE(laterAlive);
    EXPECT_FALSE(scene.m_Objects.IsUpdatePassRunning());
    EXPECT_TRUE(scene.m_Objects.GetTickList().empty());
    for (const auto& object : alive)
        EXPECT_TRUE(object.expired());
    EXPECT_EQ(scene.Frame(), PassNames {});
}

// People who leave the active map or enter it at once from an update
// during the walk: the walk goes on over the map as it then is, by place.
TEST(SceneUpdatePass, TheWalkGoesOnByPlaceOverTheMapAsAnUpdateLeftIt)
{
    struct Case {
        const char* m_What;
        std::function<void(PassScene&)> m_Change;
        PassNames m_Frame;
    };
    const Case cases[] = {
        // The people after her move up a place, and the one moved into the
        // place just updated is passed over.
        { "ann leaves", [](PassScene& scene) { scene.m_Zebs.Deactivate(Symbol("ann")); }, { "ann", "cat", "dan" } },
        { "dan leaves", [](PassScene& scene) { scene.m_Zebs.Deactivate(Symbol("dan")); }, { "ann", "bob", "cat" } },
        { "everybody leaves", [](PassScene& scene) { scene.m_Zebs.ClearActive(); }, { "ann" } },
        { "eve enters at once",
          [](PassScene& scene) { scene.m_Zebs.Activate(Symbol("eve"), scene.m_Zebs.Get(Symbol("eve")), false); },
          { "ann", "bob", "cat", "dan", "eve" } },
        // Cat's place is taken after the map grew: the walk reads the place
        // where the map now keeps it.
        { "eve enters at once, then kit takes cat's place",
          [](PassScene& scene) {
              scene.m_Zebs.Activate(Symbol("eve"), scene.m_Zebs.Get(Symbol("eve")), false);
              scene.m_Zebs.Activate(Symbol("cat"), scene.m_Zebs.Get(Symbol("kit")), false);
          },
          { "ann", "bob", "kit", "dan", "eve" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        PassScene scene;
        std::vector<PassPtr> people;
        for (const char* name : { "ann", "bob", "cat", "dan", "eve", "kit" })
            people.push_back(scene.Make(name, true));
        // The frame's log does not grow while the walk runs.
        scene.m_Log.reserve(8);
        for (size_t i = 0; i < 4; ++i)
            scene.Activate(people[i].get());
        people[0]->m_OnUpdate = [&] {
            c.m_Change(scene);
            people[0]->m_OnUpdate = nullptr;
        };
        EXPECT_EQ(scene.Frame(), c.m_Frame);
    }
}

} // namespace
