// Parsers of the message service's ticker, banner and registration answers.
#include "zorb/core/ContentRecords.h"

#include "zorb/core/CoreRoutines.h"

namespace zorb {

namespace {

// Reads one entry and leaves the kept records alone, so that the current ticker and the list can
// both be built from it.
Ticker TickerOf(const Value& entry) {
    Ticker ticker;
    ticker.m_iTickerId = IntOf(entry.Find("tickerId"));
    ticker.m_Title = CheckNullString(entry.Find("title"));
    ticker.m_URL = CheckNullString(entry.Find("url"));
    ticker.m_Type = CheckNullString(entry.Find("type"));
    ticker.m_Message = CheckNullString(entry.Find("message"));
    return ticker;
}

Banner BannerOf(const Value& entry) {
    Banner banner;
    banner.m_iBannerId = IntOf(entry.Find("bannerId"));
    banner.m_Title = CheckNullString(entry.Find("title"));
    banner.m_URL = CheckNullString(entry.Find("url"));
    banner.m_Type = CheckNullString(entry.Find("type"));
    // The picture arrives as Base64 text and is stored decoded, so m_ImgData holds the image's raw
    // bytes.
    banner.m_ImgData = base64DataFromString(entry.TextOf("image"));
    return banner;
}

} // namespace

// Built on the first call and kept until the process ends. The parsers here share it, and the
// references returned by the list parsers point into it.
ContentRecords& GetContentRecords() {
    static ContentRecords records;
    return records;
}

Ticker GetTickerObj(const Value& answer) {
    Ticker ticker = TickerOf(answer);
    // A new object is made for each parse, so code still holding the previous shared pointer keeps
    // its old ticker unchanged.
    GetContentRecords().m_CurrTicker = std::make_shared<Ticker>(ticker);
    return ticker;
}

// An answer without "tickers" gives an empty list, not an error.
std::vector<Ticker> ReadTickerList(const Value& answer) {
    std::vector<Ticker> list;
    if (const Value* tickers = answer.Find("tickers"))
        for (const Value& entry : tickers->Elements())
            list.push_back(TickerOf(entry));
    return list;
}

// The reverse of TickerOf, used when GetTickers answers from the kept list. The keys must stay the
// same in both, or a cached answer would differ from a fetched one.
Value TickerListToValue(const std::vector<Ticker>& tickers) {
    Value list = Value::MakeArray();
    for (const Ticker& ticker : tickers) {
        Value entry = Value::MakeDictionary();
        entry.SetNumber("tickerId", ticker.m_iTickerId);
        entry.SetText("title", ticker.m_Title);
        entry.SetText("url", ticker.m_URL);
        entry.SetText("type", ticker.m_Type);
        entry.SetText("message", ticker.m_Message);
        list.Append(std::move(entry));
    }
    Value answer = Value::MakeDictionary();
    answer.Set("tickers", std::move(list));
    return answer;
}

// Returns a reference to the kept list, so the next call changes what an earlier caller sees. Copy
// the list to hold on to it.
const std::vector<Ticker>& GetTickerList(const Value& answer) {
    ContentRecords& records = GetContentRecords();
    records.m_TickersList = ReadTickerList(answer);
    // Set even when the answer had no tickers: an empty list then counts as fresh too, and is not
    // asked for again until the cache time has passed.
    records.tickersUpdatedtime = std::time(nullptr);
    return records.m_TickersList;
}

Banner GetBannerObj(const Value& answer) {
    // Only the time is kept here. The parsed banner goes back to the caller, and mCachedBanner is
    // not touched.
    GetContentRecords().bannersUpdatedTime = std::time(nullptr);
    return BannerOf(answer);
}

const std::vector<Banner>& GetThumbNails(const Value& answer) {
    ContentRecords& records = GetContentRecords();
    // Emptied before the key is looked up, so an answer without "banners" leaves no old thumbnails
    // behind. As with the tickers, the returned reference is to the kept list.
    records.m_ThumbsList.clear();
    if (const Value* banners = answer.Find("banners"))
        for (const Value& entry : banners->Elements())
            records.m_ThumbsList.push_back(BannerOf(entry));
    records.thumbsUpdatedTime = std::time(nullptr);
    return records.m_ThumbsList;
}

Value ParseRegistrationMessagesResponse(const Value& answer, int, int resultCode,
                                        std::vector<RegistrationMessage>* messages) {
    Value result = Value::MakeDictionary();
    result.SetText("resultCode", IntToNSString(resultCode));
    // Created outside the test for entries, so the result carries "registrationMessagesData" even
    // when it is empty, and callers can look it up without a special case.
    Value list = Value::MakeArray();
    if (const Value* entries = answer.Find("registrationMessages")) {
        for (const Value& entry : entries->Elements()) {
            RegistrationMessage message;
            message.m_messageId = IntOf(entry.Find("messageId"));
            message.m_title = CheckNullString(entry.Find("title"));
            message.m_message = CheckNullString(entry.Find("message"));
            message.m_URL = CheckNullString(entry.Find("url"));
            message.m_type = IntOf(entry.Find("type"));
            Value record = Value::MakeDictionary();
            record.SetNumber("messageId", message.m_messageId);
            record.SetText("title", message.m_title);
            record.SetText("message", message.m_message);
            record.SetText("url", message.m_URL);
            record.SetNumber("type", message.m_type);
            list.Append(std::move(record));
            // Has to come after the record is filled, because the move empties the message. New
            // messages are added behind those already in the caller's vector.
            if (messages)
                messages->push_back(std::move(message));
        }
    }
    result.Set("registrationMessagesData", std::move(list));
    return result;
}

} // namespace zorb
