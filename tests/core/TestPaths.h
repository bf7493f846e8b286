#pragma once
// The helpers moved to tests/support/; new code includes "support/TestPaths.h".
#include "support/TestPaths.h"
