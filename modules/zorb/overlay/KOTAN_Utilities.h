// The overlay screens' shared routines: checks of what users type into the
// account forms, phone-number clean-up and format, the product id of a
// banner's link and the overlay's orange back button.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::ui {
class Image;
class View;
struct Rect;
}

namespace zorb {

class KOTAN_Utilities {
public:
    // Made on first use and never destroyed.
    static KOTAN_Utilities* sharedInstance();
    // The tag of the back button's title label, by which screens find it.
    static int backButtonLabelTag() { return 22; }

    // Each true when every character (UTF-8; text that is not UTF-8 fails)
    // is in the field's set, and for the empty text. Letters and digits are
    // those of any script (marks included), as the platform's alphanumeric
    // set holds them.
    // Letters, digits and "-_".
    bool isValidUsernameCharacters(std::string_view text) const;
    // Letters, digits, space and "-_'.,=+?\/%":!@#$^&*()[];<>|`~".
    bool isValidRealnameCharacters(std::string_view text) const;
    // Letters, digits and "'`!@#$%^&*()_={}:;<>+-[]".
    bool isValidPasswordCharacters(std::string_view text) const;
    // "0123456789" alone.
    bool isValidAgeCharacters(std::string_view text) const;

    // Exactly ten characters, every one a decimal digit.
    bool isPhoneNumberNumericOnlyUSandCanada(std::string_view text) const;
    // The decimal digits and the characters of "-_()+", in order.
    std::string trimPhoneNumber(std::string_view text) const;
    // "(abc) def-ghij" for exactly ten decimal digits; none otherwise.
    std::optional<std::string> formatPhoneNumber(std::string_view text) const;
    // What follows the first "productid=" up to the next "&"; empty without
    // one.
    std::string getProdIdFromUrl(std::string_view link) const;

    // A new view at (0, 0) as wide as the title (Arial 11) or the frame,
    // whichever is wider, and as high as the frame: the left cap, the
    // stretched middle and the right cap of the pressed or resting look, and
    // the title (none for null) in white at x 7.
    std::shared_ptr<qf::ui::View> getBackButton(const std::optional<std::string>& title, const qf::ui::Rect& frame,
                                                bool pressed);
    // Lets go of the back button's images.
    void dealoc();

    KOTAN_Utilities();
    ~KOTAN_Utilities();
    KOTAN_Utilities(const KOTAN_Utilities&) = delete;
    KOTAN_Utilities& operator=(const KOTAN_Utilities&) = delete;

private:
    void loadBackImages();

    // The pressed look, then the resting one: left cap, middle, right cap.
    std::vector<std::shared_ptr<qf::ui::Image>> backImgsList;
    std::vector<std::shared_ptr<qf::ui::Image>> backHilightedImgsList;
};

} // namespace zorb
