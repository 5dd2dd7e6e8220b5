/*
 * patch-sheet: "Bezier Surface"
 *
 * Shows:    a NURBS surface: a bicubic Bezier patch from 4 x 4 control
 *           points, whose knot vector 0 0 0 0 1 1 1 1 (order 4 in both
 *           directions) makes it pass through its four corner points and
 *           bend towards the others. It carries a rug image, placed by the
 *           surface's own texture coordinates over its parameter square,
 *           and floats above a plank floor read from a scene text; the same
 *           surface node, flattened, lies on the floor as its shadow. One
 *           rotation at the top of the scene turns patch, floor and shadow
 *           together.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit. The camera starts at
 *           (-8.5, 13, 23) aimed at (-2, -2, -4), and the view turns about
 *           that point: the program sets the camera's focal distance to it
 *           (31.6), as pointAt leaves the one the viewer chose for its own
 *           view (73.3), far beyond the floor.
 * Data:     ../../Data/models/diamondRug.rgb, the rug's image, and
 *           ../../Data/models/oak.rgb, the grain of the floor boards. A
 *           missing image leaves its shape drawn untextured (the toolkit
 *           says so on standard error).
 */

#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/floor-scene.h"

// The control points, four rows of four: rows run along u, one row after
// the other along v. The corners 0, 3, 12 and 15 lie on the surface; the
// others pull it into hills and hollows.
static const float pts[16][3] = {
    {-4.5, -2.0, 8.0},
    {-2.0, 1.0, 8.0},
    {2.0, -3.0, 6.0},
    {5.0, -1.0, 8.0},
    {-3.0, 3.0, 4.0},
    {0.0, -1.0, 4.0},
    {1.0, -1.0, 4.0},
    {3.0, 2.0, 4.0},
    {-5.0, -2.0, -2.0},
    {-2.0, -4.0, -2.0},
    {2.0, -1.0, -2.0},
    {5.0, 0.0, -2.0},
    {-4.5, 2.0, -6.0},
    {-2.0, -4.0, -5.0},
    {2.0, 3.0, -5.0},
    {4.5, -2.0, -6.0},
};

// Eight knots for four control points: order 4, a cubic. With no knot
// inside, the surface is a single Bezier patch over the square 0 to 1.
static const float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};

// The surface with its complexity and control points, in a separator of
// its own so that it can be drawn in more than one place.
SoSeparator *makeSurface()
{
    SoSeparator *surfSep = new SoSeparator();
    surfSep->ref();

    SoComplexity *complexity = new SoComplexity;
    SoCoordinate3 *controlPts = new SoCoordinate3;
    SoNurbsSurface *surface = new SoNurbsSurface;

    // How finely the toolkit cuts the surface into triangles.
    complexity->value = 0.7;
    controlPts->point.setValues(0, 16, pts);
    surface->numUControlPoints = 4;
    surface->numVControlPoints = 4;
    surface->uKnotVector.setValues(0, 8, knots);
    surface->vKnotVector.setValues(0, 8, knots);

    surfSep->addChild(complexity);
    surfSep->addChild(controlPts);
    surfSep->addChild(surface);

    // Handed back with no reference left, but not deleted: the caller's
    // addChild takes the first reference.
    surfSep->unrefNoDelete();
    return surfSep;
}

int main(int, char **argv)
{
    Widget appWindow = SoQt::init(argv[0], "SoQt");
    if (appWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // First in the root, so it turns everything after it.
    SoRotation *rot = new SoRotation;
    rot->rotation.setValue(SbVec3f(0, 1, 0), 1.5707964f);
    root->addChild(rot);

    // The rug: with no texture coordinates given, a NURBS surface maps the
    // image once over its parameter square, corner to corner.
    SoSeparator *carpet = new SoSeparator;
    SoSeparator *surf = makeSurface();
    SoTexture2 *tex = new SoTexture2;
    tex->filename.setValue("../../Data/models/diamondRug.rgb");
    carpet->addChild(tex);
    carpet->addChild(surf);
    root->addChild(carpet);

    // The floor, not turned by itself (the root's rotation turns it), and
    // the patch's shadow on it: surf a second time, flattened.
    root->addChild(makeFloor(FALSE));
    root->addChild(makeShadow(surf, 0.3));

    SoXtExaminerViewer *viewer = new SoXtExaminerViewer(appWindow);
    viewer->setSceneGraph(root);
    viewer->setTitle("Bezier Surface");

    // setSceneGraph gave the viewer a camera of its own, aimed to see the
    // whole scene; this puts it where the patch and its shadow show best.
    SoCamera *cam = viewer->getCamera();
    SbVec3f target(-2.0, -2.0, -4.0);
    cam->position.setValue(-8.5, 13.0, 23.0);
    cam->pointAt(target);
    // pointAt turns the camera but keeps the focal distance the viewer chose
    // for its own view, far beyond the floor; the viewer turns the view
    // about the point that far ahead, so it is brought to the target.
    cam->focalDistance = (target - cam->position.getValue()).length();

    viewer->show();
    SoQt::show(appWindow);
    SoQt::mainLoop();
    return 0;
}
