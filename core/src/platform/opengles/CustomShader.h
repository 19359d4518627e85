// A hand-written shader an appearance may carry. Neither renderer API draws
// with one yet; they accept it and ignore it.
#pragma once

#include "qf/RefCounted.h"

namespace qf::gles {

class CustomShader : public qf::RefCounted {};

} // namespace qf::gles
