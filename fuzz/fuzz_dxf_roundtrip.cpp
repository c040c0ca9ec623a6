// A drawing that was read is written, and what was written reads again: a save that cannot be
// opened again is lost work.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dxf/OdDxf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    if (odDxfReadText(std::string_view(reinterpret_cast<const char*>(data), size), db, &err) != eOk || !db) return 0;
    std::string first;
    if (odDxfWriteText(db.get(), first, &err) != eOk) return 0; // said so: nothing claimed as saved
    OdDbDatabasePtr again;
    if (odDxfReadText(first, again, &err) != eOk || !again) {
        std::fprintf(stderr, "the written drawing does not read back: %s\n", err.message.c_str());
        std::abort();
    }
    return 0;
}
