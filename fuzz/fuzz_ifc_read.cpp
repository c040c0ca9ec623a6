// The IFC file reader: whatever a file holds, it is refused or read into records whose every
// attribute, placement, unit and property set reads within the file's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interchange/ifc/ifc_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIfcLettura reader(1.0);
    if (reader.readText(std::string(reinterpret_cast<const char*>(data), size)) != CIfcLettura::ReadResult::Ok)
        return 0;
    reader.readLengthUnit();
    Matrix4x4 M;
    for (const IfcEntityRecord& rec : reader.records()) {
        for (int k = 0; k < 10; ++k) CIfcLettura::attribute(rec, k);
        reader.placementMatrix(rec.number, M);
        reader.readObjectPropertySets(rec.number);
    }
    return 0;
}
