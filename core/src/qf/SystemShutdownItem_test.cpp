// The shutdown list: release order, items that come and go around a
// release, registration from many threads, and the two owning items.
#include "qf/SystemShutdownItem.h"

#include "TestProcess.h"
#include "qf/System.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Names of the test's items in the order they were released.
std::vector<std::string>& Released()
{
    static std::vector<std::string> s_Released;
    return s_Released;
}

class RecordingItem : public qf::SystemShutdownItem {
public:
    explicit RecordingItem(std::string name) : m_Name(std::move(name)) {}
    void Shutdown() override { Released().push_back(m_Name); }

private:
    std::string m_Name;
};

using Names = std::vector<std::string>;

TEST(SystemShutdownList, ReleasesNewestFirstExactlyOnceAndEmptiesTheList)
{
    zt::RunInChildProcess([] {
        RecordingItem a("A"), b("B"), c("C");
        qf::System::ShutdownRegisteredItems();
        EXPECT_EQ(Released(), (Names{"C", "B", "A"}));
        EXPECT_FALSE(a.IsLinked());
        EXPECT_FALSE(c.IsLinked());
        qf::SystemShutdownItem& head = qf::System::GetShutdownList();
        EXPECT_TRUE(head.IsLinked());

        Released().clear();
        qf::System::ShutdownRegisteredItems();
        EXPECT_TRUE(Released().empty());
    });
}

TEST(SystemShutdownList, ItemsDestroyedAfterReleaseLeaveTheNewListIntact)
{
    // Released items keep no links into the list: destroying them in any
    // order, after newer items registered, must not touch the new list.
    zt::RunInChildProcess([] {
        auto a = std::make_unique<RecordingItem>("A");
        auto b = std::make_unique<RecordingItem>("B");
        auto c = std::make_unique<RecordingItem>("C");
        qf::System::ShutdownRegisteredItems();
        RecordingItem d("D");
        b.reset();
        a.reset();
        RecordingItem e("E");
        c.reset();
        Released().clear();
        qf::System::ShutdownRegisteredItems();
        EXPECT_EQ(Released(), (Names{"E", "D"}));
    });
}

// Destroys or creates other items while it is being released.
class MeddlingItem : public qf::SystemShutdownItem {
public:
    std::unique_ptr<RecordingItem> m_ToDestroy;
    std::unique_ptr<RecordingItem> m_Created;
    void Shutdown() override
    {
        Released().push_back("meddler");
        m_ToDestroy.reset();
        m_Created = std::make_unique<RecordingItem>("late");
    }
};

TEST(SystemShutdownList, ItemsDestroyedOrCreatedDuringReleaseAreHandled)
{
    zt::RunInChildProcess([] {
        RecordingItem first("first");
        auto doomed = std::make_unique<RecordingItem>("doomed");
        MeddlingItem meddler;
        meddler.m_ToDestroy = std::move(doomed);
        qf::System::ShutdownRegisteredItems();
        // The destroyed item is skipped; the one created meanwhile is released too.
        EXPECT_EQ(Released(), (Names{"meddler", "late", "first"}));
        Released().clear();
        qf::System::ShutdownRegisteredItems();
        EXPECT_TRUE(Released().empty());
    });
}

class CountingItem : public qf::SystemShutdownItem {
public:
    explicit CountingItem(std::atomic<int>& count) : m_Count(count) {}
    void Shutdown() override { m_Count.fetch_add(1); }

private:
    std::atomic<int>& m_Count;
};

TEST(SystemShutdownList, RegistrationFromManyThreadsAtOnce)
{
    zt::RunInChildProcess([] {
        const int threads = 8;
        const int perThread = 300;
        std::atomic<int> releases{0};
        std::vector<std::vector<std::unique_ptr<CountingItem>>> kept(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i) {
                    auto item = std::make_unique<CountingItem>(releases);
                    // Every other item leaves again at once, while the other
                    // threads keep registering.
                    if (i % 2 == 0)
                        kept[t].push_back(std::move(item));
                }
            });
        }
        for (auto& worker : workers)
            worker.join();
        qf::System::ShutdownRegisteredItems();
        EXPECT_EQ(releases.load(), threads * perThread / 2);
        for (auto& items : kept)
            for (auto& item : items)
                EXPECT_FALSE(item->IsLinked());
    });
}

// Counts its own destructions.
struct Guarded {
    explicit Guarded(int& deaths) : m_Deaths(deaths) {}
    ~Guarded() { ++m_Deaths; }
    int& m_Deaths;
};

TEST(SystemShutdownPointer, ShutdownDeletesTheObjectOnceAndWritesItsName)
{
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {{nullptr, ""}, {"Sound", "Shutdown Sound\n"}};
    for (const Case& c : cases) {
        int deaths = 0;
        {
            qf::SystemShutdownPointer<Guarded> item(new Guarded(deaths), c.name);
            zt::StderrCapture capture;
            item.Shutdown();
            EXPECT_EQ(capture.Finish(), c.written);
            EXPECT_EQ(item.Get(), nullptr);
            EXPECT_EQ(deaths, 1);
        }
        EXPECT_EQ(deaths, 1);
        // Not released: the destructor deletes the object.
        {
            qf::SystemShutdownPointer<Guarded> item(new Guarded(deaths), c.name);
        }
        EXPECT_EQ(deaths, 2);
    }
}

TEST(SystemShutdownSharedPointer, ShutdownDropsOnlyItsOwnShareAndWritesItsName)
{
    struct Case {
        const char* name;
        const char* startup;
        const char* shutdown;
    };
    const Case cases[] = {{nullptr, "", ""}, {"Sound", "Startup Sound\n", "Shutdown Sound\n"}};
    for (const Case& c : cases) {
        int deaths = 0;
        auto shared = std::make_shared<Guarded>(deaths);
        zt::StderrCapture startup;
        qf::SystemShutdownSharedPointer<Guarded> item(shared, c.name);
        EXPECT_EQ(startup.Finish(), c.startup);
        EXPECT_EQ(shared.use_count(), 2);

        zt::StderrCapture shutdown;
        item.Shutdown();
        EXPECT_EQ(shutdown.Finish(), c.shutdown);
        EXPECT_EQ(item.Get(), nullptr);
        EXPECT_EQ(deaths, 0);
        shared.reset();
        EXPECT_EQ(deaths, 1);
    }

    // Made from a raw pointer the item is the only owner.
    int deaths = 0;
    qf::SystemShutdownSharedPointer<Guarded> owner(new Guarded(deaths));
    owner.Shutdown();
    EXPECT_EQ(deaths, 1);
}

} // namespace
