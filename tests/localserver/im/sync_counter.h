#pragma once

// Counts the syncs SQLite asks of write-ahead logs ("-wal" files): it wraps the default VFS of
// the process, so every connection opened after `install()` (Qt's included) goes through it.
// A commit that is on disk when it returns has synced its log.
class SyncCounter {
public:
    static void install();
    static int walSyncs();
};
