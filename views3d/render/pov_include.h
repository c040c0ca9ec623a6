// Where POV-Ray finds the project's include files, and the start of the engine. The engine is
// Debian's povray (or the program the per-user variable povEngine names), started with an
// argument vector, never through a shell; the scene's folder is its working folder, where its
// file security lets it write the picture.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kDefaultPovEngine = "/usr/bin/povray";
inline constexpr const char* kMsgPovNotInstalled = "POV Ray non è installato o vi sono stati errori di installazione.";
inline constexpr const char* kMsgPreviewsFolder = "Non è possibile creare la cartella Anteprime!\n%s";
inline constexpr const char* kMsgPovBadPath = "\nIl percorso %s contiene virgolette: POV-Ray non lo può leggere.";
inline constexpr const char* kMsgPovTimeout =
    "POV-Ray non ha terminato l'anteprima entro %d secondi ed è stato interrotto.";

// The include folder, Documents/POV-Ray/v3.7/include/ (with its trailing separator); empty when
// there is no Documents folder.
std::string povIncludeFolder();
// Makes sure the include folder holds the project's include files: while edifoxUser2.inc is
// missing there, the support folder's POV-Ray/ files are copied in, its POV-Ray/edfxAnteprime/
// pictures into the previews folder (an older previews folder kept as ...Bak). `folder`, when
// given, receives the include folder.
void setUpPovIncludeFolder(std::string* folder);
// The folder of the material library: the per-user variable povDirSupporto, else the include
// folder (then stored as povDirSupporto); no trailing separator.
std::string povSupportFolder();

// The engine's program: povEngine, else the Debian default. Empty when it is no executable.
std::string povEnginePath();

struct PovRenderJob {
    std::string scene, picture;
    int width = 0, height = 0; // 0: the engine's own size
    bool display = false;      // show the picture while it is made
    bool bitmap = false;       // a BMP picture (the previews the dialogs load) instead of PNG
};
// POV-Ray's own options for the job: each path quoted for the engine's option reader, the
// include folder on its library path, PNG output.
std::vector<std::string> povEngineArguments(const PovRenderJob& job, const std::string& includeFolder);

struct PovEngineRun {
    bool started = false;
    long error = 0;      // why it did not start
    bool timedOut = false;
    int exitCode = -1;
};
// Starts the engine on the job; with waitSeconds >= 0 waits at most that long (and ends the
// engine after), otherwise returns at once. The paths must pass isPovStringSafe.
PovEngineRun startPovEngine(const std::string& engine, const PovRenderJob& job, int waitSeconds);
