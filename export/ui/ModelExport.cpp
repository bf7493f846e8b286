// "Export model...": the save dialog, the chosen writer, the archive
// textures beside the output, and one message that tells how it went.
#include "export/ui/ModelExport.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "app/Translation.h"
#include "export/ExportCommand.h"
#include "util/Platform.h"

namespace vestrel {

namespace {

// The formats' filters, named in the core, for the translations.
[[maybe_unused]] constexpr const char* kFilterTexts[] = {
    QT_TRANSLATE_NOOP("ExportFormat", "Obj files (*.obj)"),
    QT_TRANSLATE_NOOP("ExportFormat", "X files (*.x)"),
    QT_TRANSLATE_NOOP("ExportFormat", "3ds files (*.3ds)"),
    QT_TRANSLATE_NOOP("ExportFormat", "glTF binary (*.glb)"),
    QT_TRANSLATE_NOOP("ExportFormat", "glTF (*.gltf)"),
};

// The save dialog's filters, in their order: the index the dialog reports
// (and the one remembered for next time) is the 1-based place of a word here.
constexpr std::string_view kDialogOrder[] = {"x", "obj", "3ds", "glb", "gltf"};
constexpr int kFilterCount = int(std::size(kDialogOrder));

const ExportFormat* formatForFilter(int filterIndex) {
    if (filterIndex < 1 || filterIndex > kFilterCount)
        return nullptr;
    return exportFormatNamed(kDialogOrder[filterIndex - 1]);
}

int filterOf(const ExportFormat& format) {
    const auto* found = std::find(std::begin(kDialogOrder), std::end(kDialogOrder), format.word);
    return int(found - std::begin(kDialogOrder)) + 1;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The format whose extension ends the typed name, in any letter case.
const ExportFormat* formatOfName(const std::string& fileTitle) {
    const std::size_t dot = fileTitle.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return nullptr;
    const std::string extension = lowerCase(fileTitle.substr(dot));
    for (int i = 1; i <= kFilterCount; ++i)
        if (const ExportFormat* format = formatForFilter(i); format->extension == extension)
            return format;
    return nullptr;
}

// The file name offered first: the model's, without its ".tri".
std::string modelFileStem(const std::string& origin) {
    std::string name = fileTitleOf(origin);
    if (lowerCase(name).ends_with(".tri"))
        name.resize(name.size() - 4);
    return name;
}

FileDialogRequest exportDialogRequest(const std::string& origin) {
    FileDialogRequest request;
    request.save = true;
    request.overwritePrompt = true;
    const int last = lastExportFilter();
    request.filterIndex = last >= 1 && last <= kFilterCount ? last : 1;
    request.fileName = modelFileStem(origin);
    for (int i = 1; i <= kFilterCount; ++i) {
        const ExportFormat* format = formatForFilter(i);
        request.filters.push_back(
            {translate("ExportFormat", std::string(format->dialogFilter).c_str()),
             "*" + std::string(format->extension)});
    }
    return request;
}

bool fileHolds(const std::string& file, ByteSpan bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(platform::fsPath(file), ec) != bytes.size() || ec)
        return false;
    std::ifstream in(platform::fsPath(file), std::ios::binary);
    std::vector<char> held(bytes.size());
    in.read(held.data(), std::streamsize(held.size()));
    return in && std::equal(held.begin(), held.end(), bytes.begin(),
                            [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

// A texture file that holds already exactly what the export would copy there.
bool holdsItsTexture(const std::string& file, const std::string& folder, const TextureSlots& slots,
                     const ArchiveSet& archives) {
    for (std::size_t i = 0; i < slots.slotCount(); ++i) {
        if (folder + slots.slotNames[i] != file)
            continue;
        const std::int32_t entry = slots.slotEntries[i];
        if (entry >= 0 && std::size_t(entry) < archives.entries().size()) {
            bool complete = false;
            ByteSpan bytes =
                ArchiveSet::entryBytes(archives.entries()[std::size_t(entry)], &complete);
            return complete && fileHolds(file, bytes);
        }
        if (i < slots.slotFiles.size() && !slots.slotFiles[i].empty()) {
            std::ifstream in(platform::fsPath(slots.slotFiles[i]), std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            return in.eof() &&
                   fileHolds(file, ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size()));
        }
    }
    return false;
}

// The files of this export that are there already. The one the save dialog
// asked about itself counts only when others join it.
// A texture copy that is the same as the one there is not asked about.
std::vector<std::string> filesToReplace(const std::vector<std::string>& files,
                                        const std::string& confirmed, const std::string& folder,
                                        const TextureSlots& slots, const ArchiveSet& archives) {
    std::vector<std::string> existing;
    bool others = false;
    for (const std::string& file : files) {
        std::error_code ec;
        if (!std::filesystem::exists(platform::fsPath(file), ec) ||
            holdsItsTexture(file, folder, slots, archives))
            continue;
        existing.push_back(file);
        others = others || file != confirmed;
    }
    return others ? existing : std::vector<std::string>{};
}

std::string replaceQuestion(const std::vector<std::string>& files) {
    std::string text = translate("ModelExport", "These files already exist:");
    for (const std::string& file : files) text += "\n" + file;
    return text + "\n" + translate("ModelExport", "Do you want to replace them?");
}

std::string failureMessage(const ExportFormat& format, const std::vector<std::string>& failures) {
    std::string text =
        withArgs(translate("ModelExport", "Export to %1 file failed:"), {std::string(format.word)});
    for (const std::string& failure : failures) text += "\n" + failure;
    return text;
}

}  // namespace

void exportModelAs(Dialog& owner, const ArchiveSet& archives, TriModel& source,
                   const TextureSlots& slots, float scale, const std::string& origin,
                   const std::function<void(const std::string&)>& reportOutcome) {
    const auto chosen = pickFile(&owner, exportDialogRequest(origin), PlaceKind::Exports);
    if (!chosen)
        return;
    // A typed extension of a known format decides the writer; else the filter.
    const ExportFormat* typed = formatOfName(chosen->fileTitle);
    const ExportFormat* format = typed ? typed : formatForFilter(chosen->filterIndex);
    if (!format)
        return;
    rememberExportFilter(filterOf(*format));
    ExportTarget target = splitExportPath(chosen->path, chosen->fileTitle, *format);
    if (typed && target.name == chosen->fileTitle)  // the extension in other letters
        target.name.resize(target.name.size() - format->extension.size());
    // Nothing is written until every file that would be replaced was named
    // and the user agreed.
    const std::vector<std::string> files =
        exportedFiles(*format, target.name, target.folder, slots);
    const std::vector<std::string> existing =
        filesToReplace(files, chosen->path, target.folder, slots, archives);
    if (!existing.empty() &&
        !askYesNo(&owner, replaceQuestion(existing), translate("ModelExport", "Export model")))
        return;
    const std::vector<std::string> failures =
        runExport(source, *format, scale, target.name, target.folder, slots, archives);
    reportOutcome(
        failures.empty()
            ? withArgs(translate("ModelExport", "Exported %1 to %2"), {target.name, target.folder})
            : withArgs(translate("ModelExport", "Export of %1 failed: %2 file(s) not written",
                                 nullptr, pluralCount(failures.size())),
                       {target.name, std::to_string(failures.size())}));
    // The English text is the one the command line's export gives.
    if (failures.empty())
        messageBox(&owner,
                   withArgs(translate("ModelExport", "Export to %1 file complited!"),
                            {std::string(format->word)}),
                   translate("Caption", "Information"), MessageIcon::Information);
    else
        messageBox(&owner, failureMessage(*format, failures), translate("Caption", "Error"),
                   MessageIcon::Error);
}

}  // namespace vestrel
