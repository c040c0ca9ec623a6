/*
 * Copies the pick-first set's two-part name out of the host's result buffers before releasing
 * them, and pairs lock with unlock through one remembered document.
 */
#include "common/pickfirst.h"

#include "host/docman.h"
#include "host/gcdb.h"

int takePickfirstSet(ads_name set)
{
    set[0] = set[1] = 0;
    resbuf* grips = nullptr;
    resbuf* picks = nullptr;
    const int st = gcedSSGetFirst(&grips, &picks);
    if (grips && grips->restype == RTPICKS) gcedSSFree(grips->resval.rlname);
    odutRelRb(grips);
    if (st == RTNORM && picks && picks->restype == RTPICKS) {
        set[0] = picks->resval.rlname[0];
        set[1] = picks->resval.rlname[1];
    }
    odutRelRb(picks);
    return st;
}

DocumentWriteLock::DocumentWriteLock(const char* commandName) : doc_(gcDocManager->curDocument())
{
    if (doc_) gcDocManager->lockDocument(doc_, GcAp::kWrite, commandName);
}

DocumentWriteLock::~DocumentWriteLock()
{
    // Unlocks the document that was locked, even if another has become current since.
    if (doc_) gcDocManager->unlockDocument(doc_);
}
