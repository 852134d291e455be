// The compressed file's name: the last character of the extension becomes
// "_" and goes into the header, so the expander can give the file its name
// back.  A short extension gets "_" appended, a name without one "._"; the
// header then holds 00h.

#include "tools/pakr/pakr.h"

namespace pakr {

CompressedName compressed_name(const std::string& path) {
    size_t base = path.find_last_of("/\\:");
    base = base == std::string::npos ? 0 : base + 1;
    size_t dot = path.find('.', base);
    CompressedName r;
    r.stored_char = 0;
    if (dot == std::string::npos) {
        r.name = path + "._";
    } else if (path.size() - (dot + 1) < 3) {
        r.name = path + "_";
    } else {
        r.name = path;
        r.stored_char = uint8_t(r.name.back());
        r.name.back() = '_';
    }
    return r;
}

}  // namespace pakr
