// PNG files through libpng's simplified interface (see sim/hardware/png.h).
#include "sim/hardware/png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/hardware/hardware.h"

namespace sim {

// Writes the picture to a temporary file with libpng, flushes and closes it, sets its permissions
// and only then renames it to the target name. A wrong buffer size is a caller's mistake and
// faults before any file is touched, while system and libpng errors return false through fail().
bool write_png_rgb(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                   std::string* error) {
    if (width == 0 || height == 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
        fault("write_png_rgb: %ux%u pixels need %zu bytes, not %zu", width, height,
              static_cast<size_t>(width) * height * 3, rgb.size());
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // The temporary name shares the target's directory, so rename() stays within one file system.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) return fail(std::strerror(errno));
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        // errno is kept first because close() and unlink() may overwrite it.
        int e = errno;
        close(fd);
        unlink(tmp.c_str());
        return fail(std::strerror(e));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_stdio(&image, f, 0, rgb.data(), static_cast<png_int_32>(width * 3), nullptr) != 0;
    std::string why = ok ? "" : std::string("libpng: ") + image.message;
    png_image_free(&image);
    // Buffered data can still fail to reach the disk here; an earlier libpng message is kept as
    // the reason.
    if (std::fflush(f) != 0 || std::ferror(f)) {
        if (ok) why = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(f) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    // mkstemp gives 0600; a picture is for anyone who may read the directory.
    if (ok) {
        // umask() can be read only by setting it. With mask 022 the file gets 0644.
        mode_t mask = umask(0);
        umask(mask);
        chmod(tmp.c_str(), 0666 & ~mask);
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(tmp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace sim
