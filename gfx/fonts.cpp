#include "gfx/fonts.h"

#include "rt/dos.h"

namespace gfx {

int16_t register_font_file(const char* path) {
    int16_t h = rt::dos_open(path, rt::DOS_READ);
    if (h < 0) {
        uint16_t e = rt::dos_error();
        if (e == rt::DOSERR_FILE_NOT_FOUND || e == rt::DOSERR_PATH_NOT_FOUND) return FONT_FILE_NOT_FOUND;
        return 0;
    }
    rt::dos_close(h);
    return 0;
}

}  // namespace gfx
