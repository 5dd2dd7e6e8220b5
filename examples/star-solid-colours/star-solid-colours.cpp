/*
 * star-solid-colours: "Material Bindings"
 *
 * Shows:    material bindings: the same twelve colours put on the same star
 *           solid in three ways. The scene is built with its binding node
 *           first, then reached by child position to set the binding chosen
 *           on the command line:
 *             0  PER_FACE: face i in colour i;
 *             1  PER_VERTEX_INDEXED: each corner in the colour whose index
 *                is its coordinate index, blended across every face;
 *             2  PER_FACE_INDEXED: each face in the colour its material
 *                index names, here red for faces 0 to 5, blue for 6 to 11.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     star-solid-colours 0|1|2: the binding (the suite passes 1).
 *           Anything that reads as another number, or no argument, prints
 *           the choices on standard error and ends with status 1 before a
 *           window opens; a word reads as 0, further arguments are ignored.
 */

#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"
#include "../common/stellated-dodecahedron.h"

int main(int argc, char **argv)
{
    // atoi gives 0 for text that is not a number, so a word chooses 0.
    int whichBinding = 0;
    if (argc > 1) whichBinding = atoi(argv[1]);
    if (whichBinding > 2 || whichBinding < 0 || argc == 1) {
        fprintf(stderr, "Argument must be 0, 1, or 2\n");
        fprintf(stderr, "\t0 = PER_FACE\n");
        fprintf(stderr, "\t1 = PER_VERTEX_INDEXED\n");
        fprintf(stderr, "\t2 = PER_FACE_INDEXED\n");
        exit(1);
    }

    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // One material index per face, for PER_FACE_INDEXED: faces 0 to 5 take
    // the material's colour 0 (red), faces 6 to 11 its colour 1 (blue).
    static int32_t materialIndices[12] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};

    SoSeparator *root = makeStellatedDodecahedron(BINDING_FIRST);
    root->ref();

    // The builder put the binding at child 0 and the face set at child 3;
    // the program knows the layout and reaches in by position.
    SoMaterialBinding *myBinding = (SoMaterialBinding *)root->getChild(0);
    SoIndexedFaceSet *myIndexedFaceSet = (SoIndexedFaceSet *)root->getChild(3);

    if (whichBinding == 0) {
        myBinding->value = SoMaterialBinding::PER_FACE;
    } else if (whichBinding == 1) {
        // The face set's material indices are left at their default, which
        // means: use the coordinate indices as material indices too.
        myBinding->value = SoMaterialBinding::PER_VERTEX_INDEXED;
    } else {
        myBinding->value = SoMaterialBinding::PER_FACE_INDEXED;
        myIndexedFaceSet->materialIndex.setValues(0, 12, materialIndices);
    }

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Material Bindings");
    myViewer->show();
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
