// Singly linked vertex lists, polygon lists and string lists of the polygon library.
// A vertex list is an open chain in memory that stands for a closed polygon: the successor of
// the tail is the head. Lists own their nodes; a null head is a valid empty list everywhere.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "common/geom.h"
#include "common/textline.h"

// Meanings of VertexNode::edge; each list's builder decides which one applies.
inline constexpr int kEdgeInvisible = 1;   // face lists: the edge to the next corner is hidden
inline constexpr int kEdgeTypedPoint = 1;  // typed point lists: an ordinary point
inline constexpr int kEdgeTypedHidden = 0; // typed point lists: a point given after "Invisibile"
inline constexpr int kEdgeLineEnd = 1;     // contours: a vertex that ends a straight segment
inline constexpr int kEdgeArcChord = 101;  // contours: a vertex made by dividing an arc
inline constexpr int kEdgeDrawn = 1;       // 3-D wall-face and terrain rings: non-zero = drawn

struct VertexNode {
    VertexNode* next;
    union {
        struct {
            double x, y, z;
        };
        GeomPoint pt; // the same three coordinates, for the point functions
    };
    double bulge;
    int edge;
    void* data;
    int index;
    unsigned char mark;

    // From a pool of node-sized slots (see vertexlist.cpp); delete gives a node back.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
};

struct PolygonNode {
    PolygonNode* next;
    int value; // 0 when created; material index, colour selector or layer class
    VertexNode* head;
    int value2;  // 0 when created
    void* extra; // null when created

    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    // A polygon owns its vertices (freePolygonNodes frees a list of references without them).
    ~PolygonNode();
};

// A face of four corners (the fourth repeats the first of a triangle).
using FaceListNode = PolygonNode;

struct StringListNode {
    std::string text; // UTF-8
    int value;
    StringListNode* next;
};

// Vertex nodes and lists.
VertexNode* newVertexNode(double x, double y, double z, int edge, void* data, int index, unsigned char mark);
VertexNode* appendVertex(VertexNode** head, const GeomPoint& point, int edge, void* data, int index);
VertexNode* appendVertex(VertexNode** head, double x, double y, double z, int edge, void* data, int index);
VertexNode* prependVertexIfAbsent(VertexNode* head, const GeomPoint& point, int withZ);
VertexNode* copyVertexList(const VertexNode* head);
VertexNode* reverseVertexList(VertexNode* head);
VertexNode* sortVerticesByDistance(const GeomPoint& point, VertexNode* head);
VertexNode* nextVertexCyclic(VertexNode* head, VertexNode* node);
VertexNode* prevVertexCyclic(VertexNode* head, VertexNode* node);
VertexNode* unlinkVertexNode(VertexNode** head, VertexNode* node);
PolygonNode* removeVertexNode(PolygonNode* head, PolygonNode* node);
// Frees every node of a list linked through `next`; returns null. The one way the module's
// lists are freed: a node's destructor releases what the node owns (a polygon its vertices, a
// facade its faces and openings).
template <class Node>
Node* freeVertexList(Node* head)
{
    while (head) {
        Node* n = head->next;
        delete head;
        head = n;
    }
    return nullptr;
}

// A list owned by a scope: freed with freeVertexList.
template <class Node>
struct ListDeleter {
    void operator()(Node* head) const { freeVertexList(head); }
};
template <class Node>
using OwnedList = std::unique_ptr<Node, ListDeleter<Node>>;
using VertexListDeleter = ListDeleter<VertexNode>;
using OwnedVertexList = OwnedList<VertexNode>;

// Any list whose first field is its successor.
template <class Node>
int countListNodes(const Node* head)
{
    int n = 0;
    for (; head; head = head->next) ++n;
    return n;
}

// Polygon lists.
PolygonNode* newPolygonNode(VertexNode* head);
// A polygon node over a new list of count vertices at the given points with the given edge flags
// (bulge 0, no data, index and mark 0), in that order; next is left null.
PolygonNode* newPolygonOfPoints(int count, const double* const* points, const int* edges);
PolygonNode* freePolygonList(PolygonNode* head);
// Frees only the nodes of a list of references (the hole-bridging result), not the vertices.
PolygonNode* freePolygonNodes(PolygonNode* head);

// String lists; "without regard to case" folds accented Latin letters too.
std::string duplicateWideString(const std::string& text);
std::string replaceWideString(const std::string& old, const std::string& text);
StringListNode* insertStringNodeSorted(const std::string& text, StringListNode* head, int value);
StringListNode* appendStringNode(const std::string& text, StringListNode* head, int value);
StringListNode* findStringNode(const std::string& text, StringListNode* head);
int getStringNodeValue(const std::string& text, StringListNode* head);
StringListNode* freeStringList(StringListNode* head);
