// Feeds fuzzed pointer sequences and frames into a scene base and checks
// after every step that the recogniser's tracks agree with its pointer state
// and that it only hands out the gestures it knows.
//
// Input: a first byte of options (bit 0: the scene resets the recogniser
// whenever it receives a tap, as a scene changing state does), then steps.
// A step byte with bit 7 set is a frame of (bits 0-6) x 2 milliseconds;
// otherwise bits 0-1 are the raw type (press, move, release, cancel), bits
// 2-6 modulo 5 the pointer id, and two signed bytes follow for x and y.
#include "app/Scene.h"

#include <cstddef>
#include <cstdint>

namespace {

class GestureFuzzScene final : public qf::app::Scene {
public:
    explicit GestureFuzzScene(bool resetOnTap) : Scene(nullptr), m_ResetOnTap(resetOnTap) {}

    void Start(int32_t /*state*/, int32_t /*mode*/) override {}
    void Pause() override {}
    void Resume() override {}
    void End(bool /*flag*/) override {}
    void Render() override {}
    void ProcessInput(int32_t type, const qf::app::GameInputEventArg& arg) override
    {
        Scene::ProcessInput(type, arg);
        if (type < kInputPress || type > kInputThreeFingerDragEnd || type == 12)
            __builtin_trap();
        if (m_ResetOnTap && (type == kInputTap || type == kInputTwoFingerTap))
            PointerReset();
    }

private:
    bool m_ResetOnTap;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    GestureFuzzScene scene((data[0] & 1) != 0);
    size_t at = 1;
    while (at < size) {
        const uint8_t step = data[at++];
        if (step & 0x80) {
            scene.Update(int32_t(step & 0x7F) * 2);
        } else {
            if (at + 2 > size)
                break;
            qf::app::GameInputEventArg arg;
            qf::app::GameInputPointerTrack& track = arg.m_Tracks[0];
            track.m_Id = ((step >> 2) & 0x1F) % 5;
            track.m_PointCount = 3;
            track.m_Points.fill(qf::app::GameInputPoint { int8_t(data[at]), int8_t(data[at + 1]) });
            at += 2;
            scene.ProcessInput(step & 3, arg);
        }
        if (!scene.AreTracksConsistent())
            __builtin_trap();
    }
    return 0;
}
