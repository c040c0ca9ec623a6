// cadhost: the console host that loads the module and runs drawings and scripts.
#include <cstdio>
#include <cstring>

extern "C" const char* gcplatformVersion();

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("cadhost (%s)\n", gcplatformVersion());
            return 0;
        }
    }
    std::fprintf(stderr, "cadhost: the console host is not built yet; try --version\n");
    return 2;
}
