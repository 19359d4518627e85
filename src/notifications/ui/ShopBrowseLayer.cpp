// The stand-in shop browse screen.
#include "notifications/ui/ShopBrowseLayer.h"

namespace qf::app {

ShopBrowseLayer::ShopBrowseLayer() : Layer("ShopBrowseLayer") {}

void ShopBrowseLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

} // namespace qf::app
