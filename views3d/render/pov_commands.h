// The POV-Ray commands and what they share.
#pragma once

#include <string>

// DWGPREFIX + DWGNAME without its extension, and "$": the scene and picture of POVRAYD.
std::string povSceneBasePath();
// Starts the engine on the scene without waiting; false, with the message, when there is no
// engine or it cannot be started.
bool renderPovScene(const std::string& scene, const std::string& picture);

void cmdPOVRAYD();
void cmdPOVRAYF();
