// Element copies between arrays, in ascending order and without bounds
// checks in release builds: they run in the mesh and particle inner loops.
#include "microedition/System.h"

namespace midp {

namespace {

template <class T>
void CopyElements(const array<T>& source, int32_t sourceIndex, array<T>& destination, int32_t destinationIndex,
                  int32_t count)
{
    assert(count <= 0 || (sourceIndex >= 0 && sourceIndex + count <= source.Length()));
    assert(count <= 0 || (destinationIndex >= 0 && destinationIndex + count <= destination.Length()));
    const T* from = source.Data() + sourceIndex;
    T* to = destination.Data() + destinationIndex;
    for (int32_t i = 0; i < count; ++i)
        to[i] = from[i];
}

} // namespace

void System::Arraycopy(const array<unsigned short>& source, int32_t sourceIndex, array<unsigned short>& destination,
                       int32_t destinationIndex, int32_t count)
{
    CopyElements(source, sourceIndex, destination, destinationIndex, count);
}

void System::Arraycopy(const array<float>& source, int32_t sourceIndex, array<float>& destination,
                       int32_t destinationIndex, int32_t count)
{
    CopyElements(source, sourceIndex, destination, destinationIndex, count);
}

} // namespace midp
