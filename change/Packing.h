#pragma once

#include <string>
#include <vector>

#include "change/ArchiveWriter.h"
#include "util/NameCodec.h"
#include "util/Status.h"

namespace vestrel {

// What goes into an archive packed from a folder.
struct PackPlan {
    std::vector<ArchiveItem> items;    // in the order the archive tree shows them
    std::vector<std::string> skipped;  // "path: why" for each file left out
};

// Every regular file below folder, stored under its path relative to folder
// with separator between the components and its letter case kept, in the
// order the archive tree sorts them (so the packed archive lists as the folder
// did). Symbolic links are followed only to a regular file inside folder;
// other links, special files, temporary files of unfinished changes
// (isTemporaryName) and the output file itself (when it lies inside folder)
// are left out and named in skipped. Names are stored in the code page names
// (file names on disk are UTF-8). Refused: a file or folder that cannot be
// read; an existing output that is not a regular file, or that lies inside
// folder and is not a whole archive with a name ending in ".stuff" (an
// earlier pack's output); a name the archive cannot hold (checkArchiveName)
// or the code page cannot write; two files whose paths differ only in letter
// case (over the whole code page, foldLetterCase) or separator (the game
// would see one path twice); a file of 4 GiB or more.
Status planPack(const std::string& folder, const std::string& output, char separator,
                CodePage names, PackPlan& plan);

}  // namespace vestrel
