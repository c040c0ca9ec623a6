#include "mappedfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The guarded mappings, read by the signal handler without locks: a slot is published by
// storing its base last and withdrawn by clearing the base first.
struct Slot {
    std::atomic<uintptr_t> base{0};
    std::atomic<size_t> size{0};
    std::atomic<bool> truncated{false};
};
constexpr int kSlots = 64;
Slot g_slots[kSlots];
std::mutex g_slotMutex;
struct sigaction g_previous;
bool g_installed = false;

void onBus(int sig, siginfo_t* info, void* context)
{
    const auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& s : g_slots) {
        const uintptr_t base = s.base.load(std::memory_order_acquire);
        if (base == 0 || addr < base || addr >= base + s.size.load(std::memory_order_relaxed)) continue;
        // Everything from the faulting page to the mapping's end lies past the file's new end:
        // zero pages in its place let the reader run on to its own end and see the flag.
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t from = addr & ~(page - 1);
        const uintptr_t to = (base + s.size.load(std::memory_order_relaxed) + page - 1) & ~(page - 1);
        void* z = ::mmap(reinterpret_cast<void*>(from), to - from, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (z != MAP_FAILED) {
            s.truncated.store(true, std::memory_order_relaxed);
            return;
        }
        break;
    }
    // Not ours (or not mendable): whoever handled SIGBUS before us decides.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN && g_previous.sa_handler) {
        g_previous.sa_handler(sig);
        return;
    }
    // Default action: restore it and let the faulting access happen again.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGBUS, &dfl, nullptr);
}

void installHandler()
{
    if (g_installed) return;
    struct sigaction sa {};
    sa.sa_sigaction = onBus;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    if (::sigaction(SIGBUS, &sa, &g_previous) == 0) g_installed = true;
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::map(int fd, size_t size, std::string& error)
{
    if (size == 0) {
        error = "an empty file cannot be mapped";
        return nullptr;
    }
    int slot = -1;
    {
        std::lock_guard<std::mutex> lock(g_slotMutex);
        installHandler();
        if (!g_installed) {
            error = std::string("cannot guard the mapping: ") + std::strerror(errno);
            return nullptr;
        }
        for (int i = 0; i < kSlots; ++i)
            if (g_slots[i].base.load(std::memory_order_relaxed) == 0 &&
                g_slots[i].size.load(std::memory_order_relaxed) == 0) {
                slot = i;
                g_slots[i].size.store(size, std::memory_order_relaxed); // reserved
                break;
            }
    }
    if (slot < 0) {
        error = "too many files mapped at once";
        return nullptr;
    }
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED) {
        error = std::strerror(errno);
        g_slots[slot].size.store(0, std::memory_order_release);
        return nullptr;
    }
    g_slots[slot].truncated.store(false, std::memory_order_relaxed);
    g_slots[slot].base.store(reinterpret_cast<uintptr_t>(base), std::memory_order_release);
    return std::unique_ptr<MappedFile>(new MappedFile(base, size, slot));
}

MappedFile::~MappedFile()
{
    g_slots[m_slot].base.store(0, std::memory_order_release);
    ::munmap(m_base, m_size);
    std::lock_guard<std::mutex> lock(g_slotMutex);
    g_slots[m_slot].size.store(0, std::memory_order_release);
}

bool MappedFile::truncated() const { return g_slots[m_slot].truncated.load(std::memory_order_relaxed); }
