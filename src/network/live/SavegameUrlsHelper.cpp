// The storage URL cache: the fetch is one bulk request of the login's
// authentication and the URL hand-out.
#include "network/live/SavegameUrlsHelper.h"

#include "network/live/LoginManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "savegame/SaveGame.h"

namespace qf::app {

// Answers from the current save when it holds both URLs and no fresh fetch was asked for, calling
// the continuation before Update returns. Otherwise the continuation is stored and a bulk request
// goes out: the sub-request's callback writes the URLs into the save, and the bulk callback then
// resumes the continuation. On a failure the glue halts the action and the continuation is not
// called.
void SavegameUrlsHelper::Update(OnlineAction* action, Continuation continuation)
{
    m_Refreshed = false;
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const bool cached = save && !save->GetCloud().GetSavegameHeadersUrl().empty() &&
                        !save->GetCloud().GetSavegameDownloadUrl().empty();
    if (cached && !m_ForceUpdate) {
        continuation();
        return;
    }
    m_Continuation = std::move(continuation);
    StartUpdate(action);
}

void SavegameUrlsHelper::StartUpdate(OnlineAction* action)
{
    // Cleared when the fetch starts, so a request for fresh URLs made while it is under way counts
    // for the next Update.
    m_ForceUpdate = false;
    m_Refreshed = true;
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // The callbacks share ownership of the action but capture this helper as a plain pointer, so
    // the helper has to outlive the request.
    const Ref<OnlineAction> held(action);
    nimbox::NimboxRequestBuilder builder;
    manager->GetLoginManager().AuthenticateRequest(action, builder);
    builder.GetSavegameDownloadUrls(NimboxSubRequestCallback<nimbox::GetSavegameDownloadUrlsRequest>(
        held, [this](nimbox::GetSavegameDownloadUrlsRequest* request) { AfterGetSavegameDownloadUrlsRequest(request); }));
    Ref<nimbox::BulkRequest> bulk = builder.GetBulkRequest();
    bulk->SetCallback(
        NimboxBulkRequestCallback(held, [this](nimbox::BulkRequest* request) { AfterBulkRequest(request); }));
    manager->SubmitHttpRequest(action, bulk, OnlineAction_Error_NimboxConnectionFailed);
}

void SavegameUrlsHelper::AfterGetSavegameDownloadUrlsRequest(nimbox::GetSavegameDownloadUrlsRequest* request)
{
    if (std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        save->GetCloud().SetSavegameHeadersUrl(request->GetHeadersUrl());
        save->GetCloud().SetSavegameDownloadUrl(request->GetDownloadUrl());
    }
}

void SavegameUrlsHelper::AfterBulkRequest(nimbox::BulkRequest*)
{
    // Taken first: the continuation may start the next fetch.
    Continuation continuation = std::move(m_Continuation);
    // A moved-from std::function has an unspecified value, so the member is emptied explicitly.
    m_Continuation = nullptr;
    if (continuation)
        continuation();
}

} // namespace qf::app
