// The title is laid out around the logo in the middle of the bar: languages
// whose words run the other way round ("Plus de jeux") get one label ending
// at the logo.
#include "zorb/store/panelui/PVQNavBar.h"

#include "zorb/store/PVQController.h"
#include "zorb/store/panelui/PVQPanelImages.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include "qf/scene2dnew/IFont.h"

namespace zorb {

namespace {

// Builds the whole bar in the constructor: picture, back button, one or two title labels and the
// logo, all placed by arithmetic on the given width. The title is laid out before the logo because
// the one-label layout decides where the logo goes. Nothing here lays the bar out again, so
// another width or language needs a new bar.
constexpr float kLogoWidth = 38.0f;
constexpr float kLogoHeight = 20.0f;
constexpr float kTitleFontSize = 16.0f;

std::shared_ptr<qf::ui::Label> TitleLabel(const std::string& text, qf::ui::TextAlignment alignment)
{
    auto label = std::make_shared<qf::ui::Label>();
    label->setUserInteractionEnabled(false);
    label->setFont(qf::IFont::CreatePlatformFont(L"Helvetica-Bold", kTitleFontSize));
    label->setTextColor(qf::Color(255, 255, 255, 255));
    label->setBackgroundColor(qf::Color(0, 0, 0, 0));
    label->setTextAlignment(alignment);
    label->setText(qf::StringFromCString(text.c_str()));
    return label;
}

} // namespace

PVQNavBar::PVQNavBar(float width, const PVQController& controller, std::function<void()> back)
    : qf::ui::View(qf::ui::MakeRect(0, 0, width, kPVQNavBarHeight))
{
    auto picture = std::make_shared<qf::ui::ImageView>(PVQPanelImage("topbar.png"));
    picture->setFrame(qf::ui::MakeRect(0, 0, width, kPVQNavBarHeight));
    picture->setUserInteractionEnabled(false);
    addSubview(picture);

    m_Back = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(5, 6, 32, 32));
    m_Back->setImage(PVQPanelImage("back_lo.png"), qf::ui::ControlState::Normal);
    m_Back->setImage(PVQPanelImage("back_hi.png"), qf::ui::ControlState::Highlighted);
    // The callback is moved into the button's action and tested there, since calling an empty
    // std::function throws.
    m_Back->addAction([back = std::move(back)](qf::ui::Button&) {
        if (back)
            back();
    });
    addSubview(m_Back);

    // A string the controller lacks becomes empty text, so the bar is still built.
    const std::string more = controller.getString("MoreStr").value_or(std::string());
    const std::string games = controller.getString("GamesStr").value_or(std::string());
    const std::string& language = controller.mLangCode;
    const float logoX = (width - kLogoWidth) / 2;
    float logoAt = logoX;
    if (language == "fr" || language == "it" || language == "es") {
        // The trailing space is the gap between the words and the logo; the sums below add no
        // other.
        auto title = TitleLabel(more + " " + games + " ", qf::ui::TextAlignment::Right);
        // 43 is the logo's 38 plus a gap of 5. At width 320 logoX is 141, so the room is 320 - 5 -
        // 184 = 131.
        const float room = width - 5 - (logoX + 43);
        const qf::ui::Size size = title->sizeThatFits(qf::ui::Size{room, kPVQNavBarHeight});
        // The title and the logo after it, centred on the bar together.
        const float total = size.width + kLogoWidth;
        const float x = (width - total) / 2;
        title->setFrame(qf::ui::MakeRect(x, 14, size.width, 20));
        // With a title 120 wide on a 320 bar, the total is 158, x is 81 and the logo starts at
        // 201, off the middle.
        logoAt = x + size.width;
        m_Titles.push_back(title);
    } else {
        auto first = TitleLabel(more, qf::ui::TextAlignment::Right);
        // At width 320 this label is 94 wide and ends at 136, 5 short of the logo at 141.
        first->setFrame(qf::ui::MakeRect(42, 14, logoX - 5 - 42, 20));
        // At width 320 the second label starts at 184, or at 179 for "de", where the shift uses up
        // the gap after the logo. Its right edge stays at 315 either way.
        const float shift = language == "de" ? 5.0f : 0.0f;
        const float secondX = logoX + kLogoWidth + 5 - shift;
        auto second = TitleLabel(games, qf::ui::TextAlignment::Left);
        second->setFrame(qf::ui::MakeRect(secondX, 14, width - 5 - secondX, 20));
        m_Titles.push_back(first);
        m_Titles.push_back(second);
    }
    for (const auto& title : m_Titles)
        addSubview(title);
    auto logo = std::make_shared<qf::ui::ImageView>(PVQPanelImage("vnlogo_pvq.png"));
    logo->setFrame(qf::ui::MakeRect(logoAt, 12, kLogoWidth, kLogoHeight));
    logo->setUserInteractionEnabled(false);
    addSubview(logo);
}

} // namespace zorb
