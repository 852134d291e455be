// The profile HZTUNE.CFG: sections ("[Name]" lines) of "key=value" entries
// in a DOS text file.  Names and keys compare case-insensitively over their
// whole length; nothing is trimmed.  Lines are handled in pieces of the line
// buffer's size: a longer line is several pieces, each taken like a line.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

namespace hztune {

enum {
    PROFILE_HEADER_PIECE = 128,  // line buffer while looking for a section
    PROFILE_PIECE = 100,         // every other scan
};

// 1 found and copied, 0 not found (default copied), -1 no file (dest untouched).
int16_t read_profile_string(const char* section, const char* key, const char* def, char* dest,
                            int16_t size, const char* path);
// The stored number, the default when it is missing, -1 when there is no file.
int16_t read_profile_int(const char* section, const char* key, int16_t def, const char* path);
// Replaces or adds one entry.  The file is rewritten through a temporary file
// that takes the old one's place only when it was written completely, so a
// full disk or a failed write leaves the old profile as it was.  Returns 1.
int16_t write_profile_string(const char* section, const char* key, const char* value, const char* path);

// The pieces of a profile, each in its own DOS memory block, in a list of far
// pointers that ends with a null entry (the list is a DOS block as well and
// grows as needed, so no piece is ever dropped).
struct ProfileLines {
    uint16_t list_seg;  // 0 when empty
    uint16_t count;
    uint16_t capacity;
    bool complete;      // false when memory ran out: the list must not be written
};
ProfileLines load_profile_lines(const char* path);
void free_profile_lines(ProfileLines& lines);
// Piece i into buf (PROFILE_PIECE bytes).
void profile_piece(const ProfileLines& lines, uint16_t i, char* buf);

// The parts of a piece.
void section_name_of(const char* piece, int16_t limit, char* out);
void key_name_of(const char* piece, int16_t limit, char* out);
void copy_profile_value(const char* piece, char* dest, int16_t size);
int16_t parse_profile_int(const char* piece, int16_t def);
int16_t hex_digit_value(char c);

}  // namespace hztune
