/*
 * camera-watch: "Camera Sensor"
 *
 * Shows:    a field sensor. The scene of the file named on the command line
 *           is shown in an examiner viewer, and a sensor attached to the
 *           position field of the viewer's camera prints the new position
 *           whenever the camera moves. The sensor's callback runs from the
 *           toolkit's delay queue, so several moves in quick succession may
 *           print one line.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms, each printing the camera position; close the window to
 *           quit.
 * Data:     the scene file given as the one argument, for example
 *           ../../Data/models/dogDish.iv. Without exactly one argument it
 *           prints its usage; a file that cannot be opened, or that holds
 *           no scene, ends it with status 1 after a message.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"

// Runs when the camera's position has changed; data is the camera watched.
void cameraChangedCB(void *data, SoSensor *)
{
    SoCamera *viewerCamera = (SoCamera *)data;
    SbVec3f cameraPosition = viewerCamera->position.getValue();
    printf("Camera position: (%g,%g,%g)\n", cameraPosition[0], cameraPosition[1], cameraPosition[2]);
    fflush(stdout);  // one line per move, even when the output is not a terminal
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "Usage: %s filename.iv\n", argv[0]);
        exit(1);
    }

    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoInput inputFile;
    if (!inputFile.openFile(argv[1])) {
        fprintf(stderr, "Could not open file %s\n", argv[1]);
        exit(1);
    }

    // A file that opens but is not a scene (not Inventor, or broken) reads
    // as nothing; there is then no root to reference or to show.
    SoSeparator *root = SoDB::readAll(&inputFile);
    if (root == NULL) {
        fprintf(stderr, "Could not read a scene from file %s\n", argv[1]);
        exit(1);
    }
    root->ref();

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Camera Sensor");
    myViewer->show();

    // The camera the viewer uses: the scene's own if it has one, otherwise
    // the one the viewer made when the scene graph was set.
    SoCamera *camera = myViewer->getCamera();

    // The sensor fires when the field it is attached to changes. Other
    // camera fields (orientation alone, clipping planes) do not trigger it.
    SoFieldSensor *mySensor = new SoFieldSensor(cameraChangedCB, camera);
    mySensor->attach(&camera->position);

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
