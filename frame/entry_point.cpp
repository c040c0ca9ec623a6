// Module entry point: the host sends load, unload and per-drawing messages here.
// The full lifecycle lands with the module frame; until then every message is answered.
extern "C" __attribute__((visibility("default"))) int gcrxEntryPoint(int /*msg*/, void* /*appId*/)
{
    return 0;
}
