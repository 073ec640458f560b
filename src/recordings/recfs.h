#pragma once
// What the recording writers ask of the file system, as one seam: tests put
// a failing disk or another clock behind it.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vidarc {

class IRecFileSystem {
 public:
  virtual ~IRecFileSystem() = default;
  // Creates the folder with its parents; true when it exists afterwards.
  virtual bool MakeFolder(const std::string& path) = 0;
  // Creates a new file for reading and writing, never over an existing one;
  // a descriptor, or -errno (-EEXIST when the name is taken).
  virtual int CreateNew(const std::string& path) = 0;
  // Takes the advisory lock of a file without waiting; false when another
  // holder has it.
  virtual bool TryLock(int fd) = 0;
  // Writes `a` then `b` at offset, all of them; false (errno set) otherwise.
  virtual bool WriteAt(int fd, uint64_t offset, const uint8_t* a, size_t na, const uint8_t* b = nullptr,
                       size_t nb = 0) = 0;
  virtual bool Truncate(int fd, uint64_t size) = 0;
  virtual bool Sync(int fd) = 0;
  // Closes (and so unlocks) a file.
  virtual void Close(int fd) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // The PC's clock, seconds since 1970: hex names and continuation ids.
  virtual uint32_t Now() = 0;
};

// The real file system and clock.
IRecFileSystem& RealRecFileSystem();

}  // namespace vidarc
