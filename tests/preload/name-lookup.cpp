// name-lookup.cpp - looks nodes up by name when a console program ends,
// for the tests.
//
// Preloaded (LD_PRELOAD) into a console program, it stands in for the
// SoDB::init the program calls first: the toolkit's own init runs, then a
// handler is set to run at exit, after main has returned and before the
// toolkit cleans up. It looks up each name of $EXAMPLES_LOOK_UP (separated
// by commas) with SoNode::getByName, as the program itself would, and
// writes one line per name to the file $EXAMPLES_LOOK_UP_REPORT:
//   NAME -                      no node has the name (any more)
//   NAME TYPE                   a node of that type has it
//   NAME TYPE: CHILD CHILD...   a group, followed by its children's types
// So a test can see what a program left in memory without the program
// carrying any test code.

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void reportNames()
{
    const char *names = std::getenv("EXAMPLES_LOOK_UP");
    const char *report = std::getenv("EXAMPLES_LOOK_UP_REPORT");
    if (!names || !report) return;
    FILE *out = std::fopen(report, "w");
    if (!out) return;
    std::istringstream list(names);
    std::string name;
    while (std::getline(list, name, ',')) {
        SoNode *node = SoNode::getByName(SbName(name.c_str()));
        std::fprintf(out, "%s %s", name.c_str(), node ? node->getTypeId().getName().getString() : "-");
        if (node && node->isOfType(SoGroup::getClassTypeId())) {
            SoGroup *group = static_cast<SoGroup *>(node);
            std::fputc(':', out);
            for (int i = 0; i < group->getNumChildren(); ++i)
                std::fprintf(out, " %s", group->getChild(i)->getTypeId().getName().getString());
        }
        std::fputc('\n', out);
    }
    std::fclose(out);
}

} // namespace

void SoDB::init(void)
{
    using Init = void (*)();
    static Init toolkitInit = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "_ZN4SoDB4initEv"));
    static bool registered = false;
    toolkitInit();
    if (!registered) {
        registered = true;
        std::atexit(reportNames);
    }
}
