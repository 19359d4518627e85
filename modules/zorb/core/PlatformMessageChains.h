// The chains that fetch the texts the account platform shows around the
// game: the message shown while the platform is switched off for the game
// (falling back to the last one received, then to the page shipped with the
// game), and the messages of the platform's corner logo with the caller's
// values filled into their tokens.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The shipped disabled-platform page of `language` ("/published/zorb/
// velora_disabled_message_<language>.html"); none when the language is not
// a language code or the page cannot be read.
std::optional<std::string> ReadShippedDisabledMessagePage(const std::string& language);

class CRGetVeloraDisabledMessage : public ChainedRequest {
public:
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    // The cached message, else the shipped page, as a result; none when
    // there is neither.
    static std::optional<Value> buildResultDictionaryFromLocal();

    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

class CRGetLogoMessages : public ChainedRequest {
public:
    void initWithMessageType(const std::string& messageType, const Value& tokenReplacements);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_state == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_state >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_pendingRequestId; }

    bool isGlobalMessage() const;
    void replaceTokens();

    int m_state = 1;
    int m_pendingRequestId = -1;
    std::string m_messageType;
    Value m_tokenReplacements;
    std::string m_Language;
    Value m_completedResults;
};

} // namespace zorb
