// The OpenGL ES renderer: construction, the frame between Bind and Release,
// the frame and render buffers, the model-view stack, clearing and reading a
// frame back.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/Log.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/RendererAPI.h"

#include <algorithm>
#include <string>

namespace m3g {

namespace {

// The appearance caches' "nothing applied yet": no state object lives there.
const void* const kRendererNoState = reinterpret_cast<const void*>(static_cast<uintptr_t>(-1));

// Splits a packed ARGB colour into the four floats GL takes. For 0xFFFF0000 the shifts by 16 and
// 24 give 255, hence red and alpha 1.0, and the other two give 0: opaque red. The unsigned type
// keeps a set alpha bit from being spread by the right shift.
void RendererSetClearColor(uint32_t argb)
{
    auto channel = [argb](int shift) { return static_cast<GLfloat>((argb >> shift) & 0xFFu) / 255.0f; };
    qf::gles::ClearColor(channel(16), channel(8), channel(0), channel(24));
}

} // namespace

// Works without a binder too: such a renderer keeps its matrices and state, but SetFrameBuffer
// then reports each frame as not drawable.
OpenGLESRenderer::OpenGLESRenderer(qf::gles::ContextBinder* binder)
    : m_ContextBinder(binder)
    , m_ModelViewStack(new Vectormath::Aos::Matrix4[m_ModelViewCapacity])
    , m_DefaultAppearance(new Appearance())
    , m_LastFog(kRendererNoState)
    , m_LastCompositingMode(kRendererNoState)
    , m_LastPolygonMode(kRendererNoState)
    , m_DebugHandle(std::make_shared<DebugHandle>())
{
    for (int i = 0; i < m_ModelViewCapacity; ++i)
        m_ModelViewStack[i] = Vectormath::Aos::Matrix4::identity();
    m_OwnedAPI = RendererAPI::Create(this);
    m_API = m_OwnedAPI.get();
    // The debug menu reaches the renderer through this handle, so it is filled in before the
    // entries are registered.
    m_DebugHandle->m_Renderer = this;
    ReadTextureLimits();
    if (m_ContextBinder != nullptr && qf::gles::IsContextCurrent()) {
        // Asked for the debuggers' sake; nothing depends on the answer.
        (void)qf::gles::HasExtension("GL_EXT_debug_marker");
    }
    // The texture size labels are built from m_MaxTextureSize, so the limits must be known by now.
    RegisterDebugEntries();
}

void OpenGLESRenderer::RegisterDebugEntries()
{
    using qf::debug::DebugMenu;
    qf::debug::ActionList::GetActionList().DisableSerialization("Core/Renderer");
    // The closures below hold a share of the handle, not of the renderer. They can outlive the
    // renderer, whose destructor nulls m_Renderer, and they test for that on each call.
    std::shared_ptr<DebugHandle> handle = m_DebugHandle;
    qf::debug::ChoiceActionRef<int> choice = DebugMenu::AddChoice<int>(
        "Core/Renderer/Max Texture Size",
        [handle] { return handle->m_Renderer != nullptr ? handle->m_Renderer->GetDebugMaxTextureSize() : 0; },
        [handle](const int& size) {
            if (handle->m_Renderer != nullptr)
                handle->m_Renderer->SetDebugMaxTextureSize(size);
        });
    // One label per power of two, from the GL maximum down to 8.
    int size = 8;
    // Stops at the largest power of two within the maximum: 4096 for a maximum of 4096, and also
    // for 5000. Comparing with half the maximum keeps the doubling from overshooting. A maximum
    // below 8 leaves size at 8, and the next loop then adds no label.
    while (size <= m_MaxTextureSize / 2)
        size *= 2;
    for (; size >= 8 && size <= m_MaxTextureSize; size /= 2)
        choice->Add(qf::CString(std::to_string(size).c_str()), size);
    DebugMenu::Add("Core/Renderer/Discard Highest N Mip-Maps", &m_DiscardMipLevels, 0, 10);
    DebugMenu::Add("Core/Renderer/Draw Mip Map Colours", &m_DrawMipMapColours);
    DebugMenu::Add("Core/Renderer/Highlight Uncompressed Textures", &m_HighlightUncompressed);
    DebugMenu::Add("Core/Renderer/Highlight UnMipMapped Textures", &m_HighlightUnMipMapped);
    DebugMenu::Add("Core/Renderer/Highlight Possible Errors", &m_HighlightErrors);
    DebugMenu::Add(
        "Core/Renderer/Dump Texture Names",
        [](void* context) {
            const auto* debugHandle = static_cast<const DebugHandle*>(context);
            if (debugHandle->m_Renderer != nullptr)
                debugHandle->m_Renderer->DumpTextureNames();
        },
        handle.get());
    DebugMenu::Add("Core/Renderer/Force Wireframe", &m_ForceWireframe);
    DebugMenu::Add("Core/Renderer/Enable VBO", &m_EnableVBO);
    DebugMenu::Add("Core/Renderer/Enable IBO", &m_EnableIBO);
    DebugMenu::Add("Core/Renderer/Enable Morph Shapes", &m_EnableMorphShapes);
}

OpenGLESRenderer::~OpenGLESRenderer()
{
    // Cut first, so that a menu entry used from here on finds no renderer.
    m_DebugHandle->m_Renderer = nullptr;
    m_API = nullptr;
    m_OwnedAPI.reset();
    // Images can outlive the renderer (caches keep them): give their textures
    // back now and forget the owner, so that no record points at a freed
    // renderer.
    std::lock_guard<std::mutex> lock(m_TextureLock);
    // The next record is read before the links are cleared; afterwards the walk could not go on. A
    // zero name and a null owner leave each record in the state of one never uploaded.
    while (m_Textures != nullptr) {
        Image2DPlatformData* data = m_Textures;
        m_Textures = data->m_Next;
        qf::gles::ContextBinder::DeleteTexture(data->m_TextureName);
        data->m_TextureName = 0;
        data->m_Renderer = nullptr;
        data->m_Previous = nullptr;
        data->m_Next = nullptr;
    }
    m_LastTexture = nullptr;
    m_TextureCount = 0;
}

// Adds an uploaded texture to this renderer's list, which the destructor walks to give textures
// back. A null record or one without a texture name is ignored.
void OpenGLESRenderer::LinkTexture(Image2DPlatformData* data)
{
    if (data == nullptr || data->m_TextureName == 0) {
        return;
    }
    if (data->m_Renderer != nullptr && data->m_Renderer != this) {
        // Owned by another renderer: it gives the old texture back first.
        data->m_Renderer->DeleteImage2DPlatformData(data);
    }
    std::lock_guard<std::mutex> lock(m_TextureLock);
    // Tested under the lock: linking a record twice would break the chain and count it twice.
    if (data->m_Renderer == this) {
        return;
    }
    // Appended, so that the list runs in upload order.
    data->m_Renderer = this;
    data->m_Previous = m_LastTexture;
    data->m_Next = nullptr;
    if (m_LastTexture != nullptr) {
        m_LastTexture->m_Next = data;
    } else {
        m_Textures = data;
    }
    m_LastTexture = data;
    ++m_TextureCount;
}

// Gives a record's texture back and takes the record off this renderer's list if it is there. A
// record that has no owner skips the unlinking, but its texture is deleted all the same.
void OpenGLESRenderer::DeleteImage2DPlatformData(Image2DPlatformData* data)
{
    if (data == nullptr || data->m_TextureName == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_TextureLock);
    if (data->m_Renderer == this) {
        // A missing neighbour means the record is at an end of the list, so the head or tail moves
        // instead. Removing B from A, B, C joins A and C; removing a sole A sets both m_Textures
        // and m_LastTexture to null.
        if (data->m_Previous != nullptr) {
            data->m_Previous->m_Next = data->m_Next;
        } else {
            m_Textures = data->m_Next;
        }
        if (data->m_Next != nullptr) {
            data->m_Next->m_Previous = data->m_Previous;
        } else {
            m_LastTexture = data->m_Previous;
        }
        data->m_Previous = nullptr;
        data->m_Next = nullptr;
        data->m_Renderer = nullptr;
        --m_TextureCount;
    }
    qf::gles::ContextBinder::DeleteTexture(data->m_TextureName);
    // The zero makes a second call for the same record return at the top instead of deleting the
    // name again.
    data->m_TextureName = 0;
}

size_t OpenGLESRenderer::GetTextureCount() const
{
    std::lock_guard<std::mutex> lock(m_TextureLock);
    return m_TextureCount;
}

// The largest sample count a render buffer can have here, or 0 when there is no context or no
// multisampling. CreateRenderBuffer caps its requests with it.
int32_t OpenGLESRenderer::GetMaxSamples() const
{
    if (m_ContextBinder == nullptr)
        return 0;
    m_ContextBinder->Bind();
    if (!qf::gles::IsContextCurrent())
        return 0;
    // GL_MAX_SAMPLES_APPLE and OpenGL ES 3's GL_MAX_SAMPLES are one value.
    if (!qf::gles::HasExtension("GL_APPLE_framebuffer_multisample") && qf::gles::GetContextMajorVersion() < 3)
        return 0;
    // A failed query leaves the variable untouched, so it starts at 0.
    GLint samples = 0;
    qf::gles::GetIntegerv(GL_MAX_SAMPLES, &samples);
    return samples > 0 ? samples : 0;
}

std::shared_ptr<qf::m3g::IFrameBuffer> OpenGLESRenderer::CreateFrameBuffer()
{
    if (m_ContextBinder == nullptr)
        return std::make_shared<qf::m3g::FrameBufferGLES>(0, false);
    m_ContextBinder->Bind();
    return std::make_shared<qf::m3g::FrameBufferGLES>();
}

// Makes colour and depth storage alike: depthBits of 0 means colour, and any other value gives a
// 16-bit depth buffer, even when 24 is asked for. Returns null for an empty size, a size over the
// GL limit or when no context is current. The new buffer stays bound to GL_RENDERBUFFER.
std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateRenderBuffer(int32_t width, int32_t height,
                                                                                int32_t depthBits, int32_t samples)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    if (m_ContextBinder == nullptr)
        return std::make_shared<qf::m3g::RenderBufferGLES>(0, width, height);
    m_ContextBinder->Bind();
    if (!qf::gles::IsContextCurrent())
        return nullptr;
    GLint maxSize = 0;
    qf::gles::GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return nullptr;
    // Fewer than two samples means none. With a limit of 4, a request for 8 becomes 4 and a
    // request for 1 becomes 0; where multisampling is missing the limit is 0, and plain storage is
    // used.
    samples = samples >= 2 ? std::min(samples, GetMaxSamples()) : 0;
    const bool modern = qf::gles::GetContextMajorVersion() >= 3;
    const bool apple = qf::gles::HasExtension("GL_APPLE_framebuffer_multisample");
    GLenum format = GL_DEPTH_COMPONENT16;
    // Eight bits a channel need OpenGL ES 3 or the extension; otherwise the colour falls back to
    // four bits a channel.
    if (depthBits == 0)
        format = modern || qf::gles::HasExtension("GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4;

    GLuint name = 0;
    qf::gles::GenRenderbuffers(1, &name);
    qf::gles::BindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples >= 2 && apple) {
        qf::gles::RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, samples, format, width, height);
    } else if (samples >= 2) {
        // Reached with OpenGL ES 3 only: without the Apple extension, GetMaxSamples gives 0 for
        // older contexts.
        qf::gles::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        qf::gles::RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
    return std::make_shared<qf::m3g::RenderBufferGLES>(name, 0, 0, samples);
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                                     int32_t depthBits,
                                                                                     int32_t samples)
{
    // At least 1, because CreateRenderBuffer would take 0 as a request for colour storage.
    return CreateRenderBuffer(width, height, std::max(depthBits, 1), samples);
}

std::shared_ptr<qf::m3g::RenderBufferGLES> OpenGLESRenderer::CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                                     int32_t samples)
{
    return CreateRenderBuffer(width, height, 0, samples);
}

// Binds the frame buffer and sets the viewport to its full size. The result, which Bind keeps in
// m_FrameDrawable, tells whether GL calls for the frame may go ahead.
bool OpenGLESRenderer::SetFrameBuffer(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer)
{
    auto* frame = dynamic_cast<qf::m3g::FrameBufferGLES*>(frameBuffer.get());
    // The cast gives null both for a null pointer and for a frame buffer of another kind.
    if (frame == nullptr) {
        // Nothing can be drawn into it; the frame's draws wait for a frame
        // buffer that can.
        qf::log::error.GetStream() << "OpenGLESRenderer: Bind needs a GL frame buffer; nothing is drawn\n";
        return false;
    }
    m_FrameBuffer = frameBuffer;
    if (m_ContextBinder == nullptr)
        return false;
    m_ContextBinder->Bind();
    if (!qf::gles::IsContextCurrent())
        return false;
    qf::gles::ContextBinder::CollectGarbage();
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, frame->GetName());
    qf::gles::Viewport(0, 0, frame->GetViewportWidth(), frame->GetViewportHeight());
    // Asked once and kept; a count of 0 is asked for again at the next Bind. OpenGL ES 1 counts
    // fixed-function units, later versions the fragment shader's image units.
    if (m_TextureUnitCount == 0) {
        GLint units = 0;
        qf::gles::GetIntegerv(qf::gles::GetVersion() == 1 ? GL_MAX_TEXTURE_UNITS : GL_MAX_TEXTURE_IMAGE_UNITS,
                              &units);
        m_TextureUnitCount = std::clamp<int>(units, 0, RendererAPI::kMaxTextureUnits);
    }
    // Name 0 counts as not drawable, although it has been bound above.
    return frame->GetName() != 0;
}

// A second name for VertexBuffer's counter, not a copy, so the reset in Bind zeroes the count that
// VertexBuffer keeps.
std::atomic<int64_t>& OpenGLESRenderer::s_HudVBOMemoryDeleted = VertexBuffer::s_GLBufferMemoryDeleted;

void OpenGLESRenderer::DeleteVBO(VertexBuffer* buffer)
{
    VertexBuffer::DeleteGLBuffer(buffer);
}

// Starts a frame. The cached state is dropped even when the frame cannot be drawn, so nothing
// remembered from the last frame carries over; GL state and the API's Begin wait for a drawable
// one.
void OpenGLESRenderer::Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer)
{
    s_HudVBOMemoryDeleted.store(0);
    // Dropped first, so that a refused frame buffer does not leave the previous one in place.
    m_FrameBuffer.reset();
    m_FrameDrawable = SetFrameBuffer(frameBuffer);
    ForgetAppearanceState();
    ResetSkinningRecord();
    // Every unit binds its texture again on its first draw.
    InvalidateUnitTextures();
    m_ModelViewTop = 0;
    if (!m_FrameDrawable)
        return;
    qf::gles::Enable(GL_CULL_FACE);
    qf::gles::CullFace(GL_BACK);
    qf::gles::FrontFace(GL_CCW);
    qf::gles::Enable(GL_DEPTH_TEST);
    qf::gles::DepthMask(GL_TRUE);
    if (m_API)
        m_API->Begin();
}

// Takes ownership and destroys the API used so far. Begin is sent only from Bind, so an API that
// relies on it has to be set before the frame starts. Null is accepted: the calls here test m_API
// first.
void OpenGLESRenderer::SetAPI(std::unique_ptr<RendererAPI> api)
{
    m_OwnedAPI = std::move(api);
    m_API = m_OwnedAPI.get();
    ForgetAppearanceState();
}

// The marker differs from null, so "no fog applied" can be told from "nothing applied yet".
void OpenGLESRenderer::ForgetAppearanceState()
{
    m_LastAppearance = nullptr;
    m_LastFog = kRendererNoState;
    m_LastCompositingMode = kRendererNoState;
    m_LastPolygonMode = kRendererNoState;
}

// Goes further than ForgetAppearanceState: the texture units and the API's own cache are forgotten
// too.
void OpenGLESRenderer::ClearAppearanceCache()
{
    ForgetAppearanceState();
    ForgetUnitTextures();
    if (m_API)
        m_API->ClearCache();
}

void OpenGLESRenderer::Release()
{
    // The same condition under which Bind calls Begin, so End is not sent for a frame that never
    // began.
    if (m_FrameDrawable && m_API) {
        // With a buffer still bound, GL would read later client-memory pointers as offsets into
        // it.
        qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);
        qf::gles::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        for (int unit = 0; unit < m_TextureUnitCount; ++unit)
            m_API->DisableTextureUnit(unit);
        m_API->End();
    }
    // Gives up the renderer's share of the frame buffer. With the flag cleared, a second Release
    // makes no GL calls.
    m_FrameBuffer.reset();
    m_FrameDrawable = false;
}

// Reads the colour buffer of the frame passed in, not of the bound one, so it also works after
// Release. Returns false without a binder, a frame or a GL colour buffer.
bool OpenGLESRenderer::ReadPixels(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer,
                                  qf::m3g::FramePixels& out)
{
    if (m_ContextBinder == nullptr || !frameBuffer)
        return false;
    auto* color = dynamic_cast<qf::m3g::IRenderBufferGLES*>(frameBuffer->GetColorBuffer().get());
    if (color == nullptr)
        return false;
    m_ContextBinder->Bind();
    return color->ReadPixels(out);
}

// Restarts the matrix stack with the view at its bottom, which discards all pushed model matrices;
// call it before the frame's pushes. The view must be invertible for m_CameraToWorld to mean
// anything.
void OpenGLESRenderer::SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                                     const Vectormath::Aos::Matrix4& view)
{
    if (m_API)
        m_API->SetProjection(projection);
    m_ModelViewTop = 0;
    m_ModelViewStack[0] = view;
    m_WorldToCamera = view;
    m_CameraToWorld = Vectormath::Aos::inverse(view);
}

// Multiplies on the right, so the newest matrix acts on a vertex first: after pushing A and then
// B, the top is view * A * B.
void OpenGLESRenderer::PushModelTransform(const Vectormath::Aos::Matrix4& matrix)
{
    // Callers nest at most five deep; a deeper push replaces the top rather
    // than writing past the stack.
    const int next = std::min(m_ModelViewTop + 1, m_ModelViewCapacity - 1);
    m_ModelViewStack[next] = m_ModelViewStack[m_ModelViewTop] * matrix;
    m_ModelViewTop = next;
}

// Ignores the entries below, the view included, so the matrix must already lead to camera space. A
// pop brings the former top back.
void OpenGLESRenderer::PushAndReplaceModelTransform(const Vectormath::Aos::Matrix4& matrix)
{
    const int next = std::min(m_ModelViewTop + 1, m_ModelViewCapacity - 1);
    m_ModelViewStack[next] = matrix;
    m_ModelViewTop = next;
}

void OpenGLESRenderer::PopModelTransform()
{
    // Entry 0 holds the view and is never popped, so a surplus pop does nothing.
    if (m_ModelViewTop > 0)
        --m_ModelViewTop;
}

// Refers to the stack entry itself, which a later push can overwrite; copy it to keep the value.
const Vectormath::Aos::Matrix4& OpenGLESRenderer::GetModelViewMatrix() const
{
    return m_ModelViewStack[m_ModelViewTop];
}

// Ignored outside a drawable frame, and Bind sets the full frame again, so a viewport lasts for
// one frame at most.
void OpenGLESRenderer::SetViewport(int x, int y, int width, int height)
{
    if (m_FrameDrawable)
        qf::gles::Viewport(x, y, width, height);
}

// Gives four zeros when no drawable frame is bound.
void OpenGLESRenderer::GetViewport(int& x, int& y, int& width, int& height)
{
    GLint viewport[4] = {0, 0, 0, 0};
    if (m_FrameDrawable)
        qf::gles::GetIntegerv(GL_VIEWPORT, viewport);
    x = viewport[0];
    y = viewport[1];
    width = viewport[2];
    height = viewport[3];
}

// Clears what the background enables. A fog that is set replaces the background's colour, so that
// empty areas match it.
void OpenGLESRenderer::Clear(Background* background)
{
    if (!m_FrameDrawable)
        return;
    GLbitfield mask = 0;
    if (background != nullptr) {
        if (background->IsColorClearEnabled()) {
            RendererSetClearColor(static_cast<uint32_t>(m_Fog ? m_Fog->GetColor() : background->GetColor()));
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (background->IsDepthClearEnabled())
            mask |= GL_DEPTH_BUFFER_BIT;
        if (mask == 0)
            return;
    } else {
        // Without a background the frame shows opaque red unless a fog
        // gives its colour: a missing background is plain to see.
        RendererSetClearColor(m_Fog ? static_cast<uint32_t>(m_Fog->GetColor()) : 0xFFFF0000u);
        mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    }
    // GL's clear obeys the write masks; a draw that turned depth or colour writes off would
    // otherwise leave old values in the frame.
    qf::gles::DepthMask(GL_TRUE);
    qf::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    qf::gles::Clear(mask);
}

// Clears the chosen buffers with the clear colour GL already holds; unlike the other overload it
// sets none. Only the masks of the chosen buffers are opened.
void OpenGLESRenderer::Clear(bool color, bool depth, bool stencil)
{
    if (!m_FrameDrawable)
        return;
    GLbitfield mask = 0;
    if (color) {
        qf::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        qf::gles::DepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        // Limits the clear to the lowest stencil bit, and the mask stays that way afterwards.
        qf::gles::StencilMask(1);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0)
        qf::gles::Clear(mask);
}

// Only keeps the fog, and both colour choices in Clear read it; null removes it.
void OpenGLESRenderer::SetFog(const boost::intrusive_ptr<Fog>& fog)
{
    m_Fog = fog;
}

// Returns the former setting so that a caller can put it back after its draws.
bool OpenGLESRenderer::SetWindingInvert(bool invert)
{
    const bool previous = m_WindingInvert;
    m_WindingInvert = invert;
    return previous;
}

void OpenGLESRenderer::ValidateShader(const qf::Ref<qf::gles::CustomShader>&)
{
}

void OpenGLESRenderer::PushDebugMarker(const char* name)
{
    (void)name;
}

void OpenGLESRenderer::PopDebugMarker()
{
}

} // namespace m3g
