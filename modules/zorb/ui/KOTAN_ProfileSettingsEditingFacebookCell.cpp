/*
 * Runs the Facebook link and the search choice from the answers the data manager posts. A press on
 * the link registers an observer for one answer and sends the request; the matching handler
 * updates the state, the link and the choice on success, then drops the observer. Which request is
 * sent depends on mLoggedIn, a copy that checkLogInState must fill before the link is used. The
 * search choice lives in the two buttons' marks, while the fetched choice waits apart until a
 * log-in succeeds.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditingFacebookCell.h"

#include "zorb/core/Value.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

#include <cctype>

namespace zorb {

namespace {

// The answer's entry as the data layer writes it ("1" or "0"), a flag or a
// number: true for a text beginning with a non-zero digit or y/t, a true
// flag, a non-zero number; false for anything else, absent included.
bool FacebookAnswerReadsTrue(const qf::Notification& notification, const char* key)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so an answer
    // without a Value reads as false.
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    const Value* entry = info ? info->Find(key) : nullptr;
    if (entry == nullptr)
        return false;
    if (entry->GetKind() == Value::Kind::Bool)
        return entry->AsBool();
    if (entry->IsNumber())
        return entry->AsNumber() != 0.0;
    if (!entry->IsText())
        return false;
    // Only the first character that is not a space decides: " 1" and "yes" are true, "0", "01" and
    // "-1" are false, and a blank text falls out of the loop. The unsigned type matters because
    // isspace is undefined for negative values other than EOF.
    for (unsigned char c : entry->AsText()) {
        if (std::isspace(c))
            continue;
        return (c >= '1' && c <= '9') || c == 'y' || c == 'Y' || c == 't' || c == 'T';
    }
    return false;
}

} // namespace

KOTAN_ProfileSettingsEditingFacebookCell::KOTAN_ProfileSettingsEditingFacebookCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, kHeight)
{
    mLogin = std::make_shared<UnderlinedLabel>(qf::ui::MakeRect(10, 36, 180, 18));
    mLogin->setFont(KOTAN_ArialFont(12.0f));
    // The label shows the link and this button over the same frame takes the press; it is added
    // after the label so as to lie above it.
    mLoginTouch = std::make_shared<qf::ui::Button>(mLogin->frame());
    mSearchYes = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(10, 62, 24, 24));
    mSearchYesLabel = KOTAN_SettingsLabel(qf::ui::MakeRect(40, 66, 205, 16));
    mSearchNo = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(10, 92, 24, 24));
    mSearchNoLabel = KOTAN_SettingsLabel(qf::ui::MakeRect(40, 96, 205, 16));
    addSubview(mLogin);
    addSubview(mLoginTouch);
    addSubview(mSearchYes);
    addSubview(mSearchYesLabel);
    addSubview(mSearchNo);
    addSubview(mSearchNoLabel);
    mLoginTouch->addAction([this](qf::ui::Button&) { loginBtnPressed(); });
    mSearchYes->addAction([this](qf::ui::Button&) { searchYesBtnPressed(); });
    mSearchNo->addAction([this](qf::ui::Button&) { searchNoBtnPressed(); });
}

KOTAN_ProfileSettingsEditingFacebookCell::~KOTAN_ProfileSettingsEditingFacebookCell()
{
    // The observers hold a bare pointer to this cell, so an answer arriving after its end would
    // call into a destroyed object if they stayed registered.
    stopObserving(m_LoginToken);
    stopObserving(m_LogoutToken);
}

void KOTAN_ProfileSettingsEditingFacebookCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mLogin", *mLogin);
    // The button has no outlet of its own and copies the label's frame, so this must come after
    // the label is placed.
    mLoginTouch->setFrame(mLogin->frame());
    placeOutlet(source, "mSearchYes", *mSearchYes);
    placeOutlet(source, "mSearchNo", *mSearchNo);
    placeOutlet(source, "mSearchYesLabel", *mSearchYesLabel);
    placeOutlet(source, "mSearchNoLabel", *mSearchNoLabel);
}

void KOTAN_ProfileSettingsEditingFacebookCell::setTexts()
{
    KOTAN_SetSettingsText(*mSearchYesLabel, "KOTAN_PROFILE_SETTINGS_FACEBOOKSEARCHABLEOK_STR");
    KOTAN_SetSettingsText(*mSearchNoLabel, "KOTAN_PROFILE_SETTINGS_FACEBOOKSEARCHABLENOTOK_STR");
}

void KOTAN_ProfileSettingsEditingFacebookCell::showLoginLink(bool loggedIn)
{
    mLogin->setText(KOTAN_ShownText(KOTAN_TextOf(loggedIn ? "KOTAN_PROFILE_SETTINGS_LOGOUTTOFACEBOOK_STR"
                                                          : "KOTAN_PROFILE_SETTINGS_LOGINTOFACEBOOK_STR")));
}

void KOTAN_ProfileSettingsEditingFacebookCell::checkLogInState()
{
    mLoggedIn = KOTAN_DataManager::getSharedInstance()->isFBLoggedIn();
    showLoginLink(mLoggedIn);
}

void KOTAN_ProfileSettingsEditingFacebookCell::setSearchableFetched(int searchable)
{
    // Turns 0 into 2 and keeps 1 and 2. Nothing is shown yet; handleFBLogin applies it.
    mSearchableFetched = searchable == 0 ? 2 : searchable;
}

void KOTAN_ProfileSettingsEditingFacebookCell::setSearchable(int searchable)
{
    mSearchYes->setSelected(searchable == 2);
    mSearchNo->setSelected(searchable == 1);
    reportModified();
}

int KOTAN_ProfileSettingsEditingFacebookCell::getSearchable() const
{
    if (mSearchNo->isSelected())
        return 1;
    return mSearchYes->isSelected() ? 2 : 0;
}

void KOTAN_ProfileSettingsEditingFacebookCell::stopObserving(std::optional<qf::NotificationCenter::Token>& token)
{
    if (token)
        qf::NotificationCenter::defaultCenter().removeObserver(*token);
    // An emptied token makes a further call do nothing, so the handlers and the destructor can
    // both end the same wait.
    token.reset();
}

void KOTAN_ProfileSettingsEditingFacebookCell::toggleLoginState()
{
    qf::NotificationCenter& center = qf::NotificationCenter::defaultCenter();
    KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
    if (mLoggedIn) {
        // Any earlier wait ends first, so pressing twice before an answer leaves one observer and
        // the answer is handled once.
        stopObserving(m_LogoutToken);
        m_LogoutToken = center.addObserver(
            "DM_FB_LOGOUT", [this](const qf::Notification& notification) { handleFBLogout(notification); });
        manager->fbLogout();
    } else {
        stopObserving(m_LoginToken);
        // Registered before the request goes out, so an answer posted during fbLogin itself is
        // still heard.
        m_LoginToken = center.addObserver(
            "DM_FB_LOGIN", [this](const qf::Notification& notification) { handleFBLogin(notification); });
        manager->fbLogin();
    }
}

void KOTAN_ProfileSettingsEditingFacebookCell::handleFBLogin(const qf::Notification& notification)
{
    if (FacebookAnswerReadsTrue(notification, "fbLogin")) {
        mLoggedIn = true;
        showLoginLink(true);
        // Replaces whatever was marked and reports the change; with nothing fetched, the starting
        // 2 marks the searchable button.
        setSearchable(mSearchableFetched);
    }
    stopObserving(m_LoginToken);
}

void KOTAN_ProfileSettingsEditingFacebookCell::handleFBLogout(const qf::Notification& notification)
{
    if (FacebookAnswerReadsTrue(notification, "fbLogout")) {
        mLoggedIn = false;
        showLoginLink(false);
        // Clears both marks, so getSearchable gives 0; mSearchableFetched is kept for the next
        // log-in.
        setSearchable(0);
    }
    stopObserving(m_LogoutToken);
}

} // namespace zorb
