// The (empty) shader cache of the render framework.
#include "qf/prism/Shader.h"

namespace qf {
namespace prism {

void Shader::ClearShaderMap() {}

int Shader::GetShaderCount()
{
    return 0;
}

} // namespace prism
} // namespace qf
