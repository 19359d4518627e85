/*
 * Draws furniture models and dressed Zebs into an offscreen GL frame and hands back the pixels on
 * a see-through background. The constructor mounts the published data and sets up the context,
 * renderer and frame, and later calls share these through State. Render and RenderZeb each
 * assemble a model and work out a box to frame, then pass both to Draw, which places a parallel
 * camera, renders and reads back. Zebs also need the appearance tables, which LoadAppearance loads
 * once. ReadCatalogueTypes stands apart: it reads the object types through the same mount and
 * needs no GL.
 */
#include "ThumbnailRenderer.h"

#include "CreationPictures.h"
#include "OffscreenGL.h"

#include "maz/MAZModelFactory.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MAZModelAssembly.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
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
// A Zeb is seen nearly face on, as the creation screen's camera sees it.
constexpr float kZebTurnDegrees = 20.0f;
constexpr float kZebPitchDegrees = 10.0f;
// Room around the model's box, as a share of the frame.
constexpr float kMargin = 1.08f;
// The projection is parallel, so this distance does not change the size of the model in the
// picture. It sets how much depth fits between the clipping planes, with the model in the middle.
constexpr float kCameraDistance = 600.0f;
// Clear: a picture's background is see-through.
constexpr uint32_t kBackground = 0x00000000u;
// The starting value for an empty box: low begins here and high at its negative, so low above high
// means that no vertex was found.
constexpr float kFloatMax = 3.0e38f;

float Radians(float degrees)
{
    return degrees * float(M_PI) / 180.0f;
}

// Grows [low, high] by the drawn meshes' vertices below `node`, moved by
// the transforms down to them (a skinned body in its rest pose).
void GrowByMeshes(::m3g::Node* node, const Vectormath::Aos::Matrix4& above, float low[3], float high[3])
{
    // A node that is switched off hides its whole subtree, so nothing below it may widen the box.
    if (node == nullptr || !node->GetRenderingEnable())
        return;
    Vectormath::Aos::Matrix4 local;
    node->GetCompositeTransform(local);
    const Vectormath::Aos::Matrix4 matrix = above * local;
    if (::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            GrowByMeshes(group->GetChild(i), matrix, low, high);
    }
    ::m3g::Mesh* mesh = ::m3g::m3g_cast<::m3g::Mesh>(node);
    ::m3g::VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    // Filled in by GetPositions as scale, then the bias for x, y and z. A stored 40 with scale 0.5
    // and an x bias of 10 stands for x = 30.
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    ::m3g::VertexArray* positions = buffer ? buffer->GetPositions(scaleBias) : nullptr;
    if (!positions || positions->GetComponentCount() < 3 || positions->GetVertexCount() <= 0)
        return;
    const int components = positions->GetComponentCount();
    // The array's own component count is the stride. Components after the third are read but not
    // used.
    std::vector<float> values(size_t(positions->GetVertexCount()) * size_t(components));
    positions->Get(0, positions->GetVertexCount(), values.data());
    for (int v = 0; v < positions->GetVertexCount(); ++v) {
        const float* p = &values[size_t(v) * size_t(components)];
        const Vectormath::Aos::Point3 at(scaleBias[0] * p[0] + scaleBias[1], scaleBias[0] * p[1] + scaleBias[2],
                                         scaleBias[0] * p[2] + scaleBias[3]);
        // Multiplying a Point3 applies the matrix's translation as well, which a Vector3 would
        // leave out.
        const Vectormath::Aos::Vector4 moved = matrix * at;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], float(moved.getElem(axis)));
            high[axis] = std::max(high[axis], float(moved.getElem(axis)));
        }
    }
}

} // namespace

// Works in two passes: the first collects what each type states itself, the second resolves each
// concrete type along its supertypes. Supertypes may therefore come later in the list than the
// types that use them. The path needs /published mounted, which a ThumbnailRenderer does for as
// long as it lives. Results are appended to `types`, which is not cleared.
bool ReadCatalogueTypes(std::vector<CatalogueType>& types, std::string& error)
{
    qf::serialization::Database objects(qf::CString("/published/data/objects.sb"));
    if (!objects.IsValid()) {
        error = "/published/data/objects.sb does not read";
        return false;
    }
    // A type's own values before inheritance. An empty mesh or flags of 0 mean that the value is
    // taken from further up the chain.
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
        // The first entry with an id wins and later duplicates are dropped. `order` keeps the
        // list's order, which the map, sorted by id, would lose.
        if (entries.emplace(id, entry).second)
            order.push_back(id);
    }
    for (const std::string& id : order) {
        const Entry& entry = entries[id];
        // Abstract types are left out of the result but stay in `entries`, because concrete types
        // inherit through them.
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
            // The nearest type that names a mesh supplies it, while a buy category anywhere on the
            // chain is enough. Flags come whole from the nearest type with any set and are not
            // merged: own flags of 1 under a supertype's 4 give 1, not 5.
            if (type.m_Mesh.empty())
                type.m_Mesh = link.m_Mesh;
            category = category || link.m_Category;
            if (flags == 0)
                flags = link.m_Flags;
            at = link.m_Super;
        }
        type.m_InCatalogue = category && (flags & selectable) != 0;
        // Types without a mesh are dropped since there is nothing to draw. Those outside the
        // catalogue are kept and merely marked by m_InCatalogue.
        if (!type.m_Mesh.empty())
            types.push_back(type);
    }
    return true;
}

// Order matters here: the renderer is given the binder's address, and the application and the
// appearance factory are given the cache's. Members are destroyed in reverse, so what is pointed
// at must be declared first.
struct ThumbnailRenderer::State {
    int m_Side = kDefaultSide;
    std::unique_ptr<zt::OffscreenGL> m_GL;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    qf::m3g::ObjectCache m_Cache;
    qf::app::test::CacheApplication m_Application{&m_Cache};
    std::unique_ptr<qf::app::MAZModelFactory> m_Appearance;
};

ThumbnailRenderer::ThumbnailRenderer(const std::string& publishedDir, int side) : m_State(std::make_unique<State>())
{
    m_State->m_Side = std::clamp(side, 1, kMaxSide);
    // Mounted before the GL check, so reading the catalogue and the appearance tables works even
    // when no context could be made.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(publishedDir.c_str()), "/published");
    m_State->m_GL = std::make_unique<zt::OffscreenGL>(2, m_State->m_Side, m_State->m_Side);
    // Leaves the renderer and the frame null, which IsReady reports and Render and RenderZeb check
    // before drawing.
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
    // The application holds a plain pointer to the factory, so it is cleared before the factory
    // goes.
    m_State->m_Application.m_Factory = nullptr;
    m_State->m_Appearance.reset();
    qf::app::AnimData3D::ClearCache();
    // The cached textures' GL names go while the context is still there.
    m_State->m_Cache.ClearObjects();
    m_State->m_Frame.reset();
    m_State->m_Renderer.reset();
    // Runs after the cache, frame and renderer have let go of their GL objects and before the
    // context is destroyed, since GL names can only be deleted while their context exists.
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
    // Done before the box is read and the node is drawn, so both belong to the chosen look. Models
    // without this locator are left as they are.
    if (model->GetLocator(int(lit)) != nullptr)
        model->SwitchRoot(lit);
    const auto& boxLow = model->GetBoundingBoxMin();
    const auto& boxHigh = model->GetBoundingBoxMax();
    const float low[3] = {boxLow.getX(), boxLow.getY(), boxLow.getZ()};
    const float high[3] = {boxHigh.getX(), boxHigh.getY(), boxHigh.getZ()};
    if (!Draw(model->GetNode(), low, high, kTurnDegrees, kPitchDegrees, true, pixels)) {
        error = mesh + " does not read back";
        return false;
    }
    return true;
}

bool ThumbnailRenderer::LoadAppearance(std::string& error)
{
    // The factory is built on the first call and kept, even when no database was read, so later
    // calls repeat the same answer without loading again. The modifications go on after the
    // databases they change.
    if (!m_State->m_Appearance) {
        m_State->m_Appearance = std::make_unique<qf::app::MAZModelFactory>(&m_State->m_Cache);
        m_State->m_Appearance->AddDatabases();
        m_State->m_Appearance->ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        qf::app::MAZModelAssembly::Install(*m_State->m_Appearance);
        m_State->m_Application.m_Factory = m_State->m_Appearance.get();
    }
    if (!m_State->m_Appearance->HasDatabases()) {
        error = "no appearance database below /published/data reads";
        return false;
    }
    return true;
}

const qf::app::MAZModelFactory* ThumbnailRenderer::GetAppearance() const
{
    return m_State->m_Appearance.get();
}

// Answers false until LoadAppearance has run. It assembles the Zeb and looks for at least one
// drawn vertex: with none, low stays above high. No GL frame is needed.
bool ThumbnailRenderer::HasPeopleModel(const qf::app::MAZDescription& record)
{
    if (!m_State->m_Appearance)
        return false;
    midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
    model->AssembleZeb(record, 0);
    float low[3] = {kFloatMax, kFloatMax, kFloatMax};
    float high[3] = {-kFloatMax, -kFloatMax, -kFloatMax};
    GrowByMeshes(model->GetNode(), Vectormath::Aos::Matrix4::identity(), low, high);
    return low[1] <= high[1];
}

bool ThumbnailRenderer::RenderZeb(const CreationPicture& picture, qf::m3g::FramePixels& pixels, std::string& error)
{
    if (!IsReady()) {
        error = "no offscreen GL context";
        return false;
    }
    if (!LoadAppearance(error))
        return false;
    midp::ReferenceCountedPointer<qf::app::Model> model(new qf::app::Model());
    model->AssembleZeb(picture.m_Record, 0);
    if (model->GetAssemblyKind() != qf::app::Model::KIND_ZEB || !model->GetNode()) {
        error = picture.m_Name + ": the Zeb does not assemble";
        return false;
    }
    const qf::app::Symbol idle("ANIM_IDLE");
    if (model->GetAnimPlayer() && model->GetAnimPlayer()->HasAnim(idle)) {
        // Started without blending and updated by zero time before the box is measured, so
        // measuring and drawing see the model in the same state.
        model->GetAnimPlayer()->StartAnim(idle, qf::app::AnimPlayer3D::OPTION_NO_BLENDING);
        model->UpdateAnim(0, false);
    }
    float low[3] = {kFloatMax, kFloatMax, kFloatMax};
    float high[3] = {-kFloatMax, -kFloatMax, -kFloatMax};
    GrowByMeshes(model->GetNode(), Vectormath::Aos::Matrix4::identity(), low, high);
    if (low[1] > high[1]) {
        error = picture.m_Name + ": the Zeb has nothing to draw";
        return false;
    }
    // The body region: a band of the height, as wide as the body.
    const float height = high[1] - low[1];
    // The height is taken before either end moves, as both ends are shares of the full body. With
    // feet at 0 and a height of 180, a region from 0.38 to 0.82 becomes 68.4 to 147.6.
    const float bottom = low[1] + height * picture.m_Bottom;
    low[1] = bottom;
    high[1] = low[1] + height * (picture.m_Top - picture.m_Bottom);
    // Framed on the band's height: the arms beside a head or the other foot
    // may leave the picture, the region itself fills it.
    if (!Draw(model->GetNode(), low, high, kZebTurnDegrees, kZebPitchDegrees, false, pixels)) {
        error = picture.m_Name + " does not read back";
        return false;
    }
    return true;
}

// Draws `node` fitted to the box in a square picture. With acrossToo the box's width counts
// towards the fit as well as its height; without it, parts to the sides may be cut off. The caller
// must have checked IsReady.
bool ThumbnailRenderer::Draw(::m3g::Node* node, const float low[3], const float high[3], float turnDegrees,
                             float pitchDegrees, bool acrossToo, qf::m3g::FramePixels& pixels)
{
    using namespace Vectormath::Aos;
    // The pitch is applied first and the turn after it, so the tilt is about the camera's own
    // sideways axis and the picture stays level.
    const Quat view = Quat::rotationY(Radians(turnDegrees)) * Quat::rotationX(-Radians(pitchDegrees));
    const Vector3 right = rotate(view, Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 up = rotate(view, Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 centre((low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, (low[2] + high[2]) * 0.5f);
    // The half extent of the box's corners across and up the view.
    float half = 1.0f;
    // The three bits of `corner` choose the low or high end of x, y and z: corner 5 is high x, low
    // y, high z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 point((corner & 1) ? high[0] : low[0], (corner & 2) ? high[1] : low[1],
                            (corner & 4) ? high[2] : low[2]);
        const Vector3 offset = point - centre;
        const float across = acrossToo ? std::fabs(float(dot(offset, right))) : 0.0f;
        // Starts from 1, so an empty or tiny box still gives a usable view. A box of 100 x 60 x
        // 100 turned and pitched by 30 degrees reaches about 68.3 across and 60.1 up, so half
        // becomes 68.3.
        half = std::max({half, across, std::fabs(float(dot(offset, up)))});
    }
    // Steps back from the centre against the viewing direction. At a turn and pitch of 30 degrees
    // the eye is about 260 right, 300 up and 450 in front.
    const Vector3 eye = centre - rotate(view, Vector3(0.0f, 0.0f, -1.0f)) * kCameraDistance;

    midp::ReferenceCountedPointer<m3g::World> world(new m3g::World());
    world->AddChild(node);
    auto* camera = new m3g::Camera();
    // The first argument is the full height of the view: half = 68.3 gives about 147.5 with the
    // margin. Near 1 and far 1200 leave 599 units of depth in front of the centre and 600 behind
    // it.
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
    // The node is lent to this world for one rendering. It is detached before the world goes, and
    // before the read-back, so this happens even when reading fails.
    world->RemoveChild(node);
    return m_State->m_Renderer->ReadPixels(m_State->m_Frame, pixels);
}

} // namespace zt::thumbnails
