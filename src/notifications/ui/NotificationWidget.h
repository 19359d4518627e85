// The base of the queued dialogs and notices. So far only what layouts need of
// it: it is made from its layout entity; the notifications, dialogs and
// screens fill it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class NotificationWidget : public LayoutWidget {
public:
    explicit NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~NotificationWidget() override;
};

} // namespace qf::app
