// read-file.cpp - read a whole Inventor scene file into one separator.

#include "read-file.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>

SoSeparator *readFile(const char *filename)
{
    // The input lives on the stack: whichever way the function returns,
    // its destructor closes the file.
    SoInput mySceneInput;
    if (!mySceneInput.openFile(filename, FALSE)) {  // FALSE: a missing file is an error
        fprintf(stderr, "Cannot open file %s\n", filename);
        return NULL;
    }

    // readAll gathers all the top-level nodes of the file under one
    // separator; it gives NULL when the text is not a valid scene.
    SoSeparator *myGraph = SoDB::readAll(&mySceneInput);
    if (myGraph == NULL) {
        fprintf(stderr, "Problem reading file\n");
        return NULL;
    }

    mySceneInput.closeFile();
    return myGraph;
}
