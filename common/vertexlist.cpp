#include "common/vertexlist.h"

#include <new>
#include <vector>

#include "common/geom.h"

// ---- node allocation

// Lists are built and freed a node at a time, often tens of thousands at once (a triangulation
// makes five nodes per face), and the general allocator's slow paths cost more than the work on
// the nodes. Nodes come from per-thread lists of free slots carved from large chunks; a chunk is
// never given back. The module makes its nodes on one thread: the free slots of a thread that
// ends are not handed on (a thread-local with a destructor would keep the module from being
// unloaded). Under the sanitizers every node is an allocation of its own, so that a node used
// after it was freed or never freed is still caught.
namespace {

#if defined(EDFX_SANITIZE) || defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeSlot {
    FreeSlot* next;
};

// Slots of one size; each size has its own lists.
template <size_t SlotSize>
class NodePool {
    static_assert(SlotSize >= sizeof(FreeSlot) && SlotSize % alignof(std::max_align_t) == 0);

public:
    static void* take()
    {
        FreeSlot* s = local_;
        if (!s) s = refill();
        local_ = s->next;
        return s;
    }
    static void give(void* p) noexcept
    {
        FreeSlot* s = static_cast<FreeSlot*>(p);
        s->next = local_;
        local_ = s;
    }

private:
    static constexpr size_t kSlotsPerChunk = 1024;

    static FreeSlot* refill()
    {
        char* chunk = static_cast<char*>(::operator new(SlotSize * kSlotsPerChunk));
        FreeSlot* head = nullptr;
        for (size_t k = kSlotsPerChunk; k-- > 0;) {
            FreeSlot* s = reinterpret_cast<FreeSlot*>(chunk + k * SlotSize);
            s->next = head;
            head = s;
        }
        return head;
    }

    static thread_local FreeSlot* local_;
};

template <size_t SlotSize>
thread_local FreeSlot* NodePool<SlotSize>::local_ = nullptr;

constexpr size_t slotSize(size_t size)
{
    return (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

template <class Node>
void* allocateNode(size_t size)
{
    if (!kPooled || size != sizeof(Node)) return ::operator new(size);
    return NodePool<slotSize(sizeof(Node))>::take();
}

template <class Node>
void freeNode(void* p, size_t size) noexcept
{
    if (!p) return;
    if (!kPooled || size != sizeof(Node)) return ::operator delete(p);
    NodePool<slotSize(sizeof(Node))>::give(p);
}

} // namespace

void* VertexNode::operator new(size_t size) { return allocateNode<VertexNode>(size); }
void VertexNode::operator delete(void* p, size_t size) noexcept { freeNode<VertexNode>(p, size); }
void* PolygonNode::operator new(size_t size) { return allocateNode<PolygonNode>(size); }
void PolygonNode::operator delete(void* p, size_t size) noexcept { freeNode<PolygonNode>(p, size); }

VertexNode* newVertexNode(double x, double y, double z, int edge, void* data, int index, unsigned char mark)
{
    VertexNode* n = static_cast<VertexNode*>(allocateNode<VertexNode>(sizeof(VertexNode)));
    n->next = nullptr;
    n->x = x;
    n->y = y;
    n->z = z;
    n->bulge = 0.0;
    n->edge = edge;
    n->data = data;
    n->index = index;
    n->mark = mark;
    return n;
}

VertexNode* appendVertex(VertexNode** head, const GeomPoint& point, int edge, void* data, int index)
{
    VertexNode* n = newVertexNode(point[0], point[1], point[2], edge, data, index, 0);
    if (!*head) {
        *head = n;
    } else {
        VertexNode* t = *head;
        while (t->next) t = t->next;
        t->next = n;
    }
    return n;
}

VertexNode* appendVertex(VertexNode** head, double x, double y, double z, int edge, void* data, int index)
{
    return appendVertex(head, GeomPoint(x, y, z), edge, data, index);
}

VertexNode* prependVertexIfAbsent(VertexNode* head, const GeomPoint& point, int withZ)
{
    for (VertexNode* v = head; v; v = v->next)
        if (arePointsCoincident(v->pt, point, withZ)) return head;
    VertexNode* n = newVertexNode(point[0], point[1], point[2], 0, nullptr, 0, 0);
    n->next = head;
    return n;
}

VertexNode* copyVertexList(const VertexNode* head)
{
    VertexNode* first = nullptr;
    VertexNode* last = nullptr;
    for (const VertexNode* v = head; v; v = v->next) {
        VertexNode* n = newVertexNode(v->x, v->y, v->z, v->edge, v->data, v->index, 0);
        if (last)
            last->next = n;
        else
            first = n;
        last = n;
    }
    return first;
}

VertexNode* reverseVertexList(VertexNode* head)
{
    VertexNode* prev = nullptr;
    while (head) {
        VertexNode* n = head->next;
        head->next = prev;
        prev = head;
        head = n;
    }
    return prev;
}

VertexNode* sortVerticesByDistance(const GeomPoint& point, VertexNode* head)
{
    // Repeatedly take the farthest remaining node (the first on ties) and put it in front.
    // Done as a stable sort by decreasing distance, then read backwards: same order.
    int n = countListNodes(head);
    if (n < 2) return head;
    struct Item {
        double d;
        VertexNode* v;
    };
    Item* items = new Item[n];
    int i = 0;
    for (VertexNode* v = head; v; v = v->next) items[i++] = {getDistance3d(point, v->pt), v};
    // stable merge sort, decreasing distance
    Item* tmp = new Item[n];
    for (int w = 1; w < n; w *= 2) {
        for (int lo = 0; lo < n; lo += 2 * w) {
            int mid = lo + w < n ? lo + w : n, hi = lo + 2 * w < n ? lo + 2 * w : n;
            int a = lo, b = mid, k = lo;
            while (a < mid && b < hi) tmp[k++] = items[b].d > items[a].d ? items[b++] : items[a++];
            while (a < mid) tmp[k++] = items[a++];
            while (b < hi) tmp[k++] = items[b++];
        }
        Item* s = items;
        items = tmp;
        tmp = s;
    }
    // items[0] is taken first and ends last.
    VertexNode* out = nullptr;
    for (i = 0; i < n; ++i) {
        items[i].v->next = out;
        out = items[i].v;
    }
    delete[] items;
    delete[] tmp;
    return out;
}

VertexNode* nextVertexCyclic(VertexNode* head, VertexNode* node)
{
    if (!node) return head;
    return node->next ? node->next : head;
}

VertexNode* prevVertexCyclic(VertexNode* head, VertexNode* node)
{
    if (!head) return nullptr;
    VertexNode* tail = head;
    while (tail->next) tail = tail->next;
    if (!node || node == head) return tail;
    for (VertexNode* v = head; v->next; v = v->next)
        if (v->next == node) return v;
    return tail;
}

VertexNode* unlinkVertexNode(VertexNode** head, VertexNode* node)
{
    if (!head || !*head || !node) return nullptr;
    if (*head == node) {
        *head = node->next;
        delete node;
        return *head;
    }
    for (VertexNode* v = *head; v->next; v = v->next) {
        if (v->next == node) {
            v->next = node->next;
            delete node;
            return v->next;
        }
    }
    return nullptr;
}

PolygonNode* removeVertexNode(PolygonNode* head, PolygonNode* node)
{
    if (!head || !node) return head;
    if (head == node) {
        PolygonNode* n = head->next;
        head->head = nullptr; // the vertices are the caller's
        delete head;
        return n;
    }
    for (PolygonNode* p = head; p->next; p = p->next) {
        if (p->next == node) {
            p->next = node->next;
            node->head = nullptr;
            delete node;
            break;
        }
    }
    return head;
}

PolygonNode* newPolygonNode(VertexNode* head)
{
    PolygonNode* p = static_cast<PolygonNode*>(allocateNode<PolygonNode>(sizeof(PolygonNode)));
    p->next = nullptr;
    p->value = 0;
    p->head = head;
    p->value2 = 0;
    p->extra = nullptr;
    return p;
}

// Many small faces at once (a triangulation): the nodes straight from the pool, without a call
// per node.
PolygonNode* newPolygonOfPoints(int count, const double* const* points, const int* edges)
{
    VertexNode* head = nullptr;
    VertexNode** link = &head;
    for (int k = 0; k < count; ++k) {
        VertexNode* n = static_cast<VertexNode*>(allocateNode<VertexNode>(sizeof(VertexNode)));
        n->next = nullptr;
        n->x = points[k][0];
        n->y = points[k][1];
        n->z = points[k][2];
        n->bulge = 0.0;
        n->edge = edges[k];
        n->data = nullptr;
        n->index = 0;
        n->mark = 0;
        *link = n;
        link = &n->next;
    }
    return newPolygonNode(head);
}

PolygonNode::~PolygonNode() { freeVertexList(head); }

PolygonNode* freePolygonList(PolygonNode* head) { return freeVertexList(head); }

PolygonNode* freePolygonNodes(PolygonNode* head)
{
    for (PolygonNode* p = head; p; p = p->next) p->head = nullptr;
    return freeVertexList(head);
}

// ---- strings

std::string duplicateWideString(const std::string& text) { return text; }

std::string replaceWideString(const std::string&, const std::string& text) { return text; }

StringListNode* insertStringNodeSorted(const std::string& text, StringListNode* head, int value)
{
    if (text.empty() || findStringNode(text, head)) return head;
    StringListNode* n = new StringListNode{text, value, nullptr};
    if (!head || head->text > text) {
        n->next = head;
        return n;
    }
    StringListNode* p = head;
    while (p->next && !(p->next->text > text)) p = p->next;
    n->next = p->next;
    p->next = n;
    return head;
}

StringListNode* appendStringNode(const std::string& text, StringListNode* head, int value)
{
    if (text.empty()) return head;
    StringListNode* n = new StringListNode{text, value, nullptr};
    if (!head) return n;
    StringListNode* p = head;
    while (p->next) p = p->next;
    p->next = n;
    return head;
}

StringListNode* findStringNode(const std::string& text, StringListNode* head)
{
    for (; head; head = head->next)
        if (equalsNoCase(head->text, text)) return head;
    return nullptr;
}

int getStringNodeValue(const std::string& text, StringListNode* head)
{
    StringListNode* n = findStringNode(text, head);
    return n ? n->value : -1;
}

StringListNode* freeStringList(StringListNode* head) { return freeVertexList(head); }
