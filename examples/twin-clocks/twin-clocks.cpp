/*
 * twin-clocks: "Two Timers"
 *
 * Shows:    timer sensors, and changing one's interval while it runs. One
 *           timer turns the scene 2 degrees about z each time it fires. A
 *           second timer fires every 5 seconds and switches the first
 *           between once a second and ten times a second, so the scene
 *           turns slowly for 5 seconds, then fast for 5, and so on.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     the scene file given as the one argument, for example
 *           ../../Data/models/bird.iv. Without exactly one argument it
 *           prints its usage; a file that cannot be opened, or that holds
 *           no scene, ends it with status 1 after a message.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SbTime.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoTimerSensor.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"

// Runs each time the rotating timer fires; data is the rotation node.
// The new step is put on the left, so it turns about the world's z axis
// after all the turning so far.
void rotatingSensorCallback(void *data, SoSensor *)
{
    SoRotation *myRotation = (SoRotation *)data;
    SbRotation currentRotation = myRotation->rotation.getValue();
    currentRotation = SbRotation(SbVec3f(0, 0, 1), 0.034906585f) * currentRotation;
    myRotation->rotation.setValue(currentRotation);
}

// Runs every 5 seconds; data is the rotating timer. A timer works out its
// next trigger time when it is scheduled, so it is taken out of the queue,
// given its new interval and put back in: the new rate starts now, not
// after one more step at the old one.
void schedulingSensorCallback(void *data, SoSensor *)
{
    SoTimerSensor *rotatingSensor = (SoTimerSensor *)data;
    rotatingSensor->unschedule();
    if (rotatingSensor->getInterval() == SbTime(1.0))
        rotatingSensor->setInterval(SbTime(0.1));
    else
        rotatingSensor->setInterval(SbTime(1.0));
    rotatingSensor->schedule();
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "Usage: %s filename.iv\n", argv[0]);
        exit(1);
    }

    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    SoRotation *myRotation = new SoRotation;
    root->addChild(myRotation);

    // Both timers start counting now; they fire only once the main loop
    // runs.
    SoTimerSensor *rotatingSensor = new SoTimerSensor(rotatingSensorCallback, myRotation);
    rotatingSensor->setInterval(SbTime(1.0));
    rotatingSensor->schedule();

    SoTimerSensor *schedulingSensor = new SoTimerSensor(schedulingSensorCallback, rotatingSensor);
    schedulingSensor->setInterval(SbTime(5.0));
    schedulingSensor->schedule();

    SoInput inputFile;
    if (!inputFile.openFile(argv[1])) {
        fprintf(stderr, "Could not open file %s\n", argv[1]);
        exit(1);
    }

    // A file that opens but is not a scene (not Inventor, or broken) reads
    // as nothing, and there is nothing to turn.
    SoSeparator *scene = SoDB::readAll(&inputFile);
    if (scene == NULL) {
        fprintf(stderr, "Could not read a scene from file %s\n", argv[1]);
        exit(1);
    }
    root->addChild(scene);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Two Timers");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
