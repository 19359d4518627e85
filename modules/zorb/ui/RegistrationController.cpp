#include "zorb/ui/RegistrationController.h"

#include "zorb/core/KOTAN_StringManager.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"

namespace zorb {

void RegistrationController::loadView()
{
    auto view = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, 320, 480));
    view->setBackgroundColor(qf::Color(230, 230, 230, 255));
    mBackBtn = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(10, 10, 80, 30));
    const std::string back = KOTAN_StringManager::getSharedInstance()->getStringWithKeyName("KOTAN_FRIENDS_BACK_STR");
    mBackBtn->setTitle(qf::StringFromCString(qf::CString(back.data(), back.size())), qf::ui::ControlState::Normal);
    mBackBtn->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Arial", 14.0f));
    mBackBtn->titleLabel()->setTextColor(qf::Color(24, 64, 120, 255));
    mBackBtn->addAction([this](qf::ui::Button&) { backPressed(); });
    view->addSubview(mBackBtn);
    setView(view);
}

void RegistrationController::backPressed()
{
    if (mDelegate)
        mDelegate->exitFromVelora();
}

} // namespace zorb
