// duck-pond.cpp - the pond scene that the duck programs share, and the mouse
// callback that opens and closes a duck's gate.

#include "duck-pond.h"

#include <Inventor/engines/SoElapsedTime.h>
#include <Inventor/engines/SoGate.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cmath>

void addPondView(SoSeparator *root)
{
    // A camera of our own, with no viewAll: it stands above the pond's
    // near edge and looks along -z, its wide angle (72 degrees) taking in
    // the whole pond.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    myCamera->position.setValue(0.0, -4.0, 8.0);
    myCamera->heightAngle = M_PI / 2.5;
    myCamera->nearDistance = 1.0;
    myCamera->farDistance = 15.0;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);

    // Tips everything after it towards the camera, so the pond is seen from
    // above instead of edge-on.
    SoRotationXYZ *globalRotXYZ = new SoRotationXYZ;
    globalRotXYZ->axis = SoRotationXYZ::X;
    globalRotXYZ->angle = M_PI / 9;
    root->addChild(globalRotXYZ);
}

SoMaterial *makeWaterMaterial()
{
    SoMaterial *waterMaterial = new SoMaterial;
    waterMaterial->diffuseColor.setValue(0.0, 0.3, 0.8);
    return waterMaterial;
}

SoTranslation *makePondDrop()
{
    SoTranslation *pondTranslation = new SoTranslation;
    pondTranslation->translation.setValue(0.0, -6.725, 0.0);
    return pondTranslation;
}

SoCylinder *makeWaterCylinder()
{
    // Half a unit high, centred 6.725 down: the water's surface is 6.475
    // below the ducks' origin.
    SoCylinder *waterCylinder = new SoCylinder;
    waterCylinder->radius = 4.0;
    waterCylinder->height = 0.5;
    return waterCylinder;
}

SoGate *makeDuckGate(SoRotationXYZ *duckRotXYZ)
{
    // A gate passes its input to its output only while `enable` is TRUE;
    // closed, its output keeps the last value it passed. The type given
    // makes input and output multiple-value float fields, which the
    // connections convert from the engine's time and to the angle.
    SoGate *gate = new SoGate(SoMFFloat::getClassTypeId());
    SoElapsedTime *counter = new SoElapsedTime;
    gate->input->connectFrom(&counter->timeOut);

    // Seconds become radians: an open gate turns the duck once round the
    // pond's centre in about 6.3 seconds. The engine counts all the time,
    // so a reopened gate jumps to the angle of the total time since start.
    duckRotXYZ->axis = SoRotationXYZ::Y;
    duckRotXYZ->angle.connectFrom(gate->output);
    return gate;
}

void myMousePressCB(void *userData, SoEventCallback *eventCB)
{
    SoGate *gate = (SoGate *)userData;
    const SoEvent *event = eventCB->getEvent();

    // The callback is registered for all mouse-button events, releases
    // included; only a press, of any button, toggles.
    if (!SoMouseButtonEvent::isButtonPressEvent(event, SoMouseButtonEvent::ANY)) return;

    if (gate->enable.getValue())
        gate->enable = FALSE;
    else
        gate->enable = TRUE;

    eventCB->setHandled();
}
