/*
 * key-scaling: "Adding Event Callbacks"
 *
 * Shows:    an event callback node that handles the keyboard for the whole
 *           scene, working on a selection. Four shapes lie under a
 *           selection node; each selected shape is drawn inside a red box
 *           by the box-highlight render action, and the arrow keys make
 *           every selected shape larger or smaller about its own centre,
 *           its box with it. (Coin 4.0.0 leaves out the box of the shape
 *           selected first when the selection node is the scene's root, as
 *           here; platform/selection-highlight.cpp mends that.)
 * Controls: left click selects a shape (and only it), Shift + left click
 *           adds a shape to the selection or takes it out, a click on the
 *           background clears it; Up Arrow scales the selected shapes by
 *           1.1, Down Arrow by 1/1.1; close the window to quit.
 * Data:     none.
 */

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoBoxHighlightRenderAction.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSelection.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"

// Made before main runs; main copies the render area's viewport into it for
// the camera's viewAll.
SbViewportRegion viewportRegion;

// The transform of each shape, first under the shape's separator, so that
// scaling it scales the shape about its own centre.
SoTransform *cubeTransform, *sphereTransform, *coneTransform, *cylTransform;

// Multiplies the scale of every selected shape by sf. A selected path ends
// at the shape that was picked; walking it from the tail finds which shape
// it is, and so which transform to change.
void myScaleSelection(SoSelection *selection, float sf)
{
    for (int i = 0; i < selection->getNumSelected(); i++) {
        SoPath *selectedPath = selection->getPath(i);
        SoTransform *xform = NULL;
        for (int j = 0; j < selectedPath->getLength() && xform == NULL; j++) {
            SoNode *n = selectedPath->getNodeFromTail(j);
            if (n->isOfType(SoCube::getClassTypeId()))
                xform = cubeTransform;
            else if (n->isOfType(SoCone::getClassTypeId()))
                xform = coneTransform;
            else if (n->isOfType(SoSphere::getClassTypeId()))
                xform = sphereTransform;
            else if (n->isOfType(SoCylinder::getClassTypeId()))
                xform = cylTransform;
        }
        if (xform != NULL) {
            SbVec3f scale = xform->scaleFactor.getValue();
            scale *= sf;
            xform->scaleFactor.setValue(scale);
        }
    }
}

// Called for every keyboard event that reaches the callback node: presses
// and releases of any key. Only the two arrow presses are used, and only
// they are marked handled; any other event goes on to other handlers.
void myKeyPressCB(void *userData, SoEventCallback *eventCB)
{
    SoSelection *selection = (SoSelection *)userData;
    const SoEvent *event = eventCB->getEvent();

    if (SO_KEY_PRESS_EVENT(event, UP_ARROW)) {
        myScaleSelection(selection, 1.1);
        eventCB->setHandled();
    } else if (SO_KEY_PRESS_EVENT(event, DOWN_ARROW)) {
        myScaleSelection(selection, 1.0 / 1.1);
        eventCB->setHandled();
    }
}

int main(int, char **argv)
{
    // The hints come first, before the toolkit can fail to start.
    printf("Left mouse button        - selects object\n");
    printf("<shift>Left mouse button - selects multiple objects\n");
    printf("Up and Down arrows       - scale selected objects\n");
    fflush(stdout);  // the hints show at once, even when the output is not a terminal

    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The selection node is the root: a click picks a shape below it and
    // changes its list of selected paths. SHIFT: a plain click selects one
    // shape, a Shift-click toggles one, a click on nothing clears.
    SoSelection *selectionRoot = new SoSelection;
    selectionRoot->ref();
    selectionRoot->policy = SoSelection::SHIFT;

    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    selectionRoot->addChild(myCamera);
    selectionRoot->addChild(new SoDirectionalLight);

    // One callback node for the keyboard: the render area passes every key
    // event down the scene, and this node hands it to myKeyPressCB.
    SoEventCallback *myEventCB = new SoEventCallback;
    myEventCB->addEventCallback(SoKeyboardEvent::getClassTypeId(), myKeyPressCB, selectionRoot);
    selectionRoot->addChild(myEventCB);

    // The red cube, upper left.
    SoSeparator *cubeRoot = new SoSeparator;
    SoMaterial *cubeMaterial = new SoMaterial;
    cubeTransform = new SoTransform;
    cubeRoot->addChild(cubeTransform);
    cubeRoot->addChild(cubeMaterial);
    cubeRoot->addChild(new SoCube);
    cubeTransform->translation.setValue(-2.0, 2.0, 0.0);
    cubeMaterial->diffuseColor.setValue(0.8, 0.0, 0.0);
    selectionRoot->addChild(cubeRoot);

    // The blue sphere, upper right.
    SoSeparator *sphereRoot = new SoSeparator;
    SoMaterial *sphereMaterial = new SoMaterial;
    sphereTransform = new SoTransform;
    sphereRoot->addChild(sphereTransform);
    sphereRoot->addChild(sphereMaterial);
    sphereRoot->addChild(new SoSphere);
    sphereTransform->translation.setValue(2.0, 2.0, 0.0);
    sphereMaterial->diffuseColor.setValue(0.0, 0.0, 0.8);
    selectionRoot->addChild(sphereRoot);

    // The green cone, lower right.
    SoSeparator *coneRoot = new SoSeparator;
    SoMaterial *coneMaterial = new SoMaterial;
    coneTransform = new SoTransform;
    coneRoot->addChild(coneTransform);
    coneRoot->addChild(coneMaterial);
    coneRoot->addChild(new SoCone);
    coneTransform->translation.setValue(2.0, -2.0, 0.0);
    coneMaterial->diffuseColor.setValue(0.0, 0.8, 0.0);
    selectionRoot->addChild(coneRoot);

    // The magenta cylinder, lower left.
    SoSeparator *cylRoot = new SoSeparator;
    SoMaterial *cylMaterial = new SoMaterial;
    cylTransform = new SoTransform;
    cylRoot->addChild(cylTransform);
    cylRoot->addChild(cylMaterial);
    cylRoot->addChild(new SoCylinder);
    cylTransform->translation.setValue(-2.0, -2.0, 0.0);
    cylMaterial->diffuseColor.setValue(0.8, 0.0, 0.8);
    selectionRoot->addChild(cylRoot);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(selectionRoot);

    // The box-highlight render action draws a box round each selected
    // shape; the render area redraws whenever the selection changes.
    myRenderArea->setGLRenderAction(new SoBoxHighlightRenderAction());
    myRenderArea->redrawOnSelectionChange(selectionRoot);
    myRenderArea->setTitle("Adding Event Callbacks");

    viewportRegion = myRenderArea->getViewportRegion();
    myCamera->viewAll(selectionRoot, viewportRegion, 2.0);

    myRenderArea->show();
    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
