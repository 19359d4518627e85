// Recipe nodes to scene objects: a group per node, a mesh per primitive,
// one skinned mesh for the primitives of the joints.
#include "ModelRecipe.h"

#include "BinxObjectBuilder.h"
#include "BinxWriter.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace zm3g {

namespace {

using rapidjson::Value;

// Three finite numbers.
bool ReadVector(const Value& value, int count, float* out)
{
    // The length must match exactly, so four numbers where three are wanted fail. On failure out
    // may already hold the values read so far, which is harmless because the callers then give up
    // the whole recipe.
    if (!value.IsArray() || value.Size() != rapidjson::SizeType(count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!value[rapidjson::SizeType(i)].IsNumber())
            return false;
        out[i] = value[rapidjson::SizeType(i)].GetFloat();
        // JSON numbers are doubles; one such as 1e300 has no float value and is refused here
        // before it reaches a transform or a key.
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// A camera clip's name begins with "AC_"; the game's cameras look the
// clip's triggers up under the rest of the name, so its channel in the
// animation data goes by that rest while the scene's animation keeps the
// whole name. Any other clip's channel is its name.
std::string ChannelName(const std::string& clip)
{
    constexpr std::string_view kCameraClip = "AC_";
    // The length must exceed the prefix, so a clip named just "AC_" keeps its whole name rather
    // than getting an empty one. "AC_Intro" becomes "Intro".
    return clip.size() > kCameraClip.size() && clip.compare(0, kCameraClip.size(), kCameraClip) == 0
               ? clip.substr(kCameraClip.size())
               : clip;
}

// "#RRGGBB" or "#AARRGGBB" as ARGB (opaque without alpha).
bool ReadColour(const Value& value, uint32_t& argb)
{
    if (!value.IsString())
        return false;
    const std::string text = value.GetString();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    // strtoul would accept a sign or leading space and stop quietly at a wrong character, so each
    // digit is checked first.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    // "#804020" parses to 0x00804020 and the size test below makes it 0xFF804020. "#80FFFFFF"
    // keeps its own alpha of 0x80.
    argb = uint32_t(std::strtoul(text.c_str() + 1, nullptr, 16));
    if (text.size() == 7)
        argb |= 0xFF000000u;
    return true;
}

// Texture coordinates are stored as shorts in this many parts of the texture.
constexpr float kTexCoordUnits = 256.0f;

// Triangles of one surface before they become a mesh.
struct Surface {
    // Three floats a vertex. Normals hold three bytes and texture coordinates two shorts a vertex,
    // and AddVertex grows the three lists together, so the position count / 3 is the vertex count
    // throughout.
    std::vector<float> m_Positions;
    std::vector<signed char> m_Normals;
    // Texture coordinates in 1/256 of the texture, used when the primitive
    // is textured.
    std::vector<short> m_TexCoords;
    // Three a triangle, counted from this surface's own first vertex; FillMesh shifts them when
    // several surfaces share a buffer.
    std::vector<unsigned short> m_Indices;

    // Appends one vertex and returns its number for AddTriangle. A normal part of 1 is stored as
    // 127 and a texture coordinate of 0.5 as 128.
    unsigned short AddVertex(float x, float y, float z, float nx, float ny, float nz, float u = 0.0f, float v = 0.0f)
    {
        const unsigned short index = static_cast<unsigned short>(m_Positions.size() / 3);
        m_Positions.insert(m_Positions.end(), {x, y, z});
        for (float n : {nx, ny, nz})
            m_Normals.push_back(static_cast<signed char>(std::lround(n * 127.0f)));
        for (float t : {u, v})
            m_TexCoords.push_back(static_cast<short>(std::lround(t * kTexCoordUnits)));
        return index;
    }
    void AddTriangle(unsigned short a, unsigned short b, unsigned short c) { m_Indices.insert(m_Indices.end(), {a, b, c}); }
};

// A box of the size centred on the node's origin: four vertices a face, so
// that each face has its own normal.
Surface BoxSurface(const float* size)
{
    // Corners in half sizes, listed anticlockwise as seen from outside the box, so that both
    // triangles of a face wind outward. A size of 2 along x puts the faces at x = -1 and x = 1.
    static const float kFaces[6][4][3] = {
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}};
    static const float kNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each face shows the whole texture.
    static const float kCorners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Surface surface;
    for (int face = 0; face < 6; ++face) {
        unsigned short corners[4];
        for (int corner = 0; corner < 4; ++corner)
            corners[corner] = surface.AddVertex(kFaces[face][corner][0] * size[0] * 0.5f,
                                                kFaces[face][corner][1] * size[1] * 0.5f,
                                                kFaces[face][corner][2] * size[2] * 0.5f, kNormals[face][0],
                                                kNormals[face][1], kNormals[face][2], kCorners[corner][0],
                                                kCorners[corner][1]);
        // Both triangles share the diagonal from corner 0 to corner 2, which gives the box 24
        // vertices and 12 triangles.
        surface.AddTriangle(corners[0], corners[1], corners[2]);
        surface.AddTriangle(corners[0], corners[2], corners[3]);
    }
    return surface;
}

// An upright cylinder filling the size's box (x and z the two diameters),
// centred on the origin: 16 sides and two caps.
Surface CylinderSurface(const float* size)
{
    // Each side adds four wall vertices and three for each cap and shares none with its neighbour,
    // which makes 160 vertices and 64 triangles in all.
    constexpr int kSides = 16;
    Surface surface;
    const float rx = size[0] * 0.5f;
    const float rz = size[2] * 0.5f;
    const float top = size[1] * 0.5f;
    for (int side = 0; side < kSides; ++side) {
        const double a0 = 2.0 * M_PI * side / kSides;
        const double a1 = 2.0 * M_PI * (side + 1) / kSides;
        const float c0 = float(std::cos(a0)), s0 = float(std::sin(a0));
        const float c1 = float(std::cos(a1)), s1 = float(std::sin(a1));
        // The side wraps the texture once around; the caps map it flat.
        const float u0 = float(side) / kSides, u1 = float(side + 1) / kSides;
        // Bottom and top edge of one wall strip, with level normals. Because the strips own their
        // vertices, the last one can end at u = 1 where the first began at 0; a shared seam vertex
        // could hold just one of the two.
        const unsigned short b0 = surface.AddVertex(rx * c0, -top, rz * s0, c0, 0, s0, u0, 1);
        const unsigned short b1 = surface.AddVertex(rx * c1, -top, rz * s1, c1, 0, s1, u1, 1);
        const unsigned short t1 = surface.AddVertex(rx * c1, top, rz * s1, c1, 0, s1, u1, 0);
        const unsigned short t0 = surface.AddVertex(rx * c0, top, rz * s0, c0, 0, s0, u0, 0);
        surface.AddTriangle(b0, t1, b1);
        surface.AddTriangle(b0, t0, t1);
        for (const float y : {top, -top}) {
            // top is above 0, as ReadPrimitive refuses sizes that are not positive, so the sign of
            // y tells the two caps apart.
            const float up = y > 0 ? 1.0f : -1.0f;
            const unsigned short centre = surface.AddVertex(0, y, 0, 0, up, 0, 0.5f, 0.5f);
            const unsigned short e0 =
                surface.AddVertex(rx * c0, y, rz * s0, 0, up, 0, 0.5f + 0.5f * c0, 0.5f + 0.5f * s0);
            const unsigned short e1 =
                surface.AddVertex(rx * c1, y, rz * s1, 0, up, 0, 0.5f + 0.5f * c1, 0.5f + 0.5f * s1);
            // The slices wind in opposite directions, since the top is seen from above and the
            // bottom from below.
            if (up > 0)
                surface.AddTriangle(centre, e1, e0);
            else
                surface.AddTriangle(centre, e0, e1);
        }
    }
    return surface;
}

// A flat quad of width x and depth z facing up, centred on the origin.
Surface QuadSurface(const float* size)
{
    // Uses the first and third size, the second being 0 for a quad. The corners run anticlockwise
    // seen from above, and the texture's bottom edge lies at +z.
    Surface surface;
    const float x = size[0] * 0.5f;
    const float z = size[2] * 0.5f;
    const unsigned short a = surface.AddVertex(-x, 0, z, 0, 1, 0, 0, 1);
    const unsigned short b = surface.AddVertex(x, 0, z, 0, 1, 0, 1, 1);
    const unsigned short c = surface.AddVertex(x, 0, -z, 0, 1, 0, 1, 0);
    const unsigned short d = surface.AddVertex(-x, 0, -z, 0, 1, 0, 0, 0);
    surface.AddTriangle(a, b, c);
    surface.AddTriangle(a, c, d);
    return surface;
}

// How a primitive looks: its vertex colour, blending (0 for none), layer
// and texture (a name below "/published/textures/", empty for none).
struct Look {
    uint32_t m_Colour = 0xFFFFFFFFu;
    int m_Blending = 0;
    int m_Layer = 0;
    std::string m_Texture;
};

// Four bone slots and their weights (in 1/255, summing to 255, the largest
// first, unused slots 0) of one vertex.
struct Influence {
    // Slots index the mesh's bone palette. Entry k of one array belongs to entry k of the other.
    uint8_t m_Slots[4] = {0, 0, 0, 0};
    uint8_t m_Weights[4] = {0, 0, 0, 0};
};

// One primitive of a mesh: its triangles, its look and, in a skinned mesh,
// the palette slot of the bone that carries all its vertices, or with a
// blend, each vertex's four weighted bones. Primitives naming the same
// submesh share one.
struct Primitive {
    Surface m_Surface;
    Look m_Look;
    // Stays 0 until Skin looks up the bone's slot, as the palette exists only after the whole tree
    // is read.
    int m_Bone = 0;
    std::string m_Submesh;
    // The joints that the vertices near them follow too, and how near.
    std::vector<std::string> m_BlendJoints;
    float m_BlendRadius = 0.0f;
    // Empty unless Blend ran, else one entry a vertex in the order of m_Surface, which FillMesh
    // relies on when it indexes by vertex.
    std::vector<Influence> m_Influences;
};

// The published file of a texture, which the loader reads in place of the
// image record's stand-in.
std::string TexturePath(const std::string& name)
{
    return "/published/textures/" + name + ".m3g";
}

// Positions as 16-bit values with one scale and a bias per axis: the bias
// is the box's centre, the scale fits its longest half side into 32767.
m3g::VertexArray* ShortPositions(const std::vector<float>& positions, float& scale, float* bias)
{
    // A position comes back as stored * scale + bias. With x from 0 to 4 as the longest side, the
    // bias is 2 and the scale 2 / 32767, so x = 4 is stored as 32767 and x = 0 as -32767.
    const int count = int(positions.size() / 3);
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        for (int v = 0; v < count; ++v) {
            const float value = positions[size_t(v) * 3 + size_t(axis)];
            // The first vertex replaces the starting 0; otherwise a model away from the origin
            // would get a box stretched to include it.
            low[axis] = v == 0 ? value : std::min(low[axis], value);
            high[axis] = v == 0 ? value : std::max(high[axis], value);
        }
    }
    float half = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        bias[axis] = (low[axis] + high[axis]) * 0.5f;
        // One scale serves the three axes, so the longest half side decides it and the shorter
        // axes use a smaller part of the range.
        half = std::max(half, (high[axis] - low[axis]) * 0.5f);
    }
    // When the vertices coincide, half is 0; a scale of 1 avoids dividing by it, and they are
    // stored as 0 around the bias.
    scale = half > 0.0f ? half / 32767.0f : 1.0f;
    midp::array<short> stored(int(positions.size()));
    // i % 3 picks the axis, and the clamp catches a value that float rounding pushes just past
    // 32767.
    for (size_t i = 0; i < positions.size(); ++i)
        stored[int(i)] = static_cast<short>(
            std::clamp(std::lround((positions[i] - bias[i % 3]) / scale), long(-32767), long(32767)));
    auto* array = new m3g::VertexArray(count, 3, m3g::VertexArray::SHORT);
    array->Set(0, count, stored);
    return array;
}

// One vertex buffer over all primitives, one submesh (with the appearance of
// its first primitive) per primitive or per submesh name; with `skinned`,
// each vertex bound wholly to its primitive's bone, or to its four weighted
// bones when any primitive blends. Texture coordinates are written when a
// primitive is textured or `texCoords` asks for them (a model textured at
// run time). Textures are shared by name through `textures`.
void FillMesh(m3g::Mesh& mesh, const std::vector<Primitive>& primitives, bool skinned, bool shortPositions,
              bool texCoords, std::map<std::string, midp::ReferenceCountedPointer<m3g::Texture2D>>& textures,
              SceneGraphWriter& writer)
{
    // Gathers the surfaces one after another. Vertex v of a primitive lands at the sum of the
    // earlier primitives' vertex counts plus v, and the bone, colour, influence and index steps
    // below count on that same order.
    Surface all;
    std::vector<signed char> bones;
    bool textured = texCoords;
    for (const Primitive& primitive : primitives) {
        all.m_Positions.insert(all.m_Positions.end(), primitive.m_Surface.m_Positions.begin(),
                               primitive.m_Surface.m_Positions.end());
        all.m_Normals.insert(all.m_Normals.end(), primitive.m_Surface.m_Normals.begin(),
                             primitive.m_Surface.m_Normals.end());
        // Appended for untextured primitives too, so that the list matches the vertex count once
        // one primitive needs it.
        all.m_TexCoords.insert(all.m_TexCoords.end(), primitive.m_Surface.m_TexCoords.begin(),
                               primitive.m_Surface.m_TexCoords.end());
        // Fits a signed byte, since Skin allows at most 127 bones and slots therefore end at 126.
        bones.insert(bones.end(), primitive.m_Surface.m_Positions.size() / 3, static_cast<signed char>(primitive.m_Bone));
        textured = textured || !primitive.m_Look.m_Texture.empty();
    }
    const int count = int(all.m_Positions.size() / 3);
    auto* normalArray = new m3g::VertexArray(count, 3, m3g::VertexArray::BYTE);
    normalArray->Set(0, count, all.m_Normals.data());
    auto* vertices = new m3g::VertexBuffer();
    const float bias[3] = {0.0f, 0.0f, 0.0f};
    if (shortPositions) {
        float scale = 1.0f;
        float positionBias[3];
        m3g::VertexArray* positionArray = ShortPositions(all.m_Positions, scale, positionBias);
        vertices->SetPositions(positionArray, scale, positionBias);
    } else {
        auto* positionArray = new m3g::VertexArray(count, 3, m3g::VertexArray::FLOAT);
        positionArray->Set(0, count, all.m_Positions.data());
        vertices->SetPositions(positionArray, 1.0f, bias);
    }
    vertices->SetNormals(normalArray);
    // The buffer's colour is the first primitive's; primitives of other
    // colours sharing the buffer give every vertex its own.
    vertices->SetDefaultColor(primitives.front().m_Look.m_Colour);
    if (std::any_of(primitives.begin(), primitives.end(), [&](const Primitive& primitive) {
            return primitive.m_Look.m_Colour != primitives.front().m_Look.m_Colour;
        })) {
        std::vector<signed char> colours;
        for (const Primitive& primitive : primitives) {
            const uint32_t argb = primitive.m_Look.m_Colour;
            // Shifts 16, 8, 0 and 24 turn ARGB into bytes in the order red, green, blue, alpha:
            // 0xFF804020 gives 80, 40, 20, FF.
            for (size_t i = 0; i < primitive.m_Surface.m_Positions.size() / 3; ++i)
                for (int shift : {16, 8, 0, 24})
                    colours.push_back(static_cast<signed char>((argb >> shift) & 0xFF));
        }
        auto* colourArray = new m3g::VertexArray(count, 4, m3g::VertexArray::BYTE);
        colourArray->Set(0, count, colours.data());
        vertices->SetColors(colourArray);
    }
    if (textured) {
        auto* uvArray = new m3g::VertexArray(count, 2, m3g::VertexArray::SHORT);
        midp::array<short> uvs(int(all.m_TexCoords.size()));
        for (size_t i = 0; i < all.m_TexCoords.size(); ++i)
            uvs[int(i)] = all.m_TexCoords[i];
        uvArray->Set(0, count, uvs);
        // The scale turns the stored units back into fractions of the texture: 128 / 256 is 0.5.
        vertices->SetTexCoords(0, uvArray, 1.0f / kTexCoordUnits, bias);
    }
    // One blending primitive moves the whole mesh to four influences a vertex, as the influence
    // arrays have one component count for the whole buffer.
    const bool blended = std::any_of(primitives.begin(), primitives.end(),
                                     [](const Primitive& primitive) { return !primitive.m_Influences.empty(); });
    if (skinned && blended) {
        std::vector<signed char> slots;
        std::vector<signed char> weights;
        for (const Primitive& primitive : primitives) {
            const size_t vertexCount = primitive.m_Surface.m_Positions.size() / 3;
            for (size_t v = 0; v < vertexCount; ++v) {
                // Used for a primitive that does not blend: its own bone with the full 255 and
                // three empty slots.
                Influence whole;
                whole.m_Slots[0] = uint8_t(primitive.m_Bone);
                whole.m_Weights[0] = 255;
                const Influence& influence = primitive.m_Influences.empty() ? whole : primitive.m_Influences[v];
                for (int k = 0; k < 4; ++k) {
                    slots.push_back(static_cast<signed char>(influence.m_Slots[k]));
                    // A weight above 127 turns negative as a signed char but keeps its bits: 255
                    // is stored as the byte 0xFF.
                    weights.push_back(static_cast<signed char>(influence.m_Weights[k]));
                }
            }
        }
        auto* indexArray = new m3g::VertexArray(count, 4, m3g::VertexArray::BYTE);
        indexArray->Set(0, count, slots.data());
        auto* weightArray = new m3g::VertexArray(count, 4, m3g::VertexArray::BYTE);
        weightArray->Set(0, count, weights.data());
        vertices->SetBoneInfluences(indexArray, weightArray);
    } else if (skinned) {
        // With no blending, one index and one weight a vertex are enough. The weight is 127, the
        // largest signed byte.
        auto* indexArray = new m3g::VertexArray(count, 1, m3g::VertexArray::BYTE);
        indexArray->Set(0, count, bones.data());
        auto* weightArray = new m3g::VertexArray(count, 1, m3g::VertexArray::BYTE);
        const std::vector<signed char> weights(size_t(count), 127);
        weightArray->Set(0, count, weights.data());
        vertices->SetBoneInfluences(indexArray, weightArray);
    }
    mesh.SetVertexBuffer(vertices);

    // Each primitive's triangles, numbered in the shared buffer, gathered
    // by submesh in the order the submeshes are first met.
    std::vector<std::pair<size_t, std::vector<unsigned short>>> groups;
    std::map<std::string, size_t> groupOfName;
    unsigned short first = 0;
    for (size_t p = 0; p < primitives.size(); ++p) {
        const Primitive& primitive = primitives[p];
        // A primitive opens a new group unless its submesh name is known. For submesh names "a",
        // none, "a" the groups become 0, 1 and 0: emplace leaves the first entry for "a" in place
        // and returns it.
        size_t group = groups.size();
        if (!primitive.m_Submesh.empty()) {
            const auto named = groupOfName.emplace(primitive.m_Submesh, groups.size());
            group = named.first->second;
        }
        if (group == groups.size())
            groups.emplace_back(p, std::vector<unsigned short>());
        // Indices counted from the primitive's own start move by the vertices before it. After a
        // box of 24 vertices, the next surface's index 0 becomes 24.
        for (unsigned short index : primitive.m_Surface.m_Indices)
            groups[group].second.push_back(static_cast<unsigned short>(index + first));
        first = static_cast<unsigned short>(first + primitive.m_Surface.m_Positions.size() / 3);
    }
    for (const auto& [firstPrimitive, groupIndices] : groups) {
        // Layer, blending and texture come from the primitive that opened the group. Colour does
        // not depend on this, as it lives in the vertex buffer.
        const Primitive& primitive = primitives[firstPrimitive];
        midp::array<unsigned short> indices(int(groupIndices.size()));
        for (size_t i = 0; i < groupIndices.size(); ++i)
            indices[int(i)] = groupIndices[i];
        auto* triangles =
            new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, int(groupIndices.size() / 3), indices, true);
        const Look& look = primitive.m_Look;
        auto* appearance = new m3g::Appearance();
        appearance->SetLayer(look.m_Layer);
        if (look.m_Blending) {
            auto* mode = new m3g::CompositingMode();
            mode->SetBlending(look.m_Blending);
            appearance->SetCompositingMode(mode);
        }
        if (!look.m_Texture.empty()) {
            // operator[] adds a null pointer for a name not met before, which the test below
            // fills. The map belongs to the Builder, so meshes built by separate calls share one
            // texture object for one name.
            midp::ReferenceCountedPointer<m3g::Texture2D>& texture = textures[look.m_Texture];
            if (!texture) {
                // The record holds a 1 x 1 stand-in; the file it names
                // replaces it when the model loads.
                auto* standIn = new m3g::Image2D();
                const unsigned char white[3] = {255, 255, 255};
                standIn->Set(m3g::Image2D::RGB, 1, 1);
                standIn->Commit(white, false);
                writer.SetExternalImageName(standIn, TexturePath(look.m_Texture));
                texture = new m3g::Texture2D(standIn);
                texture->SetBlending(m3g::Texture2D::FUNC_MODULATE);
                texture->SetWrapping(m3g::Texture2D::WRAP_REPEAT, m3g::Texture2D::WRAP_REPEAT);
                texture->SetFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
            }
            appearance->SetTexture(0, texture.get());
        }
        auto* submesh = new m3g::Submesh(triangles, appearance);
        if (!primitive.m_Submesh.empty())
            submesh->SetName(primitive.m_Submesh.c_str());
        mesh.AddSubmesh(submesh);
    }
}

// Reads the parsed recipe into scene objects, in an order its caller must keep. ReadNode builds
// the tree and fills m_Named, m_Order, m_Joints and m_SkinPrimitives; Skin then turns the stored
// bone primitives into one mesh; ReadClips looks nodes up by name and collects m_Clips and
// m_Tracks; Animate hangs those on the root, and WriteAnimData puts the clips' game data into a
// second file. A failing step leaves its reason in m_Error, after which the half-built state is of
// no further use.
class Builder {
public:
    std::string m_Error;
    // The first group of each name, for the clips' keys.
    std::map<std::string, m3g::Group*> m_Named;
    // Each group in the order it was read: tracks are written in this order,
    // so that the file does not depend on where the groups lie in memory.
    std::map<const m3g::Group*, int> m_Order;
    // The skeleton and the primitives its bones carry, in reading order.
    midp::ReferenceCountedPointer<m3g::Group> m_Joints;
    // Bare pointers to groups of the tree under m_Joints. Skin moves the primitives out, so it can
    // run once.
    std::vector<std::pair<m3g::Group*, Primitive>> m_SkinPrimitives;
    std::map<std::string, midp::ReferenceCountedPointer<m3g::Texture2D>> m_Textures;
    // Not owned. It must be set before ReadNode, since meshes with a texture name their image file
    // through it while the tree is read.
    SceneGraphWriter* m_Writer = nullptr;

    // Returns false, so that a bool method can report and leave in one statement. ReadNode calls
    // it and then returns null.
    bool Fail(const std::string& where, const std::string& why)
    {
        m_Error = where + ": " + why;
        return false;
    }

    // A bone primitive's blend: {"joints": up to three other "J_" joints,
    // "radius": how far from where two bones meet their weights mix}.
    bool ReadBlend(const Value& value, const std::string& where, std::vector<std::string>& joints, float& radius)
    {
        // As both keys are present, a count of two also rules out an unknown key and a repeated
        // one.
        if (!value.IsObject() || !value.HasMember("joints") || !value.HasMember("radius") || value.MemberCount() != 2)
            return Fail(where, "must be {\"joints\": [...], \"radius\": number}");
        const Value& list = value["joints"];
        // At most three, because the bone that carries the primitive takes one of a vertex's four
        // influences.
        if (!list.IsArray() || list.Empty() || list.Size() > 3)
            return Fail(where + ".joints", "must list one to three joints");
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            if (!list[i].IsString() || std::string(list[i].GetString()).rfind("J_", 0) != 0)
                return Fail(where + ".joints[" + std::to_string(i) + "]", "must name a \"J_\" joint");
            joints.push_back(list[i].GetString());
        }
        const Value& reach = value["radius"];
        // Blend divides by the radius, so 0 must not pass.
        if (!reach.IsNumber() || !(reach.GetDouble() > 0.0) || !std::isfinite(reach.GetDouble()))
            return Fail(where + ".radius", "must be a number above 0");
        radius = reach.GetFloat();
        return true;
    }

    // The primitive of a node; on a bone (`bone` not null) it is kept for
    // the skinned mesh, else it becomes a mesh child of the group.
    bool ReadPrimitive(const std::string& kind, const Value& value, const std::string& where, m3g::Group& group,
                       bool bone, bool listed = false)
    {
        // The fields are gathered first and the surface is built afterwards, so the order of keys
        // in the recipe does not matter. A key that is unknown, or allowed only elsewhere, fails
        // the recipe instead of being passed over.
        if (!value.IsObject())
            return Fail(where, "must be an object");
        float size[3] = {1.0f, 1.0f, 1.0f};
        Look look;
        std::string submesh;
        std::vector<std::string> blendJoints;
        float blendRadius = 0.0f;
        // Where in the node the primitive's centre lies.
        float at[3] = {0.0f, 0.0f, 0.0f};
        // The part of the texture its coordinates span: left, top, right,
        // bottom, the whole texture unless given.
        float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            const Value& field = member->value;
            if (key == "size") {
                // A quad is flat: its size is a width and a depth.
                float given[3] = {1.0f, 1.0f, 1.0f};
                const bool flat = kind == "quad";
                if (!ReadVector(field, flat ? 2 : 3, given) || given[0] <= 0 || given[1] <= 0 ||
                    (!flat && given[2] <= 0))
                    return Fail(where + ".size", flat ? "must be two positive numbers" : "must be three positive numbers");
                // A quad's second number is its depth: a size of [2, 3] becomes 2, 0, 3, the
                // layout QuadSurface expects.
                size[0] = given[0];
                size[1] = flat ? 0.0f : given[1];
                size[2] = flat ? given[1] : given[2];
            } else if (key == "colour") {
                if (!ReadColour(field, look.m_Colour))
                    return Fail(where + ".colour", "must be \"#RRGGBB\" or \"#AARRGGBB\"");
            } else if (key == "blending") {
                const std::string mode = field.IsString() ? field.GetString() : "";
                if (mode != "alpha" && mode != "add")
                    return Fail(where + ".blending", "must be \"alpha\" or \"add\"");
                look.m_Blending = mode == "alpha" ? m3g::CompositingMode::ALPHA : m3g::CompositingMode::ALPHA_ADD;
            } else if (key == "layer") {
                if (!field.IsInt() || field.GetInt() < -63 || field.GetInt() > 63)
                    return Fail(where + ".layer", "must be a whole number from -63 to 63");
                look.m_Layer = field.GetInt();
            } else if (key == "at") {
                if (!ReadVector(field, 3, at))
                    return Fail(where + ".at", "must be three numbers");
            } else if (key == "uv") {
                // The strict comparisons also refuse a part with no width or height.
                if (!ReadVector(field, 4, uv) || !std::all_of(uv, uv + 4, [](float v) { return v >= 0.0f && v <= 1.0f; }) ||
                    !(uv[0] < uv[2]) || !(uv[1] < uv[3]))
                    return Fail(where + ".uv",
                                "must be four numbers from 0 to 1: left, top, right, bottom, each low below its high");
            } else if (key == "kind" && listed) {
                // In a list the caller has already read "kind". Under a "box", "cylinder" or
                // "quad" key it falls through to the unknown keys.
                continue;
            } else if (key == "submesh") {
                if (!field.IsString() || field.GetStringLength() == 0)
                    return Fail(where + ".submesh", "must be a submesh's name");
                submesh = field.GetString();
            } else if (key == "blend" && bone) {
                // Blending needs a bone of its own to blend with, so outside the skeleton "blend"
                // counts as an unknown key. ReadBlend has set the error itself.
                if (!ReadBlend(field, where + ".blend", blendJoints, blendRadius))
                    return false;
            } else if (key == "texture") {
                const std::string name = field.IsString() ? field.GetString() : "";
                // TexturePath puts the name into a file path, so separators and dots are kept out.
                if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                    }))
                    return Fail(where + ".texture", "must be a texture's name (letters, digits and \"_\")");
                look.m_Texture = name;
            } else {
                return Fail(where, "unknown key \"" + key + "\"");
            }
        }
        Primitive primitive;
        primitive.m_Surface = kind == "box" ? BoxSurface(size) : kind == "cylinder" ? CylinderSurface(size)
                                                                                    : QuadSurface(size);
        primitive.m_Look = look;
        // Moves the finished surface; v % 3 is the axis. Normals are directions and stay as they
        // are.
        for (size_t v = 0; v < primitive.m_Surface.m_Positions.size(); ++v)
            primitive.m_Surface.m_Positions[v] += at[v % 3];
        // The surfaces spread over the whole texture; a primitive that owns
        // one part of a shared texture is drawn from that part alone.
        std::vector<short>& coordinates = primitive.m_Surface.m_TexCoords;
        // Even entries are u and span left to right, odd ones are v and span top to bottom. With
        // left 0.5 and right 1, a stored 128 is 0.5 of the way, which gives 0.75 and is stored as
        // 192.
        for (size_t c = 0; c < coordinates.size(); ++c) {
            const float low = uv[c % 2];
            const float high = uv[c % 2 + 2];
            const float whole = float(coordinates[c]) / kTexCoordUnits;
            coordinates[c] = static_cast<short>(std::lround((low + whole * (high - low)) * kTexCoordUnits));
        }
        primitive.m_Submesh = submesh;
        primitive.m_BlendJoints = blendJoints;
        primitive.m_BlendRadius = blendRadius;
        // A bone's palette slot and rest position are known only when the whole skeleton has been
        // read, so Skin finishes these later.
        if (bone) {
            m_SkinPrimitives.emplace_back(&group, std::move(primitive));
            return true;
        }
        midp::ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh());
        // A one-primitive mesh in the group's own space: the group carries it, so no bones are
        // involved.
        FillMesh(*mesh, {primitive}, false, m_ShortPositions, m_TexCoords, m_Textures, *m_Writer);
        group.AddChild(mesh.get());
        return true;
    }

    // The node's group, or null with the error set. The root also holds the
    // clip list and its frame rate, read after the tree.
    // A bone (`bone` true) is a node of the skeleton: named "J_...", its
    // children bones too, its primitives skinned to it.
    midp::ReferenceCountedPointer<m3g::Group> ReadNode(const Value& value, const std::string& where, int depth,
                                                       bool bone = false)
    {
        // The root is depth 0 and each child or joint one deeper, so this bounds the recursion.
        if (depth > 64) {
            Fail(where, "nests deeper than 64 groups");
            return nullptr;
        }
        if (!value.IsObject()) {
            Fail(where, "must be an object");
            return nullptr;
        }
        midp::ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
        // Numbered before its members are read, so a parent precedes its children. The size is
        // taken before the entry goes in, which gives the root 0.
        m_Order.emplace(group.get(), int(m_Order.size()));
        // Checked before the loop, as a missing name has no member that could report it.
        if (bone && (!value.HasMember("name") || !value["name"].IsString() ||
                     std::string(value["name"].GetString()).rfind("J_", 0) != 0)) {
            Fail(where + ".name", "a joint needs a name beginning with \"J_\"");
            return nullptr;
        }
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            const Value& field = member->value;
            float numbers[4];
            if (key == "name") {
                if (!field.IsString() || field.GetStringLength() == 0) {
                    Fail(where + ".name", "must be a text");
                    return nullptr;
                }
                group->SetName(field.GetString());
                // emplace leaves an existing entry alone, so when two nodes share a name, keys and
                // blends reach the first one read.
                m_Named.emplace(field.GetString(), group.get());
            } else if (key == "translate") {
                if (!ReadVector(field, 3, numbers)) {
                    Fail(where + ".translate", "must be three numbers");
                    return nullptr;
                }
                group->SetTranslation(numbers[0], numbers[1], numbers[2]);
            } else if (key == "scale") {
                if (!ReadVector(field, 3, numbers)) {
                    Fail(where + ".scale", "must be three numbers");
                    return nullptr;
                }
                group->SetScale(numbers[0], numbers[1], numbers[2]);
            } else if (key == "rotate") {
                // Degrees come first, then the axis; an axis of length zero names no direction to
                // turn about.
                if (!ReadVector(field, 4, numbers) || (numbers[1] == 0 && numbers[2] == 0 && numbers[3] == 0)) {
                    Fail(where + ".rotate", "must be degrees and a non-zero axis");
                    return nullptr;
                }
                group->SetOrientation(numbers[0], numbers[1], numbers[2], numbers[3]);
            } else if (key == "box" || key == "cylinder" || key == "quad") {
                if (!ReadPrimitive(key, field, where + "." + key, *group, bone))
                    return nullptr;
            } else if (key == "primitives") {
                // More than one primitive: each names its "kind".
                if (!field.IsArray()) {
                    Fail(where + ".primitives", "must be a list");
                    return nullptr;
                }
                for (rapidjson::SizeType i = 0; i < field.Size(); ++i) {
                    const std::string at = where + ".primitives[" + std::to_string(i) + "]";
                    const Value& each = field[i];
                    const std::string kind = each.IsObject() && each.HasMember("kind") && each["kind"].IsString()
                                                 ? each["kind"].GetString()
                                                 : "";
                    if (kind != "box" && kind != "cylinder" && kind != "quad") {
                        Fail(at + ".kind", "must be \"box\", \"cylinder\" or \"quad\"");
                        return nullptr;
                    }
                    if (!ReadPrimitive(kind, each, at, *group, bone, true))
                        return nullptr;
                }
            } else if (key == "children") {
                if (!field.IsArray()) {
                    Fail(where + ".children", "must be a list");
                    return nullptr;
                }
                for (rapidjson::SizeType i = 0; i < field.Size(); ++i) {
                    // A joint's child not named "J_" is a node the joint
                    // carries (a locator, a prop), not a bone.
                    const bool childBone = bone && field[i].IsObject() && field[i].HasMember("name") &&
                                           field[i]["name"].IsString() &&
                                           std::string(field[i]["name"].GetString()).rfind("J_", 0) == 0;
                    // A child that is no bone is read as an ordinary node, so its primitives
                    // become rigid meshes below the joint instead of skinned ones.
                    midp::ReferenceCountedPointer<m3g::Group> child =
                        ReadNode(field[i], where + ".children[" + std::to_string(i) + "]", depth + 1, childBone);
                    if (!child)
                        return nullptr;
                    group->AddChild(child.get());
                }
            } else if (depth == 0 && key == "joints") {
                // The skeleton: a group "joints" over the bones, the skinned
                // mesh's own child, so the mesh follows them.
                if (!field.IsArray() || field.Empty()) {
                    Fail(where + ".joints", "must be a list of joints");
                    return nullptr;
                }
                // Not added to this group: Skin gives it to the skinned mesh, which in turn
                // becomes a child of the root.
                m_Joints = new m3g::Group();
                m_Joints->SetName("joints");
                for (rapidjson::SizeType i = 0; i < field.Size(); ++i) {
                    // The joints listed here must be bones, so one without a "J_" name fails,
                    // unlike a child further down.
                    midp::ReferenceCountedPointer<m3g::Group> joint =
                        ReadNode(field[i], where + ".joints[" + std::to_string(i) + "]", depth + 1, true);
                    if (!joint)
                        return nullptr;
                    m_Joints->AddChild(joint.get());
                }
            } else if (depth == 0 && (key == "clips" || key == "fps")) {
                // Left to ReadClips, because keys may name a node that stands later in the tree.
                continue;
            } else if (depth == 0 && (key == "shortPositions" || key == "texCoords")) {
                // Build has already taken a valid value, before any mesh was made. This branch is
                // what refuses a value of the wrong kind.
                if (!field.IsBool()) {
                    Fail(where + "." + key, "must be true or false");
                    return nullptr;
                }
                (key == "texCoords" ? m_TexCoords : m_ShortPositions) = field.GetBool();
            } else {
                Fail(where, "unknown key \"" + key + "\"");
                return nullptr;
            }
        }
        return group;
    }

    // One keyed property of a node over the whole timeline.
    struct Track {
        // Null marks a track that no clip has written to yet; ReadKeys tests it.
        m3g::Group* m_Node = nullptr;
        int m_Property = 0;
        int m_Components = 0;
        int m_Interpolation = 0;
        // Keys of the clips in turn, with times that rise across the whole list and m_Components
        // values for each time.
        KeyframeData m_Keys;
    };

    struct Trigger {
        std::string m_Id;
        // Counted in frames from the clip's start, not in timeline units; windows do the same.
        uint16_t m_Frame = 0;
    };
    struct Window {
        std::string m_Id;
        uint16_t m_From = 0;
        uint16_t m_To = 0;
    };
    // One clip: its window of the timeline and its channel in the data file.
    struct Clip {
        std::string m_Name;
        uint32_t m_Frames = 0;
        bool m_Loop = false;
        uint16_t m_BlendTime = 0;
        bool m_BlendSnap = false;
        bool m_Offset = false;
        std::vector<Trigger> m_Triggers;
        std::vector<Window> m_Windows;
        // Milliseconds on the timeline that the clips share. An alias has the same start and
        // duration as its original.
        int32_t m_Start = 0;
        int32_t m_Duration = 0;
    };

    // Frames a second. ReadClips sets it before it reads a clip, since TimeOf depends on it.
    float m_FPS = 25.0f;
    // Meshes store 16-bit positions with a scale and bias.
    bool m_ShortPositions = false;
    // Every mesh carries texture coordinates, textured in the recipe or not.
    bool m_TexCoords = false;
    std::vector<Clip> m_Clips;
    // Keyed by node and property, so clips that move the same property of a node add to one track.
    // The map's order follows addresses, and Animate sorts that away.
    std::map<std::pair<m3g::Group*, int>, Track> m_Tracks;

    static bool ReadUnsigned(const Value& value, uint32_t limit, uint32_t& out)
    {
        // IsUint fails for negative numbers and for those written with a fraction, 5.0 included.
        // out is left alone on failure.
        if (!value.IsUint() || value.GetUint() > limit)
            return false;
        out = value.GetUint();
        return true;
    }

    // The time of a frame of the clip on the shared timeline.
    int32_t TimeOf(const Clip& clip, double frame) const
    {
        // Rounded from the clip's start each time, so errors do not add up: at 30 frames a second,
        // frames 1, 2 and 3 land on 33, 67 and 100.
        return clip.m_Start + int32_t(std::lround(frame * 1000.0 / double(m_FPS)));
    }

    bool ReadKeys(const Value& value, const std::string& where, const Clip& clip)
    {
        // Adds the keys of one node property in one clip to the shared track. The tree must have
        // been read, for the node's name, and so must the clip's frame count, which bounds the
        // keys.
        if (!value.IsObject())
            return Fail(where, "must be an object");
        std::string node;
        std::string property;
        std::string interpolation = "LINEAR";
        const Value* frames = nullptr;
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            // Each known key is tried with its right type first; one with a wrong type falls to
            // the later branch, so that it is not reported as unknown.
            if (key == "node" && member->value.IsString())
                node = member->value.GetString();
            else if (key == "property" && member->value.IsString())
                property = member->value.GetString();
            else if (key == "interpolation" && member->value.IsString())
                interpolation = member->value.GetString();
            else if (key == "frames" && member->value.IsArray())
                frames = &member->value;
            else if (key == "node" || key == "property" || key == "interpolation" || key == "frames")
                return Fail(where + "." + key, "has the wrong kind of value");
            else
                return Fail(where, "unknown key \"" + key + "\"");
        }
        // Joints are found here too, because ReadNode registers them like other nodes.
        const auto named = m_Named.find(node);
        if (named == m_Named.end())
            return Fail(where + ".node", "names no node of the model: \"" + node + "\"");
        const struct {
            const char* m_Name;
            int m_Property;
            int m_Components;
        } kProperties[] = {{"translate", m3g::TRANSLATION, 3},
                           {"scale", m3g::SCALE, 3},
                           {"rotate", m3g::ORIENTATION, 4},
                           {"alpha", m3g::ALPHA, 1}};
        const auto* kind = std::find_if(std::begin(kProperties), std::end(kProperties),
                                        [&](const auto& each) { return property == each.m_Name; });
        if (kind == std::end(kProperties))
            return Fail(where + ".property", "must be translate, rotate, scale or alpha");
        const struct {
            const char* m_Name;
            int m_Value;
        } kInterpolations[] = {{"STEP", m3g::KeyframeSequence::STEP},
                               {"LINEAR", m3g::KeyframeSequence::LINEAR},
                               {"SLERP", m3g::KeyframeSequence::SLERP}};
        const auto* mode = std::find_if(std::begin(kInterpolations), std::end(kInterpolations),
                                        [&](const auto& each) { return interpolation == each.m_Name; });
        if (mode == std::end(kInterpolations))
            return Fail(where + ".interpolation", "must be STEP, LINEAR or SLERP, not \"" + interpolation + "\"");
        if (!frames || frames->Empty())
            return Fail(where, "needs \"frames\": a list of [frame, values...]");

        // Made on first use. A sequence has one interpolation for its whole length, so a later
        // clip must agree with the one that opened the track.
        Track& track = m_Tracks[{named->second, kind->m_Property}];
        if (track.m_Node && track.m_Interpolation != mode->m_Value)
            return Fail(where + ".interpolation", "differs from another clip's keys of the same node and property");
        track.m_Node = named->second;
        track.m_Property = kind->m_Property;
        track.m_Components = kind->m_Components;
        track.m_Interpolation = mode->m_Value;
        // A rotation is given as degrees and an axis, like the node's own.
        const int given = kind->m_Property == m3g::ORIENTATION ? 4 : kind->m_Components;
        double previous = -1.0;
        for (rapidjson::SizeType i = 0; i < frames->Size(); ++i) {
            const std::string at = where + ".frames[" + std::to_string(i) + "]";
            // Room for the frame and at most four numbers, the case of a rotation.
            float values[5];
            if (!ReadVector((*frames)[i], given + 1, values))
                return Fail(at, "must be a frame and " + std::to_string(given) + " numbers");
            // Starting previous at -1 lets frame 0 through. The last frame itself is allowed too,
            // and so are fractions of a frame.
            if (values[0] < 0 || values[0] > float(clip.m_Frames) || values[0] <= previous)
                return Fail(at, "frames must rise within the clip's 0 to " + std::to_string(clip.m_Frames));
            previous = values[0];
            const int32_t time = TimeOf(clip, values[0]);
            // Rising frames can still round to the same millisecond: at 25 frames a second, 1 and
            // 1.01 both give 40. The check also stops a second entry for the same node and
            // property in this clip from going back in time.
            if (!track.m_Keys.m_Times.empty() && time <= track.m_Keys.m_Times.back())
                return Fail(at, "lands on the time of an earlier key");
            track.m_Keys.m_Times.push_back(time);
            if (kind->m_Property == m3g::ORIENTATION) {
                const float length = std::sqrt(values[2] * values[2] + values[3] * values[3] + values[4] * values[4]);
                if (length == 0.0f)
                    return Fail(at, "needs a non-zero axis");
                // Half the angle in radians, as a quaternion needs. 90 degrees about x gives pi /
                // 4 and the values 0.70711, 0, 0, 0.70711, in the order x, y, z, w. Dividing by
                // the length means the recipe's axis need not be a unit vector.
                const float half = values[1] * float(M_PI) / 360.0f;
                for (int axis = 2; axis <= 4; ++axis)
                    track.m_Keys.m_Values.push_back(values[axis] / length * std::sin(half));
                track.m_Keys.m_Values.push_back(std::cos(half));
            } else {
                track.m_Keys.m_Values.insert(track.m_Keys.m_Values.end(), values + 1, values + 1 + given);
            }
        }
        return true;
    }

    bool ReadClip(const Value& value, const std::string& where, int32_t start)
    {
        if (!value.IsObject())
            return Fail(where, "must be an object");
        // An alias ignores start, as it takes its window from the original.
        if (value.HasMember("as"))
            return ReadAlias(value, where);
        Clip clip;
        clip.m_Start = start;
        // Remembered and read after the loop, because "frames" may stand after "keys" and ReadKeys
        // checks against it.
        const Value* keys = nullptr;
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            const Value& field = member->value;
            uint32_t number = 0;
            if (key == "name") {
                if (!field.IsString() || field.GetStringLength() == 0)
                    return Fail(where + ".name", "must be a text");
                clip.m_Name = field.GetString();
            } else if (key == "frames") {
                if (!ReadUnsigned(field, 65535, clip.m_Frames) || clip.m_Frames == 0)
                    return Fail(where + ".frames", "must be a whole number from 1 to 65535");
            } else if (key == "loop" || key == "blendSnap" || key == "offset") {
                if (!field.IsBool())
                    return Fail(where + "." + key, "must be true or false");
                (key == "loop" ? clip.m_Loop : key == "blendSnap" ? clip.m_BlendSnap : clip.m_Offset) = field.GetBool();
            } else if (key == "blendTime") {
                if (!ReadUnsigned(field, 65535, number))
                    return Fail(where + ".blendTime", "must be a whole number from 0 to 65535");
                clip.m_BlendTime = uint16_t(number);
            } else if (key == "triggers" || key == "windows") {
                if (!field.IsArray())
                    return Fail(where + "." + key, "must be a list");
                for (rapidjson::SizeType i = 0; i < field.Size(); ++i) {
                    const std::string at = where + "." + key + "[" + std::to_string(i) + "]";
                    const Value& entry = field[i];
                    const bool trigger = key == "triggers";
                    if (!entry.IsObject() || !entry.HasMember("id") || !entry["id"].IsString())
                        return Fail(at, "needs an \"id\" text");
                    uint32_t from = 0;
                    uint32_t to = 0;
                    for (auto item = entry.MemberBegin(); item != entry.MemberEnd(); ++item) {
                        const std::string name = item->name.GetString();
                        if (name == "id")
                            continue;
                        if (trigger && name == "frame" && ReadUnsigned(item->value, 65535, from))
                            continue;
                        if (!trigger && name == "from" && ReadUnsigned(item->value, 65535, from))
                            continue;
                        if (!trigger && name == "to" && ReadUnsigned(item->value, 65535, to))
                            continue;
                        return Fail(at, "unknown key or not a frame: \"" + name + "\"");
                    }
                    if (trigger)
                        clip.m_Triggers.push_back({entry["id"].GetString(), uint16_t(from)});
                    else
                        clip.m_Windows.push_back({entry["id"].GetString(), uint16_t(from), uint16_t(to)});
                }
            } else if (key == "keys") {
                if (!field.IsArray())
                    return Fail(where + ".keys", "must be a list");
                keys = &field;
            } else {
                return Fail(where, "unknown key \"" + key + "\"");
            }
        }
        if (clip.m_Name.empty() || clip.m_Frames == 0)
            return Fail(where, "needs a \"name\" and its \"frames\"");
        // Subtracting the start leaves the length alone: 25 frames at 25 a second last 1000.
        clip.m_Duration = TimeOf(clip, clip.m_Frames) - clip.m_Start;
        if (keys) {
            for (rapidjson::SizeType i = 0; i < keys->Size(); ++i)
                if (!ReadKeys((*keys)[i], where + ".keys[" + std::to_string(i) + "]", clip))
                    return false;
        }
        // ReadClips takes the new clip from m_Clips.back(), so a successful call adds exactly one,
        // here or in ReadAlias.
        m_Clips.push_back(std::move(clip));
        return true;
    }

    // Another name for an earlier clip: {"name", "as"}; it plays the same
    // window of the timeline and has a channel of its own in the data file.
    bool ReadAlias(const Value& value, const std::string& where)
    {
        // ReadClip has already seen "as", so with "name" present a count of two leaves no room for
        // other keys.
        if (value.MemberCount() != 2 || !value.HasMember("name") || !value["name"].IsString() ||
            value["name"].GetStringLength() == 0 || !value["as"].IsString())
            return Fail(where, "an alias is {\"name\": text, \"as\": an earlier clip's name}");
        const std::string original = value["as"].GetString();
        // Searches the clips read so far, so an alias must follow its original and may itself be
        // the original of another.
        const auto found = std::find_if(m_Clips.begin(), m_Clips.end(),
                                        [&](const Clip& clip) { return clip.m_Name == original; });
        if (found == m_Clips.end())
            return Fail(where + ".as", "names no earlier clip: \"" + original + "\"");
        // Copies the triggers, windows, blending and loop setting along with the place on the
        // timeline, and changes just the name.
        Clip alias = *found;
        alias.m_Name = value["name"].GetString();
        m_Clips.push_back(std::move(alias));
        return true;
    }

    // The clip list of the recipe's root, one after another on the timeline.
    bool ReadClips(const Value& root)
    {
        // Read before the clips, as each key's time is worked out from it at once.
        if (root.HasMember("fps")) {
            const Value& fps = root["fps"];
            if (!fps.IsNumber() || !(fps.GetDouble() > 0.0) || !std::isfinite(fps.GetDouble()))
                return Fail("model.fps", "must be a number above 0");
            m_FPS = fps.GetFloat();
        }
        // A model without clips is complete; Build then leaves the animation data empty.
        if (!root.HasMember("clips"))
            return true;
        const Value& clips = root["clips"];
        if (!clips.IsArray())
            return Fail("model.clips", "must be a list");
        // With two clips of 1000, the first covers 0 to 1000 and the second begins at 1001. The
        // std::max below keeps the start in place when an alias of the first clip follows the
        // second.
        int32_t start = 0;
        for (rapidjson::SizeType i = 0; i < clips.Size(); ++i) {
            if (!ReadClip(clips[i], "model.clips[" + std::to_string(i) + "]", start))
                return false;
            // A gap of one time unit: each clip's window wraps with a period
            // of its duration + 1. An alias takes no time of its own.
            start = std::max(start, m_Clips.back().m_Start + m_Clips.back().m_Duration + 1);
        }
        // Two clips whose channels share a name would leave the game only
        // the later one's triggers.
        for (size_t i = 0; i < m_Clips.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (ChannelName(m_Clips[i].m_Name) == ChannelName(m_Clips[j].m_Name))
                    return Fail("model.clips[" + std::to_string(i) + "]",
                                "has the animation data's channel \"" + ChannelName(m_Clips[i].m_Name) +
                                    "\" of \"" + m_Clips[j].m_Name + "\" too");
        return true;
    }

    // Where a joint stands in the mesh's space at rest.
    static bool JointOrigin(m3g::Group& joint, m3g::Node& mesh, float* origin)
    {
        // The joint's own origin (0, 0, 0) carried through the transforms between joint and mesh.
        // It fails when the two are not connected in the graph, so the skeleton must already hang
        // on the mesh.
        m3g::Transform toMesh;
        if (!joint.GetTransformTo(&mesh, &toMesh))
            return false;
        float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        toMesh.TransformVector(point);
        std::copy(point, point + 3, origin);
        return true;
    }

    static bool IsBelow(const m3g::Node* node, const m3g::Node* ancestor)
    {
        // Begins at the parent, so a node is not below itself, and a null node is below nothing.
        for (const m3g::Node* each = node ? node->GetParent() : nullptr; each; each = each->GetParent())
            if (each == ancestor)
                return true;
        return false;
    }

    // Each vertex's four weighted bones: a joint of the blend takes up to
    // half of a vertex where it meets the primitive's own bone (at the
    // lower one's origin), falling to nothing at the radius; the own bone
    // keeps the rest. Weights are bytes summing to 255, the largest first.
    bool Blend(m3g::Node& mesh, const vnstl::vector<midp::ReferenceCountedPointer<m3g::Node>, qf::VNSTLAllocator>& bones,
               m3g::Group& own, Primitive& primitive)
    {
        // A joint of the blend: its palette slot and the point, in mesh space, where it meets the
        // primitive's bone.
        struct Other {
            int m_Slot;
            float m_Meet[3];
        };
        std::vector<Other> others;
        for (const std::string& name : primitive.m_BlendJoints) {
            const auto named = m_Named.find(name);
            const auto slot = named == m_Named.end()
                                  ? bones.end()
                                  : std::find_if(bones.begin(), bones.end(),
                                                 [&](const auto& each) { return each.get() == named->second; });
            // slot is also at the end when the name belongs to a node outside the palette, so a
            // plain group cannot be blended with.
            if (slot == bones.end() || named->second == &own)
                return Fail("model.joints", "a blend names \"" + name + "\", which is no other joint");
            Other other{int(slot - bones.begin()), {0, 0, 0}};
            // The meeting point is the lower joint's origin. For a knee below a hip it is the
            // knee, whether the hip's primitive blends with the knee or the knee's with the hip,
            // so both sides of the bend use the same point.
            m3g::Group& meets = IsBelow(named->second, &own) ? *named->second : own;
            if (!JointOrigin(meets, mesh, other.m_Meet))
                return Fail("model.joints", "the joint " + name + " cannot be placed");
            others.push_back(other);
        }
        const std::vector<float>& positions = primitive.m_Surface.m_Positions;
        for (size_t v = 0; v < positions.size(); v += 3) {
            std::vector<std::pair<float, int>> weights;
            float taken = 0.0f;
            for (const Other& other : others) {
                float distance = 0.0f;
                for (int axis = 0; axis < 3; ++axis)
                    distance += (positions[v + size_t(axis)] - other.m_Meet[axis]) *
                                (positions[v + size_t(axis)] - other.m_Meet[axis]);
                // 0.5 at the meeting point, 0.25 at half the radius and 0 from the radius on.
                const float weight = 0.5f * std::max(0.0f, 1.0f - std::sqrt(distance) / primitive.m_BlendRadius);
                weights.emplace_back(weight, other.m_Slot);
                taken += weight;
            }
            // Three joints meeting at one point could take 1.5 between them; the own bone then
            // gets 0. Otherwise it fills the sum up to about 1, so the division by total below
            // does not meet 0.
            weights.emplace_back(std::max(0.0f, 1.0f - taken), primitive.m_Bone);
            float total = 0.0f;
            for (const auto& each : weights)
                total += each.first;
            // The largest first; a tie keeps the lower slot first, so the
            // file does not depend on the order of the sort.
            std::sort(weights.begin(), weights.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
            Influence influence;
            int given = 0;
            std::vector<std::pair<float, int>> remainders;
            for (size_t k = 0; k < weights.size() && k < 4; ++k) {
                // Shares of 0.75 and 0.25 are 191.25 and 63.75. Rounding down gives 191 and 63,
                // which is one short of 255, and the remainder of 0.75 is the larger, so the
                // second becomes 64.
                const float exact = weights[k].first / total * 255.0f;
                influence.m_Slots[k] = uint8_t(weights[k].second);
                influence.m_Weights[k] = uint8_t(std::floor(exact));
                given += influence.m_Weights[k];
                remainders.emplace_back(exact - std::floor(exact), int(k));
            }
            // What rounding down left goes to the largest remainders.
            std::stable_sort(remainders.begin(), remainders.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            // Rounding down loses less than one a weight, so this hands out fewer units than there
            // are weights; the wrap merely keeps k in range.
            for (size_t k = 0; given < 255; k = (k + 1) % remainders.size(), ++given)
                ++influence.m_Weights[remainders[k].second];
            // A slot left without weight names bone 0, as unused slots do.
            for (int k = 0; k < 4; ++k)
                if (influence.m_Weights[k] == 0)
                    influence.m_Slots[k] = 0;
            primitive.m_Influences.push_back(influence);
        }
        return true;
    }

    // The skinned mesh over the skeleton, a child of the root: every
    // primitive of a bone is placed where the bone stands and bound to it.
    bool Skin(m3g::Group& root)
    {
        if (!m_Joints)
            return true;
        if (m_SkinPrimitives.empty())
            return Fail("model.joints", "no joint carries a primitive");
        midp::ReferenceCountedPointer<m3g::SkinnedMesh> mesh(new m3g::SkinnedMesh());
        // Must come before the transforms below are asked for: it connects the bones to the mesh,
        // and GetTransformTo needs a path between them.
        mesh->SetSkeleton(m_Joints.get());
        vnstl::vector<midp::ReferenceCountedPointer<m3g::Node>, qf::VNSTLAllocator> bones;
        m3g::FindBones(m_Joints.get(), bones);
        // Slots are stored as signed bytes, and 127 bones end at slot 126.
        if (bones.size() > 127)
            return Fail("model.joints", "more than 127 joints");
        mesh->SetBonePaletteSize(int(bones.size()));
        // FindBones sets the slot order. The vertex slots further down are looked up in the same
        // list, so the two agree.
        for (size_t i = 0; i < bones.size(); ++i)
            mesh->SetBonePaletteEntry(int(i), bones[i]);
        std::vector<Primitive> primitives;
        for (auto& [bone, primitive] : m_SkinPrimitives) {
            m3g::Transform toMesh;
            if (!bone->GetTransformTo(mesh.get(), &toMesh))
                return Fail("model.joints", "the joint " + std::string(bone->GetName().c_str()) + " cannot be placed");
            Surface& surface = primitive.m_Surface;
            for (size_t v = 0; v < surface.m_Positions.size(); v += 3) {
                // Bone space to mesh space in the rest pose, with w = 1 so that translation
                // counts.
                float point[4] = {surface.m_Positions[v], surface.m_Positions[v + 1], surface.m_Positions[v + 2], 1.0f};
                toMesh.TransformVector(point);
                std::copy(point, point + 3, surface.m_Positions.begin() + long(v));
                float normal[3] = {float(surface.m_Normals[v]), float(surface.m_Normals[v + 1]),
                                   float(surface.m_Normals[v + 2])};
                // A scaled joint changes a normal's length, so it is brought back to 127
                // afterwards. One that collapses to zero is stored as zero instead of dividing by
                // it.
                toMesh.TransformNormal(normal);
                const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                for (int axis = 0; axis < 3; ++axis)
                    surface.m_Normals[v + size_t(axis)] = static_cast<signed char>(
                        length > 0.0f ? std::lround(normal[axis] / length * 127.0f) : 0);
            }
            // A named copy: clang before 16 cannot capture a structured binding.
            m3g::Group* const joint = bone;
            const auto slot = std::find_if(bones.begin(), bones.end(),
                                           [joint](const auto& each) { return each.get() == joint; });
            primitive.m_Bone = int(slot - bones.begin());
            // Blend measures distances in mesh space and gives the leftover weight to m_Bone, so
            // the positions and the slot must be settled first.
            if (!primitive.m_BlendJoints.empty() && !Blend(*mesh, bones, *bone, primitive))
                return false;
            primitives.push_back(std::move(primitive));
        }
        FillMesh(*mesh, primitives, true, m_ShortPositions, m_TexCoords, m_Textures, *m_Writer);
        root.AddChild(mesh.get());
        return true;
    }

    // Gives the root the clips and their keys.
    void Animate(m3g::Group& root, SceneGraphWriter& writer)
    {
        // No clips means no map and no tracks, since keys are read only as part of a clip.
        if (m_Clips.empty())
            return;
        auto map = std::make_shared<m3g::AnimationGroup::AnimationMap>();
        for (const Clip& clip : m_Clips) {
            m3g::Animation animation;
            animation.m_Flags = 0;
            animation.m_Start = clip.m_Start;
            animation.m_Duration = clip.m_Duration;
            (*map)[qf::Symbol(clip.m_Name.c_str())] = animation;
        }
        root.SetAnimationMap(map);
        std::vector<const Track*> tracks;
        for (const auto& [key, track] : m_Tracks)
            tracks.push_back(&track);
        // m_Order has an entry for each track's node, because ReadNode fills both it and m_Named,
        // so at() finds it. Within a node the property number decides.
        std::sort(tracks.begin(), tracks.end(), [this](const Track* a, const Track* b) {
            return std::make_pair(m_Order.at(a->m_Node), a->m_Property) <
                   std::make_pair(m_Order.at(b->m_Node), b->m_Property);
        });
        for (const Track* each : tracks) {
            const Track& track = *each;
            const int count = int(track.m_Keys.m_Times.size());
            // One sequence holds the keys of the clips that move this property; a clip picks its
            // part by start and duration.
            midp::ReferenceCountedPointer<m3g::KeyframeSequence> sequence(
                new m3g::KeyframeSequence(count, track.m_Components, track.m_Interpolation));
            // Key k begins at k times the component count, so key 2 of a rotation starts at value
            // 8.
            for (int k = 0; k < count; ++k)
                sequence->SetKeyframe(k, track.m_Keys.m_Times[size_t(k)],
                                      &track.m_Keys.m_Values[size_t(k) * size_t(track.m_Components)]);
            sequence->SetRepeatMode(m3g::KeyframeSequence::CONSTANT);
            // One unit past the last key, the same gap that ReadClips leaves between clips.
            sequence->SetDuration(track.m_Keys.m_Times.back() + 1);
            sequence->SetValidRange(0, count - 1);
            // A sequence does not give its keyframes back, so the writer gets them separately.
            writer.SetKeyframes(sequence.get(), track.m_Keys);
            root.AddAnimationTarget(track.m_Node, track.m_Property, sequence.get(), 0);
        }
    }

    // The animation data file: a root holding the model with its frame
    // rate and one channel per clip with its triggers and windows.
    std::vector<uint8_t> WriteAnimData() const
    {
        // Built from the leaves up, because a parent stores the numbers of its children: triggers
        // and windows, then their channel, then the model over the channels, then the root.
        zchunk::BinxWriter file;
        // Registers the layout, lets fill set the fields of a new object and returns the object's
        // number. AddType is called for each object, also when the same layout was given before.
        auto add = [&file](const std::string& typeName, const std::vector<zchunk::BinxField>& fields,
                           const std::function<void(zchunk::BinxObjectBuilder&)>& fill) {
            const zchunk::BinxType type = zchunk::BinxType::Layout(typeName, fields);
            const uint32_t number = file.AddType(type);
            zchunk::BinxObjectBuilder object(type);
            fill(object);
            return file.AddObject({number, object.GetBytes(), 0});
        };
        const zchunk::BinxField children{"Children", 4, 6, 0};
        std::vector<uint32_t> channels;
        for (const Clip& clip : m_Clips) {
            std::vector<uint32_t> parts;
            for (const Trigger& trigger : clip.m_Triggers)
                parts.push_back(add("trigger", {{"id", 1, 14, 0}, {"atframe", 1, 4, 0}}, [&](auto& object) {
                    object.SetString("id", file.AddString(trigger.m_Id));
                    object.SetUnsignedShort("atframe", trigger.m_Frame);
                }));
            for (const Window& window : clip.m_Windows)
                parts.push_back(add("window", {{"id", 1, 14, 0}, {"startframe", 1, 4, 0}, {"endframe", 1, 4, 0}},
                                    [&](auto& object) {
                                        object.SetString("id", file.AddString(window.m_Id));
                                        object.SetUnsignedShort("startframe", window.m_From);
                                        object.SetUnsignedShort("endframe", window.m_To);
                                    }));
            channels.push_back(add("channel",
                                   {{"id", 1, 14, 0}, {"startframe", 1, 6, 0}, {"endframe", 1, 6, 0}, {"loop", 1, 9, 0},
                                    {"blendTime", 1, 4, 0}, {"blendSnap", 1, 9, 0}, {"useOffset", 1, 9, 0}, children},
                                   [&](auto& object) {
                                       // The name without "AC_", while Animate keys the same clip
                                       // by its full name.
                                       object.SetString("id", file.AddString(ChannelName(clip.m_Name)));
                                       // Frames here count from the clip's own start, so a channel
                                       // begins at 0 wherever the clip lies on the timeline. Its
                                       // triggers and windows use the same count.
                                       object.SetUnsignedInt("startframe", 0);
                                       object.SetUnsignedInt("endframe", clip.m_Frames);
                                       object.SetBoolean("loop", clip.m_Loop);
                                       object.SetUnsignedShort("blendTime", clip.m_BlendTime);
                                       object.SetBoolean("blendSnap", clip.m_BlendSnap);
                                       object.SetBoolean("useOffset", clip.m_Offset);
                                       object.SetArray("Children", parts.data(), uint32_t(parts.size()));
                                   }));
        }
        const uint32_t model = add("model", {{"fps", 1, 11, 0}, {"blended", 1, 9, 0}, children}, [&](auto& object) {
            object.SetFloat("fps", m_FPS);
            object.SetArray("Children", channels.data(), uint32_t(channels.size()));
        });
        const uint32_t root = add("Root", {children}, [&](auto& object) { object.SetArray("Children", &model, 1); });
        file.AddRoot("Root", root);
        return file.Write();
    }
};

} // namespace

// Parses the recipe, runs the Builder's steps in order and writes the results. It returns false
// with error set on the first failure; scene and animData are then empty, and the caller need not
// clear them. A model without clips succeeds with empty animData.
bool ModelRecipe::Build(const std::string& recipe, const GraphOptions& options, std::vector<uint8_t>& scene,
                        std::vector<uint8_t>& animData, std::string& error)
{
    scene.clear();
    animData.clear();
    rapidjson::Document document;
    document.Parse(recipe.c_str(), recipe.size());
    if (document.HasParseError()) {
        error = "not JSON (at byte " + std::to_string(document.GetErrorOffset()) + ")";
        return false;
    }
    SceneGraphWriter writer(options);
    Builder builder;
    builder.m_Writer = &writer;
    // Read before the tree, whose meshes they shape, wherever the keys stand.
    if (document.IsObject() && document.HasMember("shortPositions") && document["shortPositions"].IsBool())
        builder.m_ShortPositions = document["shortPositions"].GetBool();
    if (document.IsObject() && document.HasMember("texCoords") && document["texCoords"].IsBool())
        builder.m_TexCoords = document["texCoords"].GetBool();
    midp::ReferenceCountedPointer<m3g::Group> root(builder.ReadNode(document, "model", 0));
    // ReadNode refuses a document that is not an object, so ReadClips can rely on one. The chain
    // stops at the first failure, whose message is the one reported.
    if (!root || !builder.Skin(*root) || !builder.ReadClips(document)) {
        error = builder.m_Error;
        return false;
    }
    // Before AddRoot, so that the clips and their keys are in place when the writer takes the
    // root.
    builder.Animate(*root, writer);
    if (!writer.AddRoot(root.get())) {
        error = writer.GetError();
        return false;
    }
    scene = writer.Write();
    // An empty result is the writer's sign of failure.
    if (scene.empty()) {
        error = "the scene could not be written";
        return false;
    }
    if (!builder.m_Clips.empty())
        animData = builder.WriteAnimData();
    return true;
}

} // namespace zm3g
