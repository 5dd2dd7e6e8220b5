/*
 * duck-pair: "Duck and Duckling"
 *
 * Shows:    a Boolean engine keeping two gates opposite. A duck and a
 *           duckling circle the pond, each swung by its own elapsed-time
 *           engine through its own gate. A mouse press toggles only the
 *           duck's gate; a Boolean engine turns the inverse of that gate's
 *           enable field into the duckling's, so exactly one of them moves
 *           at any time. At start the duckling moves. Both show the one
 *           duck model, read once and added twice.
 * Controls: press any mouse button in the window to swap which one moves;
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
#include <Inventor/engines/SoBoolOperation.h>
#include <Inventor/engines/SoGate.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"
#include "../common/duck-pond.h"

int main(int, char **argv)
{
    puts("Only one duck can move at a time.");
    puts("Click the left mouse button to toggle between the two ducks.");
    fflush(stdout);  // the hints show at once, even when the output is not a terminal

    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // Camera, light and the tilt that shows the pond from above.
    addPondView(root);

    // The water, and a rock in its middle that the duckling circles.
    SoSeparator *pond = new SoSeparator;
    root->addChild(pond);
    pond->addChild(makePondDrop());
    pond->addChild(makeWaterMaterial());
    pond->addChild(makeWaterCylinder());
    SoMaterial *rockMaterial = new SoMaterial;
    rockMaterial->diffuseColor.setValue(0.8, 0.23, 0.03);
    pond->addChild(rockMaterial);
    SoSphere *rockSphere = new SoSphere;
    rockSphere->radius = 0.9;
    pond->addChild(rockSphere);

    // FALSE: a missing file is an error, which the toolkit reports.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/duck.iv", FALSE)) exit(1);
    SoSeparator *duckObject = SoDB::readAll(&myInput);
    if (duckObject == NULL) exit(1);

    // The duck: 3.5 units out from the pond's centre, six times the model.
    SoSeparator *bigDuck = new SoSeparator;
    root->addChild(bigDuck);
    SoRotationXYZ *bigDuckRotXYZ = new SoRotationXYZ;
    bigDuck->addChild(bigDuckRotXYZ);
    SoTransform *bigInitialTransform = new SoTransform;
    bigInitialTransform->translation.setValue(0.0, 0.0, 3.5);
    bigInitialTransform->scaleFactor.setValue(6.0, 6.0, 6.0);
    bigDuck->addChild(bigInitialTransform);
    bigDuck->addChild(duckObject);

    // The duckling: the same model node again, a second instance, closer in
    // round the rock and only four times the model. It sits 2.24 lower, so
    // that the smaller duck still floats on the water.
    SoSeparator *smallDuck = new SoSeparator;
    root->addChild(smallDuck);
    SoRotationXYZ *smallDuckRotXYZ = new SoRotationXYZ;
    smallDuck->addChild(smallDuckRotXYZ);
    SoTransform *smallInitialTransform = new SoTransform;
    smallInitialTransform->translation.setValue(0.0, -2.24, 1.5);
    smallInitialTransform->scaleFactor.setValue(4.0, 4.0, 4.0);
    smallDuck->addChild(smallInitialTransform);
    smallDuck->addChild(duckObject);

    // Elapsed time, through the duck's gate, into its angle. Only this
    // gate is toggled by the mouse.
    SoGate *bigDuckGate = makeDuckGate(bigDuckRotXYZ);

    SoEventCallback *myEventCB = new SoEventCallback;
    myEventCB->addEventCallback(SoMouseButtonEvent::getClassTypeId(), myMousePressCB, bigDuckGate);
    root->addChild(myEventCB);

    // A field can be connected from another field, not only from an
    // engine's output: a is the duck gate's enable, and with NOT_A the
    // output is its inverse.
    SoBoolOperation *myBoolean = new SoBoolOperation;
    myBoolean->a.connectFrom(&bigDuckGate->enable);
    myBoolean->operation = SoBoolOperation::NOT_A;

    // The duckling's gate is opened and closed by the Boolean engine alone:
    // open while the duck's is closed, closed while it is open.
    SoGate *smallDuckGate = makeDuckGate(smallDuckRotXYZ);
    smallDuckGate->enable.connectFrom(&myBoolean->output);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Duck and Duckling");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
