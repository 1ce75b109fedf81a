// Faults: failed reads and writes, one file named twice, the puzzle limit.
#include <gtest/gtest.h>

#include "bytes.h"
#include "harness.h"

namespace velmotest {
namespace {

}  // namespace
}  // namespace velmotest
