// INPUTS [/W], a program for the tests of q7pc's graphics screens: it shows a
// screen in mode 12h and writes down every key and mouse press it is given.
//
//   - the screen: blue, a white frame at its edges, a text traced through
//     pc::trace_text (the graphics layer's trace) twice: "INPUTS" at 16,16
//     in colour 15 with an 8x16 font, "a<TAB>b\c" at 16,40 in colour 14
//     with a 6x12 font (nothing of them is drawn);
//   - the mouse reset (33h/0021h) and, when a driver answers, its cursor
//     shown;
//   - with /W, a key waited for first (16h/00h), noted as "first key XXXX";
//   - then, until Esc: a key waiting (16h/01h) is taken (16h/00h) and
//     noted as "key XXXX" (the BIOS's word); each key but 'n' adds a square
//     of 8x8 pixels along the bottom (colour 2, 3, ... by its number); the
//     mouse is asked once a round for the left button's presses
//     (33h/0005h, BX = 0): a press is noted as "left X,Y held B" (where it
//     was pressed, the buttons held at that call); while that call finds
//     the right button held, the right button's presses are asked for too
//     and noted as "right X,Y"; each press marks its place with a square
//     of 4x4 pixels from X,Y on, yellow for left, light red for right,
//     drawn with the cursor hidden;
//   - at Esc the cursor hidden, text mode 03h set and the notes written,
//     one a line, after "INPUTS:".
#pragma once

int inputs_main(int argc, char** argv);
