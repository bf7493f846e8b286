// Files dropped on the main window from a file manager: a folder becomes the
// game folder (stored, as "Set folder..." does), a .stuff file makes its
// folder the game folder, a .tri file opens, a .dds file becomes a texture
// from disk once a model is open. Anything else is left alone.
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/MainDialog.h"
#include "model/ui/ModelPanel.h"
#include "util/Platform.h"

namespace vestrel {

namespace {

enum class DropKind { Folder, Model, Texture, Other };

bool endsWithNoCase(const std::string& path, std::string_view ending) {
    if (path.size() < ending.size())
        return false;
    return std::equal(ending.begin(), ending.end(), path.end() - std::ptrdiff_t(ending.size()),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

DropKind dropKindOf(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec) || endsWithNoCase(path, ".stuff"))
        return DropKind::Folder;
    if (endsWithNoCase(path, ".tri"))
        return DropKind::Model;
    if (endsWithNoCase(path, ".dds"))
        return DropKind::Texture;
    return DropKind::Other;
}

std::string folderOfDrop(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return path;
    return platform::utf8Of(platform::fsPath(path).parent_path());
}

}  // namespace

// The game folder first, then the model, then its textures, whatever order
// the files came in.
std::intptr_t MainDialog::onDropFiles(const Message&) {
    std::vector<std::string> paths = droppedFiles();
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return dropKindOf(a) < dropKindOf(b);
    });
    std::string folderDone;
    for (const std::string& path : paths) {
        switch (dropKindOf(path)) {
            case DropKind::Folder: {
                std::string folder = folderOfDrop(path);
                if (folder.empty() || folder == folderDone)
                    break;
                setGameFolder(folder);
                folderDone = folder;
                break;
            }
            case DropKind::Model:
                model_->loadModelFromPath(path);
                break;
            case DropKind::Texture:
                if (model_->modelLoaded())
                    model_->addDiskTexture(path);
                break;
            case DropKind::Other:
                break;
        }
    }
    return 0;
}

// Textures only, on a model's slots: the first goes into the slot it was
// dropped on, the others into free slots. Anything else is a drop on the
// window.
std::intptr_t MainDialog::onDropOnTextureList(const Message& message) {
    const std::vector<std::string>& paths = droppedFiles();
    const bool textures = std::all_of(paths.begin(), paths.end(), [](const std::string& path) {
        return dropKindOf(path) == DropKind::Texture;
    });
    if (!model_->modelLoaded() || !textures)
        return onDropFiles(message);
    for (const std::string& path : std::vector<std::string>(paths)) model_->addDiskTexture(path);
    return 0;
}

}  // namespace vestrel
