/*
 * raw-gl-node: "OpenGL Callback"
 *
 * Shows:    raw OpenGL drawing inside the toolkit's own rendering. A
 *           callback node between the camera and the shapes draws a green
 *           grid of lines with immediate-mode OpenGL each time the scene is
 *           rendered; the red cube and blue sphere after it are drawn by
 *           the toolkit, depth-tested against the grid. Afterwards the
 *           callback tells the toolkit which of its cached OpenGL state it
 *           has changed, so the shapes still get their own colour and
 *           lighting.
 * Controls: none; the camera is fixed. Close the window to quit.
 * Data:     none.
 */

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLLazyElement.h>
#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "../Viewer.h"
#include "../common/gl-grid-scene.h"

// Called for every action that traverses the callback node: rendering,
// bounding boxes, picking, searching. Only rendering draws.
void myCallbackRoutine(void *, SoAction *action)
{
    // Any other action sees nothing here, so the grid adds nothing to the
    // scene's bounding box and cannot be picked.
    if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;

    // The camera has already been traversed: the model-view matrix holds
    // its view, and the grid goes 3 units below the scene's origin.
    glPushMatrix();
    glTranslatef(0.0, -3.0, 0.0);
    glColor3f(0.0, 0.7, 0.0);
    glLineWidth(2.0);
    glDisable(GL_LIGHTING);  // plain green lines, not shaded ones
    drawFloor();
    glEnable(GL_LIGHTING);
    glLineWidth(1.0);
    glPopMatrix();

    // The toolkit keeps a record of what it last sent to OpenGL and sends
    // only what changed. The colour and the lighting switch above went
    // behind its back: mark its light model and diffuse colour unknown, so
    // they are sent again before the next shape and the cube is red and lit.
    SoState *state = action->getState();
    SoGLLazyElement *lazyElt = (SoGLLazyElement *)SoLazyElement::getInstance(state);
    lazyElt->reset(state, SoLazyElement::LIGHT_MODEL_MASK | SoLazyElement::DIFFUSE_MASK);
}

int main(int, char **)
{
    // The application name is a fixed one here, not the program's own.
    Widget myWindow = SoQt::init("Example 17.1", "SoQt");
    if (myWindow == NULL) exit(1);

    buildFloor();

    SoSeparator *root = new SoSeparator;
    root->ref();

    // Eye at (0, 0, 5) looking down -z with a 90-degree view, the near and
    // far planes around the scene: the grid at y = -3 is seen from above.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    myCamera->position.setValue(0.0, 0.0, 5.0);
    myCamera->heightAngle = M_PI / 2.0;
    myCamera->nearDistance = 2.0;
    myCamera->farDistance = 12.0;
    root->addChild(myCamera);

    SoCallback *myCallback = new SoCallback;
    myCallback->setCallback(myCallbackRoutine, NULL);
    root->addChild(myCallback);

    buildScene(root);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("OpenGL Callback");
    myRenderArea->setBackgroundColor(SbColor(0.8, 0.8, 0.8));
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
