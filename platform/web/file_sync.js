// fsync and fdatasync: emscripten's own fd_sync fails under ASYNCIFY with
// NODERAWFS. Every write already reaches the host's file system (node) or
// the in-memory files that are stored to IndexedDB as a whole (browser), so
// a sync has nothing left to do but to tell whether the descriptor is open.
mergeInto(LibraryManager.library, {
  fd_sync: function(fd) {
    return FS.streams[fd] ? 0 : 8;  // 8: EBADF in WASI's numbering
  },
  fd_sync__deps: ['$FS'],
});
