// The device's photo album, where the player's pictures are kept outside the
// game. The host installs its album when it starts; a program without a host
// (a tool, a test) has none, and a picture given to no album is not saved.
#pragma once

#include <functional>
#include <memory>

namespace qf {

class PlatformImage;

class IPhotoAlbum {
public:
    // The album's answer: true once the picture is stored.
    using Done = std::function<void(bool saved)>;

    virtual ~IPhotoAlbum() = default;

    // Stores `image` as a new picture of the album, from any thread; `done`
    // runs on the main thread once it is stored or has failed.
    virtual void SavePicture(const std::shared_ptr<const PlatformImage>& image, Done done) = 0;

    // The installed album (null removes it); null without one.
    static void Install(std::shared_ptr<IPhotoAlbum> album);
    static std::shared_ptr<IPhotoAlbum> Get();
};

} // namespace qf
