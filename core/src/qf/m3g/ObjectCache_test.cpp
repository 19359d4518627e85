// The object cache's own behaviour, with file loading replaced by a script:
// sharing by normalised path, release, remembered failures, the placeholder,
// nested requests and concurrent requests.
#include "qf/m3g/ObjectCache.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "qf/Path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::CString;
using qf::m3g::Object3DVector;

// Waits for a condition for at most ten seconds; false when it never held.
bool WaitFor(std::mutex& mutex, std::condition_variable& changed, const std::function<bool()>& condition)
{
    // The condition runs with the mutex held and is tested before the first wait, so a change
    // announced before this call is still seen. The caller must not hold the mutex itself, as it
    // is taken here and is not recursive.
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), condition);
}

// A cache whose file loads run a script: by default each load makes one new
// group named after the path.
class ScriptedCache : public qf::m3g::ObjectCache {
public:
    using Script = std::function<Object3DVector(ScriptedCache& cache, const CString& path)>;

    // LoadFile reads this without taking m_Mutex, so a test sets it before it starts the threads
    // that load.
    Script m_Script;

    // The path has to be the normalised spelling, since that is what LoadFile records; any other
    // spelling reads as 0, because the map adds a zero entry for an unknown key.
    int LoadCount(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LoadCounts[path];
    }
    std::vector<std::string> LoadedPaths()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LoadedPaths;
    }

    // The vector's counted pointer takes over the new group, so the returned vector is its only
    // holder. The reference count checked after a release relies on that.
    static Object3DVector NewGroup(const CString& name)
    {
        m3g::Group* group = new m3g::Group();
        group->SetName(name);
        Object3DVector roots;
        roots.push_back(group);
        return roots;
    }

protected:
    Object3DVector LoadFile(const CString& path) override
    {
        {
            // The lock ends with this block, before the script runs: a script may ask the cache
            // for another file, which enters LoadFile again on the same thread and would lock the
            // mutex twice. Recording first also lists an outer file ahead of the files it
            // requests.
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_LoadCounts[std::string(path.c_str())];
            m_LoadedPaths.emplace_back(path.c_str());
        }
        return m_Script ? m_Script(*this, path) : NewGroup(path);
    }

private:
    std::mutex m_Mutex;
    std::map<std::string, int> m_LoadCounts;
    std::vector<std::string> m_LoadedPaths;
};

TEST(ObjectCache, PathsThatNormaliseAlikeShareOneLoad)
{
    ScriptedCache cache;
    Object3DVector first = cache.GetObjects("/models/./chair.m3g");
    Object3DVector second = cache.GetObjects("/models/chair.m3g");
    Object3DVector third = cache.GetObjects("/models/x/../chair.m3g");

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(first[0].get(), second[0].get());
    EXPECT_EQ(first[0].get(), third[0].get());
    // One entry shows two things: the second and third spellings were served from the cache, and
    // the loader was handed the normalised path, not the "/models/./chair.m3g" that was asked for.
    EXPECT_EQ(cache.LoadedPaths(), std::vector<std::string>{"/models/chair.m3g"});
    EXPECT_EQ(first[0]->GetName(), "/models/chair.m3g");
}

TEST(ObjectCache, ReleasedFilesLoadAgainWhileEarlierObjectsStayValid)
{
    struct Case {
        const char* name;
        std::function<void(qf::m3g::ObjectCache&)> release;
    };
    const Case cases[] = {
        {"release by another spelling", [](qf::m3g::ObjectCache& c) { c.ReleaseObjects("/a/../models/chair.m3g"); }},
        {"clear", [](qf::m3g::ObjectCache& c) { c.ClearObjects(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedCache cache;
        Object3DVector before = cache.GetObjects("/models/chair.m3g");
        // A second entry whose result is dropped, so that the clear case has more than one file to
        // forget.
        cache.GetObjects("/models/table.m3g");
        test.release(cache);

        ASSERT_EQ(before.size(), 1u);
        // Only this vector holds the old group now.
        EXPECT_EQ(before[0]->GetReferenceCount(), 1);
        EXPECT_EQ(before[0]->GetName(), "/models/chair.m3g");

        Object3DVector after = cache.GetObjects("/models/chair.m3g");
        ASSERT_EQ(after.size(), 1u);
        // The old group is still held by `before`, so its address cannot have been reused and
        // differing pointers really mean a new object.
        EXPECT_NE(after[0].get(), before[0].get());
        EXPECT_EQ(cache.LoadCount("/models/chair.m3g"), 2);
    }
}

TEST(ObjectCache, ReleasingOneFileKeepsTheOthers)
{
    ScriptedCache cache;
    Object3DVector table = cache.GetObjects("/models/table.m3g");
    cache.GetObjects("/models/chair.m3g");
    cache.ReleaseObjects("/models/chair.m3g");
    // Releasing a path the cache has no entry for must leave the other entries alone.
    cache.ReleaseObjects("/models/never-loaded.m3g");

    EXPECT_EQ(cache.GetObjects("/models/table.m3g")[0].get(), table[0].get());
    EXPECT_EQ(cache.LoadCount("/models/table.m3g"), 1);
}

TEST(ObjectCache, AFileThatCannotBeLoadedIsRememberedEmptyUntilReleased)
{
    ScriptedCache cache;
    bool fileExists = false;
    // The flag is captured by reference, so changing it below alters what a later load would
    // return without replacing the script.
    cache.m_Script = [&](ScriptedCache&, const CString& path) {
        return fileExists ? ScriptedCache::NewGroup(path) : Object3DVector();
    };

    EXPECT_TRUE(cache.GetObjects("/missing.m3g").empty());
    fileExists = true;
    // The file could be loaded by now, yet the answer stays empty: the stored empty vector counts
    // as an entry, which the load count of 1 confirms.
    EXPECT_TRUE(cache.GetObjects("/missing.m3g").empty());
    EXPECT_EQ(cache.LoadCount("/missing.m3g"), 1);

    cache.ReleaseObjects("/missing.m3g");
    EXPECT_EQ(cache.GetObjects("/missing.m3g").size(), 1u);
}

TEST(ObjectCache, PlaceholderIsOneBlackEightByEightRgbImageNamedExtern)
{
    qf::m3g::ObjectCache cache;
    midp::ReferenceCountedPointer<m3g::Image2D> first = cache.GetExternalImagePlaceholder();
    midp::ReferenceCountedPointer<m3g::Image2D> second = cache.GetExternalImagePlaceholder();

    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->GetName(), "extern");
    // Just the low byte of the format is compared, so bits set above it do not matter here.
    EXPECT_EQ(first->GetFormat() & 0xFF, m3g::Image2D::RGB);
    EXPECT_EQ(first->GetWidth(), 8);
    EXPECT_EQ(first->GetHeight(), 8);
    const signed char* pixels = first->GetMipMapData(0);
    ASSERT_NE(pixels, nullptr);
    // 8 x 8 pixels of 3 bytes make 192 bytes with no row padding; checking the size first keeps
    // the loop below inside the data.
    ASSERT_EQ(first->GetMipMapDataSize(0), 8 * 8 * 3);
    for (int i = 0; i < 8 * 8 * 3; ++i)
        ASSERT_EQ(pixels[i], 0) << i;
}

TEST(ObjectCache, PlaceholderRequestedByManyThreadsAtOnceIsOneImage)
{
    qf::m3g::ObjectCache cache;
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock.
    std::vector<m3g::Image2D*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Threads spin until all have been created, which makes their first calls overlap as
            // far as possible; a thread that ran early would otherwise create the image alone.
            while (!go.load())
                std::this_thread::yield();
            // The counted pointer is a temporary that is gone after this statement; the raw
            // pointer stays usable because the cache keeps its own reference.
            seen[i] = cache.GetExternalImagePlaceholder().get();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_NE(seen[0], nullptr);
    for (m3g::Image2D* image : seen)
        EXPECT_EQ(image, seen[0]);
    // Only the cache holds it now.
    EXPECT_EQ(seen[0]->GetReferenceCount(), 1);
}

// Files whose external images name files that are still being loaded on the
// same thread: the nested request gets the placeholder and each file is read
// once.
TEST(ObjectCache, NestedRequestForAFileBeingLoadedGetsThePlaceholder)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> externals; // file -> the file it requests
        std::string start;
        std::string cyclic; // the file whose nested request closes the loop
    };
    // In the second case /a.m3g starts loading and requests /b.m3g, whose load requests /a.m3g
    // again. That last request closes the loop, so the placeholder is what /b.m3g receives, while
    // /a.m3g receives the group of /b.m3g.
    const Case cases[] = {
        {"file names itself", {{"/a.m3g", "/a.m3g"}}, "/a.m3g", "/a.m3g"},
        {"two files name each other", {{"/a.m3g", "/b.m3g"}, {"/b.m3g", "/a.m3g"}}, "/a.m3g", "/a.m3g"},
        {"relative spelling of itself", {{"/d/a.m3g", "/d/./a.m3g"}}, "/d/a.m3g", "/d/a.m3g"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedCache cache;
        std::map<std::string, Object3DVector> received;
        cache.m_Script = [&](ScriptedCache& self, const CString& path) {
            const std::string file = path.c_str();
            // For two files this call runs the script again for the inner file before it returns,
            // so the inner file's entry is filled first. The lookup throws for a path the case
            // does not list, so its keys must be normalised spellings.
            received[file] = self.GetExternalTextureObjects(test.externals.at(file).c_str());
            return ScriptedCache::NewGroup(path);
        };

        Object3DVector roots = cache.GetObjects(test.start.c_str());
        ASSERT_EQ(roots.size(), 1u);
        for (const auto& [file, requested] : test.externals)
            EXPECT_EQ(cache.LoadCount(file), 1) << file;

        // The request that closed the loop got the placeholder, and the
        // placeholder was not stored as that file's objects.
        const std::string closer = [&] {
            // Requests are compared after normalising, otherwise "/d/./a.m3g" would not match
            // "/d/a.m3g". With two files, /a.m3g requests /b.m3g and is passed over, and /b.m3g is
            // returned.
            for (const auto& [file, requested] : test.externals) {
                if (CString(qf::Path::Normalize(requested.c_str())) == CString(test.cyclic.c_str()))
                    return file;
            }
            return std::string();
        }();
        const Object3DVector& placeholder = received[closer];
        ASSERT_EQ(placeholder.size(), 1u);
        EXPECT_EQ(placeholder[0].get(), static_cast<m3g::Object3D*>(cache.GetExternalImagePlaceholder().get()));
        // Asked again once loading is over, the path must give the real group. Comparing with
        // `roots` works because every case starts at its cyclic file.
        Object3DVector cached = cache.GetObjects(test.cyclic.c_str());
        ASSERT_EQ(cached.size(), 1u);
        EXPECT_EQ(cached[0].get(), roots[0].get());
    }
}

TEST(ObjectCache, ConcurrentLoadsOfOnePathBothLoadAndTheLastStoredIsKept)
{
    ScriptedCache cache;
    std::mutex mutex;
    std::condition_variable changed;
    int loadsStarted = 0;
    bool firstReturned = false;
    std::thread::id firstThread;

    cache.m_Script = [&](ScriptedCache&, const CString& path) {
        std::unique_lock<std::mutex> lock(mutex);
        // Either thread may get here first, so the roles are given by arrival and the thread's id
        // is kept for `request` to tell them apart.
        const bool isFirst = loadsStarted == 0;
        if (isFirst)
            firstThread = std::this_thread::get_id();
        ++loadsStarted;
        changed.notify_all();
        // WaitFor locks the same mutex, so it has to be free before the calls below.
        lock.unlock();
        // Both loads run at once; the second finishes only after the first
        // has stored its result and returned.
        WaitFor(mutex, changed, [&] { return loadsStarted == 2; });
        if (!isFirst)
            WaitFor(mutex, changed, [&] { return firstReturned; });
        return ScriptedCache::NewGroup(path);
    };

    Object3DVector first;
    Object3DVector second;
    auto request = [&] {
        // The flag is set only after GetObjects has returned, which is when the first result is
        // already stored; that is what lets the second load finish strictly later.
        Object3DVector roots = cache.GetObjects("/shared.m3g");
        std::lock_guard<std::mutex> lock(mutex);
        if (std::this_thread::get_id() == firstThread) {
            first = roots;
            firstReturned = true;
        } else {
            second = roots;
        }
        changed.notify_all();
    };
    std::thread a(request);
    std::thread b(request);
    a.join();
    b.join();

    EXPECT_EQ(cache.LoadCount("/shared.m3g"), 2);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Each caller got its own load, not the placeholder of a nested request.
    EXPECT_NE(first[0].get(), second[0].get());
    // The cast gives null for anything that is not an image, so a group passes and the
    // placeholder, an Image2D, would not.
    EXPECT_EQ(m3g::m3g_cast<m3g::Image2D>(first[0].get()), nullptr);
    EXPECT_EQ(m3g::m3g_cast<m3g::Image2D>(second[0].get()), nullptr);
    // The second load was held back until the first was stored, so its group replaced the first
    // one in the cache.
    EXPECT_EQ(cache.GetObjects("/shared.m3g")[0].get(), second[0].get());
}

TEST(ObjectCache, ALongLoadDoesNotHoldUpOtherThreadsCacheHits)
{
    ScriptedCache cache;
    // Loaded before the script is set, so this entry comes from the default load and does not
    // wait.
    Object3DVector cached = cache.GetObjects("/cached.m3g");

    std::mutex mutex;
    std::condition_variable changed;
    bool slowLoadStarted = false;
    bool hitDone = false;
    bool slowLoadSawHit = false;
    cache.m_Script = [&](ScriptedCache&, const CString& path) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            slowLoadStarted = true;
        }
        changed.notify_all();
        // The load stays open until the hit is done. If the cache kept its lock while loading, the
        // request for /cached.m3g would block, this wait would run out after ten seconds and the
        // result would be false.
        slowLoadSawHit = WaitFor(mutex, changed, [&] { return hitDone; });
        return ScriptedCache::NewGroup(path);
    };

    std::thread slow([&] { cache.GetObjects("/slow.m3g"); });
    // Without this wait the hit could be over before the slow load began, and the test would show
    // nothing.
    ASSERT_TRUE(WaitFor(mutex, changed, [&] { return slowLoadStarted; }));
    Object3DVector hit = cache.GetObjects("/cached.m3g");
    {
        std::lock_guard<std::mutex> lock(mutex);
        hitDone = true;
    }
    changed.notify_all();
    // The slow thread writes slowLoadSawHit without the mutex, so it is read only after the join.
    slow.join();

    EXPECT_TRUE(slowLoadSawHit);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].get(), cached[0].get());
}

TEST(ObjectCache, ExternalTexturePathsPassThroughTheHook)
{
    ScriptedCache cache;
    cache.GetExternalTextureObjects("/textures/./wood.m3g");
    // Inserts before the last four characters, the ".m3g", so "/textures/./wood.m3g" becomes
    // "/textures/./wood~small.m3g". A path shorter than four characters would make the position
    // wrap.
    cache.SetExternalTexturePathHook([](CString& path) { path.insert(path.size() - 4, "~small"); });
    // The same request now leads to a different key, so the entry stored for wood.m3g is not used
    // and a second load takes place.
    cache.GetExternalTextureObjects("/textures/./wood.m3g");
    // GetObjects does not consult the hook, so this path reaches the loader without "~small"
    // although the hook is still set.
    cache.GetObjects("/textures/stone.m3g");

    EXPECT_EQ(cache.LoadedPaths(),
              (std::vector<std::string>{"/textures/wood.m3g", "/textures/wood~small.m3g", "/textures/stone.m3g"}));
}

} // namespace
