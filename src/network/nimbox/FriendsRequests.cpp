// The look-ups' messages. Their answer holds one value per asked id and no
// count: an answer short of one leaves the answer ids as they were.
#include "network/nimbox/FriendsRequests.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "qf/String.h"

namespace qf::app::nimbox {

namespace {

// Packs friend ids for the service and reads back the member ids it answers with. The look-ups
// share this reader, which takes the number of values from the ids that were asked, as the answer
// carries no count; the asked list must therefore not change in between. The setting of friends
// only sends and has no answer of its own to read.
bool ReadAnswerIds(NB_BinaryBlob_Class& blob, size_t count, std::vector<int32_t>& out)
{
    std::vector<int32_t> ids;
    ids.reserve(count);
    // Reading on after the end is harmless, as it yields zeros, so one overrun check after the
    // loop covers all values.
    for (size_t i = 0; i < count; ++i)
        ids.push_back(blob.UnpackInt32());
    if (blob.IsOverrun())
        return false;
    // Appends to what is there, so the answer ids match the asked ones by index only if the vector
    // was empty before.
    out.insert(out.end(), ids.begin(), ids.end());
    return true;
}

} // namespace

void LookUpFriendsByFacebookIdRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_LookUpFriendsByFacebookId_Class");
    blob.PackInt32(int32_t(m_FacebookIds.size()));
    // These ids have 64 bits and would not fit PackInt32, so they travel as strings.
    for (int64_t id : m_FacebookIds)
        blob.PackString(LongLongToCString(id));
}

bool LookUpFriendsByFacebookIdRequest::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    return ReadAnswerIds(blob, m_FacebookIds.size(), m_AnswerIds);
}

void LookUpFriendsByGameCenterIdRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_LookUpFriendsByGameCenterId_Class");
    blob.PackInt32(int32_t(m_PlayerIds.size()));
    // The id is passed on as a C string, so it ends at its first zero character.
    for (const std::wstring& id : m_PlayerIds)
        blob.PackString(StringToCString(String(id.c_str())).c_str());
}

bool LookUpFriendsByGameCenterIdRequest::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    return ReadAnswerIds(blob, m_PlayerIds.size(), m_AnswerIds);
}

void SetFriendsByQtlccIdRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_SetFriendsByQtlccId_Class");
    blob.PackInt32(int32_t(m_MemberIds.size()));
    // Member ids have 32 bits and go as plain integers, four bytes each.
    for (int32_t id : m_MemberIds)
        blob.PackInt32(id);
}

} // namespace qf::app::nimbox
