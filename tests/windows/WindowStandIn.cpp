// A window program with the window's resources and nothing else. The test
// build has no Qt, so this stands in for vestrel.exe where the subsystem,
// the resources and the imported DLLs are checked (`make windows` checks
// vestrel.exe itself). It does nothing.
int main() {
    return 0;
}
