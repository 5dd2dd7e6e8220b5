/*
 * node-finder: no window
 *
 * Shows:    the search and write actions. A search action looks through a
 *           scene read from a file for a light of any kind; when there is
 *           none, a directional light is put at the front of the scene.
 *           A write action then writes the whole scene as Inventor text.
 * Controls: none; it prints the scene on standard output and exits.
 * Data:     ../../Data/models/bird.iv (a robin on a branch, with no light of
 *           its own). A missing or unreadable file ends the program with
 *           status 1 and nothing written.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLight.h>
#include <Inventor/nodes/SoSeparator.h>

int main(int, char **)
{
    // Without a window there is no SoQt::init, so the database is started
    // by hand, before any node exists.
    SoDB::init();

    SoInput sceneInput;
    if (!sceneInput.openFile("../../Data/models/bird.iv", FALSE)) return 1;
    SoSeparator *root = SoDB::readAll(&sceneInput);
    if (root == NULL) return 1;
    root->ref();

    // Search by type. TRUE: types derived from SoLight match too, so a
    // directional, point or spot light anywhere in the scene is found.
    // FIRST: stop at the first one met in traversal order.
    SoSearchAction mySearchAction;
    mySearchAction.setType(SoLight::getClassTypeId(), TRUE);
    mySearchAction.setInterest(SoSearchAction::FIRST);
    mySearchAction.apply(root);

    // No path means no light. Inserted as the first child, the new light
    // comes before every shape in traversal order and so lights them all.
    if (mySearchAction.getPath() == NULL) {
        SoDirectionalLight *myLight = new SoDirectionalLight;
        root->insertChild(myLight, 0);
    }

    // A write action writes to standard output unless told otherwise.
    SoWriteAction myWriteAction;
    myWriteAction.apply(root);

    root->unref();
    return 0;
}
