#pragma once
#include "rx/OdRxObject.h"
