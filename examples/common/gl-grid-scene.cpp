// gl-grid-scene.cpp - a line grid drawn with raw OpenGL, and the small
// toolkit scene that stands over it.

#include "gl-grid-scene.h"

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <GL/gl.h>

float floorObj[81][3];

void buildFloor()
{
    // The outer loop walks z (one row per step), the inner loop x; 1.25 is
    // exact in binary, so each loop takes exactly nine steps.
    int a = 0;
    for (float i = -5.0; i <= 5.0; i += 1.25) {
        for (float j = -5.0; j <= 5.0; j += 1.25, a++) {
            floorObj[a][0] = j;
            floorObj[a][1] = 0.0;
            floorObj[a][2] = i;
        }
    }
}

void drawFloor()
{
    // Lines along x, one per row. Going out on one row and back on the next
    // keeps the walk through the table short; each pair of vertices is one
    // whole row.
    glBegin(GL_LINES);
    for (int k = 0; k < 4; k++) {
        glVertex3fv(floorObj[18 * k]);
        glVertex3fv(floorObj[18 * k + 8]);
        glVertex3fv(floorObj[18 * k + 17]);
        glVertex3fv(floorObj[18 * k + 9]);
    }
    glVertex3fv(floorObj[72]);
    glVertex3fv(floorObj[80]);
    glEnd();

    // Lines along z, one per column, the same way.
    glBegin(GL_LINES);
    for (int k = 0; k < 4; k++) {
        glVertex3fv(floorObj[2 * k]);
        glVertex3fv(floorObj[2 * k + 72]);
        glVertex3fv(floorObj[2 * k + 73]);
        glVertex3fv(floorObj[2 * k + 1]);
    }
    glVertex3fv(floorObj[8]);
    glVertex3fv(floorObj[80]);
    glEnd();
}

void buildScene(SoGroup *root)
{
    root->addChild(new SoLightModel);
    root->addChild(new SoDirectionalLight);

    // One transform and one material per shape. They add up: the sphere's
    // translation starts where the cube's left off.
    SoTransform *myTrans = new SoTransform;
    myTrans->translation.setValue(-2.0, -2.0, 0.0);
    root->addChild(myTrans);
    SoMaterial *myMtl = new SoMaterial;
    myMtl->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMtl);
    root->addChild(new SoCube);

    myTrans = new SoTransform;
    myTrans->translation.setValue(4.0, 0.0, 0.0);
    root->addChild(myTrans);
    myMtl = new SoMaterial;
    myMtl->diffuseColor.setValue(0.0, 0.0, 1.0);
    root->addChild(myMtl);
    root->addChild(new SoSphere);
}
