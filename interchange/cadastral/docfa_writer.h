// The cadastral DXF file: the sheet template (an R12 ASCII DXF) copied pair by pair with the
// handle seed raised by the handles of the collected entities, the text font "txt" replaced by
// "Arial", the four cadastral layers added to the LAYER table and the collected entities put
// at the start of the ENTITIES section. The file is written whole or not at all.
#pragma once

#include <string>
#include <string_view>

class CdxfOutDocfa;

// What writeDocfaDxf answers (the command prints any but Ok as its number).
enum class DocfaWriteResult : int {
    Ok = 0,
    TemplateUnreadable = 1,
    OutputNotWritten = 2,
    NoLayerTable = 3,
    LayerTableUnfinished = 4,
    NoEntitiesSection = 5,
    NoHandseed = 8,
    BadHandseed = 9,
    // A group code that is not a number, or a code without its value: not a DXF file.
    MalformedTemplate = 10,
};

DocfaWriteResult writeDocfaDxf(const CdxfOutDocfa& collector, const std::string& outputPath);
// The same into memory: the template's bytes in, the file's bytes out (for the writer above).
DocfaWriteResult buildDocfaDxf(const CdxfOutDocfa& collector, std::string_view templateBytes, std::string& out);
