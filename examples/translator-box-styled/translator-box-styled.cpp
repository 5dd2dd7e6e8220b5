/*
 * translator-box-styled: "Customized Sliders"
 *
 * Shows:    a dragger's look replaced by parts of the program's own. The
 *           scene is that of translator-box: three one-axis translate
 *           draggers on the edges of a wireframe box move the text inside
 *           it, each along its own axis, through a calculator engine. Here
 *           each dragger draws a plain white bar instead of its arrows, and
 *           a yellow one while it is being dragged.
 * Controls: Escape (or the arrow button) switches between viewing and
 *           picking; in picking mode, drag a bar along its edge. In viewing
 *           mode, left drag turns the view, middle drag pans, left + middle
 *           drag zooms. Close the window to quit.
 * Data:     none.
 */

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/translator-box-scene.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The dragger's two looks: idle and being dragged. Each is a small
    // scene of its own; the three draggers share both, so each is
    // referenced here once, as nothing else owns it yet.
    SoSeparator *myTranslator = new SoSeparator;
    SoSeparator *myTranslatorActive = new SoSeparator;
    myTranslator->ref();
    myTranslatorActive->ref();

    SoMaterial *myMtl = new SoMaterial;
    SoMaterial *myActiveMtl = new SoMaterial;
    myMtl->diffuseColor.setValue(1, 1, 1);
    myActiveMtl->diffuseColor.setValue(1, 1, 0);
    myTranslator->addChild(myMtl);
    myTranslatorActive->addChild(myActiveMtl);

    // One bar along the dragger's axis, under both materials: the same
    // cube node serves the two looks.
    SoCube *myCube = new SoCube;
    myCube->set("width 3 height .4 depth .4");
    myTranslator->addChild(myCube);
    myTranslatorActive->addChild(myCube);

    buildTranslatorBox(root, "Slide Cubes", myTranslator, myTranslatorActive);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Customized Sliders");
    myViewer->viewAll();
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
