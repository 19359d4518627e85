/*
 * Tests how a delivered picture reaches the futures that wait for its URL. Wait puts a future into
 * the shared waiting map, GetImageCallback takes a delivery for a URL, and the harness then turns
 * the game thread until the futures' callbacks have added their names to completed. A delivery
 * with no picture, or with one that has no pixels, goes the same way but ends in the failed state.
 */
#include "zorb/GetImageDelegate.h"

#include "zorb/core/PictureImageCache.h"

#include "qf/scene2dnew/TextureImage.h"

#include "ZorbBridgeHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::zorb::GetImageFromCacheFuture;

class ImageDelivery : public ::testing::Test {
protected:
    zt::ZorbBridgeHarness bridge;
    qf::zorb::GetImageDelegate delegate;
    std::vector<std::string> completed;

    // The waiting map is not the fixture's own, so a future left pending, such as the one for
    // other.jpg, would still be there for the next test, with a callback that captures this
    // fixture.
    void TearDown() override { qf::zorb::GetWaitingImageFutures().clear(); }

    // The callback adds name to completed, which so records both which futures ended and in what
    // order. The returned reference lets a test read the future's state after the delivery has
    // emptied the URL's list.
    qf::Ref<GetImageFromCacheFuture> Wait(const std::string& url, const std::string& name)
    {
        qf::Ref<GetImageFromCacheFuture> future(new GetImageFromCacheFuture);
        future->SetCallback([this, name](GetImageFromCacheFuture*) { completed.push_back(name); });
        qf::zorb::GetWaitingImageFutures()[url].push_back(future);
        return future;
    }
    // The pixel buffer fits the sides: 3 by 2 gives 18 bytes of 0x80, and 0 by 0 gives an empty
    // buffer.
    static ::zorb::PictureDelivery Delivery(const std::string& url, int width = 3, int height = 2)
    {
        auto picture = std::make_shared<::zorb::PictureImage>();
        picture->m_Width = width;
        picture->m_Height = height;
        picture->m_Rgb.assign(size_t(width) * size_t(height) * 3, 0x80);
        return {picture, url};
    }
};

TEST_F(ImageDelivery, FuturesOfOneUrlShareOneImageOnTheGameThreadAndACancelledOneIsSkipped)
{
    const std::string url = "http://127.0.0.1:1/avatar.jpg";
    auto first = Wait(url, "first");
    auto cancelled = Wait(url, "cancelled");
    auto second = Wait(url, "second");
    auto other = Wait("http://127.0.0.1:1/other.jpg", "other");
    cancelled->SetFutureCancelled(nullptr);

    delegate.GetImageCallback(Delivery(url));
    EXPECT_TRUE(completed.empty()) << "the callbacks run on the game thread";
    ASSERT_TRUE(bridge.RunUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(first->GetState(), qf::FutureStateFinished);
    ASSERT_NE(first->m_Image, nullptr);
    EXPECT_EQ(first->m_Image, second->m_Image) << "one image for both";
    EXPECT_EQ(first->m_Image->GetWidth(), 3);
    EXPECT_EQ(cancelled->m_Image, nullptr);
    EXPECT_EQ(other->GetState(), qf::FutureStatePending);
    ASSERT_EQ(qf::zorb::GetWaitingImageFutures().count(url), 1u) << "the URL's entry stays";
    EXPECT_TRUE(qf::zorb::GetWaitingImageFutures()[url].empty());

    // A second delivery, or one nobody waits for, changes nothing.
    delegate.GetImageCallback(Delivery(url));
    delegate.GetImageCallback(Delivery("http://127.0.0.1:1/nobody.jpg"));
    // One turn lets a wrongly queued callback run before the count is checked.
    bridge.Turn();
    EXPECT_EQ(completed.size(), 2u);
    EXPECT_EQ(qf::zorb::GetWaitingImageFutures().count("http://127.0.0.1:1/nobody.jpg"), 0u);
}

TEST_F(ImageDelivery, ADeliveryWithoutAPictureFailsItsFutures)
{
    const std::string url = "http://127.0.0.1:1/missing.jpg";
    auto waiting = Wait(url, "waiting");
    delegate.GetImageCallback({nullptr, url});
    ASSERT_TRUE(bridge.RunUntil([&] { return !completed.empty(); }));
    EXPECT_EQ(waiting->GetState(), qf::FutureStateFailed);
    auto broken = Wait(url, "broken");
    // Here a picture object exists but its sides are 0, so no image can be made from it. The
    // earlier failure is still in completed, hence the wait for a size of 2.
    delegate.GetImageCallback(Delivery(url, 0, 0));
    ASSERT_TRUE(bridge.RunUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(broken->GetState(), qf::FutureStateFailed);
}

} // namespace
