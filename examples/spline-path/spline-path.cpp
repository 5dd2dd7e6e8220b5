/*
 * spline-path: "B-Spline Curve"
 *
 * Shows:    a NURBS curve. Seven control points and ten knots make a
 *           quadratic B-spline (order = knots - control points = 3); the
 *           knot vector repeats one knot in the middle and none at the
 *           ends, so the curve draws a heart-shaped loop that starts and
 *           ends short of its first and last control points. It is drawn
 *           unlit in red, 4 pixels wide, above a plank floor read from a
 *           scene text, and the same curve node, flattened, lies on the
 *           floor as its shadow.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit. The camera starts at
 *           (-6, 8, 20) aimed at (0, -2, -4), and the view turns about that
 *           point: the program sets the camera's focal distance to it (26.7),
 *           as pointAt leaves the one the viewer chose for its own view
 *           (73.9), far beyond the floor.
 * Data:     ../../Data/models/oak.rgb, the grain of the floor boards, read
 *           by the floor's texture node. Without it the floor is drawn
 *           untextured (the toolkit says so on standard error).
 */

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/floor-scene.h"

// The control points: the curve is pulled towards each in turn.
static const float pts[7][3] = {
    {4.0, -6.0, 6.0},
    {-4.0, 1.0, 0.0},
    {-1.5, 5.0, -6.0},
    {0.0, 2.0, -2.0},
    {1.5, 5.0, -6.0},
    {4.0, 1.0, 0.0},
    {-4.0, -6.0, 6.0},
};

// Non-uniform knots. The doubled 5 makes the curve run through the middle
// control point with a corner in it: the heart's dip. Single end knots
// leave the curve's ends short of the first and last control points.
static const float knots[10] = {1, 2, 3, 4, 5, 5, 6, 7, 8, 9};

// The curve with its draw style, complexity and control points, in a
// separator of its own so that it can be drawn in more than one place.
SoSeparator *makeCurve()
{
    SoSeparator *curveSep = new SoSeparator();
    curveSep->ref();

    // A NURBS curve is drawn as lines: the draw style sets their width.
    SoDrawStyle *drawStyle = new SoDrawStyle;
    drawStyle->lineWidth = 4;
    curveSep->addChild(drawStyle);

    SoComplexity *complexity = new SoComplexity;
    SoCoordinate3 *controlPts = new SoCoordinate3;
    SoNurbsCurve *curve = new SoNurbsCurve;

    // The complexity sets how finely the toolkit cuts the curve into
    // straight segments: high enough here for a smooth line.
    complexity->value = 0.8;
    controlPts->point.setValues(0, 7, pts);
    // The curve takes its control points from the current coordinates; its
    // order is not given anywhere but follows from the two counts.
    curve->numControlPoints = 7;
    curve->knotVector.setValues(0, 10, knots);

    curveSep->addChild(complexity);
    curveSep->addChild(controlPts);
    curveSep->addChild(curve);

    // Handed back with no reference left, but not deleted: the caller's
    // addChild takes the first reference.
    curveSep->unrefNoDelete();
    return curveSep;
}

int main(int, char **argv)
{
    Widget appWindow = SoQt::init(argv[0], "SoQt");
    if (appWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The visible curve: lines are drawn in the base colour, without
    // lighting, so the curve is the same red from every side.
    SoSeparator *heart = new SoSeparator;
    SoSeparator *curveSep = makeCurve();
    SoLightModel *lmodel = new SoLightModel;
    SoBaseColor *clr = new SoBaseColor;
    lmodel->model = SoLightModel::BASE_COLOR;
    clr->rgb.setValue(1, 0, 0.1);
    heart->addChild(lmodel);
    heart->addChild(clr);
    heart->addChild(curveSep);
    root->addChild(heart);

    // The floor, turned a quarter turn inside its own group, and the
    // curve's shadow on it: curveSep a second time, flattened.
    root->addChild(makeFloor(TRUE));
    root->addChild(makeShadow(curveSep, 0.5));

    SoXtExaminerViewer *viewer = new SoXtExaminerViewer(appWindow);
    viewer->setSceneGraph(root);
    viewer->setTitle("B-Spline Curve");

    // setSceneGraph gave the viewer a camera of its own, aimed to see the
    // whole scene; this puts it where the curve and its shadow show best.
    SoCamera *cam = viewer->getCamera();
    SbVec3f target(0.0, -2.0, -4.0);
    cam->position.setValue(-6.0, 8.0, 20.0);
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
