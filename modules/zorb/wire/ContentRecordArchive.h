// The small records the SDK makes of its server answers (the maker's games,
// logo messages, news feeds, registration fields and messages, tickers) and
// their archive form, so that the social and message caches can keep them in
// the SDK's keyed archives and read them back later.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// A message of the social overlay's logo area.
struct LogoMessage {
    int m_messageId = 0;
    std::string m_messageType;
    std::string m_title;
    std::string m_body;
    std::string m_imageURL;
    std::string m_buttonTitle;
    std::string m_actionLink;
    int m_requiredLoginStatusToView = 0;
};

struct NewsFeed_ActionLink {
    int m_actionId = 0;
    std::string m_action;
    std::string m_link;
};

struct NewsFeed_Content {
    std::string m_newsFeedId;
    int m_productId = 0;
    int m_sellId = 0;
    std::string m_actor;
    std::string m_owner;
    std::string m_categoryIconUrl;
    std::string m_categoryLabel;
    std::string m_imageUrl;
    std::string m_message;
    std::string m_metadata;
    // Seconds since 1970 (UTC); 0 when none is known.
    double m_createdDate = 0;
    std::string m_title;
    std::string m_displayname;
    std::vector<NewsFeed_ActionLink> m_actionLinks;
    bool m_challengeable = false;
};

struct NewsFeed {
    std::vector<NewsFeed_Content> m_newsFeed;
};

struct OptionalRegistrationField {
    int m_fieldId = 0;
    int m_fieldType = 0;
    std::string m_label;
    std::string m_textMsg;
    int m_position = 0;
    int m_screenType = 0;
};

// Keyed archives: a dictionary under each record's archive keys. Integers are
// numbers or decimal texts as each key has them, flags booleans, lists arrays
// of their items' archives. Reading never fails: a missing or mistyped key
// leaves its field empty, 0 or false.
Value ArchiveGameInfo(const GameInfo& record);
GameInfo UnarchiveGameInfo(const Value& archived);
Value ArchiveLogoMessage(const LogoMessage& record);
LogoMessage UnarchiveLogoMessage(const Value& archived);
Value ArchiveNewsFeed(const NewsFeed& record);
NewsFeed UnarchiveNewsFeed(const Value& archived);
Value ArchiveNewsFeedContent(const NewsFeed_Content& record);
NewsFeed_Content UnarchiveNewsFeedContent(const Value& archived);
Value ArchiveNewsFeedActionLink(const NewsFeed_ActionLink& record);
NewsFeed_ActionLink UnarchiveNewsFeedActionLink(const Value& archived);
Value ArchiveOptionalRegistrationField(const OptionalRegistrationField& record);
OptionalRegistrationField UnarchiveOptionalRegistrationField(const Value& archived);
Value ArchiveRegistrationMessage(const RegistrationMessage& record);
RegistrationMessage UnarchiveRegistrationMessage(const Value& archived);
Value ArchiveTicker(const Ticker& record);
Ticker UnarchiveTicker(const Value& archived);

// The archives without keys of the news feed and its parts: the fields in
// order, each an array of its type code and value ("i" a 32-bit integer, "B" a
// flag, "@" any other value). A news-feed item reads that form back (its
// links with it); the feed itself and a lone link are read from keyed
// archives only.
inline constexpr const char* kKeylessIntCode = "i";
inline constexpr const char* kKeylessBoolCode = "B";
inline constexpr const char* kKeylessObjectCode = "@";
Value ArchiveNewsFeedKeyless(const NewsFeed& record);
Value ArchiveNewsFeedContentKeyless(const NewsFeed_Content& record);
Value ArchiveNewsFeedActionLinkKeyless(const NewsFeed_ActionLink& record);
// False (and `out` as far as it was read) when `archived` is not that form.
bool UnarchiveNewsFeedContentKeyless(const Value& archived, NewsFeed_Content& out);

// "GameInfo sellId(%d) bundleId(%@) title(%@)".
std::string DescribeGameInfo(const GameInfo& record);
// "newsFeedId(%@) productId(%d) sellId(%d) createdDate(%@) owner(%@)
// display(%@) cat(%@) msg(%@)", the date as UTC "YYYY-MM-DD hh:mm:ss +0000".
std::string DescribeNewsFeedContent(const NewsFeed_Content& record);

} // namespace zorb
