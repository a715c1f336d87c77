/*
 * Keeps one scratch directory per process and moves whole files in and out. The first call of
 * scratchFile makes the directory, later calls share it, and its destructor removes it with its
 * content at normal exit. putFile and fileContent take full paths, such as scratchFile returns.
 */
#include "fuzz/scratch_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "fuzz/memory_line.h"

namespace tarn::fuzz {

namespace {

class ScratchDir {
  public:
    ScratchDir() {
        struct stat st {};
        std::string base =
            ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/tarn-fuzz-XXXXXX";
        // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
        require(::mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
        path_ = QString::fromStdString(pattern);
    }
    ~ScratchDir() { QDir(path_).removeRecursively(); }
    const QString& path() const { return path_; }

  private:
    QString path_;
};

}  // namespace

QString scratchFile(const char* name) {
    static ScratchDir dir;
    return QDir(dir.path()).filePath(QString::fromLatin1(name));
}

void putFile(const QString& path, const std::uint8_t* bytes, std::size_t size) {
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be written");
    require(f.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size)) ==
                static_cast<qint64>(size),
            "the input file is written whole");
}

std::vector<std::uint8_t> fileContent(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened looks the same as an empty one.
        return {};
    }
    QByteArray all = f.readAll();
    return std::vector<std::uint8_t>(all.begin(), all.end());
}

}  // namespace tarn::fuzz
