// The profile HZTUNE.CFG: sections ("[Name]" lines) of "key=value" entries
// in a DOS text file.  Names and keys compare case-insensitively over their
// whole length; nothing is trimmed.
//
// Reading.  The file is read in pieces of the line buffer's size (127
// characters while a section header is looked for, 99 otherwise), with the
// text-mode rules: CR LF is one line end, 1Ah ends the text.  A line longer
// than the buffer is several pieces.  Only a piece that begins a line can be
// a header or an entry; the pieces that continue a long line belong to it
// and are never taken as a line of their own.  So a header is recognised by
// what its line's first piece holds: its name must end with "]" inside that
// piece, and an entry's key with "=" inside it (a line without either is
// neither a header nor an entry and is passed over).  Every piece carries its
// length, so a NUL byte in a line is an ordinary character: it never hides
// the rest of the line or the lines after it (a name with a NUL in it simply
// matches no section or key that a caller can name).
//
// Writing.  The whole file is held as pieces (as many as there are: the list
// grows) and written back to a temporary file beside it, byte for byte as it
// was read, bare LF and lone CR line ends included, but for the one entry
// added or replaced.  A 1Ah and everything after it, which the readers never
// see, is kept exactly as it stands at the end of the file; a new or changed
// entry goes before it.  The temporary file is a new one under the first free
// name of HZTUNE.$$0 .. HZTUNE.$$9 (a file or directory that has such a name
// is never touched) and takes the profile's place only once it was written
// completely.
//
// Defined in profile.cpp.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

namespace hztune {

enum {
    PROFILE_HEADER_PIECE = 128,  // line buffer while looking for a section
    PROFILE_PIECE = 100,         // every other scan
};

// 1 found and copied, 0 not found (default copied), -1 no file or a read
// error on the way (dest untouched).
int16_t read_profile_string(const char* section, const char* key, const char* def, char* dest,
                            int16_t size, const char* path);
// The stored number, the default when it is missing, -1 when there is no file
// or it cannot be read as far as the entry.
int16_t read_profile_int(const char* section, const char* key, int16_t def, const char* path);
// Replaces or adds one entry.  1 when the new profile stands in the old one's
// place; 0 when it could not be written, and then the old profile is left
// exactly as it was: a profile that exists but cannot be read whole (a read
// error, a drive that is not ready), too little memory for its pieces, a
// read-only profile, a write-protected disk, a full disk, a failed write or
// all ten temporary names taken.  When the old profile was removed but the
// new one could not be renamed into its place, the new one is kept under its
// temporary name and the result is 0.  The hidden and system attributes
// carry over; the rewritten file is marked for backup (archive) as DOS marks
// every file written.
int16_t write_profile_string(const char* section, const char* key, const char* value, const char* path);
// 1 when the profile opens and reads to its end without a read error.
int16_t profile_readable(const char* path);

// The pieces of a profile, each in its own DOS memory block (its length, a
// flag byte and its characters), in a list of far pointers that ends with a
// null entry (the list is a DOS block as well and grows as needed, so no
// piece is ever dropped).
enum : uint8_t { PIECE_BARE_LF = 1 };  // the line end was a LF without CR
struct ProfileLines {
    uint16_t list_seg;  // 0 when empty
    uint16_t count;
    uint16_t capacity;
    bool complete;      // false when memory ran out, the file could not be
                        // opened (other than missing) or a read failed: the
                        // list must not be written
};
ProfileLines load_profile_lines(const char* path);
void free_profile_lines(ProfileLines& lines);
// Piece i into buf (PROFILE_PIECE bytes, a terminator after the piece); its
// length, and its flags into *flags when given.
uint16_t profile_piece(const ProfileLines& lines, uint16_t i, char* buf, uint8_t* flags = nullptr);

// The parts of a piece.  The name of a header "[name]" (-1 and an empty
// name when the piece is no header or has no "]" within the first limit - 1
// characters of the name); the key of an entry "key=value" (-1 and an empty
// key for a header, a comment, a piece beginning with "=" or one without
// "=").  Both give the length of what they stored.
int16_t section_name_of(const char* piece, int16_t limit, char* out);
int16_t key_name_of(const char* piece, int16_t limit, char* out);
void copy_profile_value(const char* piece, char* dest, int16_t size);
int16_t parse_profile_int(const char* piece, int16_t def);
int16_t hex_digit_value(char c);

}  // namespace hztune
