/*
 * brick-cube: "Default Texture Coords"
 *
 * Shows:    a texture with the toolkit's own texture coordinates. A texture
 *           node ahead of a plain cube is all it takes: the cube brings
 *           default coordinates that lay the whole image once on each of
 *           its six faces.
 * Controls: left drag turns the cube, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/brick.1.rgb (a brick wall). When it is
 *           missing or does not read, the cube is drawn without it.
 */

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The texture node becomes part of the traversal state: every shape
    // after it is textured with its image. The file is read when the
    // filename is set; wrap, model and blend stay at their defaults.
    SoTexture2 *rock = new SoTexture2;
    root->addChild(rock);
    rock->filename.setValue("../../Data/models/brick.1.rgb");

    // No texture coordinates are given, so the cube uses its own.
    root->addChild(new SoCube);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Default Texture Coords");

    // The still picture is drawn as the scene says, textures and all,
    // whatever draw style the viewer would otherwise pick.
    myViewer->setDrawStyle(SoXtExaminerViewer::STILL, SoXtExaminerViewer::VIEW_AS_IS);
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
