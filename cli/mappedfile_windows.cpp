// Files mapped on Windows: a read-only view of a file-mapping object
// (CreateFileMappingW, MapViewOfFile) on the file opened as every file is
// opened (openRegularFile). Windows lets no one cut short a file that has
// a view, so the SIGBUS of POSIX has no counterpart there; a page that
// cannot be read in (a network file gone) raises EXCEPTION_IN_PAGE_ERROR,
// which ends the program with the same message and status as SIGBUS does
// on POSIX.
#include "mappedfile.h"

#include <algorithm>
#include <mutex>

#include <io.h>
#include <windows.h>

namespace quiventa {
namespace {

// The file each thread reads: the exception comes to the thread that
// touched the page, so its handler names that thread's file.
thread_local const std::string *fileBeingRead = nullptr;

void writeError(const char *p, std::size_t size) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), p, static_cast<DWORD>(size), &written, nullptr);
}

LONG CALLBACK onInPageError(EXCEPTION_POINTERS *exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR)
        return EXCEPTION_CONTINUE_SEARCH;
    constexpr char kStart[] = "quiventa-check: ";
    constexpr char kEnd[] = " changed while it was read\n";
    writeError(kStart, sizeof kStart - 1);
    if (const std::string *path = fileBeingRead)
        writeError(path->data(), path->size());
    else
        writeError("a file", 6);
    writeError(kEnd, sizeof kEnd - 1);
    ::ExitProcess(2);
}

} // namespace

MappedFile::~MappedFile() { close(); }

void MappedFile::unmap() {
    if (mapped_)
        ::UnmapViewOfFile(data_);
    if (mapping_)
        ::CloseHandle(mapping_);
    mapping_ = nullptr;
    mapped_ = false;
    data_ = nullptr;
    size_ = 0;
    fallback_.clear();
}

void MappedFile::releaseReadPages(std::size_t end) {
    if (!mapped_)
        return;
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    const std::size_t length = std::min(end, size_) / page * page;
    // Unlocking pages that are not locked takes them out of the working
    // set: they stay the system cache's, and a later read maps them again.
    if (length > 0)
        ::VirtualUnlock(const_cast<char *>(data_), length);
}

bool MappedFile::map() {
    const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(file_->descriptor));
    if (file_->size > 0)
        mapping_ = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void *view = mapping_ ? ::MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, file_->size) : nullptr;
    if (!view) {
        if (mapping_)
            ::CloseHandle(mapping_);
        mapping_ = nullptr;
        return false;
    }
    data_ = static_cast<const char *>(view);
    size_ = file_->size;
    mapped_ = true;
    return true;
}

void guardAgainstShrinking(const std::string &path) {
    fileBeingRead = &path;
    static std::once_flag once;
    std::call_once(once, [] { ::AddVectoredExceptionHandler(1, onInPageError); });
}

} // namespace quiventa
