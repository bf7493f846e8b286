// Placeholder until the demo generator is built.
int main() { return 0; }
