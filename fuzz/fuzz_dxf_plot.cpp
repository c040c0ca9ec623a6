// A drawing that was read is plotted: whatever the file holds, the plot ends, within its bounds,
// and either draws or says why.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "cadhost/svg_plot.h"
#include "dxf/OdDxf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    if (odDxfReadText(std::string_view(reinterpret_cast<const char*>(data), size), db, &err) != eOk || !db) return 0;
    std::ostringstream svg;
    std::string error, leftOut;
    cadhost::plotModelSpaceSvg(db.get(), svg, error, &leftOut);
    return 0;
}
