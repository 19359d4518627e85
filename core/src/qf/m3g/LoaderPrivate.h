// What the loader's source files share: object references resolved to the
// class a field expects.
#pragma once

#include "microedition/m3g/Object3D.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/RecordReader.h"

namespace qf {
namespace m3g {

template <class T>
T* Loader::Resolve(RecordReader& reader)
{
    return ::m3g::m3g_cast<T>(ResolveAny(reader.U32()));
}

} // namespace m3g
} // namespace qf
