#pragma once

namespace vestrel {

class Dialog;

// The keys shown beside the main menu's commands (Ctrl+O open, Ctrl+E
// export, Ctrl+U unstuff, Ctrl+W wireframe, F1 about, Ctrl+Q exit) and a
// View menu with the commands that have no template item: Ctrl+F filter,
// Ctrl+R reset view. Each item sends its command to the dialog like a
// template item does.
void addWindowMenus(Dialog& dialog);

}  // namespace vestrel
