#pragma once
#include "rx/OdResult.h"
