// The plain reward dialog of the notification queue: a text, a picture
// centred on the dialog at its own pixel size, and an optional close of its
// own when its idle clip has played (the cupcake reward is one).
#pragma once

#include "notifications/ui/DismissMode.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf {
class TextureImage;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RewardDialog : public NotificationWidget {
public:
    explicit RewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RewardDialog() override;

    bool OnEvent(const Event& event) override;

    // "EVENT_TEXT" shows the text of the id; the empty id hides it.
    void SetText(const Symbol& textId);
    // The picture of that name from the loaded texture packs; a name no pack
    // holds leaves the picture as it was.
    void SetImage(const CString& imageName);
    // "ICON_REPLACE" shows the picture at its pixel size, centred on the
    // dialog's box; an empty picture changes nothing.
    void SetImage(const std::shared_ptr<TextureImage>& image);
    // The dialog closes itself once its idle clip has played.
    void SetupAnimated();
    // Plays "IDLE" once the dialog is in; with the self-closing mode its end
    // closes the dialog, and a layout without "IDLE" closes it at once, so
    // that a full-screen dialog the player cannot tap away never stays.
    void SetIdleAnimation() override;

    DismissMode GetDismissMode() const { return m_DismissMode; }

protected:
    DismissMode m_DismissMode = DISMISS_MODE_NONE;
};

} // namespace qf::app
