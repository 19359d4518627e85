// Loading the published interface set, instancing and stepping a layout,
// switching its language, and drawing it offscreen.
#include "LayoutViewer.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/Symbol.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/Widget.h"

#include <cmath>
#include <string_view>
#include <sys/stat.h>

namespace zt::layoutviewer {

namespace {

// The packs the game loads before its first screen, in its order.
constexpr const char* kStartupPacks[] = {
    "/published/texturepacks_ui/ui_bg_loading.m3g",
    "/published/texturepacks_ui/common.m3g",
    "/published/texturepacks_ui/alphamask.m3g",
};
// The start-up pack whose "__glyphs" region the glyph atlas draws into.
constexpr const char* kGlyphsPackPath = "/published/texturepacks_ui/common.m3g";
// What the frame shows where the layout draws nothing: opaque black.
constexpr int kViewerClearColor = static_cast<int>(0xFF000000u);

bool ViewerFolderExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// The layer the open layout is the root of.
class ViewerLayer : public qf::scene2d_new::Scene2DLayer {
public:
    ViewerLayer() : Scene2DLayer("LayoutViewer") {}
};

// Offscreen there is nothing to bind or present: the viewer reads back.
class ViewerContextBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

LayoutViewer::LayoutViewer()
    : m_Layer(std::make_unique<ViewerLayer>()), m_Binder(std::make_unique<ViewerContextBinder>())
{
}

LayoutViewer::~LayoutViewer()
{
    ReleaseTarget();
}

void LayoutViewer::ReleaseTarget()
{
    if (!m_Renderer)
        return;
    m_Frame.reset();
    m_Renderer.reset();
    m_Background.reset();
    qf::gles::ContextBinder::CollectGarbage();
}

int LayoutViewer::GetFrameWidth() const
{
    return m_Root ? m_Layer->GetWidth() : 0;
}

int LayoutViewer::GetFrameHeight() const
{
    return m_Root ? m_Layer->GetHeight() : 0;
}

bool LayoutViewer::Mount(const std::string& language, std::string& error)
{
    const std::string strings = m_Published + "/strings/" + language;
    const std::string localized = m_Published + "/texturepacks_ui/localized/" + language;
    if (!ViewerFolderExists(strings) || !ViewerFolderExists(localized)) {
        error = "no folders for the language \"" + language + "\" in " + m_Published;
        return false;
    }
    // The mount table cannot drop one mount, so it is made afresh: the
    // published tree, then the language's strings over it and its localised
    // packs over theirs, as the game mounts them.
    qf::VFS* vfs = qf::VFS::GetVFS();
    auto files = std::make_shared<qf::PosixFileSystem>();
    vfs->Clear();
    vfs->Mount(files, qf::CString(m_Published.c_str()), "/published");
    vfs->Mount(files, qf::CString(strings.c_str()), "/published");
    vfs->Mount(files, qf::CString(localized.c_str()), "/published/texturepacks_ui/localized");
    m_Language = language;
    return true;
}

bool LayoutViewer::Load(const std::string& publishedFolder, const std::string& language, std::string& error)
{
    if (!ViewerFolderExists(publishedFolder)) {
        error = "no published folder at " + publishedFolder;
        return false;
    }
    m_Published = publishedFolder;
    if (!Mount(language, error))
        return false;
    // Glyphs are drawn into the host's bitmap contexts, as in the game.
    qf::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().SetContextFactory(&qf::IGraphicsContext::Create);
    using qf::scene2d_new::layouts::LayoutCache;
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    cache->LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
    cache->LoadLayouts("/published/layouts/layouts.sb", false);
    // The packs load in the game's order; once the common pack is in, its
    // glyph region is handed to the atlas, whose glyphs go there first.
    for (const char* pack : kStartupPacks) {
        cache->LoadTexturePack(pack);
        if (std::string_view(pack) != kGlyphsPackPath)
            continue;
        const std::shared_ptr<qf::TexturePack> common = cache->FindTexturePack(kGlyphsPackPath);
        if (common && common->IsValid())
            qf::SpriteGraphics::GetSpriteGraphics().AddGlyphTextureImage(
                common->GetImage(qf::TexturePack::kGlyphsImageName, qf::TexturePack::kImageWarningsOn));
    }
    cache->ReloadTexturePack(kLocalizedPackPath);
    for (const LayoutCache::TexturePackEntry& entry : cache->GetTexturePacks()) {
        if (!entry.second || !entry.second->IsValid()) {
            error = std::string("the texture pack ") + entry.first.c_str() + " is not valid";
            return false;
        }
    }
    if (cache->GetTexturePacks().size() != std::size(kStartupPacks) + 1) {
        error = "a start-up texture pack did not load from " + publishedFolder;
        return false;
    }
    m_Strings.LoadStringTable(kStringTablePath);
    m_Strings.LoadStringTable(kMainStringTablePath);
    return true;
}

bool LayoutViewer::Open(const std::string& layout, float width, float height, std::string& error)
{
    using qf::scene2d_new::layouts::LayoutCache;
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    if (!cache->GetLayoutData(qf::CString(layout.c_str()))) {
        error = "no layout is named \"" + layout + "\"";
        return false;
    }
    m_Root = cache->GetLayout(qf::CString(layout.c_str()), width, height);
    const int frameWidth = static_cast<int>(std::lround(m_Root->GetRight() - m_Root->GetLeft()));
    const int frameHeight = static_cast<int>(std::lround(m_Root->GetBottom() - m_Root->GetTop()));
    if (frameWidth <= 0 || frameHeight <= 0) {
        error = "the layout \"" + layout + "\" has no size: give one";
        m_Root.reset();
        return false;
    }
    m_Layer->SetSize(frameWidth, frameHeight);
    m_Layer->SetRoot(m_Root);
    Localize();
    return true;
}

void LayoutViewer::Localize()
{
    if (!m_Root)
        return;
    m_Layer->OnEvent(qf::scene2d_new::layouts::LocalizeLayoutEvent(&m_Strings));
}

bool LayoutViewer::StartClip(const char* name)
{
    if (!m_Root)
        return false;
    const qf::Symbol clip(name);
    bool started = m_Root->SetAnimation(clip, 0.0f, false, 1.0f);
    m_Root->ForEachDeepNoCopy([&](const qf::scene2d_new::NodePtr& node) {
        if (node && node->SetAnimation(clip, 0.0f, false, 1.0f))
            started = true;
    });
    return started;
}

void LayoutViewer::Step(int milliseconds)
{
    if (m_Root)
        m_Layer->OnUpdate(qf::Timestep(milliseconds));
}

bool LayoutViewer::Deliver(const qf::Event& event)
{
    return m_Root && m_Layer->OnEvent(event);
}

bool LayoutViewer::ChangeLanguage(const std::string& language, std::string& error)
{
    if (!Mount(language, error))
        return false;
    using qf::scene2d_new::layouts::LayoutCache;
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    m_Strings.ReloadStringTables();
    cache->ReloadTexturePack(kLocalizedPackPath);
    if (!m_Root)
        return true;
    Localize();
    std::vector<std::shared_ptr<qf::TexturePack>> packs;
    for (const LayoutCache::TexturePackEntry& entry : cache->GetTexturePacks())
        packs.push_back(entry.second);
    m_Layer->OnEvent(qf::scene2d_new::layouts::TexturePackChangedLayoutEvent(packs, true));
    return true;
}

bool LayoutViewer::Draw(qf::m3g::FramePixels& pixels, std::string& error)
{
    if (!m_Root) {
        error = "no layout is open";
        return false;
    }
    const int width = m_Layer->GetWidth();
    const int height = m_Layer->GetHeight();
    if (!m_Renderer) {
        m_Renderer = new ::m3g::OpenGLESRenderer(m_Binder.get());
        m_Background = new ::m3g::Background();
        m_Background->SetColor(kViewerClearColor);
    }
    // A layout of another size gets a target of its own from the same
    // renderer: a renderer gives back the textures it uploaded when it goes,
    // and the packs' pictures keep no pixels once uploaded, so a second
    // renderer would draw them black.
    if (!m_Frame || width != m_FrameWidth || height != m_FrameHeight) {
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(width, height, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(width, height, 16, 0));
        m_FrameWidth = width;
        m_FrameHeight = height;
        qf::gles::ContextBinder::CollectGarbage();
    }
    if (!m_Frame || !m_Frame->IsValid()) {
        error = "no offscreen target of " + std::to_string(width) + " x " + std::to_string(height) + " could be made";
        return false;
    }
    m_Renderer->Bind(m_Frame);
    m_Renderer->Clear(m_Background.get());
    m_Layer->OnPrepare(m_Renderer);
    m_Layer->OnDraw(m_Renderer);
    m_Renderer->Release();
    if (!m_Renderer->ReadPixels(m_Frame, pixels)) {
        error = "the frame could not be read back";
        return false;
    }
    return true;
}

} // namespace zt::layoutviewer
