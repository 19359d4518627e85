/*
 * Turns avatars and galleries into keyed dictionary values and builds them again from such values.
 * A gallery nests one avatar dictionary for each of its avatars in an array, and reading it hands
 * those dictionaries back to the avatar's own decoder. The key strings tie the two directions
 * together: a key changed on one side only makes its field come back at its default. Splitting a
 * joined link into the three picture addresses is separate from the archiving.
 */
#include "zorb/core/IdentityAvatar.h"

#include "zorb/core/IdentityRecordCoding.h"

namespace zorb {

Value IdentityAvatar::encodeWithCoder() const
{
    Value out = Value::MakeDictionary();
    out.SetNumber("avatarId", avatarId);
    out.SetNumber("order", order);
    PutText(out, "imageUrl", imageUrl);
    PutText(out, "imageUrlMedium", imageUrlMedium);
    PutText(out, "imageUrlLarge", imageUrlLarge);
    out.Set("isRecent", Value::MakeBool(isRecent));
    PutText(out, "statusName", statusName);
    out.SetNumber("statusId", statusId);
    PutText(out, "typeName", typeName);
    out.SetNumber("typeId", typeId);
    out.SetNumber("galleryId", galleryId);
    PutText(out, "galleryName", galleryName);
    return out;
}

IdentityAvatar IdentityAvatar::initWithCoder(const Value& archived)
{
    IdentityAvatar avatar;
    avatar.avatarId = ReadInt(archived, "avatarId");
    avatar.order = ReadInt(archived, "order");
    avatar.imageUrl = ReadText(archived, "imageUrl");
    avatar.imageUrlMedium = ReadText(archived, "imageUrlMedium");
    avatar.imageUrlLarge = ReadText(archived, "imageUrlLarge");
    avatar.isRecent = ReadBool(archived, "isRecent");
    avatar.statusName = ReadText(archived, "statusName");
    avatar.statusId = ReadInt(archived, "statusId");
    avatar.typeName = ReadText(archived, "typeName");
    avatar.typeId = ReadInt(archived, "typeId");
    avatar.galleryId = ReadInt(archived, "galleryId");
    avatar.galleryName = ReadText(archived, "galleryName");
    return avatar;
}

// Clears all three addresses first, so a shorter link can't leave an old one behind. The link must
// therefore not view one of these three strings. For example "a;;c" gives "a", an empty medium
// address and "c".
void IdentityAvatar::setImageUrlsFromLink(std::string_view link)
{
    std::string* parts[] = {&imageUrl, &imageUrlMedium, &imageUrlLarge};
    for (std::string* part : parts)
        part->clear();
    size_t index = 0;
    size_t start = 0;
    while (index < 3) {
        // A trailing ';' puts start at the link's length, which find and substr both accept: "a;"
        // yields "a", then an empty part, and stops.
        size_t end = link.find(';', start);
        *parts[index++] = std::string(link.substr(start, end == std::string_view::npos ? link.npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

Value IdentityAvatarGallery::encodeWithCoder() const
{
    Value out = Value::MakeDictionary();
    out.SetNumber("galleryId", galleryId);
    PutText(out, "galleryName", galleryName);
    PutText(out, "galleryText", galleryText);
    PutText(out, "statusName", statusName);
    out.SetNumber("statusId", statusId);
    // With no update time the key is left out, so an unset time is not confused with time 0.
    if (lastUpdateTime)
        out.SetNumber("lastUpdateTime", *lastUpdateTime);
    Value list = Value::MakeArray();
    for (const IdentityAvatar& avatar : avatars)
        list.Append(avatar.encodeWithCoder());
    out.Set("avatars", std::move(list));
    return out;
}

IdentityAvatarGallery IdentityAvatarGallery::initWithCoder(const Value& archived)
{
    IdentityAvatarGallery gallery;
    gallery.galleryId = ReadInt(archived, "galleryId");
    gallery.galleryName = ReadText(archived, "galleryName");
    gallery.galleryText = ReadText(archived, "galleryText");
    gallery.statusName = ReadText(archived, "statusName");
    gallery.statusId = ReadInt(archived, "statusId");
    gallery.lastUpdateTime = ReadDate(archived, "lastUpdateTime");
    // Find is reached only for a dictionary. A missing or mistyped list leaves the gallery without
    // avatars, and an element that isn't a dictionary is skipped while the others keep their
    // order.
    if (const Value* list = archived.IsDictionary() ? archived.Find("avatars") : nullptr; list && list->IsArray())
        for (const Value& item : list->Elements())
            if (item.IsDictionary())
                gallery.avatars.push_back(IdentityAvatar::initWithCoder(item));
    return gallery;
}

} // namespace zorb
