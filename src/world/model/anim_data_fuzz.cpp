// Bytes as a model's animation data file: loaded, every channel read, and a
// player run over the channels as clips of a small tree, with their flags as
// start options and their blend times as speeds (0 among them).
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"

#include "FuzzFolder.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Each input goes through a file on disk into a set of channels, which are walked twice: once to
// build the clip map that the node tree carries, and once to drive a player over that tree. The
// tree, its clip map and its one animated bone are complete before the player is given the root.
// What the calls return is summed in a local counter that ends in this volatile word, so the
// compiler cannot discard the reads as unused.
volatile uint32_t g_AnimDataSink;

// Enough channels to reach every blending rule, few enough to stay quick.
constexpr size_t kMaxPlayedChannels = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder s_Folder("animdata");
    static const std::string s_Path = s_Folder.GetRoot() + "/fuzzed.bin";
    if (!zt::FuzzFolder::WriteFile(s_Path, data, size))
        return 0;
    qf::app::AnimData3D anim;
    const bool loaded = anim.Load("@" + s_Path);
    // A failed load does not end the run: the accessors below are also called on whatever the
    // object holds then.
    uint32_t sink = loaded ? 1u : 0u;
    // Comparing the rate with itself adds 1 for an ordinary number and 0 for a NaN, without
    // converting the rate to an integer.
    sink += uint32_t(anim.GetFPS() == anim.GetFPS()) + uint32_t(anim.IsBlended());
    for (const auto& exclude : anim.GetBlendExcludes())
        sink += uint32_t(exclude->m_Id.size());

    auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    for (const auto& [name, stored] : anim.GetChannels()) {
        const qf::app::AnimData3D::AnimChannel& channel = anim.GetChannel(name);
        sink += uint32_t(anim.GetChannelIsValid(name)) + channel.m_StartFrame + channel.m_EndFrame;
        for (const auto& trigger : channel.m_Triggers)
            sink += trigger->m_AtFrame + uint32_t(trigger->m_Id.size());
        for (const auto& window : channel.m_Windows)
            sink += window->m_StartFrame + window->m_EndFrame + uint32_t(window->m_Id.size());
        ::m3g::Animation clip;
        clip.m_Flags = channel.m_Loop ? -1 : 0;
        // Capped before the cast, since 4294967295 would otherwise turn into -1. The cap equals
        // the time of the timeline's last key.
        clip.m_Start = int32_t(std::min<uint32_t>(channel.m_StartFrame, 100000));
        clip.m_Duration = int32_t(std::min<uint32_t>(channel.m_EndFrame, 100000));
        (*clips)[name.GetSymbol()] = clip;
    }

    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    ::m3g::Group* bone = new ::m3g::Group();
    // The root's counted pointer is what keeps the bone alive from here on; `bone` itself is a
    // plain pointer.
    root->AddChild(bone);
    root->SetAnimationMap(clips);
    // Two keys of three floats, joined by straight lines: time 50000 gives the translation (50000,
    // 0.5, 1).
    midp::ReferenceCountedPointer<::m3g::KeyframeSequence> timeline(
        new ::m3g::KeyframeSequence(2, 3, ::m3g::KeyframeSequence::LINEAR));
    const float start[3] = {0, 0, 0};
    const float end[3] = {100000, 1, 2};
    timeline->SetKeyframe(0, 0, start);
    timeline->SetKeyframe(1, 100000, end);
    root->AddAnimationTarget(bone, ::m3g::TRANSLATION, timeline.get(), 0);

    midp::ReferenceCountedPointer<qf::app::AnimPlayer3D> player(new qf::app::AnimPlayer3D());
    player->SetBlendInAllowed(true);
    player->SetTimeCallback([&sink](int32_t previous) { sink += uint32_t(previous); });
    player->SetNode(root.get());
    size_t played = 0;
    for (const auto& [name, stored] : anim.GetChannels()) {
        if (++played > kMaxPlayedChannels)
            break;
        const qf::app::AnimData3D::AnimChannel& channel = anim.GetChannel(name);
        uint32_t options = qf::app::AnimPlayer3D::OPTION_BLEND_IN;
        options |= channel.m_Loop ? uint32_t(qf::app::AnimPlayer3D::OPTION_LOOP) : 0u;
        options |= channel.m_BlendSnap ? uint32_t(qf::app::AnimPlayer3D::OPTION_RESTART) : 0u;
        options |= channel.m_UseOffset ? uint32_t(qf::app::AnimPlayer3D::OPTION_KEEP_OUTGOING) : 0u;
        player->SetReverse((channel.m_StartFrame & 1) != 0);
        // The shift puts speeds on both sides of zero: blend time 0 gives -100, 100 gives 0 and
        // 250 gives 150.
        player->m_Speed = int32_t(channel.m_BlendTime) - 100;
        player->StartAnim(name, options);
        // The remainder keeps the product small, at most 4095 * 7 = 28665. An end frame of 5000
        // gives 0, 904, 1808 and so on up to 6328.
        for (int frame = 0; frame < 8; ++frame)
            player->UpdateAnim(int32_t(channel.m_EndFrame % 4096) * frame, (frame & 1) != 0);
        // Not capped as in the clip map, so a start frame above the signed range arrives as a
        // negative time.
        player->SetAnimTime(int32_t(channel.m_StartFrame));
        sink += uint32_t(player->GetAnimDuration()) + uint32_t(player->GetAnimLength(name)) +
                uint32_t(player->GetAnimTime()) + uint32_t(player->IsNearEnd()) + uint32_t(player->HasAnim(name));
    }
    g_AnimDataSink = sink;
    return 0;
}
