/*
 * labelled-nodes: no window
 *
 * Shows:    naming nodes and finding them again by name. The scene's nodes
 *           are given names as they are built; a separate function that
 *           holds no pointer to them looks them up by name alone and takes
 *           the cube out of the scene. Nothing is printed: the whole effect
 *           is on the scene in memory.
 * Controls: none; it runs to the end and exits.
 * Data:     none.
 */

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>

// Finds the root and the cube by their names and removes the cube. The
// lookup returns the node last given the name, as a plain SoNode.
void RemoveCube()
{
    SoSeparator *myRoot = (SoSeparator *)SoNode::getByName("Root");
    SoCube *myCube = (SoCube *)SoNode::getByName("MyCube");

    // The root was the cube's only parent, so the removal releases it.
    myRoot->removeChild(myCube);
}

int main(int, char **)
{
    SoDB::init();

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->setName("Root");

    SoCube *myCube = new SoCube;
    root->addChild(myCube);
    myCube->setName("MyCube");

    SoSphere *mySphere = new SoSphere;
    root->addChild(mySphere);
    mySphere->setName("MySphere");

    RemoveCube();
    return 0;
}
