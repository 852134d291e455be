// Raster fonts for the graphics screen: registered from a Windows raster
// font file (.FON), selected by an option string, drawn at the pen.
//
// A .FON file is an MZ program header with an NE ("new executable") header
// behind it whose resource table holds a font directory and one font
// resource per size.  Each font resource is a raster font in the FNT format
// of version 2.0 or 3.0.  Registration reads every font resource into a
// DOS memory block of its own; unregister_fonts gives them all back.
//
// Defined in fonts.cpp (registration, selection) and text.cpp (drawing).
#pragma once

#include <stdint.h>

namespace gfx {

// register_font_file's results below zero.  Whatever the failure, the
// fonts of that file are not registered and every memory block taken for
// them is given back; the fonts registered before stay.
enum : int16_t {
    FONT_FILE_READ_ERROR = -1,   // cannot be opened (other than missing) or read
    FONT_NO_MEMORY = -2,         // DOS has no block for a font
    FONT_FILE_NOT_FOUND = -3,    // the file or its directory does not exist
    FONT_FILE_NOT_FONTS = -4,    // no MZ and NE header, or no font directory
    FONT_FILE_DAMAGED = -5,      // offsets, lengths or glyphs outside the file
                                 // or the font, or impossible header values
    FONT_FILE_NO_FONTS = -6,     // a font directory but no font resources
    FONT_TABLE_FULL = -7,        // more fonts than MAX_FONTS in all
    FONT_FILE_UNSUPPORTED = -8,  // fonts this layer does not draw: FNT 1.0,
                                 // vector, colour or over 64 KB
};

enum : int16_t {
    MAX_FONTS = 16,  // registered at one time, from all files
    MAX_FACE = 32,   // bytes of a face name with its terminating NUL
};

// Registers the fonts of `path`: the number of fonts registered (1 or
// more), or one of the results above.  Fonts of more than one file may be
// registered side by side.
int16_t register_font_file(const char* path);

// Gives back the memory of every registered font; no font is selected
// afterwards.
void unregister_fonts();

// At program entry: forgets the fonts and the selection of an earlier run
// in the same host process without touching DOS (whose memory that run's
// end gave back).
void reset_fonts();

// Selects the font that `options` describes; 1 when one was selected, 0
// when none fits or the string is not understood (then no font is
// selected and font text draws nothing).  The options, in any order,
// letters in either case, blanks between them ignored:
//   t'face'   the face name, compared case-insensitively with the font's;
//             without it every face is a candidate
//   hN        cell height in pixels
//   wN        average character width in pixels
//   b         best fit (see fonts.cpp for the rule); without it the font
//             must have exactly the height and width given
int16_t select_font(const char* options);

// Draws `text` in the selected font at the pen's position (the top left
// of the text) in the pen's colour; only the glyphs' pixels are drawn, the
// background stays.  The pen's x then advances by text_width(text)
// (stopping at 32767).  A character the font lacks draws its default
// character.  Without a selected font nothing is drawn and the pen stays.
void out_text(const char* text);

// The width of `text` in the selected font (0 without one), at most 32767.
int16_t text_width(const char* text);

// What a registered font is, for tests and layouts.
struct FontInfo {
    uint16_t version;   // 0200h or 0300h
    int16_t height;     // cell height (dfPixHeight)
    int16_t avg_width;  // dfAvgWidth
    int16_t ascent;     // baseline rows from the cell's top
    uint8_t first_char, last_char, default_char;
    char face[MAX_FACE];
};
int16_t font_count();
// False when `index` is not a registered font.
bool font_info(int16_t index, FontInfo* out);
// The index of the selected font, or -1.
int16_t selected_font();

}  // namespace gfx
