// URL parameter parsing for dialog answers and opened links.
#include "facebook/URLParameters.h"

namespace qf::facebook {

namespace {

// Turns the text after a URL's first '#', or else after its first '?', into a map of names and
// values. It is split at '&' and '=' before the pieces are unescaped, so an escaped separator such
// as %26 stays part of its name or value.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string UnescapeURLText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the '%': for "%4" the index 0 + 2 is not below the size 2, so
        // it is copied as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<URLParameterMap> ParseURLParameters(std::string_view url)
{
    std::string_view text;
    const size_t hash = url.find('#');
    if (hash != std::string_view::npos) {
        text = url.substr(hash + 1);
    } else {
        const size_t question = url.find('?');
        if (question == std::string_view::npos)
            return std::nullopt;
        text = url.substr(question + 1);
    }
    if (text.empty())
        return std::nullopt;

    URLParameterMap parameters;
    size_t start = 0;
    // The bound is inclusive, so a trailing '&' yields one empty part, which has no '=' and adds
    // nothing. The last part sets start to size + 1, ending the loop.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(start, end - start);
        const size_t equals = part.find('=');
        // Exactly two pieces: one "=" and no second one.
        if (equals != std::string_view::npos && part.find('=', equals + 1) == std::string_view::npos)
            parameters[UnescapeURLText(part.substr(0, equals))] = UnescapeURLText(part.substr(equals + 1));
        start = end + 1;
    }
    return parameters;
}

} // namespace qf::facebook
