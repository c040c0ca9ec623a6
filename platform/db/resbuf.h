// The host's C-style value list: entity data, xdata, selection filters, command lists and
// LISP arguments all travel as chains of resbuf. Strings are malloc'ed UTF-8 owned by the list.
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

typedef int64_t ads_name[2];
typedef double ads_point[3];
typedef double ads_real;

// Result codes and value types of the host interface.
enum {
    RTNONE = 5000,
    RTREAL = 5001,
    RTPOINT = 5002,
    RTSHORT = 5003,
    RTANG = 5004,
    RTSTR = 5005,
    RTENAME = 5006,
    RTPICKS = 5007,
    RTORINT = 5008,
    RT3DPOINT = 5009,
    RTLONG = 5010,
    RTVOID = 5014,
    RTLB = 5016,
    RTLE = 5017,
    RTDOTE = 5018,
    RTNIL = 5019,
    RTDXF0 = 5020,
    RTT = 5021,
    RTRESBUF = 5023,
    RTINPUTTRUNCATED = 5028,
    RTNORM = 5100,
    RTERROR = -5001,
    RTCAN = -5002,
    RTREJ = -5003,
    RTFAIL = -5004,
    RTKWORD = -5005,
};

// What kind of value a group code or result type carries.
enum OdGroupValueKind {
    kGvNone,
    kGvReal,
    kGvPoint, // three doubles
    kGvShort,
    kGvLong,
    kGvString,
    kGvName, // entity name or selection set (two words)
    kGvBinary,
};
// The same kinds under the names the database code uses. Handles (groups 5, 105, 320..329,
// 1005) travel as text.
constexpr OdGroupValueKind kRbNone = kGvNone;
constexpr OdGroupValueKind kRbReal = kGvReal;
constexpr OdGroupValueKind kRbPoint = kGvPoint;
constexpr OdGroupValueKind kRbShort = kGvShort;
constexpr OdGroupValueKind kRbLong = kGvLong;
constexpr OdGroupValueKind kRbString = kGvString;
constexpr OdGroupValueKind kRbName = kGvName;
constexpr OdGroupValueKind kRbBinary = kGvBinary;

OdGroupValueKind odGroupValueKind(int code);

resbuf* odutNewRb(int type);
void odutRelRb(resbuf* rb);
// Builds a list from (type, value) pairs ended by 0 or RTNONE. Values follow the kind of the
// type: double, const double* (point), int (short), int32_t (long), const char* (string),
// const int64_t* (name), and for binary chunks an int length followed by a const char*.
resbuf* odutBuildList(int type, ...);
// Deep copy of a whole list, or of its first item only when whole is false.
resbuf* odutCopyRb(const resbuf* rb, bool whole = true);
resbuf* odutCopyList(const resbuf* rb);
// strdup with malloc, for resbuf strings.
char* odutStrDup(const char* s);
// Sets the text of a string item, releasing its previous text.
void odutSetRbString(resbuf* rb, const char* text);

// Host spellings of the same helpers.
inline resbuf* gcutNewRb(int type) { return odutNewRb(type); }
inline void gcutRelRb(resbuf* rb) { odutRelRb(rb); }
#define gcutBuildList odutBuildList
