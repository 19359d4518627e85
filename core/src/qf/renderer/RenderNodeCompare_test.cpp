// The order of the render list: the order's edge cases as one table, sorted
// by the renderer and by qsort; the comparator's laws over random records;
// records that used to compare in a cycle; the renderer's sort by keys
// against a stable sort with the comparator.
#include "qf/renderer/RenderNodeCompare.h"

#include "microedition/m3g/Fog.h"
#include "microedition/m3g/PolygonMode.h"

#include "qf/renderer/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using m3g::CompositingMode;
using m3g::test::MakeAppearance;
using m3g::test::MakeMesh;
using m3g::test::RecordedCall;
using m3g::test::RecordingRenderer;

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

constexpr int kReplace = CompositingMode::REPLACE;
constexpr int kAlpha = CompositingMode::ALPHA;
constexpr int kModulate = CompositingMode::MODULATE;

// One record of a row; records that name the same `shared` index (above 0)
// share one appearance, so only their depth and position can tell them
// apart. A given appearance is used as it is.
struct RecordPlan {
    int layer;
    int blending;
    bool depthWrite;
    float depth;
    int shared = 0;
    m3g::Appearance* appearance = nullptr;
    bool skinned = false;
};

// Records built by hand around one mesh: record i is drawn with a model
// matrix translated by i along x, which the recorded pushes give back.
class CompareFixture {
public:
    explicit CompareFixture(const std::vector<RecordPlan>& plans) : m_Mesh(MakeMesh())
    {
        m_Matrices.reserve(plans.size());
        std::vector<Ptr<m3g::Appearance>> shared(8);
        for (size_t i = 0; i < plans.size(); ++i) {
            const RecordPlan& plan = plans[i];
            m3g::Appearance* appearance = plan.appearance;
            if (appearance) {
            } else if (plan.shared > 0 && shared[plan.shared]) {
                appearance = shared[plan.shared];
            } else {
                appearance = MakeAppearance(plan.layer, plan.blending, plan.depthWrite);
                if (plan.shared > 0)
                    shared[plan.shared] = appearance;
            }
            m_Appearances.push_back(appearance);
            m_Matrices.push_back(Matrix4::translation(Vector3(static_cast<float>(i), 0.0f, 0.0f)));
            m3g::SortedRenderNode node;
            node.mesh = m_Mesh;
            node.modelMatrix = &m_Matrices.back();
            node.layer = plan.layer;
            node.blending = plan.blending;
            node.skinned = plan.skinned;
            node.appearance = appearance;
            node.vertexBuffer = m_Mesh->GetVertexBuffer();
            node.order = static_cast<int>(i) + 1;
            node.depth = plan.depth;
            m_List.push_back(node);
        }
    }

    // The positions of the records in the order the renderer draws them.
    std::vector<int> RenderedOrder()
    {
        boost::intrusive_ptr<RecordingRenderer> renderer(new RecordingRenderer());
        m3g::RenderNodeList list = m_List;
        renderer->Render(list);
        std::vector<int> order;
        for (const RecordedCall& call : renderer->m_Calls) {
            if (call.kind == RecordedCall::kPush)
                order.push_back(static_cast<int>(call.matrix.getTranslation().getX()));
        }
        return order;
    }

    // The positions after sorting with qsort.
    std::vector<int> QsortOrder() const
    {
        m3g::RenderNodeList list = m_List;
        std::qsort(list.data(), list.size(), sizeof(m3g::SortedRenderNode), m3g::RenderNodeCompare);
        std::vector<int> order;
        for (const m3g::SortedRenderNode& node : list)
            order.push_back(node.order - 1);
        return order;
    }

    m3g::RenderNodeList m_List;

private:
    Ptr<m3g::Mesh> m_Mesh;
    std::vector<Ptr<m3g::Appearance>> m_Appearances;
    std::vector<Matrix4> m_Matrices;
};

// Blended appearances in descending order of their compositing modes'
// addresses, so that ordering by state would reverse them.
std::vector<Ptr<m3g::Appearance>> AppearancesInDescendingStateOrder(int count)
{
    std::vector<Ptr<m3g::Appearance>> appearances;
    for (int i = 0; i < count; ++i)
        appearances.emplace_back(MakeAppearance(0, kAlpha));
    std::sort(appearances.begin(), appearances.end(), [](const auto& a, const auto& b) {
        return reinterpret_cast<uintptr_t>(a->GetCompositingMode()) >
               reinterpret_cast<uintptr_t>(b->GetCompositingMode());
    });
    return appearances;
}

TEST(RenderNodeCompare, OrderEdgeCases)
{
    const std::vector<Ptr<m3g::Appearance>> descending = AppearancesInDescendingStateOrder(3);
    struct Case {
        const char* name;
        std::vector<RecordPlan> records;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"layer -1 first, whatever its blending or depth",
         {{0, kReplace, true, 0.0f}, {0, kAlpha, true, -10.0f}, {-1, kAlpha, true, 0.0f}},
         {2, 0, 1}},
        {"REPLACE before every other mode of its layer, whatever the depths",
         {{0, kAlpha, true, -100.0f}, {0, kReplace, true, 0.0f, 1}, {0, kModulate, true, -50.0f},
          {0, kReplace, true, -1.0f, 1}},
         {1, 3, 0, 2}},
        {"two REPLACE records writing depth keep their order",
         {{0, kReplace, true, -1.0f, 1}, {0, kReplace, true, -10.0f, 1}},
         {0, 1}},
        {"two REPLACE records without depth writing go back to front",
         {{0, kReplace, false, -1.0f, 1}, {0, kReplace, false, -10.0f, 1}},
         {1, 0}},
        {"blended back to front, a depth clamped to 0 first",
         {{0, kAlpha, true, -1.0f}, {0, kAlpha, true, -10.0f}, {0, kAlpha, true, 0.0f}},
         {2, 1, 0}},
        {"two different blended modes are ordered by depth",
         {{0, kModulate, true, -1.0f}, {0, kAlpha, true, -10.0f}},
         {1, 0}},
        {"equal keys keep the order of appending",
         {{1, kAlpha, true, -3.0f, 1}, {1, kAlpha, true, -3.0f, 1}, {1, kAlpha, true, -3.0f, 1},
          {1, kAlpha, true, -3.0f, 1}},
         {0, 1, 2, 3}},
        {"the farthest layers apart compare without overflow",
         {{INT_MAX, kReplace, true, 0.0f}, {INT_MIN, kReplace, true, 0.0f}, {0, kReplace, true, 0.0f}},
         {1, 2, 0}},
        {"+0 before -0 and both before the negative depths, without overflow",
         {{0, kAlpha, true, -0.0f, 1}, {0, kAlpha, true, -2.0f, 1}, {0, kAlpha, true, 0.0f, 1}},
         {2, 1, 0}},
        {"REPLACE without depth writing after every opaque REPLACE record of its layer, whatever the depths",
         {{0, kReplace, false, -10.0f, 1}, {0, kReplace, true, -1.0f, 2}, {0, kReplace, false, -20.0f, 1},
          {0, kReplace, true, -30.0f, 2}},
         {1, 3, 2, 0}},
        {"see-through records at one depth in the order appended, whatever their appearances",
         {{0, kAlpha, true, -2.0f, 0, descending[0]}, {0, kAlpha, true, -2.0f, 0, descending[1]},
          {0, kAlpha, true, -5.0f}, {0, kAlpha, true, -2.0f, 0, descending[2]}},
         {2, 0, 1, 3}},
        {"plain opaque records before skinned ones",
         {{0, kReplace, true, 0.0f, 1, nullptr, true}, {0, kReplace, true, 0.0f, 1}}, {1, 0}},
    };
    for (const Case& c : cases) {
        CompareFixture fixture(c.records);
        const std::vector<int> rendered = fixture.RenderedOrder();
        EXPECT_EQ(rendered, c.drawn) << c.name;
        EXPECT_EQ(fixture.QsortOrder(), rendered) << c.name << " (qsort)";
    }
}

// Three REPLACE appearances, two without depth writing (see-through) and one
// with it, whose compositing modes' addresses run far < opaque < near: were
// depth to decide between the see-through records and state between either
// and the opaque one, records drawn with them would compare in a cycle.
struct CycleAppearances {
    Ptr<m3g::Appearance> m_Far;
    Ptr<m3g::Appearance> m_Near;
    Ptr<m3g::Appearance> m_Opaque;

    CycleAppearances()
    {
        // Where the heap puts each mode depends on what the process freed
        // before: interleave many of both kinds and take an opaque one that
        // has see-through ones on both sides.
        std::vector<Ptr<m3g::Appearance>> seeThrough, opaque;
        for (int i = 0; i < 32; ++i) {
            seeThrough.emplace_back(MakeAppearance(0, kReplace, false));
            opaque.emplace_back(MakeAppearance(0, kReplace, true));
            seeThrough.emplace_back(MakeAppearance(0, kReplace, false));
        }
        const auto address = [](const m3g::Appearance* appearance) {
            return reinterpret_cast<uintptr_t>(appearance->GetCompositingMode());
        };
        for (const Ptr<m3g::Appearance>& middle : opaque) {
            Ptr<m3g::Appearance> far, near;
            for (const Ptr<m3g::Appearance>& candidate : seeThrough) {
                if (address(candidate) > address(middle))
                    far = candidate;
                else
                    near = candidate;
            }
            if (far && near) {
                m_Far = far;
                m_Near = near;
                m_Opaque = middle;
                return;
            }
        }
    }
};

TEST(RenderNodeCompare, TheOpaqueRecordGoesFirstWhateverTheStateOfTheSeeThroughOnes)
{
    CycleAppearances appearances;
    ASSERT_TRUE(appearances.m_Far && appearances.m_Near) << "the compositing modes all lie on one side";
    CompareFixture fixture({{0, kReplace, false, -10.0f, 0, appearances.m_Far},
                            {0, kReplace, false, -1.0f, 0, appearances.m_Near},
                            {0, kReplace, true, -5.0f, 0, appearances.m_Opaque}});
    const m3g::SortedRenderNode& far = fixture.m_List[0];
    const m3g::SortedRenderNode& near = fixture.m_List[1];
    const m3g::SortedRenderNode& opaque = fixture.m_List[2];
    EXPECT_LT(m3g::RenderNodeCompare(&far, &near), 0);
    EXPECT_LT(m3g::RenderNodeCompare(&opaque, &near), 0);
    EXPECT_LT(m3g::RenderNodeCompare(&opaque, &far), 0);
    EXPECT_EQ(fixture.RenderedOrder(), (std::vector<int>{2, 0, 1}));
}

// The comparator's laws over random lists: opaque and see-through records of
// a few layers and blendings, plain and skinned, sharing some appearances
// and vertex buffers, at depths that repeat (+0, -0 and equal values among
// them), with orders of appending that repeat so that some records compare
// equal.
// See-through records are ordered by their depths' bit patterns read as
// signed integers, larger first (+0, then the farthest, and -0 last, which
// the renderer never appends), then by order of appending as a signed
// number, across the whole range of both: each record of the list goes
// before every later one.
TEST(RenderNodeCompare, SeeThroughRecordsOrderByDepthThenOrderOverTheWholeRange)
{
    const Ptr<m3g::Appearance> blended(MakeAppearance(0, kAlpha));
    struct Keys {
        float depth;
        int order;
    };
    const Keys ordered[] = {
        {0.0f, INT_MIN},     {0.0f, 0},          {0.0f, INT_MAX},  {-FLT_MAX, INT_MIN},
        {-FLT_MAX, INT_MAX}, {-1.0f, INT_MIN},   {-1.0f, 5},       {-FLT_MIN, -7},
        {-FLT_MIN, 7},       {-0.0f, -1},        {-0.0f, 1},
    };
    std::vector<m3g::SortedRenderNode> records;
    for (const Keys& keys : ordered) {
        m3g::SortedRenderNode record;
        record.appearance = blended;
        record.blending = kAlpha;
        record.depth = keys.depth;
        record.order = keys.order;
        records.push_back(record);
    }
    for (size_t a = 0; a < records.size(); ++a) {
        for (size_t b = 0; b < records.size(); ++b) {
            const int result = m3g::RenderNodeCompare(&records[a], &records[b]);
            const int expected = a < b ? -1 : (a > b ? 1 : 0);
            EXPECT_EQ((result > 0) - (result < 0), expected) << a << " against " << b;
        }
    }
}

TEST(RenderNodeCompare, IsAStrictWeakOrderingOverRandomRecords)
{
    const int blendings[] = {kReplace, kAlpha, kModulate};
    const float depths[] = {0.0f, -0.0f, -1.0f, -2.5f, -2.5f, -1000.0f};
    std::mt19937 random(7);
    const auto pick = [&random](const auto& values) {
        return values[random() % std::size(values)];
    };
    // Appearances: some see-through, some opaque, some without a compositing
    // mode (opaque REPLACE), and none at all (a list built by hand).
    std::vector<Ptr<m3g::Appearance>> appearances(2);
    for (int i = 0; i < 24; ++i) {
        const int blending = i % 4 == 3 ? 0 : pick(blendings);
        appearances.emplace_back(MakeAppearance(0, blending, random() % 2 == 0));
    }
    std::vector<Ptr<m3g::VertexBuffer>> vertexBuffers;
    for (int i = 0; i < 4; ++i)
        vertexBuffers.emplace_back(new m3g::VertexBuffer());
    const std::vector<int> layers = {-1, 0, 0, 0, 1};

    constexpr size_t kCount = 300;
    for (int list = 0; list < 2; ++list) {
        m3g::RenderNodeList records(kCount);
        for (m3g::SortedRenderNode& record : records) {
            m3g::Appearance* appearance = appearances[random() % appearances.size()];
            const m3g::CompositingMode* mode = appearance ? appearance->GetCompositingMode() : nullptr;
            record.appearance = appearance;
            record.blending = mode ? mode->GetBlending() : kReplace;
            record.layer = layers[random() % layers.size()];
            record.skinned = random() % 4 == 0;
            record.vertexBuffer = vertexBuffers[random() % vertexBuffers.size()];
            record.depth = pick(depths);
            record.order = static_cast<int>(random() % (kCount / 2)) + 1;
        }
        // The answers for every pair, then the laws over every triple.
        std::vector<int> sign(kCount * kCount);
        for (size_t a = 0; a < kCount; ++a)
            for (size_t b = 0; b < kCount; ++b) {
                const int result = m3g::RenderNodeCompare(&records[a], &records[b]);
                sign[a * kCount + b] = (result > 0) - (result < 0);
            }
        const auto less = [&](size_t a, size_t b) { return sign[a * kCount + b] < 0; };
        const auto equal = [&](size_t a, size_t b) { return sign[a * kCount + b] == 0; };
        for (size_t a = 0; a < kCount; ++a) {
            ASSERT_TRUE(equal(a, a)) << "irreflexive: " << a;
            for (size_t b = 0; b < kCount; ++b) {
                ASSERT_EQ(sign[a * kCount + b], -sign[b * kCount + a]) << "asymmetric: " << a << ", " << b;
                if (!less(a, b) && !equal(a, b))
                    continue;
                for (size_t c = 0; c < kCount; ++c) {
                    if (less(a, b) && less(b, c)) {
                        ASSERT_TRUE(less(a, c)) << "transitive: " << a << " < " << b << " < " << c;
                    }
                    if (equal(a, b) && equal(b, c)) {
                        ASSERT_TRUE(equal(a, c)) << "equal transitive: " << a << " = " << b << " = " << c;
                    }
                }
            }
        }
    }
}

TEST(RenderNodeCompare, ListsOfOnceCyclingRecordsSortInRangeAndKeepEveryRecord)
{
    // Lists of such records at a few depths, in orders from a fixed seed
    // (many of them made a quicksort run off the array while the records
    // compared in cycles) and one long list: the sort must stay inside the
    // list (the sanitizer build checks every access) and draw each record
    // exactly once.
    CycleAppearances appearances;
    ASSERT_TRUE(appearances.m_Far && appearances.m_Near) << "the compositing modes all lie on one side";
    m3g::Appearance* const kinds[] = {appearances.m_Far, appearances.m_Near, appearances.m_Opaque};
    std::mt19937 random(1);
    for (int list = 0; list < 201; ++list) {
        const size_t count = list < 200 ? 17 + random() % 60 : 4500;
        std::vector<RecordPlan> plans;
        for (size_t i = 0; i < count; ++i) {
            m3g::Appearance* appearance = kinds[random() % 3];
            const float depth = -static_cast<float>(random() % 8);
            plans.push_back({0, kReplace, appearance == appearances.m_Opaque, depth, 0, appearance});
        }
        CompareFixture fixture(plans);
        for (m3g::SortedRenderNode& node : fixture.m_List)
            node.order = static_cast<int>(random() % count) + 1;
        std::vector<int> drawn = fixture.RenderedOrder();
        ASSERT_EQ(drawn.size(), count);
        std::sort(drawn.begin(), drawn.end());
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(drawn[i], static_cast<int>(i)) << "list " << list;
    }
}

// The sort by keys puts every list in the order a stable sort with the
// comparator gives, record for record: busy lists of every kind of record
// (no appearance, appearances whose state keys are all equal or differ only
// in one key, skinned records, repeated orders, depths that tie), lists that
// its keys cannot hold (layers beyond 16 bits, more vertex buffers than its
// ranks count), which it sorts by the comparator, and the shortest lists.
TEST(RenderListSorter, GivesTheStableOrderOfTheComparator)
{
    struct Case {
        const char* name;
        size_t count;
        std::vector<int> layers;
        size_t vertexBuffers;
        int sorts;
    };
    const Case cases[] = {
        {"busy frame", 3000, {-1, 0, 0, 0, 1}, 40, 3},
        {"one layer, few buffers", 500, {0}, 2, 2},
        {"layers at the ends of 16 bits", 400, {INT16_MIN, -1, 0, INT16_MAX}, 8, 1},
        {"layers beyond 16 bits", 400, {INT_MIN, INT16_MIN - 1, 0, INT16_MAX + 1, INT_MAX}, 8, 1},
        {"more vertex buffers than the ranks count", 50000, {0, 1}, 50000, 1},
        {"two records", 2, {0}, 1, 1},
        {"one record", 1, {0}, 1, 1},
        {"no record", 0, {0}, 1, 1},
    };
    const int blendings[] = {kReplace, kReplace, kAlpha, kModulate};
    const float depths[] = {0.0f, -1.0f, -2.5f, -2.5f, -1000.0f, -FLT_MAX};
    std::mt19937 random(11);
    const auto pick = [&random](const auto& values) {
        return values[random() % std::size(values)];
    };

    // Appearances of every kind, two of them missing; the shared modes and
    // fog make several appearances' state keys equal.
    Ptr<m3g::CompositingMode> sharedMode(new m3g::CompositingMode());
    Ptr<m3g::PolygonMode> sharedPolygons(new m3g::PolygonMode());
    Ptr<m3g::Fog> sharedFog(new m3g::Fog());
    std::vector<Ptr<m3g::Appearance>> appearances(2);
    for (int i = 0; i < 40; ++i) {
        m3g::Appearance* appearance = nullptr;
        switch (i % 4) {
        case 0:
            appearance = MakeAppearance(0, pick(blendings), random() % 3 != 0);
            break;
        case 1:
            appearance = MakeAppearance(0, 0);
            break;
        default:
            appearance = new m3g::Appearance();
            appearance->SetCompositingMode(sharedMode);
            if (i % 4 == 3)
                appearance->SetPolygonMode(sharedPolygons);
            if (i % 8 == 3)
                appearance->SetFog(sharedFog);
            break;
        }
        appearances.emplace_back(appearance);
    }

    for (const Case& c : cases) {
        std::vector<Ptr<m3g::VertexBuffer>> vertexBuffers;
        for (size_t i = 0; i < c.vertexBuffers; ++i)
            vertexBuffers.emplace_back(new m3g::VertexBuffer());
        // Each record's own matrix tells it apart.
        std::vector<Matrix4> matrices(c.count);
        m3g::RenderListSorter sorter;
        for (int sort = 0; sort < c.sorts; ++sort) {
            m3g::RenderNodeList records(c.count);
            for (size_t i = 0; i < c.count; ++i) {
                m3g::SortedRenderNode& record = records[i];
                m3g::Appearance* appearance = appearances[random() % appearances.size()];
                const m3g::CompositingMode* mode = appearance ? appearance->GetCompositingMode() : nullptr;
                record.modelMatrix = &matrices[i];
                record.appearance = appearance;
                record.blending = mode ? mode->GetBlending() : kReplace;
                record.layer = c.layers[random() % c.layers.size()];
                record.skinned = random() % 4 == 0;
                record.vertexBuffer = i < c.vertexBuffers ? vertexBuffers[i].get()
                                                          : vertexBuffers[random() % vertexBuffers.size()].get();
                record.depth = pick(depths);
                record.order = static_cast<int>(random() % (c.count / 2 + 1)) + (sort == 1 ? INT_MIN / 2 : 1);
            }
            m3g::RenderNodeList expected = records;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const m3g::SortedRenderNode& a, const m3g::SortedRenderNode& b) {
                                 return m3g::RenderNodeCompare(&a, &b) < 0;
                             });
            sorter.Sort(records);
            ASSERT_EQ(records.size(), expected.size()) << c.name;
            for (size_t i = 0; i < c.count; ++i)
                ASSERT_EQ(records[i].modelMatrix - matrices.data(), expected[i].modelMatrix - matrices.data())
                    << c.name << ", sort " << sort << ", place " << i;
        }
    }
}

} // namespace
