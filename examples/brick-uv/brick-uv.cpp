/*
 * brick-uv: "Texture Coordinates"
 *
 * Shows:    explicit texture coordinates. A square is built from four
 *           corner points, and each corner is given the point of the image
 *           (s, t, from 0 to 1) that is pinned to it: lower left to lower
 *           left, upper right to upper right, so the whole image covers the
 *           square once, upright as seen from the front.
 * Controls: left drag turns the square, middle drag pans, left + middle
 *           drag zooms; close the window to quit.
 * Data:     ../../Data/models/brick.1.rgb (a brick wall). When it is
 *           missing or does not read, the square is drawn without it.
 */

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // Each node goes into the scene first and is filled in after: a node's
    // fields can be set at any time, and the scene shows their last values.
    SoTexture2 *brick = new SoTexture2;
    root->addChild(brick);
    brick->filename.setValue("../../Data/models/brick.1.rgb");

    // A 6 x 6 square in the plane z = 0, corners anticlockwise from the
    // lower left, so that it faces +z.
    SoCoordinate3 *coord = new SoCoordinate3;
    root->addChild(coord);
    coord->point.set1Value(0, SbVec3f(-3, -3, 0));
    coord->point.set1Value(1, SbVec3f(3, -3, 0));
    coord->point.set1Value(2, SbVec3f(3, 3, 0));
    coord->point.set1Value(3, SbVec3f(-3, 3, 0));

    SoNormal *normal = new SoNormal;
    root->addChild(normal);
    normal->vector.set1Value(0, SbVec3f(0, 0, 1));

    // One texture coordinate per corner, in the corners' order: the image's
    // corners (0, 0) to (1, 1) go to the square's corners.
    SoTextureCoordinate2 *texCoord = new SoTextureCoordinate2;
    root->addChild(texCoord);
    texCoord->point.set1Value(0, SbVec2f(0, 0));
    texCoord->point.set1Value(1, SbVec2f(1, 0));
    texCoord->point.set1Value(2, SbVec2f(1, 1));
    texCoord->point.set1Value(3, SbVec2f(0, 1));

    // The one normal serves the whole square.
    SoNormalBinding *nBind = new SoNormalBinding;
    root->addChild(nBind);
    nBind->value.setValue(SoNormalBinding::OVERALL);

    // One face of four vertices, taken in order from coord.
    SoFaceSet *myFaceSet = new SoFaceSet;
    root->addChild(myFaceSet);
    myFaceSet->numVertices.set1Value(0, 4);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Texture Coordinates");

    // The still picture is drawn as the scene says, textures and all,
    // whatever draw style the viewer would otherwise pick.
    myViewer->setDrawStyle(SoXtExaminerViewer::STILL, SoXtExaminerViewer::VIEW_AS_IS);
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
