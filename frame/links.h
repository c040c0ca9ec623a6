// The frame's seam to what it calls in later subsystems and in the host, as one table of
// functions: tests rewire entries to watch the calls. Each entry starts with the behaviour the
// caller takes for a missing answer; a later subsystem's entry is set when its owner lands.
// Only the frame uses it: the layers below call the host and each other directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/resbuf.h"

struct EdfxProcessResult {
    bool started = false;
    long error = 0; // the system's error code when not started (2: file not found)
};

struct EdfxLinks {
    // ---- project data ----
    // Settings item 5 SFTMTCM of the current drawing; false when it cannot be read.
    bool (*readUnitFactor)(double& factor);
    // The floor-level pane and the view-mode pane of the status bar.
    void (*addStatusBarPanes)();
    void (*removeStatusBarPanes)();
    void (*refreshStatusBarPanes)();
    // Conversion of a drawing of the older format, at drawing load.
    void (*convertOlderDrawing)();
    // The LISP functions edfxsetvar and edfxgetvar: they take their arguments from the host
    // and hand their value back themselves; RTNORM on success.
    int (*lispEdfxsetvar)();
    int (*lispEdfxgetvar)();

    // ---- walls and interchange: the modeless dialogs, closed through their cancel ----
    void (*closeWallOptions3dDialog)();
    void (*closeIfcObjectsDialog)();

    // ---- the host's database half: selection sets and entity lists ----
    int (*ssGet)(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
    int (*ssLength)(const ads_name ss, int32_t* len);
    int (*ssName)(const ads_name ss, int32_t i, ads_name ent);
    int (*ssFree)(const ads_name ss);
    resbuf* (*entGetX)(const ads_name ent, const resbuf* apps);
    int (*entMod)(const resbuf* ent);

    // ---- Windows: a process started without a shell, not waited for ----
    // program: a path or a name looked up on PATH; args: its arguments, each passed as is.
    EdfxProcessResult (*startProcess)(const std::string& program, const std::vector<std::string>& args);
};

EdfxLinks& edfxLinks();
// The table as it is before anybody rewires it.
EdfxLinks edfxDefaultLinks();

// The default process start: looks the program up on PATH and spawns it directly.
EdfxProcessResult edfxSpawnProcess(const std::string& program, const std::vector<std::string>& args);
