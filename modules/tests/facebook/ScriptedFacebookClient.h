// A social network client for tests: a session in memory, authorisation
// answered as scripted (through an opened URL, as the browser would), and
// Graph requests and dialogs answered by the test. Records what was asked.
#pragma once

#include "facebook/FutureDelegate.h"
#include "facebook/IClient.h"
#include "facebook/URLParameters.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qf::facebook::scripted {

// Keeps one session (token and expiry) in memory and plays both the network and the browser for
// the code under test. Authorisation builds the URL its scripted outcome calls for and feeds it to
// the same URL handler a real return would use, which updates the session and tells the session
// delegate. Graph requests use up queued answers on the spot, or wait for the test to supply one.
// Dialogs and timeouts are only recorded. The session delegate is held by reference and must
// outlive the client.
class ScriptedFacebookClient : public IClient {
public:
    enum class Authorise { Allow, Cancel, Fail, NoAnswer };

    ScriptedFacebookClient(std::string appId, SessionDelegate& session) : m_AppId(std::move(appId)), m_Session(session) {}

    std::string GetAccessToken() const override { return m_Token; }
    void SetAccessToken(const std::string& token) override { m_Token = token; }
    std::optional<double> GetExpirationDate() const override { return m_Expiry; }
    void SetExpirationDate(std::optional<double> expiry) override { m_Expiry = expiry; }
    bool IsSessionValid() const override
    {
        // Without an expiry the token counts as invalid, and so does one whose expiry equals the
        // current second.
        return !m_Token.empty() && m_Expiry && *m_Expiry > static_cast<double>(std::time(nullptr));
    }
    // Unlike Logout, this counts the call and tells the session delegate nothing.
    void InvalidateSession() override
    {
        m_Token.clear();
        m_Expiry.reset();
        ++m_Invalidations;
    }

    void Authorize(const std::vector<std::string>& permissions) override
    {
        // Recorded before the outcome is played, because the delegate is called back before
        // Authorize returns.
        m_Authorisations.push_back(permissions);
        switch (m_AuthoriseOutcome) {
        case Authorise::Allow:
            HandleOpenURL(AuthorizeURL() + "#access_token=scripted-token&expires_in=3600");
            break;
        case Authorise::Cancel:
            HandleOpenURL(AuthorizeURL() + "?error_reason=user_denied&error=access_denied");
            break;
        case Authorise::Fail:
            HandleOpenURL(AuthorizeURL() + "?error=server_error");
            break;
        case Authorise::NoAnswer:
            // The log-in stays open; a test can finish it later by calling HandleOpenURL itself.
            break;
        }
    }
    void Logout() override
    {
        m_Token.clear();
        m_Expiry.reset();
        m_Session.clientDidLogout();
    }
    bool HandleOpenURL(const std::string& url) override
    {
        if (url.rfind(AuthorizeURL(), 0) != 0)
            return false;
        const auto parameters = ParseURLParameters(url);
        if (parameters && parameters->count("access_token")) {
            m_Token = parameters->at("access_token");
            // The lifetime is fixed at an hour from now; the URL's expires_in is not read.
            m_Expiry = static_cast<double>(std::time(nullptr)) + 3600.0;
            m_Session.clientDidLogin();
        } else {
            // Only the reason "user_denied" counts as a cancel. The Fail outcome's URL has no
            // error_reason, so the delegate gets false.
            const bool cancelled = parameters && parameters->count("error_reason")
                && parameters->at("error_reason") == "user_denied";
            m_Session.clientDidNotLogin(cancelled);
        }
        return true;
    }

    // An extension waits for AnswerExtension.
    void ExtendAccessToken(ExtendCompletion done) override
    {
        ++m_Extensions;
        m_PendingExtension = std::move(done);
    }
    // Answers the waiting extension: the renewed token and expiry, or (none)
    // a failure that leaves the session as it is.
    void AnswerExtension(const std::optional<std::pair<std::string, double>>& renewed)
    {
        ExtendCompletion done = std::move(m_PendingExtension);
        // Emptied before the completion runs, so an extension asked for from inside it is kept for
        // the next answer.
        m_PendingExtension = nullptr;
        if (!done)
            return;
        if (renewed) {
            m_Token = renewed->first;
            m_Expiry = renewed->second;
        }
        done(renewed.has_value());
    }

    // Each request takes the next scripted answer; without one it waits for
    // AnswerPending.
    void SendRequest(const GraphRequest& request, RequestDelegate* delegate) override
    {
        m_Requests.push_back(request);
        // There is one waiting slot: a later request replaces the one still waiting, though
        // m_Requests keeps both.
        m_PendingRequest = request;
        m_PendingDelegate = delegate;
        if (m_Answers.empty())
            return;
        Answer answer = std::move(m_Answers.front());
        // Taken off the queue before it is delivered, so a request the delegate sends from its
        // callback gets the following answer. That callback runs before SendRequest returns.
        m_Answers.pop_front();
        AnswerPending(answer);
    }
    void OpenDialog(const std::string& name, const Parameters& parameters, DialogDelegate* delegate) override
    {
        // The delegate is only stored; a test answers the dialog through m_DialogDelegate.
        m_Dialogs.push_back({ name, parameters });
        m_DialogDelegate = delegate;
    }
    void SetRequestTimeout(float seconds) override { m_Timeouts.push_back(seconds); }
    // A reset is recorded as -1, in order among the timeouts set.
    void ResetRequestTimeout() override { m_Timeouts.push_back(-1.0f); }

    // An answer: a JSON text that loads, or an error.
    struct Answer {
        std::string m_Json;
        std::optional<ClientError> m_Error;
    };
    static Answer Loaded(std::string json) { return Answer{ std::move(json), std::nullopt }; }
    static Answer Failed(ClientError error) { return Answer{ "", std::move(error) }; }
    // A batch answer whose bodies are the given JSON texts.
    static Answer Batch(const std::vector<std::string>& bodies)
    {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        writer.StartArray();
        for (const std::string& body : bodies) {
            writer.StartObject();
            writer.Key("code");
            writer.Int(200);
            writer.Key("body");
            // Each body goes in as a JSON string, not as nested JSON: the single body {} gives
            // [{"code":200,"body":"{}"}].
            writer.String(body.c_str(), static_cast<rapidjson::SizeType>(body.size()));
            writer.EndObject();
        }
        writer.EndArray();
        return Loaded(text.GetString());
    }

    void AnswerPending(const Answer& answer)
    {
        RequestDelegate* delegate = m_PendingDelegate;
        // Cleared first, so one request is answered at most once and a request sent from the
        // callback can take the slot.
        m_PendingDelegate = nullptr;
        if (!delegate)
            return;
        if (answer.m_Error) {
            delegate->requestFailed(m_PendingRequest, *answer.m_Error);
            return;
        }
        auto document = std::make_shared<rapidjson::Document>();
        // The parse result is not checked here: malformed text still reaches requestLoaded, as a
        // document carrying its parse error.
        document->Parse(answer.m_Json.c_str(), answer.m_Json.size());
        delegate->requestLoaded(m_PendingRequest, std::move(document));
    }

    std::string AuthorizeURL() const { return "fb" + m_AppId + "://authorize"; }

    std::string m_AppId;
    SessionDelegate& m_Session;
    std::string m_Token;
    std::optional<double> m_Expiry;
    int m_Invalidations = 0;
    Authorise m_AuthoriseOutcome = Authorise::Allow;
    std::vector<std::vector<std::string>> m_Authorisations;
    std::deque<Answer> m_Answers;
    std::vector<GraphRequest> m_Requests;
    GraphRequest m_PendingRequest;
    RequestDelegate* m_PendingDelegate = nullptr;
    std::vector<std::pair<std::string, Parameters>> m_Dialogs;
    DialogDelegate* m_DialogDelegate = nullptr;
    std::vector<float> m_Timeouts;
    int m_Extensions = 0;
    ExtendCompletion m_PendingExtension;
};

} // namespace qf::facebook::scripted
