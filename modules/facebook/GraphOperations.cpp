// The Graph operations and dialogs.
#include "facebook/GraphOperations.h"

#include "facebook/Module.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace qf::facebook {

namespace {

// Sends the module's Graph requests and web dialogs and turns their answers into future results. A
// public function fills a future and passes it to AddRequest with a submit function. That function
// ties the shared request or dialog delegate to the future and a done callback, then calls the
// client. The done callback casts the future back to its own type, stores what the answer gave and
// ends it as finished or failed. Since the operations share one delegate of each kind, setFuture
// has to run before the client is called.
std::string Utf8(const String& text)
{
    const CString narrow = StringToCString(text);
    return std::string(narrow.data(), narrow.size());
}

// --- friends -------------------------------------------------------------

// A request that did not load has its failure handled (the future fails)
// and gives false; a loaded one gives its answer, null unless an object.
bool TakeLoadedObject(FutureDelegate* delegate, FutureBase* future, const rapidjson::Value*& result)
{
    auto* request = static_cast<RequestDelegate*>(delegate);
    if (request->m_ResultType != RequestDelegate::Result_Loaded) {
        // HandleError already fails the future, so a caller that gets false must return without
        // ending it again. An absent error is passed on as null.
        HandleError(request->m_Error ? &*request->m_Error : nullptr, future);
        return false;
    }
    // The pointer borrows from the delegate's m_Result, so the done callbacks copy what they need
    // before they finish the future.
    result = request->m_Result && request->m_Result->IsObject() ? request->m_Result.get() : nullptr;
    return true;
}

void GetFriends_Done(FutureDelegate* delegate, FutureBase* future)
{
    auto* friends = static_cast<GetFriendsFuture*>(future);
    const rapidjson::Value* result = nullptr;
    if (!TakeLoadedObject(delegate, future, result))
        return;
    if (result) {
        const auto data = result->FindMember("data");
        if (data != result->MemberEnd() && data->value.IsArray()) {
            for (const rapidjson::Value& entry : data->value.GetArray()) {
                // A stray entry is skipped without failing the list: an object, a 7 and another
                // object give two friends, in the answer's order.
                if (!entry.IsObject())
                    continue;
                Ref<FacebookUser> user(new FacebookUser);
                SetupUserFromDictionary(*user, entry);
                friends->m_Friends.push_back(user);
            }
        }
    }
    // Reached with an empty list too: a loaded answer without a "data" array is a success with no
    // friends.
    RequestFinished(future);
}

void GetFriends_Submit(FutureBase* future)
{
    // The delegate is set up first because a client may answer before SendRequest returns.
    GetRequestDelegate().setFuture(future, GetFriends_Done);
    GetFacebookObject().SendRequest(GraphRequest{ "me/friends", { { "fields", "installed,name,first_name" } }, "" },
                                    &GetRequestDelegate());
}

// --- photo upload ----------------------------------------------------------

// A publish permission the user has not granted fails the request at once.
bool RequirePublish(FutureBase* future)
{
    GetPermissions().AddRequestPermission(Permission_PublishStream);
    // The check covers the whole wanted set, so an ungranted additional permission refuses the
    // request as well, even when publishing itself is granted.
    if (GetPermissions().ArePermissionsGranted())
        return true;
    // FutureBase has no m_Error, hence the cast across to ResultInfo. The error is stored before
    // RequestFailed so that it is in place when the future fails.
    if (auto* info = dynamic_cast<ResultInfo*>(future))
        info->m_Error = Error_PermissionDenied;
    RequestFailed(future);
    return false;
}

void UploadPhoto_Done(FutureDelegate* delegate, FutureBase* future)
{
    auto* upload = static_cast<UploadPhotoFuture*>(future);
    const rapidjson::Value* result = nullptr;
    if (!TakeLoadedObject(delegate, future, result))
        return;
    if (result) {
        const auto id = result->FindMember("id");
        // The id may come as a number or as text. Text is read as a 64-bit integer, so
        // "9007199254740993" keeps its last digit, which a double would lose. Without an id the
        // upload still finishes and m_PhotoId stays -1.
        if (id != result->MemberEnd()) {
            if (id->value.IsInt64())
                upload->m_PhotoId = id->value.GetInt64();
            else if (id->value.IsString())
                upload->m_PhotoId = std::strtoll(id->value.GetString(), nullptr, 10);
        }
    }
    RequestFinished(future);
}

void UploadPhoto_Submit(FutureBase* future)
{
    auto* upload = static_cast<UploadPhotoFuture*>(future);
    // Checked before the picture is encoded, so a refused upload costs no JPEG work. The future
    // has already failed when this returns.
    if (!RequirePublish(future))
        return;
    std::vector<uint8_t> jpeg;
    if (upload->m_Image)
        jpeg = upload->m_Image->ToJPEG(1.0f);
    if (jpeg.empty()) {
        // Nothing to send: a missing or unencodable picture fails here rather
        // than uploading an empty photo.
        upload->m_Error = Error_GeneralError;
        RequestFailed(future);
        return;
    }
    // The string only carries the raw bytes; it is built from a range, so zero bytes inside the
    // JPEG are kept.
    Parameters parameters{ { "source", std::string(jpeg.begin(), jpeg.end()) } };
    if (!upload->m_Caption.empty())
        parameters.emplace_back("message", Utf8(upload->m_Caption));
    RequestDelegate& delegate = GetRequestDelegate();
    delegate.setFuture(future, UploadPhoto_Done);
    // A time-out applies to requests created after it is set, so this has to come before
    // SendRequest.
    delegate.setRequestTimeout(kUploadTimeoutSeconds);
    GetFacebookObject().SendRequest(GraphRequest{ "me/photos", std::move(parameters), "POST" }, &delegate);
}

// --- dialogs ---------------------------------------------------------------

void Dialog_Done(FutureDelegate* delegate, FutureBase* future)
{
    auto* dialog = static_cast<DialogDelegate*>(delegate);
    // Feed posts and invites both end here, so the error is reached through ResultInfo and not
    // through either future type.
    auto* info = dynamic_cast<ResultInfo*>(future);
    switch (dialog->m_ResultType) {
    case DialogDelegate::Result_Completed:
        RequestFinished(future);
        return;
    case DialogDelegate::Result_NotCompleted:
        if (info)
            info->m_Error = Error_UserCancelled;
        RequestFailed(future);
        return;
    // Takes a failed dialog and any other outcome. HandleError is not used, so a dialog failure
    // leaves the session alone.
    default:
        if (info)
            info->m_Error = Error_GeneralError;
        RequestFailed(future);
        return;
    }
}

void ShowFeedDialog_Submit(FutureBase* future)
{
    if (!RequirePublish(future))
        return;
    DialogDelegate& delegate = GetDialogDelegate();
    delegate.setFuture(future, Dialog_Done);
    GetFacebookObject().OpenDialog("feed", GetParameters(*static_cast<FeedPostFuture*>(future)), &delegate);
}

void ShowInviteDialog_Submit(FutureBase* future)
{
    auto* invite = static_cast<AppRequestFuture*>(future);
    Parameters parameters{ { "message", Utf8(invite->m_Message) }, { "filters", "app_non_users" } };
    // "data" is left out when empty, while "message" is sent even if it is empty.
    if (!invite->m_Data.empty())
        parameters.emplace_back("data", Utf8(invite->m_Data));
    DialogDelegate& delegate = GetDialogDelegate();
    delegate.setFuture(future, Dialog_Done);
    GetFacebookObject().OpenDialog("apprequests", parameters, &delegate);
}

} // namespace

Ref<GetFriendsFuture> GetFriends()
{
    Ref<GetFriendsFuture> future(new GetFriendsFuture);
    AddRequest(future.get(), GetFriends_Submit);
    return future;
}

Ref<UploadPhotoFuture> UploadPhoto(std::shared_ptr<const PlatformImage> image, const String& caption)
{
    Ref<UploadPhotoFuture> future(new UploadPhotoFuture);
    future->m_Image = std::move(image);
    future->m_Caption = caption;
    // The picture and caption are stored before queuing, because the submit function reads them
    // and may run before AddRequest returns.
    AddRequest(future.get(), UploadPhoto_Submit);
    return future;
}

Permission UploadPhotoPermission() { return Permission_PublishStream; }

void ShowFeedDialog(FeedPostFuture* future)
{
    AddRequest(future, ShowFeedDialog_Submit);
}

Permission ShowFeedDialogPermission() { return Permission_PublishStream; }

Ref<AppRequestFuture> ShowInviteDialog(const String& message)
{
    Ref<AppRequestFuture> future(new AppRequestFuture);
    future->m_Message = message;
    AddRequest(future.get(), ShowInviteDialog_Submit);
    return future;
}

Parameters GetParameters(const FeedPostFuture& future)
{
    Parameters parameters;
    // The rows point at the future's own strings and their order is the order of the output; empty
    // ones are dropped in the loop below.
    const std::pair<const char*, const String*> optional[] = {
        { "message", &future.m_Message }, { "picture", &future.m_Picture }, { "link", &future.m_Link },
        { "name", &future.m_Name },       { "caption", &future.m_Caption },
    };
    for (const auto& [name, value] : optional) {
        if (!value->empty())
            parameters.emplace_back(name, Utf8(*value));
    }
    // "description" is the one entry that is present in every result: a future with nothing filled
    // in gives just a single space here.
    parameters.emplace_back("description", future.m_Description.empty() ? std::string(" ") : Utf8(future.m_Description));
    if (!future.m_ActionLinks.empty()) {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        writer.StartArray();
        // Each link becomes one object of a JSON array, such as [{"name":"Gift","link":"g"}]. The
        // writer escapes quotes inside the text, so the strings need no preparation.
        for (const FeedPostFuture::ActionLink& action : future.m_ActionLinks) {
            const std::string name = Utf8(action.m_Name);
            const std::string link = Utf8(action.m_Link);
            writer.StartObject();
            writer.Key("name");
            writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
            writer.Key("link");
            writer.String(link.c_str(), static_cast<rapidjson::SizeType>(link.size()));
            writer.EndObject();
        }
        writer.EndArray();
        parameters.emplace_back("actions", text.GetString());
    }
    // 0 means no recipient and leaves "to" out; 42 is sent as "42".
    if (future.m_To != 0)
        parameters.emplace_back("to", Utf8(FacebookIdToString(future.m_To)));
    return parameters;
}

} // namespace qf::facebook
