// stellated-dodecahedron.cpp - a twelve-pointed star solid as an indexed face set.

#include "stellated-dodecahedron.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>

// Each colour serves two opposite faces: 0 and 11, 1 and 6, 2 and 10,
// 3 and 9, 4 and 8, 5 and 7.
static const float colors[12][3] = {
    {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 0.7, 0.7}, {0.0, 1.0, 0.0},
    {0.7, 0.7, 0.0}, {0.7, 0.0, 0.7}, {0.0, 0.0, 1.0}, {0.7, 0.0, 0.7},
    {0.7, 0.7, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.7, 0.7}, {1.0, 0.0, 0.0},
};

// The twelve points of the star, each shared by five faces.
static const float vertexPositions[12][3] = {
    {0.0000, 1.2142, 0.7453},   // top
    {0.0000, 1.2142, -0.7453},  // points surrounding top
    {-1.2142, 0.7453, 0.0000},
    {-0.7453, 0.0000, 1.2142},
    {0.7453, 0.0000, 1.2142},
    {1.2142, 0.7453, 0.0000},
    {0.0000, -1.2142, 0.7453},  // points surrounding bottom
    {-1.2142, -0.7453, 0.0000},
    {-0.7453, 0.0000, -1.2142},
    {0.7453, 0.0000, -1.2142},
    {1.2142, -0.7453, 0.0000},
    {0.0000, -1.2142, -0.7453},  // bottom
};

// Five vertex indices per face; -1 ends a face. Each face is the pentagon
// of the five points around one point of the table (face 0 those around
// point 0, at the top; face 11 those around point 11, at the bottom). The
// twelve pentagons cut through one another, and what shows of them is the
// star's spiky surface.
static const int32_t indices[72] = {
    1, 2, 3, 4, 5, -1,   0, 1, 8, 7, 3, -1,
    0, 2, 7, 6, 4, -1,   0, 3, 6, 10, 5, -1,
    0, 4, 10, 9, 1, -1,  0, 5, 9, 8, 2, -1,
    9, 5, 4, 6, 11, -1,  10, 4, 3, 7, 11, -1,
    6, 3, 2, 8, 11, -1,  7, 2, 1, 9, 11, -1,
    8, 1, 5, 10, 11, -1, 6, 7, 8, 9, 10, -1,
};

SoSeparator *makeStellatedDodecahedron(StarChildOrder order)
{
    SoSeparator *result = new SoSeparator;
    // Referenced while it is built, so that nothing done to it on the way
    // can delete it; released without deletion at the end.
    result->ref();

    // The nodes copy the tables: the static arrays are not looked at again.
    SoMaterial *myMaterials = new SoMaterial;
    myMaterials->diffuseColor.setValues(0, 12, colors);

    // PER_FACE: colour i of the material paints the whole of face i.
    SoMaterialBinding *myBinding = new SoMaterialBinding;
    myBinding->value = SoMaterialBinding::PER_FACE;

    if (order == MATERIAL_FIRST) {
        result->addChild(myMaterials);
        result->addChild(myBinding);
    } else {
        result->addChild(myBinding);
        result->addChild(myMaterials);
    }

    SoCoordinate3 *myCoords = new SoCoordinate3;
    myCoords->point.setValues(0, 12, vertexPositions);
    result->addChild(myCoords);

    // An indexed face set names its vertices by their place in the
    // coordinate node, so each point is stored once and shared.
    SoIndexedFaceSet *myFaceSet = new SoIndexedFaceSet;
    myFaceSet->coordIndex.setValues(0, 72, indices);
    result->addChild(myFaceSet);

    result->unrefNoDelete();
    return result;
}
