// A model's animation data file: the clips' frame rate, and for each named
// animation its frame range, loop and blend settings, its trigger frames and
// its named windows, with a process-wide cache of the files by name.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::app {

class AnimData3D {
public:
    struct BlendExclude {
        std::string m_Id;
    };
    struct AnimTrigger {
        std::string m_Id;
        uint16_t m_AtFrame = 0;
    };
    struct AnimWindow {
        std::string m_Id;
        uint16_t m_StartFrame = 0;
        uint16_t m_EndFrame = 0;
    };
    struct AnimChannel {
        uint32_t m_StartFrame = 0;
        uint32_t m_EndFrame = 0;
        bool m_Loop = false;
        // A 16-bit value in the file.
        uint32_t m_BlendTime = 0;
        bool m_BlendSnap = false;
        bool m_UseOffset = false;
        std::vector<std::shared_ptr<AnimTrigger>> m_Triggers;
        std::vector<std::shared_ptr<AnimWindow>> m_Windows;
    };

    AnimData3D() = default;
    AnimData3D(const AnimData3D&) = default;
    AnimData3D& operator=(const AnimData3D&) = default;
    virtual ~AnimData3D() = default;

    // Replaces the content with the file's. A file that cannot be read, or
    // whose root holds no "model", leaves empty data and gives false; one
    // that is there is named with the reason in the log, once per file.
    bool Load(const std::string& path);

    // The data of the file of that name, loaded on the first request and
    // kept (a file that failed to load too, as empty data) for the life of
    // the process. Any thread: threads that ask for a new file at once may
    // each read it, and all get the data kept first.
    static std::shared_ptr<AnimData3D> GetAnimData3D(const std::string& fileName);

    // The channel of the animation, or the shared default channel (frames 1
    // to 100, looping, blend time 50, snapping) when there is none.
    const AnimChannel& GetChannel(const Symbol& name) const;
    bool GetChannelIsValid(const Symbol& name) const;

    // The file's animation identifier as the game's symbol name: a leading
    // "ANIM3D_ZEB_MALE_", "ANIM3D_ZEB_FEMALE_" or "ANIM3D_" becomes "ANIM_".
    static std::string RenameAnimID(const std::string& id);

    float GetFPS() const { return m_FPS; }
    bool IsBlended() const { return m_Blended; }
    const std::vector<std::shared_ptr<BlendExclude>>& GetBlendExcludes() const { return m_BlendExcludes; }
    size_t GetChannelCount() const { return m_Channels.size(); }
    const std::unordered_map<Symbol, std::shared_ptr<AnimChannel>>& GetChannels() const { return m_Channels; }

    static const AnimChannel& GetDefaultChannel();
    // Forgets every cached file; for tests that write files under one name.
    static void ClearCache();

private:
    // 32-bit FNV-1 over the name's bytes.
    struct NameHash {
        size_t operator()(const std::string& name) const;
    };

    float m_FPS = 0.0f;
    bool m_Blended = false;
    std::vector<std::shared_ptr<BlendExclude>> m_BlendExcludes;
    std::unordered_map<Symbol, std::shared_ptr<AnimChannel>> m_Channels;

    static std::unordered_map<std::string, std::shared_ptr<AnimData3D>, NameHash> s_CachedDataMap;
};

} // namespace qf::app
