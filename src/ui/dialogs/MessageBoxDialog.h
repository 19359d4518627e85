// The widget of the game's standard message boxes, a notification made from a
// confirmation layout. So far it fills its title and body from string
// identifiers and keeps whether it shows on the game layer alone; the
// toolkit's message boxes complete it in place.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MessageBoxDialog : public NotificationWidget {
public:
    explicit MessageBoxDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MessageBoxDialog() override;

    // The "TITLE" node shows the title's string; the "PROMPT" node the body's
    // localised text.
    void SetTitleAndBodyID(const Symbol& title, const Symbol& body);
    // The box shows only on the game layer.
    void SetToGameLayerOnly();

    bool IsGameLayerOnly() const { return m_GameLayerOnly; }
    const Symbol& GetTitleID() const { return m_TitleID; }
    const Symbol& GetBodyID() const { return m_BodyID; }

private:
    Symbol m_TitleID;
    Symbol m_BodyID;
    bool m_GameLayerOnly = false;
};

} // namespace qf::app
