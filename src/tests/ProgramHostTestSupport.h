// What the program tests that boot the game in their own process share: the
// error stream, where the program logs, captured to a file; host passes run
// until a state holds; the options of a scripted headless game; work run on
// the game thread; a finger event and a tap that waits for its log line.
#pragma once

#include "TestSupport.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zt {

using ProgramClock = std::chrono::steady_clock;

// The error stream goes to a file while this lives.
class ProgramLogCapture {
public:
    explicit ProgramLogCapture(const std::string& path) : m_Path(path)
    {
        std::fflush(stderr);
        m_Saved = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_Saved >= 0 && file >= 0)
            dup2(file, 2);
        if (file >= 0)
            close(file);
    }
    ~ProgramLogCapture() { Restore(); }
    ProgramLogCapture(const ProgramLogCapture&) = delete;
    ProgramLogCapture& operator=(const ProgramLogCapture&) = delete;
    void Restore()
    {
        std::fflush(stderr);
        if (m_Saved >= 0) {
            dup2(m_Saved, 2);
            close(m_Saved);
            m_Saved = -1;
        }
    }
    std::string Read() const { return ReadFile(m_Path); }

private:
    std::string m_Path;
    int m_Saved = -1;
};

// Runs host passes until `done` holds or the limit passes.
// The host's options from a command line as the program would get it, with
// its folders made; false with `failure` saying why.
inline bool ProgramHostOptions(std::vector<std::string> args, HostOptions& options, std::string& failure)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    qf::CString error;
    std::vector<qf::CString> warnings;
    if (!HostOptions::Parse(int(argv.size()), argv.data(), options, error)
        || !HostOptions::PrepareFolders(options, error, warnings)) {
        failure = error.c_str();
        return false;
    }
    return true;
}

inline bool RunHostUntil(SDLHost& host, std::chrono::seconds limit, const std::function<bool()>& done)
{
    const auto end = ProgramClock::now() + limit;
    while (ProgramClock::now() < end) {
        if (done())
            return true;
        if (!host.RunOnce())
            return done();
    }
    return done();
}

#ifdef ZT_CONTENT_DIR
// The options of a headless game over the content, below `dir`'s "root",
// that talks to the dev services at `servicesURL` and plays `script`.
inline bool ProgramScriptedHostOptions(const std::string& dir, const std::string& script,
                                       const std::string& servicesURL, HostOptions& options, std::string& failure)
{
    return ProgramHostOptions({"zebtown", "--headless", "--timeout", "600", "--root", dir + "/root", "--resources",
                               ZT_CONTENT_DIR, "--property", "RuckusServerURL=" + servicesURL, "--property",
                               "ZORBDirectorDev=" + servicesURL, "--input-script",
                               script},
                              options, failure);
}
#endif

// The game scene; the game thread's to call.
inline qf::app::SceneGame* ProgramScene()
{
    qf::app::Application* application = qf::app::Application::Get();
    qf::app::AppEngine* engine = application ? application->GetAppEngine() : nullptr;
    return engine ? engine->GetGameScene() : nullptr;
}

// Runs `work` on the game thread, which owns the application's state, and
// pumps the host until it has run; false when no game-thread queue is up
// yet or the work did not run within the limit. What `work` reads it keeps
// in shared state, since a late run may outlive the caller's frame.
inline bool RunOnGameThread(SDLHost& host, std::chrono::seconds limit, std::function<void()> work)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    const bool queued = qf::app::SceneGame::RunOnGameThread([work = std::move(work), done] {
        work();
        done->store(true);
    });
    return queued && RunHostUntil(host, limit, [done] { return done->load(); });
}

// One finger's event at a place given as fractions of the view.
inline SDL_Event ProgramFinger(Uint32 type, float x, float y)
{
    SDL_Event event {};
    event.type = type;
    event.tfinger.touchId = 3;
    event.tfinger.fingerId = 1;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// A finger's tap at a place given as fractions of the view, pushed through
// the host's event queue; true when the log after it holds `logged`. It
// waits until the tap has had its answer: the scene's line for the tap
// (whatever the tap did, it did at once), `logged` itself, or a message box
// that came and may have taken it; the limit only bounds a hang, since a
// busy machine may handle the tap many seconds later.
inline bool ProgramTapUntilLogged(SDLHost& host, const ProgramLogCapture& log, float x, float y,
                                  const std::string& logged)
{
    std::fflush(stderr);
    const size_t from = log.Read().size();
    SDL_Event down = ProgramFinger(SDL_FINGERDOWN, x, y);
    SDL_Event up = ProgramFinger(SDL_FINGERUP, x, y);
    EXPECT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    host.RunOnce();
    host.RunOnce();
    EXPECT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
    bool found = false;
    RunHostUntil(host, std::chrono::seconds(60), [&log, &logged, from, &found] {
        std::fflush(stderr);
        const std::string text = log.Read();
        found = text.find(logged, from) != std::string::npos;
        return found || text.find("SceneGame: tap at ", from) != std::string::npos ||
               text.find("MessageBox: showing", from) != std::string::npos;
    });
    // The scene's line comes before what the tap did, within the same
    // handling: once work queued on the game thread has run, that handling
    // has ended and its lines are in the log.
    RunOnGameThread(host, std::chrono::seconds(60), [] {});
    std::fflush(stderr);
    return found || log.Read().find(logged, from) != std::string::npos;
}

} // namespace zt
