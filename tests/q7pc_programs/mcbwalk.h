// MCBWALK LABEL, a program for the tests that run q7pc: it walks DOS's
// memory control block chain as the machine holds it and appends to
// C:\MCB.TXT one line "LABEL NAME PARAS" for each block a program owns
// (its owner's name from the block, the paragraphs after the header;
// MCBWALK's own blocks left out), then "LABEL free PARAS" (every free
// paragraph) and "LABEL intact yes|no".  It is one of the PC's own
// programs: host code under --code x86 as under --code host, so the chain
// it reads is the one the x86 programs left.
#pragma once

void mcbwalk_main();
