// Two copies of the game on one directory take turns at saving.
#pragma once

namespace pc {

// While it lives, no other copy of the game saves path (the lock is the directory's; a copy
// that cannot get it within a few seconds saves without it).
class SaveLock {
  public:
    explicit SaveLock(const char* path);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    int fd = -1;
};

} // namespace pc
