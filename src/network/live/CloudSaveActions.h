// The cloud save's three actions with their types and logins. The cloud
// save's own work fills their steps in; until then each ends cancelled as
// soon as it runs.
#pragma once

#include "network/OnlineAction.h"

namespace qf::app {

class CheckSaveAction final : public OnlineAction {
public:
    CheckSaveAction() : OnlineAction(OnlineAction_Type_CheckSave, OnlineAction_LoginType_Facebook) {}
    void Run() override;
    void Retry() override { Run(); }
};

class UploadSaveAction final : public OnlineAction {
public:
    UploadSaveAction() : OnlineAction(OnlineAction_Type_UploadSave, OnlineAction_LoginType_Facebook) {}
    void Run() override;
    void Retry() override { Run(); }
};

class DownloadSaveAction final : public OnlineAction {
public:
    explicit DownloadSaveAction(bool onlyIfChanged)
        : OnlineAction(OnlineAction_Type_DownloadSave, OnlineAction_LoginType_Facebook), m_OnlyIfChanged(onlyIfChanged)
    {
    }
    void Run() override;
    void Retry() override { Run(); }
    bool IsOnlyIfChanged() const { return m_OnlyIfChanged; }

private:
    bool m_OnlyIfChanged;
};

} // namespace qf::app
