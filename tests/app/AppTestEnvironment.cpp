// The QApplication of all application tests.
#include "QtApplicationEnvironment.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("app_tests"));

}  // namespace
