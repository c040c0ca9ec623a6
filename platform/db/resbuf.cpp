#include "db/resbuf.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

int odGroupValueKind(int c) {
  switch (c) {
    case RTREAL: case RTANG: case RTORINT: return kRbReal;
    case RTPOINT: case RT3DPOINT: return kRbPoint;
    case RTSHORT: return kRbShort;
    case RTLONG: return kRbLong;
    case RTSTR: return kRbString;
    case RTENAME: case RTPICKS: return kRbName;
    case RTRESBUF: return kRbNone;
    case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTVOID: case RTNONE: case RTDXF0: return kRbNone;
    default: break;
  }
  if (c == -1 || c == -2) return kRbName;
  if (c == -3 || c == -5) return kRbNone;
  if (c == -4) return kRbString;
  if (c >= 0 && c <= 9) return kRbString;
  // Points are one group (10-19); 20-39 are reals (y/z parts in files, 38/39 in lists).
  if (c >= 10 && c <= 19) return kRbPoint;
  if (c >= 20 && c <= 59) return kRbReal;
  if (c >= 60 && c <= 79) return kRbShort;
  if (c >= 90 && c <= 99) return kRbLong;
  if (c >= 100 && c <= 109) return kRbString;
  if (c >= 110 && c <= 119) return kRbPoint;
  if (c >= 120 && c <= 139) return kRbReal;
  if (c >= 140 && c <= 149) return kRbReal;
  if (c >= 160 && c <= 169) return kRbLong;
  if (c >= 170 && c <= 179) return kRbShort;
  if (c >= 210 && c <= 219) return kRbPoint;
  if (c >= 220 && c <= 239) return kRbReal;
  if (c >= 270 && c <= 299) return kRbShort;
  if (c >= 300 && c <= 309) return kRbString;
  if (c >= 310 && c <= 319) return kRbBinary;
  if (c >= 320 && c <= 329) return kRbString;
  if (c >= 330 && c <= 369) return kRbName;
  if (c >= 370 && c <= 389) return kRbShort;
  if (c >= 390 && c <= 399) return kRbName;
  if (c >= 400 && c <= 409) return kRbShort;
  if (c >= 410 && c <= 419) return kRbString;
  if (c >= 420 && c <= 429) return kRbLong;
  if (c >= 430 && c <= 439) return kRbString;
  if (c >= 440 && c <= 449) return kRbLong;
  if (c >= 450 && c <= 459) return kRbLong;
  if (c >= 460 && c <= 469) return kRbReal;
  if (c >= 470 && c <= 479) return kRbString;
  if (c >= 480 && c <= 481) return kRbName;
  if (c == 999) return kRbString;
  if (c == 1004) return kRbBinary;
  if (c >= 1000 && c <= 1009) return kRbString;
  if (c >= 1010 && c <= 1019) return kRbPoint;
  if (c >= 1020 && c <= 1039) return kRbReal;
  if (c >= 1040 && c <= 1059) return kRbReal;
  if (c >= 1060 && c <= 1070) return kRbShort;
  if (c == 1071) return kRbLong;
  return kRbNone;
}

char* odutStrDup(const char* s) {
  if (!s) s = "";
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(std::malloc(n));
  if (d) std::memcpy(d, s, n);
  return d;
}

resbuf* odutNewRb(int type) {
  resbuf* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
  if (rb) rb->restype = static_cast<short>(type);
  return rb;
}

void odutRelRb(resbuf* rb) {
  while (rb) {
    resbuf* n = rb->rbnext;
    int k = odGroupValueKind(rb->restype);
    if (k == kRbString) std::free(rb->resval.rstring);
    else if (k == kRbBinary) std::free(rb->resval.rbinary.buf);
    std::free(rb);
    rb = n;
  }
}

resbuf* odutCopyRb(const resbuf* rb, bool whole) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (; rb; rb = whole ? rb->rbnext : nullptr) {
    resbuf* n = odutNewRb(rb->restype);
    if (!n) break;
    n->resval = rb->resval;
    int k = odGroupValueKind(rb->restype);
    if (k == kRbString) n->resval.rstring = rb->resval.rstring ? odutStrDup(rb->resval.rstring) : nullptr;
    if (k == kRbBinary) {
      short len = rb->resval.rbinary.clen > 0 ? rb->resval.rbinary.clen : 0;
      n->resval.rbinary.clen = len;
      n->resval.rbinary.buf = static_cast<char*>(std::malloc(len ? len : 1));
      if (len && rb->resval.rbinary.buf) std::memcpy(n->resval.rbinary.buf, rb->resval.rbinary.buf, len);
    }
    *tail = n;
    tail = &n->rbnext;
  }
  return head;
}

resbuf* odutBuildList(int type, ...) {
  va_list ap;
  va_start(ap, type);
  resbuf* head = nullptr;
  resbuf** tail = &head;
  while (type != 0 && type != RTNONE) {
    resbuf* rb = odutNewRb(type);
    if (!rb) break;
    switch (odGroupValueKind(type)) {
      case kRbReal: rb->resval.rreal = va_arg(ap, double); break;
      case kRbPoint: {
        const double* p = va_arg(ap, const double*);
        if (p) { rb->resval.rpoint[0] = p[0]; rb->resval.rpoint[1] = p[1]; rb->resval.rpoint[2] = p[2]; }
        break;
      }
      case kRbShort: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
      case kRbLong: rb->resval.rlong = static_cast<int32_t>(va_arg(ap, int)); break;
      case kRbString: rb->resval.rstring = odutStrDup(va_arg(ap, const char*)); break;
      case kRbName: {
        const int64_t* n = va_arg(ap, const int64_t*);
        if (n) { rb->resval.rlname[0] = n[0]; rb->resval.rlname[1] = n[1]; }
        break;
      }
      case kRbBinary: {
        int len = va_arg(ap, int);
        const char* data = va_arg(ap, const char*);
        if (len < 0) len = 0;
        if (len > 32767) len = 32767;
        rb->resval.rbinary.clen = static_cast<short>(len);
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(len ? len : 1));
        if (len && data) std::memcpy(rb->resval.rbinary.buf, data, len);
        break;
      }
      default: break;
    }
    *tail = rb;
    tail = &rb->rbnext;
    type = va_arg(ap, int);
  }
  va_end(ap);
  return head;
}
