#pragma once
// A folder that refuses every new entry, root included: mode 0555, and for
// root (whom modes do not stop) the file system's immutable flag as well.
// Put back as it was when the object goes.

#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vt_teste {

class SomenteLeitura {
public:
    explicit SomenteLeitura(std::filesystem::path p) : p_(std::move(p))
    {
        std::filesystem::permissions(p_, std::filesystem::perms(0555));
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        ok_ = mudar(true);
    }
    ~SomenteLeitura()
    {
        if (ok_ && ::geteuid() == 0) mudar(false);
        std::error_code ec;
        std::filesystem::permissions(p_, std::filesystem::perms(0755), ec);
    }
    bool ok() const { return ok_; }

private:
    bool mudar(bool ligar)
    {
        const int fd = ::open(p_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool r = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (r) {
            flags = ligar ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            r = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return r;
    }
    std::filesystem::path p_;
    bool ok_ = false;
};

}  // namespace vt_teste
