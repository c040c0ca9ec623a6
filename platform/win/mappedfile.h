// A read-only mapping of a regular file that survives the file being shortened by another
// program while it is mapped. Without this, touching a page past the new end raises SIGBUS and
// kills the process; here those pages read as zeros and the mapping remembers that it was cut
// short, so the reader can refuse what it read instead of trusting it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class MappedFile {
public:
    // Maps the first `size` bytes of the open regular file `fd` (the caller may close `fd`
    // afterwards). Null with `error` set when the mapping cannot be made.
    static std::unique_ptr<MappedFile> map(int fd, size_t size, std::string& error);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {static_cast<const char*>(m_base), m_size}; }
    // True once a page past the file's end was touched: the file shrank under the mapping.
    bool truncated() const;

private:
    MappedFile(void* base, size_t size, int slot) : m_base(base), m_size(size), m_slot(slot) {}
    void* m_base;
    size_t m_size;
    int m_slot;
};
