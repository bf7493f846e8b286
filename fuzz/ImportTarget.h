#pragma once

// What the importers' fuzz targets share: side files served from a fixed
// table, and the check that an imported model gives .tri bytes our own
// loader reads back.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "model/ModelImport.h"

namespace vestrel::fuzzing {

using SideFiles = std::map<std::string, std::vector<std::uint8_t>>;

// A reader that gives the named file of files; any other name is missing.
inline ModelFileReader tableReader(const SideFiles& files) {
    return [&files](const std::string& name, std::vector<std::uint8_t>& bytes) -> Status {
        const auto found = files.find(name);
        if (found == files.end())
            return Status::failure("no such file");
        bytes = found->second;
        return {};
    };
}

// An imported model our own loader refuses stops the run.
inline void checkImported(const TriModel& model) {
    const std::vector<std::uint8_t> tri = triFileBytes(model);
    TriModel back;
    if (!back.loadFromStream(ByteSpan(tri.data(), tri.size())))
        std::abort();
}

}  // namespace vestrel::fuzzing
