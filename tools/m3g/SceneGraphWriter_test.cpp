// Scene graphs written by the writer and read back by the engine's loader:
// every record type and variant, compared field by field with the graph that
// was written, and the graphs the writer refuses.
#include "DemoScene.h"
#include "SceneGraphWriter.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/TriangleStripArray.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/Symbol.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using midp::ReferenceCountedPointer;
using qf::m3g::Object3DVector;

// Gives null when the object is of another class. GraphComparer depends on this: its branches use
// the result both as the class test and as the typed pointer.
template <class T>
T* As(m3g::Object3D* object)
{
    return m3g::m3g_cast<T>(object);
}

// With no directory given, the file goes into a new temporary one, so files that refer to each
// other by bare name must be given the same directory. A failed write is recorded as a test
// failure, but the path is returned all the same and the caller carries on.
std::string ToFile(const std::vector<uint8_t>& bytes, const std::string& name, const std::string& directory = "")
{
    const std::string dir = directory.empty() ? zt::MakeTempDir("scene") : directory;
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    return path;
}

// The cache lives only for this call, so nothing loaded for an earlier case can stand in for an
// object of this file. The returned vector is what keeps the loaded roots alive afterwards.
Object3DVector LoadBytes(const std::vector<uint8_t>& bytes)
{
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    return loader.Load(("@" + ToFile(bytes, "scene.m3g")).c_str(), true);
}

// Compares a written graph with the graph read back: classes, identities and
// every field the file stores, following references once.
class GraphComparer {
public:
    // Keyframe data the written sequences were given, for the tolerance of
    // 16-bit values.
    std::map<const m3g::Object3D*, zm3g::KeyframeData> m_Keyframes;
    // Written images that the loader replaces (external names).
    std::map<const m3g::Object3D*, const m3g::Object3D*> m_Replaced;

    // Walks both graphs in step, recursing through every reference the helpers below hand back to
    // it. An ASSERT that fails here or in a helper leaves only that function, so the callers up
    // the stack go on comparing siblings. The path in `where` builds up through the nested traces
    // and shows where in the graph a mismatch sits.
    void Compare(m3g::Object3D* written, m3g::Object3D* read, const std::string& where)
    {
        SCOPED_TRACE(where);
        // Optional references are passed in without a check, so this is where null is settled: two
        // nulls agree, and a null on one side only is a failure. Nothing below may run with either
        // pointer null.
        if (!written || !read) {
            EXPECT_EQ(written == nullptr, read == nullptr);
            return;
        }
        // The object is marked before its references are followed, so shared objects are compared
        // once and a graph that leads back to a node still being compared ends here instead of
        // recursing for ever.
        if (!m_Seen.insert(written).second)
            return;
        // This has to come before the class, name and user ID checks. The object read here came
        // from the other file, so it is held against that file's image and not against the record
        // that only named it.
        auto replaced = m_Replaced.find(written);
        if (replaced != m_Replaced.end()) {
            CompareImages(As<m3g::Image2D>(const_cast<m3g::Object3D*>(replaced->second)), As<m3g::Image2D>(read));
            return;
        }
        // A written class ID of 11 is expected back as 27, and other IDs must come back unchanged.
        // The check must be an ASSERT: the branches below cast `read` to the class found for
        // `written` and use the result without testing it for null.
        ASSERT_EQ(written->GetM3GUniqueClassID() == 11 ? 27 : written->GetM3GUniqueClassID(),
                  read->GetM3GUniqueClassID());
        EXPECT_EQ(written->GetName(), read->GetName());
        EXPECT_EQ(written->GetUserID(), read->GetUserID());
        ASSERT_EQ(written->GetAnimationTrackCount(), read->GetAnimationTrackCount());
        // The counts were asserted equal just above, so one index is valid on both sides. Tracks
        // are matched by position, which makes their order part of what is checked.
        for (int i = 0; i < written->GetAnimationTrackCount(); ++i)
            Compare(written->GetAnimationTrack(i), read->GetAnimationTrack(i), where + "/track");

        // The branches from here on are separate tests and not an else chain, because an object
        // passes as each of its base classes. A World is compared as a Node, then as a Group, then
        // for its camera.
        if (auto* w = As<m3g::Node>(written))
            CompareNode(w, As<m3g::Node>(read), where);
        // Children are paired by position, so a file that kept the children but changed their
        // order fails. The child's name goes into the trace path.
        if (auto* w = As<m3g::Group>(written)) {
            auto* r = As<m3g::Group>(read);
            ASSERT_EQ(w->GetChildCount(), r->GetChildCount());
            for (int i = 0; i < w->GetChildCount(); ++i)
                Compare(w->GetChild(i), r->GetChild(i), where + "/" + w->GetChild(i)->GetName().c_str());
        }
        if (auto* w = As<m3g::World>(written))
            Compare(w->GetActiveCamera(), As<m3g::World>(read)->GetActiveCamera(), where + "/camera");
        // The returned projection kind must agree, but the four parameters are not compared. The
        // matrices are, which works for generic cameras as well as for parallel and perspective
        // ones.
        if (auto* w = As<m3g::Camera>(written)) {
            float wp[4];
            float rp[4];
            ASSERT_EQ(w->GetProjection(wp), As<m3g::Camera>(read)->GetProjection(rp));
            m3g::Transform wt;
            m3g::Transform rt;
            w->GetProjection(&wt);
            As<m3g::Camera>(read)->GetProjection(&rt);
            ExpectNear(wt, rt);
        }
        if (auto* w = As<m3g::Mesh>(written))
            CompareMesh(w, As<m3g::Mesh>(read), where);
        // Index buffer 0 holds the full-detail triangles and is compared first. The levels of
        // detail sit at 1 up to and including the count, so with one level the loop below runs
        // once, for buffer 1.
        if (auto* w = As<m3g::Submesh>(written)) {
            auto* r = As<m3g::Submesh>(read);
            Compare(w->GetIndexBuffer(0), r->GetIndexBuffer(0), where + "/indices");
            Compare(w->GetAppearance(), r->GetAppearance(), where + "/appearance");
            ASSERT_EQ(w->GetMorphTargetCount(), r->GetMorphTargetCount());
            for (int i = 0; i < w->GetMorphTargetCount(); ++i)
                Compare(w->GetMorphTarget(i), r->GetMorphTarget(i), where + "/morph");
            ASSERT_EQ(w->GetLODCount(), r->GetLODCount());
            for (int i = 1; i <= w->GetLODCount(); ++i)
                Compare(w->GetIndexBuffer(i), r->GetIndexBuffer(i), where + "/lod");
        }
        if (auto* w = As<m3g::IndexBuffer>(written))
            CompareIndices(w, As<m3g::IndexBuffer>(read));
        if (auto* w = As<m3g::Appearance>(written))
            CompareAppearance(w, As<m3g::Appearance>(read), where);
        if (auto* w = As<m3g::CompositingMode>(written)) {
            auto* r = As<m3g::CompositingMode>(read);
            EXPECT_EQ(w->GetBlending(), r->GetBlending());
            EXPECT_EQ(w->GetAlphaThreshold(), r->GetAlphaThreshold());
            EXPECT_EQ(w->GetDepthOffsetFactor(), r->GetDepthOffsetFactor());
            EXPECT_EQ(w->GetDepthOffsetUnits(), r->GetDepthOffsetUnits());
            EXPECT_EQ(w->IsDepthTestEnabled(), r->IsDepthTestEnabled());
            EXPECT_EQ(w->IsDepthWriteEnabled(), r->IsDepthWriteEnabled());
            EXPECT_EQ(w->IsColorWriteEnabled(), r->IsColorWriteEnabled());
            EXPECT_EQ(w->IsAlphaWriteEnabled(), r->IsAlphaWriteEnabled());
        }
        if (auto* w = As<m3g::PolygonMode>(written)) {
            auto* r = As<m3g::PolygonMode>(read);
            EXPECT_EQ(w->GetCulling(), r->GetCulling());
            EXPECT_EQ(w->GetWinding(), r->GetWinding());
            EXPECT_EQ(w->IsTwoSidedLightingEnabled(), r->IsTwoSidedLightingEnabled());
            EXPECT_EQ(w->IsLocalCameraLightingEnabled(), r->IsLocalCameraLightingEnabled());
            EXPECT_EQ(w->IsPerspectiveCorrectionEnabled(), r->IsPerspectiveCorrectionEnabled());
        }
        if (auto* w = As<m3g::Texture2D>(written)) {
            auto* r = As<m3g::Texture2D>(read);
            CompareTransformable(w, r);
            EXPECT_EQ(w->GetBlending(), r->GetBlending());
            // Only the low 24 bits count, so 0xFF102030 and 0x00102030 are taken as equal. The top
            // byte is left out of the comparison.
            EXPECT_EQ(w->GetBlendColor() & 0xFFFFFF, r->GetBlendColor() & 0xFFFFFF);
            EXPECT_EQ(w->GetWrappingS(), r->GetWrappingS());
            EXPECT_EQ(w->GetWrappingT(), r->GetWrappingT());
            EXPECT_EQ(w->GetLevelFilter(), r->GetLevelFilter());
            EXPECT_EQ(w->GetImageFilter(), r->GetImageFilter());
            Compare(w->GetImage(), r->GetImage(), where + "/image");
        }
        if (auto* w = As<m3g::Image2D>(written))
            CompareImages(w, As<m3g::Image2D>(read));
        if (auto* w = As<m3g::VertexBuffer>(written))
            CompareVertexBuffer(w, As<m3g::VertexBuffer>(read), where);
        if (auto* w = As<m3g::VertexArray>(written))
            CompareVertexArray(w, As<m3g::VertexArray>(read));
        // A track may have no controller. Compare accepts null on both sides, so neither reference
        // needs a test here.
        if (auto* w = As<m3g::AnimationTrack>(written)) {
            auto* r = As<m3g::AnimationTrack>(read);
            EXPECT_EQ(w->GetTargetProperty(), r->GetTargetProperty());
            Compare(w->GetKeyframeSequence(), r->GetKeyframeSequence(), where + "/sequence");
            Compare(w->GetController(), r->GetController(), where + "/controller");
        }
        // The floating-point fields are compared exactly, so a speed or weight that loses any
        // precision on its way through the file fails.
        if (auto* w = As<m3g::AnimationController>(written)) {
            auto* r = As<m3g::AnimationController>(read);
            EXPECT_EQ(w->GetSpeed(), r->GetSpeed());
            EXPECT_EQ(w->m_Weight, r->m_Weight);
            EXPECT_EQ(w->GetActiveIntervalStart(), r->GetActiveIntervalStart());
            EXPECT_EQ(w->GetActiveIntervalEnd(), r->GetActiveIntervalEnd());
            EXPECT_EQ(w->GetRefSequenceTime(), r->GetRefSequenceTime());
            EXPECT_EQ(w->GetRefWorldTime(), r->GetRefWorldTime());
        }
        if (auto* w = As<m3g::KeyframeSequence>(written))
            CompareSequence(w, As<m3g::KeyframeSequence>(read));
    }

private:
    // The tolerance is absolute and applies to each of the 16 elements. It leaves room for the
    // rounding of matrices rebuilt from parts, and EXPECT lets one run list every element that
    // differs.
    static void ExpectNear(const m3g::Transform& w, const m3g::Transform& r)
    {
        float a[16];
        float b[16];
        w.Get(a);
        r.Get(b);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
    }

    // Compares the composite matrix and not translation, rotation and scale one by one, so a
    // transform may come back split into other parts as long as it moves points the same way.
    static void CompareTransformable(m3g::Transformable* w, m3g::Transformable* r)
    {
        m3g::Transform wt;
        m3g::Transform rt;
        w->GetCompositeTransform(&wt);
        r->GetCompositeTransform(&rt);
        ExpectNear(wt, rt);
    }

    // Runs before the Group branch, so a child that is also an animation target is compared from
    // here first, under the "/target" path. The later walk over the children then finds it in
    // m_Seen and returns at once.
    void CompareNode(m3g::Node* w, m3g::Node* r, const std::string& where)
    {
        CompareTransformable(w, r);
        EXPECT_EQ(w->GetRenderingEnable(), r->GetRenderingEnable());
        // Alpha may be off by one step of an 8-bit value, about 0.0039. An alpha of 0.5 that comes
        // back as 128/255, about 0.50196, differs by 0.00196 and passes.
        EXPECT_NEAR(w->GetAlphaFactor(), r->GetAlphaFactor(), 1.0f / 255.0f);
        EXPECT_EQ(w->GetScope(), r->GetScope());
        ASSERT_EQ(w->HasAnimationGroup(), r->HasAnimationGroup());
        // The two sides agree at this point, so one test covers both, and the animation groups are
        // fetched only when both nodes have one.
        if (!w->HasAnimationGroup())
            return;
        m3g::AnimationGroup* wg = w->GetAnimationGroup();
        m3g::AnimationGroup* rg = r->GetAnimationGroup();
        ASSERT_EQ(wg->GetTargetCount(), rg->GetTargetCount());
        for (int i = 0; i < wg->GetTargetCount(); ++i) {
            EXPECT_EQ(wg->GetTarget(i).m_Property, rg->GetTarget(i).m_Property);
            EXPECT_EQ(wg->GetTarget(i).m_SkipCount, rg->GetTarget(i).m_SkipCount);
            // The target can be any node, also one above this one in the graph, so this reference
            // can close a cycle. The m_Seen check in Compare is what stops it.
            Compare(wg->GetTarget(i).m_Object, rg->GetTarget(i).m_Object, where + "/target");
            Compare(wg->GetTarget(i).m_Sequence.get(), rg->GetTarget(i).m_Sequence.get(), where + "/target sequence");
        }
        // A group may have targets but no named clips. Both sides must then have no map, and the
        // function returns before anything is read through the null pointer.
        ASSERT_EQ(wg->GetAnimationMap() != nullptr, rg->GetAnimationMap() != nullptr);
        if (!wg->GetAnimationMap())
            return;
        // Equal sizes, together with every written name being found on the read side, prove that
        // both maps hold the same names. No second loop over the read map is needed to catch extra
        // clips.
        ASSERT_EQ(wg->GetAnimationMap()->size(), rg->GetAnimationMap()->size());
        for (const auto& [name, clip] : *wg->GetAnimationMap()) {
            SCOPED_TRACE(name.c_str());
            auto found = rg->GetAnimationMap()->find(name);
            ASSERT_NE(found, rg->GetAnimationMap()->end());
            EXPECT_EQ(clip.m_Flags, found->second.m_Flags);
            EXPECT_EQ(clip.m_Start, found->second.m_Start);
            EXPECT_EQ(clip.m_Duration, found->second.m_Duration);
        }
    }

    // Covers plain and skinned meshes. The skeleton is compared before the bone palette, so the
    // bones are normally checked as its children first, and the palette loop then adds mainly the
    // at-rest matrices.
    void CompareMesh(m3g::Mesh* w, m3g::Mesh* r, const std::string& where)
    {
        Compare(w->GetVertexBuffer(), r->GetVertexBuffer(), where + "/vertices");
        ASSERT_EQ(w->GetSubmeshCount(), r->GetSubmeshCount());
        for (int i = 0; i < w->GetSubmeshCount(); ++i)
            Compare(w->GetSubmesh(i), r->GetSubmesh(i), where + "/submesh");
        auto* ws = As<m3g::SkinnedMesh>(w);
        if (!ws)
            return;
        // Cannot be null here, since Compare has already asserted that both meshes have the same
        // class ID.
        auto* rs = As<m3g::SkinnedMesh>(r);
        Compare(ws->GetSkeleton(), rs->GetSkeleton(), where + "/skeleton");
        Compare(ws->GetSkinIndices(), rs->GetSkinIndices(), where + "/bone indices");
        Compare(ws->GetSkinWeights(), rs->GetSkinWeights(), where + "/bone weights");
        ASSERT_EQ(ws->GetBonePaletteSize(), rs->GetBonePaletteSize());
        // Palette entries are matched by position, because the bone indices stored per vertex
        // refer to positions in the palette. When the file was written without matrices, this
        // still passes only if the loader arrives at the same at-rest transforms on its own.
        for (int i = 0; i < ws->GetBonePaletteSize(); ++i) {
            Compare(ws->GetBonePalette()[i].m_Node.get(), rs->GetBonePalette()[i].m_Node.get(), where + "/bone");
            ExpectNear(ws->GetBonePalette()[i].m_AtRest, rs->GetBonePalette()[i].m_AtRest);
        }
    }

    static void CompareIndices(m3g::IndexBuffer* w, m3g::IndexBuffer* r)
    {
        // Only the written side can still have strips, so it is turned into the form the loader
        // produces before comparing. Strip lengths of 4 and 3 give 2 + 1 = 3 triangles, or 9
        // indices as a list. The local pointer owns the duplicate and has to outlive the recursive
        // call, which works on the raw pointer.
        if (w->GetStripLengths().Length() > 0) {
            // Strips are read back committed, as one list of triangles.
            ReferenceCountedPointer<m3g::IndexBuffer> committed = w->CommitDuplicate();
            w = committed.get();
            ASSERT_NE(w, nullptr);
            CompareIndices(w, r);
            return;
        }
        EXPECT_EQ(w->GetPrimitiveType(), r->GetPrimitiveType());
        EXPECT_EQ(w->GetPrimitiveCount(), r->GetPrimitiveCount());
        // When neither buffer holds an index array, the loop below does nothing, and the first
        // index together with the primitive count describes the triangles completely.
        EXPECT_EQ(w->GetFirstIndex(), r->GetFirstIndex());
        ASSERT_EQ(w->GetIndices().Length(), r->GetIndices().Length());
        for (int i = 0; i < w->GetIndices().Length(); ++i)
            EXPECT_EQ(w->GetIndices()[i], r->GetIndices()[i]) << i;
    }

    // Colours and LOD bias are compared exactly, without a tolerance. Each of the three texture
    // units is visited, and an empty one must be empty on both sides.
    void CompareAppearance(m3g::Appearance* w, m3g::Appearance* r, const std::string& where)
    {
        EXPECT_EQ(w->GetLayer(), r->GetLayer());
        EXPECT_EQ(w->GetLODBias(), r->GetLODBias());
        EXPECT_EQ(w->IsTintLocked(), r->IsTintLocked());
        float wc[4];
        float rc[4];
        w->GetColor(wc);
        r->GetColor(rc);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(wc[i], rc[i]);
        Compare(w->GetCompositingMode(), r->GetCompositingMode(), where + "/compositing");
        Compare(w->GetPolygonMode(), r->GetPolygonMode(), where + "/polygon");
        for (int unit = 0; unit < 3; ++unit)
            Compare(w->GetTexture(unit), r->GetTexture(unit), where + "/texture");
    }

    // Used both for ordinary image records and for images the loader put in place of an external
    // name. In the second case the read object's class has not been checked yet, so the null test
    // on `r` has to come first.
    static void CompareImages(m3g::Image2D* w, m3g::Image2D* r)
    {
        ASSERT_NE(r, nullptr);
        // Only the low byte of the format is compared, so images whose formats differ in higher
        // bits alone are taken as the same format.
        EXPECT_EQ(w->GetFormat() & 0xFF, r->GetFormat() & 0xFF);
        EXPECT_EQ(w->GetWidth(), r->GetWidth());
        EXPECT_EQ(w->GetHeight(), r->GetHeight());
        EXPECT_EQ(w->IsMutable(), r->IsMutable());
        // A mutable image carries no pixels in the file.
        if (w->IsMutable())
            return;
        ASSERT_EQ(w->GetNumMipMapLevels(), r->GetNumMipMapLevels());
        for (int level = 0; level < w->GetNumMipMapLevels(); ++level) {
            // The sizes must match before the bytes are copied, since each vector below is built
            // from its own side's size. A level without data is accepted when it has none on
            // either side.
            ASSERT_EQ(w->GetMipMapDataSize(level), r->GetMipMapDataSize(level));
            const signed char* a = w->GetMipMapData(level);
            const signed char* b = r->GetMipMapData(level);
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a) {
                EXPECT_EQ(std::vector<signed char>(a, a + w->GetMipMapDataSize(level)),
                          std::vector<signed char>(b, b + r->GetMipMapDataSize(level)))
                    << "level " << level;
            }
        }
    }

    // The get calls hand back the array and also fill the scale and bias into the buffers passed
    // in, so one call supplies both parts of the comparison.
    void CompareVertexBuffer(m3g::VertexBuffer* w, m3g::VertexBuffer* r, const std::string& where)
    {
        EXPECT_EQ(w->GetDefaultColor(), r->GetDefaultColor());
        float ws[4];
        float rs[4];
        Compare(w->GetPositions(ws), r->GetPositions(rs), where + "/positions");
        // Without positions the two buffers are never filled, so their contents may be compared
        // only when the written side has an array. Passing null asks for the array alone. A morph
        // target that holds nothing but normals takes this path.
        if (w->GetPositions(nullptr)) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(ws[i], rs[i]);
        }
        Compare(w->GetNormals(), r->GetNormals(), where + "/normals");
        Compare(w->GetColors(), r->GetColors(), where + "/colors");
        Compare(w->GetTangents(), r->GetTangents(), where + "/tangents");
        Compare(w->GetBinormals(), r->GetBinormals(), where + "/binormals");
        Compare(w->GetSkinIndices(), r->GetSkinIndices(), where + "/bone indices");
        Compare(w->GetSkinWeights(), r->GetSkinWeights(), where + "/bone weights");
        for (int unit = 0; unit < 2; ++unit) {
            Compare(w->GetTexCoords(unit, ws), r->GetTexCoords(unit, rs), where + "/texcoords");
            // The buffers are reused from the positions and from the previous unit, so an empty
            // unit must be skipped or old values would be compared. Three values are checked here
            // against four for positions: the scale and the bias of two coordinates.
            if (w->GetTexCoords(unit, nullptr)) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(ws[i], rs[i]);
            }
        }
    }

    // The two arrays may have different strides, so they are compared vertex by vertex over the
    // bytes that hold components. Padding between vertices is left out. Three byte components, for
    // example, give a width of 3 even where the stride is 4.
    static void CompareVertexArray(m3g::VertexArray* w, m3g::VertexArray* r)
    {
        ASSERT_EQ(w->GetComponentType(), r->GetComponentType());
        ASSERT_EQ(w->GetComponentCount(), r->GetComponentCount());
        ASSERT_EQ(w->GetVertexCount(), r->GetVertexCount());
        // The stored values bit for bit (half floats may hold NaNs).
        const int width = w->GetComponentCount() * m3g::VertexArray::GetComponentSize(w->GetComponentType());
        const auto* a = static_cast<const uint8_t*>(w->GetData());
        const auto* b = static_cast<const uint8_t*>(r->GetData());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        for (int v = 0; v < w->GetVertexCount(); ++v) {
            // The cast to size_t makes the offset a 64-bit product on 64-bit platforms, so a large
            // array cannot overflow int here.
            const uint8_t* wv = a + static_cast<size_t>(v) * w->GetVertexStride();
            const uint8_t* rv = b + static_cast<size_t>(v) * r->GetVertexStride();
            EXPECT_EQ(std::vector<uint8_t>(wv, wv + width), std::vector<uint8_t>(rv, rv + width)) << "vertex " << v;
        }
    }

    // Every sequence in the graph needs an entry in m_Keyframes before Compare is called. A
    // missing one makes at() throw, which ends the test as failed.
    void CompareSequence(m3g::KeyframeSequence* w, m3g::KeyframeSequence* r)
    {
        EXPECT_EQ(w->GetInterpolationType(), r->GetInterpolationType());
        EXPECT_EQ(w->GetRepeatMode(), r->GetRepeatMode());
        EXPECT_EQ(w->GetDuration(), r->GetDuration());
        EXPECT_EQ(w->GetValidRangeFirst(), r->GetValidRangeFirst());
        EXPECT_EQ(w->GetValidRangeLast(), r->GetValidRangeLast());
        ASSERT_EQ(w->GetComponentCount(), r->GetComponentCount());
        ASSERT_EQ(w->GetKeyframeCount(), r->GetKeyframeCount());
        const zm3g::KeyframeData& data = m_Keyframes.at(w);
        const int components = w->GetComponentCount();
        // 16-bit values are exact to half a step of their component's range.
        std::vector<float> tolerance(components, 1e-6f);
        // The tolerance allows a whole step of the 16-bit range, which leaves space for float
        // rounding on top of the half step lost in storing. A component with the values 1, 10 and
        // -1 spans 11, so its tolerance is 11 / 65535 + 0.000001, about 0.00017. Components are
        // handled apart because each has its own bias and scale.
        if (data.m_Encoding == 2) {
            for (int c = 0; c < components; ++c) {
                float low = data.m_Values[c];
                float high = low;
                for (size_t k = 0; k < data.m_Times.size(); ++k) {
                    low = std::min(low, data.m_Values[k * components + c]);
                    high = std::max(high, data.m_Values[k * components + c]);
                }
                tolerance[c] = (high - low) / 65535.0f + 1e-6f;
            }
        }
        // Sampled at and between the keyframes.
        for (int time = 0; time <= w->GetDuration(); time += 125) {
            // Four floats are the limit here, so a sequence passed to this function may have at
            // most four components.
            float a[4] = {};
            float b[4] = {};
            w->Sample(static_cast<float>(time), 0, a);
            r->Sample(static_cast<float>(time), 0, b);
            for (int c = 0; c < components; ++c)
                EXPECT_NEAR(a[c], b[c], tolerance[c]) << "time " << time << " component " << c;
        }
    }

    std::set<const m3g::Object3D*> m_Seen;
};

// The "done when" scene: a skinned mesh with a palette, named clips over
// bulk keyframes, gzip-wrapped with a size prefix, whose texture image comes
// from another file through the cache.
TEST(SceneGraphWriter, DemoSceneLoadsThroughTheCacheWithEveryValue)
{
    // The scene refers to the texture by the bare name "wood.m3g", so both files are written to
    // this one directory.
    const std::string dir = zt::MakeTempDir("demo");
    zm3g::GraphOptions options;
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;

    ReferenceCountedPointer<m3g::Image2D> textureImage = zm3g::DemoScene::BuildTexture();
    zm3g::SceneGraphWriter texture(options);
    ASSERT_TRUE(texture.AddRoot(textureImage.get())) << texture.GetError();
    // The texture file must be on disk before the scene is loaded, because loading the scene is
    // what resolves the name.
    ToFile(texture.Write(), "wood.m3g", dir);

    zm3g::DemoScene scene = zm3g::DemoScene::Build();
    zm3g::SceneGraphWriter writer(options);
    // Hands the writer the keyframes and the external name. This must precede AddRoot, which
    // writes the records straight away and fails on a sequence whose keyframes it has not been
    // given.
    scene.Prepare(writer, "wood.m3g");
    ASSERT_TRUE(writer.AddRoot(scene.m_World.get())) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    ASSERT_GE(bytes.size(), 4u);
    // The size prefix takes the first six bytes, opening with 1F 8C. The gzip stream follows at
    // offset 6 with its own 1F 8B mark.
    EXPECT_EQ(bytes[0], 0x1F);
    EXPECT_EQ(bytes[1], 0x8C);
    EXPECT_EQ(bytes[6], 0x1F);
    EXPECT_EQ(bytes[7], 0x8B);
    const std::string path = "@" + ToFile(bytes, "demo.m3g", dir);

    qf::m3g::ObjectCache cache;
    Object3DVector roots = cache.GetObjects(path.c_str());
    ASSERT_EQ(roots.size(), 1u);
    GraphComparer comparer;
    // The comparer needs the same keyframe data as the writer, both to find each sequence and to
    // work out the tolerance of 16-bit values.
    for (const auto& [sequence, data] : scene.m_Keyframes)
        comparer.m_Keyframes[sequence] = data;
    comparer.m_Replaced[scene.m_TextureRecord.get()] = textureImage.get();
    comparer.Compare(scene.m_World.get(), roots[0].get(), "demo");

    // The texture is the cached texture file's image, shared with others.
    Object3DVector textureRoots = cache.GetObjects(("@" + dir + "/wood.m3g").c_str());
    ASSERT_EQ(textureRoots.size(), 1u);
    auto* world = As<m3g::World>(roots[0].get());
    ASSERT_NE(world, nullptr);
    auto* skin = As<m3g::SkinnedMesh>(world->Find(qf::CString("skin")));
    ASSERT_NE(skin, nullptr);
    auto* appearance = As<m3g::Appearance>(skin->GetSubmesh(0)->GetAppearance());
    ASSERT_NE(appearance, nullptr);
    // Compares pointers and not contents: equal pixels would also pass if the loader had made a
    // second copy of the image.
    EXPECT_EQ(appearance->GetTexture(0)->GetImage(), textureRoots[0].get());

    // The clips play on the loaded graph as on the written one.
    auto* body = As<m3g::Node>(world->Find(qf::CString("body")));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->HasAnimation(qf::Symbol("walk")));
    EXPECT_TRUE(body->HasAnimation(qf::Symbol("idle")));
}

// One graph per record variant, each written and read back.
TEST(SceneGraphWriter, EveryRecordVariantReadsBackEqual)
{
    // The root is the only owning reference here. The sequence pointers beside it are raw, and
    // they stay valid because the graph under the root holds the sequences.
    struct Built {
        ReferenceCountedPointer<m3g::Object3D> m_Root;
        std::vector<std::pair<const m3g::KeyframeSequence*, zm3g::KeyframeData>> m_Keyframes;
        // Pixel data and palette handed to the writer for the root image.
        std::vector<uint8_t> m_Pixels;
        std::vector<uint8_t> m_Palette;
    };
    // Builds an immutable image. An empty palette means that `pixels` holds colour data; otherwise
    // it holds one index per pixel. The format and size must be set before Commit, which takes the
    // pixels in that layout.
    auto image = [](int format, int width, int height, const std::vector<uint8_t>& pixels,
                    const std::vector<uint8_t>& palette) {
        auto* result = new m3g::Image2D();
        result->Set(format, width, height);
        if (palette.empty()) {
            result->Commit(pixels.data(), false);
        } else {
            midp::array<signed char> entries(static_cast<int>(palette.size()));
            for (size_t i = 0; i < palette.size(); ++i)
                entries[static_cast<int>(i)] = static_cast<signed char>(palette[i]);
            result->Commit(entries, reinterpret_cast<const signed char*>(pixels.data()));
        }
        return result;
    };
    // Bytes that step by 31 and wrap at 256: with seed 1 they start 1, 32, 63, and the tenth is
    // 280 - 256 = 24. As 31 is odd, a value returns only after 256 bytes, so a shifted or swapped
    // byte shows up.
    auto bytes = [](size_t count, int seed) {
        std::vector<uint8_t> result(count);
        for (size_t i = 0; i < count; ++i)
            result[i] = static_cast<uint8_t>(i * 31 + seed);
        return result;
    };
    // Values in the array's own width: bytes, 16 bits, 16.16 fixed point or floats.
    auto array = [](int type, int components, std::vector<float> values) {
        const int count = static_cast<int>(values.size());
        auto* result = new m3g::VertexArray(count / components, components, type);
        if (type == m3g::VertexArray::BYTE) {
            std::vector<signed char> bytes(values.begin(), values.end());
            result->Set(0, result->GetVertexCount(), bytes.data());
        } else if (type == m3g::VertexArray::SHORT || type == m3g::VertexArray::HALF) {
            midp::array<short> shorts(count);
            for (int i = 0; i < count; ++i)
                shorts[i] = static_cast<short>(values[i] * 100);
            result->Set(0, result->GetVertexCount(), shorts);
        } else if (type == m3g::VertexArray::FIXED) {
            midp::array<int> fixed(count);
            for (int i = 0; i < count; ++i)
                fixed[i] = static_cast<int>(values[i] * 65536);
            result->Set(0, result->GetVertexCount(), fixed);
        } else {
            result->Set(0, result->GetVertexCount(), values.data());
        }
        return result;
    };
    // Indices are kept in 16 bits, so the values passed in must lie between 0 and 65535.
    auto indices = [](std::vector<int> values) {
        midp::array<unsigned short> result(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            result[static_cast<int>(i)] = static_cast<unsigned short>(values[i]);
        return result;
    };
    // Wraps an index buffer in the smallest mesh that reaches it. `vertices` must be greater than
    // the highest index the buffer uses, so each case works it out from its own indices.
    auto meshWith = [&](m3g::IndexBuffer* buffer, int vertices) {
        auto* vb = new m3g::VertexBuffer();
        std::vector<float> positions(static_cast<size_t>(vertices) * 3);
        // Counts in a cycle of 7, which does not line up with three components per vertex: the
        // first vertices are (0, 1, 2), (3, 4, 5) and (6, 0, 1). Together with a different bias on
        // each axis, this makes mixed-up components visible.
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = static_cast<float>(i % 7);
        const float bias[3] = {0.5f, 0, -1};
        vb->SetPositions(array(m3g::VertexArray::FLOAT, 3, positions), 2.0f, bias);
        auto* mesh = new m3g::Mesh();
        mesh->SetVertexBuffer(vb);
        mesh->AddSubmesh(new m3g::Submesh(buffer, new m3g::Appearance()));
        return mesh;
    };
    // Builds the sequence and the writer's copy of its keyframes from the same numbers, since the
    // two must agree for the comparison to hold. The sequence is reached through a track, so the
    // root is a group that carries one.
    auto sequenceWith = [](Built& built, int encoding, bool bulk) {
        zm3g::KeyframeData data;
        data.m_Encoding = encoding;
        data.m_Bulk = bulk;
        data.m_Times = {0, 100, 300};
        data.m_Values = {1, -2, 3, 10, 20, 30, -1, 0, 7.5f};
        auto* sequence = new m3g::KeyframeSequence(3, 3, m3g::KeyframeSequence::LINEAR);
        for (int k = 0; k < 3; ++k)
            sequence->SetKeyframe(k, data.m_Times[k], &data.m_Values[static_cast<size_t>(k) * 3]);
        // The duration goes 100 past the last keyframe at 300, so the end of the cycle is sampled
        // too. The valid range 0 to 2 takes in all three keyframes.
        sequence->SetDuration(400);
        sequence->SetValidRange(0, 2);
        built.m_Keyframes.emplace_back(sequence, data);
        auto* track = new m3g::AnimationTrack();
        track->SetKeyframeSequence(sequence);
        track->SetProperty(m3g::TRANSLATION);
        auto* group = new m3g::Group();
        group->AddAnimationTrack(track);
        built.m_Root = group;
    };

    // The graph is built by a function, so each case makes its own inside the loop and frees it
    // before the next one. The lambdas capture the helpers above by reference and may not be used
    // outside this test.
    struct Case {
        const char* name;
        std::function<Built()> build;
        zm3g::GraphOptions options;
    };
    zm3g::GraphOptions wide;
    wide.m_WideIndices = true;
    zm3g::GraphOptions noMatrices;
    noMatrices.m_BoneMatrices = false;
    zm3g::GraphOptions version2;
    version2.m_File.m_Identifier = zm3g::Identifier::Version2;
    zm3g::GraphOptions standard;
    standard.m_File.m_Identifier = zm3g::Identifier::Standard;
    // With two records to a section, even a small graph is spread over many sections, so
    // references have to work across their borders.
    standard.m_File.m_RecordsPerSection = 2;

    const Case cases[] = {
        {"implicit indices from a byte", [&] {
             // Two triangles from index 4 use the indices 4 to 9, hence 10 vertices. The first
             // index fits a byte.
             return Built{meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2, 4), 10), {}, {}, {}};
         }, {}},
        {"implicit indices from 16 bits", [&] {
             // The first index, 300, is above 255 and so needs 16 bits. One triangle uses 300 to
             // 302, hence 303 vertices.
             return Built{meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, 300), 303), {}, {}, {}};
         }, {}},
        {"implicit indices from 32 bits", [&] {
             // A first index of 2 would fit a byte. The 32-bit form comes from the option alone
             // and not from the value.
             return Built{meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, 2), 5), {}, {}, {}};
         }, wide},
        {"byte indices", [&] {
             return Built{meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2, indices({0, 1, 2, 2, 1, 3}), true), 4), {}, {}, {}};
         }, {}},
        {"16-bit indices", [&] {
             // The indices 299 and 300 do not fit a byte, which is what sets this case apart from
             // the one before.
             return Built{meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, indices({0, 299, 300}), true), 301), {}, {}, {}};
         }, {}},
        {"32-bit indices", [&] {
             return Built{meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, indices({2, 0, 1}), true), 3), {}, {}, {}};
         }, wide},
        {"triangle strips", [&] {
             // Lengths of 4 and 3 need exactly seven indices in total, and they give three
             // triangles.
             midp::array<int> strips(2);
             strips[0] = 4;
             strips[1] = 3;
             midp::array<int> stripIndices(7);
             for (int i = 0; i < 7; ++i)
                 stripIndices[i] = i;
             return Built{meshWith(new m3g::IndexBuffer(0, strips, stripIndices), 7), {}, {}, {}};
         }, {}},
        {"every vertex array type, colours, two texture units, tangents", [&] {
             // One triangle from index 0 uses three vertices, so every array below must describe
             // three as well: nine values at three components, twelve at four, six at two.
             auto* mesh = meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, 0), 3);
             m3g::VertexBuffer* vb = mesh->GetVertexBuffer();
             // Includes 127 and -128, the two ends of the signed byte range.
             vb->SetNormals(array(m3g::VertexArray::BYTE, 3, {0, 127, -128, 1, 2, 3, 4, 5, 6}));
             vb->SetColors(array(m3g::VertexArray::SHORT, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
             const float bias[3] = {0.25f, 0.5f, 0};
             vb->SetTexCoords(0, array(m3g::VertexArray::FIXED, 2, {0.5f, 1, 1.5f, -2, 0, 3}), 0.5f, bias);
             vb->SetTexCoords(1, array(m3g::VertexArray::HALF, 2, {0.5f, 1, 1.5f, -2, 0, 3}), 1.0f, bias);
             vb->SetTangents(array(m3g::VertexArray::FLOAT, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
             vb->SetBinormals(array(m3g::VertexArray::FLOAT, 3, {0, 0, 1, 0, 1, 0, 1, 0, 0}));
             return Built{mesh, {}, {}, {}};
         }, {}},
        {"submesh with morph targets and levels of detail", [&] {
             auto* mesh = meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, 0), 3);
             m3g::Submesh* submesh = mesh->GetSubmesh(0);
             submesh->SetMorphTargetCount(2);
             // The first target is the mesh's own vertex buffer, so the file has to refer to one
             // record from two places.
             submesh->SetMorphTarget(0, mesh->GetVertexBuffer());
             auto* other = new m3g::VertexBuffer();
             // This target has normals but no positions, which also covers a vertex buffer with an
             // empty position slot.
             other->SetNormals(array(m3g::VertexArray::BYTE, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
             submesh->SetMorphTarget(1, other);
             submesh->SetLODCount(1);
             submesh->SetLOD(0, new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, indices({2, 1, 0}), true));
             return Built{mesh, {}, {}, {}};
         }, {}},
        {"submesh with morph targets only", [&] {
             auto* mesh = meshWith(new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 1, 0), 3);
             mesh->GetSubmesh(0)->SetMorphTargetCount(1);
             mesh->GetSubmesh(0)->SetMorphTarget(0, mesh->GetVertexBuffer());
             return Built{mesh, {}, {}, {}};
         }, {}},
        {"RGB image", [&] { return Built{image(m3g::Image2D::RGB, 3, 2, bytes(18, 1), {}), {}, {}, {}}; }, {}},
        {"luminance-alpha image", [&] {
             return Built{image(m3g::Image2D::LUMINANCE_ALPHA, 2, 2, bytes(8, 2), {}), {}, {}, {}};
         }, {}},
        {"mutable image", [&] {
             // An image with Set but no Commit stays mutable. It is written without pixels, so
             // only its format and size come back.
             auto* mutableImage = new m3g::Image2D();
             mutableImage->Set(m3g::Image2D::RGBA, 16, 8);
             return Built{mutableImage, {}, {}, {}};
         }, {}},
        {"image from a palette", [&] {
             // Six indices fill the 3 by 2 pixels, and the nine palette bytes are three RGB
             // entries, so the highest index allowed is 2. Indices and palette are also returned
             // for the writer, as the image keeps only the resolved colours.
             const std::vector<uint8_t> indices = {0, 1, 2, 1, 0, 2};
             const std::vector<uint8_t> palette = bytes(9, 3);
             return Built{image(m3g::Image2D::RGB, 3, 2, indices, palette), {}, indices, palette};
         }, {}},
        {"5-6-5 image from RGB", [&] {
             // The input is three bytes per pixel, 48 in all, while the image keeps its packed
             // form. The RGB bytes are therefore passed on for the writer.
             const std::vector<uint8_t> rgb = bytes(4 * 4 * 3, 4);
             return Built{image(m3g::Image2D::RGB565, 4, 4, rgb, {}), {}, rgb, {}};
         }, {}},
        {"compressed image with its mip-map chain", [&] {
             // Adds up the levels of 8, 4, 2 and 1 pixels, since Commit takes the whole chain as
             // one block. The loop ends when 1 / 2 gives 0.
             size_t size = 0;
             for (int level = 8; level >= 1; level /= 2)
                 size += static_cast<size_t>(m3g::Image2D::GetDataSizeForFormat(m3g::Image2D::PVRTC_RGB_4BPP, level, level));
             return Built{image(m3g::Image2D::PVRTC_RGB_4BPP, 8, 8, bytes(size, 5), {}), {}, {}, {}};
         }, {}},
        {"ATC image with its level header", [&] {
             // The level's data follows a header of 12 bytes. The image does not give the header
             // back, so the complete block goes to the writer as well.
             std::vector<uint8_t> data(12, 0);
             const std::vector<uint8_t> level =
                 bytes(static_cast<size_t>(m3g::Image2D::GetDataSizeForFormat(m3g::Image2D::ATC_RGB, 4, 4)), 6);
             data.insert(data.end(), level.begin(), level.end());
             return Built{image(m3g::Image2D::ATC_RGB, 4, 4, data, {}), {}, data, {}};
         }, {}},
        {"float keyframes", [&] { Built b; sequenceWith(b, 0, false); return b; }, {}},
        {"16-bit keyframes", [&] { Built b; sequenceWith(b, 2, false); return b; }, {}},
        {"bulk float keyframes", [&] { Built b; sequenceWith(b, 0, true); return b; }, {}},
        {"bulk 16-bit keyframes", [&] { Built b; sequenceWith(b, 2, true); return b; }, {}},
        {"parallel and generic cameras, hidden node", [&] {
             auto* group = new m3g::Group();
             auto* parallel = new m3g::Camera();
             parallel->SetParallel(10, 2, 1, 50);
             parallel->SetAlphaFactor(0.5f);
             // A hidden node must still be written with all its fields, so this camera combines
             // the switched-off state with an alpha that does not fit a byte exactly.
             parallel->SetRenderingEnable(false);
             auto* generic = new m3g::Camera();
             // The matrix need not be a useful projection. Three different offsets are enough to
             // show a transposed or reordered matrix.
             generic->SetGeneric(Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(1, 2, 3)));
             generic->SetOrientation(90, 0, 1, 0);
             generic->SetScale(1, 2, 3);
             group->AddChild(parallel);
             group->AddChild(generic);
             return Built{group, {}, {}, {}};
         }, {}},
        {"palette without matrices", [&] {
             auto* skeleton = new m3g::Group();
             auto* bone = new m3g::Group();
             skeleton->AddChild(bone);
             auto* mesh = new m3g::SkinnedMesh();
             mesh->SetVertexBuffer(new m3g::VertexBuffer());
             mesh->SetSkeleton(skeleton);
             // The palette gets its size before the entry is set. The bone is also a child of the
             // skeleton, so the file refers to it from two places.
             mesh->SetBonePaletteSize(1);
             mesh->SetBonePaletteEntry(0, bone);
             return Built{mesh, {}, {}, {}};
         }, noMatrices},
        {"palettes, images and tracks in a standard file of small sections", [&] {
             // Standard files read as version 1, which has no clips.
             zm3g::DemoScene scene = zm3g::DemoScene::Build();
             As<m3g::Node>(scene.m_World->Find(qf::CString("body")))->RemoveAnimationGroup();
             // Removing the group drops the sequences that only its clips used. The list holds raw
             // pointers and the returned root keeps alive only what it reaches, so just the first
             // entry is kept.
             scene.m_Keyframes.resize(1);
             return Built{scene.m_World.get(), scene.m_Keyframes, {}, {}};
         }, standard},
        {"clips without skip counts", [&] {
             // Prepare is not called on this scene, so no external name is set and its texture
             // image is written into the file itself. The comparer checks skip counts here too, so
             // the scene's own must equal those the loader supplies.
             zm3g::DemoScene scene = zm3g::DemoScene::Build();
             return Built{scene.m_World.get(), scene.m_Keyframes, {}, {}};
         }, version2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Built built = test.build();
        // Nameless roots would be named after the file.
        built.m_Root->SetName("root");
        zm3g::SceneGraphWriter writer(test.options);
        // Must be done before AddRoot, which looks the keyframes up while it writes each sequence.
        for (const auto& [sequence, data] : built.m_Keyframes)
            writer.SetKeyframes(sequence, data);
        // Only cases whose image cannot give its file data back fill m_Pixels. For the others the
        // writer takes the pixels from the image.
        if (!built.m_Pixels.empty())
            writer.SetImageData(As<m3g::Image2D>(built.m_Root.get()), built.m_Pixels, built.m_Palette);
        // ASSERT leaves the whole test, so a case that cannot be written also stops the cases
        // after it. The trace names the one that failed.
        ASSERT_TRUE(writer.AddRoot(built.m_Root.get())) << writer.GetError();
        Object3DVector roots = LoadBytes(writer.Write());
        // Only the object passed to AddRoot may come back as a root. The objects it refers to are
        // in the file as well but must not be listed beside it.
        ASSERT_EQ(roots.size(), 1u);
        GraphComparer comparer;
        for (const auto& [sequence, data] : built.m_Keyframes)
            comparer.m_Keyframes[sequence] = data;
        comparer.Compare(built.m_Root.get(), roots[0].get(), "root");
    }
}

TEST(SceneGraphWriter, VersionOneFilesCarryNoClips)
{
    zm3g::DemoScene scene = zm3g::DemoScene::Build();
    zm3g::GraphOptions options;
    options.m_File.m_Identifier = zm3g::Identifier::Version1;
    zm3g::SceneGraphWriter writer(options);
    // Also hands over the keyframes of the clips' sequences, so leaving them out of the file is
    // the writer's choice and not a matter of missing data. No file has the external name, which
    // does not stop the load.
    scene.Prepare(writer, "missing.m3g");
    ASSERT_TRUE(writer.AddRoot(scene.m_World.get())) << writer.GetError();
    Object3DVector roots = LoadBytes(writer.Write());
    ASSERT_EQ(roots.size(), 1u);
    auto* body = As<m3g::Node>(roots[0]->Find(qf::CString("body")));
    ASSERT_NE(body, nullptr);
    // The node itself survives; only its animation group is left out of a version 1 file.
    EXPECT_FALSE(body->HasAnimationGroup());
    // The sequences only the clips used are not in the file at all.
    EXPECT_EQ(writer.GetIndex(scene.m_Keyframes.back().first), 0u);
}

TEST(SceneGraphWriter, ExternalImagesAndUserParameters)
{
    // Held by a raw pointer until the texture and then the appearance take it over. The
    // appearance, the one owner in this test, keeps it valid for SetExternalImageName.
    auto* image = new m3g::Image2D();
    const unsigned char pixels[4] = {9, 8, 7, 6};
    image->Set(m3g::Image2D::ALPHA, 2, 2);
    image->Commit(pixels, false);
    ReferenceCountedPointer<m3g::Appearance> appearance = new m3g::Appearance();
    appearance->SetTexture(0, new m3g::Texture2D(image));

    zm3g::SceneGraphWriter writer;
    writer.SetExternalImageName(image, "missing.m3g");
    writer.AddUserParameter(appearance.get(), 5, {1, 2, 3});
    // The second block uses the same id on purpose. Both are accepted by the writer, and which one
    // counts is decided when the file is read.
    writer.AddUserParameter(appearance.get(), 5, {4});
    ASSERT_TRUE(writer.AddRoot(appearance.get())) << writer.GetError();
    Object3DVector roots = LoadBytes(writer.Write());
    ASSERT_EQ(roots.size(), 1u);

    auto* loadedAppearance = As<m3g::Appearance>(roots[0].get());
    ASSERT_NE(loadedAppearance, nullptr);
    // A repeated parameter keeps its first block.
    qf::MemoryBuffer block = loadedAppearance->GetUserData(5);
    ASSERT_EQ(block.GetSize(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(block.GetData(), block.GetData() + 3), (std::vector<uint8_t>{1, 2, 3}));
    // The named file is missing: the placeholder stands in.
    m3g::Image2D* loadedImage = loadedAppearance->GetTexture(0)->GetImage();
    ASSERT_NE(loadedImage, nullptr);
    // The name shows that this is the loader's placeholder and not the 2 by 2 image, whose pixels
    // the written graph still holds.
    EXPECT_EQ(loadedImage->GetName(), "extern");
}

TEST(SceneGraphWriter, RefusesGraphsTheFileCannotHold)
{
    struct Case {
        const char* name;
        std::function<ReferenceCountedPointer<m3g::Object3D>()> build;
    };
    const Case cases[] = {
        {"keyframes not given", [] {
             auto* track = new m3g::AnimationTrack();
             // The sequence exists but SetKeyframes is never called for it, and a sequence object
             // cannot supply the keyframes itself.
             track->SetKeyframeSequence(new m3g::KeyframeSequence(2, 1, m3g::KeyframeSequence::STEP));
             auto* group = new m3g::Group();
             group->AddAnimationTrack(track);
             return ReferenceCountedPointer<m3g::Object3D>(group);
         }},
        {"node animating itself", [] {
             auto* group = new m3g::Group();
             // A record comes after the records it refers to, so a node that is its own target has
             // no possible place in the file.
             group->AddAnimationTarget(group, m3g::ALPHA, new m3g::KeyframeSequence(1, 1, m3g::KeyframeSequence::STEP), 0);
             return ReferenceCountedPointer<m3g::Object3D>(group);
         }},
        {"class without a record", [] { return ReferenceCountedPointer<m3g::Object3D>(new m3g::Background()); }},
        {"world with a background", [] {
             auto* world = new m3g::World();
             // The background is a class without a record. The world is refused as a whole, so the
             // loss does not go unnoticed.
             world->SetBackground(new m3g::Background());
             return ReferenceCountedPointer<m3g::Object3D>(world);
         }},
        {"appearance with fog", [] {
             auto* appearance = new m3g::Appearance();
             // Fog is refused in the same way: the appearance is not written with the fog left
             // out.
             appearance->SetFog(new m3g::Fog());
             return ReferenceCountedPointer<m3g::Object3D>(appearance);
         }},
        {"third texture unit", [] {
             auto* buffer = new m3g::VertexBuffer();
             auto* coordinates = new m3g::VertexArray(1, 2, m3g::VertexArray::FLOAT);
             const float bias[3] = {0, 0, 0};
             // Units are counted from 0, so 2 is the third. The comparer, too, looks only at units
             // 0 and 1 of a vertex buffer.
             buffer->SetTexCoords(2, coordinates, 1.0f, bias);
             return ReferenceCountedPointer<m3g::Object3D>(buffer);
         }},
        {"packed pixels without their file data", [] {
             auto* image = new m3g::Image2D();
             const unsigned char rgb[3] = {1, 2, 3};
             image->Set(m3g::Image2D::RGB565, 1, 1);
             // Commit packs three bytes into a 16-bit pixel. Without SetImageData the writer has
             // no RGB bytes to store, so it must refuse.
             image->Commit(rgb, false);
             return ReferenceCountedPointer<m3g::Object3D>(image);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ReferenceCountedPointer<m3g::Object3D> root = test.build();
        zm3g::GraphOptions options;
        zm3g::SceneGraphWriter writer(options);
        // A refusal has three signs that must agree: AddRoot returns false, the error has a text,
        // and Write gives no bytes, so that half a scene cannot be saved by mistake.
        EXPECT_FALSE(writer.AddRoot(root.get()));
        EXPECT_FALSE(writer.GetError().empty());
        EXPECT_TRUE(writer.Write().empty());
    }
}

} // namespace
