/*
 * inline-scene: "String Reader"
 *
 * Shows:    a scene read from text held in the program. An SoInput reads
 *           from a memory buffer just as from a file: here a dodecahedron
 *           whose twelve faces each carry their own normal and colour,
 *           bound per face.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none; the scene is the text below.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>
#include <cstring>

#include "../Viewer.h"

// The scene in Inventor ASCII form. A text read from memory needs no
// "#Inventor" header line. The pieces below join into one line of 1400
// characters: the adjacent literals add no line breaks of their own.
static const char *dodecahedron =
    "Separator {"
    "   Normal {"
    "      vector ["
    "         0.553341 0 0.832955, 0.832955 0.553341 0,"
    "         0.832955 -0.553341 0, 0 -0.832955 0.553341,"
    "         -0.553341 0 0.832955, 0 0.832955 0.553341,"
    "         0 0.832955 -0.553341, -0.832955 0.553341 0,"
    "         -0.832955 -0.553341 0, 0 -0.832955 -0.553341,"
    "         0.553341 0 -0.832955, -0.553341 0 -0.832955,"
    "      ]"
    "   }"
    "   NormalBinding { value PER_FACE }"
    "   Material {"
    "      diffuseColor ["
    "         1  0  0,   0 1  0,   0  0 1,   0  1  1,"
    "         1  0  1,  .5 1  0,  .5  0 1,  .5  1  1,"
    "         1 .3 .7,  .3 1 .7,  .3 .7 1,  .5 .5 .8"
    "      ]"
    "   }"
    "   MaterialBinding { value PER_FACE }"
    "   Coordinate3 {"
    "      point ["
    "         1.7265 0 0.618,    1 1 1,"
    "         0 0.618 1.7265,    0 -0.618 1.7265,"
    "         1 -1 1,    -1 -1 1,"
    "         -0.618 -1.7265 0,    0.618 -1.7265 0,"
    "         1 -1 -1,    1.7265 0 -0.618,"
    "         1 1 -1,    0.618 1.7265 0,"
    "         -0.618 1.7265 0,    -1 1 1,"
    "         -1.7265 0 0.618,    -1.7265 0 -0.618,"
    "         -1 -1 -1,    0 -0.618 -1.7265,"
    "         0 0.618 -1.7265,    -1 1 -1"
    "      ]"
    "   }"
    "   IndexedFaceSet {"
    "      coordIndex ["
    "         1, 2, 3, 4, 0, -1,  0, 9, 10, 11, 1, -1,"
    "         4, 7, 8, 9, 0, -1,  3, 5, 6, 7, 4, -1,"
    "         2, 13, 14, 5, 3, -1,  1, 11, 12, 13, 2, -1,"
    "         10, 18, 19, 12, 11, -1,  19, 15, 14, 13, 12, -1,"
    "         15, 16, 6, 5, 14, -1,  8, 7, 6, 16, 17, -1,"
    "         9, 8, 17, 18, 10, -1,  18, 17, 16, 15, 19, -1,"
    "      ]"
    "   }}";

// Reads one node, with everything below it, from the text; the node comes
// back unreferenced.
SoNode *makeDodecahedron()
{
    // Point the input at the text instead of a file; the length leaves out
    // the terminating zero.
    SoInput in;
    in.setBuffer(dodecahedron, strlen(dodecahedron));

    SoNode *result = NULL;
    SoDB::read(&in, result);
    return result;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The node read from the text is the root: referenced once, like a
    // root made with new. Should an edit break the text, reading gives no
    // node (the toolkit says why on standard error) and the program ends.
    SoNode *root = makeDodecahedron();
    if (root == NULL) exit(1);
    root->ref();

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("String Reader");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
