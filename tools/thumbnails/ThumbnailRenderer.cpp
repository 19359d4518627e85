#include "ThumbnailRenderer.h"

#include "OffscreenGL.h"

#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zt::thumbnails {

namespace {

// Seen from the front (+z), turned this far to the right and looking down
// this steeply: the angle a shop shows furniture at.
constexpr float kTurnDegrees = 30.0f;
constexpr float kPitchDegrees = 30.0f;
// Room around the model's box, as a share of the frame.
constexpr float kMargin = 1.08f;
constexpr float kCameraDistance = 600.0f;
// Clear: a picture's background is see-through.
constexpr uint32_t kBackground = 0x00000000u;

float Radians(float degrees)
{
    return degrees * float(M_PI) / 180.0f;
}

} // namespace

bool ReadCatalogueTypes(std::vector<CatalogueType>& types, std::string& error)
{
    qf::serialization::Database objects(qf::CString("/published/data/objects.sb"));
    if (!objects.IsValid()) {
        error = "/published/data/objects.sb does not read";
        return false;
    }
    struct Entry {
        std::string m_Super;
        std::string m_Mesh;
        bool m_Abstract = false;
        bool m_Category = false;
        int32_t m_Flags = 0;
    };
    const int32_t selectable = objects.GetEnum("ObjectFlags").GetBitValue("BuildSelectable");
    std::vector<std::string> order;
    std::map<std::string, Entry> entries;
    const qf::serialization::Array list = objects.GetRoot().GetArray("object_types");
    for (int index = 0; index < list.Size(); ++index) {
        const qf::serialization::Object type = list.GetObject(index);
        Entry entry;
        const std::string id = type.GetSymbol("typeid").c_str();
        entry.m_Super = type.GetSymbol("supertype").c_str();
        entry.m_Mesh = type.Get("mesh", "");
        entry.m_Abstract = type.Get<bool>("abstract", false);
        entry.m_Category = type.Get<int32_t>("buy_category", 0) != 0 || type.Get<int32_t>("buy_category_ext", 0) != 0;
        entry.m_Flags = type.Get<int32_t>("flags", 0);
        if (entries.emplace(id, entry).second)
            order.push_back(id);
    }
    for (const std::string& id : order) {
        const Entry& entry = entries[id];
        if (entry.m_Abstract)
            continue;
        CatalogueType type{id, "", false};
        bool category = false;
        int32_t flags = 0;
        // The chain is walked at most as many steps as there are types, so
        // a loop in the data ends.
        std::string at = id;
        for (size_t step = 0; step <= order.size() && !at.empty() && entries.count(at); ++step) {
            const Entry& link = entries[at];
            if (type.m_Mesh.empty())
                type.m_Mesh = link.m_Mesh;
            category = category || link.m_Category;
            if (flags == 0)
                flags = link.m_Flags;
            at = link.m_Super;
        }
        type.m_InCatalogue = category && (flags & selectable) != 0;
        if (!type.m_Mesh.empty())
            types.push_back(type);
    }
    return true;
}

struct ThumbnailRenderer::State {
    int m_Side = kDefaultSide;
    std::unique_ptr<zt::OffscreenGL> m_GL;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    qf::m3g::ObjectCache m_Cache;
    qf::app::test::CacheApplication m_Application{&m_Cache};
};

ThumbnailRenderer::ThumbnailRenderer(const std::string& publishedDir, int side) : m_State(std::make_unique<State>())
{
    m_State->m_Side = std::clamp(side, 1, kMaxSide);
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(publishedDir.c_str()), "/published");
    m_State->m_GL = std::make_unique<zt::OffscreenGL>(2, m_State->m_Side, m_State->m_Side);
    if (!m_State->m_GL->IsReady())
        return;
    m_State->m_Renderer = new m3g::OpenGLESRenderer(&m_State->m_Binder);
    const int pixels = m_State->m_Side;
    m_State->m_Frame = m_State->m_Renderer->CreateFrameBuffer();
    m_State->m_Frame->SetColorBuffer(m_State->m_Renderer->CreateColorRenderBuffer(pixels, pixels, 0));
    m_State->m_Frame->SetDepthBuffer(m_State->m_Renderer->CreateDepthRenderBuffer(pixels, pixels, 16, 0));
}

ThumbnailRenderer::~ThumbnailRenderer()
{
    m_State->m_Frame.reset();
    m_State->m_Renderer.reset();
    qf::gles::ContextBinder::CollectGarbage();
    m_State->m_GL.reset();
    qf::VFS::GetVFS()->Clear();
}

bool ThumbnailRenderer::IsReady() const
{
    return m_State->m_GL && m_State->m_GL->IsReady() && m_State->m_Frame && m_State->m_Frame->IsValid();
}

bool ThumbnailRenderer::Render(const std::string& mesh, qf::m3g::FramePixels& pixels, std::string& error)
{
    if (!IsReady()) {
        error = "no offscreen GL context";
        return false;
    }
    midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
    model->AssembleObject(qf::CString(mesh.c_str()), "", qf::app::Symbol(), false, false);
    if (model->GetAssemblyKind() != qf::app::Model::KIND_OBJECT || !model->GetNode()) {
        error = mesh + " does not load as a model";
        return false;
    }
    // A model that switches between a lit and an unlit look shows it lit.
    const qf::app::Symbol lit("USERID_NODE_MODEL_ON");
    if (model->GetLocator(int(lit)) != nullptr)
        model->SwitchRoot(lit);

    using namespace Vectormath::Aos;
    const Quat view = Quat::rotationY(Radians(kTurnDegrees)) * Quat::rotationX(-Radians(kPitchDegrees));
    const Vector3 right = rotate(view, Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 up = rotate(view, Vector3(0.0f, 1.0f, 0.0f));
    const auto& low = model->GetBoundingBoxMin();
    const auto& high = model->GetBoundingBoxMax();
    const Vector3 centre((low.getX() + high.getX()) * 0.5f, (low.getY() + high.getY()) * 0.5f,
                         (low.getZ() + high.getZ()) * 0.5f);
    // The half extent of the box's corners across and up the view.
    float half = 1.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 point((corner & 1) ? high.getX() : low.getX(), (corner & 2) ? high.getY() : low.getY(),
                            (corner & 4) ? high.getZ() : low.getZ());
        const Vector3 offset = point - centre;
        half = std::max({half, std::fabs(float(dot(offset, right))), std::fabs(float(dot(offset, up)))});
    }
    const Vector3 eye = centre - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * kCameraDistance;

    midp::ReferenceCountedPointer<m3g::World> world(new m3g::World());
    world->AddChild(model->GetNode());
    auto* camera = new m3g::Camera();
    camera->SetParallel(2.0f * half * kMargin, 1.0f, 1.0f, 2.0f * kCameraDistance);
    camera->SetTranslation(eye.getX(), eye.getY(), eye.getZ());
    camera->SetOrientation(view);
    world->AddChild(camera);
    world->SetActiveCamera(camera);
    midp::ReferenceCountedPointer<m3g::Background> background(new m3g::Background());
    background->SetColor(int(kBackground));
    world->SetBackground(background.get());

    m_State->m_Renderer->Bind(m_State->m_Frame);
    m_State->m_Renderer->Render(world.get());
    m_State->m_Renderer->Release();
    world->RemoveChild(model->GetNode());
    if (!m_State->m_Renderer->ReadPixels(m_State->m_Frame, pixels)) {
        error = mesh + " does not read back";
        return false;
    }
    return true;
}

} // namespace zt::thumbnails
