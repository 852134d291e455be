#include "gfx/gfx.h"

namespace gfx {

Pen pen = {15, 0, 0};

}  // namespace gfx
