// Drag jigs driven by the input source.
#include "host/jig.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "db/OdDbObject.h"
#include "host/gced.h"
#include "host/sysvars.h"
#include "host/textutil.h"

using gch::HostInput;

namespace {
// Kept outside the jigs, so the record survives the jig that made it. drag() appends to it and
// limits its length.
std::deque<gch::JigRedraw> gRedraws;
}

namespace gch {
const std::deque<JigRedraw>& jigRedraws() { return gRedraws; }
void clearJigRedraws() { gRedraws.clear(); }
} // namespace gch

GcEdJig::~GcEdJig() = default;

// Reports the band of the last redraw. When none was drawn, `from` and `to` keep their old values.
bool GcEdJig::rubberBand(OdGePoint3d& from, OdGePoint3d& to) const
{
    if (!bandDrawn_) return false;
    from = base_;
    to = acquired_;
    return true;
}

// A null format clears the prompt. Otherwise the text is formatted once, here, and acquire() shows
// the stored result until the next call.
void GcEdJig::setDispPrompt(const char* format, ...)
{
    if (!format) {
        prompt_.clear();
        return;
    }
    va_list ap;
    va_start(ap, format);
    gch::formatV(prompt_, format, ap);
    va_end(ap);
}

// Null counts as an empty list. The order of the words matters, because a keyword's position
// becomes the status that acquire() returns.
void GcEdJig::setKeywordList(const char* keywords)
{
    keywordText_ = keywords ? keywords : "";
    keywords_ = gch::parseKeywordList(keywordText_);
}

// Runs one sample and, on kNormal, updates and redraws. update() comes first so that worldDraw
// shows the new value. Other statuses skip both and leave the last drawing as it was.
GcEdJig::DragStatus GcEdJig::drag()
{
    // Cleared before sampler(), which sets it again through acquirePoint with a base point;
    // otherwise a band from an earlier drag could be drawn.
    pointFromBase_ = false;
    DragStatus s = sampler();
    if (s == kNormal) {
        update();
        if (const OdDbEntity* e = entity()) {
            // Emptied first, so drawing() holds the last redraw and not a pile of earlier ones.
            draw_.clear();
            draw_.setDragging(true);
            e->worldDraw(&draw_);
            ++draws_;
            // A band needs both a point taken from a base point in this drag and the rubber band
            // cursor.
            bandDrawn_ = pointFromBase_ && cursor_ == kRubberBand;
            gch::JigRedraw r;
            r.prompt = prompt_;
            r.primitives = draw_.primitives();
            r.rubberBand = bandDrawn_;
            r.bandFrom = base_;
            r.bandTo = acquired_;
            gRedraws.push_back(std::move(r));
            // One redraw is added at a time, so dropping one from the front is enough to keep the
            // limit.
            if (gRedraws.size() > gch::kJigRedrawsKept) gRedraws.pop_front();
        }
    }
    // The status of the last acquisition stands in for kNoChange, so a sampler that sees an
    // unchanged value after kNormal makes the drag return kNormal.
    if (s == kNoChange) return lastAcquire_ == kNoChange ? kNormal : lastAcquire_;
    return s;
}

// Prompts until an answer fits, trying cancel, Enter, keyword, angle or number, and point in that
// order. Each way out records its status in lastAcquire_, which drag() needs for kNoChange. `out`
// is written only for a point answer.
GcEdJig::DragStatus GcEdJig::acquire(Want want, const OdGePoint3d* base, double out[3], double& value)
{
    for (;;) {
        HostInput in = gch::nextInput(prompt_);
        if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd) return lastAcquire_ = kCancel;
        if (in.kind == HostInput::kEnter) {
            // Where Enter isn't accepted, a typed one brings the prompt again, but one from a list
            // ends as a cancel, since the list can't be asked to correct itself.
            if (controls_ & kNullResponseAccepted) return lastAcquire_ = kNull;
            if (gch::rejectListAnswer(in)) return lastAcquire_ = kCancel;
            continue;
        }
        // Keywords come before numbers and coordinates, so a keyword that looks like a number
        // wins.
        if (in.kind == HostInput::kText && !keywords_.empty()) {
            std::string kw;
            if (gch::matchKeyword(keywords_, in.text, kw)) {
                gch::setLastInput(kw);
                // matchKeyword returns the global name, so the position is searched by that name.
                // The second keyword gives 2, which is kKW2.
                for (std::size_t i = 0; i < keywords_.size(); ++i)
                    if (keywords_[i].global == kw) return lastAcquire_ = static_cast<DragStatus>(i + 1);
            }
        }
        double number = 0;
        // For typed text parseReal fills `number` as part of the test; the two numeric kinds skip
        // that call and are filled below.
        bool isNumber = in.kind == HostInput::kReal || in.kind == HostInput::kInt ||
                        (in.kind == HostInput::kText && gch::parseReal(in.text, number));
        if (in.kind == HostInput::kReal)
            number = in.real;
        else if (in.kind == HostInput::kInt)
            number = static_cast<double>(in.ival);
        // Typed angles go through parseAngle, so "45d" and "N45E" work. The number branch below is
        // therefore left with the numeric kinds when an angle is wanted.
        if (want == Want::kAngle && in.kind == HostInput::kText) {
            double rad;
            bool absolute = false;
            if (gch::parseAngle(in.text, rad, absolute)) {
                value = gch::userAngleToDirection(rad, absolute);
                return lastAcquire_ = kNormal;
            }
        }
        if (want != Want::kPoint && isNumber) {
            if (want == Want::kDist) {
                if (((controls_ & kNoZeroResponseAccepted) && number == 0) ||
                    ((controls_ & kNoNegativeResponseAccepted) && number < 0)) {
                    gch::hostWrite("\nValue must be positive and nonzero.");
                    if (gch::rejectListAnswer(in)) return lastAcquire_ = kCancel;
                    continue;
                }
                value = number;
            } else if (in.kind == HostInput::kReal && (in.restype == RTANG || in.restype == RTORINT)) {
                // Angles of a command list in radians: RTANG from ANGBASE, RTORINT absolute.
                value = in.restype == RTORINT ? in.real : in.real + gch::sysVarReal("ANGBASE");
            } else {
                // Other numbers are angles in AUNITS, as typed.
                int au = gch::sysVarInt("AUNITS");
                // For example, 100 with AUNITS 2 becomes pi / 2 before ANGBASE and ANGDIR are
                // applied.
                double a = au == 3 ? number : au == 2 ? number * OdaPI / 200 : number * OdaPI / 180;
                value = gch::userAngleToDirection(a, false);
            }
            return lastAcquire_ = kNormal;
        }
        double p[3];
        if (gch::inputToPoint(in, p)) {
            // Done before the point is stored or measured, so the last point, the result and a
            // distance all use the same z.
            if (!(controls_ & kAccept3dCoordinates)) p[2] = gch::sysVarReal("ELEVATION");
            if (!(controls_ & kDontUpdateLastPoint)) gch::setLastPoint(p);
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
            if (want != Want::kPoint) {
                double b[3] = {0, 0, 0};
                if (base)
                    b[0] = base->x, b[1] = base->y, b[2] = base->z;
                else
                    gch::sysVarPoint("LASTPOINT", b);
                value = want == Want::kDist ? gcutDistance(b, p) : gcutAngle(b, p);
            }
            return lastAcquire_ = kNormal;
        }
        // Nothing fitted: a typed answer gets the message and a new prompt, a list answer gets the
        // message and a cancel.
        gch::hostWrite(want == Want::kPoint ? "\nInvalid point." : "\nRequires numeric value or point.");
        if (gch::rejectListAnswer(in)) return lastAcquire_ = kCancel;
    }
}

// `point` changes only on kNormal; after a keyword, Enter or cancel the caller still has its old
// value.
GcEdJig::DragStatus GcEdJig::acquirePoint(OdGePoint3d& point)
{
    double p[3] = {point.x, point.y, point.z}, v = 0;
    DragStatus s = acquire(Want::kPoint, nullptr, p, v);
    if (s == kNormal) point = OdGePoint3d(p[0], p[1], p[2]);
    return s;
}

// Also records both ends of the band for drag(), which reads them after sampler() returns. They
// are set only on kNormal, so a keyword or cancel draws no band.
GcEdJig::DragStatus GcEdJig::acquirePoint(OdGePoint3d& point, const OdGePoint3d& basePoint)
{
    double p[3] = {point.x, point.y, point.z}, v = 0;
    DragStatus s = acquire(Want::kPoint, &basePoint, p, v);
    if (s == kNormal) {
        point = OdGePoint3d(p[0], p[1], p[2]);
        pointFromBase_ = true;
        base_ = basePoint;
        acquired_ = point;
    }
    return s;
}

GcEdJig::DragStatus GcEdJig::acquireDist(double& distance)
{
    // `p` is scratch space: acquire() writes it for a point answer and doesn't read it, so it
    // needs no starting value.
    double p[3], v = distance;
    DragStatus s = acquire(Want::kDist, nullptr, p, v);
    if (s == kNormal) distance = v;
    return s;
}

// A number is taken as the distance itself, while a point answer is measured from basePoint.
GcEdJig::DragStatus GcEdJig::acquireDist(double& distance, const OdGePoint3d& basePoint)
{
    double p[3], v = distance;
    DragStatus s = acquire(Want::kDist, &basePoint, p, v);
    if (s == kNormal) distance = v;
    return s;
}

GcEdJig::DragStatus GcEdJig::acquireAngle(double& angle)
{
    double p[3], v = angle;
    DragStatus s = acquire(Want::kAngle, nullptr, p, v);
    if (s == kNormal) angle = v;
    return s;
}

// A point answer gives the direction from basePoint to that point; typed angles don't use
// basePoint.
GcEdJig::DragStatus GcEdJig::acquireAngle(double& angle, const OdGePoint3d& basePoint)
{
    double p[3], v = angle;
    DragStatus s = acquire(Want::kAngle, &basePoint, p, v);
    if (s == kNormal) angle = v;
    return s;
}
