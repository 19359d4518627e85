// A picture a user shows beside their name, and a named set of them to pick
// from. Both are kept in the social cache through their keyed archives.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

struct IdentityAvatar {
    int avatarId = 0;
    // The small, medium and large picture addresses.
    std::string imageUrl{};
    int order = 0;
    std::string imageUrlMedium{};
    std::string imageUrlLarge{};
    bool isRecent = false;
    std::string statusName{};
    int statusId = 0;
    std::string typeName{};
    int typeId = 0;
    int galleryId = 0;
    std::string galleryName{};

    Value encodeWithCoder() const;
    // A missing or mistyped key leaves its field as a new avatar has it.
    static IdentityAvatar initWithCoder(const Value& archived);
    // The server's "a;b;c" into the small, medium and large addresses; a
    // missing part leaves its address empty, parts past the third are ignored.
    void setImageUrlsFromLink(std::string_view link);
};

struct IdentityAvatarGallery {
    std::string galleryName{};
    int galleryId = 0;
    std::vector<IdentityAvatar> avatars{};
    std::string galleryText{};
    std::string statusName{};
    int statusId = 0;
    // Seconds since 1970 (UTC).
    std::optional<double> lastUpdateTime{};

    Value encodeWithCoder() const;
    static IdentityAvatarGallery initWithCoder(const Value& archived);
};

} // namespace zorb
