#!/usr/bin/env python3
"""A slow disk to measure against: a passthrough file system over ORIGEM,
mounted on PONTO, whose every fsync (and, when asked, every write) sleeps
the given number of milliseconds before the real call. Everything else goes
straight to ORIGEM. Runs in the foreground until unmounted
(fusermount -u PONTO) or until SIGTERM/SIGINT.

    python3 disco_lento.py ORIGEM PONTO --fsync-ms 300 [--write-ms 5]

Needs /dev/fuse and python3-fusepy (Debian: apt-get install python3-fusepy
fuse3). PONTO must exist and be empty. Each sync that starts adds a line
"fsync <monotonic seconds>" to --relatorio when that is given, so a caller can
see that the slow path was taken.
"""

import argparse
import errno
import os
import sys
import threading
import time

try:  # Debian names the module fusepy; pip, fuse
    from fusepy import FUSE, FuseOSError, Operations
except ImportError:
    try:
        from fuse import FUSE, FuseOSError, Operations
    except ImportError:  # reported by the caller, which skips
        sys.stderr.write("disco_lento: python3-fusepy is not installed\n")
        sys.exit(77)


class DiscoLento(Operations):
    def __init__(self, origem, fsync_ms, write_ms, relatorio):
        self.origem = os.path.realpath(origem)
        self.fsync_s = fsync_ms / 1000.0
        self.write_s = write_ms / 1000.0
        self.relatorio = relatorio
        self.trava_relatorio = threading.Lock()

    def _real(self, caminho):
        return os.path.join(self.origem, caminho.lstrip("/"))

    def _anotar(self, o_que):
        if not self.relatorio:
            return
        with self.trava_relatorio:
            with open(self.relatorio, "a") as f:
                f.write("%s %.6f\n" % (o_que, time.monotonic()))

    def __call__(self, op, *args):
        try:
            return super().__call__(op, *args)
        except OSError as e:
            raise FuseOSError(e.errno or errno.EIO)

    # Names and metadata
    def access(self, caminho, modo):
        if not os.access(self._real(caminho), modo):
            raise FuseOSError(errno.EACCES)

    def getattr(self, caminho, fh=None):
        st = os.lstat(self._real(caminho))
        return {k: getattr(st, k) for k in ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime",
                                            "st_nlink", "st_size", "st_uid", "st_ino", "st_dev")}

    def readdir(self, caminho, fh):
        return [".", ".."] + os.listdir(self._real(caminho))

    def readlink(self, caminho):
        return os.readlink(self._real(caminho))

    def mkdir(self, caminho, modo):
        os.mkdir(self._real(caminho), modo)

    def rmdir(self, caminho):
        os.rmdir(self._real(caminho))

    def unlink(self, caminho):
        os.unlink(self._real(caminho))

    def symlink(self, novo, aponta_para):
        os.symlink(aponta_para, self._real(novo))

    def rename(self, velho, novo):
        os.rename(self._real(velho), self._real(novo))

    def link(self, novo, existente):
        os.link(self._real(existente), self._real(novo))

    def chmod(self, caminho, modo):
        os.chmod(self._real(caminho), modo)

    def chown(self, caminho, uid, gid):
        os.chown(self._real(caminho), uid, gid)

    def utimens(self, caminho, tempos=None):
        os.utime(self._real(caminho), tempos)

    def truncate(self, caminho, tamanho, fh=None):
        with open(self._real(caminho), "r+b") as f:
            f.truncate(tamanho)

    def statfs(self, caminho):
        st = os.statvfs(self._real(caminho))
        return {k: getattr(st, k) for k in ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail",
                                            "f_ffree", "f_files", "f_flag", "f_frsize", "f_namemax")}

    # Contents
    def open(self, caminho, flags):
        return os.open(self._real(caminho), flags)

    def create(self, caminho, modo, fi=None):
        return os.open(self._real(caminho), os.O_RDWR | os.O_CREAT | os.O_TRUNC, modo)

    def read(self, caminho, tamanho, deslocamento, fh):
        return os.pread(fh, tamanho, deslocamento)

    def write(self, caminho, dados, deslocamento, fh):
        if self.write_s > 0:
            time.sleep(self.write_s)
        return os.pwrite(fh, dados, deslocamento)

    def flush(self, caminho, fh):
        return 0

    def release(self, caminho, fh):
        os.close(fh)
        return 0

    def fsync(self, caminho, so_dados, fh):
        self._anotar("fsync")
        if self.fsync_s > 0:
            time.sleep(self.fsync_s)
        if so_dados:
            os.fdatasync(fh)
        else:
            os.fsync(fh)
        return 0

    def fsyncdir(self, caminho, so_dados, fh):
        if self.fsync_s > 0:
            time.sleep(self.fsync_s)
        return 0


def main():
    p = argparse.ArgumentParser(description="A passthrough mount whose syncs are slow.")
    p.add_argument("origem")
    p.add_argument("ponto")
    p.add_argument("--fsync-ms", type=float, default=300.0)
    p.add_argument("--write-ms", type=float, default=0.0)
    p.add_argument("--relatorio", default="")
    a = p.parse_args()
    # Threads: a sync held on one file must not hold the others' writes,
    # as on a real disk. direct_io keeps every write going through here
    # (and its delay) instead of the kernel's page cache.
    FUSE(DiscoLento(a.origem, a.fsync_ms, a.write_ms, a.relatorio), a.ponto, foreground=True, nothreads=False,
         direct_io=a.write_ms > 0, fsname="disco_lento")


if __name__ == "__main__":
    main()
