// The DDC screen: the monitor's EDID block as a page of labelled rows in
// the work area, or the old-monitor notice, until a key or a click.

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "hztune/app/screens.h"
#include "hztune/app/widgets.h"
#include "hztune/hw/ddc.h"
#include "hztune/hw/ddc_page.h"
#include "hztune/hw/edid.h"
#include "hztune/hw/mouse.h"
#include "pc/pc.h"

namespace hztune {

namespace {

// The page in the font that is current (the status panel's).
void draw_page(const DdcPage& page) {
    for (int16_t i = 0; i < page.count; i++) {
        const Placement& p = page.item[i];
        gfx::set_colour(p.colour);
        if (p.kind == PLACE_LINE) {
            gfx::line_to(p.x, p.y);
            continue;
        }
        gfx::move_to(p.x, p.y);
        if (p.kind == PLACE_TEXT) gfx::out_text(p.text);
    }
}

}  // namespace

// The block is read into the transfer buffer (real-mode memory, where the
// bus code stores it) and kept in edid_block; the page is built from it.
void show_ddc_screen() {
    pc::Far buffer = pc::xfer();
    if (read_edid(0, buffer, EDID_BLOCK_SIZE)) {
        pc::copy_from_far(edid_block, buffer.seg, buffer.off, EDID_BLOCK_SIZE);
        build_ddc_page(&ddc_page, edid_block);
    } else {
        build_old_monitor_notice(&ddc_page);
    }
    draw_page(ddc_page);
    wait_dismiss();
    clear_work_area();
    status_panel();
}

void wait_dismiss() {
    // Keys typed while the page was drawn do not close it, nor does a
    // button still held from the click that opened it.
    while (key_waiting()) read_key();
    while (button_state() != 0) {}
    show_mouse_cursor(1);
    for (;;) {
        if (key_waiting()) {
            read_key();
            break;
        }
        if (button_state() != 0) {
            while (button_state() != 0) {}
            break;
        }
    }
    show_mouse_cursor(0);
}

}  // namespace hztune
