/*
 * bare-viewer: "Bare Viewer"
 *
 * The benchmark's yardstick for the programs that show their scene in an
 * examiner viewer, not a lesson: the bare cone in an examiner viewer, which
 * brings its own camera, headlight, decorations and thumbwheels. Set beside
 * the bare cone it gives what the viewer itself costs; every examiner-viewer
 * program is measured beside it, so its own ratio is what its lesson adds.
 */

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoSeparator.h>

#include "../../examples/Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(new SoCone);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Bare Viewer");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
