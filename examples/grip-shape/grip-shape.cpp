/*
 * grip-shape: "Trackball"
 *
 * Shows:    a manipulator in the scene. A trackball manipulator is a
 *           transform that the user can grab: dragging it turns everything
 *           that follows it under the same separator.
 * Controls: drag with the left mouse button over the cone to turn it;
 *           close the window to quit.
 * Data:     none.
 */

#include <Inventor/manips/SoTrackballManip.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The manipulator comes after camera and light, so a drag turns the
    // material and the cone but leaves the view and the lighting alone.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);
    root->addChild(new SoTrackballManip);
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMaterial);
    root->addChild(new SoCone);

    // The render area passes mouse events down the scene, where the
    // manipulator's dragger picks them up.
    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myCamera->viewAll(root, myRenderArea->getViewportRegion(), 1.0);

    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Trackball");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
