/*
 * plane-projection: "Texture Coordinate Plane"
 *
 * Shows:    texture coordinates made by a function instead of taken from
 *           the shape. A texture-coordinate plane projects the image onto
 *           each sphere straight along z: s and t are the dot products of
 *           a point with two direction vectors. The three spheres differ
 *           only in the length of those vectors, so the image repeats four
 *           times, twice and once across them, left to right. Seen from
 *           the back, the image shows mirrored; on the sides, stretched.
 * Controls: left drag turns the spheres, middle drag pans, left + middle
 *           drag zooms; close the window to quit.
 * Data:     ../../Data/models/sillyFace.rgb (a cartoon face). When it is
 *           missing or does not read, the spheres are drawn without it.
 */

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTexture2Transform.h>
#include <Inventor/nodes/SoTextureCoordinatePlane.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The texture, the white material and the texture transform are set
    // once and stay in force for all three spheres.
    SoTexture2 *faceTexture = new SoTexture2;
    root->addChild(faceTexture);
    faceTexture->filename.setValue("../../Data/models/sillyFace.rgb");

    // White, so that the texture shows in its own colours.
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(1, 1, 1);
    root->addChild(myMaterial);

    // Every generated coordinate is moved by half the image, so s and t are
    // 0.5 at a sphere's centre: the middle of the image lies there.
    SoTexture2Transform *myTexXf = new SoTexture2Transform;
    myTexXf->translation.setValue(0.5, 0.5);
    root->addChild(myTexXf);

    // Directions of length 2: s runs from -2 to 2 across the sphere, so the
    // image (which repeats, by default) is laid four times along x and y.
    SoTextureCoordinatePlane *texPlane1 = new SoTextureCoordinatePlane;
    texPlane1->directionS.setValue(SbVec3f(2, 0, 0));
    texPlane1->directionT.setValue(SbVec3f(0, 2, 0));
    root->addChild(texPlane1);
    root->addChild(new SoSphere);

    // Each plane replaces the one before it. Length 1: twice across.
    SoTranslation *myTranslation = new SoTranslation;
    myTranslation->translation.setValue(2.5, 0, 0);
    SoTextureCoordinatePlane *texPlane2 = new SoTextureCoordinatePlane;
    texPlane2->directionS.setValue(SbVec3f(1, 0, 0));
    texPlane2->directionT.setValue(SbVec3f(0, 1, 0));
    root->addChild(myTranslation);
    root->addChild(texPlane2);
    root->addChild(new SoSphere);

    // Length 0.5: the image once across the sphere. The translation is the
    // same node again: translations add up, and this sphere lies at x = 5.
    // The coordinates are taken in each sphere's own space, so all three
    // are textured alike about their centres.
    SoTextureCoordinatePlane *texPlane3 = new SoTextureCoordinatePlane;
    texPlane3->directionS.setValue(SbVec3f(0.5, 0, 0));
    texPlane3->directionT.setValue(SbVec3f(0, 0.5, 0));
    root->addChild(myTranslation);
    root->addChild(texPlane3);
    root->addChild(new SoSphere);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Texture Coordinate Plane");

    // The still picture is drawn as the scene says, textures and all,
    // whatever draw style the viewer would otherwise pick.
    myViewer->setDrawStyle(SoXtExaminerViewer::STILL, SoXtExaminerViewer::VIEW_AS_IS);
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
