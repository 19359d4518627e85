// Bytes as a camera file: loaded, then 120 frames that switch through every
// profile it holds (blended and at once) while the dolly is dragged and
// released, the boom pinched within [0, 1] and the yaw twisted, as the
// scene's gestures do. Whatever the file says, nothing crashes or hangs.
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "FuzzFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Here, not for the whole file: the replay program compiles every fuzz
    // source into one unit.
    using namespace qf::app::gamecamera;
    static zt::FuzzFolder s_Folder("camerafile");
    const std::string path = s_Folder.GetRoot() + "/camera.sb";
    if (!zt::FuzzFolder::WriteFile(path, data, size))
        std::abort();

    Camera camera("@" + path);
    std::vector<std::shared_ptr<CameraProfile>> profiles;
    for (const auto& entry : camera.GetProfiles())
        profiles.push_back(entry.second);
    // The map's order is no order the file gives: by name, so a run repeats.
    std::sort(profiles.begin(), profiles.end(),
              [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });

    // The gestures come from the input's bytes, so that the fuzzer steers them.
    auto gesture = [data, size](int frame, int salt) {
        if (size == 0)
            return 0.0f;
        const uint8_t byte = data[(size_t(frame) * 7u + size_t(salt) * 13u) % size];
        return (float(byte) - 127.5f) / 127.5f;
    };

    SlowInSlowOutTransition transition;
    size_t next = 0;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 15 == 0 && !profiles.empty()) {
            transition.m_Duration = (frame / 15) % 3 == 2 ? 0.0f : 1.25f;
            camera.SetProfile(profiles[next++ % profiles.size()], (frame / 15) % 2 ? &transition : nullptr);
        }
        if (const std::shared_ptr<CameraProfile>& profile = camera.GetProfile()) {
            if (auto dolly = profile->GetController<DollyController>()) {
                dolly->SetBounds(Vectormath::Aos::Point3(-600.0f, 0.0f, -600.0f),
                                 Vectormath::Aos::Point3(600.0f, 0.0f, 600.0f));
                if (frame % 10 < 7) {
                    const Vectormath::Aos::Vector3 drag(gesture(frame, 1) * 40.0f, 0.0f, gesture(frame, 2) * 40.0f);
                    dolly->ResetTargetPosition(dolly->m_Target + drag, true, false);
                } else if (frame % 10 == 7) {
                    dolly->CalculateTargetFromVelocity();
                }
            }
            if (auto boom = profile->GetController<BoomSplineController>())
                boom->m_SplineTime = std::clamp(boom->m_SplineTime + gesture(frame, 3) * 0.1f, 0.0f, 1.0f);
            if (auto yaw = profile->GetController<YawController>())
                yaw->IncrementYaw(gesture(frame, 4) * 0.2f, frame % 4 == 0);
        }
        camera.Update(1.0f / 60.0f);
        if (frame == 100)
            camera.Reset();
    }
    return 0;
}
