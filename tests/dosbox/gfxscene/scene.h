// GFXSCENE.EXE: the graphics layer's proof on a real VGA.  It draws one
// fixed scene with every operation of the layer in mode 12h, reads the
// four planes back through the read map select into a file (plane 0's
// 38,400 bytes, then planes 1, 2 and 3), goes back to the start-up mode and
// prints "restored mode XX" (int 10h 0Fh's AL after that, in hex).  The
// DOSBox tests run it there and on the simulated PC (tests/dosbox/gfxscene/
// host.cpp) and compare the two files byte for byte.  Not on the disk.
//
//   GFXSCENE FILE     exit code 0, or 1 with a message when FILE cannot be
//                     written
//
// Program code: builds for DOS and for the simulated PC alike.
#pragma once

namespace gfxscene {

// The scene, drawn in mode 12h (the caller sets it).
void draw_scene();

int gfxscene_main(int argc, char** argv);

}  // namespace gfxscene
