/*
 * Walks block definitions through the references they hold, in two separate searches that keep
 * their own stack instead of recursing. The cycle search marks blocks as unseen, on the path or
 * done, and reads the cycle off the path when a reference leads back onto it. The extents search
 * works bottom-up: a nested block's box goes into the caller's memo first, and the reference to it
 * is then taken again and adds that box, transformed. Both close a block and its entities before
 * descending, so the number of open objects does not grow with depth.
 */
#include "db/OdDbBlockNesting.h"

#include <iterator>
#include <unordered_set>
#include <vector>

#include "db/OdDb.h"

namespace {

// The blocks that a block's references name, in order, each once.
std::vector<OdDbObjectId> referencedBlocks(const OdDbObjectId& block)
{
    std::vector<OdDbObjectId> out;
    OdDbBlockTableRecord* btr = nullptr;
    if (odOpenObject(btr, block, OdDb::kForRead) != eOk) return out;
    std::unordered_set<OdDbObjectId> seen;
    // Only references name blocks: the others need not be opened. A block holds a few classes,
    // whose kinds are asked once each.
    struct Known {
        const OdRxClass* cls;
        bool reference;
    };
    Known known[8];
    size_t nKnown = 0, next = 0;
    for (const OdDbObjectId& id : btr->entityIds()) {
        // The class is asked of the raw object without opening it, so only references pay for an
        // open and close; ids without an object are skipped.
        OdDbObject* o = id.rawObject();
        if (!o) continue;
        const OdRxClass* cls = o->isA();
        const Known* k = nullptr;
        for (size_t i = 0; i < nKnown && !k; ++i)
            if (known[i].cls == cls) k = &known[i];
        if (!k) {
            // When all eight slots are taken, they are overwritten in turn: the ninth class goes
            // to slot 0, the tenth to slot 1. A class that was pushed out only costs another cast.
            Known& slot = known[nKnown < std::size(known) ? nKnown++ : next++ % std::size(known)];
            slot = {cls, odrxCastPtr<OdDbBlockReference>(o) != nullptr};
            k = &slot;
        }
        if (!k->reference) continue;
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, id, OdDb::kForRead) != eOk) continue;
        if (auto* ref = odrxCastPtr<OdDbBlockReference>(ent)) {
            OdDbObjectId b = ref->blockTableRecord();
            if (!b.isNull() && seen.insert(b).second) out.push_back(b);
        }
        ent->close();
    }
    btr->close();
    return out;
}

std::string blockName(const OdDbObjectId& id)
{
    OdDbBlockTableRecord* btr = nullptr;
    if (odOpenObject(btr, id, OdDb::kForRead) != eOk) return "?";
    std::string n = btr->getName();
    btr->close();
    return n;
}

} // namespace

std::string odDbFindBlockCycle(OdDbDatabase* db, const std::unordered_set<OdDbObjectId>* holders)
{
    if (!db) return {};
    OdDbBlockTable* table = nullptr;
    if (odOpenObject(table, db->getBlockTableId(), OdDb::kForRead) != eOk) return {};
    std::vector<OdDbObjectId> blocks = table->recordIds();
    table->close();
    // Depth-first with an explicit stack: 1 = on the path, 2 = done.
    std::unordered_map<OdDbObjectId, int> state;
    struct Frame {
        OdDbObjectId block;
        std::vector<OdDbObjectId> next;
        std::size_t at = 0;
    };
    auto referenced = [&](const OdDbObjectId& b) {
        // A block outside holders counts as having no references, so it is finished at once; with
        // holders null, every block is opened.
        return holders && !holders->count(b) ? std::vector<OdDbObjectId>() : referencedBlocks(b);
    };
    for (const OdDbObjectId& root : blocks) {
        if (state[root] != 0) continue;
        std::vector<Frame> path;
        path.push_back({root, referenced(root)});
        state[root] = 1;
        while (!path.empty()) {
            Frame& f = path.back();
            if (f.at == f.next.size()) {
                state[f.block] = 2;
                path.pop_back();
                continue;
            }
            // The index moves on and the id is copied before the push below, which may reallocate
            // path and leave f dangling.
            OdDbObjectId b = f.next[f.at++];
            int& s = state[b];
            // Everything reachable from a finished block has been followed without meeting the
            // path, so it cannot close a cycle now.
            if (s == 2) continue;
            if (s == 1) {
                // The path before the repeated block is not part of the cycle: with A, B, C on the
                // path and C referring to B, the result is "B -> C -> B". The search for b ends
                // because state 1 is held only by blocks on the path.
                std::string cycle;
                std::size_t from = 0;
                while (path[from].block != b) ++from;
                for (std::size_t i = from; i < path.size(); ++i) cycle += blockName(path[i].block) + " -> ";
                return cycle + blockName(b);
            }
            s = 1;
            path.push_back({b, referenced(b)});
        }
    }
    return {};
}

const OdGeExtents3d& odDbBlockExtents(const OdDbObjectId& block, OdDbBlockExtentsMemo& memo)
{
    static const OdGeExtents3d kNone;
    if (auto it = memo.extents.find(block); it != memo.extents.end()) return it->second;
    struct Frame {
        OdDbObjectId block;
        std::vector<OdDbObjectId> entities;
        std::size_t at = 0;
        OdGeExtents3d ext;
    };
    std::unordered_set<OdDbObjectId> walking;
    std::vector<Frame> stack;
    auto push = [&](const OdDbObjectId& b) {
        Frame f;
        f.block = b;
        OdDbBlockTableRecord* btr = nullptr;
        if (odOpenObject(btr, b, OdDb::kForRead) == eOk) {
            f.entities = btr->entityIds();
            btr->close();
        }
        // A block that cannot be opened is still pushed, with no entities, so it gets an empty box
        // in the memo and is not tried again.
        walking.insert(b);
        stack.push_back(std::move(f));
    };
    push(block);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.at == f.entities.size()) {
            memo.extents[f.block] = f.ext;
            walking.erase(f.block);
            stack.pop_back();
            continue;
        }
        OdDbEntity* ent = nullptr;
        if (odOpenObject(ent, f.entities[f.at], OdDb::kForRead) != eOk) {
            ++f.at;
            continue;
        }
        if (auto* ref = odrxCastPtr<OdDbBlockReference>(ent)) {
            OdDbObjectId b = ref->blockTableRecord();
            auto known = memo.extents.find(b);
            if (known == memo.extents.end() && !walking.count(b) && !b.isNull()) {
                // The starting block counts as a level, so at most 64 frames are stacked at once.
                if (stack.size() < static_cast<std::size_t>(kOdDbMaxBlockNesting)) {
                    // The index stays where it is, so the same reference is opened again after the
                    // nested frame is popped and then finds its box in the memo. The push may move
                    // the frames, so f must not be used after it.
                    ent->close();
                    push(b); // this reference is taken again once its block is known
                    continue;
                }
                memo.truncated = true;
            } else if (known == memo.extents.end()) {
                if (!b.isNull()) memo.truncated = true; // a reference back into a block being walked
            } else if (known->second.isValidExtents()) {
                OdGeExtents3d e = known->second;
                f.ext.addExt(e.transformBy(ref->blockTransform()));
            }
            // Attributes already lie in the coordinates of the block that holds the reference, so
            // they are added untransformed, even when the referenced block itself was left out.
            for (const OdDbObjectId& aid : ref->attributeIds()) {
                OdDbAttribute* a = nullptr;
                if (odOpenObject(a, aid, OdDb::kForRead) != eOk) continue;
                OdGeExtents3d ae;
                if (!a->isInvisible() && a->getGeomExtents(ae) == eOk) f.ext.addExt(ae);
                a->close();
            }
        } else if (!odrxCastPtr<OdDbAttributeDefinition>(ent)) {
            OdGeExtents3d ee;
            if (ent->getGeomExtents(ee) == eOk) f.ext.addExt(ee);
        }
        ent->close();
        ++f.at;
    }
    auto it = memo.extents.find(block);
    return it == memo.extents.end() ? kNone : it->second;
}
