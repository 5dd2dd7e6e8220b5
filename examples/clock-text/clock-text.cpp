/*
 * clock-text: "Date & Time"
 *
 * Shows:    the toolkit's global field "realTime". The scene database keeps
 *           this field at the current time; the string of a 3D text node
 *           is connected to it, and the toolkit turns the time value into
 *           text as it passes along the connection. So the red text shows
 *           the date and time and keeps up with the clock with no code of
 *           this program running.
 * Controls: none; close the window to quit.
 * Data:     none.
 */

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMaterial);
    SoText3 *myText = new SoText3;
    root->addChild(myText);

    // A field-to-field connection between fields of different types: the
    // time (an SoSFTime) reaches the text's SoMFString through a converter
    // engine the toolkit puts in between, which writes it as a date.
    myText->string.connectFrom(SoDB::getGlobalField("realTime"));

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);

    // The camera is fitted once, to the text as it reads now; the text
    // keeps about the same length as the clock runs.
    SbViewportRegion myRegion(myRenderArea->getSize());
    myCamera->viewAll(root, myRegion, 1.0);

    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Date & Time");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
