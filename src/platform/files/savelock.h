// Two copies of the game on one directory take turns at saving, and neither ever waits on the
// other while it plays.
#pragma once

namespace pc {

// While it lives, no other copy of the game saves path (the lock is that of the directory the
// file is in, through a symbolic link). It waits for another copy at most patienceMs; busy()
// tells that the other copy kept it, and the save should be made later (seam/later.h), or,
// when the game is leaving, without the lock and saying so.
class SaveLock {
  public:
    SaveLock(const char* path, int patienceMs);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool busy() const { return kept; }

  private:
    int fd = -1;
    void* mutex = nullptr; // Windows: a named mutex of the directory
    bool kept = false;
};

} // namespace pc
