#include "platform/FInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

FInstanceLock::FInstanceLock(std::string path) : m_path(std::move(path)) {}

FInstanceLock::~FInstanceLock()
{
    release();
}

FInstanceLock::Result FInstanceLock::unavailable(const char* why)
{
    m_failure = why;
    return Result::unavailable;
}

FInstanceLock::Result FInstanceLock::tryAcquire()
{
    if (m_fd >= 0) return Result::acquired;
    // Never through a link, and never waiting for the other end of a pipe.
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return unavailable(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return unavailable("it is not a regular file");
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::heldElsewhere : unavailable(std::strerror(error));
    }
    m_failure.clear();
    m_fd = fd;
    return Result::acquired;
}

void FInstanceLock::release()
{
    if (m_fd < 0) return;
    // Closing the only descriptor drops the lock. The file stays: removing it
    // would let a starting copy lock a new file while another holds the old one.
    close(m_fd);
    m_fd = -1;
}
