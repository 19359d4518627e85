// Test support: the game's sound effects over an engine sound manager of the
// test's own on the scripted sound-event layer, installed in the game's place
// and loaded from a sound project file in the test's folder.
#pragma once

#include "sound/GameSoundManager.h"

#include "ScriptedSoundKit.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/String.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app::sound::test {

class ScriptedGameSounds final : public GameSoundManager {
public:
    explicit ScriptedGameSounds(qf::sound::SoundManager* engine) : GameSoundManager(engine) { Install(this); }
    ~ScriptedGameSounds() override
    {
        if (&GetInstance() == this)
            Install(nullptr);
    }
};

// The kit comes first and goes last: the engine's event system is the kit's.
// Events and categories are scripted before Start, which initialises the
// engine, mounts "/published/sound/sound.fev" and loads it.
class GameSoundsFixture {
public:
    GameSoundsFixture()
    {
        m_Kit.AddCategory("sfx");
        m_Kit.AddCategory("music");
    }

    void Start(bool load = true)
    {
        const std::string folder = zt::MakeTempDir("game-sounds");
        ASSERT_TRUE(zt::WriteFile(folder + "/sound.fev", "scripted"));
        // An earlier test's mount, if any, stays first and holds its own.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()),
                                 "/published/sound");
        ASSERT_TRUE(m_Engine.Initialize(0, 32));
        if (load)
            m_Sounds.Load();
    }

    // The engine's frame: finished events call back and one-shots go.
    void Update() { m_Engine.Update(Timestep(16)); }

    zt::ScriptedSoundKit m_Kit;
    qf::sound::SoundManager m_Engine;
    ScriptedGameSounds m_Sounds { &m_Engine };
};

} // namespace qf::app::sound::test
