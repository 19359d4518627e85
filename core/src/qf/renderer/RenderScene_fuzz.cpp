// Feeds arbitrary bytes to the scene file loader and draws what it returns
// with the GL renderer, once for each renderer API the GL versions give, with
// draw-call merging on. GL is a table that answers like a small driver and
// draws nothing, under a stand-in current context, so that what the file
// says about arrays, indices, bones, strips and image formats reaches the
// renderer's own reads and nothing else.
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/World.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/DispatchTable.h"
#include "platform/opengles/GLES.h"
#include "qf/MemoryInputStream.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kRenderSceneFrameSide = 64;
constexpr GLint kRenderSceneMaxSize = 2048;
const char kRenderSceneExtensions[] =
    "GL_OES_mapbuffer GL_OES_rgb8_rgba8 GL_EXT_discard_framebuffer GL_APPLE_texture_max_level";
const char kRenderSceneContextToken = 0;

std::atomic<GLuint> s_RenderSceneNextName{1};
// Each buffer object's storage, sized by its last BufferData, so that a
// write through a mapping past what the renderer asked for is a heap
// overflow the sanitizer reports; and the buffer bound to each target.
std::unordered_map<GLuint, std::vector<unsigned char>> s_RenderSceneBuffers;
GLuint s_RenderSceneBound[2] = {0, 0};

GLuint& RenderSceneBoundBuffer(GLenum target)
{
    return s_RenderSceneBound[target == GL_ELEMENT_ARRAY_BUFFER ? 1 : 0];
}

void GL_APIENTRY RenderSceneGetIntegerv(GLenum name, GLint* out)
{
    if (out == nullptr)
        return;
    switch (name) {
    case GL_MAX_TEXTURE_SIZE:
    case GL_MAX_RENDERBUFFER_SIZE:
        *out = kRenderSceneMaxSize;
        break;
    case GL_MAX_TEXTURE_IMAGE_UNITS:
    case GL_MAX_TEXTURE_UNITS:
        *out = 8;
        break;
    case GL_VIEWPORT:
        out[0] = out[1] = 0;
        out[2] = out[3] = kRenderSceneFrameSide;
        break;
    default:
        *out = 0;
        break;
    }
}

const GLubyte* GL_APIENTRY RenderSceneGetString(GLenum name)
{
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte*>(kRenderSceneExtensions);
    if (name == GL_VERSION)
        return reinterpret_cast<const GLubyte*>("OpenGL ES 2.0");
    return nullptr;
}

void GL_APIENTRY RenderSceneStatus(GLuint, GLenum name, GLint* out)
{
    if (out != nullptr)
        *out = (name == GL_COMPILE_STATUS || name == GL_LINK_STATUS) ? 1 : 0;
}

void GL_APIENTRY RenderSceneGenNames(GLsizei count, GLuint* names)
{
    for (GLsizei i = 0; names != nullptr && i < count; ++i)
        names[i] = s_RenderSceneNextName++;
}

GLuint GL_APIENTRY RenderSceneCreateObject()
{
    return s_RenderSceneNextName++;
}

GLuint GL_APIENTRY RenderSceneCreateShader(GLenum)
{
    return s_RenderSceneNextName++;
}

GLint GL_APIENTRY RenderSceneUniformLocation(GLuint, const GLchar*)
{
    return 1;
}

GLenum GL_APIENTRY RenderSceneFramebufferStatus(GLenum)
{
    return GL_FRAMEBUFFER_COMPLETE;
}

void GL_APIENTRY RenderSceneRenderbufferParameter(GLenum, GLenum name, GLint* out)
{
    if (out != nullptr)
        *out = (name == GL_RENDERBUFFER_WIDTH || name == GL_RENDERBUFFER_HEIGHT) ? kRenderSceneFrameSide : 0;
}

void GL_APIENTRY RenderSceneBindBuffer(GLenum target, GLuint name)
{
    RenderSceneBoundBuffer(target) = name;
}

void GL_APIENTRY RenderSceneBufferData(GLenum target, GLsizeiptr size, const void*, GLenum)
{
    std::vector<unsigned char>& storage = s_RenderSceneBuffers[RenderSceneBoundBuffer(target)];
    storage.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
    storage.shrink_to_fit();
}

void GL_APIENTRY RenderSceneDeleteBuffers(GLsizei count, const GLuint* names)
{
    for (GLsizei i = 0; names != nullptr && i < count; ++i)
        s_RenderSceneBuffers.erase(names[i]);
}

void* GL_APIENTRY RenderSceneMapBuffer(GLenum target, GLenum)
{
    const GLuint name = RenderSceneBoundBuffer(target);
    auto found = s_RenderSceneBuffers.find(name);
    return name == 0 || found == s_RenderSceneBuffers.end() || found->second.empty() ? nullptr
                                                                                      : found->second.data();
}

GLboolean GL_APIENTRY RenderSceneUnmapBuffer(GLenum)
{
    return GL_TRUE;
}

const qf::gles::DispatchTable& RenderSceneTable()
{
    static const qf::gles::DispatchTable table = [] {
        qf::gles::DispatchTable t = qf::gles::MakeStubTable();
        t.GetIntegerv = &RenderSceneGetIntegerv;
        t.GetString = &RenderSceneGetString;
        t.GetShaderiv = &RenderSceneStatus;
        t.GetProgramiv = &RenderSceneStatus;
        t.GenTextures = &RenderSceneGenNames;
        t.GenBuffers = &RenderSceneGenNames;
        t.GenFramebuffers = &RenderSceneGenNames;
        t.GenRenderbuffers = &RenderSceneGenNames;
        t.CreateProgram = &RenderSceneCreateObject;
        t.CreateShader = &RenderSceneCreateShader;
        t.GetUniformLocation = &RenderSceneUniformLocation;
        t.CheckFramebufferStatus = &RenderSceneFramebufferStatus;
        t.GetRenderbufferParameteriv = &RenderSceneRenderbufferParameter;
        t.BindBuffer = &RenderSceneBindBuffer;
        t.BufferData = &RenderSceneBufferData;
        t.DeleteBuffers = &RenderSceneDeleteBuffers;
        t.MapBufferOES = &RenderSceneMapBuffer;
        t.UnmapBufferOES = &RenderSceneUnmapBuffer;
        return t;
    }();
    return table;
}

class RenderSceneBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// One renderer per GL version for the whole run, as a game keeps one per
// view: each renderer registers its debug entries for good when it is made.
struct RenderSceneTarget {
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
};

RenderSceneTarget& GetRenderSceneTarget(int version)
{
    static RenderSceneBinder* binder = new RenderSceneBinder();
    static RenderSceneTarget* targets = new RenderSceneTarget[2];
    RenderSceneTarget& target = targets[version == 1 ? 0 : 1];
    if (!target.m_Renderer) {
        target.m_Renderer = new m3g::OpenGLESRenderer(binder);
        target.m_Renderer->SetMergeDrawCalls(true);
        m3g::OpenGLESRenderer& renderer = *target.m_Renderer;
        target.m_Frame = renderer.CreateFrameBuffer();
        target.m_Frame->SetColorBuffer(
            renderer.CreateColorRenderBuffer(kRenderSceneFrameSide, kRenderSceneFrameSide, 0));
        target.m_Frame->SetDepthBuffer(
            renderer.CreateDepthRenderBuffer(kRenderSceneFrameSide, kRenderSceneFrameSide, 16, 0));
    }
    return target;
}

void RenderRoots(int version, const qf::m3g::Object3DVector& roots)
{
    qf::gles::Init(version);
    RenderSceneTarget& target = GetRenderSceneTarget(version);
    m3g::OpenGLESRenderer& renderer = *target.m_Renderer;
    // Version 1 has no renderer API until the fixed-function one exists.
    if (renderer.GetAPI() == nullptr)
        return;
    // Two frames: the second finds the textures and buffer objects of the
    // first already uploaded, and repeats skinned draws.
    for (int pass = 0; pass < 2; ++pass) {
        renderer.Bind(target.m_Frame);
        renderer.Clear(nullptr);
        for (const auto& root : roots) {
            if (auto* world = m3g::m3g_cast<m3g::World>(root.get())) {
                renderer.Render(world);
            } else if (auto* node = m3g::m3g_cast<m3g::Node>(root.get())) {
                midp::ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
                camera->SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
                m3g::Transform away;
                away.PostTranslate(0.0f, 0.0f, 5.0f);
                renderer.SetCamera(camera.get(), &away);
                renderer.Render(node, nullptr);
            }
        }
        renderer.Release();
    }
    // The camera of the last frame goes with this input's scene.
    renderer.SetCamera(nullptr, nullptr);
    qf::gles::ContextBinder::CollectGarbage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    qf::gles::SetOverrideTable(&RenderSceneTable());
    qf::gles::SetCurrentContext(&kRenderSceneContextToken);
    {
        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots;
        {
            qf::m3g::Loader loader(cache);
            roots = loader.Load(std::make_unique<qf::MemoryInputStream>(data, static_cast<uint32_t>(size)), "", true);
        }
        for (int version : {2, 1}) {
            for (const auto& root : roots) {
                if (root)
                    root->Animate(100);
            }
            RenderRoots(version, roots);
        }
    }
    // The scene's buffers and textures went with the cache: their names
    // are deleted now, before the next input's Init forgets them.
    qf::gles::ContextBinder::CollectGarbage();
    qf::gles::SetCurrentContext(nullptr);
    qf::gles::SetOverrideTable(nullptr);
    return 0;
}
