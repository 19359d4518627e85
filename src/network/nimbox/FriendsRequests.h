// The cloud save service's friend look-ups: the member ids of friends known
// by their social network's ids, and the setting of a player's friends by
// member id.
#pragma once

#include "network/nimbox/SubRequestBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf::app::nimbox {

class LookUpFriendsByFacebookIdRequest : public SubRequest<LookUpFriendsByFacebookIdRequest> {
public:
    explicit LookUpFriendsByFacebookIdRequest(std::vector<int64_t> facebookIds) : m_FacebookIds(std::move(facebookIds)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    const std::vector<int64_t>& GetFacebookIds() const { return m_FacebookIds; }
    // One member id per asked id, in the order asked.
    const std::vector<int32_t>& GetAnswerIds() const { return m_AnswerIds; }

private:
    std::vector<int64_t> m_FacebookIds;
    std::vector<int32_t> m_AnswerIds;
};

class LookUpFriendsByGameCenterIdRequest : public SubRequest<LookUpFriendsByGameCenterIdRequest> {
public:
    explicit LookUpFriendsByGameCenterIdRequest(std::vector<std::wstring> playerIds) : m_PlayerIds(std::move(playerIds)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    const std::vector<std::wstring>& GetPlayerIds() const { return m_PlayerIds; }
    const std::vector<int32_t>& GetAnswerIds() const { return m_AnswerIds; }

private:
    std::vector<std::wstring> m_PlayerIds;
    std::vector<int32_t> m_AnswerIds;
};

class SetFriendsByQtlccIdRequest : public SubRequest<SetFriendsByQtlccIdRequest> {
public:
    explicit SetFriendsByQtlccIdRequest(std::vector<int32_t> memberIds) : m_MemberIds(std::move(memberIds)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    const std::vector<int32_t>& GetMemberIds() const { return m_MemberIds; }

private:
    std::vector<int32_t> m_MemberIds;
};

} // namespace qf::app::nimbox
