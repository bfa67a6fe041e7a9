// The QApplication of the platform's Qt tests.
#include "QtApplicationEnvironment.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("platform_qt_tests"));

}  // namespace
