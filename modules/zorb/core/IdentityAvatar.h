// A picture a user shows beside their name, and a named set of them to pick
// from. The social module fills in how they are fetched and cached.
#pragma once

#include <string>
#include <vector>

namespace zorb {

struct IdentityAvatar {
    int avatarId = 0;
    std::string imageUrl;
};

struct IdentityAvatarGallery {
    std::string galleryName;
    int galleryId = 0;
    std::vector<IdentityAvatar> avatars;
};

} // namespace zorb
