// replacement-file.h - write a file that takes the place of an old one only
// once it is complete.
#ifndef EXAMPLES_COMMON_REPLACEMENT_FILE_H
#define EXAMPLES_COMMON_REPLACEMENT_FILE_H

#include <cstdio>

// A file being written to replace `path`. An ordinary file (or a name not
// taken yet) is written as a temporary file in the same folder, which
// finishReplacement renames over `path`: until then the old content stays
// whole, and a write that fails half-way never destroys it. Anything else
// (a device such as /dev/full, a pipe), or a file in a folder where no new
// file can be made, is written in place, as fopen "w" would.
struct ReplacementFile {
    FILE *file;            // where to write; NULL if it could not be opened
    char temporary[4096];  // the temporary file's name; empty when written in place
    char target[4096];     // the file it replaces, a link followed to its file
};

// Opens the replacement; file is NULL (and nothing is changed) when `path`
// cannot be written: its folder is missing or not writable, it is a folder,
// or it is a file without write permission.
ReplacementFile openReplacement(const char *path);
// Closes the file and puts it in place of the old one. FALSE if a write,
// the close or the rename failed; then the temporary file is gone again and
// the old file is as it was.
bool finishReplacement(ReplacementFile &replacement);
// Closes the file and throws the temporary file away, leaving the old one as it was.
void abandonReplacement(ReplacementFile &replacement);

#endif // EXAMPLES_COMMON_REPLACEMENT_FILE_H
