/*
 * hit-path: "Pick Actions & Paths"
 *
 * Shows:    the pick action. A model is drawn twice: the one node is added
 *           to the scene a second time, after a red material and a
 *           translation. Every mouse-button press casts a ray through the
 *           cursor; the path from the top of the viewer's scene down to the
 *           nearest shape it hits is written on standard output as
 *           Inventor text, so it shows which of the two copies was hit.
 * Controls: press a mouse button over a star to print its path. The
 *           viewer's viewing mode is off, so the mouse does not move the
 *           camera; close the window to quit.
 * Data:     ../../Data/models/star.iv (a faceted five-pointed star with no
 *           material of its own). A missing or unreadable file ends the
 *           program with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"

// Picks at the cursor in the scene under root and writes the path to the
// nearest shape hit. FALSE if the ray hits nothing.
SbBool writePickedPath(SoNode *root, const SbViewportRegion &viewport, const SbVec2s &cursorPosition)
{
    // The ray starts at the camera and goes through the cursor's pixel. The
    // radius widens it to 8 pixels for lines and points, which are hard to
    // hit exactly; polygons, like the star's, are hit only where the ray
    // itself meets them.
    SoRayPickAction myPickAction(viewport);
    myPickAction.setPoint(cursorPosition);
    myPickAction.setRadius(8.0);
    myPickAction.apply(root);

    // Picked points come sorted by distance; the first is the nearest.
    SoPickedPoint *myPickedPoint = myPickAction.getPickedPoint();
    if (myPickedPoint == NULL) return FALSE;

    // Writing a path writes the nodes along it, and the nodes before them
    // that set state for them (the material and translation of the second
    // copy), from the node the pick started at down to the shape hit.
    SoWriteAction myWriteAction;
    myWriteAction.apply(myPickedPoint->getPath());

    // The toolkit writes to standard output through a stream of its own,
    // which holds back what it is given when the output goes to a file or a
    // pipe: flush it, so that each path shows at the press that picked it.
    fflush(myWriteAction.getOutput()->getFilePointer());
    return TRUE;
}

// Called for every mouse-button event that reaches the callback node:
// presses pick, releases are let through.
void myMousePressCB(void *userData, SoEventCallback *eventCB)
{
    SoSeparator *root = (SoSeparator *)userData;
    const SoEvent *event = eventCB->getEvent();

    if (SoMouseButtonEvent::isButtonPressEvent(event, SoMouseButtonEvent::ANY)) {
        // The handle-event action knows the window's viewport, which turns
        // the event's position into pixels for the pick.
        const SbViewportRegion &myRegion = eventCB->getAction()->getViewportRegion();
        writePickedPath(root, myRegion, event->getPosition(myRegion));
        eventCB->setHandled();
    }
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // First in the scene, so that it sees mouse events before anything
    // else does.
    SoEventCallback *myEventCB = new SoEventCallback;
    root->addChild(myEventCB);

    SoInput mySceneInput;
    if (!mySceneInput.openFile("../../Data/models/star.iv", FALSE)) exit(1);
    SoSeparator *starObject = SoDB::readAll(&mySceneInput);
    if (starObject == NULL) exit(1);
    mySceneInput.closeFile();

    // The star lies flat in its file; this stands it up facing the camera.
    SoRotationXYZ *myRotation = new SoRotationXYZ;
    myRotation->axis = SoRotationXYZ::X;
    myRotation->angle = M_PI / 2.2;
    root->addChild(myRotation);
    root->addChild(starObject);

    // The same node once more: a second instance, drawn red and moved.
    // Both copies are one node, so only the path tells which was hit.
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMaterial);
    SoTranslation *myTranslation = new SoTranslation;
    myTranslation->translation.setValue(1.0, 0.0, 1.0);
    root->addChild(myTranslation);
    root->addChild(starObject);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);

    // With viewing off the viewer passes mouse presses on to the scene,
    // where the callback node gets them, instead of turning the camera.
    myViewer->setViewing(FALSE);

    myViewer->setSceneGraph(root);
    myViewer->setTitle("Pick Actions & Paths");
    myViewer->show();

    // The pick must start above root, at the viewer's own root, which holds
    // the viewer's camera: without a camera a pick ray has nowhere to start.
    SoNode *viewerRoot = myViewer->getSceneManager()->getSceneGraph();
    myEventCB->addEventCallback(SoMouseButtonEvent::getClassTypeId(), myMousePressCB, viewerRoot);

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
