// The board signature in the video BIOS ROM (rt/video.h, pc/vga.h).
#include "rt/video.h"

#include "pc/pc.h"
#include "pc/vga_io.h"

namespace rt {

bool video_rom_has_signature(const uint8_t* sig) {
    for (uint16_t i = 0; i < pc::BOARD_SIGNATURE_LEN; i++)
        if (pc::peek8(pc::VIDEO_ROM_SEG, (uint16_t)(pc::BOARD_SIGNATURE_OFF + i)) != sig[i]) return false;
    return true;
}

}  // namespace rt
