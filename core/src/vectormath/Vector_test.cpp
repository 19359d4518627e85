// Tests of the vector and point types: arithmetic, products, lengths, the
// per-element helpers, interpolation, and the padded 16-byte layout.
#include "vectormath/VectormathTestSupport.h"

#include <cstring>

namespace {

using namespace vmtest;

// Checks the vector and point types against results worked out by hand. The first test is a table:
// each row reduces a result to Elems, and one loop compares it with the expected elements. The
// second writes through setElem, operator[] and the setters and compares the whole value
// afterwards. The third looks beneath the interface, at sizes and alignments during compilation,
// then at raw bytes and addresses at run time. The tests share no state, so their order does not
// matter.
TEST(Vector, OperationsGiveKnownResults)
{
    // With every result held as Elems, scalars, points and vectors of different widths fit in one
    // table.
    struct Case {
        const char* what;
        Elems got;
        Elems expected;
    };
    // The mixed signs make the per-element helpers choose from both inputs: the minimum is (1, -5,
    // 3) and the maximum (4, 2, 6).
    const Vector3 a(1.0f, 2.0f, 3.0f), b(4.0f, -5.0f, 6.0f);
    // These differ by (3, 4, 0), so the distance is exactly 5 and its square 25.
    const Point3 p(1.0f, 1.0f, 1.0f), q(4.0f, 5.0f, 1.0f);
    const Vector4 a4(1.0f, 2.0f, 3.0f, 4.0f), b4(-1.0f, 0.5f, 2.0f, -2.0f);
    const Vector2 a2(3.0f, -4.0f);
    // The sine and cosine of 45 degrees, hence both non-zero elements of the slerp midpoint
    // between the x and y axes.
    const float r = std::sqrt(0.5f);
    // The operands are const, so rows that test a modifying call, such as += or setXYZ, apply it
    // to a temporary copy. That also keeps the rows independent of their order.
    const Case cases[] = {
        {"v3 +", ElemsOf(a + b), {5, -3, 9}},
        {"v3 -", ElemsOf(a - b), {-3, 7, -3}},
        {"v3 * s", ElemsOf(a * 2.0f), {2, 4, 6}},
        {"s * v3", ElemsOf(2.0f * a), {2, 4, 6}},
        {"v3 / s", ElemsOf(b / 2.0f), {2, -2.5f, 3}},
        {"-v3", ElemsOf(-a), {-1, -2, -3}},
        {"v3 +=", ElemsOf(Vector3(a) += b), {5, -3, 9}},
        {"dot3", ElemsOf(dot(a, b)), {12}},
        {"cross x y", ElemsOf(cross(Vector3::xAxis(), Vector3::yAxis())), {0, 0, 1}},
        {"cross y z", ElemsOf(cross(Vector3::yAxis(), Vector3::zAxis())), {1, 0, 0}},
        {"cross z x", ElemsOf(cross(Vector3::zAxis(), Vector3::xAxis())), {0, 1, 0}},
        {"cross general", ElemsOf(cross(a, Vector3(4.0f, 5.0f, 6.0f))), {-3, 6, -3}},
        {"length3", ElemsOf(length(Vector3(3.0f, 4.0f, 12.0f))), {13}},
        {"lengthSqr3", ElemsOf(lengthSqr(Vector3(3.0f, 4.0f, 12.0f))), {169}},
        {"normalize3", ElemsOf(normalize(Vector3(3.0f, 0.0f, -4.0f))), {0.6f, 0, -0.8f}},
        {"abs3", ElemsOf(abs(b)), {4, 5, 6}},
        {"minPerElem3", ElemsOf(minPerElem(a, b)), {1, -5, 3}},
        {"maxPerElem3", ElemsOf(maxPerElem(a, b)), {4, 2, 6}},
        {"mulPerElem3", ElemsOf(mulPerElem(a, b)), {4, -10, 18}},
        {"divPerElem3", ElemsOf(divPerElem(b, a)), {4, -2.5f, 2}},
        {"minElem maxElem sum", {minElem(b), maxElem(b), sum(b)}, {-5, 6, 5}},
        {"lerp3 quarter", ElemsOf(lerp(0.25f, Vector3(), Vector3(4.0f, 8.0f, -4.0f))), {1, 2, -1}},
        {"slerp3 mid", ElemsOf(slerp(0.5f, Vector3::xAxis(), Vector3::yAxis())), {r, r, 0}},
        {"slerp3 end", ElemsOf(slerp(1.0f, Vector3::xAxis(), Vector3::zAxis())), {0, 0, 1}},
        {"point - point", ElemsOf(q - p), {3, 4, 0}},
        {"point + vector", ElemsOf(p + a), {2, 3, 4}},
        {"vector + point", ElemsOf(a + p), {2, 3, 4}},
        {"point - vector", ElemsOf(p - a), {0, -1, -2}},
        {"dist", ElemsOf(dist(p, q)), {5}},
        {"distSqr", ElemsOf(distSqr(p, q)), {25}},
        {"lerp point", ElemsOf(lerp(0.5f, p, q)), {2.5f, 3, 1}},
        {"point from vector", ElemsOf(Point3(a)), {1, 2, 3}},
        {"vector from point", ElemsOf(Vector3(q)), {4, 5, 1}},
        {"v4 of point has w 1", ElemsOf(Vector4(p)), {1, 1, 1, 1}},
        {"v4 of vector has w 0", ElemsOf(Vector4(a)), {1, 2, 3, 0}},
        {"v4 xyz", ElemsOf(a4.getXYZ()), {1, 2, 3}},
        {"v4 setXYZ keeps w", ElemsOf(Vector4(a4).setXYZ(b)), {4, -5, 6, 4}},
        {"v4 +", ElemsOf(a4 + b4), {0, 2.5f, 5, 2}},
        {"dot4", ElemsOf(dot(a4, b4)), {-1 + 1 + 6 - 8}},
        {"length4", ElemsOf(length(Vector4(1.0f, 1.0f, 1.0f, 1.0f))), {2}},
        {"normalize4", ElemsOf(normalize(Vector4(0.0f, 2.0f, 0.0f, 0.0f))), {0, 1, 0, 0}},
        {"mulPerElem4", ElemsOf(mulPerElem(a4, b4)), {-1, 1, 6, -8}},
        {"minPerElem4", ElemsOf(minPerElem(a4, b4)), {-1, 0.5f, 2, -2}},
        {"lerp4", ElemsOf(lerp(0.5f, a4, b4)), {0, 1.25f, 2.5f, 1}},
        {"v2 dot length", {dot(a2, a2), length(a2)}, {25, 5}},
        {"v2 normalize", ElemsOf(normalize(a2)), {0.6f, -0.8f}},
        {"v2 ops", ElemsOf((a2 + Vector2(1.0f)) * 2.0f - Vector2::yAxis()), {8, -7}},
        {"v2 per elem", ElemsOf(maxPerElem(abs(a2), mulPerElem(a2, Vector2(2.0f, 0.5f)))), {6, 4}},
    };
    // EXPECT_TRUE does not end the test, so one run reports every failing row by its name.
    for (const Case& c : cases)
        EXPECT_TRUE(NearElems(c.got, c.expected)) << c.what;
}

TEST(Vector, ElementAccessReadsAndWritesTheNamedComponent)
{
    Vector4 v;
    // Fills v with (1, 2, 3, 4); the 4 is then replaced through operator[], so the comparison
    // covers both ways of writing.
    for (int i = 0; i < 4; ++i)
        v.setElem(i, float(i + 1));
    v[3] = 9.0f;
    EXPECT_TRUE(Near(v, Vector4(1.0f, 2.0f, 3.0f, 9.0f)));
    // The setters return a reference to the temporary, which is copied into u before it is
    // destroyed.
    Vector3 u = Vector3(0.0f).setY(7.0f).setZ(8.0f);
    u[0] = 6.0f;
    EXPECT_TRUE(Near(u, Vector3(6.0f, 7.0f, 8.0f)));
    EXPECT_EQ(u.getElem(2), 8.0f);
    Point3 p(1.0f, 2.0f, 3.0f);
    p.setElem(1, -2.0f);
    EXPECT_TRUE(Near(p, Point3(1.0f, -2.0f, 3.0f)));
}

// Arrays of three-component vectors and points are handed to GL and SIMD
// code as 16-byte strides with x, y, z first; the padding must stay zero so
// that whole-vector comparisons and hashes see equal vectors as equal.
TEST(Vector, LayoutIsPaddedAndAligned)
{
    // Vector2 is checked for size alone, since it requests no alignment of its own.
    static_assert(sizeof(Vector2) == 8);
    static_assert(sizeof(Vector3) == 16 && alignof(Vector3) == 16);
    static_assert(sizeof(Point3) == 16 && alignof(Point3) == 16);
    static_assert(sizeof(Vector4) == 16 && alignof(Vector4) == 16);
    static_assert(sizeof(Quat) == 16 && alignof(Quat) == 16);

    // Each value is produced by a different route, because any of them could leave something in
    // the fourth float. In the last, the w of 11 must be dropped by getXYZ and not carried into
    // the padding.
    const Vector3 values[] = {
        Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f), -Vector3(1.0f, 2.0f, 3.0f) * 2.0f,
        cross(Vector3(1.0f, 2.0f, 3.0f), Vector3::zAxis()), Vector3(Point3(5.0f, 6.0f, 7.0f)),
        Vector4(8.0f, 9.0f, 10.0f, 11.0f).getXYZ(),
    };
    for (const Vector3& v : values) {
        float raw[4];
        // Copying the bytes shows the object as stored, padding included, without reading it
        // through a pointer of another type.
        std::memcpy(raw, &v, sizeof raw);
        EXPECT_EQ(raw[0], v.getX());
        EXPECT_EQ(raw[1], v.getY());
        EXPECT_EQ(raw[2], v.getZ());
        // Compared exactly, as the padding is set to zero and not calculated.
        EXPECT_EQ(raw[3], 0.0f);
    }
    Point3 points[3];
    // Testing the second element covers the array's stride as well as its start.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&points[1]) % 16, 0u);
    // Covers dynamic allocation too, where the alignment comes from operator new and not from the
    // compiler's placement of a local.
    auto* heap = new Vector4[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap) % 16, 0u);
    delete[] heap;
}

} // namespace
