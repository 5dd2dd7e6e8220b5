// scenes.cpp - Inventor scenes read, written and searched with the toolkit.

#include "internal.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodekits/SoNodeKit.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

namespace examples {

namespace {

// Reads Inventor scenes from files or strings, writes them back as text, and answers questions
// about a graph: which nodes it holds, where a node lies in the world, at which pixel a world
// point is drawn. Both readers end in one helper that gathers the toolkit's messages and hands
// back a root carrying a reference for the caller. SceneDump keeps a scene that was read alive and
// finds in it the whole graph and the program's root, and pixelOf projects through the whole graph
// onto a Window's GL area. Readers and writer initialise the toolkit themselves; the searches
// expect nodes that exist already.
void collect(const SoError *error, void *data)
{
    *static_cast<std::string *>(data) += error->getDebugString().getString() + std::string("\n");
}

SoNode *readFrom(SoInput &in, std::string *messages)
{
    std::string reported;
    // Each error class keeps a handler of its own, so all three are pointed at the one string.
    SoReadError::setHandlerCallback(collect, &reported);
    SoDebugError::setHandlerCallback(collect, &reported);
    SoError::setHandlerCallback(collect, &reported);
    SoSeparator *root = SoDB::readAll(&in);
    // Cleared before the local string goes out of scope; a later error would otherwise be appended
    // to a dead object.
    SoReadError::setHandlerCallback(nullptr, nullptr);
    SoDebugError::setHandlerCallback(nullptr, nullptr);
    SoError::setHandlerCallback(nullptr, nullptr);
    if (messages) *messages = reported;
    // The caller owns this reference and must unref it. Without it, an action that refs and unrefs
    // the root would destroy it. Null means the read failed.
    if (root) root->ref();
    return root;
}

} // namespace

void initToolkit()
{
    // The database comes first: node kits and interaction classes register their types with it.
    SoDB::init();
    SoNodeKit::init();
    SoInteraction::init();
}

SoNode *readScene(const std::string &path, std::string *messages)
{
    initToolkit();
    SoInput in;
    // TRUE keeps the toolkit from reporting a missing file itself; the collecting handlers are not
    // installed yet, so the message is made here.
    if (!in.openFile(path.c_str(), TRUE)) {
        if (messages) *messages = "cannot open " + path;
        return nullptr;
    }
    return readFrom(in, messages);
}

SoNode *readSceneText(const std::string &text, std::string *messages)
{
    initToolkit();
    SoInput in;
    in.setBuffer(text.data(), text.size());
    return readFrom(in, messages);
}

std::string writeSceneText(SoNode *node)
{
    initToolkit();
    SoWriteAction writer;
    // The output enlarges this block with realloc as the text grows, so it has to come from
    // malloc.
    writer.getOutput()->setBuffer(std::malloc(1024), 1024, std::realloc);
    writer.apply(node);
    void *buffer;
    size_t size;
    // Asked for again, since realloc may have moved the block; the caller of getBuffer frees it.
    writer.getOutput()->getBuffer(buffer, size);
    std::string text(static_cast<const char *>(buffer), size);
    std::free(buffer);
    return text;
}

std::vector<SoNode *> findNodes(SoNode *root, const SoType &type, const std::string &name)
{
    SoSearchAction search;
    // TRUE takes derived types as well. With a name given, a node must match both type and name.
    search.setType(type, TRUE);
    if (!name.empty()) search.setName(SbName(name.c_str()));
    search.setInterest(SoSearchAction::ALL);
    // Reaches children that a switch hides from normal traversal.
    search.setSearchingAll(TRUE);
    search.apply(root);
    std::vector<SoNode *> found;
    const SoPathList &paths = search.getPaths();
    // One entry for each path, so a node used in two places is listed twice. The pointers hold no
    // reference and last only as long as the graph.
    for (int i = 0; i < paths.getLength(); ++i) found.push_back(paths[i]->getTail());
    return found;
}

int childIndex(SoNode *parent, SoNode *child)
{
    if (!parent || !parent->isOfType(SoGroup::getClassTypeId())) return -1;
    return static_cast<SoGroup *>(parent)->findChild(child);
}


SceneDump::SceneDump(SoNode *wrapper, double realTime) : realTime_(realTime)
{
    wrapper->ref();
    // Copies of the shared pointer share this one reference, and the last of them to go releases
    // it.
    wrapper_ = std::shared_ptr<SoNode>(wrapper, [](SoNode *n) { n->unref(); });
    // The writer names an unnamed node that it writes twice "_" (or "_+N");
    // the program's root had no such name.
    if (SoNode *root = user()) {
        std::string name = root->getName().getString();
        // rfind from position 0 is a prefix test: "_+3" is cleared, "_box" is kept.
        if (name == "_" || name.rfind("_+", 0) == 0) root->setName("");
    }
}

// The dump reads back as the reader's root holding the inspector's group of
// two: the whole graph, then the program's root.
static SoGroup *pair(SoNode *wrapper)
{
    SoNode *node = wrapper;
    // Steps through groups with exactly one child, however many there are, and stops at the first
    // that branches. A leaf or an empty group ends in null.
    while (node && node->isOfType(SoGroup::getClassTypeId()) && static_cast<SoGroup *>(node)->getNumChildren() == 1)
        node = static_cast<SoGroup *>(node)->getChild(0);
    if (!node || !node->isOfType(SoGroup::getClassTypeId())) return nullptr;
    SoGroup *group = static_cast<SoGroup *>(node);
    return group->getNumChildren() >= 1 ? group : nullptr;
}

SoNode *SceneDump::whole() const
{
    SoGroup *both = wrapper_ ? pair(wrapper_.get()) : nullptr;
    return both ? both->getChild(0) : nullptr;
}

SoNode *SceneDump::user() const
{
    SoGroup *both = wrapper_ ? pair(wrapper_.get()) : nullptr;
    // Exactly two children are asked for, so a group of three has a whole() but no user().
    return both && both->getNumChildren() == 2 ? both->getChild(1) : nullptr;
}

std::string Pick::describe() const
{
    if (!hit) return "nothing";
    std::string text;
    for (const auto &n : path) text += (text.empty() ? "" : "/") + n.type;
    return text;
}

// Spells the graph out depth first: a group G holding a leaf A and an empty group H gives
// "G(A,H())".
std::string outline(SoNode *node)
{
    std::string text = node->getTypeId().getName().getString();
    if (node->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *group = static_cast<SoGroup *>(node);
        text += "(";
        for (int i = 0; i < group->getNumChildren(); ++i) text += (i ? "," : "") + outline(group->getChild(i));
        text += ")";
    }
    return text;
}

::testing::AssertionResult near(const SbVec3f &actual, const SbVec3f &expected, float tolerance)
{
    // The distance is Euclidean, not per axis: 0.1 off in both x and y is about 0.141, and fails a
    // tolerance of 0.12.
    if ((actual - expected).length() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                         << ") is not (" << expected[0] << ", " << expected[1] << ", "
                                         << expected[2] << ")";
}

// The first path from root to node, as a render traverses (switches followed).
static SoPath *pathTo(SoNode *root, SoNode *node)
{
    SoSearchAction search;
    search.setNode(node);
    search.apply(root);
    SoPath *path = search.getPath();
    // The search drops its own reference to the path when it goes out of scope; this one keeps the
    // path for the caller, who must unref it.
    if (path) path->ref();
    return path;
}

SbMatrix localToWorld(SoNode *root, SoNode *node)
{
    SbMatrix m = SbMatrix::identity();
    SoPath *path = pathTo(root, node);
    // A node that is not found gives the identity, the same answer as a node under no transform.
    if (!path) return m;
    SoGetMatrixAction action(SbViewportRegion(100, 100));
    action.apply(path);
    m = action.getMatrix();
    path->unref();
    return m;
}

SbBox3f worldBounds(SoNode *root, SoNode *node)
{
    SbBox3f box;
    SoPath *path = pathTo(root, node);
    // The box is still empty here, which isEmpty() tells from a real one.
    if (!path) return box;
    SoGetBoundingBoxAction action(SbViewportRegion(100, 100));
    action.apply(path);
    box = action.getBoundingBox();
    path->unref();
    return box;
}

std::optional<std::pair<int, int>> screenPoint(SoNode *scene, const SbVec3f &world, const Rect &glArea)
{
    // The camera that renders: the first one a traversal meets.
    SoSearchAction search;
    search.setType(SoCamera::getClassTypeId());
    search.apply(scene);
    if (!search.getPath()) return std::nullopt;
    SoCamera *camera = static_cast<SoCamera *>(search.getPath()->getTail());
    SbViewportRegion region(short(glArea.width), short(glArea.height));
    float aspect = region.getViewportAspectRatio();
    // For an area 300 wide and 600 high the aspect is 0.5, and an adjusting camera's volume is
    // doubled below.
    SbViewVolume volume = camera->getViewVolume(aspect);
    // As the camera does when it adjusts to a viewport higher than wide.
    if (camera->viewportMapping.getValue() == SoCamera::ADJUST_CAMERA && aspect < 1.0f) volume.scale(1.0f / aspect);
    SbVec3f normalized;
    volume.projectToScreen(world, normalized);
    if (normalized[0] < 0 || normalized[0] > 1 || normalized[1] < 0 || normalized[1] > 1) return std::nullopt;
    // Normalized y grows upwards, pixels downwards: (0.25, 0.75) in a 400 by 200 area gives (100,
    // 50), counted from the area's top left corner. Depth is not looked at, so a point hidden
    // behind a shape has a pixel too.
    return std::pair<int, int>{int(normalized[0] * glArea.width), int((1 - normalized[1]) * glArea.height)};
}

std::pair<int, int> pixelOf(const SceneDump &dump, const SbVec3f &world, const Window &window)
{
    std::optional<std::pair<int, int>> at = screenPoint(dump.whole(), world, window.glArea());
    if (!at) ADD_FAILURE() << "the point " << world[0] << " " << world[1] << " " << world[2] << " is out of view";
    // The failure does not stop the test, so the caller goes on with the corner (0, 0).
    return at.value_or(std::pair<int, int>{0, 0});
}

} // namespace examples
