/*
 * inspect-shape: "Examiner Viewer"
 *
 * Shows:    the examiner viewer. The scene holds only a material and a
 *           cone; the viewer adds a camera and a headlight of its own and
 *           lets the user move the camera around the scene.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           (or the thumbwheels) zooms; close the window to quit.
 * Data:     none.
 */

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMaterial);
    root->addChild(new SoCone);

    // Finding no camera in the scene, the viewer makes one and fits it to
    // the scene when the scene graph is set.
    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Examiner Viewer");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
