// Builds a texture pack from a fuzzed table of contents over synthetic pages,
// then looks every image up and draws it once, with a fill beside it, through
// the sprite renderer bound to a GL renderer on a GL table that does nothing.
//
// Input: byte 0 gives the page count (bits 0-1) and whether the table sits on
// a group before the pages (bit 2); then two bytes a page, its width and
// height less one; the rest is the table of contents.
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "platform/opengles/DispatchTable.h"
#include "platform/opengles/GLES.h"
#include "qf/MemoryBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TexturePack.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class Function>
struct TexturePackFuzzNullEntry;

template <class Result, class... Arguments>
struct TexturePackFuzzNullEntry<Result(GL_APIENTRY*)(Arguments...)> {
    static Result GL_APIENTRY Call(Arguments...) { return Result(); }
};

// Every GL entry answers 0 and does nothing.
const qf::gles::DispatchTable& TexturePackFuzzNullTable()
{
    static const qf::gles::DispatchTable s_Table = [] {
        qf::gles::DispatchTable table;
#define ZT_TEXTURE_PACK_FUZZ_ENTRY(ret, name, params, args) \
    table.name = &TexturePackFuzzNullEntry<decltype(table.name)>::Call;
        QF_GLES_ENTRIES(ZT_TEXTURE_PACK_FUZZ_ENTRY)
#undef ZT_TEXTURE_PACK_FUZZ_ENTRY
        return table;
    }();
    return s_Table;
}

// The renderer the sprites draw through, made once: without a context
// binder its frames send GL nothing, and the null table takes what would.
m3g::OpenGLESRenderer* TexturePackFuzzRenderer()
{
    static m3g::OpenGLESRenderer* s_Renderer = [] {
        qf::gles::SetOverrideTable(&TexturePackFuzzNullTable());
        qf::gles::Init(2);
        auto* renderer = new m3g::OpenGLESRenderer(nullptr);
        renderer->_incRef();
        return renderer;
    }();
    return s_Renderer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const int pageCount = data[0] & 3;
    const bool onGroup = (data[0] & 4) != 0;
    size_t offset = 1;
    if (size < offset + 2 * static_cast<size_t>(pageCount))
        return 0;

    qf::m3g::Object3DVector objects;
    const qf::MemoryBuffer contents(data + offset + 2 * pageCount, size - offset - 2 * pageCount);
    if (onGroup) {
        midp::ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
        group->SetUserData(qf::TexturePack::kTableOfContentsUserData, contents);
        objects.emplace_back(group.get());
    }
    for (int page = 0; page < pageCount; ++page, offset += 2) {
        midp::ReferenceCountedPointer<m3g::Image2D> image(
            new m3g::Image2D(m3g::Image2D::RGBA, data[offset] + 1, data[offset + 1] + 1));
        if (objects.empty())
            image->SetUserData(qf::TexturePack::kTableOfContentsUserData, contents);
        objects.emplace_back(image.get());
    }

    const std::shared_ptr<qf::TexturePack> pack = qf::TexturePack::Load(objects);
    if (!pack)
        __builtin_trap();
    m3g::OpenGLESRenderer* renderer = TexturePackFuzzRenderer();
    qf::SpriteGraphics sprites;
    sprites.Bind(renderer);
    float x = 0.0f;
    for (const auto& entry : pack->GetImages()) {
        const std::shared_ptr<qf::TextureImage> image = pack->GetImage(entry.first, qf::TexturePack::kImageWarningsQuiet);
        if (image != entry.second)
            __builtin_trap();
        const qf::BaseRectangle<int> dest = image->GetDestRect();
        sprites.DrawImage(image, x, 0.0f);
        sprites.DrawImage(image, x, 10.0f, x + static_cast<float>(dest.width % 512),
                          10.0f + static_cast<float>(dest.height % 512));
        sprites.FillRect(x, 0.0f, x + 4.0f, 4.0f);
        x += 8.0f;
    }
    sprites.Unbind();
    return 0;
}
