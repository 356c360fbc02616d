// Built into the program only; the sanitizer build of it reads these before its own environment
// (ASAN_OPTIONS still overrides each of them).

#if defined(__SANITIZE_ADDRESS__)
// Qt WebEngine's own code deletes some of its objects with the size of another type when a web
// view is destroyed (leaving an agreement page, closing its sheet). The system allocator ignores
// that size, so the program goes on; AddressSanitizer reports it as a new-delete-type-mismatch and
// aborts, so the sanitizer build would die on every page closed where the program lives.
// GCC's -Wdelete-non-virtual-dtor, an error here, catches the same fault in our own code.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
