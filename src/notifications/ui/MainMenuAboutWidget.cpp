// The about page's buttons and version text.
#include "notifications/ui/MainMenuAboutWidget.h"

#include "notifications/ui/MenuPageText.h"
#include "qf/Platform.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

// Fills the page in a single Setup call: it binds the two buttons, then takes the localised about
// text, puts the application version in its first placeholder and appends the result to what the
// page's text node already holds.
MainMenuAboutWidget::MainMenuAboutWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MainMenuAboutWidget::~MainMenuAboutWidget() = default;

void MainMenuAboutWidget::Setup(ButtonMethod back, ButtonMethod back2)
{
    SetMethodForButton("BTN_BACK", std::move(back), Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    SetMethodForButton("BTN_RETURN", std::move(back2), Symbol());
    const std::shared_ptr<scene2d_new::Text> text = FindPageText(*this);
    if (!text)
        return;
    String version;
    if (const Platform* platform = Platform::GetPlatform())
        version = platform->GetApplicationVersion();
    String added = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ABOUT_TEXT2"));
    ReplaceFirstPlaceholder(added, version);
    // The old text is kept in front, so a second Setup on the same page would append the addition
    // again.
    text->SetText(text->GetText() + added);
}

} // namespace qf::app
