// The dev services' cloud save service on "/QTL_Sync.php": a bulk request
// unboxed, each sub-request answered in order, the answer boxed back. The
// members, their logins, friends and leaderboard stats come from a file of
// the answers folder; friends and stats sent up are kept in memory. Save
// URLs point at the dev services' own storage. Safe to call from several
// connection threads.
#pragma once

#include "HttpService.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qf::app::nimbox {
class NB_BinaryBlob_Class;
}

namespace zt {

class DevNimboxService {
public:
    // A sub-request the service does not know gets this result.
    static constexpr int32_t kNotUnderstood = 2;
    static constexpr int32_t kBadToken = 3;
    static constexpr int32_t kNeedsAuthentication = 4;

    struct Member {
        int32_t m_Id = -1;
        std::string m_FacebookToken;
        int64_t m_FacebookId = 0;
        std::string m_GameCenterPlayer;
        int32_t m_TownValue = -1;
        int32_t m_ZebCount = -1;
        int32_t m_Level = -1;
        std::vector<int32_t> m_Friends;
    };

    // Reads the members of "nimbox/members.txt" under the answers folder;
    // none when it is missing.
    explicit DevNimboxService(const std::string& answersFolder);

    // One member a line: id, Facebook token, Facebook id, Game Center
    // player, town value, Zebs, level, friends ("2,3"); "-" for none; "#"
    // begins a comment. False, and no members, for a malformed line.
    bool LoadMembers(const std::string& text);

    // With a bulk status other than 0 the answer holds only that status.
    HttpAnswer Answer(const HttpRequest& request, int32_t bulkStatus = 0);

private:
    struct Call {
        std::string m_StorageBase;
        int32_t m_Member = -1;
    };
    // The result of one sub-request; its answer goes to `out` when 0.
    int32_t AnswerSubRequest(qf::app::nimbox::NB_BinaryBlob_Class& in, qf::app::nimbox::NB_BinaryBlob_Class& out,
                             Call& call);
    int32_t AnswerAuthentication(qf::app::nimbox::NB_BinaryBlob_Class& in, qf::app::nimbox::NB_BinaryBlob_Class& out,
                                 Call& call);
    Member* FindMember(int32_t id);

    std::mutex m_Lock;
    std::map<int32_t, Member> m_Members;
};

} // namespace zt
