/*
 * pond-duck: "Duck Pond"
 *
 * Shows:    a gate engine. An elapsed-time engine counts seconds; a gate
 *           passes them on to the angle that swings a duck round the pond
 *           only while the gate is open. A mouse press opens or closes the
 *           gate, so the user starts and stops the duck. The gate starts
 *           closed: the duck is still until the first press.
 * Controls: press any mouse button in the window to start or stop the duck;
 *           close the window to quit.
 * Data:     ../../Data/models/duck.iv (a duck, sized and placed to float on
 *           the pond). A missing or unreadable model ends the program with
 *           status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/engines/SoGate.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"
#include "../common/duck-pond.h"

int main(int, char **argv)
{
    puts("Click the left mouse button to enable/disable the duck motion");
    fflush(stdout);  // the hints show at once, even when the output is not a terminal

    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // Camera, light and the tilt that shows the pond from above.
    addPondView(root);

    SoSeparator *pond = new SoSeparator;
    root->addChild(pond);
    pond->addChild(makeWaterMaterial());
    pond->addChild(makePondDrop());
    pond->addChild(makeWaterCylinder());

    SoSeparator *duck = new SoSeparator;
    root->addChild(duck);

    // FALSE: a missing file is an error, which the toolkit reports.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/duck.iv", FALSE)) exit(1);
    SoSeparator *duckObject = SoDB::readAll(&myInput);
    if (duckObject == NULL) exit(1);

    // The rotation comes first, so the duck swings about the vertical axis
    // through the pond's centre, 3 units out, where the transform puts it.
    SoRotationXYZ *duckRotXYZ = new SoRotationXYZ;
    duck->addChild(duckRotXYZ);
    SoTransform *initialTransform = new SoTransform;
    initialTransform->translation.setValue(0.0, 0.0, 3.0);
    initialTransform->scaleFactor.setValue(6.0, 6.0, 6.0);
    duck->addChild(initialTransform);
    duck->addChild(duckObject);

    // Elapsed time, through the gate, into the duck's angle.
    SoGate *myGate = makeDuckGate(duckRotXYZ);

    // Last in the scene: mouse-button events that reach it toggle the gate.
    SoEventCallback *myEventCB = new SoEventCallback;
    myEventCB->addEventCallback(SoMouseButtonEvent::getClassTypeId(), myMousePressCB, myGate);
    root->addChild(myEventCB);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Duck Pond");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
