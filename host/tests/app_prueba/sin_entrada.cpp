// A loadable library without the app's entry point.
extern "C" __attribute__((visibility("default"))) int tarvo_otra_cosa() { return 7; }
