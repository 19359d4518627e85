// The game camera over real camera files: the published file holds every
// name the world's camera modes ask for; profile switches restart the blend
// only on a real change; the blend ends on time and calls its callback once;
// a missing, damaged or incomplete file leaves the camera neutral, reported
// in one line.
#include "worldview/ui/gamecamera/Camera.h"

#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/FramingController.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/PerspectiveController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "DatabaseBuilder.h"
#include "TestSupport.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qf::app::gamecamera::Camera;
using qf::app::gamecamera::CameraController;
using qf::app::gamecamera::CameraProfile;
using qf::app::gamecamera::SlowInSlowOutTransition;
using Vectormath::Aos::Point3;

// A camera file in the object database's text form: controllers as typed
// structs, profiles as lists of controller names.
class CameraFileText {
public:
    // Slot 0 is reserved for the root object, which Write fills in last because it needs the
    // indexes of the two lists. Add therefore hands out indexes from 1.
    CameraFileText() : m_Objects(1) {}

    // An offset controller moving the camera by (0, 0, z).
    void Offset(const char* name, float z)
    {
        // The target is an object of its own and must be added first, since the controller refers
        // to it by index. std::to_string writes 100 as 100.000000, which is a valid JSON number.
        const int target = Add(R"({"kind": "object", "fields": [{"name": "x", "type": "TYPE_FLOAT", "value": 0.0},
            {"name": "y", "type": "TYPE_FLOAT", "value": 0.0}, {"name": "z", "type": "TYPE_FLOAT", "value": )" +
                               std::to_string(z) + "}]}");
        Controller("OffsetController", std::string(R"("name": ")") + name + R"(", "target": )" +
                                           std::to_string(target) + R"(, "minWeight": 0.0, "maxWeight": 1.0)");
    }
    // `values` is raw JSON placed between the braces, so the caller supplies the quotes and
    // commas. The type has to be one of the structs declared in kStructs.
    void Controller(const char* type, const std::string& values)
    {
        m_Controllers.push_back(
            Add(std::string(R"({"kind": "struct", "struct": ")") + type + R"(", "values": {)" + values + "}}"));
    }
    void Profile(const char* name, const std::vector<const char*>& controllers)
    {
        // Each controller name becomes a small object, and the list holds their indexes in running
        // order. The names are not checked against the added controllers, so a test can list one
        // that does not exist.
        std::string elements;
        for (const char* controller : controllers) {
            const int entry =
                Add(std::string(R"({"kind": "object", "fields": [{"name": "name", "type": "TYPE_CSTRING", "value": ")") +
                    controller + "\"}]}");
            // The separator goes before each index but the first, giving for example "3, 4".
            elements += (elements.empty() ? "" : ", ") + std::to_string(entry);
        }
        const int list = Add(R"({"kind": "array", "type": "TYPE_OBJECT", "elements": [)" + elements + "]}");
        // The profile stores the index of its list, so the list has to be added before it.
        // Profiles keep the order of the calls, which decides which of two equal names comes
        // later.
        m_Profiles.push_back(Add(std::string(R"({"kind": "object", "fields": [{"name": "name", "type": "TYPE_CSTRING", "value": ")") +
                                 name + R"("}, {"name": "ControllerList", "type": "TYPE_OBJECT", "value": )" +
                                 std::to_string(list) + "}]}"));
    }

    // The file's path (for the camera's file system), written into a new folder.
    std::string Write()
    {
        // Turns collected indexes into an array object and returns the index of that array.
        auto array = [this](const std::vector<int>& indexes) {
            std::string elements;
            for (int index : indexes)
                elements += (elements.empty() ? "" : ", ") + std::to_string(index);
            return Add(R"({"kind": "array", "type": "TYPE_OBJECT", "elements": [)" + elements + "]}");
        };
        // Both arrays must be added before the text is assembled below, as the root refers to them
        // and the loop writes out what m_Objects holds by then.
        const int controllers = array(m_Controllers);
        const int profiles = array(m_Profiles);
        m_Objects[0] = R"({"kind": "object", "fields": [
            {"name": "Controllers", "type": "TYPE_OBJECT", "value": )" + std::to_string(controllers) + R"(},
            {"name": "Profiles", "type": "TYPE_OBJECT", "value": )" + std::to_string(profiles) + "}]}";
        std::string json = std::string(R"({"structs": [)") + kStructs + R"(], "objects": [)";
        // The objects are written in index order, because a reference is just a position in this
        // array.
        for (size_t i = 0; i < m_Objects.size(); ++i)
            json += (i ? ",\n" : "") + m_Objects[i];
        json += "]}";

        qf::serialization::Database database;
        std::string error;
        // Failures here are EXPECT and not ASSERT because googletest's ASSERT macros return
        // without a value, which a function returning a string cannot do.
        EXPECT_TRUE(zdb::DatabaseBuilder::Build(json.data(), json.size(), database, error)) << error;
        qf::MemoryBuffer buffer;
        qf::MemoryBufferStream stream(buffer);
        EXPECT_TRUE(database.Save(stream));
        const std::string path = zt::MakeTempDir("camera-file") + "/camera.sb";
        // The string is built with an explicit length, since the saved database is binary and may
        // contain zero bytes.
        EXPECT_TRUE(zt::WriteFile(path, std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
        return "@" + path;
    }

private:
    // Describes the fields of each controller type that Controller can write. LensFlareController
    // is declared so that the file builds, although the camera is expected to make no controller
    // from it.
    static constexpr const char* kStructs = R"(
        {"name": "OffsetController", "fields": [{"name": "name", "type": "TYPE_CSTRING"},
            {"name": "target", "type": "TYPE_OBJECT"}, {"name": "minWeight", "type": "TYPE_FLOAT"},
            {"name": "maxWeight", "type": "TYPE_FLOAT"}]},
        {"name": "YawController", "fields": [{"name": "name", "type": "TYPE_CSTRING"},
            {"name": "yaw", "type": "TYPE_FLOAT"}, {"name": "decellerationFactor", "type": "TYPE_FLOAT"}]},
        {"name": "LensFlareController", "fields": [{"name": "name", "type": "TYPE_CSTRING"}]})";

    // Returns the index by which other objects refer to this one. Objects are only appended, so an
    // index stays valid.
    int Add(const std::string& object)
    {
        m_Objects.push_back(object);
        return int(m_Objects.size()) - 1;
    }

    std::vector<std::string> m_Objects;
    std::vector<int> m_Controllers;
    std::vector<int> m_Profiles;
};

// Two profiles that put the camera at z 100 and z 500.
std::string NearFarCameraFile()
{
    CameraFileText file;
    file.Offset("offsetNear", 100.0f);
    file.Offset("offsetFar", 500.0f);
    file.Profile("near", {"offsetNear"});
    file.Profile("far", {"offsetFar"});
    return file.Write();
}

std::string PublishedCameraFile()
{
    return std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb";
}

// Being a template over the class, it gives every instance the same signature, so the table of
// names below can hold them as plain function pointers.
template <class T>
bool HasController(const Camera& camera, const char* name)
{
    return camera.ResolveController<T>(name) != nullptr;
}

// The lines the camera wrote to the error channel while `action` ran.
int CameraErrorLines(const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    std::istringstream output(testing::internal::GetCapturedStderr());
    int lines = 0;
    // Only lines with the words "Camera file" count, so other output on stderr does not disturb
    // the result. The comparison adds 1 or 0.
    for (std::string line; std::getline(output, line);)
        lines += line.find("Camera file") != std::string::npos;
    return lines;
}

TEST(GameCamera, PublishedFileHoldsEveryNameOfTheCameraModesWithItsClass)
{
    // The camera is held by pointer so that it can be constructed inside the capture, where its
    // error lines are counted, and still be used afterwards.
    std::unique_ptr<Camera> camera;
    EXPECT_EQ(CameraErrorLines([&] { camera = std::make_unique<Camera>(PublishedCameraFile()); }), 0);
    ASSERT_TRUE(camera->IsLoaded());

    for (const char* profile :
         {"houseMode", "oldHouseMode", "townMode", "houseFocusMode", "townFocusMode", "zebsTalking", "buildMode"})
        EXPECT_NE(camera->ResolveProfile(profile), nullptr) << profile;

    using namespace qf::app::gamecamera;
    struct Case {
        const char* name;
        bool (*hasClass)(const Camera&, const char*);
    };
    // Each name is paired with the class it must have: a controller that exists under the name but
    // is of another class fails the check as well.
    const Case cases[] = {
        {"dollyHouse", &HasController<DollyController>},
        {"yawHouse", &HasController<YawController>},
        {"yawTown", &HasController<YawController>},
        {"yawBuild", &HasController<YawController>},
        {"boomSplineHouse", &HasController<BoomSplineController>},
        {"oldStyleZoom", &HasController<BoomSplineController>},
        {"boomSplineTown", &HasController<BoomSplineController>},
        {"offset", &HasController<OffsetController>},
        {"buildOffset", &HasController<OffsetController>},
        {"zebTalkFraming", &HasController<FramingController>},
        {"pitchHouse", &HasController<PitchController>},
        {"oldStylePitch", &HasController<PitchController>},
        {"pitchTown", &HasController<PitchController>},
        {"perspectiveHouse", &HasController<PerspectiveController>},
        {"perspectiveTown", &HasController<PerspectiveController>},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.hasClass(*camera, c.name)) << c.name;

    // The house profile places the camera on its boom behind the dolly and
    // builds a frustum that sees the dolly's point.
    camera->SetProfile(camera->ResolveProfile("houseMode"), nullptr);
    // One update has to run before the checks, as it places the camera and sets up the frustum
    // they look at.
    camera->Update(0.016f);
    auto house = camera->ResolveController<DollyController>("dollyHouse");
    EXPECT_TRUE(camera->GetFrustum().TestPoint(house->m_Position, 0.0f));
    // A distance above 100 shows that the boom moved the camera away from the dolly's point
    // instead of leaving it there.
    EXPECT_GT(length(camera->GetCurrentData().m_Position - house->m_Position), 100.0f);
}

TEST(GameCamera, ProfileSwitchRestartsTheTransitionOnlyOnARealChange)
{
    struct Case {
        const char* name;
        const char* before;  // active before the switch; null for none
        const char* after;
        bool running;        // the transition runs after the switch
        float z;             // the camera after a first frame of 0.25 s
    };
    // From z 100 to z 500 over 1.25 s, a fifth of the way in time.
    const float blended = 100.0f + 400.0f * SlowInSlowOutTransition::Ease(0.2f);
    const Case cases[] = {
        {"the first switch is immediate", nullptr, "near", false, 100.0f},
        {"another profile blends", "near", "far", true, blended},
        {"the current profile changes nothing", "near", "near", false, 100.0f},
    };
    const std::string path = NearFarCameraFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera(path);
        SlowInSlowOutTransition transition;
        // The update gives the camera an output at z 100, which is the state a blend starts from.
        // Without it there would be nothing meaningful to blend from.
        if (c.before) {
            camera.SetProfile(camera.ResolveProfile(c.before), nullptr);
            camera.Update(0.25f);
        }
        // Elapsed equal to duration makes the transition count as finished. If it runs after the
        // switch, SetProfile must have reset it.
        transition.m_Elapsed = transition.m_Duration = 1.25f;
        camera.SetProfile(camera.ResolveProfile(c.after), &transition);
        EXPECT_EQ(transition.IsRunning(), c.running);
        EXPECT_EQ(camera.GetProfile()->GetName(), c.after);
        camera.Update(0.25f);
        // The blended case takes 0.25 / 1.25 = 0.2 of the time over a span of 400 in z. The
        // tolerance leaves room for float rounding.
        EXPECT_NEAR(camera.GetCurrentData().m_Position.getZ(), c.z, 1e-3f);
    }
}

TEST(GameCamera, TransitionEndsOnTimeAndCallsItsCallbackOnce)
{
    Camera camera(NearFarCameraFile());
    camera.SetProfile(camera.ResolveProfile("near"), nullptr);
    camera.Update(0.1f);

    SlowInSlowOutTransition transition;
    int ended = 0;
    transition.m_Duration = 1.25f;
    // The callback refers to the local counter, which is declared before the transition and so
    // outlives it.
    transition.SetOnTransitionEnd([&ended] { ++ended; });
    camera.SetProfile(camera.ResolveProfile("far"), &transition);
    // Five frames of 0.25 s make exactly 1.25 s. These values have exact binary forms, so the end
    // falls on frame 5 without rounding drift. That last frame still returns 0 from Update, though
    // the callback has already run.
    for (int frame = 1; frame <= 5; ++frame) {
        EXPECT_EQ(camera.Update(0.25f), 0) << "blending frame " << frame;
        EXPECT_EQ(ended, frame == 5 ? 1 : 0) << frame;
    }
    EXPECT_FLOAT_EQ(camera.GetCurrentData().m_Position.getZ(), 500.0f);
    // The camera lets go of the transition once the blend has ended, so the next update runs
    // without it.
    EXPECT_EQ(camera.GetTransition(), nullptr);
    // After the blend the profile runs itself: the offset's result bits.
    EXPECT_EQ(camera.Update(0.25f), 17);

    // A later switch without a new callback calls nothing.
    transition.m_Duration = 0.5f;
    camera.SetProfile(camera.ResolveProfile("near"), &transition);
    // At 0.5 s the blend ends on the second frame. The two further frames would show a callback
    // that came late or was repeated.
    for (int frame = 0; frame < 4; ++frame)
        camera.Update(0.25f);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(camera.GetCurrentData().m_Position.getZ(), 100.0f);
}

TEST(GameCamera, LoadSkipsUnknownControllersAndNamesThatNameNothing)
{
    CameraFileText file;
    file.Offset("offsetNear", 100.0f);
    // This type is known to the file but not to the camera, so the entry must be dropped while the
    // rest of the file loads.
    file.Controller("LensFlareController", R"("name": "flare")");
    // Of the three names only "offsetNear" leads to a controller, hence the size of 1 expected
    // below. The unusable names stand on both sides of it, so skipping must not end the list.
    file.Profile("near", {"flare", "offsetNear", "missing"});
    file.Profile("empty", {});
    // A later controller or profile of the same name replaces the earlier.
    file.Offset("offsetTwice", 100.0f);
    file.Offset("offsetTwice", 300.0f);
    file.Profile("twice", {"offsetNear"});
    file.Profile("twice", {"offsetTwice", "offsetNear"});
    Camera camera(file.Write());

    EXPECT_EQ(camera.ResolveController("flare"), nullptr);
    ASSERT_NE(camera.ResolveProfile("near"), nullptr);
    EXPECT_EQ(camera.ResolveProfile("near")->GetControllers().size(), 1u);
    // A profile left without controllers is not kept, so asking for it gives null.
    EXPECT_EQ(camera.ResolveProfile("empty"), nullptr);
    ASSERT_NE(camera.ResolveProfile("twice"), nullptr);
    EXPECT_EQ(camera.ResolveProfile("twice")->GetControllers().size(), 2u);
    // The sum tells the cases apart: the later profile with the later offset gives 300 + 100 =
    // 400, with the earlier offset it would give 200, and the earlier profile alone gives 100.
    camera.SetProfile(camera.ResolveProfile("twice"), nullptr);
    camera.Update(0.016f);
    EXPECT_FLOAT_EQ(camera.GetCurrentData().m_Position.getZ(), 400.0f) << "the later offset of 300, then 100";
}

TEST(GameCamera, BadCameraFileLeavesTheCameraNeutralAndIsReportedOnce)
{
    const std::string published = zt::ReadFile(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/data/camera.sb");
    // Makes sure the published file was really read, since half of an empty string would not test
    // a cut file.
    ASSERT_GT(published.size(), 64u);
    const std::string folder = zt::MakeTempDir("bad-camera");
    // Writes a damaged file into the shared folder and returns its path in the form the camera
    // takes.
    auto written = [&folder](const char* name, const std::string& bytes) {
        EXPECT_TRUE(zt::WriteFile(folder + "/" + name, bytes));
        return "@" + folder + "/" + name;
    };
    struct Case {
        const char* name;
        std::string path;
        bool loaded;
    };
    // The first three cases fail as files. The last is a sound file that lacks the names asked
    // for, so it loads and only the lookups fail.
    const Case cases[] = {
        {"missing file", "@" + folder + "/absent.sb", false},
        {"cut in half", written("half.sb", published.substr(0, published.size() / 2)), false},
        {"not a database", written("text.sb", std::string(4096, 'x')), false},
        {"without the profiles asked for", NearFarCameraFile(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Camera> camera;
        SlowInSlowOutTransition transition;
        transition.m_Elapsed = transition.m_Duration = 1.25f;
        // Construction and lookups are captured together, because an unusable file is reported
        // once for all, while a sound one is reported per missing name.
        const int lines = CameraErrorLines([&] {
            camera = std::make_unique<Camera>(c.path);
            // What the world's house mode asks for, twice.
            for (int round = 0; round < 2; ++round) {
                // The lookup gives null here, so this also checks that switching to a null profile
                // is harmless. The second round repeats both names and must add no lines: a loaded
                // file gives 2, one for the profile and one for the controller, and an unusable
                // file gives 1.
                camera->SetProfile(camera->ResolveProfile("houseMode"), &transition);
                EXPECT_EQ(camera->ResolveController<qf::app::gamecamera::DollyController>("dollyHouse"), nullptr);
            }
        });
        EXPECT_EQ(camera->IsLoaded(), c.loaded);
        EXPECT_EQ(lines, c.loaded ? 2 : 1) << "one line per missing name, or one for the file";
        EXPECT_EQ(camera->GetProfile(), nullptr);
        // Without a profile no controller runs, so the result has no bits set and the position
        // stays at the origin.
        EXPECT_EQ(camera->Update(0.016f), 0);
        EXPECT_FLOAT_EQ(length(camera->GetCurrentData().m_Position - Point3(0.0f, 0.0f, 0.0f)), 0.0f);
        // A frustum never set up culls nothing.
        EXPECT_TRUE(camera->GetFrustum().TestPoint(Point3(1e6f, -1e6f, 3.0f), 0.0f));
    }
}

} // namespace
