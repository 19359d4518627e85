// Reads a texture pack: its pages from the scene file's images, its images
// from the table of contents in the first object's user data.
#include "qf/scene2dnew/TexturePack.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryInputStream.h"
#include "qf/Symbol.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundStructLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/StructLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qf {

const char TexturePack::kBlankImageName[] = "__blank";
const char TexturePack::kGlyphsImageName[] = "__glyphs";

namespace {

using PageVector = vnstl::vector<midp::ReferenceCountedPointer<::m3g::Texture2D>>;

// Every image of the list, in order, as a page: base level only, linear,
// clamped at the edges.
PageVector TexturePackMakePages(const m3g::Object3DVector& objects)
{
    PageVector pages;
    for (const auto& object : objects) {
        ::m3g::Image2D* image = ::m3g::m3g_cast<::m3g::Image2D>(object.get());
        if (!image)
            continue;
        midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(image));
        texture->SetFiltering(::m3g::Texture2D::FILTER_BASE_LEVEL, ::m3g::Texture2D::FILTER_LINEAR);
        texture->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
        pages.push_back(texture);
    }
    return pages;
}

// The stored "Rectangle" bound to the engine's integer rectangle.
serialization::StructLayout TexturePackRectangleLayout()
{
    serialization::StructLayout layout;
    const serialization::FieldType int32(serialization::TYPE_INT32, 0);
    layout.AddFieldInfoInternal("x", offsetof(BaseRectangle<int>, x), int32);
    layout.AddFieldInfoInternal("y", offsetof(BaseRectangle<int>, y), int32);
    layout.AddFieldInfoInternal("width", offsetof(BaseRectangle<int>, width), int32);
    layout.AddFieldInfoInternal("height", offsetof(BaseRectangle<int>, height), int32);
    return layout;
}

} // namespace

size_t TexturePack::NameHash::operator()(const CString& name) const
{
    return Symbol::Hash(name.c_str());
}

TexturePack::TexturePack() = default;

TexturePack::~TexturePack() = default;

std::shared_ptr<TextureImage> TexturePack::GetImage(const CString& name, GetImageWarnings) const
{
    // A miss is only ever noted, never acted on: both modes answer empty.
    auto found = m_Images.find(name);
    return found == m_Images.end() ? nullptr : found->second;
}

std::shared_ptr<TexturePack> TexturePack::Load(const CString& path)
{
    ::qf::m3g::ObjectCache* cache = ::m3g::Loader::GetDefaultObjectCache();
    return Load(cache ? cache->GetObjects(path) : ::m3g::Loader::Load(path));
}

std::shared_ptr<TexturePack> TexturePack::Load(const m3g::Object3DVector& objects)
{
    const PageVector pages = TexturePackMakePages(objects);
    auto pack = std::make_shared<TexturePack>();
    if (pages.empty())
        return pack;

    for (const auto& page : pages) {
        const ::m3g::Image2D* image = page->GetImage();
        if (!image)
            continue;
        for (int level = 0; level < std::max(image->GetNumMipMapLevels(), 1); ++level)
            pack->m_MemorySize += size_t(std::max(image->GetMipMapDataSize(level), 0));
    }

    const MemoryBuffer contents = objects.front()->GetUserData(kTableOfContentsUserData);
    if (contents.IsEmpty())
        return pack;
    MemoryInputStream stream(contents.GetData(), static_cast<uint32_t>(contents.GetSize()));
    serialization::Database database(stream);
    if (!database.IsValid())
        return pack;
    const serialization::BoundStructLayout rectangle(TexturePackRectangleLayout(),
                                                     database.GetStruct("Rectangle"));
    serialization::Object root = database.GetRoot();
    pack->m_Premultiplied = root.Get<bool>("is_alpha_premultiplied", true);

    // Every box named "__blank" counts, not only the first: each page may
    // have a blank of its own under the same name. Kept by page, in order.
    vnstl::hash_map<const ::m3g::Texture2D*, vnstl::vector<std::shared_ptr<TextureImage>>> blanks;
    const serialization::Array boxes = root.GetArray("boxes");
    const int boxCount = boxes.Size();
    for (int i = 0; i < boxCount; ++i) {
        const serialization::Object box = boxes.GetObject(i);
        const int page = box.Get<int>("texture", 0);
        const int contentScale = box.Get<int>("content_scale", 1);
        // A box on a page the file lacks would address nothing, and a scale
        // of 0 or less has no meaning: such boxes are skipped.
        if (page < 0 || page >= static_cast<int>(pages.size()) || contentScale <= 0)
            continue;
        // Both rectangles are required; a box without them is skipped too.
        BaseRectangle<int> sourceRect;
        BaseRectangle<int> destRect;
        if (!rectangle.Deserialize(box.GetObject("source_rect"), &sourceRect) ||
            !rectangle.Deserialize(box.GetObject("dest_rect"), &destRect))
            continue;
        const char* text = box.Get("name", "");
        const CString name = text ? text : "";
        const auto& texture = pages[static_cast<size_t>(page)];
        auto image = std::make_shared<TextureImage>(texture, box.Get<int>("source_width", 0),
                                                    box.Get<int>("source_height", 0), sourceRect, destRect,
                                                    pack->m_Premultiplied, contentScale);
        // The first box of a name is the image of that name.
        pack->m_Images.emplace(name, image);
        if (name == kBlankImageName)
            blanks[texture.get()].push_back(image);
    }

    // Each image takes the last blank of its page that is not itself, as if
    // every blank in turn had been handed to the images of its page.
    for (auto& entry : pack->m_Images) {
        auto found = blanks.find(entry.second->GetTexture());
        if (found == blanks.end())
            continue;
        for (auto blank = found->second.rbegin(); blank != found->second.rend(); ++blank) {
            if (*blank != entry.second) {
                entry.second->SetBlankImage(*blank);
                break;
            }
        }
    }
    return pack;
}

} // namespace qf
