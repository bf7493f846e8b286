#pragma once
// The helpers moved to tests/support/; new code includes "support/ArchiveBuilder.h".
#include "support/ArchiveBuilder.h"
