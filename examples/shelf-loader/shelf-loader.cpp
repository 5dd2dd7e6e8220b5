/*
 * shelf-loader: "File Reader"
 *
 * Shows:    a scene taken from a file instead of being built node by node.
 *           A small reader function opens the file, reads it whole into one
 *           separator and says on standard error what went wrong, if
 *           anything; the viewer shows whatever it returns.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/bookshelf.iv (a bookcase with books). When it
 *           is missing or does not read, the message is printed and the
 *           viewer opens empty.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the viewer shows what it
 *           read.
 */

#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/read-file.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The file's scene is the whole scene: no root of our own, and no ref()
    // here, since setSceneGraph references it and the viewer becomes its
    // only owner. If reading failed, scene is NULL and the viewer is empty.
    SoSeparator *scene = readFile("../../Data/models/bookshelf.iv");

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(scene);
    myViewer->setTitle("File Reader");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
