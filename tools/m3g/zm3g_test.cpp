// The zm3g command: the demo scene it writes loads, with its texture file.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/IFFCodec.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/DeserializationEngine.h"
#include "qf/serialization/Deserializer.h"
#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "platform/posix/PosixFileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Runs the built zm3g binary as a separate process, as a user would, and checks what it leaves on
// disk. Successful output is mostly read back through the engine's own loaders, so the tests cover
// the agreement between writer and reader as well as the bytes. Failing runs are judged by exit
// status, message and the absence of output files. Each test works in temporary folders of its
// own. The PNG helper is declared up here because a test above its definition needs it too.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Gives the command's status, which the tests compare with 0 for success, 1 for a failure and 2
// for wrong usage. Both output streams are discarded, so a test that checks a message must capture
// the output itself. The arguments pass through a shell, hence the single quotes around paths in
// the callers.
int RunZm3g(const std::string& arguments)
{
    return zt::RunCommand(std::string(ZM3G_BINARY) + " " + arguments + " > /dev/null 2>&1");
}

TEST(Zm3g, DemoSceneAndItsTextureLoad)
{
    // Covers the default wrapping, the bare file, and a chosen identifier both with and without
    // the wrapping.
    const char* const variants[] = {"", "--plain", "--plain --version standard", "--version 2"};
    for (const char* variant : variants) {
        SCOPED_TRACE(variant);
        const std::string dir = zt::MakeTempDir("zm3g");
        // The variant stays outside the quotes so that the shell splits it into separate
        // arguments.
        ASSERT_EQ(RunZm3g("demo '" + dir + "/demo.m3g' " + variant), 0);

        qf::m3g::ObjectCache cache;
        // Nothing is mounted for this: the absolute path is given with a leading "@", unlike the
        // joints test, which loads through a mounted folder.
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/demo.m3g").c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(roots[0]->Find(qf::CString("skin")));
        ASSERT_NE(skin, nullptr);
        auto* appearance = m3g::m3g_cast<m3g::Appearance>(skin->GetSubmesh(0)->GetAppearance());
        ASSERT_NE(appearance, nullptr);
        m3g::Image2D* image = appearance->GetTexture(0)->GetImage();
        ASSERT_NE(image, nullptr);
        // This name is the stem of the texture file that the command writes beside the scene, so
        // it ties the loaded image to that file.
        EXPECT_EQ(image->GetName(), "demo-texture");
        EXPECT_EQ(image->GetWidth(), 4);
    }
}

TEST(Zm3g, StandardSectionChecksumCoversTheWholeSection)
{
    const std::string dir = zt::MakeTempDir("zm3g-standard");
    // Needs --plain, because the test reads section fields at fixed offsets in the raw bytes and
    // gzip would hide them.
    ASSERT_EQ(RunZm3g("demo '" + dir + "/demo.m3g' --plain --version standard"), 0);
    std::ifstream file(dir + "/demo.m3g", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Copies the bytes because a section may start at an unaligned offset. The value is taken in
    // the host's byte order, and the caller must make sure that four bytes are left.
    auto u32At = [&](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, &bytes[offset], 4);
        return value;
    };

    // After the 12 identifier bytes: compression byte, total length,
    // uncompressed length, the records, and the Adler-32 of all of those.
    size_t offset = 12;
    int sections = 0;
    while (offset < bytes.size()) {
        // The smallest section is 13 bytes: 1 for compression, 4 and 4 for the two lengths, 4 for
        // the checksum, with no records. This has to stop the test on failure, as the reads below
        // would run past the end.
        ASSERT_LE(offset + 13, bytes.size());
        // A plain file stores its records uncompressed, marked by 0.
        EXPECT_EQ(bytes[offset], 0);
        const uint32_t length = u32At(offset + 1);
        // Keeps the unsigned length - 13 below from wrapping round and guarantees that the loop
        // moves forward.
        ASSERT_GE(length, 13u);
        ASSERT_LE(offset + length, bytes.size());
        EXPECT_EQ(u32At(offset + 5), length - 13) << "the uncompressed length is the records'";
        // The checksum is the section's last four bytes and covers everything before them, header
        // included. For a length of 40 the records take 27 bytes and the checksum at offset 36
        // covers bytes 0 to 35. The 1 is Adler-32's starting value.
        EXPECT_EQ(u32At(offset + length - 4), adler32(1, &bytes[offset], length - 4));
        offset += length;
        ++sections;
    }
    // The sections must end exactly where the file does, with no stray bytes after the last.
    EXPECT_EQ(offset, bytes.size());
    // A file of just the 12 identifier bytes would skip the loop and satisfy the check above, so
    // at least one section is demanded.
    EXPECT_GE(sections, 1);
}

TEST(Zm3g, RefusesBadArguments)
{
    const std::string dir = zt::MakeTempDir("zm3g-bad");
    // In turn: no command, a demo without OUT, an unknown command, an unknown version and an
    // unknown option. All of them stop while the arguments are parsed, before any file is opened.
    const char* const arguments[] = {"", "demo", "scene x.m3g", "demo x.m3g --version 4", "demo x.m3g --gzip"};
    for (const char* argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(RunZm3g(argument), 2);
    }
    // The command line itself is well formed here; the run fails later, when the output cannot be
    // written into a folder that does not exist.
    EXPECT_NE(RunZm3g("demo '" + dir + "/no/such/dir/demo.m3g'"), 0);
    // The quotes pass an empty argument, so the argument count is right and the check for an empty
    // OUT has to catch it.
    EXPECT_EQ(RunZm3g("demo ''"), 2);
}

TEST(Zm3g, AModelRecipeWritesItsGroupsAndPrimitives)
{
    const std::string dir = zt::MakeTempDir("zm3g-model");
    // One child for each kind of content: a box under a full transform, a node with no primitive,
    // a cylinder without a colour, and a quad whose colour has eight digits, the first two being
    // alpha.
    ASSERT_TRUE(zt::WriteFile(dir + "/lamp.json", R"({"name": "lamp", "children": [
        {"name": "USERID_NODE_MODEL_ON", "translate": [0, 8, 0], "scale": [1, 2, 1], "rotate": [90, 0, 1, 0],
         "box": {"size": [4, 16, 4], "colour": "#FFCC00"}},
        {"name": "USERID_NODE_HOTSPOT_01", "translate": [16, 0, -16]},
        {"name": "USERID_ADDITIVE_FX", "cylinder": {"size": [8, 2, 8], "blending": "add", "layer": 2}},
        {"name": "USERID_MESH_SHADOW_FLOOR", "quad": {"size": [32, 16], "colour": "#80000000",
                                                      "blending": "alpha", "layer": -1}}]})"));
    ASSERT_EQ(RunZm3g("model '" + dir + "/lamp.json' '" + dir + "/lamp.m3g'"), 0);

    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/lamp.m3g").c_str());
    ASSERT_EQ(roots.size(), 1u);
    auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "lamp");
    ASSERT_EQ(root->GetChildCount(), 4);
    auto* on = m3g::m3g_cast<m3g::Group>(static_cast<m3g::Object3D*>(root->GetChild(0)));
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->GetName(), "USERID_NODE_MODEL_ON");
    float xyz[3];
    on->GetTranslation(xyz);
    EXPECT_EQ(xyz[1], 8.0f);
    // The primitive is a mesh below the node's group, so the group carries the name and transform
    // and the mesh is its single child.
    ASSERT_EQ(on->GetChildCount(), 1);
    auto* box = m3g::m3g_cast<m3g::Mesh>(static_cast<m3g::Object3D*>(on->GetChild(0)));
    ASSERT_NE(box, nullptr);
    // A box has four vertices for each of its six faces, 24 in all, instead of sharing its eight
    // corners.
    EXPECT_EQ(box->GetVertexBuffer()->GetVertexCount(), 24);
    // A six-digit colour is made opaque: "#FFCC00" is stored with FF in front as alpha.
    EXPECT_EQ(box->GetVertexBuffer()->GetDefaultColor(), 0xFFFFCC00u);
    // A node without a primitive still gets its place among the children, with its name and
    // translation.
    EXPECT_EQ(root->GetChild(1)->GetName(), "USERID_NODE_HOTSPOT_01");
    root->GetChild(1)->GetTranslation(xyz);
    EXPECT_EQ(xyz[2], -16.0f);

    // What the mesh under one of the root's children should look like; child is the index in the
    // recipe's list.
    struct Case {
        int child;
        int vertices;
        int blending; // 0: no compositing mode
        int layer;
        uint32_t colour;
    };
    // Child 1 is left out because it has no mesh. The cylinder names no colour and so expects
    // opaque white, and the quad keeps its own alpha of 0x80. The box asks for neither blending
    // nor layer and gets no compositing mode and layer 0.
    const Case cases[] = {
        {0, 24, 0, 0, 0xFFFFCC00u},
        {2, 16 * 10, m3g::CompositingMode::ALPHA_ADD, 2, 0xFFFFFFFFu},
        {3, 4, m3g::CompositingMode::ALPHA, -1, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        auto* holder = m3g::m3g_cast<m3g::Group>(static_cast<m3g::Object3D*>(root->GetChild(c.child)));
        ASSERT_NE(holder, nullptr);
        auto* mesh = m3g::m3g_cast<m3g::Mesh>(static_cast<m3g::Object3D*>(holder->GetChild(0)));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexBuffer()->GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh->GetVertexBuffer()->GetDefaultColor(), c.colour);
        auto* appearance = m3g::m3g_cast<m3g::Appearance>(mesh->GetSubmesh(0)->GetAppearance());
        ASSERT_NE(appearance, nullptr);
        EXPECT_EQ(appearance->GetLayer(), c.layer);
        const m3g::CompositingMode* mode = appearance->GetCompositingMode();
        // A missing compositing mode is mapped to 0 to match the table, so the box's row also
        // proves that none was written.
        EXPECT_EQ(mode ? mode->GetBlending() : 0, c.blending);
    }
}

TEST(Zm3g, ClipsBecomeNamedAnimationsAndTheirAnimationDataBesideTheModel)
{
    const std::string dir = zt::MakeTempDir("zm3g-clips");
    // The two clips differ on purpose: opening sets blend values, a trigger and a window but no
    // loop, while closing sets only the loop. That lets the checks below tell a value that was
    // carried over from a default.
    ASSERT_TRUE(zt::WriteFile(dir + "/door.json", R"({"name": "door", "fps": 20,
        "children": [{"name": "USERID_NODE_DOOR", "box": {"size": [32, 64, 4]}}],
        "clips": [
          {"name": "ANIM_DOOR_OPEN", "frames": 20, "blendTime": 50, "blendSnap": true,
           "triggers": [{"id": "SOUND_DOOR_OPEN", "frame": 2}], "windows": [{"id": "WINDOW_PASS", "from": 5, "to": 15}],
           "keys": [{"node": "USERID_NODE_DOOR", "property": "translate",
                     "frames": [[0, 0, 0, 0], [20, 40, 0, 0]]}]},
          {"name": "ANIM_DOOR_CLOSE", "frames": 10, "loop": true,
           "keys": [{"node": "USERID_NODE_DOOR", "property": "translate",
                     "frames": [[0, 40, 0, 0], [10, 0, 0, 0]]}]}]})"));
    ASSERT_EQ(RunZm3g("model '" + dir + "/door.json' '" + dir + "/door.m3g'"), 0);

    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/door.m3g").c_str());
    ASSERT_EQ(roots.size(), 1u);
    auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(root, nullptr);
    // 20 frames at 20 frames a second, 10 frames: one second, half a second.
    EXPECT_EQ(root->GetAnimationDuration(qf::Symbol("ANIM_DOOR_OPEN")), 1000.0f);
    // Durations are in milliseconds: 10 frames / 20 a second = 0.5 s.
    EXPECT_EQ(root->GetAnimationDuration(qf::Symbol("ANIM_DOOR_CLOSE")), 500.0f);
    m3g::Node* door = root->GetChild(0);
    float xyz[3];
    // Halfway through opening, 500 of 1000 ms, x has gone from 0 to 20 of its 40. Halfway through
    // closing, 250 of 500 ms, it is back from 40 to 20. The last row goes to the very end of a
    // clip, and does so after another clip has moved the door.
    for (const auto& [clip, time, x] : {std::tuple<const char*, float, float>{"ANIM_DOOR_OPEN", 500.0f, 20.0f},
                                        {"ANIM_DOOR_CLOSE", 250.0f, 20.0f},
                                        {"ANIM_DOOR_OPEN", 1000.0f, 40.0f}}) {
        // Each sample is applied at full weight and then committed, and the node's translation is
        // read after that.
        ASSERT_TRUE(root->ApplyAnimation(qf::Symbol(clip), time, 1.0f));
        root->CommitAnimation();
        door->GetTranslation(xyz);
        EXPECT_NEAR(xyz[0], x, 0.01f) << clip << " at " << time;
    }

    // The animation data, read as the game reads it.
    const auto engine = qf::serialization_old::DeserializationEngine::Create(
        qf::IFFCodec::Load(qf::CString(("@" + dir + "/door.bin").c_str())));
    ASSERT_TRUE(engine);
    // The data is nested: one model below the root, channels below the model, triggers and windows
    // below their channel. Each level is a "Children" list filtered by type.
    const auto models = engine->GetRoot().GetStructArrayWithType(L"Children", L"model");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].GetFloat(L"fps"), 20.0f);
    const auto channels = models[0].GetStructArrayWithType(L"Children", L"channel");
    ASSERT_EQ(channels.size(), 2u);
    // Channels stand in the order of the recipe's clips, so index 0 is the opening clip and 1 the
    // closing one.
    EXPECT_EQ(channels[0].GetString(L"id"), qf::String(L"ANIM_DOOR_OPEN"));
    // The clip's frame count becomes the channel's end frame.
    EXPECT_EQ(channels[0].GetUnsignedInt(L"endframe"), 20u);
    EXPECT_EQ(channels[0].GetUnsignedShort(L"blendTime"), 50);
    EXPECT_TRUE(channels[0].GetBoolean(L"blendSnap"));
    // The opening clip does not mention loop, so the flag must come out false.
    EXPECT_FALSE(channels[0].GetBoolean(L"loop"));
    EXPECT_TRUE(channels[1].GetBoolean(L"loop"));
    const auto triggers = channels[0].GetStructArrayWithType(L"Children", L"trigger");
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].GetString(L"id"), qf::String(L"SOUND_DOOR_OPEN"));
    // The recipe's "frame" is stored under another key, "atframe", just as a window's "to" is
    // stored as "endframe".
    EXPECT_EQ(triggers[0].GetUnsignedShort(L"atframe"), 2);
    const auto windows = channels[0].GetStructArrayWithType(L"Children", L"window");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].GetUnsignedShort(L"endframe"), 15);

    // The same recipe gives the same bytes.
    ASSERT_EQ(RunZm3g("model '" + dir + "/door.json' '" + dir + "/again.m3g'"), 0);
    // The second run differs only in its output name, so equal bytes also show that neither file
    // depends on that name.
    EXPECT_EQ(zt::ReadFile(dir + "/again.m3g"), zt::ReadFile(dir + "/door.m3g"));
    EXPECT_EQ(zt::ReadFile(dir + "/again.bin"), zt::ReadFile(dir + "/door.bin"));
}

// The game's cameras find a clip's triggers under its name without "AC_";
// the scene's animation keeps the whole name, which the camera plays.
TEST(Zm3g, ACameraClipsChannelGoesByItsNameWithoutTheCameraPrefix)
{
    const std::string dir = zt::MakeTempDir("zm3g-camera-clips");
    // The clips cover the edges of the prefix rule: a normal prefixed name, a name that is nothing
    // but the prefix, one with "AC_" in the middle, and a prefixed alias that refers to the first
    // clip through "as".
    ASSERT_TRUE(zt::WriteFile(dir + "/camera.json", R"({"name": "camera",
        "children": [{"name": "USERID_CAMERA_STATIC_POSITION"}],
        "clips": [
          {"name": "AC_CAM_TRANSITION", "frames": 20, "triggers": [{"id": "SHOW_MENU", "frame": 19}],
           "keys": [{"node": "USERID_CAMERA_STATIC_POSITION", "property": "translate",
                     "frames": [[0, 0, 0, 0], [20, 40, 0, 0]]}]},
          {"name": "AC_", "frames": 1}, {"name": "ANIM_AC_IDLE", "frames": 1}, {"name": "AC_CAM_AGAIN", "as": "AC_CAM_TRANSITION"}]})"));
    ASSERT_EQ(RunZm3g("model '" + dir + "/camera.json' '" + dir + "/camera.m3g'"), 0);

    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/camera.m3g").c_str());
    ASSERT_EQ(roots.size(), 1u);
    auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->HasAnimation(qf::Symbol("AC_CAM_TRANSITION")));
    // An alias is a full animation of the scene under its own name.
    EXPECT_TRUE(root->HasAnimation(qf::Symbol("AC_CAM_AGAIN")));

    const auto engine = qf::serialization_old::DeserializationEngine::Create(
        qf::IFFCodec::Load(qf::CString(("@" + dir + "/camera.bin").c_str())));
    ASSERT_TRUE(engine);
    const auto models = engine->GetRoot().GetStructArrayWithType(L"Children", L"model");
    ASSERT_EQ(models.size(), 1u);
    const auto channels = models[0].GetStructArrayWithType(L"Children", L"channel");
    // Channel id and first trigger id, in recipe order; an empty second entry means no triggers.
    // "AC_" stays whole, since removing the prefix would leave no name, and "ANIM_AC_IDLE" is
    // unchanged because the prefix is not at its start. The alias loses its prefix and repeats the
    // trigger of the clip it refers to.
    const char* const expected[][2] = {
        {"CAM_TRANSITION", "SHOW_MENU"},
        {"AC_", ""},
        {"ANIM_AC_IDLE", ""},
        {"CAM_AGAIN", "SHOW_MENU"},
    };
    // Stops the test on a mismatch, because the loop below indexes expected by the channel count.
    ASSERT_EQ(channels.size(), std::size(expected));
    for (size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(channels[i].GetString(L"id"), qf::StringFromCString(expected[i][0]));
        const auto triggers = channels[i].GetStructArrayWithType(L"Children", L"trigger");
        EXPECT_EQ(triggers.empty() ? qf::String() : triggers[0].GetString(L"id"), qf::StringFromCString(expected[i][1]))
            << expected[i][0];
    }
}

TEST(Zm3g, ABrokenRecipeFailsNamingItsFileAndWritesNothing)
{
    // The recipe is the whole text of the file. The reason is a fragment that must occur in the
    // message, not the full message, so a row can pin just the path of the faulty key.
    struct Case {
        const char* recipe;
        const char* reason;
    };
    // Paths start at "model" and give list positions from 0, as in "model.children[0].box.size".
    // Some rows differ from valid input by a single value: a size of 0, a rotation about an axis
    // of zero length, a layer that is not whole, or a uv with three numbers, a number above 1, or
    // an upper edge of 0.25 below its lower edge of 0.5. In the last row "AC_CAM_IDLE" loses its
    // prefix and then collides with "CAM_IDLE".
    const Case cases[] = {
        {R"({"name": "x", "colour": "#FFFFFF"})", "unknown key \"colour\""},
        {R"({"children": [{"box": {"size": [1, 0, 1]}}]})", "model.children[0].box.size"},
        {R"({"children": [{"box": {"colour": "yellow"}}]})", "model.children[0].box.colour"},
        {R"({"rotate": [90, 0, 0, 0]})", "model.rotate"},
        {R"({"quad": {"size": [1, 2, 3]}})", "model.quad.size"},
        {R"({"cylinder": {"blending": "multiply"}})", "model.cylinder.blending"},
        {R"({"box": {"layer": 1.5}})", "model.box.layer"},
        {R"({"children": {}})", "model.children"},
        {"[1, 2", "not JSON"},
        {R"({"clips": [{"name": "ANIM_X", "frames": 5, "keys": [{"node": "USERID_NONE", "property": "alpha",
            "frames": [[0, 1]]}]}]})", "names no node of the model"},
        {R"({"fps": 0, "clips": []})", "model.fps"},
        {R"({"name": "n", "clips": [{"name": "ANIM_X", "frames": 5, "keys": [{"node": "n", "property": "alpha",
            "interpolation": "SPLINE", "frames": [[0, 1]]}]}]})", "must be STEP, LINEAR or SLERP"},
        {R"({"clips": [{"name": "ANIM_X", "frames": 5, "speed": 2}]})", "unknown key \"speed\""},
        {R"({"joints": [{"name": "pelvis", "box": {}}]})", "model.joints[0].name: a joint needs a name beginning"},
        {R"({"joints": [{"name": "J_pelvis"}]})", "model.joints: no joint carries a primitive"},
        {R"({"joints": {}})", "model.joints: must be a list"},
        {R"({"box": {"texture": "../wood"}})", "model.box.texture"},
        {R"({"children": [{"joints": []}]})", "unknown key \"joints\""},
        {R"({"joints": [{"name": "J_a", "box": {"blend": {"joints": ["J_b"], "radius": 2}}}]})",
         "a blend names \"J_b\", which is no other joint"},
        {R"({"joints": [{"name": "J_a", "box": {"blend": {"joints": [], "radius": 2}}}]})", "model.joints[0].box.blend.joints"},
        {R"({"joints": [{"name": "J_a", "box": {"blend": {"joints": ["J_a"], "radius": 0}}}]})", "blend.radius"},
        {R"({"children": [{"primitives": [{"kind": "sphere"}]}]})", "model.children[0].primitives[0].kind"},
        {R"({"box": {"submesh": 3}})", "model.box.submesh"},
        {R"({"clips": [{"name": "ANIM_Y", "as": "ANIM_X"}]})", "model.clips[0].as: names no earlier clip"},
        {R"({"shortPositions": 1})", "model.shortPositions"},
        {R"({"texCoords": "yes"})", "model.texCoords"},
        {R"({"box": {"uv": [0, 0.5, 1]}})", "model.box.uv"},
        {R"({"box": {"uv": [0, 0.5, 1, 1.5]}})", "model.box.uv"},
        {R"({"box": {"uv": [0, 0.5, 1, 0.25]}})", "model.box.uv"},
        {R"({"clips": [{"name": "AC_CAM_IDLE", "frames": 1}, {"name": "CAM_IDLE", "frames": 1}]})",
         "model.clips[1]: has the animation data's channel \"CAM_IDLE\" of \"AC_CAM_IDLE\" too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        // A fresh folder for each row, so that the checks for absent files cannot be affected by
        // an earlier row.
        const std::string dir = zt::MakeTempDir("zm3g-broken");
        ASSERT_TRUE(zt::WriteFile(dir + "/broken.json", c.recipe));
        // Built step by step: g++ 12 warns wrongly about one long chain.
        std::string command = ZM3G_BINARY;
        command += " model '" + dir + "/broken.json'";
        command += " '" + dir + "/out.m3g'";
        // Captures the output instead of using RunZm3g, because the message is part of what is
        // tested.
        const zt::CommandResult result = zt::RunCommandCapturingOutput(command, "zm3g-broken");
        EXPECT_EQ(result.m_Status, 1);
        // The recipe's path and a colon come before the reason, which lets a user running many
        // recipes see which one failed.
        EXPECT_NE(result.m_Output.find(dir + "/broken.json: "), std::string::npos) << result.m_Output;
        EXPECT_NE(result.m_Output.find(c.reason), std::string::npos) << result.m_Output;
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.m3g"));
        // The animation data must be absent as well, since a clip can be at fault in a recipe
        // whose nodes are fine.
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.bin"));
    }
    const std::string dir = zt::MakeTempDir("zm3g-missing");
    // A recipe file that does not exist is a failure, status 1, and not wrong usage: the command
    // line is well formed.
    EXPECT_EQ(RunZm3g("model '" + dir + "/none.json' '" + dir + "/out.m3g'"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.m3g"));
}

// A model textured at run time asks for texture coordinates on every mesh,
// its plain meshes and its skin alike, wherever the key stands; without it
// an untextured mesh carries none.
TEST(Zm3g, TexCoordsGiveUntexturedMeshesTextureCoordinates)
{
    // Only the inside of a JSON object, without its braces, so that the loop can add the key
    // behind it. The key then comes after the meshes it affects, which a reader taking keys
    // strictly in order would miss.
    const char* const body = R"("children": [{"name": "plain", "box": {"size": [2, 2, 2]}}],
        "joints": [{"name": "J_pelvis", "cylinder": {"size": [4, 8, 4]}}])";
    // The run without the key is the control: it shows that the coordinates come from the key and
    // are not always written.
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked);
        const std::string dir = zt::MakeTempDir("zm3g-texcoords");
        const std::string recipe = std::string("{\"name\": \"m\", ") + body + (asked ? ", \"texCoords\": true}" : "}");
        ASSERT_TRUE(zt::WriteFile(dir + "/m.json", recipe));
        ASSERT_EQ(RunZm3g("model '" + dir + "/m.json' '" + dir + "/m.m3g'"), 0);
        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/m.m3g").c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
        ASSERT_NE(root, nullptr);
        // The recipe's children come first and the skinned mesh built from the joints follows
        // them, here at index 1.
        ASSERT_EQ(root->GetChildCount(), 2);
        auto* plain = m3g::m3g_cast<m3g::Group>(static_cast<m3g::Object3D*>(root->GetChild(0)));
        ASSERT_NE(plain, nullptr);
        auto* box = m3g::m3g_cast<m3g::Mesh>(static_cast<m3g::Object3D*>(plain->GetChild(0)));
        auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(static_cast<m3g::Object3D*>(root->GetChild(1)));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(skin, nullptr);
        // Both pointers are cast to the same base type because a braced list in a range-for needs
        // elements of one type.
        for (const m3g::Mesh* mesh : {static_cast<const m3g::Mesh*>(box), static_cast<const m3g::Mesh*>(skin)}) {
            float scaleBias[4];
            const m3g::VertexArray* coordinates = mesh->GetVertexBuffer()->GetTexCoords(0, scaleBias);
            EXPECT_EQ(coordinates != nullptr, asked);
            if (coordinates) {
                // Every vertex needs its own pair of coordinates, so the two arrays must have
                // equal length.
                EXPECT_EQ(coordinates->GetVertexCount(), mesh->GetVertexBuffer()->GetVertexCount());
            }
        }
    }
}

// A primitive given a part of the texture has all its coordinates inside
// that part, its corners on the part's corners; the others keep the whole.
TEST(Zm3g, APrimitivesTexCoordsSpanTheTexturePartItIsGiven)
{
    const std::string dir = zt::MakeTempDir("zm3g-uv");
    // Both primitives hang on one joint and so share one vertex buffer; the submesh names keep
    // them apart. Only the box is given a uv, in the order low u, low v, high u, high v.
    ASSERT_TRUE(zt::WriteFile(dir + "/m.json", R"({"name": "m", "texCoords": true, "joints": [{"name": "J_pelvis",
        "primitives": [{"kind": "box", "size": [2, 2, 2], "submesh": "a", "uv": [0.25, 0.5, 0.75, 0.625]},
                       {"kind": "cylinder", "size": [2, 2, 2], "submesh": "b"}]}]})"));
    ASSERT_EQ(RunZm3g("model '" + dir + "/m.json' '" + dir + "/m.m3g'"), 0);
    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/m.m3g").c_str());
    ASSERT_EQ(roots.size(), 1u);
    auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(root, nullptr);
    auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(static_cast<m3g::Object3D*>(root->GetChild(0)));
    ASSERT_NE(skin, nullptr);
    // Filled by GetTexCoords: the scale at index 0, then a bias for u at 1 and for v at 2.
    float scaleBias[4];
    const m3g::VertexArray* coordinates = skin->GetVertexBuffer()->GetTexCoords(0, scaleBias);
    ASSERT_NE(coordinates, nullptr);
    const int count = coordinates->GetVertexCount();
    // Two shorts for each vertex, u then v.
    std::vector<short> values(size_t(count) * 2);
    coordinates->Get(0, count, values.data());
    // The box comes first: 24 vertices, four a face.
    constexpr int kBoxVertices = 24;
    // The cylinder must add vertices of its own, or the second span below would be empty.
    ASSERT_GT(count, kBoxVertices);
    // Vertex ranges with the last index excluded, each with the bounds expected for u and v: the
    // box keeps to its part and the cylinder, given none, spans the whole texture.
    const struct {
        int m_First, m_Last;
        float m_Low[2], m_High[2];
    } spans[] = {{0, kBoxVertices, {0.25f, 0.5f}, {0.75f, 0.625f}}, {kBoxVertices, count, {0.0f, 0.0f}, {1.0f, 1.0f}}};
    for (const auto& span : spans) {
        // Starts from the opposite ends of the 0 to 1 range, so the first vertices pull both
        // bounds inwards. A span without vertices would keep low at 1 and high at 0 and fail.
        float low[2] = {1.0f, 1.0f};
        float high[2] = {0.0f, 0.0f};
        for (int v = span.m_First; v < span.m_Last; ++v)
            for (int axis = 0; axis < 2; ++axis) {
                // Stored shorts become coordinates by scale and bias. With a scale of 0.001 and a
                // bias of 0.25, a stored 250 would give 0.5.
                const float value = float(values[size_t(v) * 2 + size_t(axis)]) * scaleBias[0] + scaleBias[1 + axis];
                low[axis] = std::min(low[axis], value);
                high[axis] = std::max(high[axis], value);
            }
        for (int axis = 0; axis < 2; ++axis) {
            // Checking the extremes for equality proves both halves of the rule: nothing lies
            // outside the part, and its edges are reached. The tolerance leaves room for rounding
            // to shorts.
            EXPECT_NEAR(low[axis], span.m_Low[axis], 1e-3f) << span.m_First << " axis " << axis;
            EXPECT_NEAR(high[axis], span.m_High[axis], 1e-3f) << span.m_First << " axis " << axis;
        }
    }
}

// A person-like skeleton: each joint carries a primitive, all of them in one
// skinned mesh whose vertices follow their joint; a textured primitive's
// texture is the published file of its name.
TEST(Zm3g, JointsCarryTheirPrimitivesInOneSkinnedMeshAndTexturesArePublishedFiles)
{
    const std::string dir = zt::MakeTempDir("zm3g-skin");
    // Models and textures get sibling folders, the layout in which the recipe's bare texture name
    // is to be resolved.
    std::filesystem::create_directories(dir + "/textures");
    std::filesystem::create_directories(dir + "/models");
    // 2 x 2 pixels of four bytes make the 16 values.
    ASSERT_TRUE(WritePng(dir + "/skin.png", 2, 2, std::vector<uint8_t>(16, 200)));
    ASSERT_EQ(RunZm3g("image '" + dir + "/skin.png' '" + dir + "/textures/texture_skin.m3g'"), 0);
    // The head and the shadow quad share one texture, while the pelvis and the knee have plain
    // colours, so the skin mixes both kinds. No fps is given, and the clip's 10 frames are
    // expected to last 400 ms, which is 25 frames a second.
    ASSERT_TRUE(zt::WriteFile(dir + "/person.json", R"({"name": "person",
        "children": [{"name": "USERID_MESH_SHADOW_FLOOR", "quad": {"size": [16, 16], "texture": "texture_skin"}}],
        "joints": [{"name": "J_pelvis", "translate": [0, 30, 0], "cylinder": {"size": [10, 20, 10], "colour": "#C08060"},
                    "children": [{"name": "J_head", "translate": [0, 30, 0],
                                  "box": {"size": [8, 8, 8], "texture": "texture_skin"}},
                                 {"name": "J_right_knee", "translate": [4, -15, 0], "rotate": [90, 0, 0, 1],
                                  "box": {"size": [4, 4, 4], "colour": "#405060"}}]}],
        "clips": [{"name": "ANIM_IDLE", "frames": 10, "loop": true,
                   "keys": [{"node": "J_head", "property": "rotate", "interpolation": "SLERP",
                             "frames": [[0, 0, 0, 1, 0], [10, 30, 0, 1, 0]]}]}]})"));
    ASSERT_EQ(RunZm3g("model '" + dir + "/person.json' '" + dir + "/models/person.m3g'"), 0);

    // Mounts the folder that holds both subfolders, so that the model and the texture it refers to
    // are found below one root.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(dir.c_str()), "/published");
    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots = cache.GetObjects("/published/models/person.m3g");
    // The mount serves only the load above; the checks below use objects already in memory. It is
    // cleared right away, before any assertion can leave the test, so that later tests do not
    // inherit it.
    qf::VFS::GetVFS()->Clear();
    ASSERT_EQ(roots.size(), 1u);
    auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 2);
    auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(static_cast<m3g::Object3D*>(root->GetChild(1)));
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->GetSkeleton(), nullptr);
    EXPECT_EQ(skin->GetSkeleton()->GetName(), "joints");
    ASSERT_EQ(skin->GetBonePaletteSize(), 3);
    // The palette lists a joint before its children, and siblings in recipe order; a vertex's bone
    // index is a position in this list.
    const char* const bones[] = {"J_pelvis", "J_head", "J_right_knee"};
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(skin->GetBonePalette()[size_t(slot)].m_Node->GetName(), bones[slot]) << slot;
    // The three primitives look different, with two colours and one texture, and each gets a
    // submesh of its own, in palette order.
    ASSERT_EQ(skin->GetSubmeshCount(), 3);

    // Each primitive's vertices: bound to its joint, where the joint stands
    // (the head 60 up, the knee box turned about z at (4, 15)).
    const m3g::VertexBuffer* vertices = skin->GetVertexBuffer();
    const int count = vertices->GetVertexCount();
    // One buffer holds all the primitives in joint order: 160 cylinder vertices, then 24 for the
    // head and 24 for the knee, 208 in total.
    ASSERT_EQ(count, 16 * 10 + 24 + 24);
    // One bone index for each vertex.
    std::vector<signed char> slots(size_t(count), 0);
    skin->GetSkinIndices()->Get(0, count, slots.data());
    std::vector<float> positions(size_t(count) * 3);
    float scaleBias[4];
    vertices->GetPositions(scaleBias)->Get(0, count, positions.data());
    // The vertices of one primitive: where they start, the bone they follow, and the bounds of
    // their positions in the mesh.
    struct Range {
        int first;
        int bone;
        float minY;
        float maxY;
        float minX;
        float maxX;
    };
    // A joint's translation adds to its parent's. The pelvis stands at y 30, so a cylinder 20 high
    // spans 20 to 40. The head is at 30 + 30 = 60, and its box of 8 spans 56 to 64. The knee is at
    // 30 - 15 = 15 and x 4, so its box of 4 spans 13 to 17 and 2 to 6; a quarter turn about z
    // leaves a cube's extent unchanged. The starts are 160 and 160 + 24 = 184.
    for (const Range& range : {Range{0, 0, 20, 40, -5, 5}, Range{160, 1, 56, 64, -4, 4}, Range{184, 2, 13, 17, 2, 6}}) {
        // Only the cylinder, which starts at 0, has 160 vertices; the other two ranges are boxes.
        const int size = range.first == 0 ? 160 : 24;
        for (int v = range.first; v < range.first + size; ++v) {
            SCOPED_TRACE(v);
            EXPECT_EQ(slots[size_t(v)], range.bone);
            EXPECT_GE(positions[size_t(v) * 3 + 1], range.minY - 0.01f);
            EXPECT_LE(positions[size_t(v) * 3 + 1], range.maxY + 0.01f);
            EXPECT_GE(positions[size_t(v) * 3], range.minX - 0.01f);
            EXPECT_LE(positions[size_t(v) * 3], range.maxX + 0.01f);
        }
    }
    // Colours differ between primitives, so each vertex carries its own.
    ASSERT_NE(vertices->GetColors(), nullptr);
    // The recipe does not ask for texture coordinates; the head's texture alone brings them into
    // the shared buffer.
    EXPECT_NE(vertices->GetTexCoords(0, scaleBias), nullptr);

    // Both textured primitives read the published texture, not the stand-in.
    auto* headLook = m3g::m3g_cast<m3g::Appearance>(skin->GetSubmesh(1)->GetAppearance());
    ASSERT_NE(headLook, nullptr);
    ASSERT_NE(headLook->GetTexture(0), nullptr);
    // The published picture is 2 pixels wide, so the size identifies which image was loaded.
    EXPECT_EQ(headLook->GetTexture(0)->GetImage()->GetWidth(), 2);
    auto* shadow = m3g::m3g_cast<m3g::Group>(static_cast<m3g::Object3D*>(root->GetChild(0)));
    ASSERT_NE(shadow, nullptr);
    auto* quad = m3g::m3g_cast<m3g::Mesh>(static_cast<m3g::Object3D*>(shadow->GetChild(0)));
    ASSERT_NE(quad, nullptr);
    auto* quadLook = m3g::m3g_cast<m3g::Appearance>(quad->GetSubmesh(0)->GetAppearance());
    ASSERT_NE(quadLook->GetTexture(0), nullptr);
    EXPECT_EQ(quadLook->GetTexture(0)->GetImage()->GetHeight(), 2);

    // A clip keys a joint; the same recipe gives the same bytes.
    EXPECT_EQ(root->GetAnimationDuration(qf::Symbol("ANIM_IDLE")), 400.0f);
    // Written to another folder than the first time, so equal bytes also show that the output's
    // location does not enter the files.
    ASSERT_EQ(RunZm3g("model '" + dir + "/person.json' '" + dir + "/again.m3g'"), 0);
    EXPECT_EQ(zt::ReadFile(dir + "/again.m3g"), zt::ReadFile(dir + "/models/person.m3g"));
    EXPECT_EQ(zt::ReadFile(dir + "/again.bin"), zt::ReadFile(dir + "/models/person.bin"));
}

// Expects width * height * 4 bytes, rows from top to bottom without padding. The vector's size is
// not checked, so a shorter one would be read past its end. Returns false when libpng cannot write
// the file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // The braces zero the whole structure, which libpng's simplified interface requires before the
    // version and the other fields are set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The first 0 turns off conversion to 8 bits, the second lets libpng work out the row stride
    // from the width, and the null colour map fits a format without a palette.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

TEST(Zm3g, APictureBecomesOneImageRgbWhenOpaque)
{
    // The alpha given to one pixel, and the pixel format and size that should follow from it.
    struct Case {
        const char* name;
        uint8_t alpha;
        int format;
        int bytesPerPixel;
    };
    // A single pixel that is not fully opaque is enough to switch the whole image from three bytes
    // a pixel to four.
    const Case cases[] = {{"opaque", 0xFF, m3g::Image2D::RGB, 3}, {"see-through", 0x80, m3g::Image2D::RGBA, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = zt::MakeTempDir("zm3g-image");
        // 2 x 1 pixels: red, then green with the case's alpha.
        ASSERT_TRUE(WritePng(dir + "/in.png", 2, 1, {255, 0, 0, 255, 0, 255, 0, c.alpha}));
        ASSERT_EQ(RunZm3g("image '" + dir + "/in.png' '" + dir + "/out.m3g'"), 0);
        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/out.m3g").c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* image = m3g::m3g_cast<m3g::Image2D>(roots[0].get());
        ASSERT_NE(image, nullptr);
        // Only the low byte of the format is compared; any bits above it are ignored.
        EXPECT_EQ(image->GetFormat() & 0xFF, c.format);
        EXPECT_EQ(image->GetWidth(), 2);
        EXPECT_EQ(image->GetHeight(), 1);
        const auto* pixels = reinterpret_cast<const uint8_t*>(image->GetMipMapData(0));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 255);
        // The second pixel starts after one whole pixel and green is its second byte: index 4 in
        // RGB, 5 in RGBA. A wrong pixel size would shift the read to another channel.
        EXPECT_EQ(pixels[c.bytesPerPixel + 1], 255) << "the second pixel's green";
    }
    const std::string dir = zt::MakeTempDir("zm3g-image-bad");
    // Has the right extension but no PNG content, so the refusal must come from reading the data.
    ASSERT_TRUE(zt::WriteFile(dir + "/broken.png", "not a picture"));
    const zt::CommandResult result = zt::RunCommandCapturingOutput(
        std::string(ZM3G_BINARY) + " image '" + dir + "/broken.png' '" + dir + "/out.m3g'", "zm3g-image-bad");
    EXPECT_EQ(result.m_Status, 1);
    // The message starts with the picture's path, in the same form as for a broken recipe.
    EXPECT_NE(result.m_Output.find(dir + "/broken.png: "), std::string::npos) << result.m_Output;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.m3g"));
}

// A folder given for OUT is refused before anything is written, in it or
// beside it.
TEST(Zm3g, FolderForTheSceneFileIsRefusedWritingNothing)
{
    // The folder sits inside a parent of its own, so that files dropped beside it can be counted
    // too.
    const std::string parent = zt::MakeTempDir("zm3g-folder");
    const std::string dir = parent + "/scenes";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    // Two spellings of the same folder that are recognised in different ways: the bare path by
    // asking the file system, the other by its trailing slash.
    for (const std::string& out : {dir, dir + "/"}) {
        SCOPED_TRACE(out);
        // A folder is reported as a failure with its own message, status 1, and not with the usage
        // text.
        EXPECT_EQ(RunZm3g("demo '" + out + "'"), 1);
        EXPECT_TRUE(std::filesystem::is_empty(parent + "/scenes"));
        // The parent may hold just "scenes". With the bare path, everything up to its last slash
        // is the parent, so a texture written too early would land here and make the count 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent), std::filesystem::directory_iterator()),
                  1);
    }
}

} // namespace
