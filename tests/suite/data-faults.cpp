// The programs that cannot do without the one scene they read, each with
// every way the file can let it down (the harness's table of data faults):
// none shows its window, each ends with status 1 and writes nothing on
// standard output, and its header tells the reader so; a scene the reader
// cannot follow ends it with the reading fix's one line. Programs that
// meet a fault in a way of their own (a hint printed first, a message of
// their own, a second file, an empty viewer) have their data-fault tests
// beside their lessons' tests.

#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace examples;

namespace {

struct NeedsItsScene {
    const char *program, *file;
};
void PrintTo(const NeedsItsScene &n, std::ostream *out) { *out << n.program; }

const NeedsItsScene programs[] = {
    {"inspect-model", "dogDish.iv"},
    {"viewpoint-cycle", "parkbench.iv"},
    {"temple-sequence", "temple.iv"},
    {"offscreen-decal", "jumpyMan.iv"},
    {"hit-path", "star.iv"},
    {"sliding-figure", "jumpyMan.iv"},
    {"jumping-figure", "jumpyMan.iv"},
    {"neon-sign", "eatAtZorvas.iv"},
    {"handle-swap", "luxo.iv"},
};

class WithoutItsScene : public ::testing::TestWithParam<std::tuple<NeedsItsScene, DataFaultKind>> {};

} // namespace

TEST_P(WithoutItsScene, EndsWithStatusOneWithoutAWindow)
{
    const auto &[needs, kind] = GetParam();
    expectEndsWithoutWindowWhenDataFails(kind, needs.program, needs.file);
}
INSTANTIATE_TEST_SUITE_P(DataFaults, WithoutItsScene, ::testing::Combine(::testing::ValuesIn(programs), dataFaults),
                         [](const auto &info) {
                             return caseName(std::get<0>(info.param).program) + "_" +
                                    dataFaultName({std::get<1>(info.param), info.index});
                         });
