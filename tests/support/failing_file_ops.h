// File operations that fail at one chosen step, for the page writer's
// failure paths.
#pragma once

#include <cerrno>

#include "common/output_file.h"

namespace testing_support {

// Fails one chosen step; everything else is the real file system. With
// `named`, the file system is one without unnamed files, as some are.
class FailingOps : public vel::FileOps {
public:
    enum class Step { None, Create, Write, Flush, Link, Close, Rename } failAt;
    explicit FailingOps(Step s, bool named = false) : failAt(s), named_(named) {}
    int createUnnamed(int folder, mode_t mode) override {
        if (!named_ && failAt != Step::Create) return FileOps::createUnnamed(folder, mode);
        errno = EOPNOTSUPP;
        return -1;
    }
    int createNamed(int folder, const char* name, mode_t mode) override {
        return failAt == Step::Create ? -1 : FileOps::createNamed(folder, name, mode);
    }
    bool linkIn(int fd, int folder, const char* name) override {
        return failAt != Step::Link && FileOps::linkIn(fd, folder, name);
    }
    long write(int fd, const char* data, std::size_t size) override {
        // A full disk: half the block goes through, then nothing.
        if (failAt != Step::Write) return FileOps::write(fd, data, size);
        if (wrote_) return -1;
        wrote_ = true;
        return FileOps::write(fd, data, size / 2);
    }
    long copy(int from, off_t* at, int fd, std::size_t size) override {
        if (failAt != Step::Write) return FileOps::copy(from, at, fd, size);
        if (wrote_) {
            errno = ENOSPC;
            return -1;
        }
        wrote_ = true;
        return FileOps::copy(from, at, fd, size / 2);
    }
    bool flush(int fd) override { return failAt != Step::Flush && FileOps::flush(fd); }
    bool close(int fd) override { return FileOps::close(fd) && failAt != Step::Close; }
    bool rename(int folder, const char* from, const char* to) override {
        return failAt != Step::Rename && FileOps::rename(folder, from, to);
    }

private:
    bool named_;
    bool wrote_ = false;
};

}  // namespace testing_support
