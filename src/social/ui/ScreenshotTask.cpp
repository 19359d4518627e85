// The picture's offscreen drawing and its conversion thread.
#include "social/ui/ScreenshotTask.h"

#include "game/IGameApplication.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Platform.h"
#include "qf/application/BaseApplication.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/Renderer.h"
#include "world/model/RenderToImage.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <string_view>
#include <utility>

namespace qf::app {

namespace {

// Draws the game's layers into an offscreen target on the caller's thread, then turns the pixels
// into a Screenshot on a second one. TakeScreenshot sizes the target, lets PerformRender draw the
// world, the icons and the town map in that order, and moves the pixels into a task. Run builds
// the texture and the album image and reports the end through its progress, which the owner polls.
// A layer is drawn only while it is found in a layer stack.
bool InLayerStack(const Layer* layer)
{
    return layer && layer->GetStack() && layer->GetStack()->FindLayerReference(*layer);
}

// The 3D town and its people: the layer the application names after its
// engine.
Layer* FindWorldLayer(LayerStack* stack)
{
    if (!stack)
        return nullptr;
    // Compares the text of the name, not its address, and takes the first match.
    for (const auto& layer : stack->GetLayers())
        if (layer && std::string_view(layer->GetName()) == "AppEngine")
            return layer.get();
    return nullptr;
}

} // namespace

ScreenshotTask::ScreenshotTask(ScreenshotFrame frame, float contentScale)
    : m_Frame(std::move(frame)), m_ContentScale(contentScale)
{
}

ScreenshotTask::~ScreenshotTask() = default;

void ScreenshotTask::Run()
{
    // Taken first: once the progress reads 1 the owner may let go, and this
    // reference keeps the task alive to the end of its body.
    std::shared_ptr<ScreenshotTask> self = std::move(m_Self);
    Ref<Screenshot> screenshot(new Screenshot());
    screenshot->GenerateTextureImage(m_Frame.pixels, m_Frame.width, m_Frame.height, m_Frame.textureWidth,
                                     m_Frame.textureHeight, m_ContentScale);
    screenshot->GenerateUIImage(m_Frame.pixels, m_Frame.width, m_Frame.height, m_ContentScale);
    m_Screenshot = std::move(screenshot);
    // Frees the raw pixels, which both images have been built from by now, even if the owner keeps
    // the task.
    m_Frame = ScreenshotFrame();
    // Must stay last: a reader that sees 1 fetches the screenshot at once, so it has to be stored
    // already.
    SetProgress(1.0f);
}

bool ScreenshotTask::StartHeld(const std::shared_ptr<ScreenshotTask>& task)
{
    if (!task)
        return false;
    // Set before Start, because Run moves this reference out on the new thread, possibly before
    // Start returns.
    task->m_Self = task;
    if (task->Start())
        return true;
    // Run will not come to release the reference, and a task that owns itself would never be
    // destroyed.
    task->m_Self.reset();
    return false;
}

// The target is bound already; the layers draw with the renderer it draws
// with, the application's.
void PerformRender(RenderToImage& /*target*/)
{
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    if (!renderer)
        return;
    const boost::intrusive_ptr<::m3g::Renderer> drawWith(renderer);
    BaseApplication* application = BaseApplication::GetBaseApplication();
    if (Layer* world = FindWorldLayer(application ? application->GetLayerStack() : nullptr); InLayerStack(world))
        world->OnDraw(drawWith);
    GameLayer* game = GameLayer::GetInstance();
    if (!game)
        return;
    if (IconLayer* icons = game->GetIconLayer(); InLayerStack(icons)) {
        // The icon layer's screenshot state is meant for this one draw, so the two calls must stay
        // paired around it.
        icons->PrepareScreenshot();
        icons->OnDraw(drawWith);
        icons->CleanupScreenshot();
    }
    if (Layer* townMap = game->GetTownMapIconLayer(); InLayerStack(townMap))
        townMap->OnDraw(drawWith);
}

// Returns null without an application or a renderer, for an empty size, or when the thread does
// not start.
std::shared_ptr<ScreenshotTask> TakeScreenshot()
{
    IGameApplication* application = GetApplication();
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    Platform* platform = Platform::GetPlatform();
    if (!application || !renderer)
        return nullptr;
    const float scale = platform ? static_cast<float>(platform->GetDefaultContentScale()) : 1.0f;
    // At scale 2 a 480 x 320 application gives a 960 x 640 picture; fractions are cut off.
    const auto width = static_cast<int32_t>(static_cast<float>(application->GetWidth()) * scale);
    const auto height = static_cast<int32_t>(static_cast<float>(application->GetHeight()) * scale);
    if (width <= 0 || height <= 0)
        return nullptr;
    ScreenshotFrame frame;
    {
        RenderToImage target(width, height, true, renderer, true);
        int x = 0, y = 0, viewportWidth = 0, viewportHeight = 0;
        // Read before the target is bound and restored after it is released, so the next normal
        // frame draws with its own viewport.
        renderer->GetViewport(x, y, viewportWidth, viewportHeight);
        if (target.BeginRender()) {
            PerformRender(target);
            target.EndRender();
        }
        renderer->SetViewport(x, y, viewportWidth, viewportHeight);
        frame.pixels = target.GetPixels();
        frame.width = target.GetWidth();
        frame.height = target.GetHeight();
        frame.textureWidth = target.GetTextureWidth();
        frame.textureHeight = target.GetTextureHeight();
    }
    auto task = std::make_shared<ScreenshotTask>(std::move(frame), scale);
    if (!ScreenshotTask::StartHeld(task))
        return nullptr;
    return task;
}

} // namespace qf::app
