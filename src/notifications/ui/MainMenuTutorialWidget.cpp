// The help page's texts.
#include "notifications/ui/MainMenuTutorialWidget.h"

#include "notifications/ui/MenuPageText.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

#include <string>
#include <utility>

namespace qf::app {

// Fills the help page: wires the back button, then joins the introduction texts into one string
// for the scrolling node. The button is wired first, so a layout without that node still gets it.
MainMenuTutorialWidget::MainMenuTutorialWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MainMenuTutorialWidget::~MainMenuTutorialWidget() = default;

void MainMenuTutorialWidget::Setup(ButtonMethod back)
{
    SetMethodForButton("BTN_BACK", std::move(back), Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    const std::shared_ptr<scene2d_new::Text> text = FindPageText(*this);
    if (!text)
        return;
    const StringHelper& strings = StringHelper::GetInstance();
    String all = strings.GetLocalizedString(Symbol("STRING_HELP_INTRODUCTION_TEXT"));
    // Numbers start at 2 because the first text has none. The first gap ends the loop: with 2 and
    // 4 present but no 3, text 4 is not shown.
    for (int page = 2;; ++page) {
        const std::string id = "STRING_HELP_INTRODUCTION_TEXT_" + std::to_string(page);
        String next;
        if (!strings.GetStringIfExists(Symbol(id.c_str()), next))
            break;
        all += next;
    }
    text->SetText(all);
}

} // namespace qf::app
