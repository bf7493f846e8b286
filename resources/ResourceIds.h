#pragma once

// Identifiers of the window's resources, controls and commands. The
// templates in templates.json use the same numbers.
namespace vestrel::res {

// Templates, menus, pictures.
constexpr int kMainDialog = 129;
constexpr int kAboutDialog = 100;
constexpr int kProgressDialog = 222;
constexpr int kMainMenu = 201;
constexpr int kAppIcon = 128;
constexpr int kTreeBitmap = 213;

// Standard commands.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Main window controls.
constexpr int kTextureList = 1000;
constexpr int kAddButton = 1001;
constexpr int kTextureEdit = 1002;
constexpr int kRemoveButton = 1003;
constexpr int kVertexSizeLabel = 1004;
constexpr int kBrowseButton = 1005;
constexpr int kVersionLabel = 1006;
constexpr int kVertexCountLabel = 1007;
constexpr int kScaleTrackbar = 1008;
constexpr int kBoxMaxLabel = 1009;
constexpr int kBoxMinLabel = 1010;
constexpr int kSurfaceTypeLabel = 1011;
constexpr int kSurfaceCountLabel = 1012;
constexpr int kFpsLabel = 1013;
constexpr int kLightTrackbar = 1014;
constexpr int kScaleEdit = 1015;
constexpr int kPreview = 1019;
constexpr int kTree = 1020;
constexpr int kTextureSpin = 1028;

// Progress dialog controls.
constexpr int kProgressBar = 1030;
constexpr int kProgressLabel = 1031;
constexpr int kProgressCount = 1032;   // "n of N"
constexpr int kProgressCancel = 1033;  // stops after the file being written

// Menu commands.
constexpr int kCmdAbout = 32772;
constexpr int kCmdExportModel = 32774;
constexpr int kCmdExit = 32775;
constexpr int kCmdSetFolder = 32778;
constexpr int kCmdUnstuff = 32781;
constexpr int kCmdWireframe = 32782;
constexpr int kCmdOpenModel = 32783;

// The archive tree's shortcut menu and the entry viewer (F3).
constexpr int kCmdTreeOpen = 32800;
constexpr int kCmdView = 32801;
constexpr int kCmdAddAsTexture = 32802;
constexpr int kCmdExtractTo = 32803;
constexpr int kCmdExportEntry = 32804;
constexpr int kCmdCopyPath = 32805;
constexpr int kCmdReplaceWithFile = 32806;
constexpr int kCmdImportIntoArchive = 32807;
constexpr int kCmdReplaceWithImage = 32809;
// Commands the window adds beside its template's menu.
constexpr int kCmdFilter = 32810;
constexpr int kCmdResetView = 32811;
// View > "Changes against the original" and the tree's "Revert to original".
constexpr int kCmdChangesView = 32812;
constexpr int kCmdRevertToOriginal = 32813;
// Edit > "Find in files...".
constexpr int kCmdFindInFiles = 32814;
// Help > "Keyboard shortcuts" and "User guide".
constexpr int kCmdKeyboardShortcuts = 32815;
constexpr int kCmdUserGuide = 32816;
// Edit > the textures named after the model (Ctrl+T), and that on every open.
constexpr int kCmdNamedTextures = 32817;
constexpr int kCmdNamedTexturesOnOpen = 32818;
// The tree's "Edit in image editor...", "Edit in text editor..." and "Stop editing".
constexpr int kCmdEditInImageEditor = 32819;
constexpr int kCmdEditInTextEditor = 32820;
constexpr int kCmdStopEditing = 32821;

}  // namespace vestrel::res
