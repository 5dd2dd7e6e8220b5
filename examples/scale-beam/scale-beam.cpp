/*
 * scale-beam: "Balance Scale Made of Nodekits"
 *
 * Shows:    a scene built of node kits only. A scene kit holds a light kit,
 *           a camera kit, the scale and a label. The scale is a hierarchy
 *           of shape kits, each in its parent's child list, so each kit's
 *           transform acts relative to its parent: stand, beam, two strings
 *           and their trays. An event callback in the stand's callback list
 *           tips the beam with the arrow keys and turns the strings back by
 *           the same angle, so they keep hanging straight down.
 * Controls: Right Arrow lowers the right end of the beam, Left Arrow the
 *           left end; close the window to quit.
 * Data:     none.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodekits/SoCameraKit.h>
#include <Inventor/nodekits/SoLightKit.h>
#include <Inventor/nodekits/SoSceneKit.h>
#include <Inventor/nodekits/SoShapeKit.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdlib>

#include "../Viewer.h"

// Called for every keyboard event that reaches the stand. An arrow press
// turns the beam one step about its centre and each string one step the
// other way about its top, so the strings stay vertical in the world.
void tipTheBalance(void *userData, SoEventCallback *eventCB)
{
    const SoEvent *ev = eventCB->getEvent();
    if (!SoKeyboardEvent::isKeyPressEvent(ev, SoKeyboardEvent::RIGHT_ARROW) &&
        !SoKeyboardEvent::isKeyPressEvent(ev, SoKeyboardEvent::LEFT_ARROW))
        return;

    // The parts are found from the stand down, as the kits hold them.
    SoShapeKit *support = (SoShapeKit *)userData;
    SoShapeKit *beam1 = SO_GET_PART(support, "childList[0]", SoShapeKit);
    SoShapeKit *string1 = SO_GET_PART(beam1, "childList[0]", SoShapeKit);
    SoShapeKit *string2 = SO_GET_PART(beam1, "childList[1]", SoShapeKit);

    SbRotation beamIncrement, stringIncrement;
    if (SoKeyboardEvent::isKeyPressEvent(ev, SoKeyboardEvent::RIGHT_ARROW)) {
        beamIncrement.setValue(SbVec3f(0, 0, 1), -0.1);
        stringIncrement.setValue(SbVec3f(0, 0, 1), 0.1);
    } else {
        beamIncrement.setValue(SbVec3f(0, 0, 1), 0.1);
        stringIncrement.setValue(SbVec3f(0, 0, 1), -0.1);
    }

    SoTransform *xf = SO_GET_PART(beam1, "transform", SoTransform);
    SbRotation startRot = xf->rotation.getValue();
    xf->rotation.setValue(startRot * beamIncrement);

    xf = SO_GET_PART(string1, "transform", SoTransform);
    startRot = xf->rotation.getValue();
    xf->rotation.setValue(startRot * stringIncrement);

    xf = SO_GET_PART(string2, "transform", SoTransform);
    startRot = xf->rotation.getValue();
    xf->rotation.setValue(startRot * stringIncrement);

    eventCB->setHandled();
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The scene kit is the root: it keeps lights, cameras and child kits
    // in lists of their own.
    SoSceneKit *myScene = new SoSceneKit;
    myScene->ref();
    myScene->setPart("lightList[0]", new SoLightKit);
    myScene->setPart("cameraList[0]", new SoCameraKit);
    myScene->setCameraNumber(0);

    // The stand: a cone whose apex, 1.5 above its origin, is the beam's pivot.
    SoShapeKit *support = new SoShapeKit;
    support->setPart("shape", new SoCone);
    support->set("shape { height 3 bottomRadius .3 }");
    myScene->setPart("childList[0]", support);

    // The beam, its centre on the apex.
    SoShapeKit *beam = new SoShapeKit;
    beam->setPart("shape", new SoCube);
    beam->set("shape { width 3 height .2 depth .2 }");
    beam->set("transform { translation 0 1.5 0 } ");
    support->setPart("childList[0]", beam);

    // The strings hang from the ends of the beam: each turns about its top
    // (its transform's centre), which its translation puts at a beam end.
    SoShapeKit *string1 = new SoShapeKit;
    string1->setPart("shape", new SoCylinder);
    string1->set("shape { radius .05 height 2}");
    string1->set("transform { translation -1.5 -1 0 }");
    string1->set("transform { center 0 1 0 }");
    beam->setPart("childList[0]", string1);

    SoShapeKit *string2 = new SoShapeKit;
    string2->setPart("shape", new SoCylinder);
    string2->set("shape { radius .05 height 2}");
    string2->set("transform { translation 1.5 -1 0 } ");
    string2->set("transform { center 0 1 0 } ");
    beam->setPart("childList[1]", string2);

    // A tray at the bottom end of each string.
    SoShapeKit *tray1 = new SoShapeKit;
    tray1->setPart("shape", new SoCylinder);
    tray1->set("shape { radius .75 height .1 }");
    tray1->set("transform { translation 0 -1 0 } ");
    string1->setPart("childList[0]", tray1);

    SoShapeKit *tray2 = new SoShapeKit;
    tray2->setPart("shape", new SoCylinder);
    tray2->set("shape { radius .75 height .1 }");
    tray2->set("transform { translation 0 -1 0 } ");
    string2->setPart("childList[0]", tray2);

    // The keyboard callback sits in the stand's own callback list.
    SoEventCallback *myCallbackNode = new SoEventCallback;
    myCallbackNode->addEventCallback(SoKeyboardEvent::getClassTypeId(), tipTheBalance, support);
    support->setPart("callbackList[0]", myCallbackNode);

    // The label, below the scale, in the bold face (a PostScript name,
    // which Coin 4.0.0 reads as such through platform/postscript-font-names.cpp).
    SoShapeKit *myText = new SoShapeKit;
    myText->setPart("shape", new SoText2);
    myText->set("shape { string \"Press Left or Right Arrow Key\" }");
    myText->set("shape { justification CENTER }");
    myText->set("font { name \"Helvetica-Bold\" }");
    myText->set("font { size 16.0 }");
    myText->set("transform { translation 0 -2 0 }");
    myScene->setPart("childList[1]", myText);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);

    // The camera kit's camera, fitted to the whole scene.
    SoCamera *myCamera = SO_GET_PART(myScene, "cameraList[0].camera", SoCamera);
    myCamera->viewAll(myScene, SbViewportRegion(myRenderArea->getSize()), 1.0);

    myRenderArea->setSceneGraph(myScene);
    myRenderArea->setTitle("Balance Scale Made of Nodekits");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
