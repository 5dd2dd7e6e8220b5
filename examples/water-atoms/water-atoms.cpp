/*
 * water-atoms: "H two O"
 *
 * Shows:    grouping without separators, and writing a scene to a file. A
 *           water molecule is built from three spheres under plain groups:
 *           a group keeps no state of its own, so the transform and the
 *           material set for the first hydrogen carry over into the second,
 *           which is white and small although its own group sets only a
 *           translation. The scene is written to "molecule.iv" in the
 *           working directory before the window shows.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none read. Writes molecule.iv in the folder it is started from;
 *           if that file cannot be created, it says so on standard error
 *           and shows the molecule all the same.
 */

#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"

// Builds the molecule: an oxygen atom and two hydrogen atoms, each a group.
// The new group is returned unreferenced; the caller's addChild owns it.
SoGroup *makeWaterMolecule()
{
    SoGroup *waterMolecule = new SoGroup;

    // The oxygen: a red sphere of radius 1 at the origin.
    SoGroup *oxygen = new SoGroup;
    SoMaterial *redPlastic = new SoMaterial;
    redPlastic->ambientColor.setValue(1.0, 0.0, 0.0);
    redPlastic->diffuseColor.setValue(1.0, 0.0, 0.0);
    redPlastic->specularColor.setValue(0.5, 0.5, 0.5);
    redPlastic->shininess = 0.5;
    SoSphere *sphere1 = new SoSphere;
    oxygen->addChild(redPlastic);
    oxygen->addChild(sphere1);

    // The first hydrogen: moved down, scaled to three quarters, white.
    SoGroup *hydrogen1 = new SoGroup;
    SoTransform *hydrogenXform1 = new SoTransform;
    hydrogenXform1->scaleFactor.setValue(0.75, 0.75, 0.75);
    hydrogenXform1->translation.setValue(0.0, -1.2, 0.0);
    SoMaterial *whitePlastic = new SoMaterial;
    whitePlastic->ambientColor.setValue(1.0, 1.0, 1.0);
    whitePlastic->diffuseColor.setValue(1.0, 1.0, 1.0);
    whitePlastic->specularColor.setValue(0.5, 0.5, 0.5);
    whitePlastic->shininess = 0.5;
    SoSphere *sphere2 = new SoSphere;
    hydrogen1->addChild(hydrogenXform1);
    hydrogen1->addChild(whitePlastic);
    hydrogen1->addChild(sphere2);

    // The second hydrogen sets only a translation. Since hydrogen1 is a
    // plain group, its scale and white material are still in force here,
    // and this translation is applied inside the frame hydrogen1 moved and
    // scaled.
    SoGroup *hydrogen2 = new SoGroup;
    SoTransform *hydrogenXform2 = new SoTransform;
    hydrogenXform2->translation.setValue(1.1852, 1.3877, 0.0);
    SoSphere *sphere3 = new SoSphere;
    hydrogen2->addChild(hydrogenXform2);
    hydrogen2->addChild(sphere3);

    waterMolecule->addChild(oxygen);
    waterMolecule->addChild(hydrogen1);
    waterMolecule->addChild(hydrogen2);
    return waterMolecule;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(makeWaterMolecule());

    // A write action turns the graph into Inventor ASCII: a header line,
    // then every node with the fields that differ from their defaults.
    // Its output writes to standard output unless a file is opened, so a
    // file that cannot be created is reported and nothing is written.
    SoWriteAction myWriteAction;
    if (myWriteAction.getOutput()->openFile("molecule.iv")) {
        myWriteAction.apply(root);
        myWriteAction.getOutput()->closeFile();
    } else {
        fprintf(stderr, "Cannot open file molecule.iv for writing\n");
    }

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("H two O");
    myViewer->show();
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
