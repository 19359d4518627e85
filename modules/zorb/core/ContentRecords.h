// The message service's answers as records: tickers, banners (with their
// pictures) and registration messages, and the lists the SDK keeps of the
// last ones parsed.
#pragma once

#include "zorb/core/Value.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// One game of the maker (the social records list the games a user owns).
struct GameInfo {
    int m_sellId = 0;
    int m_tarnixPVQId = 0;
    int m_productId = 0;
    std::string m_bundleId;
    std::string m_bundleIdentifier;
    std::string m_title;
    std::string m_imageUrl;
    std::string m_gameUrl;
    std::string m_storeUrl;
    bool m_isChallengeable = false;
};

struct Ticker {
    int m_iTickerId = 0;
    std::string m_Title;
    std::string m_URL;
    std::string m_Type;
    std::string m_Message;
};

struct Banner {
    int m_iBannerId = 0;
    std::string m_Title;
    std::string m_URL;
    std::string m_Type;
    Value::Bytes m_ImgData;
};

struct RegistrationMessage {
    int m_messageId = 0;
    std::string m_title;
    std::string m_message;
    std::string m_URL;
    int m_type = 0;
};

// The last parses, process-wide; each time stays 0 until its first parse.
struct ContentRecords {
    std::shared_ptr<Ticker> m_CurrTicker;
    std::vector<Ticker> m_TickersList;
    std::time_t tickersUpdatedtime = 0;
    std::vector<Banner> m_ThumbsList;
    std::time_t thumbsUpdatedTime = 0;
    std::time_t bannersUpdatedTime = 0;
    // The language the ticker list and the banner were asked for in (empty:
    // none asked yet, or the banner's dropped), and the last banner as event
    // 22 carries it (none until one was answered).
    std::string tickersLangCode;
    std::string bannerLangCode;
    std::optional<Value> mCachedBanner;
};
ContentRecords& GetContentRecords();

// A ticker from "tickerId", "title", "url", "type" and "message"; it becomes
// the current ticker.
Ticker GetTickerObj(const Value& answer);
// One ticker per entry of "tickers", in order, as the new ticker list.
const std::vector<Ticker>& GetTickerList(const Value& answer);
// The same tickers read without touching the kept list or its time.
std::vector<Ticker> ReadTickerList(const Value& answer);
// The list back in the answer's form: {"tickers": [...]}.
Value TickerListToValue(const std::vector<Ticker>& tickers);
// A banner from "bannerId", "title", "url", "type" and the Base64 "image".
Banner GetBannerObj(const Value& answer);
// One banner per entry of "banners" as the new thumbnail list.
const std::vector<Banner>& GetThumbNails(const Value& answer);
// "resultCode" (the code as decimal text) and "registrationMessagesData", one
// message per entry of the answer's "registrationMessages" (each a
// dictionary of "messageId", "title", "message", "url", "type").
Value ParseRegistrationMessagesResponse(const Value& answer, int requestId, int resultCode,
                                        std::vector<RegistrationMessage>* messages = nullptr);

} // namespace zorb
