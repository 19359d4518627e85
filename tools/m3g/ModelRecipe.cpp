// Recipe nodes to scene objects: a group per node, a mesh per box.
#include "ModelRecipe.h"

#include "BinxObjectBuilder.h"
#include "BinxWriter.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>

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
    // The first group of each name, for the clips' keys.
    std::map<std::string, m3g::Group*> m_Named;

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

    // The node's group, or null with the error set. The root also holds the
    // clip list and its frame rate, read after the tree.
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
            } else if (depth == 0 && (key == "clips" || key == "fps")) {
                continue;
            } else {
                Fail(where, "unknown key \"" + key + "\"");
                return nullptr;
            }
        }
        return group;
    }

    // One keyed property of a node over the whole timeline.
    struct Track {
        m3g::Group* m_Node = nullptr;
        int m_Property = 0;
        int m_Components = 0;
        int m_Interpolation = 0;
        KeyframeData m_Keys;
    };

    struct Trigger {
        std::string m_Id;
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
        int32_t m_Start = 0;
        int32_t m_Duration = 0;
    };

    float m_FPS = 25.0f;
    std::vector<Clip> m_Clips;
    std::map<std::pair<m3g::Group*, int>, Track> m_Tracks;

    static bool ReadUnsigned(const Value& value, uint32_t limit, uint32_t& out)
    {
        if (!value.IsUint() || value.GetUint() > limit)
            return false;
        out = value.GetUint();
        return true;
    }

    // The time of a frame of the clip on the shared timeline.
    int32_t TimeOf(const Clip& clip, double frame) const
    {
        return clip.m_Start + int32_t(std::lround(frame * 1000.0 / double(m_FPS)));
    }

    bool ReadKeys(const Value& value, const std::string& where, const Clip& clip)
    {
        if (!value.IsObject())
            return Fail(where, "must be an object");
        std::string node;
        std::string property;
        std::string interpolation = "LINEAR";
        const Value* frames = nullptr;
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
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
            float values[5];
            if (!ReadVector((*frames)[i], given + 1, values))
                return Fail(at, "must be a frame and " + std::to_string(given) + " numbers");
            if (values[0] < 0 || values[0] > float(clip.m_Frames) || values[0] <= previous)
                return Fail(at, "frames must rise within the clip's 0 to " + std::to_string(clip.m_Frames));
            previous = values[0];
            const int32_t time = TimeOf(clip, values[0]);
            if (!track.m_Keys.m_Times.empty() && time <= track.m_Keys.m_Times.back())
                return Fail(at, "lands on the time of an earlier key");
            track.m_Keys.m_Times.push_back(time);
            if (kind->m_Property == m3g::ORIENTATION) {
                const float length = std::sqrt(values[2] * values[2] + values[3] * values[3] + values[4] * values[4]);
                if (length == 0.0f)
                    return Fail(at, "needs a non-zero axis");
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
        Clip clip;
        clip.m_Start = start;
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
        clip.m_Duration = TimeOf(clip, clip.m_Frames) - clip.m_Start;
        if (keys) {
            for (rapidjson::SizeType i = 0; i < keys->Size(); ++i)
                if (!ReadKeys((*keys)[i], where + ".keys[" + std::to_string(i) + "]", clip))
                    return false;
        }
        m_Clips.push_back(std::move(clip));
        return true;
    }

    // The clip list of the recipe's root, one after another on the timeline.
    bool ReadClips(const Value& root)
    {
        if (root.HasMember("fps")) {
            const Value& fps = root["fps"];
            if (!fps.IsNumber() || !(fps.GetDouble() > 0.0) || !std::isfinite(fps.GetDouble()))
                return Fail("model.fps", "must be a number above 0");
            m_FPS = fps.GetFloat();
        }
        if (!root.HasMember("clips"))
            return true;
        const Value& clips = root["clips"];
        if (!clips.IsArray())
            return Fail("model.clips", "must be a list");
        int32_t start = 0;
        for (rapidjson::SizeType i = 0; i < clips.Size(); ++i) {
            if (!ReadClip(clips[i], "model.clips[" + std::to_string(i) + "]", start))
                return false;
            // A gap of one time unit: each clip's window wraps with a period
            // of its duration + 1.
            start = m_Clips.back().m_Start + m_Clips.back().m_Duration + 1;
        }
        return true;
    }

    // Gives the root the clips and their keys.
    void Animate(m3g::Group& root, SceneGraphWriter& writer)
    {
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
        for (auto& [key, track] : m_Tracks) {
            const int count = int(track.m_Keys.m_Times.size());
            midp::ReferenceCountedPointer<m3g::KeyframeSequence> sequence(
                new m3g::KeyframeSequence(count, track.m_Components, track.m_Interpolation));
            for (int k = 0; k < count; ++k)
                sequence->SetKeyframe(k, track.m_Keys.m_Times[size_t(k)],
                                      &track.m_Keys.m_Values[size_t(k) * size_t(track.m_Components)]);
            sequence->SetRepeatMode(m3g::KeyframeSequence::CONSTANT);
            sequence->SetDuration(track.m_Keys.m_Times.back() + 1);
            sequence->SetValidRange(0, count - 1);
            writer.SetKeyframes(sequence.get(), track.m_Keys);
            root.AddAnimationTarget(track.m_Node, track.m_Property, sequence.get(), 0);
        }
    }

    // The animation data file: a root holding the model with its frame
    // rate and one channel per clip with its triggers and windows.
    std::vector<uint8_t> WriteAnimData() const
    {
        zchunk::BinxWriter file;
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
                                       object.SetString("id", file.AddString(clip.m_Name));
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
    Builder builder;
    midp::ReferenceCountedPointer<m3g::Group> root(builder.ReadNode(document, "model", 0));
    if (!root || !builder.ReadClips(document)) {
        error = builder.m_Error;
        return false;
    }
    SceneGraphWriter writer(options);
    builder.Animate(*root, writer);
    if (!writer.AddRoot(root.get())) {
        error = writer.GetError();
        return false;
    }
    scene = writer.Write();
    if (scene.empty()) {
        error = "the scene could not be written";
        return false;
    }
    if (!builder.m_Clips.empty())
        animData = builder.WriteAnimData();
    return true;
}

} // namespace zm3g
