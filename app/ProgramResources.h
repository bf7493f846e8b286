#pragma once

namespace vestrel {

// Hands the windowing layer the program's resources: its templates, compiled
// in, and its pictures by identifier. Once at the start, before the version
// record is read or a window is made.
void useProgramResources();

}  // namespace vestrel
