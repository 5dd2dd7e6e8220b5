/*
 * ball-triangles: no window
 *
 * Shows:    primitive generation. A callback action traverses a scene that
 *           holds one sphere and has the toolkit break the sphere into the
 *           triangles it would draw; for every sphere it prints a header
 *           line, then each triangle with the point and normal of its three
 *           vertices. Nothing is rendered.
 * Controls: none; it prints the report on standard output and exits.
 * Data:     none.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>

#include <cstdint>
#include <cstdio>

// Called as the action reaches a sphere, before its primitives.
SoCallbackAction::Response printHeaderCallback(void *, SoCallbackAction *, const SoNode *node)
{
    printf("\n Sphere ");
    // Nodes are unnamed unless given a name; the empty name means none.
    if (node->getName() != SbName::empty()) printf("named \"%s\" ", node->getName().getString());
    // The address in full: through uintptr_t to unsigned long, which holds
    // a pointer on this platform, where unsigned int would cut it short.
    printf("at address %#lx\n", (unsigned long)(uintptr_t)node);
    return SoCallbackAction::CONTINUE;  // go on into the sphere's triangles
}

// One generated vertex: where it lies and which way the surface faces there.
void printVertex(const SoPrimitiveVertex *vertex)
{
    const SbVec3f &point = vertex->getPoint();
    printf("\tCoords     = (%g, %g, %g)\n", point[0], point[1], point[2]);
    const SbVec3f &normal = vertex->getNormal();
    printf("\tNormal     = (%g, %g, %g)\n", normal[0], normal[1], normal[2]);
}

// Called for every triangle the sphere generates.
void printTriangleCallback(void *, SoCallbackAction *, const SoPrimitiveVertex *vertex1,
                           const SoPrimitiveVertex *vertex2, const SoPrimitiveVertex *vertex3)
{
    printf("Triangle:\n");
    printVertex(vertex1);
    printVertex(vertex2);
    printVertex(vertex3);
}

// The callbacks are registered for spheres only; the camera, the light and
// the material are traversed (they set state) but print nothing.
void printSpheres(SoNode *root)
{
    SoCallbackAction myAction;
    myAction.addPreCallback(SoSphere::getClassTypeId(), printHeaderCallback, NULL);
    myAction.addTriangleCallback(SoSphere::getClassTypeId(), printTriangleCallback, NULL);
    myAction.apply(root);
}

int main(int, char **)
{
    SoDB::init();

    SoSeparator *root = new SoSeparator;
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    SoMaterial *myMaterial = new SoMaterial;
    root->ref();

    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);
    myMaterial->diffuseColor.setValue(1.0, 0.0, 0.0);
    root->addChild(myMaterial);
    root->addChild(new SoSphere);

    printSpheres(root);

    root->unref();
    return 0;
}
