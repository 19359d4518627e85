/*
 * These tests drive the shared picture cache from a test thread that acts as the main thread,
 * against a small HTTP server on the same machine. A request goes to the cache, a worker
 * downloads, and the delivery runs when the test pumps the main thread queue. Most checks then
 * read three things: what was delivered, how many requests the server counted, and which files lie
 * in the test's own Caches folder. Because the cache is one object for the whole process, its
 * memory has to be emptied around each test.
 */
#include "zorb/core/PictureImageCache.h"

#include "zorb/core/Preferences.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "qf/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Makes a one-shade picture and returns it as JPEG bytes in a string, the form the server takes as
// a body. Tests tell pictures apart by width or height, since JPEG is lossy and shades need not
// survive exactly.
std::string PictureBytes(int width, int height, uint8_t shade)
{
    zorb::PictureImage image;
    image.m_Width = width;
    image.m_Height = height;
    image.m_Rgb.assign(size_t(width) * size_t(height) * 3, shade);
    const std::vector<uint8_t> jpeg = zorb::EncodeJpeg(image, 80);
    return std::string(jpeg.begin(), jpeg.end());
}

class ZorbPictureCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Claims the main thread for this test thread before any request is made, as the cache
        // expects its calls there.
        qf::MainThreadQueue::Get().SetMainThread();
        m_Caches = zt::MakeTempDir("zorb-pictures");
        zorb::SetPreferenceFolders(zt::MakeTempDir("zorb-pictures-documents"), m_Caches);
        // The cache outlives each test, so entries of an earlier test would otherwise answer
        // without a download. The fresh temporary folder does the same for files on disk.
        Cache().ForgetMemory();
        ASSERT_TRUE(m_Server.IsRunning());
        m_Server.SetResponse("/assets/a.jpg", 200, PictureBytes(8, 6, 90));
        m_Server.SetResponse("/assets/b.jpg", 200, PictureBytes(4, 4, 200));
    }
    void TearDown() override
    {
        // The order matters: forgetting waits for running downloads, the pump then runs what they
        // posted, and the folders are reset last, so nothing of this test reaches the next.
        Cache().ForgetMemory();
        qf::MainThreadQueue::Get().Pump();
        zorb::SetPreferenceFolders({}, {});
    }
    static zorb::PictureImageCache& Cache() { return zorb::PictureImageCache::sharedPictureImageCache(); }
    std::string Url(const char* path) const { return m_Server.GetBaseURL() + path; }

    // Pumps the main thread until `done` holds.
    static void PumpUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            qf::MainThreadQueue::Get().Pump();
            std::this_thread::yield();
        }
    }

    // Each test gets its own fixture and so its own server, which is why request counts can be
    // compared with absolute numbers.
    zt::LoopbackHttpServer m_Server;
    std::string m_Caches;
};

TEST_F(ZorbPictureCache, RequestsWhileLoadingShareOneDownloadAndAreDeliveredInOrder)
{
    std::vector<std::string> calls;
    // Only the addresses of these variables matter: they stand for three different delegates.
    int first = 0, second = 0, cancelled = 0;
    const std::string url = Url("/assets/a.jpg");
    Cache().getImageWithDelegate(&first, [&](const zorb::PictureDelivery& d) {
        calls.push_back("first");
        EXPECT_TRUE(d.image && d.image->m_Width == 8 && d.image->m_Height == 6);
        EXPECT_EQ(d.url, url);
    }, url);
    Cache().getImageWithDelegate(&cancelled, [&](const zorb::PictureDelivery&) { calls.push_back("cancelled"); }, url);
    Cache().getImageWithDelegate(&second, [&](const zorb::PictureDelivery&) { calls.push_back("second"); }, url);
    Cache().cancelDelegate(&cancelled, url);
    // This address was never given as a delegate, so cancelling it must leave the waiting
    // deliveries alone.
    Cache().cancelDelegate(&calls);
    PumpUntil([&] { return calls.size() == 2; });
    // Had the cancelled delivery survived, it would stand between the other two, as it was asked
    // second.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(m_Server.GetRequestCount("/assets/a.jpg"), 1);
    // Checked without another pump, so the file has to be written by the time the picture is
    // delivered.
    EXPECT_TRUE(std::filesystem::exists(m_Caches + "/" + zorb::PictureImageCache::FileNameOfUrl(url)));

    // Ready: a later request is delivered at once, without a download.
    bool again = false;
    Cache().getImageWithDelegate(&first, [&](const zorb::PictureDelivery& d) { again = d.image != nullptr; }, url);
    // Nothing was pumped since the request, so this holds only if the action ran inside the call
    // itself.
    EXPECT_TRUE(again);
    EXPECT_EQ(m_Server.GetRequestCount("/assets/a.jpg"), 1);
}

TEST_F(ZorbPictureCache, WarmingCallsNobodyAndTheDiskServesTheNextRun)
{
    const std::string url = Url("/assets/b.jpg");
    Cache().getImageWithDelegate(nullptr, nullptr, url);
    const std::string file = m_Caches + "/" + zorb::PictureImageCache::FileNameOfUrl(url);
    // With no delegate there is no callback to wait for, so the file's appearance is the sign that
    // the download ended.
    PumpUntil([&] { return std::filesystem::exists(file); });
    // 32 hex digits of the MD5 and 4 characters of ".jpg" make 36.
    EXPECT_EQ(zorb::PictureImageCache::FileNameOfUrl(url).size(), 36u);

    // A new run: nothing in memory, the file is there.
    Cache().ForgetMemory();
    bool delivered = false;
    int delegate = 0;
    Cache().getImageWithDelegate(&delegate, [&](const zorb::PictureDelivery& d) {
        delivered = d.image && d.image->m_Width == 4;
    }, url);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(m_Server.GetRequestCount("/assets/b.jpg"), 1);
    // Another text for the same address is another entry and another file.
    const int requests = m_Server.GetRequestCount();
    Cache().getImageWithDelegate(nullptr, nullptr, url + "?v=1");
    // This waits for the request to arrive, not for its picture; TearDown waits for the rest of
    // the download.
    PumpUntil([&] { return m_Server.GetRequestCount() == requests + 1; });
}

TEST_F(ZorbPictureCache, FailuresAreNotKeptAndBadAddressesAreNotFetched)
{
    m_Server.SetResponse("/assets/broken.jpg", 200, "not a picture");
    // The padding alone is as long as the limit and the picture's bytes take it past. As the
    // picture itself is good, an empty delivery shows the size limit at work and not a decoding
    // failure.
    zt::LoopbackHttpServer::Response huge;
    // A good picture with padding after its end, which decoders skip.
    huge.m_Body = PictureBytes(8, 6, 90) + std::string(zorb::PictureImageCache::kLargestDownload, '\0');
    m_Server.SetResponse("/assets/huge.jpg", huge);
    // m_Path is what the server counts. For the two addresses that must not be fetched it names a
    // path that nobody in this test asks for, so its count has to stay 0.
    struct Case {
        std::string m_Url;
        const char* m_Path;
        int m_Requests;
    };
    const Case cases[] = {
        {Url("/assets/missing.jpg"), "/assets/missing.jpg", 1},
        {Url("/assets/broken.jpg"), "/assets/broken.jpg", 1},
        {Url("/assets/huge.jpg"), "/assets/huge.jpg", 1},
        {"http://192.0.2.1/assets/a.jpg", "/assets/a.jpg", 0},
        {"file:///etc/passwd", "/assets/a.jpg", 0},
    };
    for (const Case& c : cases) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            bool delivered = false, empty = false;
            int delegate = 0;
            Cache().getImageWithDelegate(&delegate, [&](const zorb::PictureDelivery& d) {
                delivered = true;
                empty = !d.image;
            }, c.m_Url);
            // The callback holds references to locals of this loop pass, so the pass may not end
            // before the delivery.
            PumpUntil([&] { return delivered; });
            EXPECT_TRUE(empty) << c.m_Url;
            // Each request tries again.
            EXPECT_EQ(m_Server.GetRequestCount(c.m_Path), c.m_Requests * attempt) << c.m_Url;
        }
        EXPECT_FALSE(std::filesystem::exists(m_Caches + "/" + zorb::PictureImageCache::FileNameOfUrl(c.m_Url)));
    }
}

TEST_F(ZorbPictureCache, AddressAndIdChecks)
{
    struct UrlCase {
        const char* m_Url;
        bool m_Fetchable;
    };
    // The refused loopback look-alikes show that the whole host must match: one is a longer name
    // that merely starts with the loopback address, another puts a user name before it.
    const UrlCase urls[] = {
        {"https://pictures.example.test/a.jpg", true}, {"http://127.0.0.1:8080/a.jpg", true},
        {"http://localhost/a.jpg", true},              {"http://[::1]:99/a", true},
        {"http://example.test/a.jpg", false},          {"http://127.0.0.1.example.test/a", false},
        {"http://user@127.0.0.1/a", false},            {"ftp://127.0.0.1/a", false},
        {"https://", false},
    };
    for (const UrlCase& c : urls)
        EXPECT_EQ(zorb::PictureImageCache::IsFetchableUrl(c.m_Url), c.m_Fetchable) << c.m_Url;
    struct IdCase {
        // A std::string and not a pointer, because two of the cases are built from temporaries
        // that would be gone when the loop reads them.
        std::string m_Id;
        bool m_Valid;
    };
    // Lengths 64 and 65 lie on either side of the limit. Dots and slashes are refused because the
    // id becomes a file name.
    const IdCase ids[] = {{"12345", true}, {"user_1-a", true}, {std::string(64, 'a'), true},
                          {std::string(65, 'a'), false}, {"", false}, {"../x", false}, {"a.b", false}};
    for (const IdCase& c : ids)
        EXPECT_EQ(zorb::PictureImageCache::IsValidPictureId(c.m_Id), c.m_Valid) << c.m_Id;
}

TEST_F(ZorbPictureCache, IdKeyedPicturesAreKeptUnderTheirIdOnly)
{
    const std::string url = Url("/assets/a.jpg");
    // Both ids miss and are downloaded and delivered; the second is not a valid id, so its picture
    // must be handed over without being kept.
    for (const std::string& id : {std::string("friend_7"), std::string("../escape")}) {
        bool delivered = false;
        EXPECT_EQ(Cache().cachedImageWithID(id, url, [&](const zorb::PictureIdDelivery& d) {
            delivered = true;
            EXPECT_TRUE(d.image);
            EXPECT_EQ(d.imageID, id);
        }), nullptr);
        PumpUntil([&] { return delivered; });
    }
    const std::string kept = m_Caches + "/friend_7.jpg";
    // Waits for the file separately, so the test does not depend on it being written before the
    // delivery.
    PumpUntil([&] { return std::filesystem::exists(kept); });
    EXPECT_FALSE(std::filesystem::exists(m_Caches + "/../escape.jpg"));
    const zorb::PictureRef fromDisk = Cache().cachedImageWithID("friend_7", url, nullptr);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->m_Width, 8);
    // One download for each id in the loop; the last call was answered from the file and adds
    // none.
    EXPECT_EQ(m_Server.GetRequestCount("/assets/a.jpg"), 2);
}

TEST_F(ZorbPictureCache, MemoryIsBoundedAndGivenUpPicturesComeBackFromDisk)
{
    // Two pictures of about 17 MB each in memory: together past the bound.
    m_Server.SetResponse("/assets/big1.jpg", 200, PictureBytes(2400, 2400, 10));
    // A single shade compresses well, so these files stay below the download limit although each
    // picture is large once decoded.
    m_Server.SetResponse("/assets/big2.jpg", 200, PictureBytes(2400, 2400, 20));
    int delegate = 0, delivered = 0;
    const auto count = [&](const zorb::PictureDelivery& d) { delivered += d.image != nullptr; };
    Cache().getImageWithDelegate(&delegate, count, Url("/assets/big1.jpg"));
    PumpUntil([&] { return delivered == 1; });
    Cache().getImageWithDelegate(&delegate, count, Url("/assets/big2.jpg"));
    PumpUntil([&] { return delivered == 2; });
    EXPECT_LE(Cache().MemoryInUse(), zorb::PictureImageCache::kMemoryLimit);
    // One picture takes 2400 * 2400 * 3 = 17,280,000 bytes. Two would take 34,560,000, past the
    // limit of 33,554,432, so exactly one may remain.
    EXPECT_EQ(Cache().MemoryInUse(), size_t(2400) * 2400 * 3);
    // The first comes back from its file, at once and without a download.
    Cache().getImageWithDelegate(&delegate, count, Url("/assets/big1.jpg"));
    // No pump came before this line, so the third delivery must have happened inside the call.
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(m_Server.GetRequestCount("/assets/big1.jpg"), 1);
}

// The worker thread and the main thread meet over many downloads at once;
// run it under the thread sanitizer too.
TEST_F(ZorbPictureCache, ManyPicturesAtOnceAllArrive)
{
    constexpr int kPictures = 24;
    // Sized once and never grown, so the address of each element stays valid and can serve as that
    // picture's delegate.
    std::vector<int> delivered(kPictures, 0);
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/assets/many" + std::to_string(i) + ".jpg";
        // Widths run from 2 to 25, one for each picture, so a delivery of the wrong picture is not
        // counted below.
        m_Server.SetResponse(path, 200, PictureBytes(2 + i, 2, uint8_t(i)));
        // The same delegate asks twice for the same URL and must be called twice, while the
        // download is shared.
        for (int twice = 0; twice < 2; ++twice)
            Cache().getImageWithDelegate(&delivered[i], [&delivered, i](const zorb::PictureDelivery& d) {
                if (d.image && d.image->m_Width == 2 + i)
                    ++delivered[i];
            }, Url(path.c_str()));
    }
    PumpUntil([&] {
        for (int count : delivered)
            if (count < 2)
                return false;
        return true;
    });
    // 48 deliveries out of 24 downloads.
    EXPECT_EQ(m_Server.GetRequestCount(), kPictures);
}

} // namespace
