// Makes and releases the reflected types of every shader graph node class,
// so that databases holding graphs can be read by type name.
#pragma once

namespace qf::prism::shadergen {

void InitNodeTypes();
// Derived types first: a type holds its base.
void ShutdownNodeTypes();

} // namespace qf::prism::shadergen
