// Whole-or-nothing file writes: the new content goes to a temporary file beside the target
// (created exclusively, never through a planted link), is synced and then renamed over the
// target, so a reader or a crash sees the old file or the new one, never half of one.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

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

// Writes every byte, retrying short writes and EINTR; false with errno kept on failure.
bool writeAllToFd(int fd, std::string_view bytes);

// The name prefix of the temporaries for a file named `fileName` (".NAME.tmp-"), so a
// leftover is recognisable beside its target.
std::string atomicTempPrefix(const std::string& fileName);
