// The front end of the 3D renderer and the base of its back ends: it holds
// the camera, turns a scene tree into a flat list of draw records, sorts the
// list and walks it, pushing transforms and handing each record to the back
// end. Renderers are counted and held through boost::intrusive_ptr.
#pragma once

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transform.h"
#include "qf/Memory.h"
#include "qf/vnstl.h"
#include "qf/renderer/RenderNodeCompare.h"
#include "qf/renderer/SortedRenderNode.h"
#include "qf/renderer/VBO.h"
#include "vectormath/Matrix4.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

namespace qf {
template <class T>
class Ref;
}

namespace qf::gles {
class CustomShader;
}

namespace qf::m3g {
class IFrameBuffer;
class RenderBufferGLES;
} // namespace qf::m3g

namespace m3g {

class Appearance;
class Background;
class Camera;
class Mesh;
class Fog;
class Node;
class Texture2D;
class VertexArray;
class World;
struct Image2DPlatformData;
struct MeshExtensions;

class Renderer : public midp::Object {
public:
    // The bone matrices of a skinned draw (the skinned mesh's own vector type).
    using MatrixVector = vnstl::vector<Vectormath::Aos::Matrix4, qf::VNSTLAllocator>;
    // The indices of a merged batch, drawn as unsigned 16-bit values.
    using MergeIndexList = vnstl::vector<short, qf::VNSTLAllocator>;
    // The most vertices one merged batch may address with 16-bit indices.
    static constexpr int kMergeVertexLimit = 65536;

    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- back end: the drawing itself -------------------------------------
    virtual void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                               const Vectormath::Aos::Matrix4& view) = 0;
    // The model-view stack: each push multiplies onto the top.
    virtual void PushModelTransform(const Vectormath::Aos::Matrix4& matrix) = 0;
    virtual void PopModelTransform() = 0;

    // --- tiled rendering: one tile of a larger picture ---------------------
    // Tiled rendering on, with that many columns and rows; counts below 1
    // are refused (nothing changes), so no projection divides by zero.
    virtual void SetupTiledRendering(int tilesX, int tilesY);
    // The tile the next SetCamera projects; (0, 0) is at clip-space (-1, -1).
    virtual void SetTile(int tileX, int tileY);
    virtual void DisableTiledRendering();

    // --- back end: targets and clearing -------------------------------------
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int& x, int& y, int& width, int& height) = 0;
    virtual void Clear(Background* background) = 0;
    virtual void Clear(bool color, bool depth, bool stencil) = 0;
    virtual void Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer) = 0;
    virtual void Release() = 0;
    virtual std::shared_ptr<qf::m3g::IFrameBuffer> GetFrameBuffer() const = 0;

    // --- camera -------------------------------------------------------------
    // The camera and its camera-to-world transform (identity when null) for
    // every draw that follows; hands the projection (the tiling matrix times
    // the camera's projection when tiled) and the view to the back end.
    virtual void SetCamera(Camera* camera, const Transform* transform);
    // The current camera; copies its camera-to-world transform into `out`
    // when given.
    virtual Camera* GetCamera(Transform* out) const;
    // Maps the current tile's slice of clip space onto -1..1; identity when
    // tiled rendering is off.
    virtual Vectormath::Aos::Matrix4 GetTilingProjectionMatrix() const;

    // --- back end: state ----------------------------------------------------
    virtual void SetFog(const boost::intrusive_ptr<Fog>& fog) = 0;
    // Returns the previous setting.
    virtual bool SetWindingInvert(bool invert) = 0;

    // --- the render list ------------------------------------------------------
    // Appends the records of `node`'s tree with no transform, no outer
    // matrix, the camera's scope and level of detail 0.
    virtual void CompileRenderableNodeList(Node* node, RenderNodeList& list);
    // The recursive compiler. `transform` is the node's model-to-world
    // transform (null: identity); `outer` is pushed before every model
    // matrix of the tree (null: none). Writes the nodes' cached world
    // transforms, which the records point at.
    virtual void CompileRenderableNodeList(RenderNodeList& list, Node* node, const Transform* transform,
                                           const Transform* outer, int scope, int levelOfDetail);
    // Sorts the list, then draws it.
    virtual void Render(RenderNodeList& list);
    // The world's active camera, its background, then the world's tree.
    // Nothing is cleared or drawn when the camera's transform to the world
    // cannot be computed (or there is no camera).
    virtual void Render(World* world);
    // Compiles, sorts and draws a tree through the renderer's own list.
    virtual void Render(Node* node, const Transform* transform);

    // --- back end: draws ------------------------------------------------------
    // One submesh.
    virtual void Render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, AppearanceBase* appearance,
                        float alpha, const MeshExtensions* extensions, Submesh* submesh) = 0;
    // One skinned submesh.
    virtual void Render(VertexBuffer* vertexBuffer, VertexArray* boneIndices, VertexArray* boneWeights,
                        const MatrixVector& boneMatrices, IndexBuffer* indexBuffer,
                        AppearanceBase* appearance, float alpha, const MeshExtensions* extensions,
                        Submesh* submesh) = 0;
    // A merged batch: world-space vertices with baked colours and texture
    // coordinates, drawn as one triangle list with `appearance`'s state.
    virtual void RenderVBO(qf::m3g::VBO& vbo, const MergeIndexList& indices, AppearanceBase* appearance) = 0;
    // Forgets what the back end remembers of appearances; nothing here.
    virtual void ClearAppearanceCache();

    // --- back end: resources --------------------------------------------------
    virtual int32_t GetMaxSamples() const = 0;
    virtual std::shared_ptr<qf::m3g::IFrameBuffer> CreateFrameBuffer() = 0;
    virtual std::shared_ptr<qf::m3g::RenderBufferGLES> CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                               int32_t samples) = 0;
    virtual std::shared_ptr<qf::m3g::RenderBufferGLES> CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                               int32_t depthBits,
                                                                               int32_t samples) = 0;
    virtual void ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture, bool clearCache) = 0;
    virtual boost::intrusive_ptr<Texture2D> GenerateTexture(unsigned int format, unsigned int width,
                                                            unsigned int height) = 0;
    virtual void ValidateShader(const qf::Ref<qf::gles::CustomShader>& shader) = 0;
    virtual void ValidateAppearance(Appearance* appearance) = 0;
    virtual void DeleteImage2DPlatformData(Image2DPlatformData* data) = 0;

    // Debugging limits on the draw calls of a frame, applied by the back
    // end: draw at most `count` calls (-1: no limit), and skip the first
    // `count` calls.
    virtual void SetDebugDrawCallCount(int32_t count) { m_DebugDrawCallCount = count; }
    virtual void SetDebugSkipDrawCallCount(int32_t count) { m_DebugSkipDrawCallCount = count; }
    int32_t GetDebugDrawCallCount() const { return m_DebugDrawCallCount; }
    int32_t GetDebugSkipDrawCallCount() const { return m_DebugSkipDrawCallCount; }

    // The renderer the application draws its frames with: the scene-graph
    // application registers its own while it lives, tests their own; null
    // without one. Render lists are filled through it (AddToRenderNodeList)
    // by whoever the frame's pass hands its list to.
    static Renderer* GetApplicationRenderer();
    static void SetApplicationRenderer(Renderer* renderer);

    // Appends a record for each submesh `mesh` draws at the level of detail,
    // all at the depth of the model matrix's translation in front of the
    // camera; returns the number of draws the mesh reported.
    int AddToRenderNodeList(RenderNodeList& list, const Mesh& mesh, const Vectormath::Aos::Matrix4& modelMatrix,
                            int levelOfDetail, const Vectormath::Aos::Matrix4* parentMatrix);
    // Draws a list in its current order; with merging on, each run of
    // consecutive candidates with mergeable appearances goes as one batch.
    void RenderRenderNodeList(const RenderNodeList& list);
    // Draws one record: its outer and model matrices pushed around the back
    // end's draw.
    void RenderRenderNode(const SortedRenderNode& node);

    // The largest primitive count of one draw call (-1: no cap), applied by
    // the back end.
    int GetMaxPrimitives() const { return m_MaxPrimitives; }
    void SetMaxPrimitives(int count) { m_MaxPrimitives = count; }
    // Only layers from `minimum` to `maximum` are drawn while the maximum is
    // at least the minimum; the defaults (0, -1) draw every layer.
    void SetLayerFilter(int minimum, int maximum)
    {
        m_MinLayer = minimum;
        m_MaxLayer = maximum;
    }
    int GetMinLayer() const { return m_MinLayer; }
    int GetMaxLayer() const { return m_MaxLayer; }
    bool GetMergeDrawCalls() const { return m_MergeDrawCalls; }
    void SetMergeDrawCalls(bool merge) { m_MergeDrawCalls = merge; }
    int GetMergeMeshPrimitiveLimit() const { return m_MergeMeshPrimitiveLimit; }
    void SetMergeMeshPrimitiveLimit(int limit) { m_MergeMeshPrimitiveLimit = limit; }

    // --- draw-call merging (MergeRenderNode.cpp) -----------------------------
    // Whether a record may join a merged batch: a static mesh, unit 0
    // textured and unit 1 not, an explicit triangle list of at most the
    // primitive limit whose indices lie within its arrays, 16-bit positions
    // of 3 components and texture coordinates of 2, colours (if any) of 4
    // bytes.
    bool IsMergeCandidate(const SortedRenderNode& node) const;
    // Appends a candidate's vertices (world space, colour and UV rotation
    // and offset baked in) and its rebased indices to the batch.
    void MergeRenderNode(const SortedRenderNode& node);
    // Whether records of these two appearances may share one draw. A pair
    // refused because either has no compositing mode is counted for the
    // next report.
    static bool GetAppearancesMergable(const AppearanceBase* a, const AppearanceBase* b);
    // Writes one line "different cm: N pair(s) ..." to the trace channel when
    // pairs were refused for a missing compositing mode since the last
    // report, and starts the count again; returns the count. The
    // application reports once a frame, so a frame of the town logs a line
    // at most, where every refused pair printed one.
    static int64_t ReportPairsWithoutCompositingMode();
    const qf::m3g::VBO& GetMergeVBO() const { return m_MergeVBO; }
    const MergeIndexList& GetMergeIndices() const { return m_MergeIndices; }

    bool IsTiledRendering() const { return m_TiledRendering; }
    int GetScope() const { return m_Scope; }
    const Transform& GetViewTransform() const { return m_ViewTransform; }
    const Transform& GetProjectionTransform() const { return m_ProjectionTransform; }

protected:
    Renderer();

private:
    // The merging walk over a list (RenderRenderNodeList with merging on).
    void RenderMergedRenderNodeList(const RenderNodeList& list);
    // Empties the batch for a new head.
    void StartMergeBatch();
    // Draws the batch headed by `head`: alone when nothing merged into it.
    void FlushMergeBatch(const SortedRenderNode& head);

    midp::ReferenceCountedPointer<Camera> m_Camera;
    int m_Scope = -1;
    Transform m_CameraTransform;
    Transform m_ViewTransform;
    Transform m_ProjectionTransform;
    Transform m_WorldCameraTransform;
    RenderNodeList m_RenderList;
    RenderListSorter m_ListSorter;
    int32_t m_DebugDrawCallCount = -1;
    int32_t m_DebugSkipDrawCallCount = 0;
    int m_MaxPrimitives = -1;
    int m_MinLayer = 0;
    int m_MaxLayer = -1;
    bool m_MergeDrawCalls = true;
    int m_MergeMeshPrimitiveLimit = 16;
    qf::m3g::VBO m_MergeVBO;
    MergeIndexList m_MergeIndices;
    bool m_TiledRendering = false;
    int m_TilesX = 1;
    int m_TilesY = 1;
    int m_TileX = 0;
    int m_TileY = 0;
};

} // namespace m3g
