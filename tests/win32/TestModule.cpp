// A module with one known export, loaded by the module tests.
extern "C" __attribute__((visibility("default"))) int folivexTestModuleAnswer() { return 42; }
