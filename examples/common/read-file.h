// read-file.h - read a whole Inventor scene file into one separator.
#ifndef EXAMPLES_COMMON_READ_FILE_H
#define EXAMPLES_COMMON_READ_FILE_H

class SoSeparator;

// Opens `filename`, reads every node in it and returns them under one
// separator, not yet referenced: the caller's addChild, setSceneGraph or
// ref() takes ownership. When the file cannot be opened ("Cannot open file
// NAME") or does not read as a scene ("Problem reading file"), the reason
// goes to standard error and the result is NULL.
SoSeparator *readFile(const char *filename);

#endif // EXAMPLES_COMMON_READ_FILE_H
