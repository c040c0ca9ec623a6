// The host's system variables as the module reads and writes them: through gcedGetVar and
// gcedSetVar only, whichever numeric type the host answers with. A variable that cannot be
// read gives the fallback; a write reports whether the host took it.
#pragma once

#include <string>

#include "db/resbuf.h"

int sysVarInt(const char* name, int fallback = 0);
double sysVarReal(const char* name, double fallback = 0.0);
// False (and `out` untouched) when the variable is no point; `type` receives RTPOINT or
// RT3DPOINT.
bool sysVarPoint(const char* name, double out[3], short* type = nullptr);
// False when the variable cannot be read; `out` is empty when it is no text.
bool sysVarString(const char* name, std::string& out);
std::string sysVarString(const char* name);

bool setSysVarInt(const char* name, int value);
bool setSysVarReal(const char* name, double value);
bool setSysVarString(const char* name, const std::string& value);
// Written with `pointType` (RTPOINT or RT3DPOINT: what the host answered on reading).
bool setSysVarPoint(const char* name, const double value[3], short pointType = RT3DPOINT);

// A numeric variable set for the life of the object; the value it had is written back after, with the
// type it was read with. Nothing is written back when it could not be read.
class SysVarScope {
public:
    SysVarScope(const char* name, int value);
    SysVarScope(const char* name, double value);
    ~SysVarScope();
    SysVarScope(const SysVarScope&) = delete;
    SysVarScope& operator=(const SysVarScope&) = delete;

private:
    explicit SysVarScope(const char* name);
    const char* name_;
    resbuf old_{};
    bool saved_ = false;
};
