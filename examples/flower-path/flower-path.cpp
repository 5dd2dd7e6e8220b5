/*
 * flower-path: "Flower Dance"
 *
 * Shows:    a calculator engine. A time counter steps an angle theta from 0
 *           to 360 degrees, 4 degrees at a time, once every 13.3 seconds;
 *           a calculator turns each theta into the point of the rose
 *           r = 5 cos(5 theta) in the x-z plane, and that point is the
 *           flower's translation. The flower hops along the five petals of
 *           the curve that the path model draws, twice per round.
 * Controls: none; close the window to quit.
 * Data:     ../../Data/models/flowerPath.iv (the rose curve, drawn) and
 *           ../../Data/models/flower.iv (a flower standing on its base).
 *           Either missing or unreadable ends the program with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/engines/SoTimeCounter.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cmath>
#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // A camera of our own, with no viewAll: near and far planes close round
    // the dance floor.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    myCamera->position.setValue(-0.5, -3.0, 19.0);
    myCamera->nearDistance = 10.0;
    myCamera->farDistance = 26.0;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);

    // Tips the x-z plane of the curve towards the camera.
    SoRotationXYZ *globalRotXYZ = new SoRotationXYZ;
    globalRotXYZ->axis = SoRotationXYZ::X;
    globalRotXYZ->angle = M_PI / 7;
    root->addChild(globalRotXYZ);

    // FALSE: a missing file is an error, which the toolkit reports.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/flowerPath.iv", FALSE)) exit(1);
    SoSeparator *flowerPath = SoDB::readAll(&myInput);
    if (flowerPath == NULL) exit(1);
    root->addChild(flowerPath);

    SoSeparator *flowerGroup = new SoSeparator;
    root->addChild(flowerGroup);

    // The same input opens the second file; opening it closes the first.
    if (!myInput.openFile("../../Data/models/flower.iv", FALSE)) exit(1);
    SoSeparator *flower = SoDB::readAll(&myInput);
    if (flower == NULL) exit(1);

    // The dance translation comes before the transform that sizes the
    // flower, so the curve is traced in the root's units, not ten times
    // larger. The transform scales first, then moves by (0, 0, 5): that
    // brings the flower's base, half a unit behind its own origin, onto
    // the point of the curve.
    SoTranslation *danceTranslation = new SoTranslation;
    SoTransform *initialTransform = new SoTransform;
    flowerGroup->addChild(danceTranslation);
    initialTransform->scaleFactor.setValue(10.0, 10.0, 10.0);
    initialTransform->translation.setValue(0.0, 0.0, 5.0);
    flowerGroup->addChild(initialTransform);
    flowerGroup->addChild(flower);

    // The counter steps 0, 4, ..., 360 and round again, 0.075 rounds a
    // second.
    SoCalculator *calcXZ = new SoCalculator;
    SoTimeCounter *thetaCounter = new SoTimeCounter;
    thetaCounter->max = 360;
    thetaCounter->step = 4;
    thetaCounter->frequency = 0.075;

    // The duty field weights the time each value is held; its default, one
    // weight, means all alike. Coin 4.0.0 keeps to the step only when duty
    // holds a weight for each value: with the default it counts 0, 1, 2, ...
    // and the flower would glide instead of hopping. One equal weight for
    // each of the 91 values says the same as the default, in that form.
    for (int i = 0; i <= 360 / 4; ++i) thetaCounter->duty.set1Value(i, 1.0);

    calcXZ->a.connectFrom(&thetaCounter->output);

    // The calculator's expressions run in order on each new input: degrees
    // to radians (ta), the signed radius (tb), the point's x (td) and z
    // (te), and the vector output oA. Names of one lower-case letter after
    // t are the calculator's temporaries; a to h are its inputs.
    calcXZ->expression.set1Value(0, "ta=a*M_PI/180");
    calcXZ->expression.set1Value(1, "tb=5*cos(5*ta)");
    calcXZ->expression.set1Value(2, "td=tb*cos(ta)");
    calcXZ->expression.set1Value(3, "te=tb*sin(ta)");
    calcXZ->expression.set1Value(4, "oA=vec3f(td,0,te)");
    danceTranslation->translation.connectFrom(&calcXZ->oA);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Flower Dance");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
