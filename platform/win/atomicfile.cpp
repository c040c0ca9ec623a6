#include "win/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <vector>

namespace {

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
            error = "cannot write " + path + ": the link cannot be read";
            return false;
        }
        std::string link(buf.data(), static_cast<size_t>(n));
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
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string full = folder + "/" + name;
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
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
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            name = buf.data();
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

mode_t lessUmask(unsigned mode)
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(mode) & ~mask;
}

void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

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
        if (n && !m_failed && !writeAllToFd(m_fd, std::string_view(pbase(), n))) {
            m_failed = true;
            m_errno = errno ? errno : EIO;
        }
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
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const FdWriter& write, std::string& error, unsigned newFileMode)
{
    error.clear();
    if (path.empty()) {
        error = "no file name given";
        return false;
    }
    std::string target;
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
    removeLeftovers(folder, prefix);
    std::string tmp;
    int fd = createTemporary(folder, prefix, tmp);
    if (fd < 0) {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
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
    int err = errno;
    if (!ok && why.empty()) why = reason(err ? err : EIO);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = reason(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = reason(errno);
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        why = reason(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        error = "cannot write " + path + ": " + why;
        return false;
    }
    syncFolder(folder);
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
            out.flush();
            // A writer that stopped at a failed write says the stream failed; the write says why.
            if (buf.failed()) {
                why = reason(buf.error());
                return false;
            }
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
