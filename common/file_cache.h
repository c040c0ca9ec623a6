// Content read from files, kept while each file stays as it was: a command that needs a
// support file asks here and parses it again only when the file's path, size or modification
// time changed (or the module wrote it and said so).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>

// What tells two versions of a file apart without reading it.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// False when path names no regular file.
inline bool stampOfFile(const std::string& path, FileStamp& out)
{
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    out.size = std::filesystem::file_size(p, ec);
    if (ec) return false;
    out.modified = std::filesystem::last_write_time(p, ec);
    return !ec;
}

// The contents of T by path. `read(path, T&)` fills a fresh T and answers whether the file
// could be read; a file that cannot be read is not kept.
template <class T>
class FileCache {
public:
    template <class Read>
    const T* get(const std::string& path, Read&& read)
    {
        FileStamp now;
        if (!stampOfFile(path, now)) {
            entries_.erase(path);
            return nullptr;
        }
        auto it = entries_.find(path);
        if (it != entries_.end() && it->second.first == now) return &it->second.second;
        // Stamped before reading: a change made while it is read shows at the next call.
        T fresh;
        if (!read(path, fresh)) {
            if (it != entries_.end()) entries_.erase(it);
            return nullptr;
        }
        auto& slot = entries_[path];
        slot = {now, std::move(fresh)};
        return &slot.second;
    }
    // After the module writes one of its files (under whatever name): a write within the
    // clock's resolution that keeps the size would otherwise look unchanged.
    void clear() { entries_.clear(); }

private:
    std::map<std::string, std::pair<FileStamp, T>> entries_;
};
