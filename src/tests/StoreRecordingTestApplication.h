// For tests of the dialogs whose not-enough-currency box leads to the store:
// a test application whose store records the pages it is asked to open and
// keeps the way back the box gives it, so that a test can leave the store.
#pragma once

#include "MessageBoxTestSupport.h"
#include "qf/String.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

class StoreRecordingTestApplication final : public MessageBoxTestApplication {
public:
    // With the widget classes the town dialogs' test layouts name.
    StoreRecordingTestApplication()
        : MessageBoxTestApplication({ { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                      { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                                      { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
                                      { "Scrollable", &UILayoutFactory::CreateWidgetOfType<Scrollable> },
                                      { "ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar> } },
                                    false)
    {
    }
    void CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol&) override
    {
        m_Pages.push_back(storeName.c_str());
        m_StoreClosed = std::move(callback);
    }

    // The store's pages asked for, in order, by their context labels.
    std::vector<std::string> m_Pages;
    // The way back of the last page asked for.
    std::function<void()> m_StoreClosed;
};

} // namespace qf::app
