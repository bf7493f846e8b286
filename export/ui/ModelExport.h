#pragma once

#include <functional>
#include <string>

#include "archive/ArchiveSet.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"

namespace vestrel {

class Dialog;

// "Export model...": the save dialog over owner, the chosen writer, the
// archive textures beside the output, and one message that tells how it
// went (also given to reportOutcome). origin names the model's source; its
// name is offered as the file's.
void exportModelAs(Dialog& owner, const ArchiveSet& archives, TriModel& source,
                   const TextureSlots& slots, float scale, const std::string& origin,
                   const std::function<void(const std::string&)>& reportOutcome);

}  // namespace vestrel
