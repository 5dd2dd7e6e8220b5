/*
 * inspect-model: "Examiner Viewer", the examiner viewer's own title
 *
 * Shows:    reading a scene file. The whole file is read into one
 *           separator with SoDB::readAll and handed to an examiner viewer,
 *           which becomes its only owner.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/dogDish.iv (a dog's food bowl). A missing or
 *           unreadable file ends the program with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);

    // The path is relative to the program's own directory, from which it is
    // started. The second argument FALSE: a missing file is an error, not
    // something to skip quietly.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/dogDish.iv", FALSE)) exit(1);

    // readAll reads every top-level node of the file into one separator,
    // or returns NULL (after the toolkit has reported why) if it cannot.
    SoSeparator *geomObject = SoDB::readAll(&myInput);
    if (geomObject == NULL) exit(1);

    // No setTitle: the window shows the viewer's default title.
    myViewer->setSceneGraph(geomObject);
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
