// Whole-or-nothing file writes: the new content goes to a temporary file beside the target
// (created exclusively, never through a planted link), is synced and then renamed over the
// target, so a reader or a crash sees the old file or the new one, never half of one.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Writes the content to the open descriptor; false (with `error` set, or left empty for
// "cannot write") when it could not.
using FdWriter = std::function<bool(int fd, std::string& error)>;
using StreamWriter = std::function<bool(std::ostream& out, std::string& error)>;

// Replaces `path` with what `write` produces. A symbolic link is written through to the file it
// names; a target that exists but is not a regular file (folder, FIFO, device) is refused; the
// target's mode (and owner, where allowed) is kept; a new file gets `newFileMode` less umask.
// Temporaries left by an earlier save of the same file that was killed are removed first.
// On failure the target is untouched, no temporary stays behind and `error` says why in one line.
bool writeFileAtomically(const std::string& path, const FdWriter& write, std::string& error,
                         unsigned newFileMode = 0666);
bool writeFileAtomically(const std::string& path, const StreamWriter& write, std::string& error,
                         unsigned newFileMode = 0666);
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         unsigned newFileMode = 0666);

// Several files replaced as one: every new content is first written beside its target (as
// writeFileAtomically does) and only when all of them are written are they renamed into place.
// A file may also be kept under a second name (its content as it is at commit, linked rather
// than copied, so a full disk does not stop it) and a file may be removed. When any step fails
// every file is left as it was and `error` says why in one line.
class AtomicFileSet {
public:
    AtomicFileSet() = default;
    ~AtomicFileSet(); // temporaries of a set never committed go
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;

    // Writes the new content of `path` beside it. False when it cannot be written; the set
    // then commits nothing.
    bool replace(const std::string& path, std::string_view bytes, std::string& error);
    // At commit, what `path` holds goes under `keptAs` too (an older `keptAs` is replaced).
    void keepAs(const std::string& path, const std::string& keptAs);
    // At commit, `path` goes.
    void remove(const std::string& path);
    // Everything into place, or nothing (a set with a failed replace refuses at once).
    bool commit(std::string& error);

private:
    struct Staged {
        std::string target, temporary;
        int fd = -1; // held, locked, until commit: a leftover cleaner leaves it alone
    };
    struct Kept {
        std::string path, keptAs;
    };
    void discard();
    std::vector<Staged> m_staged;
    std::vector<Kept> m_kept;
    std::vector<std::string> m_removed;
    std::string m_failed; // why a replace failed
};

// Writes every byte, retrying short writes and EINTR; false with errno kept on failure.
bool writeAllToFd(int fd, std::string_view bytes);

// The name prefix of the temporaries for a file named `fileName` (".NAME.tmp-"), so a
// leftover is recognisable beside its target.
std::string atomicTempPrefix(const std::string& fileName);
