#include "frame/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace frame {

uint8_t DosErrorFromErrno(int error, bool reading) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return dos_error::kAccessDenied;
    case EBADF:
      return dos_error::kInvalidHandle;
    case ENOMEM:
      return dos_error::kNotEnoughMemory;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return dos_error::kDriveNotReady;
    case EBUSY:
    case ETXTBSY:
      return dos_error::kSharingViolation;
    case EIO:
      return dos_error::kReadFault;
    default:
      return reading ? dos_error::kReadFault : dos_error::kAccessDenied;
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

uint8_t RecordFile::Open(const std::string& name, uint16_t recordSize) {
  if (fd_ >= 0) Close();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  // A directory opens for reading here; DOS refuses it, and so do we.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return DosErrorFromErrno(error, false);
  }
  fd_ = fd;
  recordSize_ = recordSize;
  return 0;
}

uint8_t RecordFile::Read(void* buffer, uint16_t count) {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  const size_t want = static_cast<size_t>(count) * recordSize_;
  size_t got = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (got < want) {
    const ssize_t n = ::read(fd_, out + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, true);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got < want ? dos_error::kDiskRead : 0;
}

uint8_t RecordFile::Close() {
  if (fd_ < 0) return dos_error::kFileNotOpen;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : DosErrorFromErrno(errno, true);
}

}  // namespace frame
