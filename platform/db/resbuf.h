// The host's C-style value list, shared by the database and the host interface.
#pragma once
#include <cstdint>

struct resbuf {
  resbuf* rbnext;
  short restype;
  union {
    double rreal;
    double rpoint[3];
    short rint;
    int32_t rlong;
    char* rstring;
    int64_t rlname[2];
    struct {
      short clen;
      char* buf;
    } rbinary;
  } resval;
};
typedef double ads_point[3];
typedef int64_t ads_name[2];

#define RTNONE 5000
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016
#define RTLE 5017
#define RTDOTE 5018
#define RTNIL 5019
#define RTDXF0 5020
#define RTT 5021
#define RTRESBUF 5023
#define RTINPUTTRUNCATED 5028
#define RTNORM 5100
#define RTERROR (-5001)
#define RTCAN (-5002)
#define RTREJ (-5003)
#define RTFAIL (-5004)
#define RTKWORD (-5005)

// What a resbuf of a type code holds.
enum OdRbValueKind {
  kRbNone = 0,   // no value (RTLB, RTNIL, -3 ...)
  kRbReal,       // rreal
  kRbPoint,      // rpoint
  kRbShort,      // rint
  kRbLong,       // rlong
  kRbString,     // rstring (malloc'ed UTF-8)
  kRbName,       // rlname (entity or selection-set name)
  kRbBinary      // rbinary
};

// Value kind of a DXF group code (ranges of the host) or of an RT* code.
int odGroupValueKind(int code);

// A zeroed resbuf of the type; strings and binaries start null.
resbuf* odutNewRb(int type);
// Frees a whole list with its strings and binaries; null is ignored.
void odutRelRb(resbuf* rb);
// Builds a list from (type, value) pairs ended by 0 or RTNONE. Values: double for reals,
// const double* for points, int for shorts, int32 for longs, const char* for strings,
// const int64_t* for names, (int length, const char*) for binaries; none for RTLB, RTLE,
// RTDOTE, RTNIL, RTT, RTVOID and -3.
resbuf* odutBuildList(int type, ...);
// A deep copy of a list (or of one item when whole is false).
resbuf* odutCopyRb(const resbuf* rb, bool whole = true);
// strdup with malloc, for resbuf strings.
char* odutStrDup(const char* s);
