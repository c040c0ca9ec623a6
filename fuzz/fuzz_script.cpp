// Script lines as the answers to every kind of prompt: each is taken, refused with a message or
// ends the input, never more. Lines reach the prompts as the script file's reader splits them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace {
std::string scriptPath()
{
    static std::string path = [] {
        char tmpl[] = "/tmp/edfx-fuzz-script-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        return std::string(tmpl);
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scriptPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    gch::ScriptInput script;
    if (!script.open(path)) return 0;
    gch::setInputSource(&script);
    gch::setOutputSink([](std::string_view) {});
    gcedInitGet(0, nullptr);
    double base[3] = {1, 2, 0}, r[3];
    int i = 0;
    std::string s;
    for (int round = 0; round < 64; ++round) {
        std::string line;
        if (!script.peekLine(line)) break;
        switch (round % 9) {
        case 0: gcedGetPoint(nullptr, "\nPunto: ", r); break;
        case 1: gcedGetCorner(base, "\nAngolo: ", r); break;
        case 2: gcedGetDist(base, "\nDistanza: ", r); break;
        case 3: gcedGetAngle(base, "\nAngolo: ", r); break;
        case 4: gcedGetReal("\nValore: ", r); break;
        case 5: gcedGetInt("\nNumero: ", &i); break;
        case 6: gcedGetString(1, "\nTesto: ", s); break;
        case 7:
            gcedInitGet(0, "Sì No Arco");
            gcedGetKword("\nOpzione [Sì/No/Arco]: ", s);
            break;
        default: gcedGetOrient(base, "\nDirezione: ", r); break;
        }
    }
    gch::setInputSource(nullptr);
    gch::setOutputSink(nullptr);
    return 0;
}
