// Test support for the interface's render tests: the published layouts and
// common pack drawn with the two-locale fixture's fonts, texts and localised
// packs, mounted the way start-up mounts a language, so that a picture
// changes with a layout but not with the game's wording.
#pragma once

#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TexturePack.h"
#include "ui/StringHelper.h"

#include <memory>
#include <string>

namespace zt {

inline constexpr const char* kTwoLocalesLocalizedPack = "/published/texturepacks_ui/localized/ui_localized.m3g";

// Mounts the published layouts, interface packs and locales, the fixture's
// tree over them at "/published", and the language's string and localised
// pack folders over that (a later mount wins file by file); then reloads the localised pack and the string
// tables. The first call (`first`) also loads the fixture's fonts, the
// layouts and the common pack with its glyph image into the layout cache:
// once per GL context, whose textures the pack's images become.
inline bool MountTwoLocalesInterface(const char* language, bool first)
{
    const std::string published = ZT_PUBLISHED_CONTENT_DIR;
    const std::string fixture = ZT_FIXTURES_DIR "/two-locales";
    auto files = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    // Mounted over what is there, never cleared: other tests of the process
    // keep their own mounts (their layouts' folder among them).
    vfs->Mount(files, qf::CString((published + "/layouts").c_str()), "/published/layouts");
    vfs->Mount(files, qf::CString((published + "/texturepacks_ui").c_str()), "/published/texturepacks_ui");
    vfs->Mount(files, qf::CString((published + "/data").c_str()), "/published/data");
    vfs->Mount(files, qf::CString(fixture.c_str()), "/published");
    vfs->Mount(files, qf::CString((fixture + "/strings/" + language).c_str()), "/published");
    vfs->Mount(files, qf::CString((fixture + "/texturepacks_ui/localized/" + language).c_str()),
               "/published/texturepacks_ui/localized");

    using qf::scene2d_new::layouts::LayoutCache;
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    if (first) {
        qf::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().SetContextFactory(&qf::IGraphicsContext::Create);
        cache->LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
        cache->LoadLayouts("/published/layouts/layouts.sb", false);
        // Loaded afresh: a pack that an earlier test of this process loaded
        // holds textures of that test's GL context, which is gone.
        cache->ReloadTexturePack("/published/texturepacks_ui/common.m3g");
        const std::shared_ptr<qf::TexturePack> common =
            cache->FindTexturePack("/published/texturepacks_ui/common.m3g");
        if (!common || !common->IsValid())
            return false;
        qf::SpriteGraphics::GetSpriteGraphics().AddGlyphTextureImage(
            common->GetImage(qf::TexturePack::kGlyphsImageName, qf::TexturePack::kImageWarningsOn));
    }
    cache->ReloadTexturePack(kTwoLocalesLocalizedPack);
    qf::app::StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    return true;
}

} // namespace zt
