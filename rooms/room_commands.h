// Handlers of the room commands (registered by the module's command table).
#pragma once

void cmdUNITAMB();
void cmdUNITAMBV();
void cmdUNITAMBR();
void cmdMODETI();
void cmdRINETIVANI();
void cmdETIFIX();
void cmdCNOMETAB();
void cmdMTABELLA();
void cmdTOTAB();
void cmdESTRAIV();
void cmdDETRAIPOLI();
void cmdVPIANO();
void cmdINFOVANO();
void cmdDEFETI();
