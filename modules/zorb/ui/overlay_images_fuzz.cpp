// Any bytes as a banner's picture from the server: the view kit's decoder
// gives no image or one within its largest side, and the News banner and
// the profile's banner row show it stretched over their own box, never
// taking the picture's size, without a crash or a hang.
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_NewsViewController.h"

#include "viewkit/ImageView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::shared_ptr<qf::ui::Image> image = qf::ui::Image::imageWithData(data, size);
    if (image) {
        const qf::ui::Size picture = image->size();
        if (picture.width < 1 || picture.height < 1 || picture.width > qf::ui::Image::kLargestSide ||
            picture.height > qf::ui::Image::kLargestSide)
            std::abort();
    }

    const auto banner = std::make_shared<zorb::KOTAN_FeedBannerViewController>();
    const qf::ui::Rect box = banner->view()->frame();
    banner->setImage(image);
    if (banner->mBannerImgView()->image() != image || banner->view()->frame() != box ||
        banner->mBannerImgView()->frame().size != box.size)
        std::abort();

    const auto row = std::make_shared<zorb::KOTAN_FeedBannerCell>();
    const qf::ui::Rect rowBox = row->mBannerImgView()->frame();
    row->setImage(image);
    if (row->mBannerImgView()->image() != image || row->mBannerImgView()->frame() != rowBox)
        std::abort();
    // Taking the picture away leaves the banner blank.
    banner->setImage(nullptr);
    if (banner->mBannerImgView()->image() != nullptr)
        std::abort();
    return 0;
}
