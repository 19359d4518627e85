/*
 * Shows three underlined text links in one table row and passes a tap on each to the cell's
 * listener. A link is a pair of sibling views: a label that draws the text and a button with the
 * same frame that takes the touch. Building the cell creates and wires the pairs, a layout may
 * then move them, and the texts are filled in on initializing and again at each appearance.
 */
#include "zorb/ui/KOTAN_ProfileTermsAndPolicyCell.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "viewkit/Button.h"

namespace zorb {

KOTAN_ProfileTermsAndPolicyCell::KOTAN_ProfileTermsAndPolicyCell()
    : KOTAN_TableViewCell("CellProfileTermsAndPolicy", qf::ui::MakeRect(0, 0, kDefaultWidth, 80))
{
    // Two links share the upper line, spanning x 10 to 150 and 170 to 310; the third sits below
    // from 90 to 230, centred on the same middle, x = 160.
    m_TermsBtn = std::make_shared<UnderlinedLabel>(qf::ui::MakeRect(10, 10, 140, 18));
    m_PrivacyBtn = std::make_shared<UnderlinedLabel>(qf::ui::MakeRect(170, 10, 140, 18));
    m_AboutBtn = std::make_shared<UnderlinedLabel>(qf::ui::MakeRect(90, 44, 140, 18));
    m_TermsTouch = std::make_shared<qf::ui::Button>(m_TermsBtn->frame());
    m_PrivacyTouch = std::make_shared<qf::ui::Button>(m_PrivacyBtn->frame());
    m_AboutTouch = std::make_shared<qf::ui::Button>(m_AboutBtn->frame());
    for (const auto& link : {m_TermsBtn, m_PrivacyBtn, m_AboutBtn}) {
        link->setFont(KOTAN_ArialFont(12.0f));
        addSubview(link);
    }
    for (const auto& touch : {m_TermsTouch, m_PrivacyTouch, m_AboutTouch})
        addSubview(touch);
    // The actions capture a bare `this`, so they are valid only while the cell lives.
    m_TermsTouch->addAction([this](qf::ui::Button&) { termsOfUseAction(); });
    m_PrivacyTouch->addAction([this](qf::ui::Button&) { privacyPolicyAction(); });
    m_AboutTouch->addAction([this](qf::ui::Button&) { aboutAction(); });
}

KOTAN_ProfileTermsAndPolicyCell::~KOTAN_ProfileTermsAndPolicyCell() = default;

void KOTAN_ProfileTermsAndPolicyCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mTermsBtn", *m_TermsBtn);
    placeOutlet(source, "mPrivacyBtn", *m_PrivacyBtn);
    placeOutlet(source, "mAboutBtn", *m_AboutBtn);
    // The buttons are not children of the labels and don't follow them, so their frames must be
    // copied again after the labels are placed; otherwise touches would land at the old positions.
    m_TermsTouch->setFrame(m_TermsBtn->frame());
    m_PrivacyTouch->setFrame(m_PrivacyBtn->frame());
    m_AboutTouch->setFrame(m_AboutBtn->frame());
}

void KOTAN_ProfileTermsAndPolicyCell::setTexts()
{
    m_TermsBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_TOS_STR")));
    m_PrivacyBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_PRIVACY_POLICY_STR")));
    m_AboutBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_ABOUT_STR")));
}

void KOTAN_ProfileTermsAndPolicyCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    // The row itself is not selectable; only its three buttons react.
    mIsSelectable = false;
    setTexts();
    // The normal and the highlighted text alike: a label has one colour.
    const qf::Color color = KOTAN_CustomTextColor();
    for (const auto& link : {m_TermsBtn, m_PrivacyBtn, m_AboutBtn})
        link->setTextColor(color);
}

void KOTAN_ProfileTermsAndPolicyCell::viewWillAppear(bool)
{
    // Looks the texts up again, while the colour stays as initialize() set it.
    setTexts();
}

void KOTAN_ProfileTermsAndPolicyCell::termsOfUseAction()
{
    // Without a listener of this delegate type the tap does nothing; the other two actions work
    // alike.
    if (auto* listener = listenerAs<KOTAN_ProfileTermsAndPolicyDelegate>())
        listener->showTermsOfUse();
}

void KOTAN_ProfileTermsAndPolicyCell::privacyPolicyAction()
{
    if (auto* listener = listenerAs<KOTAN_ProfileTermsAndPolicyDelegate>())
        listener->showPrivacyPolicy();
}

void KOTAN_ProfileTermsAndPolicyCell::aboutAction()
{
    if (auto* listener = listenerAs<KOTAN_ProfileTermsAndPolicyDelegate>())
        listener->showAbout();
}

} // namespace zorb
