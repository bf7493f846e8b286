#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Prompts.h"

namespace vestrel {

class Dialog;

// What the window remembers between runs, in the settings file: the models
// opened last, the game folders set last, and the folder each kind of file
// dialog was last used in.

constexpr std::size_t kRecentLimit = 8;

struct RecentModel {
    bool inArchive = false;  // an archive path of the game folder, else a file on disk
    std::string path;
    bool operator==(const RecentModel&) const = default;
};

// The newest first, at most kRecentLimit; remembering one that is listed
// moves it to the top.
std::vector<RecentModel> recentModels();
void rememberModel(const RecentModel& model);

// How a recent model was last shown: the scale trackbar's position and each
// surface's texture ("archive:PATH", "disk:FILE", "name:NAME", or empty).
struct ModelSetup {
    int scalePosition = 19;
    std::vector<std::string> textures;
    bool operator==(const ModelSetup&) const = default;
};
// Kept for the recent models only; nothing for another model.
std::optional<ModelSetup> recentModelSetup(const RecentModel& model);
void rememberModelSetup(const RecentModel& model, const ModelSetup& setup);

std::vector<std::string> recentGameFolders();
void rememberGameFolder(const std::string& folder);

// The kinds of file each dialog is for; each starts where its kind's last
// dialog ended.
// Images: pictures saved from a texture and those that replace one, so that
// "Replace with image..." starts where the texture was saved as PNG.
enum class PlaceKind { Models, Exports, Extraction, Textures, GameFolder, Replacements, Images };

std::string lastFolder(PlaceKind kind);

// The save dialog's filter used by the last export (from 1), 0 before any.
int lastExportFilter();
void rememberExportFilter(int filterIndex);

// The prompts, opened in the last folder of kind; what is chosen becomes it
// (a file's folder, or the folder itself).
std::optional<FileDialogResult> pickFile(Dialog* owner, FileDialogRequest request, PlaceKind kind);
std::optional<std::string> pickFolder(Dialog* owner, const std::string& prompt, PlaceKind kind);

}  // namespace vestrel
