// scene-reading-limits.cpp - end with a message, not a crash, when a scene
// file includes itself or is nested deeper than the stack allows.
//
// Measured on Coin 4.0.0. Coin reads a scene recursively, several calls per
// level of nesting, on the reading thread's stack, and a File node sends it
// into the file the node names without asking whether that file is being
// read already. A file that holds File { name "dogDish.iv" } inside
// dogDish.iv, or two files that include each other, are opened again and
// again, some 4 500 times, until the stack is gone: the program ends with
// SIGSEGV after 0.4-2.2 s and 230-580 MB, says nothing, and loses what it
// had buffered on standard output. A scene nested 100 000 separators deep
// ends the same way: with the usual 8 MB stack, reading runs out at about
// 11 600 levels. So does a scene nested 20 000 deep in any other way, with
// an 8 MB stack or a 1 MB one: in groups of any type (ShadowGroup from the
// toolkit's annex, Selection, VRML groups), in a node's node field (a
// shape's vertexProperty, a shader program's objects), in nodes of a type
// the toolkit does not know, through the MFNode or SFNode fields their
// file declares or the children written after their fields.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and, with SUITE holding this tree's top folder, run inspect-model on a
// model that includes itself:
//   mkdir -p /tmp/self/Data/models /tmp/self/examples/inspect-model
//   cd /tmp/self/Data/models && printf '#Inventor V2.1 ascii\n' > dogDish.iv
//   echo 'Separator { Cube {} File { name "dogDish.iv" } }' >> dogDish.iv
//   cd ../../examples/inspect-model && $SUITE/build/examples/inspect-model/inspect-model; echo $?
// prints 139 (SIGSEGV); with this file, "Cannot read file
// ../../Data/models/dogDish.iv: it includes itself" and 1. Without it,
// tests/platform-fixes.cpp (SceneReadingLimitsDeep) fails, and so does the
// table of data faults, in tests/first-views.cpp and every other test of a
// program that reads a scene (IncludesItself, IncludesEachOther,
// NestedTooDeep) (EXAMPLES_PLATFORM_FIXES_OFF=scene-reading-limits leaves it
// out without a rebuild).
//
// Versions: needed with Coin 4.0.0 (Debian 12) and Coin 4.0.3 (Debian 13):
// a file that includes itself, and separators nested 100 000 deep, end with
// status 139 on both without it; the other nestings above and the small
// stacks below were measured on 4.0.0. It leans on how the toolkit's
// reader makes nodes and on its calls of SoBase::read by name, so it is in
// force only on those versions, once a File node made by type is the
// checked one and a scene read reaches this file's SoBase::read (a Coin
// linked with -Bsymbolic-functions makes those calls inside itself); on
// any other it is left out, with one line on standard error.
//
// This file is linked into every program, windowed or console. Before main
// it starts the toolkit's database (SoDB::init; the program's own SoDB::init
// or SoQt::init then finds it started), and it adds two checks to reading:
//
// - a File node met in a file that the File nodes around it are reading
//   already closes a cycle: "Cannot read file F: it includes itself" (or
//   "... through G, H" for the files on the way, or "... : G includes
//   itself" when the cycle does not pass through F). The reader makes, for
//   each File node, the toolkit's own node with this check ahead of its
//   reading of the file it names.
// - a node met with too little stack left: "Cannot read file F: its scene
//   is nested too deep". The toolkit's reader takes every node of a scene,
//   at every level, whatever its type, known or not, and whatever holds
//   it, through SoBase::read, which the toolkit calls by its linker name:
//   this file stands in for it, looks at the stack, and jumps on to the
//   toolkit's own, adding no frame to the reader's. (A list of the types that hold nodes would miss some:
//   those that hold them in fields, unknown nodes, and those whose types
//   are made known only when the window binding starts, Selection and the
//   node kits, after this file's start.)
//
// The room kept back is half the reading thread's stack, at most 256 KB:
// room for the last nodes' own reading (a texture's image, a font) and for
// what comes after, drawing, picking and the bounding box, which take no
// more stack per level than reading does. The stack is the one the thread
// has; the main thread's is the stack limit (ulimit -s), or less if the
// mappings below it leave it less room. Separators read to about 11 270
// levels with an 8 MB stack, 1 070 with 1 MB and 180 with 256 KB. (Without
// this file inspect-model, inspect-shape, first-shape and handle-swap draw
// their scenes with 128 KB of stack, and inspect-model and handle-swap end
// with SIGSEGV with 96 KB. A fixed 256 KB kept back, all of a 256 KB stack,
// refused every program its own models and the viewer its own scene.)
//
// F is the file the program opened. The message goes to standard error,
// buffered output is flushed, and the program ends with status 1. The nodes
// are otherwise the toolkit's: of the same types, with the same fields, and
// written under the same names.

#include "fixes.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoType.h>
#include <Inventor/misc/SoBase.h>
#include <Inventor/nodes/SoFile.h>
#include <Inventor/nodes/SoSeparator.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The calling thread's stack: its lowest address, and the room to keep
// there. Found once per thread.
struct Stack {
    const char *end = nullptr;
    std::ptrdiff_t reserve = 0;
};

[[gnu::noinline]] Stack findStack()
{
    Stack found;
    void *address = nullptr;
    size_t size = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
    }
    found.end = static_cast<const char *>(address);
    found.reserve = static_cast<std::ptrdiff_t>(std::min<size_t>(256 * 1024, size / 2));
    return found;
}

const Stack &threadStack()
{
    thread_local const Stack stack = findStack();
    return stack;
}

bool stackNearlyGone()
{
    const Stack &stack = threadStack();
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    return stack.end && here - stack.end < stack.reserve;
}

// The files whose File nodes are being read, outermost first: the first is
// the file the program opened.
struct Includer {
    std::string name;  // as the toolkit opened it
    std::string path;  // the same file's real path, to compare
};
thread_local std::vector<Includer> includers;

std::string fileName(SoInput *in)
{
    const char *name = in->getCurFileName();
    return name && *name ? name : "(scene text)";
}

[[noreturn]] void refuse(const std::string &file, const std::string &why)
{
    std::fprintf(stderr, "Cannot read file %s: %s\n", file.c_str(), why.c_str());
    std::fflush(nullptr);
    // _exit, not exit: the toolkit is in the middle of a read, and its
    // clean-up handlers could crash on the way out.
    _exit(1);
}

// A File node that, before it reads the file it names, looks for the file
// it is in among those being read already. No type of its own: to the
// toolkit and to the programs it is a File node.
class CheckedFile : public SoFile {
public:
    static void *create() { return new CheckedFile; }

protected:
    SbBool readNamedFile(SoInput *in) override
    {
        Includer here{fileName(in), fileName(in)};
        char path[PATH_MAX];
        if (realpath(here.name.c_str(), path)) here.path = path;
        for (size_t i = 0; i < includers.size(); ++i) {
            if (includers[i].path != here.path) continue;
            std::string why = (i == 0 ? "it" : here.name) + " includes itself";
            for (size_t j = i + 1; j < includers.size(); ++j)
                why += (j == i + 1 ? " through " : ", ") + includers[j].name;
            refuse(includers.front().name, why);
        }
        includers.push_back(here);
        SbBool read = SoFile::readNamedFile(in);
        includers.pop_back();
        return read;
    }
};

const char *const fix = "scene-reading-limits";

// The Coin versions on which the reader was measured to recurse without a
// limit.
const char *const measuredVersions = "4.0.0, 4.0.3";

// Set once the fix is in force: SoBase::read below looks at the stack.
bool checking = false;
// While the fix looks whether the toolkit's calls reach SoBase::read below:
// how many did.
bool counting = false;
int readsSeen = 0;

[[gnu::noinline, gnu::cold]] void countRead() { ++readsSeen; }

const bool installed = [] {
    if (!platform::fixWanted(fix)) return false;
    const std::string version = platform::coinVersion();
    if (!platform::measuredOn(version, measuredVersions)) {
        platform::fixLeftOut(fix, "Coin " + version + " is not a version it was measured on (" + measuredVersions + ")");
        return false;
    }
    SoDB::init();
    // A scene read now must pass through this file's SoBase::read, once
    // for each of its nodes.
    const char scene[] = "#Inventor V2.1 ascii\nSeparator { Separator { } }\n";
    SoInput in;
    in.setBuffer(scene, std::strlen(scene));
    counting = true;
    SoSeparator *read = SoDB::readAll(&in);
    counting = false;
    if (read) {
        read->ref();
        read->unref();
    }
    if (readsSeen < 2) {
        platform::fixLeftOut(fix, "the toolkit's calls of SoBase::read do not reach it (a Coin linked with "
                                  "-Bsymbolic-functions makes them inside itself)");
        return false;
    }
    SoType::overrideType(SoFile::getClassTypeId(), CheckedFile::create);
    // The reader makes a node by its type: a File node it makes now must be
    // the checked one.
    SoNode *made = static_cast<SoNode *>(SoType::fromName("File").createInstance());
    const bool checked = dynamic_cast<CheckedFile *>(made) != nullptr;
    if (made) {
        made->ref();
        made->unref();
    }
    if (!checked) {
        platform::fixLeftOut(fix, "the reader does not make the checked nodes");
        return false;
    }
    checking = true;
    platform::fixInForce(fix, "Coin " + version + ", File nodes read with a check ahead, every node with a look at "
                              "the stack");
    return true;
}();

// Out of the way of the reader's own calls, which take the stack per level.
[[noreturn, gnu::noinline, gnu::cold]] void refuseTooDeep(SoInput *in)
{
    refuse(includers.empty() ? fileName(in) : includers.front().name, "its scene is nested too deep");
}

// The toolkit's own, found by its linker name in the libraries after this
// program.
using Read = SbBool (*)(SoInput *, SoBase *&, SoType);
Read toolkitRead()
{
    static const Read toolkit = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "_ZN6SoBase4readEP7SoInputRPS_6SoType"));
    return toolkit;
}

} // namespace

// The reader's one way into every node, at every level of a scene. It adds
// no frame to the reader's own: the check, then a jump to the toolkit's.
SbBool SoBase::read(SoInput *in, SoBase *&base, SoType expectedType)
{
    if (counting) countRead();
    if (checking && stackNearlyGone()) refuseTooDeep(in);
    return toolkitRead()(in, base, expectedType);
}
