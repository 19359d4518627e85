// The game booted in this process as the program boots it, headless over the
// published content with its own dev services, for the tests that drive it
// with input pushed through the host's event queue and read its log: booted
// in the constructor, ended in the destructor, its log in a file while it
// lives. Every wait ends on the state it waits for; the limits only bound a
// hang.
#pragma once

#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/SceneGame.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/application/IApplication.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zt {

class ProgramGame {
public:
    using Clock = std::chrono::steady_clock;
    // How long one run of work on the game thread may take.
    static constexpr std::chrono::seconds kGameThreadLimit { 120 };

    // `openURLs`: the links the program is opened with (--open-url);
    // `adjust`, when given, changes the command line's other options last.
    explicit ProgramGame(const std::string& dir, const std::vector<std::string>& openURLs = {},
                         const std::function<void(HostOptions&)>& adjust = {})
        : m_Services(ZDEVSERVICES_BINARY), m_LogPath(dir + "/program.log")
    {
        std::fflush(stderr);
        m_SavedStderr = dup(2);
        const int file = open(m_LogPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        if (file >= 0) {
            dup2(file, 2);
            close(file);
        }
        m_Options.m_Headless = true;
        // Only bounds the run: the test ends it much sooner.
        m_Options.m_Seconds = 300;
        for (const std::string& url : openURLs)
            m_Options.m_OpenURLs.emplace_back(url.c_str());
        m_Options.m_Root = qf::CString((dir + "/root").c_str());
        m_Options.m_ResourcePath = qf::CString(ZT_CONTENT_DIR);
        m_Options.m_Properties.emplace_back("RuckusServerURL", m_Services.GetBaseURL().c_str());
        // The game network's local account, as `./zebtown run` gives it.
        m_Options.m_Properties.emplace_back("GameCenterAccountFile",
                                            ZT_CONTENT_DIR "/server/gamecenter/account.json");
        // The social network's Graph, as `./zebtown run` passes it.
        m_Options.m_Properties.emplace_back("FacebookGraphURL", (m_Services.GetBaseURL() + "/graph").c_str());
        m_Options.m_Properties.emplace_back("ZORBDirectorDev", m_Services.GetBaseURL().c_str());
        if (adjust)
            adjust(m_Options);
        qf::CString error;
        std::vector<qf::CString> warnings;
        // The tests are about the lot: the game starts there, past the new
        // game's intro and first Zeb.
        m_Ready = !m_Services.GetAddress().empty() && SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root") &&
                  HostOptions::PrepareFolders(m_Options, error, warnings);
        if (!m_Ready)
            return;
        qf::Platform::SetMainThread();
        m_Host = std::make_unique<SDLHost>(m_Options);
        m_Ready = m_Host->IsReady() && m_Host->Launch(m_Delegate);
    }
    ~ProgramGame()
    {
        if (m_Host) {
            SDLHost::RequestQuit();
            while (m_Host->RunOnce()) {
            }
            m_Host.reset();
        }
        std::fflush(stderr);
        if (m_SavedStderr >= 0) {
            dup2(m_SavedStderr, 2);
            close(m_SavedStderr);
        }
    }
    ProgramGame(const ProgramGame&) = delete;
    ProgramGame& operator=(const ProgramGame&) = delete;

    bool IsReady() const { return m_Ready; }
    // The dev services the game talks to, for a test's own requests there.
    std::string GetServicesURL() const { return m_Services.GetBaseURL(); }
    std::string Log() const
    {
        std::fflush(stderr);
        return ReadFile(m_LogPath);
    }

    // Host passes until `done` holds; false when the limit passed first or
    // the host ended.
    bool RunUntil(std::chrono::seconds limit, const std::function<bool()>& done)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (done())
                return true;
            if (!m_Host->RunOnce())
                return done();
        }
        return done();
    }

    // Runs `work` on the game thread and pumps the host until it has run.
    // What `work` writes lives in shared state: a late run may outlive the
    // caller's frame.
    bool OnGameThread(std::function<void()> work)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        const bool queued = qf::app::SceneGame::RunOnGameThread([work = std::move(work), done] {
            work();
            done->store(true);
        });
        return queued && RunUntil(kGameThreadLimit, [done] { return done->load(); });
    }

    // Asks `question` on the game thread until it answers true.
    bool WaitFor(std::chrono::seconds limit, std::function<bool()> question)
    {
        auto answer = std::make_shared<std::atomic<bool>>(false);
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (!OnGameThread([answer, question] { answer->store(question()); }))
                m_Host->RunOnce();
            if (answer->load())
                return true;
        }
        return false;
    }

    // Until the log from `from` on holds `text` `count` times.
    bool WaitForLog(std::chrono::seconds limit, size_t from, const std::string& text, int count = 1)
    {
        return RunUntil(limit, [this, from, &text, count] {
            const std::string log = Log();
            int found = 0;
            for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + text.size()))
                ++found;
            return found >= count;
        });
    }

    // The screen's size, asked on the game thread.
    bool ReadScreenSize()
    {
        auto size = std::make_shared<std::pair<std::atomic<int>, std::atomic<int>>>(0, 0);
        const bool asked = OnGameThread([size] {
            if (qf::app::Application* application = qf::app::Application::Get()) {
                size->first = application->GetWidth();
                size->second = application->GetHeight();
            }
        });
        m_Width = size->first;
        m_Height = size->second;
        return asked && m_Width > 0 && m_Height > 0;
    }

    // A finger's tap at a screen point: down, two passes, up.
    void Tap(int x, int y)
    {
        const float fx = (float(x) + 0.5f) / float(m_Width);
        const float fy = (float(y) + 0.5f) / float(m_Height);
        EXPECT_TRUE(Deliver(*m_Host, { HostFinger(SDL_FINGERDOWN, 1, fx, fy) }));
        m_Host->RunOnce();
        EXPECT_TRUE(Deliver(*m_Host, { HostFinger(SDL_FINGERUP, 1, fx, fy) }));
    }
    int GetWidth() const { return m_Width; }
    SDLHost& GetHost() { return *m_Host; }
    int GetHeight() const { return m_Height; }

private:
    DevServicesProcess m_Services;
    std::string m_LogPath;
    int m_SavedStderr = -1;
    HostOptions m_Options;
    AppDelegate m_Delegate { &qf::IApplication::GetApplication };
    std::unique_ptr<SDLHost> m_Host;
    bool m_Ready = false;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace zt
