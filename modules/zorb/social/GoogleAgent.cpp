// The contacts-feed client: libcurl for the pages, libxml2 (no network, no
// entities) for the feed.
#include "zorb/social/GoogleAgent.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/wire/XmlAnswer.h"

#include "netlibs/RuckusLibraries.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

#include <mutex>
#include <set>
#include <thread>

namespace zorb {

namespace {

// A page larger than this is not a contacts page.
constexpr size_t kMaxPageBytes = 8u * 1024u * 1024u;
// Thirty seconds cover one whole page transfer, connecting included. Each page starts its own
// transfer, so a feed of three pages can take up to 90 seconds.
constexpr long kTimeoutMilliseconds = 30000;

// The parts are compared as plain text, so two origins match only if both were brought to the same
// form first, which OriginOf does.
struct Origin {
    std::string m_Scheme;
    std::string m_Host;
    std::string m_Port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> OriginOf(const std::string& url)
{
    const qf::ruckus::RuckusCurl* curl = qf::ruckus::RuckusCurl::Get();
    if (!curl)
        return std::nullopt;
    CURLU* handle = curl->m_URL();
    if (!handle)
        return std::nullopt;
    std::optional<Origin> origin;
    if (curl->m_URLSet(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl->m_URLGet(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl->m_URLGet(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl->m_URLGet(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = Origin{ scheme, host, port };
            // Host names do not depend on case. The cast is needed because tolower is undefined
            // for negative char values.
            for (char& c : origin->m_Host)
                c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        // libcurl allocated these strings. When an earlier call failed the later pointers are
        // still null, which its free function accepts.
        curl->m_Free(scheme);
        curl->m_Free(host);
        curl->m_Free(port);
    }
    curl->m_URLCleanup(handle);
    return origin;
}

// libcurl calls this once for each piece of the body as it arrives. A return value other than the
// piece's length aborts the transfer, so an oversized page fails as a whole and is never parsed
// half-read.
size_t OnBody(char* bytes, size_t size, size_t count, void* target)
{
    auto* body = static_cast<std::string*>(target);
    const size_t length = size * count;
    // Tested before appending, so the body never grows past 8388608 bytes; a page of exactly that
    // size is still accepted.
    if (body->size() + length > kMaxPageBytes)
        return 0;
    body->append(bytes, length);
    return length;
}

// A status of 0 means that no transfer completed. Just 200 sets m_Ok, so other success codes count
// as failures too.
struct PageAnswer {
    bool m_Ok = false;
    long m_Status = 0;
    std::string m_Body;
};

// Blocks until the page is in or has failed, which is why getContacts calls it from a separate
// thread.
PageAnswer FetchPage(const std::string& url, const std::string& user, const std::string& password)
{
    PageAnswer answer;
    const qf::ruckus::RuckusCurl* curl = qf::ruckus::RuckusCurl::Get();
    if (!curl)
        return answer;
    CURL* easy = curl->m_EasyInit();
    if (!easy)
        return answer;
    curl->m_EasySetOpt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which is unsafe in a program with several
    // threads.
    curl->m_EasySetOpt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->m_EasySetOpt(easy, CURLOPT_TIMEOUT_MS, kTimeoutMilliseconds);
    // A redirect is not followed but comes back with its own status, such as 302, and so fails the
    // page. No address is asked that FetchFeed did not choose.
    curl->m_EasySetOpt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->m_EasySetOpt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->m_EasySetOpt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The option is read as a long from a variadic call, while the constant is unsigned long,
    // hence the cast.
    curl->m_EasySetOpt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl->m_EasySetOpt(easy, CURLOPT_USERNAME, user.c_str());
    curl->m_EasySetOpt(easy, CURLOPT_PASSWORD, password.c_str());
    curl->m_EasySetOpt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl->m_EasySetOpt(easy, CURLOPT_WRITEDATA, &answer.m_Body);
    if (curl->m_EasyPerform(easy) == CURLE_OK) {
        curl->m_EasyGetInfo(easy, CURLINFO_RESPONSE_CODE, &answer.m_Status);
        answer.m_Ok = answer.m_Status == 200;
    }
    curl->m_EasyCleanup(easy);
    return answer;
}

// Every page from `feed` on, its next links followed on its own origin only
// and never twice; nothing when the first page fails.
std::optional<std::vector<GoogleUser>> FetchFeed(const std::string& feed, const std::string& user,
                                                 const std::string& password)
{
    std::vector<GoogleUser> contacts;
    std::set<std::string> visited;
    std::string url = feed;
    bool first = true;
    // The size test comes first, so a full list ends the loop without another request. The insert
    // reports false for an address already fetched, which breaks cycles of next links.
    while (contacts.size() < GoogleAgent::kMaxResults && visited.insert(url).second) {
        const PageAnswer answer = FetchPage(url, user, password);
        if (!answer.m_Ok) {
            PRINT_LOG("Error for fetching contacts: HTTP status " + std::to_string(answer.m_Status));
            // A failure on the first page is an error for the caller; a later one keeps what was
            // gathered. If page one gave 40 contacts and page two answers 503, the 40 are
            // returned.
            if (first)
                return std::nullopt;
            break;
        }
        // Each page may fill just the room left: with 1500 contacts held the limit is 500. The
        // loop condition keeps this subtraction above zero.
        GoogleAgent::Page page = GoogleAgent::ParseFeed(answer.m_Body, GoogleAgent::kMaxResults - contacts.size());
        if (!page.m_Parsed) {
            PRINT_LOG("Error for fetching contacts: the answer is not a feed");
            if (first)
                return std::nullopt;
            break;
        }
        // Set even when the page has no entries, so an empty address book is a success with an
        // empty list.
        first = false;
        for (GoogleUser& contact : page.m_Contacts)
            contacts.push_back(std::move(contact));
        if (!page.m_Next)
            break;
        // Compared with the starting feed, not with the page just read. A relative link has no
        // scheme, does not parse alone, and ends the fetch here as well.
        if (!GoogleAgent::IsSameOrigin(feed, *page.m_Next)) {
            PRINT_LOG("The contacts feed's next page is on another address: not followed");
            break;
        }
        url = *page.m_Next;
    }
    return contacts;
}

} // namespace

// Outlives the agent if a completion still holds it. m_Agent is read and cleared under m_Lock, and
// null means the agent is gone.
struct GoogleAgent::Alive {
    std::mutex m_Lock;
    GoogleAgent* m_Agent = nullptr;
};

GoogleAgent::GoogleAgent(std::optional<std::string> feedBaseURL)
    : m_FeedBaseURL(std::move(feedBaseURL)), m_Alive(std::make_shared<Alive>())
{
    m_Alive->m_Agent = this;
}

GoogleAgent::~GoogleAgent()
{
    std::lock_guard<std::mutex> hold(m_Alive->m_Lock);
    m_Alive->m_Agent = nullptr;
}

std::string GoogleAgent::FeedURL(const std::string& baseURL)
{
    std::string url = baseURL;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/default/" + kProjection + "?max-results=" + std::to_string(kMaxResults);
}

bool GoogleAgent::IsSendableURL(const std::string& url)
{
    const std::optional<Origin> origin = OriginOf(url);
    if (!origin)
        return false;
    if (origin->m_Scheme == "https")
        return true;
    // libcurl returns an IPv6 host with its brackets, hence "[::1]"; the name is already in lower
    // case.
    const std::string& host = origin->m_Host;
    return origin->m_Scheme == "http" && (host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0);
}

bool GoogleAgent::IsSameOrigin(const std::string& feed, const std::string& next)
{
    // Two addresses that both fail to parse are not the same origin.
    const std::optional<Origin> a = OriginOf(feed);
    const std::optional<Origin> b = OriginOf(next);
    return a && b && *a == *b;
}

GoogleAgent::Page GoogleAgent::ParseFeed(std::string_view body, size_t limit)
{
    Page page;
    XmlAnswer xml(body);
    const std::vector<const xmlNode*> feeds = xml.Nodes("feed");
    if (!xml.IsParsed() || feeds.empty())
        return page;
    page.m_Parsed = true;
    const xmlNode* feed = feeds.front();
    for (const xmlNode* child = feed->children; child; child = child->next) {
        // If a page has several next links with an address, the last one wins.
        if (XmlAnswer::IsElement(child, "link") && XmlAnswer::AttributeOf(child, "rel") == "next") {
            const std::string href = XmlAnswer::AttributeOf(child, "href");
            if (!href.empty())
                page.m_Next = href;
        }
        // Entries past the limit are skipped without leaving the loop, because the next link may
        // stand after them.
        if (!XmlAnswer::IsElement(child, "entry") || page.m_Contacts.size() >= limit)
            continue;
        GoogleUser contact;
        // Optionals tell "none seen" from "seen but empty": a first e-mail with an empty address
        // still holds the first place.
        std::optional<std::string> firstEmail, primaryEmail, firstPhone, primaryPhone;
        for (const xmlNode* field = child->children; field; field = field->next) {
            if (XmlAnswer::IsElement(field, "title")) {
                contact.title = XmlAnswer::TextOf(field);
            } else if (XmlAnswer::IsElement(field, "email")) {
                const std::string address = XmlAnswer::AttributeOf(field, "address");
                if (!firstEmail)
                    firstEmail = address;
                if (!primaryEmail && XmlAnswer::AttributeOf(field, "primary") == "true")
                    primaryEmail = address;
            } else if (XmlAnswer::IsElement(field, "phoneNumber")) {
                const std::string number = XmlAnswer::TextOf(field);
                if (!firstPhone)
                    firstPhone = number;
                if (!primaryPhone && XmlAnswer::AttributeOf(field, "primary") == "true")
                    primaryPhone = number;
            } else if (XmlAnswer::IsElement(field, "gender")) {
                const std::string value = XmlAnswer::AttributeOf(field, "value");
                contact.gender = value == "male" ? 0 : value == "female" ? 1 : 2;
                continue;
            }
        }
        // Without a gender element the contact gets 2, the same value as an unknown gender text.
        if (!XmlAnswer::HasChild(child, "gender"))
            contact.gender = 2;
        contact.email = primaryEmail.value_or(firstEmail.value_or(std::string()));
        contact.mobileNumber = primaryPhone.value_or(firstPhone.value_or(std::string()));
        page.m_Contacts.push_back(std::move(contact));
    }
    return page;
}

// Refused input is reported to the delegate before this returns; the result of a started fetch
// comes later, through the main thread's queue.
void GoogleAgent::getContacts(const std::string& accountName, const std::string& password)
{
    if (accountName.empty() || password.empty()) {
        if (m_Delegate)
            m_Delegate->contactsFetchedError();
        return;
    }
    std::string base;
    // An address given to the constructor wins even when empty; the property is then not read and
    // the call fails below.
    if (m_FeedBaseURL) {
        base = *m_FeedBaseURL;
    } else if (qf::Platform::IsInitialized()) {
        if (qf::Platform* platform = qf::Platform::GetPlatform())
            base = qf::StringToCString(platform->GetApplicationPropertyString(L"ContactsFeedURL")).c_str();
    }
    const std::string feed = FeedURL(base);
    if (base.empty() || !IsSendableURL(feed)) {
        PRINT_LOG("Error for fetching contacts: no contacts service may be asked");
        if (m_Delegate)
            m_Delegate->contactsFetchedError();
        return;
    }
    std::weak_ptr<Alive> alive = m_Alive;
    // The thread owns copies of its strings and holds no pointer to the agent, because it is
    // detached and may outlast both the call and the agent.
    std::thread([alive, feed, accountName, password] {
        std::optional<std::vector<GoogleUser>> contacts = FetchFeed(feed, accountName, password);
        qf::MainThreadQueue::Get().Run(
            [alive, contacts = std::move(contacts)] {
                if (std::shared_ptr<Alive> held = alive.lock()) {
                    GoogleAgent* agent = nullptr;
                    {
                        // The lock is released before the delegate is called. A delegate that
                        // destroys the agent would otherwise deadlock, since the destructor takes
                        // the same lock.
                        std::lock_guard<std::mutex> hold(held->m_Lock);
                        agent = held->m_Agent;
                    }
                    if (agent)
                        agent->contactsFetched(contacts);
                }
            },
            false);
    }).detach();
}

void GoogleAgent::contactsFetched(const std::optional<std::vector<GoogleUser>>& contacts)
{
    if (!contacts) {
        if (m_Delegate)
            m_Delegate->contactsFetchedError();
        return;
    }
    for (const GoogleUser& contact : *contacts) {
        // Names and addresses stay out of the log: only whether each is there.
        PRINT_LOG(std::string("Title: '") + (contact.title.empty() ? "" : "(set)") + "' :: Email: '" +
                  (contact.email.empty() ? "" : "(set)") + "' :: Gende: '" + std::to_string(contact.gender) + "'");
    }
    // Nothing may touch a member after this call, as the delegate is free to destroy the agent in
    // it.
    if (m_Delegate)
        m_Delegate->contactsFetched(*contacts);
}

} // namespace zorb
