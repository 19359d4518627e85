// What the host's tests share: a platform delegate that records every
// broadcast it hears, a stand-in application that registers it, and a clock
// the tests move by hand.
#pragma once

#include "qf/IPlatformDelegate.h"
#include "qf/Platform.h"
#include "qf/application/IApplication.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <rapidjson/document.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zt {

class RecordingPlatformDelegate : public qf::IPlatformDelegate {
public:
    using Calls = std::vector<std::string>;

    // What was heard since the last call, in order.
    Calls Take()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        Calls calls;
        calls.swap(m_Calls);
        return calls;
    }

    void OnCreate() override { Note("Create"); }
    void OnDestroy() override { Note("Destroy"); }
    void OnDestroyThreadUnsafe() override { Note("DestroyThreadUnsafe"); }
    void OnActivate() override { Note("Activate"); }
    void OnActivateThreadUnsafe() override { Note("ActivateThreadUnsafe"); }
    void OnDeactivate() override { Note("Deactivate"); }
    void OnDeactivateThreadUnsafe() override { Note("DeactivateThreadUnsafe"); }
    void OnSuspend() override { Note("Suspend"); }
    void OnSuspendThreadUnsafe() override { Note("SuspendThreadUnsafe"); }
    void OnResume() override { Note("Resume"); }
    void OnResumeThreadUnsafe() override { Note("ResumeThreadUnsafe"); }
    void OnMemoryWarning() override { Note("MemoryWarning"); }
    void OnOrientationChange() override { Note("OrientationChange"); }
    void OnMusicPlayerStateChange() override { Note("MusicPlayerStateChange"); }
    void OnRegisterDeviceToken() override { Note("RegisterDeviceToken"); }
    // Ticks come from the run loop, not from the host.
    void OnRunLoopTick() override {}
    void OnLocalNotificationReceived(const qf::CString& name) override
    {
        Note("LocalNotification " + std::string(name.c_str()));
    }
    void OnRemoteNotificationReceived(void* payload) override
    {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        static_cast<const rapidjson::Value*>(payload)->Accept(writer);
        Note("RemoteNotification " + std::string(text.GetString()));
    }
    void OnOpenURL(const qf::String& url) override { Note("OpenURL " + std::string(qf::StringToCString(url).c_str())); }

private:
    void Note(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Calls.push_back(call);
    }

    std::mutex m_Lock;
    Calls m_Calls;
};

inline RecordingPlatformDelegate& Recorder()
{
    static RecordingPlatformDelegate* s_Recorder = new RecordingPlatformDelegate;
    return *s_Recorder;
}

// The application the launch constructs: it only registers the recorder with
// the platform, as a game registers its delegate.
inline qf::IApplication* MakeRecordingApplication()
{
    struct RecordingApplication : qf::IApplication {};
    static RecordingApplication* s_Application = [] {
        if (qf::Platform* platform = qf::Platform::GetPlatform())
            platform->AddPlatformDelegate(&Recorder());
        return new RecordingApplication;
    }();
    return s_Application;
}

// Monotonic milliseconds that only the test moves.
inline std::atomic<uint64_t>& ManualTime()
{
    static std::atomic<uint64_t> s_Time{100000};
    return s_Time;
}

inline uint64_t ManualClock()
{
    return ManualTime().load();
}

} // namespace zt
