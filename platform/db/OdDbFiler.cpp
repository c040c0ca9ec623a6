/*
 * Moves object data through two carriers: a byte buffer with a single position shared by reads and
 * writes, and a linked list of group-coded resbuf nodes. Bytes carry no type tags, so reads must
 * follow the order and widths of the writes, after a rewind or seek back to the start. In the
 * list, nextItem selects the current node and the rd calls then take their value from it, while
 * writers append nodes to a separate list. The value kind of a group code decides which member of
 * the node's value is used on both sides. Failures are kept in a status, with a zero, empty or
 * null value returned.
 */
#include "db/OdDbFiler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "db/OdDbDatabase.h"

// Binary memory filer.
void OdDbMemDwgFiler::rd(void* p, size_t n)
{
    // A short read takes nothing: the whole target is zeroed and the position stays, and once the
    // status is bad each later read ends here too, until the status is reset.
    if (m_status != eOk || m_pos + n > m_buf.size()) {
        std::memset(p, 0, n);
        m_status = eEndOfFile;
        return;
    }
    std::memcpy(p, m_buf.data() + m_pos, n);
    m_pos += n;
}

void OdDbMemDwgFiler::wr(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    // Writing at the end appends; after a seek back it overwrites in place and grows only by the
    // overhang. With 6 bytes held and the position at 4, writing 4 bytes resizes to 8 and replaces
    // bytes 4 to 7.
    if (m_pos == m_buf.size()) {
        m_buf.insert(m_buf.end(), b, b + n);
    } else {
        if (m_pos + n > m_buf.size()) m_buf.resize(m_pos + n);
        std::memcpy(m_buf.data() + m_pos, b, n);
    }
    m_pos += n;
}

std::string OdDbMemDwgFiler::rdString()
{
    // The text is a 4-byte length and then its bytes with no terminator, so "abc" takes 7 bytes.
    // The length is checked against the buffer before the string is built from it.
    uint32_t n = static_cast<uint32_t>(rdInt32());
    if (m_status != eOk) return std::string();
    if (m_pos + n > m_buf.size()) {
        m_status = eEndOfFile;
        return std::string();
    }
    std::string s(reinterpret_cast<const char*>(m_buf.data() + m_pos), n);
    m_pos += n;
    return s;
}

void OdDbMemDwgFiler::wrString(const std::string& s)
{
    wrInt32(static_cast<int32_t>(s.size()));
    wr(s.data(), s.size());
}

OdDbObjectId OdDbMemDwgFiler::rdId()
{
    uint64_t h = static_cast<uint64_t>(rdInt64());
    // Handle 0 stands for a null id, and neither a database nor the map is asked about it.
    if (!h) return OdDbObjectId();
    if (m_srcDb && m_srcDb != m_db) {
        OdDbObjectId src = m_srcDb->getOdDbObjectId(OdDbHandle(h));
        return m_map && !src.isNull() ? m_map(src) : OdDbObjectId();
    }
    if (!m_db) return OdDbObjectId();
    OdDbObjectId id = m_db->getOdDbObjectId(OdDbHandle(h), true);
    // Within one database the map is optional: without it the id found is returned unchanged.
    return m_map ? m_map(id) : id;
}

void OdDbMemDwgFiler::wrId(const OdDbObjectId& id) { wrInt64(static_cast<int64_t>(id.handle().value())); }

// Resbuf-list filer: reading.
int OdDbResbufDxfFiler::nextItem()
{
    if (m_pushed) {
        m_pushed = false;
        return m_cur ? static_cast<int>(m_cur->restype) : static_cast<int>(kEndOfFile);
    }
    // A null m_cur means that nothing has been read yet, so the walk starts at m_read. That is why
    // the end clears both: with m_read kept, the next call would start the list again.
    const resbuf* n = m_cur ? m_cur->rbnext : m_read;
    if (!n) {
        // Past the end: stays at the end.
        if (m_cur) m_cur = nullptr, m_read = nullptr;
        return kEndOfFile;
    }
    m_cur = n;
    return m_cur->restype;
}

bool OdDbResbufDxfFiler::atEOF()
{
    // A pushed-back item still has to be read, so it counts as remaining even when it is the last
    // node.
    if (m_pushed) return m_cur == nullptr;
    return (m_cur ? m_cur->rbnext : m_read) == nullptr;
}

bool OdDbResbufDxfFiler::atSubclassData(const char* name)
{
    int c = nextItem();
    if (c == 100 && m_cur && m_cur->resval.rstring && name && !std::strcmp(m_cur->resval.rstring, name)) return true;
    // Any other group is given back, so the caller's next nextItem returns the same code again.
    if (c != kEndOfFile) pushBackItem();
    return false;
}

std::string OdDbResbufDxfFiler::rdString()
{
    if (!m_cur) return std::string();
    int k = odGroupValueKind(m_cur->restype);
    if (k == kRbString) return m_cur->resval.rstring ? m_cur->resval.rstring : "";
    // An entity name read as text becomes its handle's text, the counterpart of wrString turning
    // handle text into a name.
    if (k == kRbName) return odNameToId(m_cur->resval.rlname).handle().ascii();
    m_status = eInvalidResBuf;
    return std::string();
}

int32_t OdDbResbufDxfFiler::rdInt32()
{
    if (!m_cur) return 0;
    switch (odGroupValueKind(m_cur->restype)) {
    case kRbShort:
        return m_cur->resval.rint;
    case kRbLong:
        return m_cur->resval.rlong;
    case kRbReal:
        // Numeric kinds convert to each other; a real loses its fraction toward zero, so 2.9 reads
        // as 2.
        return static_cast<int32_t>(m_cur->resval.rreal);
    default:
        m_status = eInvalidResBuf;
        return 0;
    }
}

double OdDbResbufDxfFiler::rdDouble()
{
    if (!m_cur) return 0;
    switch (odGroupValueKind(m_cur->restype)) {
    case kRbReal:
        return m_cur->resval.rreal;
    case kRbShort:
        return m_cur->resval.rint;
    case kRbLong:
        return m_cur->resval.rlong;
    default:
        m_status = eInvalidResBuf;
        return 0;
    }
}

OdGePoint3d OdDbResbufDxfFiler::rdPoint3d()
{
    if (!m_cur) return OdGePoint3d();
    if (odGroupValueKind(m_cur->restype) != kRbPoint) {
        m_status = eInvalidResBuf;
        return OdGePoint3d();
    }
    return {m_cur->resval.rpoint[0], m_cur->resval.rpoint[1], m_cur->resval.rpoint[2]};
}

OdDbObjectId OdDbResbufDxfFiler::rdObjectId()
{
    if (!m_cur) return OdDbObjectId();
    int k = odGroupValueKind(m_cur->restype);
    if (k == kRbName) return odNameToId(m_cur->resval.rlname);
    // Handle text can be resolved only through a database; without one it ends as eInvalidResBuf,
    // like a wrong kind.
    if (k == kRbString && m_db) {
        OdDbObjectId id = m_db->getOdDbObjectId(OdDbHandle(m_cur->resval.rstring ? m_cur->resval.rstring : ""));
        return id;
    }
    m_status = eInvalidResBuf;
    return OdDbObjectId();
}

OdDbHandle OdDbResbufDxfFiler::rdHandle()
{
    if (!m_cur) return OdDbHandle();
    int k = odGroupValueKind(m_cur->restype);
    if (k == kRbString) return OdDbHandle(m_cur->resval.rstring ? m_cur->resval.rstring : "");
    // Taken straight from the name without looking up the id, so the handle comes back even where
    // odNameToId would give null.
    if (k == kRbName) return OdDbHandle(static_cast<uint64_t>(m_cur->resval.rlname[0]));
    m_status = eInvalidResBuf;
    return OdDbHandle();
}

std::vector<uint8_t> OdDbResbufDxfFiler::rdBinaryChunk()
{
    // A group of another kind gives an empty result here and leaves the status as it was, unlike
    // the other reads.
    if (!m_cur || odGroupValueKind(m_cur->restype) != kRbBinary) return {};
    const auto& b = m_cur->resval.rbinary;
    if (!b.buf || b.clen <= 0) return {};
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(b.buf),
                                reinterpret_cast<const uint8_t*>(b.buf) + b.clen);
}

// Writing.
resbuf* OdDbResbufDxfFiler::add(int code)
{
    // The node joins the written list before its value is set; callers fill it through the
    // returned pointer.
    resbuf* rb = odutNewRb(code);
    m_written.append(rb);
    return rb;
}

void OdDbResbufDxfFiler::wrString(int code, const std::string& s)
{
    int k = odGroupValueKind(code);
    if (k == kRbName) {
        // A handle given as text for a pointer group.
        OdDbObjectId id = m_db ? m_db->getOdDbObjectId(OdDbHandle(s)) : OdDbObjectId();
        // This cannot loop: wrObjectId writes text only for codes of string kind, and this code is
        // of name kind.
        wrObjectId(code, id);
        return;
    }
    add(code)->resval.rstring = odutStrDup(s.c_str());
}
void OdDbResbufDxfFiler::wrInt16(int code, int16_t v)
{
    resbuf* rb = add(code);
    // The value goes into the member the readers will pick for this code: 3 under a real code is
    // stored as 3.0, which rdDouble then returns.
    int k = odGroupValueKind(code);
    if (k == kRbLong)
        rb->resval.rlong = v;
    else if (k == kRbReal)
        rb->resval.rreal = v;
    else
        rb->resval.rint = v;
}
void OdDbResbufDxfFiler::wrInt32(int code, int32_t v)
{
    resbuf* rb = add(code);
    int k = odGroupValueKind(code);
    if (k == kRbShort)
        rb->resval.rint = static_cast<short>(v);
    else if (k == kRbReal)
        rb->resval.rreal = v;
    else
        rb->resval.rlong = v;
}
void OdDbResbufDxfFiler::wrDouble(int code, double v, int) { add(code)->resval.rreal = v; }
void OdDbResbufDxfFiler::wrPoint2d(int code, const OdGePoint2d& p, int)
{
    resbuf* rb = add(code);
    rb->resval.rpoint[0] = p.x;
    rb->resval.rpoint[1] = p.y;
    // A point group has three coordinates and rdPoint3d reads them all, so z is set here too.
    rb->resval.rpoint[2] = 0;
}
void OdDbResbufDxfFiler::wrPoint3d(int code, const OdGePoint3d& p, int)
{
    resbuf* rb = add(code);
    rb->resval.rpoint[0] = p.x;
    rb->resval.rpoint[1] = p.y;
    rb->resval.rpoint[2] = p.z;
}
void OdDbResbufDxfFiler::wrObjectId(int code, const OdDbObjectId& id)
{
    if (odGroupValueKind(code) == kRbString) {
        add(code)->resval.rstring = odutStrDup(id.handle().ascii().c_str());
        return;
    }
    odIdToName(id, add(code)->resval.rlname);
}
void OdDbResbufDxfFiler::wrBinaryChunk(int code, const uint8_t* data, uint32_t n)
{
    resbuf* rb = add(code);
    // The length field is a short, which limits one group to 32767 bytes: of 40000 given, the last
    // 7233 are not stored.
    if (n > 32767) n = 32767;
    rb->resval.rbinary.clen = static_cast<short>(n);
    // At least one byte is requested because malloc(0) may return null; an empty chunk is told by
    // its zero length.
    rb->resval.rbinary.buf = static_cast<char*>(std::malloc(n ? n : 1));
    if (n && data) std::memcpy(rb->resval.rbinary.buf, data, n);
}
