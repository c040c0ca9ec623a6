// The module's support-file readers, one fuzz target each (FUZZ_READER picks it): whatever a
// support folder holds, a reader takes it or lists what it could not read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/dconfig.h"
#include "common/pattern_file.h"
#include "projectdata/layer_defs.h"
#include "projectdata/view_lists.h"
#include "walls/types/walltype_library.h"
#include "win/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
#if FUZZ_READER == 1
    CMuro type;
    std::string layer;
    MxtProblem problem;
    parseMxtText(bytes, type, &layer, &problem);
#elif FUZZ_READER == 2
    AAR_LAYERC table;
    table.parseLayercDef(bytes);
    table.formatLayercDef();
#elif FUZZ_READER == 3
    parseVxdList(bytes);
    parseLayerListFile(bytes);
#elif FUZZ_READER == 4
    PatternFile file;
    file.parse(bytes);
#elif FUZZ_READER == 5
    std::vector<unsigned char> picture(data, data + size);
    std::string error;
    readBmp(picture, &error);
    readPng(picture, &error);
#elif FUZZ_READER == 6
    std::string value;
    getDconfigIntFromText(bytes, "NUM_INF_VANI");
    getDconfigStringFromText(bytes, "PATHCATALOG", value);
#endif
    return 0;
}
