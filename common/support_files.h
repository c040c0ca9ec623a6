// Finding the module's support files: the support folder (where VXD.LST is), the
// configuration folder (where edfxDconfig.cfg is, which also holds the wall types) and hatch
// pattern files. The host's search (gcedFindFile) is handed in as a callback, so that this
// code stays independent of the host.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Looks a file name up on the support path: true and the full path of the first match.
using FindFileFn = std::function<bool(const std::string& fileName, std::string& fullPath)>;

// A search over a list of folders in order, matching file names without regard to case as the
// host's file system does. Used by tests and by hosts without a search of their own.
FindFileFn makeFolderSearch(std::vector<std::string> folders);

// The drive and folder of a full path, with its trailing separator ('/' or '\\'); empty for a
// bare file name.
std::string folderOfPath(std::string_view fullPath);

// Whether a name typed by the user can become a file name inside a folder of the module: not
// empty, no path separator, no "..", no character a file name cannot hold, no trailing space
// or dot.
bool isPlainFileName(std::string_view name);

// 1 and the folder of VXD.LST (the support folder); 0 when the file is not found.
int getVxdLstFolder(const FindFileFn& find, std::string& folder);
// 1 and the folder of edfxDconfig.cfg (the configuration and wall-type folder); 0 otherwise.
int getDconfigFolder(const FindFileFn& find, std::string& folder);

// The file of a hatch pattern: 1 and the path of NAME.pat when the support path has it.
// Otherwise the path of "gcadiso.pat" (0 when that is missing too); without `check` the result
// is then 1, with it 1 only when gcadiso.pat defines a pattern of exactly that name. A name
// that holds a path separator or is empty is no pattern name: only gcadiso.pat is looked at.
int findHatchPatternFile(const FindFileFn& find, const std::string& patternName, std::string& path, bool check);
