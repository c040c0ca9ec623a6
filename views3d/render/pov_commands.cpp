// POVRAYD (scene beside the drawing, engine started on it) and POVRAYF (scene to a chosen file).
#include <filesystem>

#include "common/sysvars.h"
#include "host/gced.h"
#include "ui/afxwin.h"
#include "views3d/render/pov_commands.h"
#include "views3d/render/pov_include.h"
#include "views3d/render/pov_scene.h"
#include "views3d/render/pov_tables.h"

namespace {

// DWGPREFIX and DWGNAME, a three-letter extension dropped.
std::string drawingBasePath()
{
    std::string prefix = sysVarString("DWGPREFIX");
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
    std::string base = prefix + sysVarString("DWGNAME");
    // Tests for a dot four characters from the end: "Plan.dwg" becomes "Plan", while a name
    // without such a dot stays whole.
    if (base.size() > 4 && base[base.size() - 4] == '.') base.resize(base.size() - 4);
    return base;
}

} // namespace

// The "$" keeps the scene and picture of POVRAYD apart from files with the drawing's plain name:
// /work/Plan.dwg gives /work/Plan$.
std::string povSceneBasePath() { return drawingBasePath() + "$"; }

bool renderPovScene(const std::string& scene, const std::string& picture)
{
    const std::string engine = povEnginePath();
    if (engine.empty()) {
        AfxMessageBox(kMsgPovNotInstalled, MB_OK);
        return false;
    }
    // Both paths are checked before the engine is started, and the first one refused is named in
    // the message.
    for (const std::string* p : {&scene, &picture})
        if (!isPovStringSafe(*p)) {
            gcutPrintf(kMsgPovBadPath, p->c_str());
            return false;
        }
    PovRenderJob job;
    job.scene = scene;
    job.picture = picture;
    // The picture is shown where there is a screen to show it on.
    const char* display = std::getenv("DISPLAY");
    job.display = display && *display;
    const PovEngineRun run = startPovEngine(engine, job, -1);
    if (!run.started) {
        gcutPrintf("%s ERROR:%ld", engine.c_str(), run.error);
        return false;
    }
    return true;
}

void cmdPOVRAYD()
{
    CPovRay pov;
    if (!pov.chooseCamera()) return;
    const std::string base = povSceneBasePath();
    const std::string scene = base + ".pov";
    // The engine is started only after the scene has been written. The result of renderPovScene
    // can be ignored, as it reports its own failures.
    if (!pov.writeScene(scene)) return;
    renderPovScene(scene, base + ".png");
}

void cmdPOVRAYF()
{
    CPovRay pov;
    if (!pov.chooseCamera()) return;
    // The proposed name comes without the "$", and no engine is started on the file.
    const std::string name = drawingBasePath();
    resbuf* result = nullptr;
    if (gcedGetFileNavDialog("Nome del file di estrazione", name.c_str(), "pov", "povRayOut", 1, &result) != RTNORM)
        return;
    // Holds the result list until the function ends, so the file name inside it stays valid during
    // writeScene.
    OdRbList owned(result);
    // Anything but a string result ends the command without writing a file.
    if (result && result->restype == RTSTR && result->resval.rstring) pov.writeScene(result->resval.rstring);
}
