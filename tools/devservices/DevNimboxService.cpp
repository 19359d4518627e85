// The dev cloud save service's answers. A request that does not unbox or
// read as the client writes it gets 400, not a made-up answer, so that a
// client's wire fault shows in its tests.
#include "DevNimboxService.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"

#include <fstream>
#include <sstream>

namespace zt {

using qf::app::nimbox::NB_BinaryBlob_Class;

namespace {

// Answers the client's bulk request against a table of members in memory. Answer takes two boxes
// off the body, cuts out each sub-request by its length, hands it to AnswerSubRequest and boxes
// the collected results. A Call lives for one bulk request and carries the member that
// AnswerAuthentication found, so an authentication has to come before the sub-requests that need a
// member. Answer holds m_Lock through that whole loop, and the methods it calls rely on this and
// take no lock. A negative result means a malformed message and turns the whole answer into a 400.
constexpr int32_t kMaxSubRequests = 256;

// Takes an optional minus sign and then digits only: "-12" passes, while "+12", " 12", "12a" and a
// lone "-" do not. A refusal leaves `out` as it was.
bool NimboxParseNumber(const std::string& text, int64_t& out)
{
    if (text.empty() || text.size() > 19)
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    out = std::stoll(text);
    return true;
}

bool NimboxParse32(const std::string& text, int32_t& out)
{
    int64_t value = 0;
    // The text is read as 64 bits first, so 3000000000 is refused here instead of wrapping to a
    // negative 32-bit number.
    if (!NimboxParseNumber(text, value) || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

HttpAnswer NimboxStatus(int status)
{
    HttpAnswer answer;
    answer.m_Status = status;
    answer.m_ContentType = "text/plain";
    answer.m_Body = HttpReasonPhrase(status);
    return answer;
}

// A sub-request's bytes of the message: its length, then that many bytes.
bool NimboxTakePart(NB_BinaryBlob_Class& in, NB_BinaryBlob_Class& part)
{
    // A negative length turns into a huge unsigned one (-1 becomes 4294967295), so the one
    // comparison with the bytes left refuses it too.
    const uint32_t length = uint32_t(in.UnpackInt32());
    if (in.IsOverrun() || length > in.GetRemaining())
        return false;
    part = NB_BinaryBlob_Class(reinterpret_cast<const char*>(in.GetData() + in.GetPosition()), length);
    // Steps over the part, so that the next call starts at the next length whatever the reader of
    // this part consumes.
    in.SetPosition(in.GetPosition() + length);
    return true;
}

} // namespace

DevNimboxService::DevNimboxService(const std::string& answersFolder)
{
    std::ifstream in(answersFolder + "/nimbox/members.txt");
    std::ostringstream text;
    // An empty file skips the load, because inserting an empty buffer sets the fail bit of `text`.
    // The load's result is not looked at: a malformed file also leaves the table empty.
    if (in && text << in.rdbuf())
        LoadMembers(text.str());
}

bool DevNimboxService::LoadMembers(const std::string& text)
{
    // The lines are gathered in a local map and put in place only after the last one has parsed,
    // so a false return leaves the earlier members as they were.
    std::map<int32_t, Member> members;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        if (f.empty())
            continue;
        Member member;
        // The field count is tested first, which keeps the indexing inside the vector. A Facebook
        // id of "-" is stored as 0, the value the friend lookup takes as none.
        if (f.size() != 8 || !NimboxParse32(f[0], member.m_Id) || !NimboxParseNumber(f[2] == "-" ? "0" : f[2], member.m_FacebookId)
            || !NimboxParse32(f[4], member.m_TownValue) || !NimboxParse32(f[5], member.m_ZebCount)
            || !NimboxParse32(f[6], member.m_Level))
            return false;
        member.m_FacebookToken = f[1] == "-" ? "" : f[1];
        member.m_GameCenterPlayer = f[3] == "-" ? "" : f[3];
        if (f[7] != "-") {
            std::istringstream ids(f[7]);
            for (std::string id; std::getline(ids, id, ',');) {
                int32_t friendId = 0;
                // "2,3" gives 2 and 3, while "2,,3" has an empty id in the middle and fails the
                // whole load.
                if (!NimboxParse32(id, friendId))
                    return false;
                member.m_Friends.push_back(friendId);
            }
        }
        // A second line with the same id replaces the first.
        members[member.m_Id] = member;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Members = std::move(members);
    return true;
}

// The pointer leads into m_Members, so it may be used only while the caller holds m_Lock:
// LoadMembers replaces the map.
DevNimboxService::Member* DevNimboxService::FindMember(int32_t id)
{
    auto found = m_Members.find(id);
    return found == m_Members.end() ? nullptr : &found->second;
}

HttpAnswer DevNimboxService::Answer(const HttpRequest& request, int32_t bulkStatus)
{
    NB_BinaryBlob_Class in(request.m_Body.data(), unsigned(request.m_Body.size()));
    if (request.m_Body.empty() || !in.UnboxData() || !in.UnboxData())
        return NimboxStatus(400);
    // A forced status still needs a body that unboxes, but no sub-request is run and no member
    // changes.
    if (bulkStatus != 0) {
        NB_BinaryBlob_Class out;
        out.PackInt32(bulkStatus);
        if (!out.BoxData(NB_BinaryBlob_Class::BoxCompressed) || !out.BoxData(NB_BinaryBlob_Class::BoxScrambled))
            return NimboxStatus(400);
        HttpAnswer answer;
        answer.m_ContentType = "application/octet-stream";
        answer.m_Body.assign(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
        return answer;
    }
    const int32_t count = in.UnpackInt32();
    if (in.IsOverrun() || count < 0 || count > kMaxSubRequests)
        return NimboxStatus(400);
    Call call;
    call.m_StorageBase = "http://" + request.GetHeader("Host") + "/storage/";
    NB_BinaryBlob_Class out;
    out.PackInt32(0);
    std::lock_guard<std::mutex> lock(m_Lock);
    for (int32_t i = 0; i < count; ++i) {
        NB_BinaryBlob_Class part;
        if (!NimboxTakePart(in, part))
            return NimboxStatus(400);
        NB_BinaryBlob_Class answer;
        const int32_t result = AnswerSubRequest(part, answer, call);
        if (result < 0)
            return NimboxStatus(400);
        // Only a result of 0 is followed by a length and an answer; any other result stands alone.
        out.PackInt32(result);
        if (result == 0) {
            out.PackInt32(int32_t(answer.GetSize()));
            out.PackData(answer.GetData(), answer.GetSize());
        }
    }
    // Bytes left after the counted sub-requests refuse the message. The compressed box goes inside
    // the scrambled one, the same order as for a forced status.
    if (in.GetRemaining() != 0 || !out.BoxData(NB_BinaryBlob_Class::BoxCompressed)
        || !out.BoxData(NB_BinaryBlob_Class::BoxScrambled))
        return NimboxStatus(400);
    HttpAnswer answer;
    answer.m_ContentType = "application/octet-stream";
    answer.m_Body.assign(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    return answer;
}

int32_t DevNimboxService::AnswerSubRequest(NB_BinaryBlob_Class& in, NB_BinaryBlob_Class& out, Call& call)
{
    const std::string name = in.UnpackString();
    if (in.IsOverrun())
        return -1;
    if (name == "QTL_AuthenticateMember_Class")
        return AnswerAuthentication(in, out, call);
    // This list keeps unknown names out of the last branch below, which takes whatever is left as
    // a stat update. A new name needs an entry here and a branch of its own.
    static const char* const kMemberOnly[] = {
        "QTL_GetSavegameDownloadUrls_v2_Class", "QTL_GetSavegameUploadUrl_v2_Class",
        "QTL_LookUpFriendsByFacebookId_Class",  "QTL_LookUpFriendsByGameCenterId_Class",
        "QTL_SetFriendsByQtlccId_Class",        "QTL_GetFriendsLeaderboard_Class",
        "QTL_UpdateLeaderboardStat_Class",
    };
    bool known = false;
    for (const char* member : kMemberOnly)
        known = known || name == member;
    if (!known)
        return kNotUnderstood;
    Member* self = FindMember(call.m_Member);
    if (!self)
        return kNeedsAuthentication;
    const std::string saveUrl = call.m_StorageBase + "member-" + std::to_string(self->m_Id) + ".sav";
    if (name == "QTL_GetSavegameDownloadUrls_v2_Class") {
        in.UnpackInt32();
        out.PackString(saveUrl);
        out.PackString(saveUrl);
    } else if (name == "QTL_GetSavegameUploadUrl_v2_Class") {
        in.UnpackString();
        in.UnpackString();
        for (int i = 0; i < 3; ++i)
            in.UnpackInt32();
        out.PackString(saveUrl);
    } else if (name == "QTL_LookUpFriendsByFacebookId_Class" || name == "QTL_LookUpFriendsByGameCenterId_Class") {
        const bool facebook = name == "QTL_LookUpFriendsByFacebookId_Class";
        const int32_t count = in.UnpackInt32();
        // An entry is taken to need at least four bytes, so with 12 bytes left a count of 4 is
        // refused before the loop starts.
        if (in.IsOverrun() || count < 0 || uint32_t(count) > in.GetRemaining() / 4)
            return -1;
        for (int32_t i = 0; i < count; ++i) {
            const std::string id = in.UnpackString();
            // An id nobody has is answered with -1, which keeps the answers in step with the ids
            // asked for.
            int32_t found = -1;
            for (const auto& [memberId, member] : m_Members) {
                if (facebook ? (member.m_FacebookId != 0 && id == std::to_string(member.m_FacebookId))
                             : (!member.m_GameCenterPlayer.empty() && id == member.m_GameCenterPlayer))
                    found = memberId;
            }
            out.PackInt32(found);
        }
    } else if (name == "QTL_SetFriendsByQtlccId_Class") {
        const int32_t count = in.UnpackInt32();
        if (in.IsOverrun() || count < 0 || uint32_t(count) > in.GetRemaining() / 4)
            return -1;
        std::vector<int32_t> friends;
        for (int32_t i = 0; i < count; ++i)
            friends.push_back(in.UnpackInt32());
        // The new list replaces the old one. Ids without a member are kept and passed over by the
        // leaderboard.
        self->m_Friends = std::move(friends);
    } else if (name == "QTL_GetFriendsLeaderboard_Class") {
        in.UnpackInt32();
        in.UnpackInt32();
        std::vector<const Member*> entries;
        for (int32_t id : self->m_Friends)
            if (const Member* other = FindMember(id))
                entries.push_back(other);
        out.PackInt32(int32_t(entries.size()));
        for (const Member* entry : entries) {
            out.PackInt32(entry->m_Id);
            out.PackInt32(entry->m_TownValue);
            out.PackInt32(entry->m_ZebCount);
            out.PackInt32(entry->m_Level);
        }
    } else {
        const int32_t town = in.UnpackInt32();
        const int32_t zebs = in.UnpackInt32();
        const int32_t level = in.UnpackInt32();
        if (!in.IsOverrun()) {
            self->m_TownValue = town;
            self->m_ZebCount = zebs;
            self->m_Level = level;
        }
    }
    // Every branch must have used up its part exactly. This is also where reading past the end in
    // a branch is caught.
    return in.IsOverrun() || in.GetRemaining() != 0 ? -1 : 0;
}

int32_t DevNimboxService::AnswerAuthentication(NB_BinaryBlob_Class& in, NB_BinaryBlob_Class& out, Call& call)
{
    const int32_t count = in.UnpackInt32();
    if (in.IsOverrun() || count < 0 || count > kMaxSubRequests)
        return -1;
    int32_t member = -1;
    for (int32_t i = 0; i < count; ++i) {
        NB_BinaryBlob_Class login;
        if (!NimboxTakePart(in, login))
            return -1;
        const std::string kind = login.UnpackString();
        const std::string token = login.UnpackString();
        if (login.IsOverrun() || login.GetRemaining() != 0)
            return -1;
        const bool facebook = kind == "QTL_AuthenticateWithFacebook_v2_Class";
        if (!facebook && kind != "QTL_AuthenticateWithGameCenter_Class") {
            out.PackInt32(kNotUnderstood);
            continue;
        }
        int32_t found = -1;
        for (const auto& [id, known] : m_Members) {
            const std::string& expected = facebook ? known.m_FacebookToken : known.m_GameCenterPlayer;
            if (!expected.empty() && expected == token)
                found = id;
        }
        if (found < 0) {
            out.PackInt32(kBadToken);
            continue;
        }
        out.PackInt32(0);
        out.PackInt32(1);
        // The first login that holds names the member; later ones still get their own result.
        if (member < 0)
            member = found;
    }
    if (in.GetRemaining() != 0)
        return -1;
    // This is set after a failure too, so a later authentication without a valid login takes the
    // member away again.
    call.m_Member = member;
    if (member < 0) {
        // The overall result follows the results of the logins. The sub-request itself still
        // returns 0, since the failure is part of its answer.
        out.PackInt32(kNeedsAuthentication);
    } else {
        out.PackInt32(0);
        out.PackInt32(member);
    }
    return 0;
}

} // namespace zt
