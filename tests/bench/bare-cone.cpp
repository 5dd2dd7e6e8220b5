/*
 * bare-cone: "Bare Cone"
 *
 * The benchmark's yardstick for windowed programs, not a lesson: the least
 * a windowed program of this suite does. The toolkit is started, one cone
 * with a camera and a light is put in a render area, and the main loop runs.
 * Every program is measured beside it: its start-up time, its memory and
 * its CPU while it runs.
 */

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include "../../examples/Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);
    root->addChild(new SoCone);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myCamera->viewAll(root, myRenderArea->getViewportRegion(), 1.0);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Bare Cone");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
