/*
 * turning-shape: "Engine Spin"
 *
 * Shows:    an engine driving a field. An elapsed-time engine counts the
 *           seconds since it was made; its output is connected to the angle
 *           of a rotation node, so the cone turns about the x axis at one
 *           radian per second with no code running per frame.
 * Controls: none; close the window to quit.
 * Data:     none.
 */

#include <Inventor/engines/SoElapsedTime.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // Camera and light come before the rotation, so only what follows the
    // rotation (the material and the cone) turns.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);
    SoRotationXYZ *myRotXYZ = new SoRotationXYZ;
    root->addChild(myRotXYZ);
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMaterial);
    root->addChild(new SoCone);

    // The engine lives outside the scene graph; the connection keeps it
    // alive. Its output, seconds since creation, becomes the angle in
    // radians each time the toolkit's real-time clock ticks.
    myRotXYZ->axis = SoRotationXYZ::X;
    SoElapsedTime *myCounter = new SoElapsedTime;
    myRotXYZ->angle.connectFrom(&myCounter->timeOut);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myCamera->viewAll(root, myRenderArea->getViewportRegion(), 1.0);

    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Engine Spin");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
