// What emscripten's file system does not do right for the web build.
mergeInto(LibraryManager.library, {
  // fsync and fdatasync: emscripten's own fd_sync fails under ASYNCIFY with
  // NODERAWFS. Every write already reaches the host's file system (node) or
  // the in-memory files that are stored to IndexedDB as a whole (browser), so
  // a sync has nothing left to do but to tell whether the descriptor is open.
  fd_sync: function(fd) {
    return FS.streams[fd] ? 0 : 8;  // 8: EBADF in WASI's numbering
  },
  fd_sync__deps: ['$FS'],

  // A whole file read with node's own reads, which take pipes and standard
  // input as they come (see platform/web/key_script_file.cpp).
  zimbelo_read_whole: function(name, limit, size, failure) {
    if (typeof process !== 'object' || typeof require !== 'function') {
      HEAP32[failure >> 2] = -3;
      return 0;
    }
    var fs = require('fs'), path = UTF8ToString(name), fd = -1, chunks = [], total = 0;
    try {
      fd = path === '-' ? 0 : fs.openSync(path, 'r');
      if (fs.fstatSync(fd).isDirectory()) { HEAP32[failure >> 2] = -1; return 0; }
      var chunk = Buffer.alloc(65536);
      for (;;) {
        var n;
        try {
          n = fs.readSync(fd, chunk, 0, chunk.length, null);
        } catch (e) {
          if (e.code === 'EAGAIN') { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10); continue; }
          if (e.code === 'EOF') break;
          throw e;
        }
        if (n === 0) break;
        if (total + n > limit) { HEAP32[failure >> 2] = -2; return 0; }
        chunks.push(Buffer.from(chunk.subarray(0, n)));
        total += n;
      }
    } catch (e) {
      HEAP32[failure >> 2] = ERRNO_CODES[e.code] || ERRNO_CODES.EIO;
      return 0;
    } finally {
      if (fd > 0) fs.closeSync(fd);
    }
    var data = _malloc(Math.max(total, 1)), at = data;
    chunks.forEach(function(c) { HEAPU8.set(c, at); at += c.length; });
    HEAPF64[size >> 3] = total;
    return data;
  },
  zimbelo_read_whole__deps: ['$ERRNO_CODES', 'malloc'],
});
