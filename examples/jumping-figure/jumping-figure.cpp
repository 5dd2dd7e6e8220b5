/*
 * jumping-figure: "Jumping Man"
 *
 * Shows:    time counters. A time counter steps an integer from its min to
 *           its max and starts again, completing a number of cycles a
 *           second. Two of them are composed into one translation: the
 *           height counter hops the figure up 0, 1, 2, 3, 4 one and a half
 *           times a second, the width counter steps it right from 0 to 40
 *           over about 6.7 seconds; then it jumps back to the start.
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
#include <Inventor/engines/SoTimeCounter.h>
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

    // A camera placed by hand, far enough back to see the whole 40-unit
    // sweep of the figure.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    myCamera->position.setValue(-8.0, -7.0, 20.0);
    myCamera->heightAngle = 1.2566371f;  // pi / 2.5
    myCamera->nearDistance = 15.0;
    myCamera->farDistance = 25.0;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);

    // The moving translation stands before the figure's own transform, so
    // it moves in world units, not in the figure's scaled ones.
    SoTranslation *jumpTranslation = new SoTranslation;
    root->addChild(jumpTranslation);

    // Stands the figure up (it is stored lying on its back), makes it forty
    // times bigger and starts it at the left of the view.
    SoTransform *initialTransform = new SoTransform;
    initialTransform->translation.setValue(-20.0, 0.0, 0.0);
    initialTransform->scaleFactor.setValue(40.0, 40.0, 40.0);
    initialTransform->rotation.setValue(SbVec3f(1, 0, 0), 1.5707964f);
    root->addChild(initialTransform);

    // The figure, read whole into one separator. SoInput lives here, on the
    // stack, for as long as main runs.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/jumpyMan.iv")) exit(1);
    SoSeparator *manObject = SoDB::readAll(&myInput);
    if (manObject == NULL) exit(1);
    root->addChild(manObject);

    // min stays 0 and step 1: each counter gives whole numbers only, so
    // the figure moves in steps. The frequencies stand 10 to 1: one sweep
    // to the right holds ten hops.
    SoTimeCounter *jumpHeightCounter = new SoTimeCounter;
    SoTimeCounter *jumpWidthCounter = new SoTimeCounter;
    SoComposeVec3f *jump = new SoComposeVec3f;

    jumpHeightCounter->max = 4;
    jumpHeightCounter->frequency = 1.5;
    jumpWidthCounter->max = 40;
    jumpWidthCounter->frequency = 0.15f;

    // The counters' short outputs become the vector's floats on the way.
    jump->x.connectFrom(&jumpWidthCounter->output);
    jump->y.connectFrom(&jumpHeightCounter->output);
    jumpTranslation->translation.connectFrom(&jump->vector);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Jumping Man");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
