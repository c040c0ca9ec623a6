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

// The owner of one resbuf list: it releases the list with odutRelRb when it goes, unless the
// list was given away with release(). Move-only, so a list has exactly one owner.
class OdRbList {
public:
    OdRbList() = default;
    explicit OdRbList(resbuf* head) : m_head(head) {}
    ~OdRbList() { odutRelRb(m_head); }
    OdRbList(OdRbList&& other) noexcept : m_head(other.m_head), m_last(other.m_last)
    {
        other.m_head = other.m_last = nullptr;
    }
    OdRbList& operator=(OdRbList&& other) noexcept
    {
        if (this != &other) {
            reset(other.m_head);
            m_last = other.m_last;
            other.m_head = other.m_last = nullptr;
        }
        return *this;
    }
    OdRbList(const OdRbList&) = delete;
    OdRbList& operator=(const OdRbList&) = delete;

    resbuf* get() const { return m_head; }
    explicit operator bool() const { return m_head != nullptr; }
    // Gives the list to the caller, who releases it.
    resbuf* release()
    {
        resbuf* head = m_head;
        m_head = m_last = nullptr;
        return head;
    }
    void reset(resbuf* head = nullptr)
    {
        if (head != m_head) odutRelRb(m_head);
        m_head = head;
        m_last = nullptr;
    }
    // Links a list (one item or a chain, now owned here) at the end. The end is remembered, so
    // building a list item by item stays linear; items must not be unlinked through get()
    // between appends.
    void append(resbuf* items)
    {
        if (!items) return;
        resbuf* last = m_last ? m_last : m_head;
        while (last && last->rbnext) last = last->rbnext;
        (last ? last->rbnext : m_head) = items;
        while (items->rbnext) items = items->rbnext;
        m_last = items;
    }

    // Unlinks and releases the items drop(item) is true for, in list order.
    template <class Pred>
    void removeIf(Pred drop)
    {
        m_last = nullptr;
        for (resbuf** link = &m_head; *link;) {
            resbuf* p = *link;
            if (!drop(static_cast<const resbuf*>(p))) {
                link = &p->rbnext;
                continue;
            }
            *link = p->rbnext;
            p->rbnext = nullptr;
            odutRelRb(p);
        }
    }

private:
    resbuf* m_head = nullptr;
    resbuf* m_last = nullptr;
};

// Host spellings of the same helpers.
inline resbuf* gcutNewRb(int type) { return odutNewRb(type); }
inline void gcutRelRb(resbuf* rb) { odutRelRb(rb); }
#define gcutBuildList odutBuildList
