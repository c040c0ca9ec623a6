#pragma once
#include "ge/OdGe.h"
