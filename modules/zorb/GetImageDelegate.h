// Pictures of the SDK's picture cache delivered to the game: the futures
// waiting for a URL, and the delegate that completes them all with one
// engine image when the picture arrives.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorb {
struct PictureDelivery;
}

namespace qf {
class TextureImage;
}

namespace qf::zorb {

class GetImageFromCacheFuture : public Future<GetImageFromCacheFuture> {
public:
    std::shared_ptr<TextureImage> m_Image;
};

// URL (UTF-8) → the futures waiting for its picture. Used on the main
// thread only.
using WaitingImageFutures = std::unordered_map<std::string, std::vector<Ref<GetImageFromCacheFuture>>>;
WaitingImageFutures& GetWaitingImageFutures();

class GetImageDelegate {
public:
    // On the main thread: every future of the URL still pending gets the one
    // engine image of the picture and finishes on the game-thread queue
    // (cancelled ones are skipped); the URL's list is emptied. A delivery
    // without a picture that converts fails them instead.
    void GetImageCallback(const ::zorb::PictureDelivery& delivery);
};

} // namespace qf::zorb
