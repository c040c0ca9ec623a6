// Any bytes as a drawing file: the reader either reads them or says why, never more.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/OdDxf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    odDxfReadText(std::string_view(reinterpret_cast<const char*>(data), size), db, &err);
    return 0;
}
