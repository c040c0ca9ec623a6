// Object definitions as their drawing section reads them: whatever the bytes, the interpreter
// ends with a result or a code, and a failed section leaves no block behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/hostinput.h"
#include "parobj/context.h"
#include "parobj/deffile.h"
#include "parobj/dis_interp.h"
#include "projectdata/settings_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        registerSettingsClasses();
        gch::setOutputSink([](std::string_view) {});
        return true;
    }();
    (void)ready;
    static int runs = 0;
    if (runs++ % 256 == 0) gch::resetHost(); // a fresh drawing now and then
    gch::setOutputSink([](std::string_view) {});
    ParObjContext context;
    context.definitionName = "fuzz";
    context.definitionFile = std::make_unique<DefinitionFileLines>();
    context.definitionFile->path = "fuzz.txt";
    loadDefinitionLines(*context.definitionFile, std::string_view(reinterpret_cast<const char*>(data), size));
    setVariable(7, kVarReserved, 0, 'R', "", 1, "", 0, 0, context.variables);
    setVariable(10, kVarUser, 1, 'R', "", 80, "", 0, 0, context.variables);
    setVariable(11, kVarUser, 1, 'S', "", 0, "3DTESTO", 0, 0, context.variables);
    if (findDefinitionSection("DIS", *context.definitionFile, true) != 1) return 0;
    const AAR_LAYERC layers;
    const int result = interpretDisSection(context, layers, nullptr);
    if (result == 0 || result > 5100 || (result > 1 && result < 5100)) std::abort();
    return 0;
}
