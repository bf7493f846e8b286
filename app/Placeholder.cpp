// Keeps the window library non-empty until the window is built.
namespace vestrel {
int windowPlaceholder() { return 0; }
}  // namespace vestrel
