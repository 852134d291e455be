// The critical-error handler.  DOS calls int 24h when a disk operation fails
// at the device (drive not ready, write-protected disk, ...), and the
// handler's AL tells it what to do: 0 ignore, 1 retry, 2 abort, 3 fail the
// call.  The installer answers 0 at once: the operation in progress goes on
// with whatever result DOS then gives it (a disk check on an empty floppy
// drive finds nothing, and the installer says so in its own words).
#include "install/menu.h"

#include "pc/pc.h"

namespace install {

void InstallCriticalErrorHandler() { pc::set_critical_error_answer(0); }

}  // namespace install
