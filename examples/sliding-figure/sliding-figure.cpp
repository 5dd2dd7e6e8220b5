/*
 * sliding-figure: "Sliding Man"
 *
 * Shows:    engines composed into a field. An elapsed-time engine counts
 *           the seconds since it was made; a compose engine makes a vector
 *           of that count as x with y and z left at 0, and the vector is
 *           connected to a translation. So the figure slides to the right
 *           at one unit a second, without end: after some seconds it has
 *           left the view.
 * Controls: none; close the window to quit.
 * Data:     ../../Data/models/jumpyMan.iv (a figure of a person). A missing
 *           or unreadable model ends the program with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/engines/SoCompose.h>
#include <Inventor/engines/SoElapsedTime.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // A camera placed by hand, low and to the left, with near and far
    // planes close around the figure's path.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    myCamera->position.setValue(-2.0, -2.0, 5.0);
    myCamera->heightAngle = 1.2566371f;  // pi / 2.5
    myCamera->nearDistance = 2.0;
    myCamera->farDistance = 7.0;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);

    // The moving translation stands before the figure's own transform, so
    // it moves in world units, not in the figure's scaled ones.
    SoTranslation *slideTranslation = new SoTranslation;
    root->addChild(slideTranslation);

    // Stands the figure up (it is stored lying on its back), makes it ten
    // times bigger and starts it to the left of the view's centre.
    SoTransform *initialTransform = new SoTransform;
    initialTransform->translation.setValue(-5.0, 0.0, 0.0);
    initialTransform->scaleFactor.setValue(10.0, 10.0, 10.0);
    initialTransform->rotation.setValue(SbVec3f(1, 0, 0), 1.5707964f);
    root->addChild(initialTransform);

    // The figure, read whole into one separator. SoInput lives here, on the
    // stack, for as long as main runs.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/jumpyMan.iv")) exit(1);
    SoSeparator *figureObject = SoDB::readAll(&myInput);
    if (figureObject == NULL) exit(1);
    root->addChild(figureObject);

    // The engines live outside the scene; their connections keep them
    // alive. Each time the toolkit's real-time clock ticks, the elapsed
    // time flows through the compose engine into the translation.
    SoElapsedTime *myCounter = new SoElapsedTime;
    SoComposeVec3f *slideDistance = new SoComposeVec3f;
    slideDistance->x.connectFrom(&myCounter->timeOut);
    slideTranslation->translation.connectFrom(&slideDistance->vector);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Sliding Man");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
