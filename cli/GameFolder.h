#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "util/Status.h"
#include "util/WholeFile.h"

namespace vestrel::cli {

// False, said on stderr, when gameDir is no folder.
bool checkGameFolder(const std::string& gameDir);

// Says on stderr what opening the folder did to a change a killed process
// had left half done (ArchiveSet::recoveryNotes).
void reportRecovery(const std::vector<std::string>& notes);

// An archive is damaged when it cannot be read or its directory claims more
// records than its bytes hold; the records that were read are still listed.
// Names the archive on stderr when its directory was cut short.
bool reportIfCutShort(const std::string& path, const ArchiveDirectoryScan& scan);

// Opens the archives of gameDir into archives, their names read in the code
// page names, and names on stderr every archive that could not be read whole. False when gameDir is
// no folder; damaged counts the archives that were reported.
bool openGameFolder(const std::string& gameDir, CodePage names, ArchiveSet& archives,
                    std::size_t& damaged);

// What openGameFolder says of archives opened already: the recovery notes
// and each archive that could not be read whole. Gives how many were not.
std::size_t reportOpened(const ArchiveSet& archives);
// The index of the first entry with this path, written in any letter case
// (over the whole code page) and with either separator; -1 when there is none.
std::int32_t findEntryPath(const ArchiveSet& archives, const std::string& path);

// True when the model loaded; otherwise says "PATH: reason" on stderr.
bool reportLoad(const std::string& path, const Status& loaded);

// Creates the destination folder with its parents (trailing '/' dropped);
// false, said on stderr, when it is not a folder afterwards.
bool prepareDestination(std::string& destination);

// Loads the model named on the command line: a file on disk, or with
// fromArchives a file's path in the archives. Reports an unknown path.
bool loadModelArgument(const std::string& model, bool fromArchives, const ArchiveSet& archives,
                       TriModel& out);

// Writes bytes as the file at path.
Status writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A decimal number such as 0.5 or -30, read without the locale; false for
// anything else, or a value a float cannot hold.
bool parseDecimal(const std::string& text, float& value);


}  // namespace vestrel::cli
