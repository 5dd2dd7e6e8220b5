// selection-highlight.cpp - draw the highlight of every selected shape.
//
// Coin 4.0.0's highlight render actions (SoBoxHighlightRenderAction and
// SoLineHighlightRenderAction) draw the scene and then, for every selection
// node in it, each selected path again with its highlight. When the
// selection node is itself the root of the graph the action is applied to,
// as it is when a render area is given the selection as its scene graph,
// the first path of the selection list gets no highlight: the action builds
// the path to that shape with the selection node twice over (selection,
// selection, separator, shape), a path that leads nowhere, so the shape
// selected first is never boxed; the paths after it are built right. With
// one shape selected nothing is boxed; with three, the second and the third.
// (In the same case, when the selection's first child is not its camera, the
// boxes that are drawn come out as solid grey cubes, not red lines.) With
// the selection one level down, under a group, every selected shape has its
// box.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and run key-scaling: a click on a shape selects it (the arrow keys scale
// it) but draws no box; a Shift-click on a second one boxes only that one.
//
// This file is linked into every windowed program. It stands in for the two
// actions' apply(SoNode *) and hands the toolkit's own apply a group that
// holds the selection node, when that is what the action is applied to: a
// group with one child draws exactly what its child draws, and below it the
// selection is no longer the root, so every selected shape is drawn with its
// highlight, as the toolkit draws it. Any other graph goes to the toolkit's
// apply unchanged. It mends the toolkit's functions in place, rather than
// putting an action of its own into the render area, so the action stays the
// one the program made, with the colour, line pattern and width it chose and
// the callbacks others added to it.
//
// tests/lessons/selection-keys.cpp fails without it
// (EXAMPLES_PLATFORM_FIXES_OFF=selection-highlight leaves it out without a
// rebuild).
//
// Versions: needed with Coin 4.0.0 (Debian 12) and Coin 4.0.3 (Debian 13):
// on both, without it, one click boxes nothing and a Shift-click on a second
// shape boxes only that one. It is in force only on those versions, and on
// any other left out, with one line on standard error.
//
// It works only while the toolkit's calls reach it. A render area applies
// its action through the action's virtual table, which lives in the Coin
// library; that table's slot for apply(SoNode *) is filled when the library
// is loaded, by the dynamic linker, with the first definition of the
// function's name, the program's own. A Coin linked with
// -Bsymbolic-functions (a common distribution flag) fills it with its own
// definition instead, and the program's would never be called. So before
// main this file reads that slot, for each of the two actions: if it does
// not hold this file's function, the fix is left out with one line on
// standard error, and the toolkit's own drawing stands. Where the slot does
// hold it, the slot was filled by name, so the library exports the
// toolkit's own apply under that name, and it is looked up in that library
// (found from the table's address), where it is called.
//
// Measured with Coin 4.0.3 built from Debian's own source with
// -Wl,-Bsymbolic-functions: the library's table then holds its own apply,
// key-scaling says "platform fix selection-highlight left out: the
// toolkit's calls of ... do not reach it", and draws as the toolkit does
// (the first selected shape without its box, the later ones with theirs).
// With Debian's build of the same version the slot is filled by name, and
// the fix is in force.

#include "fixes.h"

#include <Inventor/actions/SoBoxHighlightRenderAction.h>
#include <Inventor/actions/SoLineHighlightRenderAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSelection.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

const char *const fix = "selection-highlight";

// The Coin versions on which the first selected shape was measured to get
// no box.
const char *const measuredVersions = "4.0.0, 4.0.3";

template <class Action> using Apply = void (*)(Action *, SoNode *);

struct Mended {
    const char *table, *symbol;  // the class's virtual table and apply(SoNode *), by their linker names
    void *toolkit;               // the toolkit's own apply(SoNode *), if found
    bool reached;                // the toolkit's calls through the table reach this file's apply
};

// Where the toolkit's calls of Action::apply(SoNode *) go: the slot of the
// class's virtual table. The C++ ABI of Linux compilers (the Itanium ABI)
// writes a pointer to a virtual member function as its slot's byte offset
// plus one, and a class's table starts two words after its symbol: the
// offset to the top and the type information come first.
template <class Action> Mended look(const char *table, const char *symbol)
{
    Mended m{table, symbol, nullptr, false};
    void (Action::*member)(SoNode *) = &Action::apply;
    struct {
        std::ptrdiff_t pointer, adjustment;
    } raw;
    static_assert(sizeof member == sizeof raw, "a pointer to a member function is two words");
    std::memcpy(&raw, &member, sizeof raw);
    const char *vtable = static_cast<const char *>(dlsym(RTLD_DEFAULT, table));
    void *ours = dlsym(RTLD_DEFAULT, symbol);
    if (vtable && (raw.pointer & 1)) {
        void *slot;
        std::memcpy(&slot, vtable + 2 * sizeof(void *) + (raw.pointer - 1), sizeof slot);
        m.reached = ours && slot == ours;
    }
    // The toolkit's own apply, in the library that holds the class's table.
    Dl_info library{};
    if (vtable && dladdr(vtable, &library) && library.dli_fname)
        if (void *handle = dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD)) {
            m.toolkit = dlsym(handle, symbol);
            dlclose(handle);
        }
    if (!m.toolkit || m.toolkit == ours) m.toolkit = dlsym(RTLD_NEXT, symbol);
    if (m.toolkit == ours) m.toolkit = nullptr;
    return m;
}

const Mended box = look<SoBoxHighlightRenderAction>("_ZTV26SoBoxHighlightRenderAction",
                                                    "_ZN26SoBoxHighlightRenderAction5applyEP6SoNode");
const Mended line = look<SoLineHighlightRenderAction>("_ZTV27SoLineHighlightRenderAction",
                                                      "_ZN27SoLineHighlightRenderAction5applyEP6SoNode");

// Both actions are mended, or neither.
const bool inForce = [] {
    if (!platform::fixWanted(fix)) return false;
    const std::string version = platform::coinVersion();
    if (!platform::measuredOn(version, measuredVersions)) {
        platform::fixLeftOut(fix, "Coin " + version + " is not a version it was measured on (" + measuredVersions + ")");
        return false;
    }
    for (const Mended *m : {&box, &line}) {
        if (!m->reached) {
            platform::fixLeftOut(fix, std::string("the toolkit's calls of ") + m->symbol +
                                          " do not reach it (a Coin linked with -Bsymbolic-functions makes them "
                                          "inside itself)");
            return false;
        }
        if (!m->toolkit) {
            platform::fixLeftOut(fix, std::string("the toolkit's own ") + m->symbol + " is not found");
            return false;
        }
    }
    platform::fixInForce(fix, "Coin " + version + ", and the toolkit's calls of both actions' apply reach it");
    return true;
}();

template <class Action> void apply(const Mended &m, Action *action, SoNode *node)
{
    Apply<Action> toolkit = reinterpret_cast<Apply<Action>>(m.toolkit);
    if (!toolkit) {
        // Only the program's own calls can come here: a table whose slot
        // holds this function was filled by name, and then the library
        // exports the toolkit's function under it. The plain render action
        // draws the scene, without highlights.
        action->SoGLRenderAction::apply(node);
        return;
    }
    if (!inForce || !node || !node->isOfType(SoSelection::getClassTypeId())) {
        toolkit(action, node);
        return;
    }
    SoGroup *holder = new SoGroup;
    holder->ref();
    holder->addChild(node);
    toolkit(action, holder);
    holder->unref();  // takes the group back out of the selection's parents
}

} // namespace

void SoBoxHighlightRenderAction::apply(SoNode *node) { ::apply(box, this, node); }

void SoLineHighlightRenderAction::apply(SoNode *node) { ::apply(line, this, node); }
