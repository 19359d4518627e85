// The platform delegate interface: a delegate that implements only the pure
// operations can be made, and the operations with defaults deliver nothing.
#include "qf/IPlatformDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Implements exactly the pure operations (it would not compile or could not
// be made otherwise) and records each call by name.
class PureOnlyDelegate : public qf::IPlatformDelegate {
public:
    std::vector<std::string> m_Calls;

    void OnCreate() override { m_Calls.push_back("OnCreate"); }
    void OnDestroy() override { m_Calls.push_back("OnDestroy"); }
    void OnDestroyThreadUnsafe() override { m_Calls.push_back("OnDestroyThreadUnsafe"); }
    void OnActivate() override { m_Calls.push_back("OnActivate"); }
    void OnActivateThreadUnsafe() override { m_Calls.push_back("OnActivateThreadUnsafe"); }
    void OnDeactivate() override { m_Calls.push_back("OnDeactivate"); }
    void OnDeactivateThreadUnsafe() override { m_Calls.push_back("OnDeactivateThreadUnsafe"); }
    void OnSuspend() override { m_Calls.push_back("OnSuspend"); }
    void OnSuspendThreadUnsafe() override { m_Calls.push_back("OnSuspendThreadUnsafe"); }
    void OnResume() override { m_Calls.push_back("OnResume"); }
    void OnResumeThreadUnsafe() override { m_Calls.push_back("OnResumeThreadUnsafe"); }
    void OnMemoryWarning() override { m_Calls.push_back("OnMemoryWarning"); }
    void OnOrientationChange() override { m_Calls.push_back("OnOrientationChange"); }
    void OnMusicPlayerStateChange() override { m_Calls.push_back("OnMusicPlayerStateChange"); }
    void OnRegisterDeviceToken() override { m_Calls.push_back("OnRegisterDeviceToken"); }
    void OnRunLoopTick() override { m_Calls.push_back("OnRunLoopTick"); }
};

TEST(IPlatformDelegate, OperationsWithDefaultsDeliverNothing)
{
    PureOnlyDelegate delegate;
    qf::IPlatformDelegate& base = delegate;
    base.OnLocalNotificationReceived("reminder");
    base.OnRemoteNotificationReceived(nullptr);
    base.OnPipeMessageReceived("message");
    base.OnPreRender();
    base.OnOpenURL(L"zebtown://open");
    base.OnBlock();
    base.OnUnblock();
    EXPECT_TRUE(delegate.m_Calls.empty());
}

} // namespace
