/*
 * first-shape: "Hello Cone"
 *
 * Shows:    the smallest complete program. A scene graph holding its own
 *           camera, light, material and shape is put on the screen in a bare
 *           render area, and the camera is fitted to the scene first.
 * Controls: none; close the window to quit.
 * Data:     none.
 */

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    // Start the toolkit: it opens the connection to the display and hands
    // back the top-level window that every component is placed in.
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The root is referenced once so that it lives for the whole run; every
    // node below it is owned by the group it is added to.
    SoSeparator *root = new SoSeparator;
    root->ref();

    // A render area adds nothing to the scene, so the scene brings its own
    // camera and light. Nodes act in order: the camera and light come first
    // so that they affect the material and the cone after them.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);  // red
    root->addChild(myMaterial);
    root->addChild(new SoCone);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);

    // Move the camera back until the whole scene fits the render area's
    // viewport; without this the default camera sits inside the cone.
    myCamera->viewAll(root, myRenderArea->getViewportRegion(), 1.0);

    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Hello Cone");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();  // returns when the user closes the window
    return 0;
}
