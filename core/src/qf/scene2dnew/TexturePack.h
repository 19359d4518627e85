// A set of named texture images read from a scene file: its images are the
// texture pages, and its first object carries the table of contents that
// names every image and says where on which page it lies.
#pragma once

#include "qf/String.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <memory>

namespace qf {

class TextureImage;

class TexturePack {
public:
    // Whether a look-up that finds nothing is noted; a miss answers empty
    // either way.
    enum GetImageWarnings : int {
        kImageWarningsOn = 0,
        kImageWarningsQuiet = 1,
    };

    // The user data of the first object that holds the table of contents.
    static constexpr int kTableOfContentsUserData = 500;
    // The image that untextured fills of a page borrow.
    static const char kBlankImageName[];
    // The region the glyph atlas takes.
    static const char kGlyphsImageName[];

    // No images, premultiplied colours.
    TexturePack();
    virtual ~TexturePack();
    TexturePack(const TexturePack&) = delete;
    TexturePack& operator=(const TexturePack&) = delete;

    // The image of that name, or empty.
    virtual std::shared_ptr<TextureImage> GetImage(const CString& name,
                                                   GetImageWarnings warnings = kImageWarningsOn) const;

    // True when the pack holds at least one image.
    bool IsValid() const { return !m_Images.empty(); }
    bool IsAlphaPremultiplied() const { return m_Premultiplied; }
    // The bytes of the pack's pages, every level counted, as the memory a
    // holder of the pack keeps in use.
    size_t GetMemorySize() const { return m_MemorySize; }

    // Every image by name, for tools and checks that walk the whole pack.
    struct NameHash {
        size_t operator()(const CString& name) const;
    };
    using ImageMap = vnstl::hash_map<CString, std::shared_ptr<TextureImage>, NameHash>;
    const ImageMap& GetImages() const { return m_Images; }

    // Reads the scene file at `path` through the default object cache when
    // there is one, else directly; a file that gives no objects gives a pack
    // without images.
    static std::shared_ptr<TexturePack> Load(const CString& path);
    // Builds a pack from a scene file's objects; always a pack, possibly
    // without images.
    static std::shared_ptr<TexturePack> Load(const m3g::Object3DVector& objects);

private:
    ImageMap m_Images;
    bool m_Premultiplied = true;
    size_t m_MemorySize = 0;
};

} // namespace qf
