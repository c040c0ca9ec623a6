// The object commands: inserting an object by name or from a file dialog, replacing objects,
// modifying one (and others like it), copying one. Each gathers a definition name or an entity
// and hands a context to one driver of the engine.
#pragma once

#include <string>

#include "db/resbuf.h"

inline constexpr const char* kTempDefinitionName = "$$TEMP$$__$$";
inline constexpr std::size_t kMaxDefinitionNameChars = 259;

// "." (any case): the definition of a picked object (pickParObjName). Otherwise the name is cut
// at its first "." after the first character and, when its file name with ".txt" is on the
// host's search path, becomes that bare file name. 1 for every typed name.
// entity: in, an object to take without asking (zero: none); out, the object picked.
int resolveObjectName(const char* prompt, std::string& name, ads_name entity);
// The definition name of a parametric object, taken from `entity` when it holds one or picked
// with the prompt; the object's class (at least 1), 0 on cancel or a failed pick.
int pickParObjName(const char* prompt, std::string& name, ads_name entity);

void cmdOGGETTO();
void cmdOGGETTOF();
void cmdOGGETTOSOST();
void cmdSOSTF();
void cmdMODIFICA();
void cmdCOPIAOGG();
void cmdTIPOF();
