/*
 * Registers a copy of the default SQLite VFS as the new default, with its own xOpen. Files opened
 * through it carry a wrapper whose method table passes calls on to the base VFS's file, which lies
 * in the same memory block right behind the wrapper. On the way, xSync adds to a process-wide
 * counter when the file was opened as a write-ahead log.
 */
#include "sync_counter.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace {

// Null until install() has run, which is also how a second install() is recognised.
sqlite3_vfs* base = nullptr;
sqlite3_vfs counting;
std::atomic<int> walSyncCount{0};

struct CountingFile {
    // Must stay the first member: SQLite passes a pointer to it, and the forwarders cast that back
    // to CountingFile.
    sqlite3_file file;
    bool wal;
    // The base VFS's own file follows, szOsFile bytes.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* innerOf(sqlite3_file* file)
{
    return reinterpret_cast<CountingFile*>(file)->inner();
}

int xClose(sqlite3_file* f)
{
    sqlite3_file* inner = innerOf(f);
    // An inner file without methods was not opened, so there is nothing to close.
    return inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return innerOf(f)->pMethods->xRead(innerOf(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return innerOf(f)->pMethods->xWrite(innerOf(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return innerOf(f)->pMethods->xTruncate(innerOf(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    // Counted before the call, so a sync that fails counts too.
    if (reinterpret_cast<CountingFile*>(f)->wal) {
        ++walSyncCount;
    }
    return innerOf(f)->pMethods->xSync(innerOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return innerOf(f)->pMethods->xFileSize(innerOf(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return innerOf(f)->pMethods->xLock(innerOf(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return innerOf(f)->pMethods->xUnlock(innerOf(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return innerOf(f)->pMethods->xCheckReservedLock(innerOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return innerOf(f)->pMethods->xFileControl(innerOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return innerOf(f)->pMethods->xSectorSize(innerOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return innerOf(f)->pMethods->xDeviceCharacteristics(innerOf(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return innerOf(f)->pMethods->xShmMap(innerOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return innerOf(f)->pMethods->xShmLock(innerOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    innerOf(f)->pMethods->xShmBarrier(innerOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return innerOf(f)->pMethods->xShmUnmap(innerOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return innerOf(f)->pMethods->xFetch(innerOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return innerOf(f)->pMethods->xUnfetch(innerOf(f), offset, page);
}

// Version 3 of the table covers the shared-memory methods, which WAL needs, and xFetch and
// xUnfetch at the end.
const sqlite3_io_methods countingMethods = {3,
                                            xClose,
                                            xRead,
                                            xWrite,
                                            xTruncate,
                                            xSync,
                                            xFileSize,
                                            xLock,
                                            xUnlock,
                                            xCheckReservedLock,
                                            xFileControl,
                                            xSectorSize,
                                            xDeviceCharacteristics,
                                            xShmMap,
                                            xShmLock,
                                            xShmBarrier,
                                            xShmUnmap,
                                            xFetch,
                                            xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* counted = reinterpret_cast<CountingFile*>(file);
    // SQLite calls xClose only on a file with methods, so a failed open must leave this null.
    counted->file.pMethods = nullptr;
    counted->wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int result = base->xOpen(base, name, counted->inner(), flags, outFlags);
    if (result == SQLITE_OK && counted->inner()->pMethods != nullptr) {
        counted->file.pMethods = &countingMethods;
    }
    return result;
}

} // namespace

void SyncCounter::install()
{
    if (base != nullptr) {
        return;
    }
    base = sqlite3_vfs_find(nullptr);
    // The copy keeps the base's remaining methods and its application data, so deleting or looking
    // up files still runs the base's code.
    std::memcpy(&counting, base, sizeof counting);
    counting.zName = "sync-counting";
    // SQLite allocates this many bytes per file, so it has to hold the wrapper and the base's file
    // behind it.
    counting.szOsFile = static_cast<int>(sizeof(CountingFile)) + base->szOsFile;
    counting.xOpen = xOpen;
    counting.pNext = nullptr;
    // The 1 makes this the default VFS; connections already open keep the one they have.
    sqlite3_vfs_register(&counting, 1);
}

int SyncCounter::walSyncs()
{
    // Nothing resets the count, so the syncs of one step are the difference between two readings.
    return walSyncCount;
}
