// Q7DDC, a command of q7pc's simulated PC: HZTUNE's DDC presence test and
// EDID read run against the monitor on the wires (q7pc --monitor), with
// what they report, the port accesses each took and the block read, so
// that a monitor file can be checked before HZTUNE shows it.  Defined in
// tools/q7pc/q7ddc.cpp; q7pc's machine commands run it as a process
// (tools/q7pc/commands.cpp).
#pragma once

namespace q7pc {

// The program's main: prints
//   ddc_present: yes|no (N port accesses)
//   read_edid: yes|no (N port accesses)       (not called after a "no")
//   EDID block (128 bytes):                   and 8 lines of 16 bytes in hex
//   DDC page (x y colour text):               and a line per placement of
//                                             the page HZTUNE's DDC screen
//                                             draws (the old-monitor notice
//                                             after a failed read)
int q7ddc_main(int argc, char** argv);

}  // namespace q7pc
