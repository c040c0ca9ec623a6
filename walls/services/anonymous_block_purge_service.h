// Erasing an anonymous block that no block reference names any more, which demolition asks of
// the object engine (parobj/): it keeps the references counted, so no scan of the drawing is
// needed.
#pragma once

#include <string>

class AnonymousBlockPurgeService {
public:
    virtual ~AnonymousBlockPurgeService() = default;
    // False when the block stays (still used, named or missing).
    virtual bool purgeUnreferencedAnonymousBlock(const std::string& blockName) = 0;
};
