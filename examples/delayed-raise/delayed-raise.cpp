/*
 * delayed-raise: "Raise The Cone"
 *
 * Shows:    an alarm sensor. A thin cone points straight up. The alarm is
 *           set for twelve seconds after start-up; when the main loop sees
 *           that moment pass it calls the alarm's callback once, which
 *           turns the cone a quarter turn about z, so that it points to
 *           the left. Nothing sets the alarm again.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; none of it moves the alarm. Close the window to quit.
 * Data:     none.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SbTime.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/sensors/SoAlarmSensor.h>

#include <cstdlib>

#include "../Viewer.h"

// Runs once, from the main loop's timer queue, when the alarm time has
// come; data is the transform above the cone.
void raiseFlagCallback(void *data, SoSensor *)
{
    SoTransform *flagAngleXform = (SoTransform *)data;
    flagAngleXform->rotation.setValue(SbVec3f(0, 0, 1), 1.5707964f);
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoTransform *flagXform = new SoTransform;

    // The alarm's time is absolute: twelve seconds from now, counted from
    // this call, not from when the window shows. schedule() puts it in the
    // timer queue; an alarm fires once and is then taken out of the queue.
    SoAlarmSensor *myAlarm = new SoAlarmSensor(raiseFlagCallback, flagXform);
    myAlarm->setTimeFromNow(SbTime(12.0));
    myAlarm->schedule();

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(flagXform);
    SoCone *myCone = new SoCone;
    myCone->bottomRadius = 0.1f;
    root->addChild(myCone);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Raise The Cone");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
