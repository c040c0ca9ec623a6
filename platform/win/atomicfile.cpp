/*
 * Replaces file contents so that a reader finds either the old bytes or the new ones under the
 * name. A save writes to a locked temporary in the target's own folder, syncs it, renames it over
 * the target and syncs the folder. The single-file overloads all end in the FdWriter version,
 * while AtomicFileSet stages several files first and moves them into place in commit, undoing the
 * moves already made if one fails. The flock held on a temporary ties concurrent saves together:
 * it tells a live save's file from a leftover, so the descriptor must stay open until after the
 * rename.
 */
#include "win/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <ostream>
#include <streambuf>
#include <vector>

namespace {

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be opened as
// a folder.
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which stageTemporary rejects.
std::string fileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string reason(int err) { return std::strerror(err); }

// Follows symbolic links to the file that is really written; `exists` tells whether it is there.
bool resolveTarget(const std::string& path, std::string& target, struct stat& st, bool& exists, std::string& error)
{
    target = path;
    // The hop limit ends a loop of links, which is then reported as ELOOP. A link whose target is
    // missing is no error: the missing target becomes the file to create.
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = "cannot write " + path + ": " + reason(errno);
                return false;
            }
            exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return true;
        }
        // One byte more than the link's reported length, so a result that fills the buffer means
        // the link was longer than expected and may be cut off. With a reported size of 0 the
        // buffer is 256 bytes.
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
            error = "cannot write " + path + ": the link cannot be read";
            return false;
        }
        std::string link(buf.data(), static_cast<size_t>(n));
        // A relative link is read from the folder holding the link, not from the working
        // directory: "d/a" pointing to "b" becomes "d/b".
        target = link[0] == '/' ? link : folderOf(target) + "/" + link;
    }
    error = "cannot write " + path + ": " + reason(ELOOP);
    return false;
}

// A temporary whose writer still runs holds a lock on it; one nobody holds was left by a save
// that died, and goes. Only our own plain files with the exact pattern are touched.
void removeLeftovers(const std::string& folder, const std::string& prefix)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // The 6 is the length of the part mkostemp fills in. For "a.txt" the prefix ".a.txt.tmp-"
        // has 11 characters, so only names of 17 can match.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string full = folder + "/" + name;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Without LOCK_NB this would wait for a running save to finish. The lock belongs to the
        // open file, not the process, so it also detects another save in this same process. The
        // unlink happens under the lock, which lets createTemporary notice it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(full.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// Creates the temporary, locked; retried when a cleaner removed it between creation and lock.
int createTemporary(const std::string& folder, const std::string& prefix, std::string& name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string tmpl = folder + "/" + prefix + "XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        int fd = ::mkostemp(buf.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat st;
        // The lock call may wait for a cleaner that got there first. By then the file may have no
        // name left, which shows as a link count of 0, and writing into it would be lost; the loop
        // then tries a new name.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            name = buf.data();
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The umask can be read only by setting it, so it is put back at once. mkostemp and fchmod do not
// apply it to the requested mode, hence the explicit step: 0666 with a umask of 022 gives 0644.
mode_t lessUmask(unsigned mode)
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(mode) & ~mask;
}

// Makes a rename or removal in the folder durable. Failures are ignored, since the change has
// already taken effect by then.
void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Lets an ostream write to a descriptor through a 64 KiB buffer, remembering the first error. It
// neither closes the descriptor nor flushes on destruction, so the user must flush before it goes
// away.
class FdStreamBuf : public std::streambuf {
public:
    explicit FdStreamBuf(int fd) : m_fd(fd) { setp(m_buf, m_buf + sizeof m_buf); }
    bool failed() const { return m_failed; }
    // Why the write failed (errno of the failed write).
    int error() const { return m_errno; }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain()) return traits_type::eof();
        // The drain has just emptied the buffer, so there is room for the character that did not
        // fit.
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        size_t n = static_cast<size_t>(pptr() - pbase());
        // After a failure nothing more is written, so the file cannot gain later bytes after a gap
        // and the first errno is kept.
        if (n && !m_failed && !writeAllToFd(m_fd, std::string_view(pbase(), n))) {
            m_failed = true;
            m_errno = errno ? errno : EIO;
        }
        // The buffer is emptied even on failure; the pending bytes are dropped and failed()
        // reports it.
        setp(m_buf, m_buf + sizeof m_buf);
        return !m_failed;
    }
    int m_fd;
    bool m_failed = false;
    int m_errno = 0;
    char m_buf[1 << 16];
};

} // namespace

std::string atomicTempPrefix(const std::string& fileName) { return "." + fileName + ".tmp-"; }

bool writeAllToFd(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than asked: if 4 of 10 are accepted, the next round sends the
        // other 6. An interrupted call is repeated, and on other errors errno is left for the
        // caller.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

namespace {

// The new content of `path` in a temporary beside the file it names (links followed), written
// and synced; `fd` stays open and locked. On failure nothing is left and `error` says why.
bool stageTemporary(const std::string& path, const FdWriter& write, unsigned newFileMode, std::string& target,
                    std::string& tmp, int& fd, std::string& error)
{
    error.clear();
    if (path.empty()) {
        error = "no file name given";
        return false;
    }
    struct stat st;
    bool exists = false;
    if (!resolveTarget(path, target, st, exists, error)) return false;
    if (exists && S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        error = "cannot write " + path + ": not a regular file";
        return false;
    }
    const std::string name = fileNameOf(target);
    if (name.empty() || name == "." || name == "..") {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    const std::string folder = folderOf(target);
    struct stat fst;
    if (::stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode)) {
        error = "cannot write " + path + ": the folder does not exist";
        return false;
    }
    const std::string prefix = atomicTempPrefix(name);
    // Runs before the new temporary is created, so this save's own file is not among the
    // candidates.
    removeLeftovers(folder, prefix);
    fd = createTemporary(folder, prefix, tmp);
    if (fd < 0) {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
    // The owner is set before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits.
    if (exists) {
        // Keeping the owner needs privileges a plain user lacks; the mode is kept regardless.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not ours to give away */
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, lessUmask(newFileMode));
    }
    std::string why;
    bool ok = write(fd, why);
    // Taken straight after the writer returns, before other calls can change errno; it is used
    // only if the writer gave no reason itself.
    int err = errno;
    if (!ok && why.empty()) why = reason(err ? err : EIO);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = reason(errno);
    }
    if (!ok) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fd = -1;
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

// A second name for the file `from` in `folder`: a hard link, or a copy where the file system
// has no links. Empty on failure, with `error` set.
std::string linkBeside(const std::string& from, const std::string& folder, const std::string& prefix,
                       std::string& error)
{
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The process id and a running number keep names apart, as in ".a.txt.old-1234-1". If the
        // name is taken, the next attempt uses the next number.
        const std::string name = folder + "/" + prefix + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        if (::link(from.c_str(), name.c_str()) == 0) return name;
        if (errno == EEXIST) continue;
        // These errors mean that this link cannot be made here, so copying is worth trying;
        // others, such as a missing source, end the attempt.
        if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != ENOSYS) break;
        std::string copy;
        int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        int out = in < 0 ? -1 : createTemporary(folder, prefix, copy);
        bool ok = out >= 0;
        char buf[1 << 16];
        // A read of 0 ends the loop at end of file, and an interrupted read leaves ok true so that
        // it is repeated.
        for (ssize_t n; ok && (n = ::read(in, buf, sizeof buf)) != 0;)
            ok = n > 0 ? writeAllToFd(out, std::string_view(buf, static_cast<size_t>(n))) : errno == EINTR;
        ok = ok && ::fsync(out) == 0;
        // Saved because close and unlink may overwrite the errno that the message below needs.
        const int err = errno;
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        if (ok) return copy;
        if (out >= 0) ::unlink(copy.c_str());
        errno = err;
        break;
    }
    error = "cannot keep " + from + ": " + reason(errno ? errno : EIO);
    return {};
}

} // namespace

bool writeFileAtomically(const std::string& path, const FdWriter& write, std::string& error, unsigned newFileMode)
{
    std::string target, tmp, why;
    int fd = -1;
    if (!stageTemporary(path, write, newFileMode, target, tmp, fd, error)) return false;
    // Renamed while still locked: once unlocked under its temporary name, another save of the
    // same file would take it for a dead save's leftover and remove it. The data is synced, so
    // closing afterwards can lose nothing.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        why = reason(errno);
        ::unlink(tmp.c_str());
        ::close(fd);
        error = "cannot write " + path + ": " + why;
        return false;
    }
    ::close(fd);
    syncFolder(folderOf(target));
    return true;
}

AtomicFileSet::~AtomicFileSet() { discard(); }

// Closes and deletes temporaries that are still staged and empties the lists, leaving the targets
// alone. m_failed is kept, so a set whose replace failed goes on refusing work.
void AtomicFileSet::discard()
{
    for (Staged& s : m_staged) {
        if (s.fd >= 0) ::close(s.fd);
        if (!s.temporary.empty()) ::unlink(s.temporary.c_str());
    }
    m_staged.clear();
    m_kept.clear();
    m_removed.clear();
}

// Writes the new content to a temporary now, but the target changes only in commit. The first
// failure drops everything staged so far and is repeated by later calls to replace and commit.
bool AtomicFileSet::replace(const std::string& path, std::string_view bytes, std::string& error)
{
    if (!m_failed.empty()) {
        error = m_failed;
        return false;
    }
    Staged s;
    if (!stageTemporary(path, FdWriter([&](int fd, std::string&) { return writeAllToFd(fd, bytes); }), 0666, s.target,
                        s.temporary, s.fd, error)) {
        m_failed = error;
        discard();
        return false;
    }
    m_staged.push_back(std::move(s));
    return true;
}

// Only recorded here. commit handles kept files before replacements, so keptAs receives the
// content from before the set's own changes, and a missing path is skipped.
void AtomicFileSet::keepAs(const std::string& path, const std::string& keptAs) { m_kept.push_back({path, keptAs}); }

void AtomicFileSet::remove(const std::string& path) { m_removed.push_back(path); }

// Works in two phases: first it makes all the saved links, where a failure leaves the targets
// untouched, then it renames and removes. It empties the set whether it succeeds or fails.
bool AtomicFileSet::commit(std::string& error)
{
    error.clear();
    if (!m_failed.empty()) {
        error = m_failed;
        return false;
    }
    // Every name that changes gets a second link to what it holds now, so that a failure
    // halfway can give it back; the kept files get theirs the same way.
    struct Before {
        std::string name, saved; // saved empty: the name did not exist
    };
    std::vector<Before> before;
    std::vector<std::string> links;
    auto fail = [&](const std::string& why) {
        for (const std::string& l : links) ::unlink(l.c_str());
        discard();
        error = why;
        return false;
    };
    // A name is saved once, however often it occurs, so the rollback restores its state from
    // before the commit. Folders are refused because they cannot be hard linked.
    auto saveBefore = [&](const std::string& name) {
        for (const Before& b : before)
            if (b.name == name) return true;
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            before.push_back({name, {}});
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        std::string why;
        std::string saved = linkBeside(name, folderOf(name), "." + fileNameOf(name) + ".old-", why);
        if (saved.empty()) return false;
        links.push_back(saved);
        before.push_back({name, saved});
        return true;
    };
    struct Move {
        std::string from, to;
    };
    std::vector<Move> moves;
    for (const Kept& k : m_kept) {
        struct stat st;
        if (::lstat(k.path.c_str(), &st) != 0) continue; // nothing to keep
        std::string why;
        // Made in the folder of keptAs, since rename cannot cross file systems. Keeping "a" as
        // "a.bak" while replacing "a" moves this link to "a.bak" first, then the temporary to "a".
        std::string link = linkBeside(k.path, folderOf(k.keptAs), "." + fileNameOf(k.keptAs) + ".old-", why);
        if (link.empty()) return fail(why);
        links.push_back(link);
        if (!saveBefore(k.keptAs)) return fail("cannot write " + k.keptAs + ": " + reason(errno ? errno : EIO));
        moves.push_back({link, k.keptAs});
    }
    for (const Staged& s : m_staged) {
        if (!saveBefore(s.target)) return fail("cannot write " + s.target + ": " + reason(errno ? errno : EIO));
        moves.push_back({s.temporary, s.target});
    }
    for (const std::string& r : m_removed)
        if (!saveBefore(r)) return fail("cannot remove " + r + ": " + reason(errno ? errno : EIO));

    std::vector<std::string> changed;
    std::string why;
    for (const Move& m : moves) {
        if (::rename(m.from.c_str(), m.to.c_str()) != 0) {
            why = "cannot write " + m.to + ": " + reason(errno);
            break;
        }
        changed.push_back(m.to);
    }
    // Removals come last, after every rename has worked. A name both replaced and removed
    // therefore ends up removed.
    if (why.empty())
        for (const std::string& r : m_removed) {
            if (::unlink(r.c_str()) != 0 && errno != ENOENT) {
                why = "cannot remove " + r + ": " + reason(errno);
                break;
            }
            changed.push_back(r);
        }
    if (!why.empty()) {
        // Only names already changed are restored: one that did not exist before is deleted, and
        // the others get their saved link renamed back over the new content.
        for (auto b = before.rbegin(); b != before.rend(); ++b) {
            if (std::find(changed.begin(), changed.end(), b->name) == changed.end()) continue;
            if (b->saved.empty())
                ::unlink(b->name.c_str());
            else
                ::rename(b->saved.c_str(), b->name.c_str());
        }
        return fail(why);
    }
    // Links already renamed no longer exist under these names, so unlinking them fails harmlessly.
    for (const std::string& l : links) ::unlink(l.c_str()); // those not moved into place
    std::vector<std::string> folders;
    for (const std::string& c : changed)
        if (std::find(folders.begin(), folders.end(), folderOf(c)) == folders.end()) folders.push_back(folderOf(c));
    // With the name cleared, discard only closes the descriptor, which releases the lock.
    for (Staged& s : m_staged) s.temporary.clear(); // in place now
    discard();
    for (const std::string& f : folders) syncFolder(f);
    return true;
}

bool writeFileAtomically(const std::string& path, const StreamWriter& write, std::string& error, unsigned newFileMode)
{
    return writeFileAtomically(
        path,
        FdWriter([&](int fd, std::string& why) {
            FdStreamBuf buf(fd);
            std::ostream out(&buf);
            bool ok = write(out, why);
            // Pushes the last buffered bytes out while the descriptor is open; an error here would
            // otherwise go unseen, as the stream may have accepted the data without writing it.
            out.flush();
            // A writer that stopped at a failed write says the stream failed; the write says why.
            if (buf.failed()) {
                why = reason(buf.error());
                return false;
            }
            // Catches a writer that reports success although its stream is in a failed state for a
            // reason other than a failed write.
            if (ok && !out) {
                if (why.empty()) why = reason(errno ? errno : EIO);
                return false;
            }
            return ok;
        }),
        error, newFileMode);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error, unsigned newFileMode)
{
    return writeFileAtomically(
        path, FdWriter([&](int fd, std::string&) { return writeAllToFd(fd, bytes); }), error,
        newFileMode);
}
