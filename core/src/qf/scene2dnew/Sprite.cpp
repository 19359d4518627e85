// Sprites: drawing their image, tiling it, serving as a mask, and releasing
// it when their subtree is disposed.
#include "qf/scene2dnew/Sprite.h"

#include "qf/LogBuffer.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TexturePack.h"

#include <cstdio>
#include <string>
#include <typeinfo>
#include <unordered_set>

namespace qf::scene2d_new {

namespace {

// The image names looked up in vain, each noted once. Run-loop thread only.
std::unordered_set<std::string>& SpriteMissingImageNames()
{
    // Built on first use, so it is ready however early the first lookup comes. No name is taken
    // out again, so the set grows with the number of distinct missing names.
    static std::unordered_set<std::string> s_Names;
    return s_Names;
}

} // namespace

Sprite::Sprite() = default;

Sprite::Sprite(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : Primitive(entity)
{
}

void Sprite::SetImage(const std::shared_ptr<TextureImage>& image)
{
    m_Image = image;
    // The flag is set for a null image too, so SetImage(nullptr) keeps the sprite blank through
    // later pack changes, even forced ones.
    m_Flags |= FlagImageSetByCode;
}

void Sprite::OnDispose()
{
    m_Image.reset();
}

bool Sprite::CanUpdateRest() const
{
    // The comparison is on the exact class: a class derived from Sprite gets false here unless it
    // overrides this method and answers for its own update.
    return typeid(*this) == typeid(Sprite);
}

bool Sprite::OnEvent(const Event& event)
{
    Node::OnEvent(event);
    if (!m_Entity)
        return false;
    // The cast is unchecked and rests on the type value alone, so an event carrying this value
    // must be a TexturePackChangedLayoutEvent.
    if (event.m_Type == EventTexturePackChangedLayout)
        OnTexturePackChanged(static_cast<const layouts::TexturePackChangedLayoutEvent&>(event));
    else if (event.m_Type == EventNodeDispose)
        OnDispose();
    return false;
}

void Sprite::OnTexturePackChanged(const layouts::TexturePackChangedLayoutEvent& event)
{
    if (HasFlag(FlagImageSetByCode) || !m_Entity || (m_Image && !event.m_Force))
        return;
    const auto* entity = dynamic_cast<const layouts::ImageEntity*>(m_Entity.get());
    const CString name = entity != nullptr ? entity->GetImageName() : CString();
    for (const std::shared_ptr<TexturePack>& pack : event.m_Packs) {
        if (!pack)
            continue;
        if (std::shared_ptr<TextureImage> image = pack->GetImage(name, TexturePack::kImageWarningsOn)) {
            m_Image = std::move(image);
            return;
        }
    }
    SpriteMissingImageNames().insert(std::string(name.c_str(), name.size()));
    // Reached with an image still held only when the event forces the lookup; the old image is
    // then dropped, not shown in place of the missing one.
    m_Image.reset();
}

bool Sprite::IsImageNameReportedMissing(const CString& name)
{
    return SpriteMissingImageNames().count(std::string(name.c_str(), name.size())) != 0;
}

void Sprite::OnDraw(SpriteGraphics& graphics)
{
    // BeginRender comes last in the test, so a hidden or imageless sprite starts nothing that
    // EndRender would have to close.
    if (!m_Visible || !m_Image || !BeginRender(graphics))
        return;
    const auto* image = dynamic_cast<const layouts::ImageEntity*>(m_Entity.get());
    // A sprite whose entity is not an image entity, or that has no entity, is stretched to its
    // box.
    const int stretch = image != nullptr ? image->GetStretchMode() : layouts::ImageEntity::StretchStretch;
    switch (stretch) {
    case layouts::ImageEntity::StretchNone:
        graphics.DrawImage(m_Image, m_Left, m_Top);
        break;
    case layouts::ImageEntity::StretchStretch:
        graphics.DrawImage(m_Image, m_Left, m_Top, m_Right, m_Bottom);
        break;
    case layouts::ImageEntity::StretchRepeat:
        DrawTiled(graphics);
        break;
    default:
        break;
    }
    EndRender(graphics);
}

void Sprite::DrawTiled(SpriteGraphics& graphics)
{
    const std::shared_ptr<TextureImage>& image = m_Image;
    // For a box 100 wide and an image 40 wide, two full tiles go through DrawImage, and the last
    // 20 units show source columns 0 to 20 through DrawImageRegion.
    ForEachTile(m_Left, m_Top, m_Right, m_Bottom, image->GetWidth(), image->GetHeight(), [&](const Tile& tile) {
        if (tile.m_Full)
            graphics.DrawImage(image, tile.m_Left, tile.m_Top, tile.m_Right, tile.m_Bottom);
        else
            graphics.DrawImageRegion(image, tile.m_Left, tile.m_Top, tile.m_Right, tile.m_Bottom, 0.0f, 0.0f,
                                     tile.m_SourceRight, tile.m_SourceBottom);
    });
}

void Sprite::SetAsMask(SpriteGraphics& graphics)
{
    // SetMask stores the inverse of the transform current at its call, so the sprite's own
    // transform is needed only until Pop and the mask stays in place afterwards.
    graphics.Push();
    SetTransform(graphics);
    if (m_Image) {
        const auto* image = dynamic_cast<const layouts::ImageEntity*>(m_Entity.get());
        // Both other modes place the mask once at natural size from the top-left corner; a
        // repeating image is not tiled as a mask.
        if (image == nullptr || image->GetStretchMode() == layouts::ImageEntity::StretchStretch) {
            graphics.SetMask(m_Image, m_Left, m_Top, m_Right, m_Bottom);
        } else {
            graphics.SetMask(m_Image, m_Left, m_Top, m_Left + static_cast<float>(m_Image->GetWidth()),
                             m_Top + static_cast<float>(m_Image->GetHeight()));
        }
    }
    graphics.Pop();
}

void Sprite::DumpStack(log::LogBuffer& log, int depth)
{
    const auto* entity = dynamic_cast<const layouts::ImageEntity*>(m_Entity.get());
    const char* imageName = m_Image && entity != nullptr ? entity->GetImageName().c_str() : "unknown";
    char line[240];
    std::snprintf(line, sizeof line, "%*s- Sprite 0x%08x (%s) image %s [(%f, %f)-(%f, %f)]", depth, "",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                  m_Entity ? m_Entity->GetIdentifier().c_str() : "non-layout", imageName, m_Left,
                  m_Top, m_Right, m_Bottom);
    log(line);
}

} // namespace qf::scene2d_new
