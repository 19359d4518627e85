// Character classes come from ICU, so a name in any script checks as the
// player writes it.
#include "zorb/overlay/KOTAN_Utilities.h"

#include "zorb/core/CoreRoutines.h"

#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include "qf/scene2dnew/IFont.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace zorb {

namespace {

// The platform's alphanumeric set: letters, marks and numbers of every
// script, with the field's own extra characters.
icu::UnicodeSet MakeFieldSet(const char* extra)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString("[[:L:][:M:][:N:]]", -1, US_INV), status);
    // Adds each character of the string on its own. The text is not read as a set pattern, so the
    // "+-[" in the password characters is three characters and not a range.
    set.addAll(icu::UnicodeString::fromUTF8(extra));
    // A frozen set can no longer change, which lets several threads read the callers' static sets
    // at once.
    set.freeze();
    return set;
}

// The code points of `text`, none for text that is not UTF-8.
std::optional<std::u32string> CodePoints(std::string_view text)
{
    std::u32string points;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // ICU's macros index with int32_t, so a longer text is refused before the cast below could cut
    // its length.
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return std::nullopt;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        // Moves `at` past the sequence it read, which is why the loop has no step of its own, and
        // sets `c` below zero for an ill-formed one.
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return std::nullopt;
        points.push_back(static_cast<char32_t>(c));
    }
    return points;
}

bool AllIn(const icu::UnicodeSet& set, std::string_view text)
{
    // No code points and no value are different answers: empty text passes because all_of holds
    // for an empty range, while text that is not UTF-8 fails.
    const std::optional<std::u32string> points = CodePoints(text);
    return points && std::all_of(points->begin(), points->end(),
                                 [&set](char32_t c) { return set.contains(static_cast<UChar32>(c)); });
}

bool IsDecimalDigit(char32_t c)
{
    // True for decimal digits of any script, so an Arabic-Indic three counts as well as an ASCII
    // 3.
    return u_isdigit(static_cast<UChar32>(c)) != 0;
}

std::string Utf8(char32_t c)
{
    std::string out;
    icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
    return out;
}

// The order left, middle, right matters here and in the next list, as getBackButton picks the
// pieces by index.
constexpr const char* kBackPressed[] = {"orange_back_left.png", "orange_back_repeat.png", "orange_back_right.png"};
constexpr const char* kBackResting[] = {"orange_back_left_reg.png", "orange_back_repeat_reg.png",
                                        "orange_back_right_reg.png"};

} // namespace

KOTAN_Utilities::KOTAN_Utilities() = default;
KOTAN_Utilities::~KOTAN_Utilities() = default;

KOTAN_Utilities* KOTAN_Utilities::sharedInstance()
{
    static KOTAN_Utilities* s_Instance = new KOTAN_Utilities();
    return s_Instance;
}

bool KOTAN_Utilities::isValidUsernameCharacters(std::string_view text) const
{
    // Built on the first call and reused; the other two fields keep sets of their own in the same
    // way.
    static const icu::UnicodeSet s_Set = MakeFieldSet("-_");
    return AllIn(s_Set, text);
}

bool KOTAN_Utilities::isValidRealnameCharacters(std::string_view text) const
{
    static const icu::UnicodeSet s_Set = MakeFieldSet("-_'.,=+?\\/%\":!@#$^&*()[];<>|`~ ");
    return AllIn(s_Set, text);
}

bool KOTAN_Utilities::isValidPasswordCharacters(std::string_view text) const
{
    static const icu::UnicodeSet s_Set = MakeFieldSet("'`!@#$%^&*()_={}:;<>+-[]");
    return AllIn(s_Set, text);
}

bool KOTAN_Utilities::isValidAgeCharacters(std::string_view text) const
{
    // Works on bytes without decoding: the bytes of a non-ASCII character lie outside '0' to '9'
    // and fail. Digits of other scripts are therefore refused here, though the other checks accept
    // them.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool KOTAN_Utilities::isPhoneNumberNumericOnlyUSandCanada(std::string_view text) const
{
    const std::optional<std::u32string> points = CodePoints(text);
    // Counts code points and not bytes, so ten Arabic-Indic digits pass although they take twenty
    // bytes.
    return points && points->size() == 10 && std::all_of(points->begin(), points->end(), IsDecimalDigit);
}

std::string KOTAN_Utilities::trimPhoneNumber(std::string_view text) const
{
    std::string kept;
    const std::optional<std::u32string> points = CodePoints(text);
    // One bad byte gives an empty result, not the part before it.
    if (!points)
        return kept;
    // Spaces and letters drop out: "+1 (55) 12-34 ext" becomes "+1(55)12-34".
    for (char32_t c : *points)
        if (IsDecimalDigit(c) || std::u32string_view(U"-_()+").find(c) != std::u32string_view::npos)
            kept += Utf8(c);
    return kept;
}

std::optional<std::string> KOTAN_Utilities::formatPhoneNumber(std::string_view text) const
{
    const std::optional<std::u32string> points = CodePoints(text);
    if (!points)
        return std::nullopt;
    // Only texts of ten characters are logged. The second number counts the characters that are
    // not digits, so "555-987654" logs 10 and 1.
    if (points->size() == 10) {
        const auto digits = std::count_if(points->begin(), points->end(), IsDecimalDigit);
        // A phone number is personal data: the debug line tells its length alone.
        PRINT_LOG("Phone Number: (char qty:" + std::to_string(points->size()) + "), remove numbers: (char qty:" +
                  std::to_string(points->size() - static_cast<size_t>(digits)) + ")");
    }
    if (!isPhoneNumberNumericOnlyUSandCanada(text))
        return std::nullopt;
    std::string parts[3];
    // The check above guarantees ten digits, which split three, three and four: "5551234567"
    // becomes "555", "123" and "4567".
    for (size_t i = 0; i < points->size(); ++i)
        parts[i < 3 ? 0 : i < 6 ? 1 : 2] += Utf8((*points)[i]);
    return "(" + parts[0] + ") " + parts[1] + "-" + parts[2];
}

std::string KOTAN_Utilities::getProdIdFromUrl(std::string_view link) const
{
    constexpr std::string_view kKey = "productid=";
    const size_t at = link.find(kKey);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = link.substr(at + kKey.size());
    // Without an '&' find gives npos, and substr then takes everything to the end.
    return std::string(rest.substr(0, rest.find('&')));
}

void KOTAN_Utilities::loadBackImages()
{
    // One loaded image in either list counts as loaded, so a partial set is not tried again until
    // dealoc. When nothing was found, the next call tries again.
    if (!backImgsList.empty() || !backHilightedImgsList.empty())
        return;
    // A missing image is skipped without leaving a gap, so a short list no longer matches left,
    // middle, right by index. getBackButton therefore checks for three before it uses them.
    for (const char* name : kBackPressed)
        if (auto image = qf::ui::Image::imageNamed(qf::CString(name)))
            backImgsList.push_back(image);
    for (const char* name : kBackResting)
        if (auto image = qf::ui::Image::imageNamed(qf::CString(name)))
            backHilightedImgsList.push_back(image);
}

std::shared_ptr<qf::ui::View> KOTAN_Utilities::getBackButton(const std::optional<std::string>& title,
                                                              const qf::ui::Rect& frame, bool pressed)
{
    loadBackImages();
    const std::shared_ptr<qf::IFont> font = qf::IFont::CreatePlatformFont(L"Arial", 11.0f);
    auto label = std::make_shared<qf::ui::Label>();
    label->setFont(font);
    label->setNumberOfLines(0);
    if (title)
        label->setText(qf::StringFromCString(qf::CString(title->data(), title->size())));
    // The frame's width is the minimum: in a frame 100 wide, a title measuring 130 makes the
    // button 130 wide, and a shorter one leaves it at 100.
    const float width = std::max(label->sizeThatFits(frame.size).width, frame.size.width);
    const float height = frame.size.height;
    auto button = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, width, height));

    const auto& images = pressed ? backImgsList : backHilightedImgsList;
    // Both looks must be complete, whichever one is asked for; otherwise the button carries only
    // its title.
    if (backImgsList.size() == 3 && backHilightedImgsList.size() == 3) {
        const qf::ui::Size left = images[0]->size();
        const qf::ui::Size middle = images[1]->size();
        const qf::ui::Size right = images[2]->size();
        // The right cap sits against the right edge and the middle fills what is left. With caps
        // 12 and 8 wide in a width of 100, the right cap starts at 92 and the middle is 80 wide.
        const float rightX = width - right.width;
        const struct {
            const std::shared_ptr<qf::ui::Image>& image;
            float x, w, h;
        } pieces[] = {{images[0], 0, left.width, left.height},
                      {images[1], left.width, rightX - left.width, middle.height},
                      {images[2], rightX, right.width, right.height}};
        for (const auto& piece : pieces) {
            auto view = std::make_shared<qf::ui::ImageView>(piece.image);
            // Each piece is centred by its own height, so 30 high in a button of 40 starts at y 5.
            view->setFrame(qf::ui::MakeRect(piece.x, (height - piece.h) / 2, piece.w, piece.h));
            button->addSubview(view);
        }
    }
    // The label is added after the images, so it is the last of the subviews.
    if (title) {
        label->setFrame(qf::ui::MakeRect(7, 0, width - 7, height));
        label->setTextAlignment(qf::ui::TextAlignment::Center);
        label->setTextColor(qf::Color(255, 255, 255, 255));
        label->setBackgroundColor(qf::Color(0, 0, 0, 0));
        label->setTag(backButtonLabelTag());
        button->addSubview(label);
    }
    return button;
}

void KOTAN_Utilities::dealoc()
{
    // Empty lists are what loadBackImages takes as not loaded, so the next getBackButton loads the
    // images again.
    backImgsList.clear();
    backHilightedImgsList.clear();
}

} // namespace zorb
