// Prompts of the host: each takes the restrictions of the last gcedInitGet, asks nextInput() and
// asks again after an invalid answer, as the host's command line does.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "host/gced.h"
#include "host/hostinput.h"
#include "host/userbreak.h"
#include "host/sysvars.h"
#include "host/textutil.h"

namespace gch::detail {
void setInitGet(int flags, std::string_view keywords);
bool takeUserBreak();
void addTempVector(const TempVector& v);
} // namespace gch::detail

using gch::HostInput;
using gch::InitGet;

namespace {

const double kPi = 3.14159265358979323846;

double normAngle(double a)
{
    a = std::fmod(a, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a >= 2 * kPi) a = 0;
    return a;
}

// Cancel, Enter and keywords, the same at every prompt. Returns true with st set when the answer
// is settled.
bool commonAnswer(const HostInput& in, const InitGet& ig, int& st)
{
    switch (in.kind) {
    case HostInput::kCancel:
    case HostInput::kEnd:
        st = RTCAN;
        return true;
    case HostInput::kEnter:
        if (ig.flags & RSG_NONULL) {
            if (gch::rejectListAnswer(in)) {
                st = RTCAN;
                return true;
            }
            st = 0;
            return true;
        }
        st = RTNONE;
        return true;
    case HostInput::kText: {
        std::string kw;
        if (!ig.keywords.empty() && gch::matchKeyword(ig.keywords, in.text, kw)) {
            gch::setLastInput(kw);
            st = RTKWORD;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// An invalid answer: the message, then asking again, or the end of a sent command's list.
bool invalid(const HostInput& in, const char* message)
{
    gch::hostWrite(message);
    return gch::rejectListAnswer(in);
}

bool arbitrary(const HostInput& in, const InitGet& ig, int& st)
{
    if ((ig.flags & RSG_OTHER) && in.kind == HostInput::kText) {
        gch::setLastInput(in.text);
        st = RTKWORD;
        return true;
    }
    return false;
}

// A value checked against the no-zero and no-negative bits; the message names the rule broken.
const char* valueRule(double v, int flags)
{
    bool noZero = flags & RSG_NOZERO, noNeg = flags & RSG_NONEG;
    if ((noZero && v == 0) || (noNeg && v < 0)) {
        if (noZero && noNeg) return "\nValue must be positive and nonzero.";
        return noZero ? "\nValue must be nonzero." : "\nValue must be positive.";
    }
    return nullptr;
}

bool numberOf(const HostInput& in, double& v)
{
    if (in.kind == HostInput::kReal) {
        v = in.real;
        return true;
    }
    if (in.kind == HostInput::kInt) {
        v = static_cast<double>(in.ival);
        return true;
    }
    if (in.kind == HostInput::kText) return gch::parseReal(in.text, v);
    return false;
}

// A second point, after a first one typed for a distance or an angle.
int secondPoint(const char* prompt, double out[3])
{
    for (;;) {
        HostInput in = gch::nextInput(prompt);
        if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd) return RTCAN;
        if (in.kind == HostInput::kEnter) {
            if (gch::rejectListAnswer(in)) return RTCAN;
            return RTNONE;
        }
        if (gch::inputToPoint(in, out)) {
            gch::setLastPoint(out);
            return RTNORM;
        }
        if (invalid(in, "\nInvalid point.")) return RTCAN;
    }
}

// What a prompt's own parser made of one answer.
struct Parsed {
    enum Kind {
        kTaken,   // the value is stored: the prompt returns RTNORM
        kRefused, // a value that breaks a rule: the message, then asking again
        kUnknown, // not a value of this prompt: an arbitrary answer or the prompt's message
        kEnded,   // a follow-up prompt settled the answer with `status`
    } kind;
    const char* message = nullptr;
    int status = RTNORM;
};
Parsed taken() { return {Parsed::kTaken}; }
Parsed unknown() { return {Parsed::kUnknown}; }
Parsed refused(const char* message) { return {Parsed::kRefused, message}; }
Parsed ended(int status) { return {Parsed::kEnded, nullptr, status}; }
// A value in range, or the rule of the initget bits it breaks.
Parsed checked(double v, int flags)
{
    const char* rule = valueRule(v, flags);
    return rule ? refused(rule) : taken();
}

// The loop every value prompt shares: cancel, Enter and keywords first, then the prompt's own
// parser, then an arbitrary answer (RSG_OTHER), else `invalidMessage` and asking again.
template <class Parser>
int acquire(const char* prompt, const InitGet& ig, const char* invalidMessage, Parser parse)
{
    for (;;) {
        HostInput in = gch::nextInput(prompt ? prompt : "");
        int st = 0;
        if (commonAnswer(in, ig, st)) {
            if (st) return st;
            continue;
        }
        Parsed r = parse(in);
        switch (r.kind) {
        case Parsed::kTaken:
            return RTNORM;
        case Parsed::kEnded:
            return r.status;
        case Parsed::kRefused:
            if (invalid(in, r.message)) return RTCAN;
            continue;
        case Parsed::kUnknown:
            break;
        }
        if (arbitrary(in, ig, st)) return st;
        if (invalid(in, invalidMessage)) return RTCAN;
    }
}

// The far end of a distance or an angle typed as a point: the base point, or a second point asked
// for. False with st set when the second point was not given.
bool farEnd(const double* base, const double p[3], double from[3], double to[3], int& st)
{
    if (base) {
        std::copy(base, base + 3, from);
        std::copy(p, p + 3, to);
        return true;
    }
    gch::setLastPoint(p);
    int s2 = secondPoint("\nSpecify second point: ", to);
    if (s2 != RTNORM) {
        st = s2 == RTNONE ? RTCAN : s2;
        return false;
    }
    std::copy(p, p + 3, from);
    return true;
}

int getPointCommon(const double* base, const char* prompt, double* result)
{
    (void)base; // the rubber band from the base point has nothing to draw here
    InitGet ig = gch::takeInitGet();
    if (!result) return RTERROR;
    const char* message = ig.keywords.empty() ? "\nInvalid point." : "\nPoint or option keyword required.";
    return acquire(prompt, ig, message, [&](const HostInput& in) {
        double p[3];
        if (!gch::inputToPoint(in, p)) return unknown();
        std::copy(p, p + 3, result);
        gch::setLastPoint(p);
        return taken();
    });
}

// An angle answer: a number in AUNITS, a typed angle, a point towards the base point or a second
// one; a list's RTANG/RTORINT reals are radians. *result is measured from ANGBASE, or from the X
// axis when orient.
Parsed angleAnswer(const HostInput& in, const double* base, bool orient, int flags, double angbase, double* result)
{
    if (in.kind == HostInput::kReal && (in.restype == RTANG || in.restype == RTORINT)) {
        // Angles of a list in radians: RTANG relative to ANGBASE, RTORINT absolute.
        double d = in.restype == RTORINT ? in.real : in.real + angbase;
        *result = normAngle(orient ? d : d - angbase);
        return taken();
    }
    double dir = 0, a;
    bool absolute = false;
    if (in.kind == HostInput::kReal || in.kind == HostInput::kInt) {
        // A number of a list is an angle in AUNITS, as if typed.
        double v = in.kind == HostInput::kReal ? in.real : static_cast<double>(in.ival);
        int au = gch::sysVarInt("AUNITS");
        a = au == 3 ? v : au == 2 ? v * kPi / 200.0 : v * kPi / 180.0;
        dir = gch::userAngleToDirection(a, false);
    } else if (in.kind == HostInput::kText && in.text.find(',') == std::string::npos &&
               gch::parseAngle(in.text, a, absolute)) {
        dir = gch::userAngleToDirection(a, absolute);
    } else {
        double p[3], from[3], to[3];
        if (!gch::inputToPoint(in, p)) return unknown();
        int st = RTNORM;
        if (!farEnd(base, p, from, to, st)) return ended(st);
        if (base) gch::setLastPoint(p);
        dir = std::atan2(to[1] - from[1], to[0] - from[0]);
    }
    double r = normAngle(orient ? dir : dir - angbase);
    Parsed c = checked(r, flags & RSG_NOZERO);
    if (c.kind == Parsed::kTaken) *result = r;
    return c;
}

int getAngleCommon(const double* base, const char* prompt, double* result, bool orient)
{
    InitGet ig = gch::takeInitGet();
    if (!result) return RTERROR;
    const double angbase = gch::sysVarReal("ANGBASE");
    return acquire(prompt, ig, "\nRequires valid numeric angle or second point.",
                   [&](const HostInput& in) { return angleAnswer(in, base, orient, ig.flags, angbase, result); });
}

int getTextCommon(const char* prompt, std::string& out, bool cronly)
{
    gch::takeInitGet();
    HostInput in = gch::nextInput(prompt ? prompt : "");
    switch (in.kind) {
    case HostInput::kCancel:
    case HostInput::kEnd:
        return RTCAN;
    case HostInput::kEnter:
        out.clear();
        return RTNORM;
    case HostInput::kText:
        out = in.text;
        break;
    default:
        out = gch::describeInput(in);
        break;
    }
    if (!cronly) {
        auto sp = out.find_first_of(" \t");
        if (sp != std::string::npos) out.resize(sp);
    }
    return RTNORM;
}

int getKwordCommon(const char* prompt, std::string& out)
{
    InitGet ig = gch::takeInitGet();
    int st = acquire(prompt, ig, "\nInvalid option keyword.", [](const HostInput&) { return unknown(); });
    if (st != RTKWORD) return st;
    // A keyword or, with RSG_OTHER, any text: the answer itself.
    out = gch::lastInput();
    return RTNORM;
}

int toBuffer(int st, const std::string& text, char* result, std::size_t size)
{
    if (!result || size == 0) return RTERROR;
    if (st != RTNORM) {
        result[0] = '\0';
        return st;
    }
    return gch::copyToBuffer(text, result, size) ? RTNORM : RTINPUTTRUNCATED;
}

} // namespace

int gcedInitGet(int flags, const char* keywordList)
{
    gch::detail::setInitGet(flags, keywordList ? keywordList : "");
    return RTNORM;
}

int gcedGetPoint(const double* basePoint, const char* prompt, double* result)
{
    return getPointCommon(basePoint, prompt, result);
}

int gcedGetCorner(const double* basePoint, const char* prompt, double* result)
{
    return getPointCommon(basePoint, prompt, result);
}

int gcedGetDist(const double* basePoint, const char* prompt, double* result)
{
    InitGet ig = gch::takeInitGet();
    if (!result) return RTERROR;
    return acquire(prompt, ig, "\nRequires numeric distance or two points.", [&](const HostInput& in) {
        double v = 0;
        double p[3];
        if (!numberOf(in, v)) {
            if (!gch::inputToPoint(in, p)) return unknown();
            double from[3], to[3];
            int st = RTNORM;
            if (!farEnd(basePoint, p, from, to, st)) return ended(st);
            gch::setLastPoint(to);
            double dz = (ig.flags & RSG_2D) ? 0.0 : to[2] - from[2];
            v = std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) + dz * dz);
        }
        Parsed c = checked(v, ig.flags);
        if (c.kind == Parsed::kTaken) *result = v;
        return c;
    });
}

int gcedGetAngle(const double* basePoint, const char* prompt, double* result)
{
    return getAngleCommon(basePoint, prompt, result, false);
}

int gcedGetOrient(const double* basePoint, const char* prompt, double* result)
{
    return getAngleCommon(basePoint, prompt, result, true);
}

int gcedGetReal(const char* prompt, double* result)
{
    InitGet ig = gch::takeInitGet();
    if (!result) return RTERROR;
    return acquire(prompt, ig, "\nRequires numeric value.", [&](const HostInput& in) {
        double v;
        if (!numberOf(in, v)) return unknown();
        Parsed c = checked(v, ig.flags);
        if (c.kind == Parsed::kTaken) *result = v;
        return c;
    });
}

int gcedGetInt(const char* prompt, int* result)
{
    InitGet ig = gch::takeInitGet();
    if (!result) return RTERROR;
    return acquire(prompt, ig, "\nRequires an integer value.", [&](const HostInput& in) {
        long v = 0;
        bool ok = false;
        if (in.kind == HostInput::kInt) {
            v = in.ival;
            ok = true;
        } else if (in.kind == HostInput::kText) {
            ok = gch::parseInt(in.text, v);
        }
        if (!ok) return unknown();
        if (v < -32768 || v > 32767) return refused("\nRequires an integer between -32768 and 32767.");
        Parsed c = checked(static_cast<double>(v), ig.flags);
        if (c.kind == Parsed::kTaken) *result = static_cast<int>(v);
        return c;
    });
}

int gcedGetString(int cronly, const char* prompt, char* result, std::size_t size)
{
    std::string s;
    int st = getTextCommon(prompt, s, cronly != 0);
    return toBuffer(st, s, result, size);
}

int gcedGetString(int cronly, const char* prompt, std::string& result)
{
    return getTextCommon(prompt, result, cronly != 0);
}

int gcedGetKword(const char* prompt, char* result, std::size_t size)
{
    std::string s;
    int st = getKwordCommon(prompt, s);
    return toBuffer(st, s, result, size);
}

int gcedGetKword(const char* prompt, std::string& result) { return getKwordCommon(prompt, result); }

int gcedGetInput(char* result, std::size_t size) { return toBuffer(RTNORM, gch::lastInput(), result, size); }

int gcedGetInput(std::string& result)
{
    result = gch::lastInput();
    return RTNORM;
}

int gcedUsrBrk() { return gch::detail::takeUserBreak() || gch::scheduledUserBreakDue() ? 1 : 0; }

int gcedAlert(const char* message)
{
    gch::hostWrite("\n** ");
    gch::hostWrite(message ? message : "");
    gch::hostWrite(" **");
    // A message box of one button: a script's "@answer ..." or "@ok" for it is taken.
    std::string line;
    if (gch::peekInputLine(line)) {
        std::string t = gch::trim(line);
        auto words = gch::splitWords(t);
        if (!words.empty() && (gch::equalsNoCase(words[0], "@answer") || gch::equalsNoCase(words[0], "@ok")))
            gch::takeInputLine(line);
    }
    return RTNORM;
}

int gcedPrompt(const char* text)
{
    gch::hostWrite(text ? text : "");
    return RTNORM;
}

int gcutPrintf(const char* format, ...)
{
    if (!format) return RTERROR;
    va_list ap;
    va_start(ap, format);
    std::string text;
    const bool ok = gch::formatV(text, format, ap);
    va_end(ap);
    if (!ok) return RTERROR;
    gch::hostWrite(text);
    return RTNORM;
}

int gcedGrDraw(const double* from, const double* to, int color, int highlight)
{
    if (!from || !to) return RTERROR;
    gch::TempVector v{{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, color, highlight};
    gch::detail::addTempVector(v);
    return RTNORM;
}

int gcedRedraw(const int64_t* entity, int mode)
{
    (void)mode;
    if (!entity) gch::clearTempVectors(); // the whole screen
    return RTNORM;
}
