// Links of the panel page are the service's text: every reading here takes
// any bytes and answers something, never more than the text holds.
#include "zorb/store/panelui/PVQLinks.h"

#include "zorb/store/MTXRecords.h"

#include <cctype>
#include <vector>

namespace zorb {

namespace {

// Turns a link's text into the telemetry its tap is counted as, by plain string searches and with
// no state kept between calls. ParseLinkQuery takes the query from QueryOf, cuts it with Split at
// "&" and then at "=", and fills a PVQLinkQuery, which TappedLinkTelemetry maps to one event.
// FragmentTelemetry and IsPanelWebLink each read the whole address on their own. Nothing is
// percent-decoded, so values reach telemetry as the link writes them.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// The address's query: after the first "?", up to its fragment.
std::string QueryOf(const std::string& address)
{
    const size_t fragment = address.find('#');
    const size_t question = address.find('?');
    // A "?" behind the "#" belongs to the fragment, so "/game#p=9?p=1" has no query.
    if (question == std::string::npos || (fragment != std::string::npos && fragment < question))
        return {};
    // For "a?p=7#ft=1" the "?" is at 1 and the "#" at 5, so 5 - 1 - 1 = 3 characters are taken:
    // "p=7".
    return address.substr(question + 1, fragment == std::string::npos ? std::string::npos : fragment - question - 1);
}

} // namespace

bool IsPanelWebLink(const std::string& address)
{
    const size_t colon = address.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

PVQLinkQuery ParseLinkQuery(const std::string& address)
{
    PVQLinkQuery query;
    const std::string text = QueryOf(address);
    if (text.empty())
        return query;
    for (const std::string& part : Split(text, '&')) {
        const std::vector<std::string> pieces = Split(part, '=');
        // "p=1=2" makes three pieces and "cat" one, so both are passed over; "p=" makes two and
        // sets an empty id. When a key is repeated, the last one wins.
        if (pieces.size() != 2)
            continue;
        if (pieces[0] == "p")
            query.productId = pieces[1];
        else if (pieces[0] == "ft")
            query.featured = BoolFromText(pieces[1]);
        else if (pieces[0] == "cat")
            query.category = pieces[1];
        else if (pieces[0] == "sb")
            query.sidebar = IntFromText(pieces[1]);
    }
    return query;
}

PVQLinkTelemetry TappedLinkTelemetry(const PVQLinkQuery& query)
{
    // The flag is tested first, so "ft=1&sb=2" counts as featured and its sidebar number is
    // dropped.
    if (query.featured)
        return {kPanelFeaturedTappedEvent, kPanelProductKeyType, query.productId, kPanelCategoryKeyType,
                query.category};
    if (query.sidebar > 0)
        return {kPanelSidebarTappedEvent, kPanelProductKeyType, query.productId, kPanelSidebarKeyType,
                std::to_string(query.sidebar)};
    return {kPanelGameTappedEvent, kPanelProductKeyType, query.productId, kPanelCategoryKeyType, query.category};
}

std::optional<PVQLinkTelemetry> FragmentTelemetry(const std::string& address, const std::string& category)
{
    const size_t hash = address.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    const std::string fragment = address.substr(hash + 1);
    // The number only decides whether to count; the event carries the fragment as written, so
    // "12abc" is sent whole.
    if (IntFromText(fragment) <= 0)
        return std::nullopt;
    return PVQLinkTelemetry{kPanelFragmentEvent, kPanelProductKeyType, fragment, kPanelCategoryKeyType, category};
}

} // namespace zorb
