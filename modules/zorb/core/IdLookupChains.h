// The chains that answer who a user is on the game back-end and record that
// the player owns this game, from the social cache where it can and the
// server for what is missing.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// The most entries of one answer's list a chain reads; the rest is ignored.
inline constexpr size_t kMaxAnswerEntries = 1000;

class CRGetRuckusIds : public ChainedRequest {
public:
    void initWithConfluoIds(const IdList& confluoIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    IdList m_ConfluoIds;
    IdList m_ConfluoIdsToRequest;
    Value m_CompletedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;

private:
    void BuildResult();
};

class CRGetConfluoIdsWithNodusIds : public ChainedRequest {
public:
    void initWithNodusIds(const IdList& nodusIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    IdList m_NodusIds;
    IdList m_NodusIdsToRequest;
    Value m_CompletedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;

private:
    void BuildResult();
};

// The games a set of users own, each with its description: the owned-games
// request for the users not cached, then a game-info chain for their games.
class CRGetGamesOwned : public ChainedRequest {
public:
    void initWithConfluoIds(const IdList& confluoIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    IdList m_confluoIds;
    IdList m_confluoIdsToRequest;
    Value m_gameInfos;
    Value m_completedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;

private:
    void BuildResult();
};

class CRGetGameInfo : public ChainedRequest {
public:
    void initWithSellIds(const std::vector<int>& sellIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::vector<int> m_sellIds;
    std::vector<int> m_sellIdsToRequest;
    Value m_completedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;

private:
    void BuildResult();
};

class CRSetOwnedGame : public ChainedRequest {
public:
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    Value m_CompletedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;
};

// Whether the current user owns (has installed) the maker's game of a sell
// id: "1" or "0" under the caller's success event, the server's code under
// its error event, event 37 with nothing on a server error.
class CRDidInstallApp : public ChainedRequest {
public:
    void initWithSellId(const std::string& sellId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    int m_State = 1;
    int m_PendingRequestId = -1;
    std::string m_CompletedResults;
    std::string m_SellId;
};

} // namespace zorb
