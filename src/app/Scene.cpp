// The scene base's defaults: a scene that does nothing.
#include "app/Scene.h"

namespace qf::app {

void Scene::ProcessInput(int32_t /*type*/, const GameInputEventArg& /*arg*/) {}

void Scene::Update(int32_t /*ms*/) {}

void Scene::Render() {}

void Scene::End(bool /*flag*/) {}

} // namespace qf::app
