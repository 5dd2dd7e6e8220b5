// stellated-dodecahedron.h - a twelve-pointed star solid as an indexed face set.
#ifndef EXAMPLES_COMMON_STELLATED_DODECAHEDRON_H
#define EXAMPLES_COMMON_STELLATED_DODECAHEDRON_H

class SoSeparator;

// The order of the separator's first two children. The face set is child 3
// either way.
enum StarChildOrder {
    MATERIAL_FIRST,  // material, material binding, coordinates, face set
    BINDING_FIRST    // material binding, material, coordinates, face set:
                     // the binding is child 0, for a program that changes it
};

// A star solid of twelve five-sided faces over twelve shared vertices, face
// i in colour i of a table of twelve, bound per face. Returned with
// reference count 0: the caller's addChild or ref() takes ownership.
SoSeparator *makeStellatedDodecahedron(StarChildOrder order = MATERIAL_FIRST);

#endif // EXAMPLES_COMMON_STELLATED_DODECAHEDRON_H
