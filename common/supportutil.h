// The module's support files as found through the host's search (gcedFindFile): the support
// and configuration folders, the configuration file, hatch pattern files and pictures.
// Missing files are no errors here: the answers are 0, -1 or null and callers print their own
// messages.
#pragma once

#include <string>
#include <string_view>

#include "common/dconfig.h"
#include "common/support_files.h"
#include "win/wingdi.h"

// gcedFindFile as a search callback for the pure helpers.
FindFileFn hostFindFile();

// 1 and the folder (with its trailing separator) of VXD.LST; 0 and `folder` untouched.
int getVxdLstFolder(std::string& folder);
// 1 and the folder of edfxDconfig.cfg; 0 and `folder` untouched.
int getDconfigFolder(std::string& folder);
// The integer of the first line "key=N" of the configuration file; -1 when there is none.
int getDconfigInt(std::string_view key);
// 1 and the rest of the first line "key=VALUE"; 0 and `value` untouched.
int getDconfigString(std::string_view key, std::string& value);
// NAME.pat, else gcadiso.pat (see common/support_files.h); with `check`, gcadiso.pat must
// define a pattern of exactly that name.
int findHatchPatternFile(const std::string& patternName, std::string& path, bool check);

// The bitmap resource resourcePrefix + name of the picture library (default
// "edfxObjBmp.dll") found on the support path, loaded for this one look-up; else the file
// filePrefix + name + ".BMP" on the support path; null when neither exists.
HBITMAP loadObjectBitmap(std::string_view filePrefix, std::string_view resourcePrefix, std::string_view name,
                         const char* library = nullptr);
// The file "_" + material + ".BMP" in the folder "edfxAnteprime" of `folder`; else the
// resource "IDB_" + material of "edfxPovTexture.dll" on the support path; else null.
HBITMAP loadPovMaterialPreview(std::string_view folder, std::string_view material);
