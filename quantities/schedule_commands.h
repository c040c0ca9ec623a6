// The commands of opening schedules and generic data tables.
#pragma once

void cmdABC();
void cmdTOTABC();
void cmdINDABC();
void cmdFABC();
void cmdPABC();
void cmdXABC();
void cmdTABDATI();
void cmdXDATI();
