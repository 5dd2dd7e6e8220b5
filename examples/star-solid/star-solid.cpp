/*
 * star-solid: "Indexed Face Set: Stellated Dodecahedron"
 *
 * Shows:    an indexed face set. Twelve points are stored once in a
 *           coordinate node, and each of the twelve five-sided faces names
 *           its corners by their place in that list, so neighbouring faces
 *           share points instead of repeating them. A material of twelve
 *           colours bound per face paints face i in colour i.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none; the tables are in common/stellated-dodecahedron.cpp.
 */

#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/stellated-dodecahedron.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The builder's separator is the whole scene: it becomes the root and
    // is referenced once here, as a root made with new would be.
    SoSeparator *root = makeStellatedDodecahedron();
    root->ref();

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Indexed Face Set: Stellated Dodecahedron");
    myViewer->show();
    // The viewer's camera is placed to take in the whole star.
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
