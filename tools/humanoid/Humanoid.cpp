// The humanoid sources to a model recipe: bones placed by the base model's
// proportions, every part variant's pieces skinned to their bones as one
// submesh named by the variant's mesh user id and drawn from its texture band,
// and every clip keyed on every animated bone so that no clip leans on its
// neighbours on the timeline.
#include "Humanoid.h"

#include "ModelRecipe.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace zhumanoid {

const char* const kRigFile = "rig.json";
const char* const kPartsFile = "parts.json";
const char* const kClipsFile = "clips.json";
const char* const kAliasesFile = "aliases.json";

namespace {

using rapidjson::Value;
using Quat = std::array<double, 4>; // x, y, z, w

constexpr int kMaxPoseDepth = 8;
// The bone whose pieces and locators a base model's "head" factor enlarges.
const char* const kHeadBone = "J_head";
constexpr Quat kIdentity = {0.0, 0.0, 0.0, 1.0};

Quat Multiply(const Quat& a, const Quat& b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// Degrees about an axis, as the recipe gives rotations.
Quat FromDegrees(double degrees, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    const double half = degrees * M_PI / 360.0;
    const double s = std::sin(half) / length;
    return {x * s, y * s, z * s, std::cos(half)};
}

// Degrees and a unit axis; no turn is 0 degrees about y.
std::array<double, 4> ToDegrees(const Quat& q)
{
    const double w = std::clamp(q[3], -1.0, 1.0);
    const double s = std::sqrt(std::max(0.0, 1.0 - w * w));
    if (s < 1e-9)
        return {0.0, 0.0, 1.0, 0.0};
    // Rounded, so that the recipe's text does not carry float noise.
    auto round = [](double value) { return std::round(value * 1e5) / 1e5; };
    return {round(2.0 * std::acos(w) * 180.0 / M_PI), round(q[0] / s), round(q[1] / s), round(q[2] / s)};
}

// A pose with every base folded in: each bone's turn and the root's move.
struct Pose {
    std::map<std::string, Quat> m_Turns;
    std::array<double, 3> m_Move = {0.0, 0.0, 0.0};
};

struct Key {
    int m_Frame = 0;
    Pose m_Pose;
};

struct Clip {
    std::string m_Name;
    int m_Frames = 0;
    bool m_Loop = false;
    int m_BlendTime = 0;
    const Value* m_Triggers = nullptr;
    std::vector<Key> m_Keys;
    // Another clip's name when this one only names it again.
    std::string m_As;
};

struct Bone {
    std::string m_Name;
    int m_Parent = -1;
    std::array<double, 3> m_At = {0.0, 0.0, 0.0};
};

struct Locator {
    std::string m_Name;
    std::string m_Joint;
    std::array<double, 3> m_At = {0.0, 0.0, 0.0};
};

// A piece has no colour of its own: the appearance textures the model side
// puts on its submesh colour it, over a white vertex colour.
struct Piece {
    std::string m_Kind;
    std::string m_Joint;
    std::array<double, 3> m_Size = {1.0, 1.0, 1.0};
    std::array<double, 3> m_At = {0.0, 0.0, 0.0};
    std::string m_Submesh;
    // The texture band the piece is drawn from, -1 for the whole texture
    // (a part whose textures are one colour throughout).
    int m_Band = -1;
};

std::string MirrorName(const std::string& name)
{
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"J_left_", "J_right_"}, {"J_right_", "J_left_"}})
        if (name.rfind(from, 0) == 0)
            return to + name.substr(from.size());
    return name;
}

class Maker {
public:
    std::string m_Error;

    bool Fail(const char* file, const std::string& where, const std::string& why)
    {
        m_Error = std::string(file) + ": " + where + ": " + why;
        return false;
    }

    bool Parse(const char* file, const std::string& text, rapidjson::Document& document)
    {
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError())
            return Fail(file, "byte " + std::to_string(document.GetErrorOffset()), "not JSON");
        if (!document.IsObject())
            return Fail(file, "top", "must be an object");
        return true;
    }

    static bool Numbers(const Value& value, size_t count, double* out)
    {
        if (!value.IsArray() || value.Size() != count)
            return false;
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            if (!value[i].IsNumber() || !std::isfinite(value[i].GetDouble()))
                return false;
            out[i] = value[i].GetDouble();
        }
        return true;
    }

    static bool Text(const Value& object, const char* key, std::string& out)
    {
        if (!object.IsObject() || !object.HasMember(key) || !object[key].IsString() || object[key].GetStringLength() == 0)
            return false;
        out = object[key].GetString();
        return true;
    }

    int BoneIndex(const std::string& name) const
    {
        for (size_t i = 0; i < m_Bones.size(); ++i)
            if (m_Bones[i].m_Name == name)
                return int(i);
        return -1;
    }

    // Bones, locators, the shadow and the base model's proportions.
    bool ReadRig(const rapidjson::Document& rig, const std::string& baseModel)
    {
        if (rig.HasMember("fps") && (!rig["fps"].IsNumber() || !(rig["fps"].GetDouble() > 0.0)))
            return Fail(kRigFile, "fps", "must be a number above 0");
        m_FPS = rig.HasMember("fps") ? rig["fps"].GetDouble() : 25.0;
        if (!rig.HasMember("blendRadius") || !rig["blendRadius"].IsNumber() || !(rig["blendRadius"].GetDouble() > 0.0))
            return Fail(kRigFile, "blendRadius", "must be a number above 0");
        m_BlendRadius = rig["blendRadius"].GetDouble();

        bool found = false;
        if (!rig.HasMember("baseModels") || !rig["baseModels"].IsArray())
            return Fail(kRigFile, "baseModels", "must be a list");
        for (rapidjson::SizeType i = 0; i < rig["baseModels"].Size(); ++i) {
            const Value& each = rig["baseModels"][i];
            const std::string where = "baseModels[" + std::to_string(i) + "]";
            std::string name;
            if (!Text(each, "name", name) || !each.HasMember("height") || !each["height"].IsNumber() ||
                !(each["height"].GetDouble() > 0.0) || !each.HasMember("width") || !each["width"].IsNumber() ||
                !(each["width"].GetDouble() > 0.0))
                return Fail(kRigFile, where, "needs a \"name\" and a \"height\" and \"width\" above 0");
            if (each.HasMember("head") && (!each["head"].IsNumber() || !(each["head"].GetDouble() > 0.0)))
                return Fail(kRigFile, where + ".head", "must be a number above 0");
            if (name == baseModel) {
                found = true;
                m_Scale = {each["width"].GetDouble(), each["height"].GetDouble(), each["width"].GetDouble()};
                m_HeadScale = each.HasMember("head") ? each["head"].GetDouble() : 1.0;
            }
        }
        if (!found)
            return Fail(kRigFile, "baseModels", "has no base model \"" + baseModel + "\"");

        if (!rig.HasMember("bones") || !rig["bones"].IsArray() || rig["bones"].Empty())
            return Fail(kRigFile, "bones", "must be a list of bones");
        for (rapidjson::SizeType i = 0; i < rig["bones"].Size(); ++i) {
            const Value& each = rig["bones"][i];
            const std::string where = "bones[" + std::to_string(i) + "]";
            Bone bone;
            if (!Text(each, "name", bone.m_Name) || bone.m_Name.rfind("J_", 0) != 0)
                return Fail(kRigFile, where + ".name", "a bone needs a name beginning with \"J_\"");
            if (BoneIndex(bone.m_Name) >= 0)
                return Fail(kRigFile, where + ".name", "\"" + bone.m_Name + "\" is named twice");
            if (!each.HasMember("at") || !Numbers(each["at"], 3, bone.m_At.data()))
                return Fail(kRigFile, where + ".at", "must be three numbers");
            std::string parent;
            if (i == 0 && each.HasMember("parent"))
                return Fail(kRigFile, where + ".parent", "the first bone is the root and has none");
            if (i > 0) {
                if (!Text(each, "parent", parent) || (bone.m_Parent = BoneIndex(parent)) < 0)
                    return Fail(kRigFile, where + ".parent", "must name an earlier bone");
            }
            m_Bones.push_back(bone);
        }

        if (rig.HasMember("locators")) {
            if (!rig["locators"].IsArray())
                return Fail(kRigFile, "locators", "must be a list");
            for (rapidjson::SizeType i = 0; i < rig["locators"].Size(); ++i) {
                const Value& each = rig["locators"][i];
                const std::string where = "locators[" + std::to_string(i) + "]";
                Locator locator;
                if (!Text(each, "name", locator.m_Name) || locator.m_Name.rfind("J_", 0) == 0)
                    return Fail(kRigFile, where + ".name", "a locator needs a name not beginning with \"J_\"");
                if (each.HasMember("joint") && (!Text(each, "joint", locator.m_Joint) || BoneIndex(locator.m_Joint) < 0))
                    return Fail(kRigFile, where + ".joint", "must name a bone");
                if (!each.HasMember("at") || !Numbers(each["at"], 3, locator.m_At.data()))
                    return Fail(kRigFile, where + ".at", "must be three numbers");
                m_Locators.push_back(locator);
            }
        }
        if (!rig.HasMember("shadow") || !rig["shadow"].IsObject() || !rig["shadow"].HasMember("size") ||
            !Numbers(rig["shadow"]["size"], 2, m_ShadowSize.data()) || !Text(rig["shadow"], "colour", m_ShadowColour))
            return Fail(kRigFile, "shadow", "needs a \"size\" (two numbers) and a \"colour\"");
        return true;
    }

    // The texture bands: each body piece that skin may show on (face, neck,
    // arms, hands, legs, feet) is drawn from a band of rows of its own, so
    // that a clothing texture can leave it transparent over the skin.
    bool ReadBands(const rapidjson::Document& parts)
    {
        if (!parts.HasMember("bands"))
            return true;
        const Value& bands = parts["bands"];
        if (!bands.IsObject() || !bands.HasMember("textureRows") || !bands["textureRows"].IsInt() ||
            !bands.HasMember("bandRows") || !bands["bandRows"].IsInt() || !bands.HasMember("names") ||
            !bands["names"].IsArray() || bands["names"].Empty())
            return Fail(kPartsFile, "bands", "needs \"textureRows\", \"bandRows\" and a list of \"names\"");
        m_TextureRows = bands["textureRows"].GetInt();
        m_BandRows = bands["bandRows"].GetInt();
        // Textures that repeat need a power-of-two height on the renderer.
        if (m_TextureRows < 1 || m_TextureRows > 4096 || (m_TextureRows & (m_TextureRows - 1)) != 0)
            return Fail(kPartsFile, "bands.textureRows", "must be a power of two from 1 to 4096");
        if (m_BandRows < 1 || int64_t(m_BandRows) * bands["names"].Size() > m_TextureRows)
            return Fail(kPartsFile, "bands.bandRows", "the bands must fit the texture's rows");
        for (rapidjson::SizeType i = 0; i < bands["names"].Size(); ++i) {
            const Value& name = bands["names"][i];
            const std::string where = "bands.names[" + std::to_string(i) + "]";
            if (!name.IsString() || name.GetStringLength() == 0)
                return Fail(kPartsFile, where, "must be a band's name");
            if (std::find(m_Bands.begin(), m_Bands.end(), name.GetString()) != m_Bands.end())
                return Fail(kPartsFile, where, "\"" + std::string(name.GetString()) + "\" is named twice");
            m_Bands.push_back(name.GetString());
        }
        return true;
    }

    // The pieces of every part variant that the base model wears.
    bool ReadParts(const rapidjson::Document& parts, const std::string& baseModel)
    {
        if (!ReadBands(parts))
            return false;
        if (!parts.HasMember("parts") || !parts["parts"].IsArray())
            return Fail(kPartsFile, "parts", "must be a list");
        std::set<std::string> submeshes;
        for (rapidjson::SizeType i = 0; i < parts["parts"].Size(); ++i) {
            const Value& part = parts["parts"][i];
            const std::string where = "parts[" + std::to_string(i) + "]";
            std::string submesh;
            if (!Text(part, "submesh", submesh))
                return Fail(kPartsFile, where + ".submesh", "must name the variant's mesh user id");
            if (!submeshes.insert(submesh).second)
                return Fail(kPartsFile, where + ".submesh", "\"" + submesh + "\" is named twice");
            if (part.HasMember("only")) {
                // One base model, or a list of them (a skirt for the women
                // and girls of every age).
                std::vector<std::string> only;
                std::string one;
                if (part["only"].IsArray() && !part["only"].Empty()) {
                    for (const Value& each : part["only"].GetArray()) {
                        if (!each.IsString() || each.GetStringLength() == 0)
                            return Fail(kPartsFile, where + ".only", "must name base models");
                        only.emplace_back(each.GetString(), each.GetStringLength());
                    }
                } else if (Text(part, "only", one)) {
                    only.push_back(one);
                } else {
                    return Fail(kPartsFile, where + ".only", "must name a base model or a list of them");
                }
                if (std::find(only.begin(), only.end(), baseModel) == only.end())
                    continue;
            }
            if (!part.HasMember("pieces") || !part["pieces"].IsArray() || part["pieces"].Empty())
                return Fail(kPartsFile, where + ".pieces", "must be a list of pieces");
            for (rapidjson::SizeType p = 0; p < part["pieces"].Size(); ++p) {
                const Value& each = part["pieces"][p];
                const std::string at = where + ".pieces[" + std::to_string(p) + "]";
                Piece piece;
                piece.m_Submesh = submesh;
                if (!Text(each, "joint", piece.m_Joint) || BoneIndex(piece.m_Joint) < 0)
                    return Fail(kPartsFile, at + ".joint", "must name a bone of the rig");
                if (each.HasMember("box") == each.HasMember("cylinder"))
                    return Fail(kPartsFile, at, "needs one \"box\" or \"cylinder\" size");
                piece.m_Kind = each.HasMember("box") ? "box" : "cylinder";
                if (!Numbers(each[piece.m_Kind.c_str()], 3, piece.m_Size.data()) ||
                    std::any_of(piece.m_Size.begin(), piece.m_Size.end(), [](double v) { return !(v > 0.0); }))
                    return Fail(kPartsFile, at + "." + piece.m_Kind, "must be three positive numbers");
                if (each.HasMember("at") && !Numbers(each["at"], 3, piece.m_At.data()))
                    return Fail(kPartsFile, at + ".at", "must be three numbers");
                if (each.HasMember("colour"))
                    return Fail(kPartsFile, at + ".colour",
                                "a piece takes its colour from its part's appearance textures");
                if (each.HasMember("band")) {
                    const Value& band = each["band"];
                    const auto found = band.IsString() ? std::find(m_Bands.begin(), m_Bands.end(), band.GetString())
                                                       : m_Bands.end();
                    if (found == m_Bands.end())
                        return Fail(kPartsFile, at + ".band", "must name a band of \"bands\"");
                    piece.m_Band = int(found - m_Bands.begin());
                }
                m_Pieces.push_back(piece);
                if (each.HasMember("mirror")) {
                    if (!each["mirror"].IsBool())
                        return Fail(kPartsFile, at + ".mirror", "must be true or false");
                    if (!each["mirror"].GetBool())
                        continue;
                    Piece mirrored = piece;
                    mirrored.m_Joint = MirrorName(piece.m_Joint);
                    mirrored.m_At[0] = -piece.m_At[0];
                    if (mirrored.m_Joint == piece.m_Joint || BoneIndex(mirrored.m_Joint) < 0)
                        return Fail(kPartsFile, at + ".mirror", "the joint has no other side in the rig");
                    m_Pieces.push_back(mirrored);
                }
            }
        }
        return true;
    }

    // A named pose with its bases folded in.
    bool ResolvePose(const Value& poses, const std::string& name, int depth, const std::string& where, Pose& pose)
    {
        if (depth > kMaxPoseDepth)
            return Fail(kClipsFile, where, "poses build on each other deeper than 8");
        if (!poses.HasMember(name.c_str()) || !poses[name.c_str()].IsObject())
            return Fail(kClipsFile, where, "names no pose \"" + name + "\"");
        const Value& entry = poses[name.c_str()];
        const std::string at = "poses." + name;
        for (auto member = entry.MemberBegin(); member != entry.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            if (key == "base") {
                if (!member->value.IsString() || !ResolvePose(poses, member->value.GetString(), depth + 1, at + ".base", pose))
                    return m_Error.empty() ? Fail(kClipsFile, at + ".base", "must name a pose") : false;
            }
        }
        for (auto member = entry.MemberBegin(); member != entry.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            const Value& field = member->value;
            if (key == "base")
                continue;
            if (key == "move") {
                if (!Numbers(field, 3, pose.m_Move.data()))
                    return Fail(kClipsFile, at + ".move", "must be three numbers");
            } else if (key == "turn") {
                if (!field.IsObject())
                    return Fail(kClipsFile, at + ".turn", "must map bones to [degrees, x, y, z]");
                for (auto turn = field.MemberBegin(); turn != field.MemberEnd(); ++turn) {
                    const std::string bone = turn->name.GetString();
                    double values[4];
                    if (BoneIndex(bone) < 0)
                        return Fail(kClipsFile, at + ".turn." + bone, "names no bone of the rig");
                    if (!Numbers(turn->value, 4, values) || (values[1] == 0 && values[2] == 0 && values[3] == 0))
                        return Fail(kClipsFile, at + ".turn." + bone, "must be degrees and a non-zero axis");
                    pose.m_Turns[bone] = FromDegrees(values[0], values[1], values[2], values[3]);
                }
            } else {
                return Fail(kClipsFile, at, "unknown key \"" + key + "\"");
            }
        }
        return true;
    }

    bool ReadClips(const rapidjson::Document& clips)
    {
        if (!clips.HasMember("poses") || !clips["poses"].IsObject())
            return Fail(kClipsFile, "poses", "must map names to poses");
        m_Poses = &clips["poses"];
        if (!clips.HasMember("clips") || !clips["clips"].IsArray())
            return Fail(kClipsFile, "clips", "must be a list");
        for (rapidjson::SizeType i = 0; i < clips["clips"].Size(); ++i) {
            const Value& each = clips["clips"][i];
            const std::string where = "clips[" + std::to_string(i) + "]";
            Clip clip;
            if (!Text(each, "name", clip.m_Name))
                return Fail(kClipsFile, where + ".name", "must be a text");
            if (!each.HasMember("frames") || !each["frames"].IsInt() || each["frames"].GetInt() < 1 ||
                each["frames"].GetInt() > 65535)
                return Fail(kClipsFile, where + ".frames", "must be a whole number from 1 to 65535");
            clip.m_Frames = each["frames"].GetInt();
            if (each.HasMember("loop")) {
                if (!each["loop"].IsBool())
                    return Fail(kClipsFile, where + ".loop", "must be true or false");
                clip.m_Loop = each["loop"].GetBool();
            }
            if (each.HasMember("blendTime")) {
                if (!each["blendTime"].IsInt() || each["blendTime"].GetInt() < 0 || each["blendTime"].GetInt() > 65535)
                    return Fail(kClipsFile, where + ".blendTime", "must be a whole number from 0 to 65535");
                clip.m_BlendTime = each["blendTime"].GetInt();
            }
            if (each.HasMember("triggers"))
                clip.m_Triggers = &each["triggers"];
            if (!each.HasMember("keys") || !each["keys"].IsArray() || each["keys"].Size() < 2)
                return Fail(kClipsFile, where + ".keys", "must list at least two [frame, pose] keys");
            const Value& keys = each["keys"];
            for (rapidjson::SizeType k = 0; k < keys.Size(); ++k) {
                const std::string at = where + ".keys[" + std::to_string(k) + "]";
                if (!keys[k].IsArray() || keys[k].Size() != 2 || !keys[k][0].IsInt() || !keys[k][1].IsString())
                    return Fail(kClipsFile, at, "must be [frame, pose]");
                Key key;
                key.m_Frame = keys[k][0].GetInt();
                const bool first = k == 0;
                const bool last = k + 1 == keys.Size();
                if ((first && key.m_Frame != 0) || (last && key.m_Frame != clip.m_Frames) ||
                    (!first && key.m_Frame <= clip.m_Keys.back().m_Frame))
                    return Fail(kClipsFile, at, "frames must rise from 0 to the clip's last frame");
                if (!ResolvePose(*m_Poses, keys[k][1].GetString(), 0, at, key.m_Pose))
                    return false;
                clip.m_Keys.push_back(std::move(key));
            }
            if (!AddClip(std::move(clip), kClipsFile, where))
                return false;
        }
        return true;
    }

    bool AddClip(Clip clip, const char* file, const std::string& where)
    {
        for (const Clip& other : m_Clips)
            if (other.m_Name == clip.m_Name)
                return Fail(file, where, "the clip \"" + clip.m_Name + "\" is made twice");
        m_Clips.push_back(std::move(clip));
        return true;
    }

    const Clip* FindClip(const std::string& name) const
    {
        for (const Clip& clip : m_Clips)
            if (clip.m_Name == name)
                return &clip;
        return nullptr;
    }

    // Postures (intro from standing, a loop that breathes in the pose, an
    // outro back), mirrored clips and plain second names.
    bool ReadAliases(const rapidjson::Document& aliases)
    {
        const char* const numbers[] = {"transitionFrames", "loopFrames"};
        int frames[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            if (!aliases.HasMember(numbers[i]) || !aliases[numbers[i]].IsInt() || aliases[numbers[i]].GetInt() < 2 ||
                aliases[numbers[i]].GetInt() > 65535)
                return Fail(kAliasesFile, numbers[i], "must be a whole number from 2 to 65535");
            frames[i] = aliases[numbers[i]].GetInt();
        }
        std::string standing;
        if (!Text(aliases, "standing", standing))
            return Fail(kAliasesFile, "standing", "must name the standing pose");
        Pose stand;
        if (!ResolvePose(*m_Poses, standing, 0, "standing", stand))
            return Fail(kAliasesFile, "standing", "names no pose of " + std::string(kClipsFile));

        if (aliases.HasMember("postures")) {
            const Value& list = aliases["postures"];
            if (!list.IsArray())
                return Fail(kAliasesFile, "postures", "must be a list");
            for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
                const std::string where = "postures[" + std::to_string(i) + "]";
                std::string poseName;
                std::string names[3];
                const char* const kinds[3] = {"intro", "loop", "outro"};
                if (!Text(list[i], "pose", poseName))
                    return Fail(kAliasesFile, where + ".pose", "must name a pose");
                for (int k = 0; k < 3; ++k)
                    if (!Text(list[i], kinds[k], names[k]))
                        return Fail(kAliasesFile, where + "." + kinds[k], "must name the clip");
                Pose pose;
                if (!ResolvePose(*m_Poses, poseName, 0, where, pose))
                    return Fail(kAliasesFile, where + ".pose", "names no pose of " + std::string(kClipsFile));
                Pose breath = pose;
                breath.m_Turns["J_chest"] = Multiply(pose.m_Turns.count("J_chest") ? pose.m_Turns["J_chest"] : kIdentity,
                                                     FromDegrees(3.0, 1.0, 0.0, 0.0));
                const int t = frames[0];
                const int l = frames[1];
                Clip intro{names[0], t, false, 200, nullptr, {{0, stand}, {t, pose}}, ""};
                Clip loop{names[1], l, true, 200, nullptr, {{0, pose}, {l / 2, breath}, {l, pose}}, ""};
                Clip outro{names[2], t, false, 200, nullptr, {{0, pose}, {t, stand}}, ""};
                for (Clip* clip : {&intro, &loop, &outro})
                    if (!AddClip(std::move(*clip), kAliasesFile, where))
                        return false;
            }
        }
        if (aliases.HasMember("mirrors")) {
            const Value& list = aliases["mirrors"];
            if (!list.IsArray())
                return Fail(kAliasesFile, "mirrors", "must be a list");
            for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
                const std::string where = "mirrors[" + std::to_string(i) + "]";
                std::string name;
                std::string of;
                if (!Text(list[i], "name", name) || !Text(list[i], "of", of))
                    return Fail(kAliasesFile, where, "needs a \"name\" and the clip it mirrors (\"of\")");
                const Clip* original = FindClip(of);
                if (!original || !original->m_As.empty())
                    return Fail(kAliasesFile, where + ".of", "names no clip made before it: \"" + of + "\"");
                Clip mirrored = *original;
                mirrored.m_Name = name;
                for (Key& key : mirrored.m_Keys)
                    key.m_Pose = Mirror(key.m_Pose);
                if (!AddClip(std::move(mirrored), kAliasesFile, where))
                    return false;
            }
        }
        if (aliases.HasMember("names")) {
            const Value& list = aliases["names"];
            if (!list.IsArray())
                return Fail(kAliasesFile, "names", "must be a list");
            for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
                const std::string where = "names[" + std::to_string(i) + "]";
                Clip alias;
                if (!Text(list[i], "name", alias.m_Name) || !Text(list[i], "as", alias.m_As))
                    return Fail(kAliasesFile, where, "needs a \"name\" and the clip it names again (\"as\")");
                const Clip* original = FindClip(alias.m_As);
                if (!original || !original->m_As.empty())
                    return Fail(kAliasesFile, where + ".as", "names no clip made before it: \"" + alias.m_As + "\"");
                if (!AddClip(std::move(alias), kAliasesFile, where))
                    return false;
            }
        }
        return true;
    }

    // Left and right bones swap, turns reflect in the body's middle plane.
    static Pose Mirror(const Pose& pose)
    {
        Pose mirrored;
        for (const auto& [bone, q] : pose.m_Turns)
            mirrored.m_Turns[MirrorName(bone)] = {q[0], -q[1], -q[2], q[3]};
        mirrored.m_Move = {-pose.m_Move[0], pose.m_Move[1], pose.m_Move[2]};
        return mirrored;
    }

    // ---- the recipe ----

    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    static void WriteNumbers(Writer& out, std::initializer_list<double> numbers)
    {
        out.StartArray();
        for (double number : numbers)
            out.Double(number);
        out.EndArray();
    }

    std::array<double, 3> Scaled(const std::array<double, 3>& v) const
    {
        return {v[0] * m_Scale[0], v[1] * m_Scale[1], v[2] * m_Scale[2]};
    }

    // A young Zeb's head is large for its body: what hangs on the head bone
    // is drawn larger about that bone, the rest of the body as it scales.
    std::array<double, 3> ScaledOn(const std::string& joint, const std::array<double, 3>& v) const
    {
        const double extra = joint == kHeadBone ? m_HeadScale : 1.0;
        const std::array<double, 3> scaled = Scaled(v);
        return {scaled[0] * extra, scaled[1] * extra, scaled[2] * extra};
    }

    // The bones whose meeting with the piece's bone lies within the blend
    // radius of the piece, nearest first, at most three; bones tied at the
    // cut are all left out, so that both sides of the body blend alike.
    std::vector<std::string> BlendJoints(const Piece& piece) const
    {
        const int own = BoneIndex(piece.m_Joint);
        std::vector<std::pair<double, std::string>> near;
        const std::array<double, 3> size = ScaledOn(piece.m_Joint, piece.m_Size);
        const std::array<double, 3> centre = ScaledOn(piece.m_Joint, piece.m_At);
        auto reach = [&](const std::array<double, 3>& point) {
            double squared = 0.0;
            for (int axis = 0; axis < 3; ++axis) {
                const double outside = std::max(0.0, std::abs(point[size_t(axis)] - centre[size_t(axis)]) - size[size_t(axis)] / 2);
                squared += outside * outside;
            }
            return std::sqrt(squared);
        };
        if (m_Bones[size_t(own)].m_Parent >= 0)
            near.emplace_back(reach({0.0, 0.0, 0.0}), m_Bones[size_t(m_Bones[size_t(own)].m_Parent)].m_Name);
        for (const Bone& bone : m_Bones)
            if (bone.m_Parent == own)
                near.emplace_back(reach(Scaled(bone.m_At)), bone.m_Name);
        near.erase(std::remove_if(near.begin(), near.end(), [this](const auto& each) { return each.first >= m_BlendRadius; }),
                   near.end());
        std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        while (near.size() > 3) {
            const double cut = near[3].first;
            near.erase(std::remove_if(near.begin(), near.end(), [&](const auto& each) { return each.first >= cut; }),
                       near.end());
        }
        std::vector<std::string> names;
        for (const auto& each : near)
            names.push_back(each.second);
        return names;
    }

    void WriteBone(Writer& out, int index) const
    {
        const Bone& bone = m_Bones[size_t(index)];
        out.StartObject();
        out.Key("name");
        out.String(bone.m_Name.c_str());
        out.Key("translate");
        const std::array<double, 3> at = Scaled(bone.m_At);
        WriteNumbers(out, {at[0], at[1], at[2]});
        std::vector<const Piece*> pieces;
        for (const Piece& piece : m_Pieces)
            if (piece.m_Joint == bone.m_Name)
                pieces.push_back(&piece);
        if (!pieces.empty()) {
            out.Key("primitives");
            out.StartArray();
            for (const Piece* piece : pieces) {
                out.StartObject();
                out.Key("kind");
                out.String(piece->m_Kind.c_str());
                const std::array<double, 3> size = ScaledOn(piece->m_Joint, piece->m_Size);
                const std::array<double, 3> centre = ScaledOn(piece->m_Joint, piece->m_At);
                out.Key("size");
                WriteNumbers(out, {size[0], size[1], size[2]});
                out.Key("at");
                WriteNumbers(out, {centre[0], centre[1], centre[2]});
                out.Key("submesh");
                out.String(piece->m_Submesh.c_str());
                if (piece->m_Band >= 0) {
                    // Half a row inside the band's edges, so that the
                    // texture's filtering never reaches the next band.
                    const double top = (piece->m_Band * m_BandRows + 0.5) / m_TextureRows;
                    const double bottom = ((piece->m_Band + 1) * m_BandRows - 0.5) / m_TextureRows;
                    out.Key("uv");
                    WriteNumbers(out, {0.0, top, 1.0, bottom});
                }
                const std::vector<std::string> blend = BlendJoints(*piece);
                if (!blend.empty()) {
                    out.Key("blend");
                    out.StartObject();
                    out.Key("joints");
                    out.StartArray();
                    for (const std::string& name : blend)
                        out.String(name.c_str());
                    out.EndArray();
                    out.Key("radius");
                    out.Double(m_BlendRadius);
                    out.EndObject();
                }
                out.EndObject();
            }
            out.EndArray();
        }
        std::vector<int> children;
        for (size_t i = 0; i < m_Bones.size(); ++i)
            if (m_Bones[i].m_Parent == index)
                children.push_back(int(i));
        bool any = !children.empty();
        for (const Locator& locator : m_Locators)
            any = any || locator.m_Joint == bone.m_Name;
        if (any) {
            out.Key("children");
            out.StartArray();
            for (int child : children)
                WriteBone(out, child);
            for (const Locator& locator : m_Locators)
                if (locator.m_Joint == bone.m_Name)
                    WriteLocator(out, locator);
            out.EndArray();
        }
        out.EndObject();
    }

    void WriteLocator(Writer& out, const Locator& locator) const
    {
        out.StartObject();
        out.Key("name");
        out.String(locator.m_Name.c_str());
        out.Key("translate");
        const std::array<double, 3> at = ScaledOn(locator.m_Joint, locator.m_At);
        WriteNumbers(out, {at[0], at[1], at[2]});
        out.EndObject();
    }

    // Every bone that any clip turns, in the rig's order, and whether any
    // clip moves the root.
    void AnimatedBones(std::vector<std::string>& bones, bool& moves) const
    {
        std::set<std::string> turned;
        moves = false;
        for (const Clip& clip : m_Clips)
            for (const Key& key : clip.m_Keys) {
                for (const auto& [bone, q] : key.m_Pose.m_Turns)
                    turned.insert(bone);
                moves = moves || key.m_Pose.m_Move != std::array<double, 3>{0.0, 0.0, 0.0};
            }
        for (const Bone& bone : m_Bones)
            if (turned.count(bone.m_Name))
                bones.push_back(bone.m_Name);
    }

    void WriteClips(Writer& out) const
    {
        std::vector<std::string> bones;
        bool moves = false;
        AnimatedBones(bones, moves);
        out.Key("clips");
        out.StartArray();
        for (const Clip& clip : m_Clips) {
            out.StartObject();
            out.Key("name");
            out.String(clip.m_Name.c_str());
            if (!clip.m_As.empty()) {
                out.Key("as");
                out.String(clip.m_As.c_str());
                out.EndObject();
                continue;
            }
            out.Key("frames");
            out.Int(clip.m_Frames);
            out.Key("loop");
            out.Bool(clip.m_Loop);
            out.Key("blendTime");
            out.Int(clip.m_BlendTime);
            if (clip.m_Triggers) {
                out.Key("triggers");
                clip.m_Triggers->Accept(out);
            }
            out.Key("keys");
            out.StartArray();
            for (const std::string& bone : bones) {
                out.StartObject();
                out.Key("node");
                out.String(bone.c_str());
                out.Key("property");
                out.String("rotate");
                out.Key("interpolation");
                out.String("SLERP");
                out.Key("frames");
                out.StartArray();
                for (const Key& key : clip.m_Keys) {
                    const auto found = key.m_Pose.m_Turns.find(bone);
                    const std::array<double, 4> turn = ToDegrees(found == key.m_Pose.m_Turns.end() ? kIdentity : found->second);
                    WriteNumbers(out, {double(key.m_Frame), turn[0], turn[1], turn[2], turn[3]});
                }
                out.EndArray();
                out.EndObject();
            }
            if (moves) {
                out.StartObject();
                out.Key("node");
                out.String(m_Bones.front().m_Name.c_str());
                out.Key("property");
                out.String("translate");
                out.Key("frames");
                out.StartArray();
                const std::array<double, 3> rest = Scaled(m_Bones.front().m_At);
                for (const Key& key : clip.m_Keys) {
                    const std::array<double, 3> move = Scaled(key.m_Pose.m_Move);
                    WriteNumbers(out, {double(key.m_Frame), rest[0] + move[0], rest[1] + move[1], rest[2] + move[2]});
                }
                out.EndArray();
                out.EndObject();
            }
            out.EndArray();
            out.EndObject();
        }
        out.EndArray();
    }

    std::string WriteRecipe(const std::string& baseModel) const
    {
        rapidjson::StringBuffer buffer;
        Writer out(buffer);
        out.StartObject();
        out.Key("name");
        out.String(baseModel.c_str());
        out.Key("shortPositions");
        out.Bool(true);
        // The body's submeshes are textured at run time, by the parts a Zeb
        // wears: every piece needs texture coordinates.
        out.Key("texCoords");
        out.Bool(true);
        out.Key("fps");
        out.Double(m_FPS);
        out.Key("children");
        out.StartArray();
        out.StartObject();
        out.Key("name");
        out.String("USERID_MESH_SHADOW_FLOOR");
        out.Key("translate");
        WriteNumbers(out, {0.0, 0.2, 0.0});
        out.Key("quad");
        out.StartObject();
        out.Key("size");
        WriteNumbers(out, {m_ShadowSize[0] * m_Scale[0], m_ShadowSize[1] * m_Scale[2]});
        out.Key("colour");
        out.String(m_ShadowColour.c_str());
        out.Key("blending");
        out.String("alpha");
        out.Key("layer");
        out.Int(-1);
        // The texture the world's Zebs draw it with: naming it gives the
        // quad the texture coordinates that spread it over the quad.
        out.Key("texture");
        out.String("texture_shadows_multi");
        out.EndObject();
        out.EndObject();
        for (const Locator& locator : m_Locators)
            if (locator.m_Joint.empty())
                WriteLocator(out, locator);
        out.EndArray();
        out.Key("joints");
        out.StartArray();
        WriteBone(out, 0);
        out.EndArray();
        WriteClips(out);
        out.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    double m_FPS = 25.0;
    double m_BlendRadius = 1.0;
    std::array<double, 3> m_Scale = {1.0, 1.0, 1.0};
    double m_HeadScale = 1.0;
    std::array<double, 2> m_ShadowSize = {1.0, 1.0};
    std::string m_ShadowColour;
    std::vector<Bone> m_Bones;
    std::vector<Locator> m_Locators;
    std::vector<Piece> m_Pieces;
    std::vector<std::string> m_Bands;
    int m_TextureRows = 1;
    int m_BandRows = 1;
    const Value* m_Poses = nullptr;
    std::vector<Clip> m_Clips;
};

} // namespace

bool Humanoid::MakeRecipe(const Sources& sources, const std::string& baseModel, std::string& recipe,
                          std::string& error)
{
    recipe.clear();
    Maker maker;
    rapidjson::Document rig;
    rapidjson::Document parts;
    rapidjson::Document clips;
    rapidjson::Document aliases;
    const bool made = maker.Parse(kRigFile, sources.m_Rig, rig) && maker.Parse(kPartsFile, sources.m_Parts, parts) &&
                      maker.Parse(kClipsFile, sources.m_Clips, clips) &&
                      maker.Parse(kAliasesFile, sources.m_Aliases, aliases) && maker.ReadRig(rig, baseModel) &&
                      maker.ReadParts(parts, baseModel) && maker.ReadClips(clips) && maker.ReadAliases(aliases);
    if (!made) {
        error = maker.m_Error;
        return false;
    }
    recipe = maker.WriteRecipe(baseModel);
    return true;
}

bool Humanoid::Build(const Sources& sources, const std::string& baseModel, const zm3g::GraphOptions& options,
                     std::vector<uint8_t>& scene, std::vector<uint8_t>& animData, std::string& error)
{
    scene.clear();
    animData.clear();
    std::string recipe;
    if (!MakeRecipe(sources, baseModel, recipe, error))
        return false;
    if (!zm3g::ModelRecipe::Build(recipe, options, scene, animData, error)) {
        // The recipe is made here, so what the writer refuses is the sources'.
        error = "the sources make a model the writer refuses: " + error;
        return false;
    }
    return true;
}

} // namespace zhumanoid
