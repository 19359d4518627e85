// The tests' sound-event layer: while one lives, the engine's EventSystem_Create
// makes scripted event systems that play nothing, report the lengths and
// cues the test gave them, finish events and end channels when the test says
// (their callbacks run in the next update, as the real layer's do), answer a
// chosen error for a chosen call, and record every call in order.
#pragma once

#include "qf/sound/kit/Event.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/MusicSystem.h"
#include "qf/sound/kit/System.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zt {

class ScriptedSoundKit {
public:
    using Result = qf::sound::kit::Result;

    ScriptedSoundKit();
    ~ScriptedSoundKit();
    ScriptedSoundKit(const ScriptedSoundKit&) = delete;
    ScriptedSoundKit& operator=(const ScriptedSoundKit&) = delete;

    // --- the script -----------------------------------------------------------
    // An event that projects hold; a negative length is a loop.
    void AddEvent(const std::string& name, int lengthMs);
    // A category beside "master", which always exists.
    void AddCategory(const std::string& name);
    void AddCue(const std::string& name);
    // The next `count` calls named `call` ("Event::start", "System::createSound",
    // ...) answer `result` instead of doing anything.
    void Fail(const std::string& call, Result result, int count = 1);
    // Every instance of the event that plays finishes in the next update.
    void FinishEvent(const std::string& name);
    // The streamed channel playing `path` ends in the next update.
    void EndChannel(const std::string& path);

    // --- what happened ----------------------------------------------------------
    // "Class::call argument" lines in call order.
    std::vector<std::string> m_Calls;
    int CountCalls(const std::string& line) const;
    // The lines since the last ClearCalls.
    void ClearCalls() { m_Calls.clear(); }

    struct CategoryState {
        float m_Volume = 1.0f;
        bool m_Mute = false;
    };
    struct EventState {
        std::string m_Name;
        bool m_Playing = false;
        bool m_Paused = false;
        float m_Volume = 1.0f;
        bool m_Mute = false;
        int m_Starts = 0;
        qf::sound::kit::Vector m_Position;
        bool m_Released = false;
    };
    struct ChannelState {
        std::string m_Path;
        bool m_Playing = true;
        bool m_Paused = false;
        float m_Volume = 1.0f;
        int m_Priority = 0;
    };
    struct PromptState {
        std::string m_Cue;
        bool m_Begun = false;
        bool m_Ended = false;
        bool m_Released = false;
    };

    // The last event system made: its init's arguments and format.
    int m_InitChannels = 0;
    unsigned m_InitFlags = 0;
    qf::sound::kit::ExtraDriverData m_ExtraDriverData;
    int m_SpeakerMode = 0;
    int m_SoftwareRate = 0;
    bool m_MusicPaused = false;
    std::vector<std::string> m_LoadedProjects;
    std::map<std::string, CategoryState> m_Categories;
    qf::sound::kit::Vector m_ListenerForward;
    qf::sound::kit::Vector m_ListenerUp;
    int m_Updates = 0;
    int m_LiveSystems = 0;
    std::vector<std::unique_ptr<EventState>> m_Events;
    std::vector<std::unique_ptr<ChannelState>> m_Channels;
    std::vector<std::unique_ptr<PromptState>> m_Prompts;
    // The newest channel of a path, or null.
    ChannelState* FindChannel(const std::string& path);
    EventState* FindEvent(const std::string& name);

    // --- for the scripted classes -----------------------------------------------
    struct Script;
    std::unique_ptr<Script> m_Script;
    Result Answer(const std::string& call, const std::string& argument = std::string());
};

} // namespace zt
