/*
 * offscreen-decal: "Offscreen Rendered Texture"
 *
 * Shows:    rendering without a window. A model is rendered once, at
 *           start-up, into a 64 x 64 image in memory with an offscreen
 *           renderer; the image becomes the texture of a cube, so every
 *           face of the cube shows the rendered figure on a dark grey
 *           ground. Prints whether the texture could be made.
 * Controls: left drag turns the cube, middle drag pans, left + middle drag
 *           zooms; close the window to quit. The texture is never
 *           rendered again: turning the view turns the cube, not the figure.
 * Data:     ../../Data/models/jumpyMan.iv (a figure of a person). A missing
 *           or unreadable model ends the program with status 1.
 *           Only the file's first node is read: bytes after it that are no
 *           scene are never looked at, and the program goes on.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"
#include "../platform/qt-offscreen-contexts.h"

// Renders `root` offscreen at textureWidth x textureHeight pixels and puts
// the picture into the texture's image field.
SbBool generateTextureMap(SoNode *root, SoTexture2 *texture, short textureWidth, short textureHeight)
{
    SbViewportRegion myViewport(textureWidth, textureHeight);

    // The renderer draws into an image in memory instead of a window; the
    // pixels it does not cover keep the background colour.
    SoOffscreenRenderer *myRenderer = new SoOffscreenRenderer(myViewport);
    myRenderer->setBackgroundColor(SbColor(0.3f, 0.3f, 0.3f));
    if (!myRenderer->render(root)) {
        delete myRenderer;
        return FALSE;
    }

    // COPY: the field keeps a copy of the pixels, so the renderer, which
    // owns the buffer, may be deleted right after.
    texture->image.setValue(SbVec2s(textureWidth, textureHeight), SoOffscreenRenderer::RGB, myRenderer->getBuffer(),
                            SoSFImage::COPY);
    delete myRenderer;
    return TRUE;
}

int main(int, char **argv)
{
    Widget appWindow = SoQt::init(argv[0], "SoQt");
    if (appWindow == NULL) exit(1);

    // Platform fix: the toolkit's own offscreen contexts do not work on a
    // current X server, so the offscreen renderer is given contexts made
    // by Qt (see platform/qt-offscreen-contexts.h).
    useQtOffscreenContexts();

    // The scene to render offscreen. It is referenced only while the
    // texture is made; SoInput lives on the stack.
    SoSeparator *texRoot = new SoSeparator;
    SoInput in;
    SoNode *result = NULL;
    texRoot->ref();

    // SoDB::read reads one node, the file's first: the whole figure. A
    // missing or unreadable model ends the program with status 1, as in
    // the other programs that read a file.
    if (!in.openFile("../../Data/models/jumpyMan.iv", FALSE)) exit(1);
    if (!SoDB::read(&in, result) || result == NULL) exit(1);

    // An offscreen renderer has no viewer to add a camera and a light, so
    // the scene brings its own. scaleHeight(0.4) narrows the view to frame
    // the figure closely; the rotation stands the model up.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    SoRotationXYZ *rot = new SoRotationXYZ;
    rot->axis = SoRotationXYZ::X;
    rot->angle = 1.5707964f;
    myCamera->position.setValue(-0.2f, -0.2f, 2.0f);
    myCamera->scaleHeight(0.4f);
    texRoot->addChild(myCamera);
    texRoot->addChild(new SoDirectionalLight);
    texRoot->addChild(rot);
    texRoot->addChild(result);

    SoTexture2 *texture = new SoTexture2;
    texture->ref();
    if (generateTextureMap(texRoot, texture, 64, 64))
        puts("Successfully generated texture map");
    else
        puts("Could not generate texture map");
    fflush(stdout);  // said at once, even when the output is not a terminal

    // Deletes the offscreen scene and the model; the texture keeps its
    // own copy of the picture.
    texRoot->unref();

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(texture);
    root->addChild(new SoCube);  // default texture coordinates: the whole image on each face

    SoXtExaminerViewer *viewer = new SoXtExaminerViewer(appWindow);
    viewer->setSceneGraph(root);
    viewer->setTitle("Offscreen Rendered Texture");
    // The still picture is drawn as the scene says, texture and all.
    viewer->setDrawStyle(SoXtExaminerViewer::STILL, SoXtExaminerViewer::VIEW_AS_IS);
    viewer->show();

    SoQt::show(appWindow);
    SoQt::mainLoop();
    return 0;
}
