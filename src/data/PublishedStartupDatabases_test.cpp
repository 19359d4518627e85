// The databases that start-up and the game scene open before their own
// readers fill them: each publishes, opens and holds what its reader scans,
// and the camera file names every controller and profile the world's camera
// modes look up, with numbers the camera can divide by.
#include "TestSupport.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qf::serialization::Array;
using qf::serialization::Database;
using qf::serialization::Object;

// The published database data/<name>.sb, or null when it is missing or does
// not open.
std::unique_ptr<Database> StartupOpenPublished(const std::string& name)
{
    const std::string bytes = zt::ReadFile(std::string(ZT_PUBLISHED_CONTENT_DIR "/data/") + name + ".sb");
    if (bytes.empty())
        return nullptr;
    qf::MemoryBuffer buffer(bytes.data(), bytes.size());
    qf::MemoryBufferStream stream(buffer);
    auto database = std::make_unique<Database>(stream, Database::kLoadCopy);
    return database->IsValid() ? std::move(database) : nullptr;
}

TEST(PublishedStartupDatabases, EachOpensWithTheRootArraysItsReaderScans)
{
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Arrays;
    };
    const Case cases[] = {
        {"maz_modifications", {"modifications"}},
        {"phase_timings", {"phases"}},
        {"postures", {"postures"}},
        {"ambient_sounds", {"ambientsounds"}},
        {"shop_ui", {"shops"}},
        {"unlock_data", {"unlocks"}},
        {"whats_new", {}},
        {"camera", {"Controllers", "Profiles"}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Database> database = StartupOpenPublished(c.m_Name);
        ASSERT_NE(database, nullptr) << c.m_Name;
        const Object root = database->GetRoot();
        // Replaceable data sets compare these with a download's.
        EXPECT_GE(root.Get<int32_t>("stream_version", -1), 1) << c.m_Name;
        EXPECT_GE(root.Get<int32_t>("version", -1), 1) << c.m_Name;
        for (const char* array : c.m_Arrays)
            EXPECT_TRUE(root.GetArray(array).IsValid()) << c.m_Name << " " << array;
    }

    // The what's-new content: its name and items.
    const std::unique_ptr<Database> whatsNewDatabase = StartupOpenPublished("whats_new");
    const Object whatsNew = whatsNewDatabase->GetRoot().GetObject("data");
    EXPECT_TRUE(whatsNew.HasField("name"));
    EXPECT_GT(whatsNew.GetArray("items").Size(), 0);

    // The posture flags bind by name: Male, Female, Infant, PostureLeft are 1, 2, 4, 8.
    std::unique_ptr<Database> postures = StartupOpenPublished("postures");
    const qf::serialization::Enum flags = postures->GetEnum("PostureFlags");
    ASSERT_TRUE(flags.IsValid());
    int bit = 1;
    for (const char* name : {"Male", "Female", "Infant", "PostureLeft"}) {
        EXPECT_EQ(flags.GetBitValue(name), bit) << name;
        bit <<= 1;
    }
}

TEST(PublishedStartupDatabases, SettingsTemplateHoldsANewInstallsSettings)
{
    const std::unique_ptr<Database> settings = StartupOpenPublished("settings");
    ASSERT_NE(settings, nullptr);
    const Object root = settings->GetRoot();
    EXPECT_EQ(root.Get<float>("volume_music", -1.0f), 1.0f);
    EXPECT_EQ(root.Get<float>("volume_sfx", -1.0f), 1.0f);
    EXPECT_TRUE(root.Get<bool>("tutorials_enabled", false));
    EXPECT_TRUE(root.Get<bool>("auto_save_enabled", false));
    EXPECT_EQ(root.Get<int32_t>("last_whats_new_show_count", -1), 0);
    // No what's-new notice has been seen yet, so there is no time of one.
    int64_t startTime = 0;
    EXPECT_FALSE(root.Read<int64_t>("last_whats_new_start_time", &startTime));
}

// One frame's boom point for a spline time t (the uniform Catmull-Rom segment
// from P1 to P2), as the boom controller places the camera.
float StartupBoomLength(const Array& spline, float t)
{
    float length = 0.0f;
    for (const char* axis : {"x", "y", "z"}) {
        float p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = spline.GetObject(i).Get<float>(axis, 0.0f);
        const float b = 0.5f * (2 * p[1] + (p[2] - p[0]) * t + (2 * p[0] - 5 * p[1] + 4 * p[2] - p[3]) * t * t +
                                (3 * p[1] - p[0] - 3 * p[2] + p[3]) * t * t * t);
        length += b * b;
    }
    return std::sqrt(length);
}

TEST(PublishedStartupDatabases, CameraHasEveryControllerAndProfileWithSafeNumbers)
{
    const std::unique_ptr<Database> camera = StartupOpenPublished("camera");
    ASSERT_NE(camera, nullptr);
    const Object root = camera->GetRoot();

    std::map<std::string, Object> controllers;
    const Array list = root.GetArray("Controllers");
    for (int i = 0; i < list.Size(); ++i) {
        const Object controller = list.GetObject(i);
        controllers[controller.Get("name", "")] = controller;
    }
    // Each name the camera modes look up, with the class it is used through.
    const std::map<std::string, std::string> expected = {
        {"dollyHouse", "DollyController"},          {"yawHouse", "YawController"},
        {"yawTown", "YawController"},               {"yawBuild", "YawController"},
        {"boomSplineHouse", "BoomSplineController"}, {"oldStyleZoom", "BoomSplineController"},
        {"boomSplineTown", "BoomSplineController"}, {"offset", "OffsetController"},
        {"zebTalkFraming", "FramingController"},    {"pitchHouse", "PitchController"},
        {"oldStylePitch", "PitchController"},       {"pitchTown", "PitchController"},
        {"buildOffset", "OffsetController"},        {"perspectiveHouse", "PerspectiveController"},
        {"perspectiveTown", "PerspectiveController"},
    };
    for (const auto& [name, type] : expected) {
        const auto found = controllers.find(name);
        ASSERT_NE(found, controllers.end()) << name;
        EXPECT_EQ(std::string(found->second.GetStruct().GetName()), type) << name;
    }

    std::set<std::string> profiles;
    const Array profileList = root.GetArray("Profiles");
    for (int i = 0; i < profileList.Size(); ++i) {
        const Object profile = profileList.GetObject(i);
        profiles.insert(profile.Get("name", ""));
        const Array steps = profile.GetArray("ControllerList");
        EXPECT_GT(steps.Size(), 0) << profile.Get("name", "");
        for (int s = 0; s < steps.Size(); ++s)
            EXPECT_EQ(controllers.count(steps.GetObject(s).Get("name", "")), 1u)
                << profile.Get("name", "") << " runs an unknown controller";
    }
    for (const char* name :
         {"houseMode", "oldHouseMode", "townMode", "houseFocusMode", "townFocusMode", "zebsTalking", "buildMode"})
        EXPECT_EQ(profiles.count(name), 1u) << name;

    // The camera divides by these: decelerations, the projection's depth range
    // and field of view, the boom's distance from its pivot.
    for (const auto& [name, controller] : controllers) {
        const std::string type = controller.GetStruct().GetName();
        if (type == "DollyController" || type == "YawController") {
            EXPECT_GT(controller.Get<float>("decellerationFactor", 0.0f), 0.0f) << name;
        }
        if (type == "PerspectiveController") {
            const float nearPlane = controller.Get<float>("near", 0.0f);
            EXPECT_GT(nearPlane, 0.0f) << name;
            EXPECT_GT(controller.Get<float>("far", 0.0f), nearPlane) << name;
            EXPECT_GT(controller.Get<float>("fov", 0.0f), 0.0f) << name;
            EXPECT_LT(controller.Get<float>("fov", 180.0f), 180.0f) << name;
        }
        if (type == "BoomSplineController") {
            const Array spline = controller.GetArray("spline");
            ASSERT_EQ(spline.Size(), 4) << name;
            for (float t : {0.0f, 0.5f, 1.0f})
                EXPECT_GT(StartupBoomLength(spline, t), 1.0f) << name << " at " << t;
        }
        if (type == "FramingController") {
            EXPECT_GT(controller.Get<float>("distance", 0.0f), 0.0f) << name;
            EXPECT_LT(std::fabs(controller.Get<float>("pitch", 90.0f)), 90.0f) << name;
        }
    }
}

} // namespace
