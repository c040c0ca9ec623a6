#pragma once
#include "gi/OdGi.h"
