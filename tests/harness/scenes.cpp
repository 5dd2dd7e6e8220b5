// scenes.cpp - Inventor scenes read, written and searched with the toolkit.

#include "internal.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodekits/SoNodeKit.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

namespace examples {

namespace {

void collect(const SoError *error, void *data)
{
    *static_cast<std::string *>(data) += error->getDebugString().getString() + std::string("\n");
}

SoNode *readFrom(SoInput &in, std::string *messages)
{
    std::string reported;
    SoReadError::setHandlerCallback(collect, &reported);
    SoDebugError::setHandlerCallback(collect, &reported);
    SoError::setHandlerCallback(collect, &reported);
    SoSeparator *root = SoDB::readAll(&in);
    SoReadError::setHandlerCallback(nullptr, nullptr);
    SoDebugError::setHandlerCallback(nullptr, nullptr);
    SoError::setHandlerCallback(nullptr, nullptr);
    if (messages) *messages = reported;
    if (root) root->ref();
    return root;
}

} // namespace

void initToolkit()
{
    SoDB::init();
    SoNodeKit::init();
    SoInteraction::init();
}

SoNode *readScene(const std::string &path, std::string *messages)
{
    initToolkit();
    SoInput in;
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
    writer.getOutput()->setBuffer(std::malloc(1024), 1024, std::realloc);
    writer.apply(node);
    void *buffer;
    size_t size;
    writer.getOutput()->getBuffer(buffer, size);
    std::string text(static_cast<const char *>(buffer), size);
    std::free(buffer);
    return text;
}

std::vector<SoNode *> findNodes(SoNode *root, const SoType &type, const std::string &name)
{
    SoSearchAction search;
    search.setType(type, TRUE);
    if (!name.empty()) search.setName(SbName(name.c_str()));
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(root);
    std::vector<SoNode *> found;
    const SoPathList &paths = search.getPaths();
    for (int i = 0; i < paths.getLength(); ++i) found.push_back(paths[i]->getTail());
    return found;
}

int childIndex(SoNode *parent, SoNode *child)
{
    if (!parent || !parent->isOfType(SoGroup::getClassTypeId())) return -1;
    return static_cast<SoGroup *>(parent)->findChild(child);
}


} // namespace examples
