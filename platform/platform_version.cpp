// Version of the stand-in platform, reported by the console host.
extern "C" const char* gcplatformVersion() { return "edfx20 platform 0.1"; }
