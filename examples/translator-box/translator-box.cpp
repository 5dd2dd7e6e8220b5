/*
 * translator-box: "Slider Box"
 *
 * Shows:    several draggers feeding one engine. Three one-axis translate
 *           draggers lie on three edges of a wireframe box, one along each
 *           axis. A calculator engine takes each dragger's distance along
 *           its own axis and composes them into one vector, the position
 *           of the text inside the box: each dragger moves the text along
 *           its own axis only. The draggers keep their standard look.
 * Controls: Escape (or the arrow button) switches between viewing and
 *           picking; in picking mode, drag a dragger's arrow bar along its
 *           edge. In viewing mode, left drag turns the view, middle drag
 *           pans, left + middle drag zooms. Close the window to quit.
 * Data:     none.
 */

#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/translator-box-scene.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The draggers with their own arrow bars: no custom parts.
    buildTranslatorBox(root, "Slide Arrows", NULL, NULL);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Slider Box");
    myViewer->viewAll();
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
