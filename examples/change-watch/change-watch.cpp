/*
 * change-watch: no window
 *
 * Shows:    a node sensor. A sensor attached to the root of a small named
 *           scene hears of every change below it. With priority 0 it is an
 *           immediate sensor: its callback runs inside each change, while
 *           the sensor can still tell which node and which field changed.
 *           Four changes are made, and each prints two lines.
 * Controls: none; it prints the report on standard output and exits.
 * Data:     none.
 */

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/sensors/SoNodeSensor.h>

#include <cstdio>

// Runs once for every change below the root, while the change is made.
void rootChangedCB(void *, SoSensor *s)
{
    SoDataSensor *mySensor = (SoDataSensor *)s;
    SoNode *changedNode = mySensor->getTriggerNode();
    SoField *changedField = mySensor->getTriggerField();

    printf("The node named '%s' changed\n", changedNode->getName().getString());

    // A change to the graph itself, such as a removed child, has a node
    // but no field.
    if (changedField != NULL) {
        SbName fieldName;
        changedNode->getFieldName(changedField, fieldName);
        printf(" (field %s)\n", fieldName.getString());
    } else {
        printf(" (no fields changed)\n");
    }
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

    // Attached after the scene is built, so building it reports nothing.
    SoNodeSensor *mySensor = new SoNodeSensor;
    mySensor->setPriority(0);
    mySensor->setFunction(rootChangedCB);
    mySensor->attach(root);

    myCube->width = 1.0;
    myCube->height = 2.0;  // its default already: setting a field notifies all the same
    mySphere->radius = 3.0;
    root->removeChild(mySphere);

    return 0;
}
