// The view of a floating viewport: perspective, clipping planes and its coordinate system.
#include "db/OdDbLayouts.h"

namespace {
// Bits of m_flags. The last one is stored inverted: set means the front plane stands at its own
// distance, clear means it lies at the eye, so flags of 0 read as front clip at eye.
constexpr int32_t kPerspective = 1, kFrontClip = 2, kBackClip = 4, kFrontNotAtEye = 16;
}

// Changes one bit and leaves the others as they were: with flags 5, turning off bit 4 leaves 1.
void OdDbViewport::setStatusBit(int32_t bit, bool on)
{
    assertWriteEnabled();
    if (on)
        m_flags |= bit;
    else
        m_flags &= ~bit;
}

void OdDbViewport::setLensLength(double v)
{
    assertWriteEnabled();
    m_lens = v;
}
// Stores the distance only; whether the front plane clips is the separate kFrontClip bit, so
// setting one does not switch on the other.
void OdDbViewport::setFrontClipDistance(double d)
{
    assertWriteEnabled();
    m_front = d;
}
void OdDbViewport::setBackClipDistance(double d)
{
    assertWriteEnabled();
    m_back = d;
}
bool OdDbViewport::isPerspectiveOn() const
{
    assertReadEnabled();
    return (m_flags & kPerspective) != 0;
}
void OdDbViewport::setPerspectiveOn() { setStatusBit(kPerspective, true); }
void OdDbViewport::setPerspectiveOff() { setStatusBit(kPerspective, false); }
bool OdDbViewport::isFrontClipOn() const
{
    assertReadEnabled();
    return (m_flags & kFrontClip) != 0;
}
void OdDbViewport::setFrontClipOn() { setStatusBit(kFrontClip, true); }
void OdDbViewport::setFrontClipOff() { setStatusBit(kFrontClip, false); }
bool OdDbViewport::isBackClipOn() const
{
    assertReadEnabled();
    return (m_flags & kBackClip) != 0;
}
void OdDbViewport::setBackClipOn() { setStatusBit(kBackClip, true); }
void OdDbViewport::setBackClipOff() { setStatusBit(kBackClip, false); }
bool OdDbViewport::isFrontClipAtEyeOn() const
{
    assertReadEnabled();
    return (m_flags & kFrontNotAtEye) == 0;
}
// On clears the bit and off sets it, the reverse of the other switches.
void OdDbViewport::setFrontClipAtEyeOn() { setStatusBit(kFrontNotAtEye, false); }
void OdDbViewport::setFrontClipAtEyeOff() { setStatusBit(kFrontNotAtEye, true); }

void OdDbViewport::getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
{
    assertReadEnabled();
    origin = m_ucsOrigin;
    xAxis = m_ucsX;
    yAxis = m_ucsY;
}

void OdDbViewport::setUcsToWorld()
{
    assertWriteEnabled();
    m_ucsOrigin = OdGePoint3d(0, 0, 0);
    m_ucsX = OdGeVector3d(1, 0, 0);
    m_ucsY = OdGeVector3d(0, 1, 0);
}
