/*
 * Settles the futures parked under a picture's URL: the callback takes their list out of the
 * shared map, converts the picture once, and completes each pending future through the game-thread
 * queue.
 */
#include "zorb/GetImageDelegate.h"

#include "zorb/PngTextureImage.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/PictureImageCache.h"

namespace qf::zorb {

WaitingImageFutures& GetWaitingImageFutures()
{
    static WaitingImageFutures s_Waiting;
    return s_Waiting;
}

void GetImageDelegate::GetImageCallback(const ::zorb::PictureDelivery& delivery)
{
    WaitingImageFutures& waiting = GetWaitingImageFutures();
    const auto found = waiting.find(delivery.url);
    if (found == waiting.end() || found->second.empty())
        return;
    // The URL's entry stays, emptied.
    std::vector<Ref<GetImageFromCacheFuture>> futures;
    // The loop below walks a local list, which later additions to the map cannot disturb.
    futures.swap(found->second);
    const std::shared_ptr<TextureImage> image = delivery.image ? UIImageToTextureImage(*delivery.image) : nullptr;
    FutureQueue* queue = GetGameThreadFutureQueue();
    for (const Ref<GetImageFromCacheFuture>& future : futures) {
        if (future->GetState() != FutureStatePending)
            continue;
        if (image) {
            // Stored before the future finishes, so that whoever sees it finished finds the image.
            future->m_Image = image;
            future->SetFutureFinished(queue);
        } else {
            future->SetFutureFailed(queue);
        }
    }
}

} // namespace qf::zorb
