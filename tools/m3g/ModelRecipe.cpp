// Recipe nodes to scene objects: a group per node, a mesh per box.
#include "ModelRecipe.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>

namespace zm3g {

namespace {

using rapidjson::Value;

// Three finite numbers.
bool ReadVector(const Value& value, int count, float* out)
{
    if (!value.IsArray() || value.Size() != rapidjson::SizeType(count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!value[rapidjson::SizeType(i)].IsNumber())
            return false;
        out[i] = value[rapidjson::SizeType(i)].GetFloat();
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// "#RRGGBB" or "#AARRGGBB" as ARGB (opaque without alpha).
bool ReadColour(const Value& value, uint32_t& argb)
{
    if (!value.IsString())
        return false;
    const std::string text = value.GetString();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    argb = uint32_t(std::strtoul(text.c_str() + 1, nullptr, 16));
    if (text.size() == 7)
        argb |= 0xFF000000u;
    return true;
}

// A box of the size centred on the node's origin: four vertices a face, so
// that each face has its own normal.
m3g::Mesh* NewBox(const float* size, uint32_t colour)
{
    static const float kFaces[6][4][3] = {
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}};
    static const signed char kNormals[6][3] = {{127, 0, 0}, {-127, 0, 0}, {0, 127, 0},
                                               {0, -127, 0}, {0, 0, 127}, {0, 0, -127}};
    std::vector<float> positions;
    std::vector<signed char> normals;
    midp::array<unsigned short> indices(36);
    for (int face = 0; face < 6; ++face) {
        for (int corner = 0; corner < 4; ++corner) {
            for (int axis = 0; axis < 3; ++axis) {
                positions.push_back(kFaces[face][corner][axis] * size[axis] * 0.5f);
                normals.push_back(kNormals[face][axis]);
            }
        }
        const unsigned short first = static_cast<unsigned short>(face * 4);
        const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[face * 6 + i] = static_cast<unsigned short>(first + quad[i]);
    }
    auto* positionArray = new m3g::VertexArray(24, 3, m3g::VertexArray::FLOAT);
    positionArray->Set(0, 24, positions.data());
    auto* normalArray = new m3g::VertexArray(24, 3, m3g::VertexArray::BYTE);
    normalArray->Set(0, 24, normals.data());
    auto* vertices = new m3g::VertexBuffer();
    const float bias[3] = {0.0f, 0.0f, 0.0f};
    vertices->SetPositions(positionArray, 1.0f, bias);
    vertices->SetNormals(normalArray);
    vertices->SetDefaultColor(colour);
    auto* triangles = new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 12, indices, true);
    return new m3g::Mesh(vertices, triangles, new m3g::Appearance());
}

class Builder {
public:
    std::string m_Error;

    bool Fail(const std::string& where, const std::string& why)
    {
        m_Error = where + ": " + why;
        return false;
    }

    bool ReadBox(const Value& value, const std::string& where, m3g::Group& group)
    {
        if (!value.IsObject())
            return Fail(where, "must be an object");
        float size[3] = {1.0f, 1.0f, 1.0f};
        uint32_t colour = 0xFFFFFFFFu;
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            if (key == "size") {
                if (!ReadVector(member->value, 3, size) || size[0] <= 0 || size[1] <= 0 || size[2] <= 0)
                    return Fail(where + ".size", "must be three positive numbers");
            } else if (key == "colour") {
                if (!ReadColour(member->value, colour))
                    return Fail(where + ".colour", "must be \"#RRGGBB\" or \"#AARRGGBB\"");
            } else {
                return Fail(where, "unknown key \"" + key + "\"");
            }
        }
        group.AddChild(NewBox(size, colour));
        return true;
    }

    // The node's group, or null with the error set.
    midp::ReferenceCountedPointer<m3g::Group> ReadNode(const Value& value, const std::string& where, int depth)
    {
        if (depth > 64) {
            Fail(where, "nests deeper than 64 groups");
            return nullptr;
        }
        if (!value.IsObject()) {
            Fail(where, "must be an object");
            return nullptr;
        }
        midp::ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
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
                if (!ReadVector(field, 4, numbers) || (numbers[1] == 0 && numbers[2] == 0 && numbers[3] == 0)) {
                    Fail(where + ".rotate", "must be degrees and a non-zero axis");
                    return nullptr;
                }
                group->SetOrientation(numbers[0], numbers[1], numbers[2], numbers[3]);
            } else if (key == "box") {
                if (!ReadBox(field, where + ".box", *group))
                    return nullptr;
            } else if (key == "children") {
                if (!field.IsArray()) {
                    Fail(where + ".children", "must be a list");
                    return nullptr;
                }
                for (rapidjson::SizeType i = 0; i < field.Size(); ++i) {
                    midp::ReferenceCountedPointer<m3g::Group> child =
                        ReadNode(field[i], where + ".children[" + std::to_string(i) + "]", depth + 1);
                    if (!child)
                        return nullptr;
                    group->AddChild(child.get());
                }
            } else {
                {
                    Fail(where, "unknown key \"" + key + "\"");
                    return nullptr;
                }
            }
        }
        return group;
    }
};

} // namespace

bool ModelRecipe::Build(const std::string& recipe, const GraphOptions& options, std::vector<uint8_t>& scene,
                        std::string& error)
{
    scene.clear();
    rapidjson::Document document;
    document.Parse(recipe.c_str(), recipe.size());
    if (document.HasParseError()) {
        error = "not JSON (at byte " + std::to_string(document.GetErrorOffset()) + ")";
        return false;
    }
    Builder builder;
    midp::ReferenceCountedPointer<m3g::Group> root(builder.ReadNode(document, "model", 0));
    if (!root) {
        error = builder.m_Error;
        return false;
    }
    SceneGraphWriter writer(options);
    if (!writer.AddRoot(root.get())) {
        error = writer.GetError();
        return false;
    }
    scene = writer.Write();
    if (scene.empty()) {
        error = "the scene could not be written";
        return false;
    }
    return true;
}

} // namespace zm3g
